#include "databases/enter_user_dlg.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <QWidget>

#include <cstdlib>
#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/bcdll_manager.h"
#include "databases/users.h"
#include "platform/ui/cursor.h"
#include "utility_ui/message_box.h"
#include "utility/support_response.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Masked fields show one '*' per character, whatever the style's own mark.
void MaskWithAsterisks(COCTRLPEdit& edit, BOOL on)
{
    edit.SetPasswordMode(on);
    edit.GetWidget()->setStyleSheet(on ? "QLineEdit { lineedit-password-character: 42; }" : "");
}

void Wipe(CString& text)
{
    if (!text.IsEmpty())
        OPENSSL_cleanse(const_cast<char*>(text.GetString()), static_cast<size_t>(text.GetLength()));
    text.Empty();
}

}  // namespace

void CEnterUserDlg::CLink::OnLButtonUp(UINT flags, CPoint point)
{
    CStatic::OnLButtonUp(flags, point);
    if (owner != nullptr && !owner->IsResetMode())
        owner->EnterResetMode();
}

CEnterUserDlg::CEnterUserDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Enter User ID");
    m_forgot.owner = this;
}

CEnterUserDlg::~CEnterUserDlg()
{
    Wipe(m_password);
}

void CEnterUserDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_userIdLabel.Create("User ID:", child, r, this, IDC_USER_ID_LABEL);
    m_userIdEdit.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, r, this, IDC_USER_ID);
    m_passwordLabel.Create("Password:", child, r, this, IDC_PASSWORD_LABEL);
    m_passwordEdit.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, r, this, IDC_PASSWORD);
    m_challengeText.Create("", child, r, this, IDC_CHALLENGE);
    m_forgot.Create("I forgot the password!", WS_CHILD | SS_NOTIFY, r, this, IDC_FORGOT);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);

    CDialogLayout layout(this);
    layout.Add(&m_userIdLabel, 0, 0);
    layout.Add(&m_userIdEdit, 0, 1);
    layout.Add(&m_passwordLabel, 1, 0);
    layout.Add(&m_passwordEdit, 1, 1);
    layout.Add(&m_challengeText, 2, 0, 1, 2);
    layout.Add(&m_forgot, 3, 1);
    layout.AddButtonRow(4, {&m_ok, &m_cancel});
    layout.SetColumnStretch(1, 1);
}

BOOL CEnterUserDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the ID and continue.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Cancels the current operation.").GetString()));
    m_userIdEdit.SetCueText(OSPTranslate("Please enter or scan your ID number"));
    m_passwordEdit.SetCueText(OSPTranslate("Please enter your password"));
    MaskWithAsterisks(m_passwordEdit, TRUE);
    if (theConfiguration.m_maskEnteredUserIds)
        MaskWithAsterisks(m_userIdEdit, TRUE);
    m_forgot.GetWidget()->setStyleSheet("color: #000080; text-decoration: underline;");
    m_forgot.GetWidget()->setCursor(Qt::PointingHandCursor);
    SetWindowPos(nullptr, 0, 0, 380, 190, SWP_NOMOVE | SWP_NOZORDER);
    if (m_userId.IsEmpty()) {
        m_forgot.ShowWindow(SW_HIDE);  // a reset needs the account known in advance
        return TRUE;
    }
    m_userIdEdit.SetWindowText(m_userId);
    m_scanTimer.Stop();  // the ID given is no scan
    m_forgot.ShowWindow(SW_SHOW);
    if (m_fixedUserId) {
        m_userIdEdit.EnableWindow(FALSE);
        QWidget::setTabOrder(m_passwordEdit.GetWidget(), m_ok.GetWidget());
        QWidget::setTabOrder(m_ok.GetWidget(), m_cancel.GetWidget());
    }
    m_passwordEdit.SetFocus();
    return FALSE;
}

BOOL CEnterUserDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_USER_ID && HIWORD(wParam) == EN_CHANGE) {
        OnUserIdChanged();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CEnterUserDlg::OnUserIdChanged()
{
    m_scanTimer.Stop();
    if (!m_resetMode && theConfiguration.m_enableBarcodeScanning)
        m_scanTimer.Start(this, kScanDelay);
}

void CEnterUserDlg::OnTimer(UINT_PTR id)
{
    if (!m_scanTimer.IsTimerID(id)) {
        CDialog::OnTimer(id);
        return;
    }
    m_scanTimer.Stop();
    IBCDLLManager* manager = KRMGetBCDLLManager();
    if (m_resetMode || manager == nullptr)
        return;
    CString text;
    m_userIdEdit.GetWindowText(text);
    tagBCScannedPerson person;
    if (!manager->FindScannerForData(text, person))
        return;
    m_userIdEdit.SetWindowText(theConfiguration.m_useOtherIdFromScan ? person.otherId : person.primaryId);
    m_scanTimer.Stop();  // our own change is no new scan
}

BOOL CEnterUserDlg::DestroyWindow()
{
    m_scanTimer.Stop();
    return CDialog::DestroyWindow();
}

void CEnterUserDlg::EnterResetMode()
{
    m_resetMode = TRUE;
    m_scanTimer.Stop();
    // The challenge must not be predictable, or anyone could answer it.
    if (RAND_bytes(reinterpret_cast<unsigned char*>(m_challenge), sizeof(m_challenge)) != 1) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Authorization Code Specified!"), "%s",
                             OSPTranslate("The password cannot be reset!").GetString());
        m_resetMode = FALSE;
        return;
    }
    CString text;
    text.Format(OSPTranslateFormat("Authorization Code:\n%08lX-%08lX-%08lX").GetString(),
                static_cast<unsigned long>(m_challenge[0]), static_cast<unsigned long>(m_challenge[1]),
                static_cast<unsigned long>(m_challenge[2]));
    m_challengeText.SetWindowText(text);
    m_passwordLabel.SetWindowText(OSPTranslate("Auth Code"));
    m_passwordEdit.SetWindowText("");
    m_passwordEdit.SetCueText(OSPTranslate("Enter the authorization code provided to you by technical support."));
    MaskWithAsterisks(m_passwordEdit, FALSE);
    m_passwordEdit.SetFocus();
}

void CEnterUserDlg::OnOK()
{
    if (m_resetMode) {
        FinishReset();
        return;
    }
    CString id;
    m_userIdEdit.GetWindowText(id);
    id.Trim();
    if (id.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid ID Specified"), "%s",
                             OSPTranslate("You must provide a user ID before continuing").GetString());
        m_userIdEdit.SetFocus();
        return;
    }
    m_userId = id;
    Wipe(m_password);
    m_passwordEdit.GetWindowText(m_password);
    m_passwordEdit.SetWindowText("");
    m_scanTimer.Stop();
    EndDialog(IDOK);
}

void CEnterUserDlg::OnCancel()
{
    m_scanTimer.Stop();
    m_passwordEdit.SetWindowText("");
    CDialog::OnCancel();
}

void CEnterUserDlg::FinishReset()
{
    CString typed;
    m_passwordEdit.GetWindowText(typed);
    typed.Trim();
    char* end = nullptr;
    const unsigned long long answer = std::strtoull(typed.GetString(), &end, 16);
    const bool wellFormed = !typed.IsEmpty() && end != nullptr && *end == '\0' && answer <= 0xFFFFFFFFull;
    DWORD expected = 0;
    const bool known = OSPSupportResponse(0, m_challenge[0], m_challenge[1], m_challenge[2], expected) != FALSE;
    if (!wellFormed || !known || static_cast<DWORD>(answer) != expected) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Authorization Code Specified!"), "%s",
                             OSPTranslate("Invalid authorization code specified!!\n\nThe password cannot be reset!")
                                 .GetString());
        return;
    }
    _OUPWDUserPasswordRecord record;
    if (!theUsers.FindUser(m_userId, &record)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Access User's Record"), "%s",
                             OSPTranslate("The user's record could not be accessed in the database.  Please retry "
                                          "the operation.")
                                 .GetString());
        return;
    }
    record.entry.flags |= KRM_USER_MUST_CHANGE_PASSWORD;
    std::memset(record.entry.password, 0, sizeof(record.entry.password));
    const BOOL updated = theUsers.UpdateUser(&record);
    OPENSSL_cleanse(&record, sizeof(record));
    if (!updated) {
        CString text;
        text.Format(OSPTranslateFormat("The specified user could not be updated in the databaes.  %s").GetString(),
                    OSPLastError.GetString());
        OSPMessageBoxWarning(OSPTranslate("Unable To Update User"), "%s", text.GetString());
        return;
    }
    Wipe(m_password);
    m_passwordEdit.SetWindowText("");
    m_scanTimer.Stop();
    EndDialog(IDOK);
}
