// CIADLLRuleDlg: one real-time filter rule: the plug-in it runs and its
// conditions (equipment, modality, dimension, taken date, colour scheme,
// species and teeth). It edits a copy; the caller takes m_rule after OK.
#pragma once

#include "capture/iadll_rules.h"
#include "controls/teeth_definition.h"
#include "controls/tooth_selection_control.h"
#include "platform/ui/button.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "utility/teeth_selection.h"

// Edits one rule through a plug-in combo, five edits, eight check boxes and a teeth chart. The
// constructor takes the rule by const reference and the dialog works on its own m_rule, so a
// cancelled edit leaves the caller's rule as it was.
class CIADLLRuleDlg : public CDialog {
public:
    static constexpr UINT IDD = 667;
    static constexpr UINT IDC_FILTER = 1694;
    static constexpr UINT IDC_MANUFACTURERS = 1258;
    static constexpr UINT IDC_MODELS = 1259;
    static constexpr UINT IDC_MODALITIES = 1057;
    // One edit stands for two fields of the rule, m_width and m_height.
    static constexpr UINT IDC_DIMENSION = 1058;
    static constexpr UINT IDC_DATE = 1059;
    static constexpr UINT IDC_SMALLER = 1732;
    static constexpr UINT IDC_EQUAL = 1733;
    static constexpr UINT IDC_LARGER = 1734;
    static constexpr UINT IDC_BEFORE = 1735;
    static constexpr UINT IDC_ON = 1736;
    static constexpr UINT IDC_AFTER = 1737;
    static constexpr UINT IDC_GRAYSCALE = 1738;
    static constexpr UINT IDC_COLOR = 1739;
    static constexpr UINT IDC_TEETH = 1517;
    static constexpr UINT IDC_TEETH_OPTIONS = 24008;

    explicit CIADLLRuleDlg(const CIADLLRuleEntry& rule, CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CIADLLRuleEntry m_rule;

    CComboBox& GetFilterCombo() { return m_filter; }
    // Edit ids are not one run (1258 and 1259, then 1057 to 1059), so subtracting a first id gives
    // no index into m_edits.
    CEdit& GetEdit(UINT id);
    CButton& GetCheck(UINT id);
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }
    COCTRLPToothSelectionControl& GetTeethChart() { return m_teeth; }

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    struct CheckBit {
        UINT id;
        // As wide as the rule's m_flags. The flags are separate bits and can be combined: kBefore
        // 0x100000 with kOn 0x200000 gives 0x300000.
        uint64_t bit;
        const char* text;
    };
    static const CheckBit kChecks[8];

    CComboBox m_filter;
    CEdit m_edits[5];
    // Same length as kChecks; a further check box needs both arrays enlarged.
    CButton m_checks[8];
    CStatic m_labels[7];
    COCTRLPToothSelectionControl m_teeth;
    CButton m_teethOptions;
    CButton m_ok;
    CButton m_cancel;
    COSPTeethDefinition m_definition;
    tagOSPTeethSelection m_selection;
};
