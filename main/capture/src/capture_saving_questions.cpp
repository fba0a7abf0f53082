/*
 * Keeps the one handler that capture code asks and warns through, silent until another is
 * installed.
 */
#include "capture/capture_saving_questions.h"

namespace qm::capture {

namespace {

class NoOneToAsk final : public ICaptureSavingQuestions {
public:
    CString AskRetakeReason(CKoDicomImageWrapper&) override { return {}; }
    void ReportImagesNotSaved(const CString&) override {}
    void WarnOfIntegrityError(const char*) override {}
};

NoOneToAsk g_noOneToAsk;
ICaptureSavingQuestions* g_questions = &g_noOneToAsk;

}  // namespace

void InstallCaptureSavingQuestions(ICaptureSavingQuestions* questions)
{
    // Null brings the silent handler back. The pointer is not owned, so the handler must outlive
    // its use.
    g_questions = questions ? questions : &g_noOneToAsk;
}

ICaptureSavingQuestions& GetCaptureSavingQuestions() { return *g_questions; }

}  // namespace qm::capture
