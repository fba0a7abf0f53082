// What the saving road of a new image has to tell or ask the operator: the
// fall bin's folder could not be made, and, when the image database and the
// fall bin both refused the image, where its file should go. The road runs
// below the windows; the pages answer (qm::pages::InstallImageSavingQuestions)
// and the road writes the file. With nothing installed no one is told or
// asked, so no file is chosen: the image stays unsaved and the road's caller
// reports it.
#pragma once

#include "platform/afx.h"

class IUnsavedImageQuestion {
public:
    virtual ~IUnsavedImageQuestion() = default;
    // The file to write the image to, offered first as the file chosen last
    // time; empty when the operator discarded the image.
    virtual CString ChooseFileForUnsavedImage(const CString& offered) = 0;
    // The fall bin's folder could neither be found nor made.
    virtual void WarnFallbinFolderNotCreated(const CString& folder) = 0;
};

// nullptr puts back the default that chooses no file.
void InstallUnsavedImageQuestion(IUnsavedImageQuestion* question);
IUnsavedImageQuestion& GetUnsavedImageQuestion();
