// CEnterUserDlg ("Enter User ID"): asks for a user ID and a password. The
// caller sets the ID (and whether it is fixed) before DoModal and reads both
// after IDOK; it never authenticates a normal login itself. With an ID given
// in advance it offers "I forgot the password!": a support-assisted reset
// that shows a random challenge and, given the support answer, empties the
// account's password and marks it for a change at the next login. A typed
// ID is handed to the barcode extensions 1.5 s after the last change, when
// scanning is on, and replaced by the badge's ID number.
#pragma once

#include "controls/cue_edit.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"
#include "platform/ui/static_ctrl.h"
#include "utility_ui/window_timer.h"

class CEnterUserDlg : public CDialog {
public:
    static constexpr UINT IDD = 13082;
    static constexpr UINT IDC_USER_ID = 1530;
    static constexpr UINT IDC_USER_ID_LABEL = 1529;
    static constexpr UINT IDC_PASSWORD = 1263;
    static constexpr UINT IDC_PASSWORD_LABEL = 1261;
    static constexpr UINT IDC_CHALLENGE = 1623;
    static constexpr UINT IDC_FORGOT = 1622;
    static constexpr UINT kScanDelay = 1500;

    explicit CEnterUserDlg(CWnd* parent = nullptr);
    ~CEnterUserDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;
    // The click on "I forgot the password!".
    void EnterResetMode();

    CString m_userId;
    CString m_password;
    BOOL m_fixedUserId = FALSE;

    BOOL IsResetMode() const { return m_resetMode; }
    const DWORD* GetChallenge() const { return m_challenge; }
    BOOL IsScanTimerRunning() const { return m_scanTimer.IsRunning(); }
    COCTRLPEdit& GetUserIdEdit() { return m_userIdEdit; }
    COCTRLPEdit& GetPasswordEdit() { return m_passwordEdit; }
    CStatic& GetPasswordLabel() { return m_passwordLabel; }
    CStatic& GetChallengeText() { return m_challengeText; }
    CStatic& GetForgotLink() { return m_forgot; }
    CButton& GetOkButton() { return m_ok; }
    CButton& GetCancelButton() { return m_cancel; }

protected:
    void CreateControls() override;

private:
    class CLink : public CStatic {
    public:
        CEnterUserDlg* owner = nullptr;
        void OnLButtonUp(UINT flags, CPoint point) override;
    };
    void OnUserIdChanged();
    void FinishReset();

    COCTRLPEdit m_userIdEdit;
    COCTRLPEdit m_passwordEdit;
    CStatic m_userIdLabel;
    CStatic m_passwordLabel;
    CStatic m_challengeText;
    CLink m_forgot;
    CButton m_ok;
    CButton m_cancel;
    BOOL m_resetMode = FALSE;
    DWORD m_challenge[3] = {0, 0, 0};
    COSPTimer m_scanTimer;
};
