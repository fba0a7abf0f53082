#include "dicom_client/unsaved_image_question.h"

namespace {

// No one to ask: no file is chosen, the image is not saved.
class NoOneToAsk final : public IUnsavedImageQuestion {
public:
    CString ChooseFileForUnsavedImage(const CString&) override { return {}; }
};

NoOneToAsk g_noOneToAsk;
IUnsavedImageQuestion* g_question = &g_noOneToAsk;

}  // namespace

void InstallUnsavedImageQuestion(IUnsavedImageQuestion* question)
{
    g_question = question ? question : &g_noOneToAsk;
}

IUnsavedImageQuestion& GetUnsavedImageQuestion() { return *g_question; }
