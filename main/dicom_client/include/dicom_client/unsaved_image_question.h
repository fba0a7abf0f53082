// The one question the saving road of a new image has for the operator: the
// image database and the fall bin both refused it, so where should its file
// go? The road runs below the windows; the pages answer the question
// (qm::pages::InstallImageSavingQuestions) and the road writes the file.
// With nothing installed no one can be asked, so no file is chosen: the
// image stays unsaved and the road's caller reports it.
#pragma once

#include "platform/afx.h"

class IUnsavedImageQuestion {
public:
    virtual ~IUnsavedImageQuestion() = default;
    // The file to write the image to, offered first as the file chosen last
    // time; empty when the operator discarded the image.
    virtual CString ChooseFileForUnsavedImage(const CString& offered) = 0;
};

// nullptr puts back the default that chooses no file.
void InstallUnsavedImageQuestion(IUnsavedImageQuestion* question);
IUnsavedImageQuestion& GetUnsavedImageQuestion();
