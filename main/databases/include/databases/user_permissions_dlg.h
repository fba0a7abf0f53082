// CUserPermissionsDlg ("User Permissions"): creates or edits one program
// user: ID, name, the password twice for a new user, "Disable this user" and
// one checked row per permission. It only collects and checks input; the
// caller applies it to the users database after OK. A scanned badge in the
// ID field becomes the badge's ID number and name.
#pragma once

#include <cstdint>

#include "controls/cue_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_ctrl.h"
#include "platform/ui/static_ctrl.h"
#include "utility_ui/window_timer.h"

class CUserPermissionsDlg : public CDialog {
public:
    static constexpr UINT IDD = 246;
    static constexpr UINT IDC_USER_ID = 1530;
    static constexpr UINT IDC_USER_NAME = 1532;
    static constexpr UINT IDC_PASSWORD = 1606;
    static constexpr UINT IDC_CONFIRM = 1607;
    static constexpr UINT IDC_DISABLED = 1542;
    static constexpr UINT IDC_PERMISSIONS = 1049;
    static constexpr UINT kScanDelay = 1500;

    explicit CUserPermissionsDlg(CWnd* parent = nullptr);
    ~CUserPermissionsDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;
    void FillPermissionList();
    uint64_t CollectPermissions();

    CString m_userId;
    CString m_userName;
    CString m_password;
    CString m_confirmation;
    BOOL m_editingExisting = FALSE;
    BOOL m_nameLocked = FALSE;
    uint32_t m_disabled = 0;
    uint64_t m_permissions = 0;

    COCTRLPEdit& GetUserIdEdit() { return m_userIdEdit; }
    COCTRLPEdit& GetUserNameEdit() { return m_userNameEdit; }
    COCTRLPEdit& GetPasswordEdit() { return m_passwordEdit; }
    COCTRLPEdit& GetConfirmEdit() { return m_confirmEdit; }
    CButton& GetDisabledBox() { return m_disabledBox; }
    CListCtrl& GetPermissionList() { return m_list; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }
    BOOL IsScanTimerRunning() const { return m_scanTimer.IsRunning(); }

protected:
    void CreateControls() override;

private:
    CStatic m_labels[5];
    COCTRLPEdit m_userIdEdit, m_userNameEdit, m_passwordEdit, m_confirmEdit;
    CButton m_disabledBox, m_ok, m_cancel;
    CListCtrl m_list;
    COSPTimer m_scanTimer;
};
