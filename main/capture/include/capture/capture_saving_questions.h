// What the capture's saving road needs from the operator, asked before the
// store (why a retaken image was taken again; a warning that an image's
// patient data disagree) and after it (the images could not be saved; extra
// images left in the fall bin). The road runs below the windows; the pages answer
// (qm::pages::InstallImageSavingQuestions). With nothing installed no one
// is asked and nothing is pretended: a retaken image records no reason
// ("<Unknown Reason>"), an integrity fault is only in its log file in the
// TEMP folder, and a failed save is told to no one but the road's
// caller, which gets false with the reason in OSPLastError.
#pragma once

#include "platform/afx.h"

class CKoDicomImageWrapper;

namespace qm::capture {

class ICaptureSavingQuestions {
public:
    virtual ~ICaptureSavingQuestions() = default;
    // Why the new image, which is marked retaken, was taken again; empty
    // when no reason was given.
    virtual CString AskRetakeReason(CKoDicomImageWrapper& image) = 0;
    // The new images could not be saved anywhere; the reason is the store's.
    virtual void ReportImagesNotSaved(const CString& reason) = 0;
    // An integrity fault was written to a log file; the text (untranslated)
    // says which.
    virtual void WarnOfIntegrityError(const char* text) = 0;
};

// nullptr puts back the default that asks no one.
void InstallCaptureSavingQuestions(ICaptureSavingQuestions* questions);
ICaptureSavingQuestions& GetCaptureSavingQuestions();

}  // namespace qm::capture
