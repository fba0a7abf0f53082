// CPrefPageMultipleDatabase_EasyCreation: "Easy Database Creation*": a root
// folder under which Add New of the multiple-database page makes each new
// database in a sub-folder named after the database (all shared). Follows
// the engine page's own-engine choice and the multiple-database switch.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "platform/ui/edit.h"

class CPrefPageMultipleDatabase_EasyCreation : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13094;
    static constexpr UINT IDC_ENABLE = 1497;
    static constexpr UINT IDC_ROOT_LABEL = 1036;
    static constexpr UINT IDC_ROOT = 1559;
    static constexpr UINT IDC_BROWSE = 1018;
    static constexpr UINT IDC_NOTE = 1555;

    CPrefPageMultipleDatabase_EasyCreation();
    ~CPrefPageMultipleDatabase_EasyCreation() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL Refresh() override;
    void OnSize(UINT type, int cx, int cy) override;

    // The check of 1497 while the page has a window, else the stored switch.
    BOOL IsEasyCreationChecked() const;
    // The root path trimmed, while the page has a window, else the stored one.
    CString GetRootPathText() const;
    void UpdateControlStates();

protected:
    void CreateControls() override;
    void OnBrowse();

private:
    void LayOut();

    COCTRLPCheckBox m_enable;
    COCTRLPColorStatic m_rootLabel;
    CEdit m_root;
    COCTRLPButton m_browse;
    COCTRLPColorStatic m_note;
};
