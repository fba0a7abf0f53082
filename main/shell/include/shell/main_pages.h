// The main dialog's pages other than the start page (worklist capture 132,
// query 153, retrieved images 156, single image 157), and the page
// subsystem's part of closing the main dialog (image bar, image desktop,
// label defaults). The pages' subsystem installs them before start-up; a
// page without a factory is not in the dialog, ShowPage refuses its id and
// the start page disables the road that needs it.
#pragma once

#include <functional>
#include <memory>

#include "platform/afx.h"
#include "shell/main_dialog.h"

class CPropertyPage;
class CQuillmossKRMDlg;

namespace qm::shell {

// Makes the page for the dialog (the page keeps the dialog as its owner).
using MainPageFactory = std::function<std::unique_ptr<CPropertyPage>(CQuillmossKRMDlg& dialog)>;

// False for the start page's id and ids that are not pages; an empty
// factory removes the page.
bool SetMainPageFactory(UINT pageId, MainPageFactory factory);
const MainPageFactory* FindMainPageFactory(UINT pageId);

// What the worklist capture page and the query page offer the main dialog:
// their patient fields (with species and breed) and the "Modality /
// Progression:" field. A page made by a factory implements it when it has
// these fields.
class IMainPagePatientFields {
public:
    virtual ~IMainPagePatientFields() = default;
    virtual void SetPatientFields(const char* firstName, const char* lastName, const char* patientId,
                                  double birthDate, const char* sex, const char* species, const char* breed) = 0;
    virtual void SetModalityProgressionField(const char* text) = 0;
};

struct MainDialogTeardownSlots {
    std::function<void()> closeImageBar;
    std::function<void()> closeImageDesktop;
    std::function<void()> saveLabelDefaults;
};
MainDialogTeardownSlots& GetMainDialogTeardownSlots();

void ClearMainPageSlots();

}  // namespace qm::shell
