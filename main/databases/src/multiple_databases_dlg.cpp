/*
 * Lets the user edit the list of database folders and three related options. The dialog works on
 * its own copy: OnInitDialog fills m_databases from the configuration, the buttons change that
 * copy, and Fill redraws the rows from it. OnOK writes the copy back and saves it, while OnCancel
 * drops it and keeps only the window rectangle. Creating a database acts on the disk at once, so
 * cancelling the dialog afterwards does not undo it.
 */
#include "databases/multiple_databases_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "configuration/select_directory_dlg.h"
#include "controls/dialog_styling.h"
#include "databases/database_creation.h"
#include "databases/database_file_texts.h"
#include "databases/database_info.h"
#include "databases/database_list_editing.h"
#include "platform/file_system.h"
#include "utility/folders.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/translator.h"
#include "utility_ui/window_placement.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr COLORREF kMultipleDatabasesDlgMagenta = RGB(255, 0, 255);

// The order matters: Fill writes the path to column 6 and the dates to columns 8 and 9 by number,
// and OnInitDialog inserts exactly these ten headings.
const char* const kColumns[] = {"Database Name", "Description", "Address", "Department",    "Contact Info",
                                "Notes",         "Path",        "Size",    "Created Date", "Modified Date"};

const char* kNotCreatedText =
    "The new database was not created.  You must specify database information before a new database can be "
    "created.";

}  // namespace

// Shared by all instances of the dialog, so the next one starts from the folder used last. It
// lasts for the run of the program and is not written to the configuration here.
CString& COptionsMultipleDatabasesDlg::LastChosenFolder()
{
    static CString folder;
    return folder;
}

COptionsMultipleDatabasesDlg::COptionsMultipleDatabasesDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Multiple Databases");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    // Both callbacks capture this dialog: one re-evaluates which buttons are usable, the other
    // edits the selected entry.
    MapDatabaseListMessages(*this, [this] { ApplyEnableRule(); }, [this] { EditSelected(); });
}

// An id without a case yields the OK button, so a new button needs its own case here or callers
// will act on OK instead.
CButton& COptionsMultipleDatabasesDlg::GetButton(UINT id)
{
    switch (id) {
    case IDC_ENABLE:
        return m_enable;
    case IDC_PROMPT:
        return m_prompt;
    case IDC_OPEN_NEW:
        return m_openNew;
    case IDC_ADD_EXISTING:
        return m_addExisting;
    case IDC_ADD_NEW:
        return m_addNew;
    case IDC_DELETE:
        return m_delete;
    case IDC_UP:
        return m_up;
    case IDC_DOWN:
        return m_down;
    case IDCANCEL:
        return m_cancel;
    default:
        return m_ok;
    }
}

// Lays the controls out in two columns. The list spans rows 4 to 9 on the left, and the five
// buttons take rows 4 to 8 on the right. Row 9 has no button and takes the stretch, so extra
// height makes the list taller without spreading the buttons apart.
void COptionsMultipleDatabasesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // A placeholder size for creation; the layout decides the real positions.
    const CRect r(0, 0, 10, 10);
    CDialogLayout layout(this);
    m_heading.Create("Multiple Database Options", child, r, this, IDC_HEADING);
    layout.Add(&m_heading, 0, 0, 1, 2);
    m_enable.Create("Enable mutliple database support", child | WS_TABSTOP | BS_AUTOCHECKBOX, r, this, IDC_ENABLE);
    m_prompt.Create("Prompt user to select which database to use at startup", child | WS_TABSTOP | BS_AUTOCHECKBOX,
                    r, this, IDC_PROMPT);
    m_openNew.Create("Automatically select and open newly created databases", child | WS_TABSTOP | BS_AUTOCHECKBOX,
                     r, this, IDC_OPEN_NEW);
    layout.Add(&m_enable, 1, 0, 1, 2);
    layout.Add(&m_prompt, 2, 0, 1, 2);
    layout.Add(&m_openNew, 3, 0, 1, 2);
    m_list.Create(child | WS_TABSTOP | WS_BORDER, r, this, IDC_LIST);
    layout.Add(&m_list, 4, 0, 6, 1);
    m_addExisting.Create("Add Existing", child | WS_TABSTOP, r, this, IDC_ADD_EXISTING);
    m_addNew.Create("Add New", child | WS_TABSTOP, r, this, IDC_ADD_NEW);
    m_delete.Create("Delete", child | WS_TABSTOP, r, this, IDC_DELETE);
    m_up.Create("Up", child | WS_TABSTOP, r, this, IDC_UP);
    m_down.Create("Down", child | WS_TABSTOP, r, this, IDC_DOWN);
    layout.Add(&m_addExisting, 4, 1);
    layout.Add(&m_addNew, 5, 1);
    layout.Add(&m_delete, 6, 1);
    layout.Add(&m_up, 7, 1);
    layout.Add(&m_down, 8, 1);
    layout.SetRowStretch(9, 1);
    m_note.Create("NOTE: These options are disabled when SQL database support is selected.  You can change a "
                  "database's information by double-clicking on the entry. ",
                  child, r, this, IDC_NOTE);
    layout.Add(&m_note, 10, 0, 1, 2);
    m_ok.Create("OK", child | WS_TABSTOP | BS_DEFPUSHBUTTON, r, this, IDOK);
    m_cancel.Create("Cancel", child | WS_TABSTOP, r, this, IDCANCEL);
    layout.AddButtonRow(11, {&m_ok, &m_cancel});
    layout.SetColumnStretch(0, 1);
}

BOOL COptionsMultipleDatabasesDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The controls carry English captions from their creation, so this pass has to come after they
    // exist.
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the changes.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Cancel the current operation.").GetString()));
    for (COCTRLPButton* arrow : {&m_up, &m_down}) {
        StyleFlatBitmapButton(arrow, arrow == &m_up ? kUpPicture : kDownPicture, kMultipleDatabasesDlgMagenta);
        // The caption goes only when a picture was set, so an arrow without one still reads "Up"
        // or "Down".
        if (arrow->image)
            arrow->SetWindowText("");
    }
    // Where the operator left it the last time it closed, also in an earlier run.
    const RECT kept = theConfiguration.Read(
        [](const CProgramConfigurationFields& f) { return WindowRecordFromBytes<RECT>(f.m_multipleDatabasesOptionsRect); });
    // Without a usable kept rectangle the dialog gets a default size of 760 by 440. SWP_NOMOVE
    // makes the two zero coordinates irrelevant.
    if (!OSPRestoreWindowRect(GetSafeHwnd(), kept)) {
        SetWindowPos(nullptr, 0, 0, 760, 440, SWP_NOMOVE | SWP_NOZORDER);
    }

    m_enable.SetCheck(theConfiguration.m_enableMultipleDatabases ? BST_CHECKED : BST_UNCHECKED);
    m_prompt.SetCheck(theConfiguration.m_promptForDatabase ? BST_CHECKED : BST_UNCHECKED);
    m_openNew.SetCheck(theConfiguration.m_openNewDatabases ? BST_CHECKED : BST_UNCHECKED);
    // A copy, so adding, deleting or moving entries leaves the configuration alone until OnOK.
    m_databases.Copy(theConfiguration.m_additionalDatabaseFolders);

    for (DWORD style : {OCTRLP_TVVS_HEADER, OCTRLP_TVS_FULLROWSELECT, OCTRLP_TVS_COLUMNLINES})
        m_list.SetStyle(style, 0, 0, 0);
    for (int c = 0; c < 10; ++c)
        m_list.InsertHeaderColumn(c, OSPTranslate(kColumns[c]), 0);
    Fill();
    ApplyEnableRule();
    return TRUE;
}

// Rebuilds every row from m_databases and has to run after each change to that list. The details
// are read again from each folder, so edited database information shows up as well.
void COptionsMultipleDatabasesDlg::Fill()
{
    m_list.BeginUpdate();
    m_list.DeleteAllItems();
    for (INT_PTR i = 0; i < m_databases.GetSize(); ++i) {
        const CString& entered = m_databases[i];
        const DatabaseRowTexts texts = ReadDatabaseRowTexts(entered);
        const HTREEITEM row = InsertDatabaseRow(m_list, static_cast<int>(i), texts);
        // Shows the path as it was entered, with any path variables left unexpanded.
        m_list.SetItemText(row, 6, entered);
        // A folder that cannot be read as a database keeps its row, with a marker in the size
        // column, so the user can still select and delete it.
        if (texts.valid) {
            m_list.SetItemText(row, kSizeColumn, texts.size);
            m_list.SetItemText(row, 8, texts.created);
            m_list.SetItemText(row, 9, texts.modified);
        } else {
            m_list.SetItemText(row, kSizeColumn, OSPTranslate("<Invalid Database Path>"));
        }
    }
    m_list.SortChildren(TVI_ROOT, TRUE, 0, nullptr);
    // Done after sorting, so the selection lands on the row that ends up first.
    m_list.SelectOnly(m_list.GetChildItem(TVI_ROOT));
    m_list.EndUpdate();
    m_list.FitColumnWidths(TVI_ROOT, -1, FALSE, FALSE, TRUE);
    // The rebuild changes the selection, and Delete, Up and Down depend on it.
    ApplyEnableRule();
}

HTREEITEM COptionsMultipleDatabasesDlg::FindRow(int index)
{
    return FindDatabaseRow(m_list, index);
}

// A negative result means that no entry is selected; callers test for it before using the index.
int COptionsMultipleDatabasesDlg::SelectedIndex()
{
    return SelectedDatabaseIndex(m_list, m_databases);
}

// Has two stages. The list and both Add buttons need bit 0 of m_databaseEngines and the checked
// box; Delete, Up and Down also need a selected entry. With m_databaseEngines at 2 the bit is
// clear and all of them stay disabled whatever the box says, while at 3 the box decides. The box
// is read live, before its state is saved.
void COptionsMultipleDatabasesDlg::ApplyEnableRule()
{
    const BOOL enabled = (theConfiguration.m_databaseEngines & 1) != 0 && m_enable.GetCheck() == BST_CHECKED;
    m_list.EnableWindow(enabled);
    m_addExisting.EnableWindow(enabled);
    m_addNew.EnableWindow(enabled);
    const BOOL selected = enabled && SelectedIndex() >= 0;
    m_delete.EnableWindow(selected);
    m_up.EnableWindow(selected);
    m_down.EnableWindow(selected);
}

BOOL COptionsMultipleDatabasesDlg::Contains(const char* folder) const
{
    return IsDatabaseListed(m_databases, folder);
}

// Clicks handled here end here. The prompt and open-new boxes need no case because their state is
// read when it is needed, and OK and Cancel go on to the base class.
BOOL COptionsMultipleDatabasesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ENABLE:
            OnEnableClicked();
            return TRUE;
        case IDC_ADD_EXISTING:
            AddExisting();
            return TRUE;
        case IDC_ADD_NEW:
            AddNew();
            return TRUE;
        case IDC_DELETE:
            DeleteSelected();
            return TRUE;
        case IDC_UP:
            Move(-1);
            return TRUE;
        case IDC_DOWN:
            Move(1);
            return TRUE;
        default:
            break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

void COptionsMultipleDatabasesDlg::OnEnableClicked()
{
    const CString primary = theConfiguration.m_imageDatabaseFolder;
    // Switching support on puts the primary database into the list. The Contains test keeps
    // repeated toggling from adding it twice, and switching support off does not take it out
    // again.
    if (m_enable.GetCheck() == BST_CHECKED && !primary.IsEmpty() && !Contains(primary)) {
        m_databases.Add(primary);
        Fill();
    }
    ApplyEnableRule();
}

void COptionsMultipleDatabasesDlg::AddExisting()
{
    CString folder;
    // A cancelled choice leaves the list and its rows as they were.
    if (!ChooseExistingDatabaseFolder(this, m_databases, LastChosenFolder(), folder))
        return;
    m_databases.Add(folder);
    Fill();
}

// Creates a database in one of two ways. If easy naming is on and the configured root is an
// existing directory, the user only gives a name; otherwise the user picks a folder.
void COptionsMultipleDatabasesDlg::AddNew()
{
    // Cleared first, so that after a cancelled or failed attempt it does not still name an earlier
    // database.
    m_newDatabase.Empty();
    const CString root = OSPExpandPathVariables(theConfiguration.m_multipleDatabasesText);
    const DWORD attributes = root.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(root);
    // The comparison with INVALID_FILE_ATTRIBUTES is needed because that value has all bits set,
    // so the directory test alone would accept a missing path.
    const BOOL byName = theConfiguration.m_easyDatabaseNaming && attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & FILE_ATTRIBUTE_DIRECTORY);
    // The root is passed on unexpanded, although the check above used the expanded form.
    if (!(byName ? CreateByName(theConfiguration.m_multipleDatabasesText) : CreateByFolder()))
        return;
    // With this box checked, creating a database also accepts the dialog, just as pressing OK
    // would.
    if (m_openNew.GetCheck() == BST_CHECKED) {
        OnOK();
        return;
    }
    Fill();
}

// Asks for the folder first and the database information second. Cancelling the first question is
// silent; cancelling the second tells the user that nothing was created.
BOOL COptionsMultipleDatabasesDlg::CreateByFolder()
{
    CString folder;
    if (!ChooseNewDatabaseFolder(this, m_databases, LastChosenFolder(), folder))
        return FALSE;
    CKRMDatabaseInfo info;
    if (!AskDatabaseInformation(this, folder, info)) {
        OSPMessageBoxInfo(OSPTranslate("User Cancelled"), "%s", OSPTranslate(kNotCreatedText).GetString());
        return FALSE;
    }
    return MakeDatabase(folder, info);
}

// One question supplies both the folder and the information, so a single cancel message covers it.
BOOL COptionsMultipleDatabasesDlg::CreateByName(const CString& root)
{
    CKRMDatabaseInfo info;
    CString folder;
    if (!AskNamedDatabaseFolder(this, m_databases, root, info, folder)) {
        OSPMessageBoxInfo(OSPTranslate("User Cancelled"), "%s", OSPTranslate(kNotCreatedText).GetString());
        return FALSE;
    }
    return MakeDatabase(folder, info);
}

// The files are created under the expanded path, but the list, the last folder and m_newDatabase
// keep the text as given, so path variables in it survive. Nothing is recorded if creation fails.
BOOL COptionsMultipleDatabasesDlg::MakeDatabase(const CString& folder, const CKRMDatabaseInfo& info)
{
    const CString expanded = OSPExpandPathVariables(folder);
    if (!CreateImageDatabaseFolder(expanded, expanded, info))
        return FALSE;
    m_databases.Add(folder);
    LastChosenFolder() = folder;
    m_newDatabase = folder;
    return TRUE;
}

void COptionsMultipleDatabasesDlg::EditSelected()
{
    const int index = SelectedIndex();
    // The index is tested first, so m_databases is not read at -1 when nothing is selected.
    if (index < 0 || !EditDatabaseInformation(this, m_databases[index], FALSE))
        return;
    Fill();
}

void COptionsMultipleDatabasesDlg::DeleteSelected()
{
    // The index may be negative here; the helper's result decides whether the rows need redrawing.
    if (RemoveListedDatabase(m_databases, SelectedIndex()))
        Fill();
}

// A delta of -1 comes from Up and 1 from Down.
void COptionsMultipleDatabasesDlg::Move(int delta)
{
    if (MoveListedDatabase(m_databases, SelectedIndex(), delta))
        Fill();
}

void COptionsMultipleDatabasesDlg::KeepWindowRect()
{
    // A minimised window has no useful rectangle, so the one kept earlier stays.
    if (GetWidget()->isMinimized())
        return;
    CRect rect;
    GetWindowRect(&rect);
    // Stored as a plain RECT because OnInitDialog reads the bytes back as that type.
    const RECT kept = rect;
    theConfiguration.Change(
        [&kept](CProgramConfigurationFields& f) { WindowRecordToBytes(f.m_multipleDatabasesOptionsRect, kept); });
}

void COptionsMultipleDatabasesDlg::OnOK()
{
    const BOOL enabled = m_enable.GetCheck() == BST_CHECKED;
    // Repeats the rule of OnEnableClicked, since the user may have deleted the primary database
    // since then. It must precede the copy into the configuration below.
    if (enabled)
        AddMissingPrimaryDatabase(m_databases, theConfiguration.m_imageDatabaseFolder);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_enableMultipleDatabases = enabled ? 1 : 0;
        fields.m_promptForDatabase = m_prompt.GetCheck() == BST_CHECKED ? 1 : 0;
        fields.m_openNewDatabases = m_openNew.GetCheck() == BST_CHECKED ? 1 : 0;
        fields.m_additionalDatabaseFolders.Copy(m_databases);
    });
    // The rectangle is saved with the list.
    KeepWindowRect();
    // A list that never reached the configuration files would be gone at the
    // next start while the dialog looked accepted: say so and stay open.
    if (!theConfiguration.Save()) {
        OSPMessageBoxWarning(OSPTranslate("Settings Not Saved"), "%s",
                             OSPTranslate("The settings could not be saved.  Please check that the configuration "
                                          "folder can be written, then try again.")
                                 .GetString());
        return;
    }
    // Reached only once the configuration has been saved.
    EndDialog(IDOK);
}

void COptionsMultipleDatabasesDlg::OnCancel()
{
    // The window position is kept even though the other changes are dropped.
    KeepWindowRect();
    CDialog::OnCancel();
}
