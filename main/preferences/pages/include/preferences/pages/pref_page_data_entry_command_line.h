// CPrefPageDataEntry_CommandLine: "Command Line Support": whether query data
// may only come from a bridging application, the override code, the queries
// bridged data starts, which bridged ID leads (shared), and what the "P"
// command-line option does.
#pragma once

#include "controls/color_static.h"
#include "platform/ui/combo_box.h"
#include "preferences/check_box_page.h"

class CPrefPageDataEntry_CommandLine : public CPreferenceCheckBoxPage {
public:
    static constexpr UINT IDD = 13097;
    static constexpr UINT IDC_PREVENT_ON_CAPTURE = 1647;
    static constexpr UINT IDC_PREVENT_ON_VIEW = 1653;
    static constexpr UINT IDC_OVERRIDE_NEEDS_CODE = 1651;
    static constexpr UINT IDC_BRIDGED_WORKLIST_QUERY = 1648;
    static constexpr UINT IDC_BRIDGED_IMAGE_QUERY = 1649;
    static constexpr UINT IDC_PRIMARY_ID_PRECEDENCE = 1650;
    static constexpr UINT IDC_QUERY_PATIENT_ID_ONLY = 1652;
    static constexpr UINT IDC_P_OPTION_LABEL = 1535;
    static constexpr UINT IDC_P_OPTION = 1536;

    CPrefPageDataEntry_CommandLine();
    ~CPrefPageDataEntry_CommandLine() override;

    BOOL OnInitDialog() override;
    BOOL SaveOptions() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

protected:
    void CreateControls() override;
    int ExtraHeight() const override { return 18; }
    // The override code matters only while manual entry is prevented
    // somewhere; disabled, the box keeps and saves its state.
    void UpdateEnabling();

private:
    COCTRLPColorStatic m_pOptionLabel;
    CComboBox m_pOption;
};
