// CPrefPageDatabase_Fallbin: "Fall Bin": whether every captured image is
// first saved to the fall bin, the fall bin folder (this computer; created
// in expanded form, stored as typed) and the extra checks before a file
// leaves it.
#pragma once

#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/edit.h"

class CPrefPageDatabase_Fallbin : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13090;
    static constexpr UINT IDC_ENABLE = 1299;
    static constexpr UINT IDC_FOLDER = 1039;
    static constexpr UINT IDC_BROWSE = 1044;
    static constexpr UINT IDC_REDUNDANCY_CHECKS = 1300;

    CPrefPageDatabase_Fallbin();
    ~CPrefPageDatabase_Fallbin() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnSize(UINT type, int cx, int cy) override;

protected:
    void CreateControls() override;
    void OnBrowseFolder();

private:
    void LayOut();

    COCTRLPCheckBox m_enable;
    CEdit m_folder;
    COCTRLPButton m_browse;
    COCTRLPCheckBox m_redundancyChecks;
};
