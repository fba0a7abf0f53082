/*
 * Asks for the password of the "admin" account in a modal dialog that takes it twice.
 * KRMInstallAdministratorPasswordPrompt registers a function with CKRMUsers; when called, it runs
 * the dialog and, after OK, copies m_password to its caller. OnOK accepts a password once it is
 * not blank, matches the confirmation and passes the rules held by theUsers. The strings that hold
 * a password here go through Wipe when they are done with, and new code that copies one needs to
 * do the same.
 */
#include "databases/administrator_password_dlg.h"

#include <openssl/crypto.h>

#include "databases/users.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The characters are overwritten before Empty, which by itself need not erase them.
// OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
// again.
void Wipe(CString& text)
{
    if (!text.IsEmpty())
        OPENSSL_cleanse(const_cast<char*>(text.GetString()), static_cast<size_t>(text.GetLength()));
    text.Empty();
}

}  // namespace

CAdministratorPasswordDlg::CAdministratorPasswordDlg(CWnd* parent) : CDialog(0, parent)
{
    SetTemplateCaption("Administrator Password");
}

CAdministratorPasswordDlg::~CAdministratorPasswordDlg()
{
    Wipe(m_password);
}

void CAdministratorPasswordDlg::CreateControls()
{
    // A placeholder size; the layout below places the controls.
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    m_text.Create("Choose the password of the administrator account \"admin\". It is needed to change the "
                  "preferences and to manage the users.",
                  child, r, this, IDC_TEXT);
    m_passwordLabel.Create("Password:", child, r, this, 0xFFFF);
    m_passwordEdit.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, r, this, IDC_PASSWORD);
    m_confirmLabel.Create("Confirm Password:", child, r, this, 0xFFFF);
    m_confirmEdit.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, r, this, IDC_CONFIRM);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    CDialogLayout layout(this);
    layout.Add(&m_text, 0, 0, 1, 2);
    layout.Add(&m_passwordLabel, 1, 0);
    layout.Add(&m_passwordEdit, 1, 1);
    layout.Add(&m_confirmLabel, 2, 0);
    layout.Add(&m_confirmEdit, 2, 1);
    layout.AddButtonRow(3, {&m_ok, &m_cancel});
    layout.SetColumnStretch(1, 1);
}

BOOL CAdministratorPasswordDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_passwordEdit.SetCueText(OSPTranslate("Enter the administrator's password"));
    m_confirmEdit.SetCueText(OSPTranslate("Please confirm the password by entering it here"));
    m_passwordEdit.SetPasswordMode(TRUE);
    m_confirmEdit.SetPasswordMode(TRUE);
    SetWindowPos(nullptr, 0, 0, 440, 170, SWP_NOMOVE | SWP_NOZORDER);
    m_passwordEdit.SetFocus();
    // FALSE tells the dialog code that the focus is already set; TRUE would let it choose the
    // control.
    return FALSE;
}

void CAdministratorPasswordDlg::OnOK()
{
    CString password, confirmation;
    m_passwordEdit.GetWindowText(password);
    m_confirmEdit.GetWindowText(confirmation);
    // The blank check comes first because two empty fields are equal and would pass the
    // comparison. A refusal returns before EndDialog, so the dialog stays open for another try.
    const char* refusal = nullptr;
    CString detail;
    if (password.IsEmpty()) {
        refusal = "The administrator's password cannot be blank.";
    } else if (password != confirmation) {
        refusal = "The passwords you entered did not match.  Please reenter the passwords.";
    } else if (!theUsers.CheckPasswordRules(password)) {
        refusal = "The specified password does not meet the password requirements.  %s.  Please specify a valid "
                  "password.";
        // Copied at once, since later calls can replace the shared OSPLastError. The other two
        // refusals contain no %s and leave the empty detail unused.
        detail = OSPLastError;
    }
    Wipe(confirmation);
    if (refusal != nullptr) {
        Wipe(password);
        CString text;
        text.Format(OSPTranslateFormat(refusal).GetString(), detail.GetString());
        OSPMessageBoxWarning(OSPTranslate("Invalid Password Specified"), "%s", text.GetString());
        m_passwordEdit.SetFocus();
        return;
    }
    Wipe(m_password);
    m_password = password;
    Wipe(password);
    m_passwordEdit.SetWindowText("");
    m_confirmEdit.SetWindowText("");
    EndDialog(IDOK);
}

void KRMInstallAdministratorPasswordPrompt()
{
    CKRMUsers::SetInitialPasswordPrompt([](CString& password) {
        CAdministratorPasswordDlg dialog;
        // On cancel the caller's string is left untouched.
        if (dialog.DoModal() != IDOK)
            return FALSE;
        password = dialog.m_password;
        return TRUE;
    });
}
