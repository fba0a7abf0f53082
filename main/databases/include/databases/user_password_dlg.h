// CUserPasswordDlg ("User Password"): the user ID shown, the old password,
// the new one and its confirmation asked. OK checks only that the two new
// ones match and meet the rules (without the history); the caller changes
// the password, checking the old one and the history there.
#pragma once

#include "controls/cue_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"

class CUserPasswordDlg : public CDialog {
public:
    static constexpr UINT IDD = 26012;
    static constexpr UINT IDC_HEADING = 1021;
    static constexpr UINT IDC_USER_ID = 1530;
    static constexpr UINT IDC_OLD = 1606;
    static constexpr UINT IDC_NEW = 1607;
    static constexpr UINT IDC_CONFIRM = 1609;

    explicit CUserPasswordDlg(CWnd* parent = nullptr);
    ~CUserPasswordDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_userId;
    CString m_oldPassword;
    CString m_newPassword;
    CString m_confirmation;

    COCTRLPEdit& GetOldEdit() { return m_old; }
    COCTRLPEdit& GetNewEdit() { return m_new; }
    COCTRLPEdit& GetConfirmEdit() { return m_confirm; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    CStatic m_heading;
    CStatic m_labels[4];
    COCTRLPEdit m_userIdEdit, m_old, m_new, m_confirm;
    CButton m_ok, m_cancel;
};
