// CValidationBoxDlg: before a dangerous action the user types a new random
// five-character code shown in the box; only the code (in any letter case)
// or Cancel closes it.
#pragma once

#include "controls/dialog_base.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

class CValidationBoxDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 274;
    static constexpr UINT IDC_QUESTION = 1160;
    static constexpr UINT IDC_CODE_LABEL = 1587;
    static constexpr UINT IDC_CODE = 1588;
    static constexpr UINT IDC_INSTRUCTIONS = 1589;
    static constexpr UINT IDC_CODE_EDIT = 1590;
    static constexpr int kCodeLength = 5;

    explicit CValidationBoxDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    // Shown above the code; the caller may replace it before the dialog runs.
    CString m_question;

    const CString& GetCode() const { return m_code; }
    CEdit& GetCodeEdit() { return m_edit; }
    CStatic& GetCodeText() { return m_codeText; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CString m_code;
    CStatic m_questionText, m_codeLabel, m_codeText, m_instructions;
    CEdit m_edit;
    CButton m_ok, m_cancel;
};
