// CPrefPageDatabase_DatabaseClearing: "Database Clearing*": moving old images
// out of the database into a target folder, which images and how (all
// shared). Everything but the switch follows the engine page's unsaved
// choice of the own engine.
#pragma once

#include "controls/color_static.h"
#include "controls/image_check_box.h"
#include "controls/owner_drawn_button.h"
#include "controls/scrollable_options_dialog.h"
#include "controls/two_string_combo_box.h"
#include "platform/ui/edit.h"

class CPrefPageDatabase_DatabaseClearing : public COCTRLPScrollableOptionsDialog {
public:
    static constexpr UINT IDD = 13122;
    static constexpr UINT IDC_ENABLE = 1579;
    static constexpr UINT IDC_SELECTION_LABEL = 1581;
    static constexpr UINT IDC_SELECTION = 1582;
    static constexpr UINT IDC_MOVE_MODE_LABEL = 1586;
    static constexpr UINT IDC_MOVE_MODE = 1585;
    static constexpr UINT IDC_TARGET_LABEL = 1580;
    static constexpr UINT IDC_TARGET = 1536;
    static constexpr UINT IDC_BROWSE = 1018;
    static constexpr UINT IDC_NOTE = 1555;

    CPrefPageDatabase_DatabaseClearing();
    ~CPrefPageDatabase_DatabaseClearing() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    void InitHeader(COCTRLPInformationBox* box) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL Refresh() override;
    void OnSize(UINT type, int cx, int cy) override;

    void UpdateControls();

protected:
    void CreateControls() override;
    void OnBrowseTarget();

private:
    void LayOut();

    COCTRLPCheckBox m_enable;
    COCTRLPColorStatic m_selectionLabel;
    COCTRLP2StringComboBox m_selection;
    COCTRLPColorStatic m_moveModeLabel;
    COCTRLP2StringComboBox m_moveMode;
    COCTRLPColorStatic m_targetLabel;
    CEdit m_target;
    COCTRLPButton m_browse;
    COCTRLPColorStatic m_note;
};
