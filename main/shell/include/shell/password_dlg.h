// CPasswordDlg: the password of an enciphered image file, asked before the
// file is opened. OK takes the typed text; Cancel leaves the password as it was.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"

class CPasswordDlg : public CDialog {
public:
    static constexpr UINT IDD = 297;
    static constexpr UINT IDC_PROMPT = 1021;
    static constexpr UINT IDC_PASSWORD = 1263;

    explicit CPasswordDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_password;

    CEdit& GetPasswordEdit() { return m_edit; }
    CStatic& GetPrompt() { return m_prompt; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_prompt;
    CEdit m_edit;
    CButton m_ok, m_cancel;
};
