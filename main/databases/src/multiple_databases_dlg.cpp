#include "databases/multiple_databases_dlg.h"

#include <QWidget>

#include "configuration/program_configuration.h"
#include "configuration/select_directory_dlg.h"
#include "controls/dialog_styling.h"
#include "databases/database_creation.h"
#include "databases/database_file_texts.h"
#include "databases/database_info.h"
#include "databases/database_info_dlg.h"
#include "databases/image_database.h"
#include "databases/mounted_image_databases.h"
#include "platform/file_system.h"
#include "utility/file_names.h"
#include "utility/folders.h"
#include "utility/message_box.h"
#include "utility/path_variables.h"
#include "utility/translator.h"
#include "utility/window_placement.h"
#include "utility/window_translation.h"

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);

const char* const kColumns[] = {"Database Name", "Description", "Address", "Department",    "Contact Info",
                                "Notes",         "Path",        "Size",    "Created Date", "Modified Date"};

// The window rectangle of the last time the dialog closed in this run.
CRect& KeptRect()
{
    static CRect rect;
    return rect;
}

const char* kNotCreatedText =
    "The new database was not created.  You must specify database information before a new database can be "
    "created.";
const char* kAlreadyListedText = "The selected directory already existed in the databases list.";

}  // namespace

CString& COptionsMultipleDatabasesDlg::LastChosenFolder()
{
    static CString folder;
    return folder;
}

COptionsMultipleDatabasesDlg::COptionsMultipleDatabasesDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Multiple Databases");
    SetTemplateStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME);
    // The list tells of selection changes and double clicks by posted messages.
    MapMessage(OCTRLP_TVN_SELCHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        ApplyEnableRule();
        return 0;
    });
    MapMessage(OCTRLP_TVN_RELEASED, [this](WPARAM, LPARAM) -> LRESULT {
        ApplyEnableRule();
        return 0;
    });
    MapMessage(OCTRLP_TVN_DBLCLK, [this](WPARAM, LPARAM) -> LRESULT {
        EditSelected();
        return 0;
    });
}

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

void COptionsMultipleDatabasesDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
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
    OSPTranslateWindow(this);
    m_ok.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Accept the changes.").GetString()));
    m_cancel.GetWidget()->setToolTip(QString::fromUtf8(OSPTranslate("Cancel the current operation.").GetString()));
    for (COCTRLPButton* arrow : {&m_up, &m_down}) {
        StyleFlatBitmapButton(arrow, arrow == &m_up ? kUpPicture : kDownPicture, kMagenta);
        if (arrow->image)
            arrow->SetWindowText("");
    }
    CRect& kept = KeptRect();
    if (!kept.IsRectEmpty()) {
        CRect place = kept;
        OSPFitRectToMonitor(place, nullptr, TRUE);
        SetWindowPos(nullptr, place.left, place.top, place.Width(), place.Height(), SWP_NOZORDER);
    } else {
        SetWindowPos(nullptr, 0, 0, 760, 440, SWP_NOMOVE | SWP_NOZORDER);
    }

    m_enable.SetCheck(theConfiguration.m_enableMultipleDatabases ? BST_CHECKED : BST_UNCHECKED);
    m_prompt.SetCheck(theConfiguration.m_promptForDatabase ? BST_CHECKED : BST_UNCHECKED);
    m_openNew.SetCheck(theConfiguration.m_openNewDatabases ? BST_CHECKED : BST_UNCHECKED);
    m_databases.Copy(theConfiguration.m_additionalDatabaseFolders);

    for (DWORD style : {OCTRLP_TVVS_HEADER, OCTRLP_TVS_FULLROWSELECT, OCTRLP_TVS_COLUMNLINES})
        m_list.SetStyle(style, 0, 0, 0);
    for (int c = 0; c < 10; ++c)
        m_list.InsertHeaderColumn(c, OSPTranslate(kColumns[c]), 0);
    Fill();
    ApplyEnableRule();
    return TRUE;
}

void COptionsMultipleDatabasesDlg::Fill()
{
    m_list.BeginUpdate();
    m_list.DeleteAllItems();
    for (INT_PTR i = 0; i < m_databases.GetSize(); ++i) {
        const CString& entered = m_databases[i];
        const CString folder = OSPExpandPathVariables(entered);
        CKRMDatabaseInfo info;
        info.Read(folder);
        const HTREEITEM row = m_list.InsertItem(info.m_databaseName.IsEmpty() ? entered : info.m_databaseName);
        m_list.SetItemData(row, static_cast<DWORD>(i), 0);
        const CString* texts[] = {&info.m_description, &info.m_address, &info.m_department, &info.m_contactInformation,
                                  &info.m_generalNotes, &entered};
        for (int c = 0; c < 6; ++c)
            m_list.SetItemText(row, c + 1, *texts[c]);
        CString size, created, modified;
        if (GetDatabaseFileTexts(folder, size, created, modified)) {
            m_list.SetItemText(row, kSizeColumn, size);
            m_list.SetItemText(row, 8, created);
            m_list.SetItemText(row, 9, modified);
        } else {
            m_list.SetItemText(row, kSizeColumn, OSPTranslate("<Invalid Database Path>"));
        }
    }
    m_list.SortChildren(TVI_ROOT, TRUE, 0, nullptr);
    m_list.SelectOnly(m_list.GetChildItem(TVI_ROOT));
    m_list.EndUpdate();
    m_list.FitColumnWidths(TVI_ROOT, -1, FALSE, FALSE, TRUE);
    ApplyEnableRule();
}

HTREEITEM COptionsMultipleDatabasesDlg::FindRow(int index)
{
    for (HTREEITEM row = m_list.GetChildItem(TVI_ROOT); row; row = m_list.GetNextSiblingItem(row)) {
        if (static_cast<int>(m_list.GetItemData(row) & 0xFFFFFFFFu) == index)
            return row;
    }
    return nullptr;
}

int COptionsMultipleDatabasesDlg::SelectedIndex()
{
    const HTREEITEM row = m_list.GetFirstSelectedItem();
    if (!row)
        return -1;
    const int index = static_cast<int>(m_list.GetItemData(row) & 0xFFFFFFFFu);
    return index < m_databases.GetSize() ? index : -1;
}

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
    for (INT_PTR i = 0; i < m_databases.GetSize(); ++i) {
        if (IsSameDatabaseFolder(m_databases[i], folder))
            return TRUE;
    }
    return FALSE;
}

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
    if (m_enable.GetCheck() == BST_CHECKED && !primary.IsEmpty() && !Contains(primary)) {
        m_databases.Add(primary);
        Fill();
    }
    ApplyEnableRule();
}

void COptionsMultipleDatabasesDlg::AddExisting()
{
    CSelectDirectoryDlg chooser(this);
    chooser.prompt = OSPTranslate("Select the target directory where the database can be found");
    chooser.directory = LastChosenFolder();
    if (chooser.DoModal() != IDOK)
        return;
    const CString folder = chooser.directory;
    if (!KRMDatabaseExists(OSPExpandPathVariables(folder))) {
        OSPMessageBoxInfo(OSPTranslate("Selected Directory Not A Valid Database"), "%s",
                          OSPTranslate("The selected directory does not seem to contain a valid database.").GetString());
        return;
    }
    if (Contains(folder)) {
        OSPMessageBoxInfo(OSPTranslate("Selected Directory Already Exists"), "%s",
                          OSPTranslate(kAlreadyListedText).GetString());
        return;
    }
    m_databases.Add(folder);
    LastChosenFolder() = folder;
    Fill();
}

void COptionsMultipleDatabasesDlg::AddNew()
{
    m_newDatabase.Empty();
    const CString root = OSPExpandPathVariables(theConfiguration.m_multipleDatabasesText);
    const DWORD attributes = root.IsEmpty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributes(root);
    const BOOL byName = theConfiguration.m_easyDatabaseNaming && attributes != INVALID_FILE_ATTRIBUTES &&
                        (attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!(byName ? CreateByName(theConfiguration.m_multipleDatabasesText) : CreateByFolder()))
        return;
    if (m_openNew.GetCheck() == BST_CHECKED) {
        OnOK();
        return;
    }
    Fill();
}

BOOL COptionsMultipleDatabasesDlg::CreateByFolder()
{
    CSelectDirectoryDlg chooser(this);
    chooser.prompt = OSPTranslate("Enter the directory for the new database");
    chooser.directory = LastChosenFolder();
    chooser.mustExist = FALSE;
    if (chooser.DoModal() != IDOK)
        return FALSE;
    const CString folder = chooser.directory;
    if (Contains(folder)) {
        OSPMessageBoxInfo(OSPTranslate("Selected Directory Already Exists"), "%s",
                          OSPTranslate(kAlreadyListedText).GetString());
        return FALSE;
    }
    if (KRMDatabaseExists(OSPExpandPathVariables(folder))) {
        OSPMessageBoxInfo(OSPTranslate("Selected Directory Already Contains A Database"), "%s",
                          OSPTranslate("The selected directory seems to contain a valid database.  A new database "
                                       "cannot be specified in the target directory.")
                              .GetString());
        return FALSE;
    }
    CDatabaseInfoDlg information(this);
    information.m_folder = folder;
    if (information.DoModal() != IDOK) {
        OSPMessageBoxInfo(OSPTranslate("User Cancelled"), "%s", OSPTranslate(kNotCreatedText).GetString());
        return FALSE;
    }
    return MakeDatabase(folder, information.m_info);
}

BOOL COptionsMultipleDatabasesDlg::CreateByName(const CString& root)
{
    CDatabaseInfoDlg information(this);
    information.m_folder = root;
    for (;;) {
        if (information.DoModal() != IDOK) {
            OSPMessageBoxInfo(OSPTranslate("User Cancelled"), "%s", OSPTranslate(kNotCreatedText).GetString());
            return FALSE;
        }
        // Spaces and dots are replaced too: the name can never climb out of the root.
        CString folder;
        folder.Format("%s/%s", root.GetString(),
                      OSPMakeSafeFileName(information.m_info.m_databaseName, FALSE, FALSE).GetString());
        if (Contains(folder)) {
            OSPMessageBoxInfo(OSPTranslate("Specified Database/Directory Already Exists"),
                              OSPTranslateFormat("The specified database/directory already existed in the databases "
                                                 "list.\n\n%s"),
                              folder.GetString());
            continue;
        }
        if (KRMDatabaseExists(OSPExpandPathVariables(folder))) {
            OSPMessageBoxInfo(OSPTranslate("Specified Directory Already Contains A Database"),
                              OSPTranslateFormat("The specified database/directory seems to contain a valid database. "
                                                 " A new database cannot be specified in the target directory.\n\n%s"),
                              folder.GetString());
            continue;
        }
        return MakeDatabase(folder, information.m_info);
    }
}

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
    if (index < 0)
        return;
    const CString entered = m_databases[index];
    if (!OSPMessageBoxYesNo(OSPTranslate("Edit Database Information"),
                            OSPTranslateFormat("Are you sure that you want to edit the information associated with "
                                               "this database?\n\n%s"),
                            entered.GetString()))
        return;
    const CString folder = OSPExpandPathVariables(entered);
    if (!KRMDatabaseExists(folder)) {
        OSPMessageBoxInfo(OSPTranslate("Edit Database Information"), "%s",
                          OSPTranslate("An invalid database path was specified.  Please select a valid database path "
                                       "and then retry the operation.")
                              .GetString());
        return;
    }
    CDatabaseInfoDlg information(this);
    information.m_folder = entered;
    information.m_info.Read(folder);
    if (information.DoModal() != IDOK)
        return;
    if (!information.m_info.Write(folder)) {
        OSPMessageBoxWarning(OSPTranslate("Edit Database Information"), "%s",
                             OSPTranslate("Error! The database information file could not be written.  Please check "
                                          "your user permissions on the target directory and then retry the "
                                          "operation.")
                                 .GetString());
    }
    Fill();
}

void COptionsMultipleDatabasesDlg::DeleteSelected()
{
    const int index = SelectedIndex();
    if (index < 0)
        return;
    if (!OSPMessageBoxYesNo(OSPTranslate("Remove Database Search"),
                            OSPTranslateFormat("Are you sure you want to remove the following database from your "
                                               "search list?\n\n%s"),
                            m_databases[index].GetString()))
        return;
    m_databases.RemoveAt(index);
    Fill();
}

void COptionsMultipleDatabasesDlg::Move(int delta)
{
    const int index = SelectedIndex();
    const int target = index + delta;
    if (m_databases.GetSize() < 2 || index < 0 || target < 0 || target >= m_databases.GetSize())
        return;
    const CString moved = m_databases[index];
    m_databases[index] = m_databases[target];
    m_databases[target] = moved;
    Fill();
}

void COptionsMultipleDatabasesDlg::KeepWindowRect()
{
    if (GetWidget()->isMinimized())
        return;
    GetWindowRect(KeptRect());
}

void COptionsMultipleDatabasesDlg::OnOK()
{
    const BOOL enabled = m_enable.GetCheck() == BST_CHECKED;
    const CString primary = theConfiguration.m_imageDatabaseFolder;
    if (enabled && !primary.IsEmpty() && !Contains(primary)) {
        OSPMessageBoxInfo(OSPTranslate("Primary Database Will Be Added"), "%s",
                          OSPTranslate("The primary database selected in the Database Engine settings does not "
                                       "appear in this list.  It will automatically be added to the list of viable "
                                       "datbases.")
                              .GetString());
        m_databases.Add(primary);
    }
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_enableMultipleDatabases = enabled ? 1 : 0;
        fields.m_promptForDatabase = m_prompt.GetCheck() == BST_CHECKED ? 1 : 0;
        fields.m_openNewDatabases = m_openNew.GetCheck() == BST_CHECKED ? 1 : 0;
        fields.m_additionalDatabaseFolders.Copy(m_databases);
    });
    // A list that never reached the configuration files would be gone at the
    // next start while the dialog looked accepted: say so and stay open.
    if (!theConfiguration.Save()) {
        OSPMessageBoxWarning(OSPTranslate("Settings Not Saved"), "%s",
                             OSPTranslate("The settings could not be saved.  Please check that the configuration "
                                          "folder can be written, then try again.")
                                 .GetString());
        return;
    }
    KeepWindowRect();
    EndDialog(IDOK);
}

void COptionsMultipleDatabasesDlg::OnCancel()
{
    KeepWindowRect();
    CDialog::OnCancel();
}
