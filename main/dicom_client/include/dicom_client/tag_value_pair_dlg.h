// CTagValuePairDlg ("Tag / Value Specification"): one routing rule, a
// dictionary tag picked from a two-line list (by name or by code) and a
// value pattern. Which view opens is a program-wide choice that OK updates.
#pragma once

#include <cstdint>

#include "controls/dialog_base.h"
#include "controls/two_string_combo_box.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

struct _KoDICOMTagValuePair;

class CTagValuePairDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 13071;
    static constexpr UINT IDC_TAGS = 1360;
    static constexpr UINT IDC_VALUE = 1026;
    static constexpr UINT IDC_BY_NAME = 1358;
    static constexpr UINT IDC_BY_VALUE = 1359;

    explicit CTagValuePairDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;

    uint32_t m_tag = 0;
    CString m_value;

    COCTRLP2StringComboBox m_tags;
    CEdit m_valueEdit;
    CButton m_byName, m_byValue, m_ok, m_cancel;

protected:
    void CreateControls() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillTags();

    CStatic m_prompt, m_help;
};

// The server definition dialog's rule editor: the dialog above, modal, preset
// with the rule when asked; the rule takes the tag and the value (cut to its
// field) on OK.
BOOL EditServerRoutingRule(CWnd* parent, _KoDICOMTagValuePair& rule, BOOL preset);
