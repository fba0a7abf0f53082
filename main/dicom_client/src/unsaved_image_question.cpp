#include "dicom_client/unsaved_image_question.h"

namespace {

// No one to ask: no file is chosen, the image is not saved; a folder that
// could not be made is told to no one (the fall bin's store then fails).
class NoOneToAsk final : public IUnsavedImageQuestion {
public:
    CString ChooseFileForUnsavedImage(const CString&) override { return {}; }
    void WarnFallbinFolderNotCreated(const CString&) override {}
};

NoOneToAsk g_noOneToAsk;
IUnsavedImageQuestion* g_question = &g_noOneToAsk;

}  // namespace

void InstallUnsavedImageQuestion(IUnsavedImageQuestion* question)
{
    g_question = question ? question : &g_noOneToAsk;
}

IUnsavedImageQuestion& GetUnsavedImageQuestion() { return *g_question; }
