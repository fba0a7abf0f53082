/*
 * Asks a user whose password has expired or been reset for the old password and a new one.
 * OnInitDialog shows the user ID that the caller put in m_userId, and OnOK copies the typed texts
 * into members, closing the dialog only when the new password is confirmed and meets the rules.
 * Nothing is stored here: the caller takes the passwords from the members and makes the change. It
 * must do so while the dialog object exists, because the destructor wipes them.
 */
#include "databases/user_password_dlg.h"

#include <openssl/crypto.h>

#include <QWidget>

#include "databases/users.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Emptying a string does not erase its old characters, so they are overwritten first.
// OPENSSL_cleanse is used because a compiler may drop an ordinary memset on memory that is not
// read again.
void UserPasswordDlgWipe(CString& text)
{
    if (!text.IsEmpty())
        OPENSSL_cleanse(const_cast<char*>(text.GetString()), static_cast<size_t>(text.GetLength()));
    text.Empty();
}

}  // namespace

CUserPasswordDlg::CUserPasswordDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("User Password");
}

CUserPasswordDlg::~CUserPasswordDlg()
{
    UserPasswordDlgWipe(m_oldPassword);
    UserPasswordDlgWipe(m_newPassword);
    UserPasswordDlgWipe(m_confirmation);
}

void CUserPasswordDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_heading.Create("This login's password has expired or been reset. Please enter the new password for this login.",
                     child, r, this, IDC_HEADING);
    // These arrays run in parallel: entry i gives the label, edit box and control ID of layout row
    // i + 1, below the heading in row 0. A new field needs an entry in each and a higher loop
    // bound.
    static const char* const kLabels[] = {"User ID:", "Old Password:", "New Password:", "Confirm New Password:"};
    COCTRLPEdit* edits[] = {&m_userIdEdit, &m_old, &m_new, &m_confirm};
    const UINT ids[] = {IDC_USER_ID, IDC_OLD, IDC_NEW, IDC_CONFIRM};
    CDialogLayout layout(this);
    layout.Add(&m_heading, 0, 0, 1, 2);
    for (int i = 0; i < 4; ++i) {
        m_labels[i].Create(kLabels[i], child, r, this, 0xFFFF);
        // Entry 0 is the user ID, which is read-only; entries 1 to 3 are password fields.
        edits[i]->Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | (i ? ES_PASSWORD : ES_READONLY), r, this,
                         ids[i]);
        layout.Add(&m_labels[i], i + 1, 0);
        layout.Add(edits[i], i + 1, 1);
    }
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    layout.AddButtonRow(5, {&m_ok, &m_cancel});
    layout.SetColumnStretch(1, 1);
}

BOOL CUserPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the current settings.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Do not change anything.").GetString()));
    m_userIdEdit.SetWindowText(m_userId);
    m_userIdEdit.EnableWindow(FALSE);
    m_old.SetCueText(OSPTranslate("To change the password, enter the old password for this account"));
    m_new.SetCueText(OSPTranslate("To change the password, enter the new password"));
    m_confirm.SetCueText(OSPTranslate("To change the password, enter the confirm the new password"));
    for (COCTRLPEdit* edit : {&m_old, &m_new, &m_confirm})
        edit->SetPasswordMode(TRUE);
    SetWindowPos(nullptr, 0, 0, 460, 230, SWP_NOMOVE | SWP_NOZORDER);
    m_old.SetFocus();
    // FALSE tells the dialog code that the focus was already set. TRUE would let it move the focus
    // to its own default control.
    return FALSE;
}

void CUserPasswordDlg::OnOK()
{
    // Texts left from a refused attempt are wiped before the new ones are read, since overwriting
    // a string may release its old buffer with the characters still in it.
    UserPasswordDlgWipe(m_oldPassword);
    UserPasswordDlgWipe(m_newPassword);
    UserPasswordDlgWipe(m_confirmation);
    m_old.GetWindowText(m_oldPassword);
    m_new.GetWindowText(m_newPassword);
    m_confirm.GetWindowText(m_confirmation);
    if (m_newPassword != m_confirmation) {
        OSPMessageBoxWarning(OSPTranslate("Unmatching Passwords Specified"), "%s",
                             OSPTranslate("The passwords you entered did not match.  Please reenter the passwords.")
                                 .GetString());
        m_old.SetFocus();
        return;
    }
    // The history is the caller's to check, with the old password.
    CKRMPasswordRequirements& rules = theUsers.GetPasswordRequirements();
    // The rules object is shared by the whole program. No return may come between changing the
    // flags and restoring them, or the history rule would stay off for later checks.
    const uint64_t saved = rules.m_flags;
    rules.m_flags &= ~KRM_PWREQ_HISTORY;
    const BOOL meets = theUsers.CheckPasswordRules(m_newPassword);
    rules.m_flags = saved;
    if (!meets) {
        CString text;
        // The reason comes from OSPLastError as CheckPasswordRules left it, so nothing that sets
        // an error may run between the check and this text.
        text.Format(OSPTranslateFormat("The specified password does not meet the password requirements.  %s.  Please "
                                       "specify a valid password.")
                        .GetString(),
                    OSPLastError.GetString());
        OSPMessageBoxWarning(OSPTranslate("Invalid Password Specified"), "%s", text.GetString());
        m_old.SetFocus();
        return;
    }
    // The caller reads the members, so the edit boxes are blanked and do not keep the passwords
    // while the window closes.
    for (COCTRLPEdit* edit : {&m_old, &m_new, &m_confirm})
        edit->SetWindowText("");
    EndDialog(IDOK);
}
