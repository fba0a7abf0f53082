// CImageTileDlg: one image tile of a layout: the modality it wants (and
// others it accepts), its teeth on a tooth chart, its instance and group
// numbers. It edits its own working tile; the caller copies a tile in,
// runs the dialog and copies the tile back after OK (Cancel changes
// nothing). An "IO" tile must name at least one tooth.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/teeth_definition.h"
#include "controls/tooth_selection_control.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "print_layout/print_image_layout.h"

namespace plotwright {

class CImageTileDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 104;
    static constexpr UINT IDC_OPTIONS = 3;
    static constexpr UINT IDC_CHART = 1006;
    static constexpr UINT IDC_TEETH_LABEL = 1092;
    static constexpr UINT IDC_MODALITY_LABEL = 1093;
    static constexpr UINT IDC_MODALITY = 1094;
    static constexpr UINT IDC_OTHERS_LABEL = 1095;
    static constexpr UINT IDC_INSTANCE_LABEL = 1096;
    static constexpr UINT IDC_GROUP_LABEL = 1097;
    static constexpr UINT IDC_INSTANCE = 1117;
    static constexpr UINT IDC_GROUP = 1118;
    static constexpr UINT IDC_OTHERS = 1119;
    // The chart's word that the user changed teeth (wParam 1).
    static constexpr UINT kToothChartChanged = 0x400;

    explicit CImageTileDlg(CWnd* parent = nullptr);
    ~CImageTileDlg() override;

    // Runs the dialog over a copy of the tile and writes the copy back
    // after OK; TRUE on OK.
    static BOOL EditTile(COPPPrintImageLayoutImageTile& tile, CWnd* parent);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // The tile the dialog edits.
    COPPPrintImageLayoutImageTile m_tile;

    CComboBox& GetModalityList() { return m_modality; }
    CEdit& GetOthersEdit() { return m_others; }
    CEdit& GetInstanceEdit() { return m_instance; }
    CEdit& GetGroupEdit() { return m_group; }
    COCTRLPToothControl_Human& GetChart() { return m_chart; }
    COCTRLPButtonWithHelp& GetOptionsButton() { return m_options; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnToothChartChanged(WPARAM wParam);
    // The chart's options menu at the options button's top-right corner.
    void ShowToothChartOptions();

private:
    COSPTeethDefinition m_definition;
    COCTRLPButtonWithHelp m_options;
    COCTRLPToothControl_Human m_chart;
    COCTRLPColorStatic m_modalityLabel, m_teethLabel, m_othersLabel, m_instanceLabel, m_groupLabel;
    CComboBox m_modality;
    CEdit m_others, m_instance, m_group;
    COCTRLPButtonWithHelp m_ok, m_cancel;
};

}  // namespace plotwright
