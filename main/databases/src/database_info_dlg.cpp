/*
 * Shows one database's descriptive record in a modal dialog and lets the user edit it. The caller
 * sets m_folder and m_info before DoModal; OnInitDialog copies them into the controls, and OnOK
 * copies the controls back into m_info once the name has passed its check. One index from 0 to 5
 * links an edit control, its command id and its record field, so the edits can be handled in
 * loops.
 */
#include "databases/database_info_dlg.h"

#include <QWidget>

#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

// The order is that of Fields and of kLabels from its second entry on; reordering one means
// reordering all three.
constexpr UINT kEditIds[6] = {CDatabaseInfoDlg::IDC_NAME,       CDatabaseInfoDlg::IDC_DESCRIPTION,
                              CDatabaseInfoDlg::IDC_ADDRESS,    CDatabaseInfoDlg::IDC_DEPARTMENT,
                              CDatabaseInfoDlg::IDC_CONTACT,    CDatabaseInfoDlg::IDC_NOTES};

// Returns a pointer into info, so writing through it changes the record itself. The index must be
// 0 to 5.
CString* Fields(CKRMDatabaseInfo& info, int index)
{
    CString* fields[6] = {&info.m_databaseName, &info.m_description,        &info.m_address,
                          &info.m_department,   &info.m_contactInformation, &info.m_generalNotes};
    return fields[index];
}

}  // namespace

CDatabaseInfoDlg::CDatabaseInfoDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Database Information");
}

void CDatabaseInfoDlg::CreateControls()
{
    static const char* const kLabels[] = {"Database Path:", "Database Name:", "Description:",   "Address:",
                                          "Department:",    "Contact Information:", "General Notes:"};
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const CRect r(0, 0, 10, 10);
    CDialogLayout layout(this);
    m_heading.Create("Please enter or correct the information that is supposed to be associated with this database.",
                     child, r, this, IDC_HEADING);
    layout.Add(&m_heading, 0, 0, 1, 2);
    for (int i = 0; i < 7; ++i) {
        m_labels[i].Create(kLabels[i], child, r, this, 0xFFFF);
        layout.Add(&m_labels[i], i + 1, 0);
    }
    m_path.Create(child | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, r, this, IDC_PATH);
    layout.Add(&m_path, 1, 1);
    // Row 0 is the heading and row 1 the path, so edit i goes to row i + 2: edit 0, the name,
    // lands in row 2 beside label 1, "Database Name:".
    for (int i = 0; i < 6; ++i) {
        // Only the general notes (i = 5) take several lines; ES_WANTRETURN makes Enter start a new
        // line there instead of pressing the default OK button.
        const DWORD multi = i == 5 ? (ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL) : ES_AUTOHSCROLL;
        m_edits[i].Create(child | WS_TABSTOP | WS_BORDER | multi, r, this, kEditIds[i]);
        layout.Add(&m_edits[i], i + 2, 1);
    }
    m_addToImages.Create("Add this information to DICOM images when capturing or forwarding",
                         child | WS_TABSTOP | BS_AUTOCHECKBOX, r, this, IDC_ADD_TO_IMAGES);
    m_overwrite.Create("Overwrite institution information if it already exists", child | WS_TABSTOP | BS_AUTOCHECKBOX,
                       r, this, IDC_OVERWRITE);
    layout.Add(&m_addToImages, 8, 0, 1, 2);
    layout.Add(&m_overwrite, 9, 0, 1, 2);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    layout.AddButtonRow(10, {&m_ok, &m_cancel});
    layout.SetColumnStretch(1, 1);
}

BOOL CDatabaseInfoDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the changes to the database information.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Cancel the current operation.").GetString()));
    m_path.SetWindowText(m_folder);
    for (int i = 0; i < 6; ++i)
        m_edits[i].SetWindowText(*Fields(m_info, i));
    m_addToImages.SetCheck(m_info.m_addToImages ? BST_CHECKED : BST_UNCHECKED);
    m_overwrite.SetCheck(m_info.m_overwriteInstitution ? BST_CHECKED : BST_UNCHECKED);
    // Must follow the SetCheck calls, because the rule reads the state of the first check box.
    ApplyEnableRule();
    SetWindowPos(nullptr, 0, 0, 520, 420, SWP_NOMOVE | SWP_NOZORDER);
    return TRUE;
}

// Disabling the box does not clear its check mark, so OnOK can store m_overwriteInstitution as 1
// while m_addToImages is 0.
void CDatabaseInfoDlg::ApplyEnableRule()
{
    m_overwrite.EnableWindow(m_addToImages.GetCheck() == BST_CHECKED);
}

BOOL CDatabaseInfoDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == IDC_ADD_TO_IMAGES && HIWORD(wParam) == BN_CLICKED) {
        ApplyEnableRule();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CDatabaseInfoDlg::OnOK()
{
    CString name;
    m_edits[0].GetWindowText(name);
    // A blank name returns before anything is copied: the dialog stays open and m_info is
    // unchanged.
    if (name.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Database Name"), "%s",
                             OSPTranslate("You cannot leave the database name blank.").GetString());
        m_edits[0].SetFocus();
        return;
    }
    for (int i = 0; i < 6; ++i)
        m_edits[i].GetWindowText(*Fields(m_info, i));
    m_info.m_addToImages = m_addToImages.GetCheck() == BST_CHECKED ? 1 : 0;
    m_info.m_overwriteInstitution = m_overwrite.GetCheck() == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}
