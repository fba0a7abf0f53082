#include "preferences/pages/pref_page_multiple_database.h"

#include <algorithm>

#include "configuration/program_configuration.h"
#include "configuration/select_directory_dlg.h"
#include "controls/dialog_styling.h"
#include "databases/database_creation.h"
#include "databases/database_file_texts.h"
#include "databases/database_info.h"
#include "databases/database_info_dlg.h"
#include "databases/image_database.h"
#include "databases/mounted_image_databases.h"
#include "databases/multiple_databases_dlg.h"
#include "platform/ui/control_styles.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "preferences/pages/pref_page_multiple_database_easy_creation.h"
#include "utility/file_names.h"
#include "utility/message_box.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility/window_translation.h"

namespace {

constexpr UINT kUpPicture = 13040;
constexpr UINT kDownPicture = 13041;
constexpr UINT kDeletePicture = 13039;
constexpr UINT kAddPicture = 231;
constexpr COLORREF kButtonTransparent = 0xC0C0C0;
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr int kMargin = 5;

const char* const kColumns[] = {"Database Name", "Description",  "Address",       "Department",
                                "Contact Info",  "Notes",        "Size",          "Created Date",
                                "Modified Date", "Path",         "Resolved Path"};
constexpr int kColumnCount = static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0]));
static_assert(kColumnCount == 11);

const char* const kNotCreatedText =
    "The new database was not created.  You must specify database information before a new database can be "
    "created.";
const char* const kInfoNotWrittenText =
    "Error! The database information file could not be written.  Please check your user permissions on the target "
    "directory and then retry the operation.";

void Information(const char* caption, const char* text)
{
    OSPMessageBoxInfo(OSPTranslate(caption), "%s", OSPTranslate(text).GetString());
}

CPrefPageMultipleDatabase_EasyCreation* FindEasyCreationPage(COCTRLPScrollableOptionsDialog* page)
{
    return dynamic_cast<CPrefPageMultipleDatabase_EasyCreation*>(
        page->FindPage(CPrefPageMultipleDatabase_EasyCreation::IDD));
}

// The information dialog for a database in `folder`; FALSE on Cancel.
BOOL AskDatabaseInformation(CWnd* parent, const CString& folder, CKRMDatabaseInfo& info)
{
    CDatabaseInfoDlg dialog(parent);
    dialog.m_folder = folder;
    dialog.m_info = info;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    info = dialog.m_info;
    return TRUE;
}

void WarnNotCreated()
{
    OSPMessageBoxWarning(OSPTranslate("User Cancelled"), "%s", OSPTranslate(kNotCreatedText).GetString());
}

}  // namespace

CPrefPageMultipleDatabase::CPrefPageMultipleDatabase() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageMultipleDatabase";
    // The list tells of clicks and double clicks by posted messages.
    MapMessage(OCTRLP_TVN_RELEASED, [this](WPARAM, LPARAM) -> LRESULT {
        UpdateControlStates();
        return 0;
    });
    MapMessage(OCTRLP_TVN_SELCHANGED, [this](WPARAM, LPARAM) -> LRESULT {
        UpdateControlStates();
        return 0;
    });
    MapMessage(OCTRLP_TVN_DBLCLK, [this](WPARAM, LPARAM) -> LRESULT {
        OnDatabaseDoubleClicked();
        return 0;
    });
}

CPrefPageMultipleDatabase::~CPrefPageMultipleDatabase() = default;

void CPrefPageMultipleDatabase::CreateControls()
{
    auto units = [this](int left, int top, int width, int height) {
        CRect rect(left, top, left + width, top + height);
        MapDialogRect(rect);
        return rect;
    };
    const CRect size = units(0, 0, 330, 222);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    constexpr DWORD kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_enable.Create("Enable mutliple database support*", kCheckBox, units(7, 4, 316, 12), this, IDC_ENABLE);
    m_keepSupplemental.Create("Do not change the supplemental database path when changing databases*", kCheckBox,
                              units(17, 17, 306, 12), this, IDC_KEEP_SUPPLEMENTAL);
    m_prompt.Create("Prompt user to select which database to use at startup*", kCheckBox, units(17, 30, 306, 12), this,
                    IDC_PROMPT);
    m_allowEdit.Create("Allow 'Edit Databases' option on selection dialog*", kCheckBox, units(17, 43, 306, 12), this,
                       IDC_ALLOW_EDIT);
    m_search.Create("Enable searching of multiple databases", kCheckBox, units(17, 56, 306, 12), this, IDC_SEARCH);
    m_queryAll.Create("Allow query of all databases (if disabled, the databases will be searched in order until a "
                      "match is found). ",
                      kCheckBox, units(27, 69, 296, 12), this, IDC_QUERY_ALL);
    m_list.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, units(7, 86, 250, 104), this, IDC_LIST);
    m_addExisting.Create("Add Existing", kButton, units(263, 86, 60, 16), this, IDC_ADD_EXISTING);
    m_addNew.Create("Add New", kButton, units(263, 106, 60, 16), this, IDC_ADD_NEW);
    m_delete.Create("Delete", kButton, units(263, 126, 60, 16), this, IDC_DELETE);
    m_up.Create("Up", kButton, units(263, 150, 28, 16), this, IDC_UP);
    m_down.Create("Down", kButton, units(295, 150, 28, 16), this, IDC_DOWN);
    m_note.Create("Databases will be searched in the order listed.  These options are disabled when SQL database "
                  "support is selected.  You can change a database's information by double-clicking on the entry",
                  WS_CHILD | WS_VISIBLE, units(7, 194, 250, 26), this, IDC_NOTE);
}

BOOL CPrefPageMultipleDatabase::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    for (COCTRLPCheckBox* box : {&m_enable, &m_keepSupplemental, &m_prompt, &m_allowEdit, &m_search, &m_queryAll})
        StyleCheckBox(box);
    for (auto [button, picture] : {std::pair{&m_addExisting, kAddPicture}, std::pair{&m_addNew, kAddPicture},
                                   std::pair{&m_delete, kDeletePicture}})
        button->SetBitmap(picture, kButtonTransparent);
    // The arrows keep their words where the pictures are not installed.
    for (auto [arrow, picture, words] :
         {std::tuple{&m_up, kUpPicture, "Up"}, std::tuple{&m_down, kDownPicture, "Down"}}) {
        StyleFlatBitmapButton(arrow, picture, kButtonTransparent);
        if (!arrow->image)
            arrow->SetWindowText(OSPTranslate(words));
    }
    StyleStaticFontSizeNoBackground(&m_note, kNavy, FALSE);

    const CProgramConfigurationFields& store = theConfiguration;
    m_searchWasOn = store.m_enableMultipleDatabaseSearch != 0;
    m_enable.SetCheck(store.m_enableMultipleDatabases ? 1 : 0);
    m_keepSupplemental.SetCheck(store.m_keepSupplementalFolder ? 1 : 0);
    m_prompt.SetCheck(store.m_promptForDatabase ? 1 : 0);
    m_allowEdit.SetCheck(store.m_allowEditDatabases ? 1 : 0);
    m_search.SetCheck(store.m_enableMultipleDatabaseSearch ? 1 : 0);
    m_queryAll.SetCheck(store.m_queryAllDatabases ? 1 : 0);
    m_databases.Copy(store.m_additionalDatabaseFolders);

    m_list.DeleteAllItems();
    m_list.ResetColumns();
    m_list.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0);
    for (DWORD style : {OCTRLP_TVS_FULLROWSELECT, OCTRLP_TVS_COLUMNLINES})
        m_list.SetStyle(style, 0, 0, 0);
    for (int c = 0; c < kColumnCount; ++c)
        m_list.InsertHeaderColumn(c, OSPTranslate(kColumns[c]), 0);
    RefreshDatabaseList();
    LayOut();
    return TRUE;
}

void CPrefPageMultipleDatabase::RefreshDatabaseList()
{
    m_list.BeginUpdate();
    m_list.DeleteAllItems();
    for (INT_PTR i = 0; i < m_databases.GetSize(); ++i) {
        const CString& entered = m_databases[i];
        const CString folder = OSPExpandPathVariables(entered);
        CKRMDatabaseInfo info;
        if (!info.Read(folder))
            info.Clear();
        const HTREEITEM row = m_list.InsertItem(info.m_databaseName.IsEmpty() ? entered : info.m_databaseName);
        m_list.SetItemData(row, static_cast<DWORD>(i), 0);
        const CString* texts[] = {&info.m_description, &info.m_address, &info.m_department, &info.m_contactInformation,
                                  &info.m_generalNotes};
        for (int c = 0; c < 5; ++c)
            m_list.SetItemText(row, c + 1, *texts[c]);
        CString size, created, modified;
        if (!GetDatabaseFileTexts(folder, size, created, modified))
            size = OSPTranslate("<Invalid Database Path>");
        m_list.SetItemText(row, kSizeColumn, size);
        m_list.SetItemText(row, kSizeColumn + 1, created);
        m_list.SetItemText(row, kSizeColumn + 2, modified);
        m_list.SetItemText(row, kPathColumn, entered);
        m_list.SetItemText(row, kResolvedPathColumn, folder);
    }
    m_list.SortChildren(TVI_ROOT, TRUE, 0, nullptr);
    m_list.EndUpdate();
    m_list.FitColumnWidths(TVI_ROOT, -1, FALSE, FALSE, TRUE);
    UpdateControlStates();
}

HTREEITEM CPrefPageMultipleDatabase::FindRow(int index)
{
    for (HTREEITEM row = m_list.GetChildItem(TVI_ROOT); row; row = m_list.GetNextSiblingItem(row)) {
        if (static_cast<int>(m_list.GetItemData(row) & 0xFFFFFFFFu) == index)
            return row;
    }
    return nullptr;
}

int CPrefPageMultipleDatabase::SelectedIndex()
{
    if (!m_list.GetSafeHwnd())
        return -1;
    const HTREEITEM row = m_list.GetFirstSelectedItem();
    if (!row)
        return -1;
    const int index = static_cast<int>(m_list.GetItemData(row) & 0xFFFFFFFFu);
    return index < m_databases.GetSize() ? index : -1;
}

BOOL CPrefPageMultipleDatabase::IsListed(const CString& folder) const
{
    for (INT_PTR i = 0; i < m_databases.GetSize(); ++i) {
        if (IsSameDatabaseFolder(m_databases[i], folder))
            return TRUE;
    }
    return FALSE;
}

BOOL CPrefPageMultipleDatabase::IsMultipleDatabaseSupportChecked() const
{
    if (m_enable.GetSafeHwnd())
        return m_enable.GetCheck() != 0;
    return theConfiguration.m_enableMultipleDatabases != 0;
}

void CPrefPageMultipleDatabase::UpdateControlStates()
{
    if (!m_enable.GetSafeHwnd())
        return;
    const BOOL own = IsOwnEngineSelectedOnEnginePage(this);
    const BOOL multiple = own && m_enable.GetCheck() != 0;
    m_enable.EnableWindow(own);
    m_note.EnableWindow(own);
    for (CWnd* control : std::initializer_list<CWnd*>{&m_prompt, &m_allowEdit, &m_keepSupplemental, &m_search, &m_list,
                                                      &m_addExisting, &m_addNew})
        control->EnableWindow(multiple);
    m_queryAll.EnableWindow(multiple && m_search.GetCheck() != 0);
    const BOOL selected = multiple && SelectedIndex() >= 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_up, &m_down, &m_delete})
        control->EnableWindow(selected);
}

BOOL CPrefPageMultipleDatabase::Refresh()
{
    if (!m_enable.GetSafeHwnd())
        return TRUE;
    RefreshDatabaseList();
    return TRUE;
}

BOOL CPrefPageMultipleDatabase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ENABLE:
            COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
            UpdateControlStates();
            RefreshPage(CPrefPageMultipleDatabase_EasyCreation::IDD);
            return TRUE;
        case IDC_SEARCH:
            COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
            UpdateControlStates();
            return TRUE;
        case IDC_ADD_EXISTING:
            OnAddExisting();
            return TRUE;
        case IDC_ADD_NEW:
            OnAddNew();
            return TRUE;
        case IDC_DELETE:
            OnDelete();
            return TRUE;
        case IDC_UP:
            OnMove(-1);
            return TRUE;
        case IDC_DOWN:
            OnMove(1);
            return TRUE;
        default:
            break;
        }
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

void CPrefPageMultipleDatabase::OnAddExisting()
{
    CSelectDirectoryDlg chooser(this);
    chooser.prompt = OSPTranslate("Select the target directory where the database can be found");
    chooser.directory = COptionsMultipleDatabasesDlg::LastChosenFolder();
    chooser.mustExist = TRUE;
    if (chooser.DoModal() != IDOK)
        return;
    const CString folder = chooser.directory;
    if (!KRMDatabaseExists(OSPExpandPathVariables(folder))) {
        Information("Selected Directory Not A Valid Database",
                    "The selected directory does not seem to contain a valid database.");
        return;
    }
    if (IsListed(folder)) {
        Information("Selected Directory Already Exists",
                    "The selected directory already existed in the databases list.");
        return;
    }
    m_databases.Add(folder);
    COptionsMultipleDatabasesDlg::LastChosenFolder() = folder;
    RefreshDatabaseList();
}

void CPrefPageMultipleDatabase::OnAddNew()
{
    CPrefPageMultipleDatabase_EasyCreation* easy = FindEasyCreationPage(this);
    // Without the easy-creation page easy creation counts as chosen, with
    // no root, which never names a folder.
    const BOOL easyChecked = easy ? easy->IsEasyCreationChecked() : TRUE;
    const CString root = easy ? easy->GetRootPathText() : CString();
    if (easyChecked && !root.IsEmpty() && OSPFolderExists(OSPExpandPathVariables(root)))
        AddNewDatabaseEasy();
    else
        AddNewDatabase();
    RefreshDatabaseList();
}

BOOL CPrefPageMultipleDatabase::CreateAndList(const CString& listed, const CString& onDisk,
                                              const CKRMDatabaseInfo& info)
{
    if (!CreateImageDatabaseFolder(onDisk, listed, info))
        return FALSE;
    m_databases.Add(listed);
    COptionsMultipleDatabasesDlg::LastChosenFolder() = listed;
    return TRUE;
}

void CPrefPageMultipleDatabase::AddNewDatabase()
{
    CSelectDirectoryDlg chooser(this);
    chooser.prompt = OSPTranslate("Enter the directory for the new database");
    chooser.directory = COptionsMultipleDatabasesDlg::LastChosenFolder();
    chooser.mustExist = FALSE;
    if (chooser.DoModal() != IDOK)
        return;
    const CString typed = chooser.directory;
    if (IsListed(typed)) {
        Information("Selected Directory Already Exists",
                    "The selected directory already existed in the databases list.");
        return;
    }
    const CString folder = OSPExpandPathVariables(typed);
    if (KRMDatabaseExists(folder)) {
        Information("Selected Directory Already Contains A Database",
                    "The selected directory seems to contain a valid database.  A new database cannot be specified "
                    "in the target directory.");
        return;
    }
    CKRMDatabaseInfo info;
    if (!AskDatabaseInformation(this, typed, info)) {
        WarnNotCreated();
        return;
    }
    CreateAndList(typed, folder, info);
}

void CPrefPageMultipleDatabase::AddNewDatabaseEasy()
{
    CPrefPageMultipleDatabase_EasyCreation* easy = FindEasyCreationPage(this);
    const CString root = easy ? easy->GetRootPathText() : CString();
    CKRMDatabaseInfo info;
    for (;;) {
        if (!AskDatabaseInformation(this, root, info)) {
            WarnNotCreated();
            return;
        }
        // Spaces and dots become "_" too, so the name can never lead out of
        // the root. The list keeps the root as typed; the disk sees it expanded.
        CString listed;
        listed.Format("%s/%s", root.GetString(), OSPMakeSafeFileName(info.m_databaseName, FALSE, FALSE).GetString());
        const CString folder = OSPExpandPathVariables(listed);
        if (IsListed(listed)) {
            OSPMessageBoxInfo(OSPTranslate("Specified Database/Directory Already Exists"),
                              OSPTranslateFormat("The specified database/directory already existed in the databases "
                                                 "list.\n\n%s"),
                              listed.GetString());
            continue;
        }
        if (KRMDatabaseExists(folder)) {
            OSPMessageBoxInfo(OSPTranslate("Specified Directory Already Contains A Database"),
                              OSPTranslateFormat("The specified database/directory seems to contain a valid database. "
                                                 " A new database cannot be specified in the target directory.\n\n%s"),
                              listed.GetString());
            continue;
        }
        CreateAndList(listed, folder, info);
        return;
    }
}

void CPrefPageMultipleDatabase::OnDelete()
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
    RefreshDatabaseList();
}

void CPrefPageMultipleDatabase::OnMove(int delta)
{
    const int index = SelectedIndex();
    const int target = index + delta;
    if (m_databases.GetSize() < 2 || index < 0 || target < 0 || target >= m_databases.GetSize())
        return;
    const CString moved = m_databases[index];
    m_databases.RemoveAt(index);
    m_databases.InsertAt(target, moved);
    RefreshDatabaseList();
}

void CPrefPageMultipleDatabase::OnDatabaseDoubleClicked()
{
    UpdateControlStates();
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
        OSPMessageBoxWarning(OSPTranslate("Edit Database Information"), "%s",
                             OSPTranslate("An invalid database path was specified.  Please select a valid database "
                                          "path and then retry the operation.")
                                 .GetString());
        return;
    }
    CKRMDatabaseInfo info;
    if (!info.Read(folder))
        info.Clear();
    if (!AskDatabaseInformation(this, entered, info))
        return;
    if (!info.Write(folder))
        OSPMessageBoxWarning(OSPTranslate("Edit Database Information"), "%s",
                             OSPTranslate(kInfoNotWrittenText).GetString());
    RefreshDatabaseList();
}

BOOL CPrefPageMultipleDatabase::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const bool enabled = m_enable.GetCheck() != 0;
    const bool search = m_search.GetCheck() != 0;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_enableMultipleDatabases = enabled ? 1 : 0;
        fields.m_keepSupplementalFolder = m_keepSupplemental.GetCheck() ? 1 : 0;
        fields.m_promptForDatabase = m_prompt.GetCheck() ? 1 : 0;
        fields.m_allowEditDatabases = m_allowEdit.GetCheck() ? 1 : 0;
        fields.m_enableMultipleDatabaseSearch = search ? 1 : 0;
        fields.m_queryAllDatabases = m_queryAll.GetCheck() ? 1 : 0;
    });
    // The engine pages saved before this one, so this is the folder just chosen.
    const CString primary = theConfiguration.m_imageDatabaseFolder;
    if (enabled && !primary.IsEmpty() && !IsListed(primary)) {
        Information("Primary Database Will Be Added",
                    "The primary database selected in the Database Engine settings does not appear in this list.  It "
                    "will automatically be added to the list of viable datbases.");
        m_databases.Add(primary);
        RefreshDatabaseList();
    }
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_additionalDatabaseFolders.Copy(m_databases); });
    if (IsOwnEngineSelectedOnEnginePage(this) && search && !m_searchWasOn &&
        !OSPMessageBoxYesNo(OSPTranslate("Additional Database Querying"), "%s",
                            OSPTranslate("Warning! You have enabled additional database querying.  Enabling this "
                                         "option may significantly increase the amount of memory required by the "
                                         "program and increase the amount of time required to query and retrive "
                                         "images.\n\nAre you sure you want to enable this option?")
                                .GetString()))
        return FALSE;
    return TRUE;
}

void CPrefPageMultipleDatabase::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    LayOut();
}

void CPrefPageMultipleDatabase::LayOut()
{
    if (!m_list.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    auto placeOf = [this](CWnd& control) {
        CRect rect;
        control.GetWindowRect(rect);
        ScreenToClient(rect);
        return rect;
    };
    // The captions are long: the check boxes take the whole width there is.
    for (CWnd* box : std::initializer_list<CWnd*>{&m_enable, &m_keepSupplemental, &m_prompt, &m_allowEdit, &m_search,
                                                  &m_queryAll}) {
        CRect rect = placeOf(*box);
        rect.right = std::max(rect.left + 1, client.right - kMargin);
        box->MoveWindow(rect);
    }
    // The button column keeps its widths and ends inside the right edge.
    int columnLeft = client.right;
    for (CWnd* button : std::initializer_list<CWnd*>{&m_addExisting, &m_addNew, &m_delete, &m_down}) {
        CRect rect = placeOf(*button);
        rect.OffsetRect(client.right - kMargin - rect.right, 0);
        button->MoveWindow(rect);
        columnLeft = std::min(columnLeft, static_cast<int>(rect.left));
    }
    CRect up = placeOf(m_up);
    up.OffsetRect(columnLeft - up.left, 0);
    m_up.MoveWindow(up);
    CRect list = placeOf(m_list);
    list.right = columnLeft - kMargin;
    m_list.MoveWindow(list);
    CRect note = placeOf(m_note);
    note.left = list.left;
    note.right = list.right;
    m_note.MoveWindow(note);
}

void CPrefPageMultipleDatabase::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Multiple Database Support*"), "");
}
