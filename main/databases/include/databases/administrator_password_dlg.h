// CAdministratorPasswordDlg ("Administrator Password"): asked once, when a
// new users database gets its "admin" account and the installation gave no
// initial password. The password is typed twice; OK refuses an empty one,
// two that differ, and one that does not meet the password rules.
#pragma once

#include "controls/cue_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

class CAdministratorPasswordDlg : public CDialog {
public:
    static constexpr UINT IDC_TEXT = 1021;
    static constexpr UINT IDC_PASSWORD = 1606;
    static constexpr UINT IDC_CONFIRM = 1607;

    explicit CAdministratorPasswordDlg(CWnd* parent = nullptr);
    ~CAdministratorPasswordDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_password;

    COCTRLPEdit& GetPasswordEdit() { return m_passwordEdit; }
    COCTRLPEdit& GetConfirmEdit() { return m_confirmEdit; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_text, m_passwordLabel, m_confirmLabel;
    COCTRLPEdit m_passwordEdit, m_confirmEdit;
    CButton m_ok, m_cancel;
};

// Makes the users' start-up open ask through this dialog.
void KRMInstallAdministratorPasswordPrompt();
