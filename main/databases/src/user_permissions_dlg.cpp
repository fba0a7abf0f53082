/*
 * Edits one user account in a dialog: the ID, name, disabled state and permission mask, and for a
 * new account also its password. The caller fills the members, OnInitDialog copies them to the
 * controls, and OnOK copies them back after its checks; nothing is written to the users database
 * here. When barcode scanning is on, a change in the ID field starts a timer, and OnTimer then
 * asks the scanner manager whether the text is a scanned person. Text set by the program raises
 * the same change notice, so the timer is stopped after such a change.
 */
#include "databases/user_permissions_dlg.h"

#include <openssl/crypto.h>

#include <QWidget>

#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/bcdll_manager.h"
#include "databases/users.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// Pairs a label in the list with the bit it stands for in the permission mask.
struct UserPermissionsDlgPermissionRow {
    const char* text;
    uint64_t bit;
};

// The bit identifies a permission and the order of the rows does not matter, because the list is
// sorted before it is shown. The labels may be reworded, but a changed bit would give a different
// meaning to masks already stored.
const UserPermissionsDlgPermissionRow kUserPermissionsDlgRows[] = {
    {"Data correction (must be enabled to allow any data corrections)", 0x1},
    {"Data correction (Taken Dates)", 0x2},
    {"Data correction (Patient Info)", 0x20000},
    {"Data correction (Image Info)", 0x40000},
    {"Data correction (Image Ops)", 0x80000},
    {"Image Type Changes (primary, ghosted, retake)", 0x2000},
    {"Report generator", 0x4},
    {"Image deletion", 0x8},
    {"Calibration management", 0x10},
    {"Saving modified images", 0x20},
    {"Modify doctors list", 0x40},
    {"Import images", 0x80},
    {"Allow manual data entry when requiring bridged patient information", 0x100},
    {"Export/Copy images", 0x200},
    {"Print images", 0x400},
    {"Capture Images", 0x4000},
    {"View/Query Images", 0x8000},
};

// Overwrites the characters in the string's own buffer before emptying it, in a way the compiler
// does not optimise away.
void UserPermissionsDlgWipe(CString& text)
{
    if (!text.IsEmpty())
        OPENSSL_cleanse(const_cast<char*>(text.GetString()), static_cast<size_t>(text.GetLength()));
    text.Empty();
}

}  // namespace

CUserPermissionsDlg::CUserPermissionsDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("User Permissions");
}

// The accepted password stays in these members until the dialog object goes, so the caller has to
// use it before then.
CUserPermissionsDlg::~CUserPermissionsDlg()
{
    UserPermissionsDlgWipe(m_password);
    UserPermissionsDlgWipe(m_confirmation);
}

void CUserPermissionsDlg::CreateControls()
{
    const CRect r(0, 0, 10, 10);
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // The first four labels pair by index with the edit boxes and IDs below. The fifth is the
    // heading above the permission list and is created separately.
    static const char* const kLabels[] = {"User ID:", "User Name:", "Password:", "Confirm Password:", "Permissions:"};
    COCTRLPEdit* edits[] = {&m_userIdEdit, &m_userNameEdit, &m_passwordEdit, &m_confirmEdit};
    const UINT ids[] = {IDC_USER_ID, IDC_USER_NAME, IDC_PASSWORD, IDC_CONFIRM};
    CDialogLayout layout(this);
    for (int i = 0; i < 4; ++i) {
        m_labels[i].Create(kLabels[i], child, r, this, 0xFFFF);
        // Entries 2 and 3 are the password and its confirmation; the ID and the name stay
        // readable.
        edits[i]->Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | (i >= 2 ? ES_PASSWORD : 0), r, this, ids[i]);
        layout.Add(&m_labels[i], i, 0);
        layout.Add(edits[i], i, 1);
    }
    m_disabledBox.Create("Disable this user", child | WS_TABSTOP | BS_AUTOCHECKBOX, r, this, IDC_DISABLED);
    layout.Add(&m_disabledBox, 4, 1);
    m_labels[4].Create(kLabels[4], child, r, this, 0xFFFF);
    layout.Add(&m_labels[4], 5, 0, 1, 2);
    m_list.Create(child | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                  CRect(0, 0, 440, 260), this, IDC_PERMISSIONS);
    layout.Add(&m_list, 6, 0, 1, 2);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    layout.AddButtonRow(7, {&m_ok, &m_cancel});
    layout.SetColumnStretch(1, 1);
    // Row 6 holds the permission list, which takes up the extra height when the dialog grows.
    layout.SetRowStretch(6, 1);
}

BOOL CUserPermissionsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the current settings.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Do not change anything.").GetString()));
    m_userIdEdit.SetCueText(OSPTranslate("Enter the user's login id"));
    m_userNameEdit.SetCueText(OSPTranslate("Enter the user's name (may be left blank)"));
    // The prompts are for new accounts only, since the password fields of an existing one are
    // disabled further down.
    if (!m_editingExisting) {
        m_passwordEdit.SetCueText(OSPTranslate("To set a password, please type a new password"));
        m_confirmEdit.SetCueText(OSPTranslate("Please confirm the password by entering it here"));
    }
    m_passwordEdit.SetPasswordMode(TRUE);
    m_confirmEdit.SetPasswordMode(TRUE);
    m_disabledBox.SetCheck(m_disabled ? BST_CHECKED : BST_UNCHECKED);
    m_userIdEdit.SetWindowText(m_userId);
    m_userNameEdit.SetWindowText(m_userName);
    // Setting the ID above raises EN_CHANGE, and OnCommand answers that by starting the timer. The
    // stop must therefore come after the texts are set.
    m_scanTimer.Stop();  // filling the ID is no scan
    FillPermissionList();
    if (m_editingExisting) {
        m_userIdEdit.EnableWindow(FALSE);
        m_passwordEdit.EnableWindow(FALSE);
        m_confirmEdit.EnableWindow(FALSE);
    }
    if (m_nameLocked)
        m_userNameEdit.EnableWindow(FALSE);
    SetWindowPos(nullptr, 0, 0, 500, 520, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Can be called again: the rows are rebuilt each time, while the column is inserted only if there
// is none yet. Each row carries its bit as item data, so CollectPermissions does not depend on the
// row order.
void CUserPermissionsDlg::FillPermissionList()
{
    m_list.DeleteAllItems();
    if (OSPListGetColumnCount(&m_list) == 0)
        m_list.InsertColumn(0, OSPTranslate("Permissions"));
    OSPListSetCheckBoxes(&m_list);
    std::vector<UserPermissionsDlgPermissionRow> rows(std::begin(kUserPermissionsDlgRows), std::end(kUserPermissionsDlgRows));
    // The comparison is by byte value, so capitals sort before small letters: "Image Type Changes"
    // comes ahead of "Image deletion" because T is 0x54 and d is 0x64.
    std::sort(rows.begin(), rows.end(),
              [](const UserPermissionsDlgPermissionRow& a, const UserPermissionsDlgPermissionRow& b) { return std::strcmp(a.text, b.text) < 0; });
    for (const UserPermissionsDlgPermissionRow& row : rows) {
        const int index = m_list.InsertItem(m_list.GetItemCount(), row.text);
        m_list.SetItemData(index, static_cast<DWORD_PTR>(row.bit));
        m_list.SetCheck(index, (m_permissions & row.bit) != 0);
    }
    OSPListAutoSizeColumns(&m_list, 40, 20);
}

// Builds the mask anew from the ticked rows. Ticking "Report generator" (0x4) and "Image deletion"
// (0x8) alone gives 0xC.
uint64_t CUserPermissionsDlg::CollectPermissions()
{
    m_permissions = 0;
    for (int i = 0; i < m_list.GetItemCount(); ++i)
        if (m_list.GetCheck(i))
            m_permissions |= static_cast<uint64_t>(m_list.GetItemData(i));
    return m_permissions;
}

// Each change to the ID restarts the delay, so the timer fires once the field has been still for
// kScanDelay. The rapid characters of one scan thus lead to one lookup and not to one for each
// character.
BOOL CUserPermissionsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_USER_ID && HIWORD(wParam) == EN_CHANGE) {
        m_scanTimer.Stop();
        if (theConfiguration.m_enableBarcodeScanning)
            m_scanTimer.Start(this, kScanDelay);
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CUserPermissionsDlg::OnTimer(UINT_PTR id)
{
    if (!m_scanTimer.IsTimerID(id)) {
        CDialog::OnTimer(id);
        return;
    }
    // Stopped at once so that one pause in typing gives one lookup.
    m_scanTimer.Stop();
    IBCDLLManager* manager = KRMGetBCDLLManager();
    if (manager == nullptr)
        return;
    CString text;
    m_userIdEdit.GetWindowText(text);
    tagBCScannedPerson person;
    // Text that no scanner recognises was typed by hand and is left as it is.
    if (!manager->FindScannerForData(text, person))
        return;
    m_userIdEdit.SetWindowText(theConfiguration.m_useOtherIdFromScan ? person.otherId : person.primaryId);
    // Replacing the ID has just raised EN_CHANGE and may have started the timer again. Without
    // this stop the new ID would itself be looked up as a scan.
    m_scanTimer.Stop();
    CString name;
    // Last name A and first name B give "A, B". When both are empty only ", " remains, and the
    // name field is cleared instead.
    name.Format("%s, %s", person.lastName.GetString(), person.firstName.GetString());
    m_userNameEdit.SetWindowText(name == ", " ? CString() : name);
}

// The timer is stopped while the window still exists, so no tick arrives for a destroyed one.
BOOL CUserPermissionsDlg::DestroyWindow()
{
    m_scanTimer.Stop();
    return CDialog::DestroyWindow();
}

// Checks the ID, then the match of the two passwords, then the password rules. Each failure shows
// its reason, sets the focus and returns with the dialog open and the result members unchanged, so
// the caller sees values only from an accepted dialog.
void CUserPermissionsDlg::OnOK()
{
    CString id, name;
    m_userIdEdit.GetWindowText(id);
    m_userNameEdit.GetWindowText(name);
    // Trimming comes before the empty test, so an ID made of spaces is refused as well.
    id.Trim();
    name.Trim();
    if (id.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid ID Specified"), "%s",
                             OSPTranslate("You must provide a user ID before continuing").GetString());
        m_userIdEdit.SetFocus();
        return;
    }
    // An existing account skips this block, and m_password and m_confirmation keep whatever they
    // held.
    if (!m_editingExisting) {
        CString password, confirmation;
        m_passwordEdit.GetWindowText(password);
        m_confirmEdit.GetWindowText(confirmation);
        const bool match = password == confirmation;
        // The confirmation is not needed after the comparison. The typed password itself is wiped
        // on each way out of this block.
        UserPermissionsDlgWipe(confirmation);
        if (!match) {
            UserPermissionsDlgWipe(password);
            OSPMessageBoxWarning(OSPTranslate("Unmatching Passwords Specified"), "%s",
                                 OSPTranslate("The passwords you entered did not match.  Please reenter the passwords.")
                                     .GetString());
            m_passwordEdit.SetFocus();
            return;
        }
        CKRMPasswordRequirements& rules = theUsers.GetPasswordRequirements();
        // Turns the history rule off for this one check, as a new account has no earlier
        // passwords. The flags belong to the program's shared rules and must be restored before
        // any return.
        const uint64_t saved = rules.m_flags;
        rules.m_flags &= ~KRM_PWREQ_HISTORY;
        const BOOL meets = theUsers.CheckPasswordRules(password);
        rules.m_flags = saved;
        if (!meets) {
            UserPermissionsDlgWipe(password);
            CString text;
            text.Format(OSPTranslateFormat("The specified password does not meet the password requirements.  %s.  "
                                           "Please specify a valid password.")
                            .GetString(),
                        OSPLastError.GetString());
            OSPMessageBoxWarning(OSPTranslate("Invalid Password Specified"), "%s", text.GetString());
            m_passwordEdit.SetFocus();
            return;
        }
        // The old contents are wiped first because an assignment may release their buffer without
        // erasing it.
        UserPermissionsDlgWipe(m_password);
        UserPermissionsDlgWipe(m_confirmation);
        m_password = password;
        m_confirmation = password;
        UserPermissionsDlgWipe(password);
        m_passwordEdit.SetWindowText("");
        m_confirmEdit.SetWindowText("");
    }
    // From here on nothing can refuse the input, so the members are set together and the dialog
    // closes.
    m_userId = id;
    m_userName = name;
    m_disabled = m_disabledBox.GetCheck() == BST_CHECKED ? 1 : 0;
    CollectPermissions();
    m_scanTimer.Stop();
    EndDialog(IDOK);
}
