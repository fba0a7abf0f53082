// CShotDefinitionDlg: one shot of a progression: what the capture does for
// it, which teeth the image shows (drawn on the chart), how the sensor lies
// and whether a new sensor is asked for first. The caller sets the shot and
// its index, runs the dialog and copies the shot back after OK.
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "controls/dialog_base.h"
#include "controls/teeth_definition.h"
#include "controls/tooth_progression.h"
#include "controls/tooth_selection_control.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/gdi_font.h"

class CShotDefinitionDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 104;
    static constexpr UINT IDC_TITLE = 1010;
    static constexpr UINT IDC_ACTION_LABEL = 1011;
    static constexpr UINT IDC_ACTION = 1012;
    static constexpr UINT IDC_ORIENTATION_LABEL = 1013;
    static constexpr UINT IDC_TEETH_LABEL = 1014;
    static constexpr UINT IDC_ORIENTATION = 1015;
    static constexpr UINT IDC_ADDITIONAL_LABEL = 1016;
    static constexpr UINT IDC_ADDITIONAL = 1017;
    static constexpr UINT IDC_CHART = 1006;
    static constexpr UINT IDC_OPTIONS = 3;
    // The chart's word that a drag over the teeth is done.
    static constexpr UINT kChartDragDone = WM_USER;

    explicit CShotDefinitionDlg(CWnd* parent = nullptr);
    ~CShotDefinitionDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    _OSPToothProgressionEntry m_shot{};
    UINT m_shotIndex = 0;

    COCTRLPColorStatic& GetTitle() { return m_title; }
    CComboBox& GetActionList() { return m_action; }
    CComboBox& GetOrientationList() { return m_orientation; }
    CComboBox& GetAdditionalList() { return m_additional; }
    COCTRLPToothControl_Human& GetChart() { return m_chart; }
    COCTRLPButtonWithHelp& GetOkButton() { return m_ok; }
    COCTRLPButtonWithHelp& GetCancelButton() { return m_cancel; }
    COCTRLPButtonWithHelp& GetOptionsButton() { return m_options; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The teeth controls take part only when the shot captures given teeth.
    void EnableTeethControls();

    COSPTeethDefinition m_definition;
    COCTRLPColorStatic m_title, m_actionLabel, m_teethLabel, m_orientationLabel, m_additionalLabel;
    CComboBox m_action, m_orientation, m_additional;
    COCTRLPToothControl_Human m_chart;
    COCTRLPButtonWithHelp m_options, m_ok, m_cancel;
    CFont m_titleFont;
};
