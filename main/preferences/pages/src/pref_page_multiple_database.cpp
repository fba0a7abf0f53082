/*
 * Manages the list of additional image databases and the options for choosing and searching them.
 * The page edits m_databases, a working copy of the configured folders: the add, delete and move
 * handlers change that copy and rebuild the visible list from it, and SaveOptions writes it back.
 * Enabled states depend on the engine page, the check boxes and the selected row, so
 * UpdateControlStates runs after changes to these on this page. The easy creation page supplies
 * the root folder for new databases and is refreshed when support is switched here.
 */
#include "preferences/pages/pref_page_multiple_database.h"

#include <algorithm>

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "databases/database_creation.h"
#include "databases/database_info.h"
#include "databases/database_list_editing.h"
#include "databases/multiple_databases_dlg.h"
#include "platform/ui/control_styles.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "preferences/pages/pref_page_multiple_database_easy_creation.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kUpPicture = 13040;
constexpr UINT kDownPicture = 13041;
constexpr UINT kMultipleDatabaseDeletePicture = 13039;
constexpr UINT kMultipleDatabaseAddPicture = 231;
constexpr COLORREF kMultipleDatabaseButtonTransparent = 0xC0C0C0;
constexpr COLORREF kMultipleDatabaseNavy = RGB(0, 0, 128);
constexpr int kMultipleDatabaseMargin = 5;

// Size, Created Date and Modified Date must stay next to each other in this order, because
// RefreshDatabaseList writes the two dates to kSizeColumn + 1 and kSizeColumn + 2. The path
// columns are likewise filled by number, so moving a heading means moving its constant too.
const char* const kColumns[] = {"Database Name", "Description",  "Address",       "Department",
                                "Contact Info",  "Notes",        "Size",          "Created Date",
                                "Modified Date", "Path",         "Resolved Path"};
constexpr int kColumnCount = static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0]));
// Stops the build when a heading is added or removed, as a reminder to check the column constants.
// It does not notice a changed order.
static_assert(kColumnCount == 11);

const char* const kNotCreatedText =
    "The new database was not created.  You must specify database information before a new database can be "
    "created.";

// Looks the page up by its dialog id and checks its type. The result is null when no such page is
// found, so callers need a substitute for its settings.
CPrefPageMultipleDatabase_EasyCreation* FindEasyCreationPage(COCTRLPScrollableOptionsDialog* page)
{
    return dynamic_cast<CPrefPageMultipleDatabase_EasyCreation*>(
        page->FindPage(CPrefPageMultipleDatabase_EasyCreation::IDD));
}

void WarnNotCreated()
{
    OSPMessageBoxWarning(OSPTranslate("User Cancelled"), "%s", OSPTranslate(kNotCreatedText).GetString());
}

}  // namespace

CPrefPageMultipleDatabase::CPrefPageMultipleDatabase() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageMultipleDatabase";
    // Both callbacks capture this page, so they may only run while it exists. The first keeps the
    // buttons in step with the list, and the second opens the information editor.
    MapDatabaseListMessages(*this, [this] { UpdateControlStates(); }, [this] { OnDatabaseDoubleClicked(); });
}

CPrefPageMultipleDatabase::~CPrefPageMultipleDatabase() = default;

// Places the controls in dialog units. The left edges 7, 17 and 27 show what depends on what: the
// options at 17 need the main check box, and the one at 27 also needs searching to be on.
// UpdateControlStates enforces the same order.
void CPrefPageMultipleDatabase::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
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
    for (auto [button, picture] : {std::pair{&m_addExisting, kMultipleDatabaseAddPicture}, std::pair{&m_addNew, kMultipleDatabaseAddPicture},
                                   std::pair{&m_delete, kMultipleDatabaseDeletePicture}})
        button->SetBitmap(picture, kMultipleDatabaseButtonTransparent);
    // The arrows keep their words where the pictures are not installed.
    for (auto [arrow, picture, words] :
         {std::tuple{&m_up, kUpPicture, "Up"}, std::tuple{&m_down, kDownPicture, "Down"}}) {
        StyleFlatBitmapButton(arrow, picture, kMultipleDatabaseButtonTransparent);
        if (!arrow->image)
            arrow->SetWindowText(OSPTranslate(words));
    }
    StyleStaticFontSizeNoBackground(&m_note, kMultipleDatabaseNavy, FALSE);

    const CProgramConfigurationFields& store = theConfiguration;
    // The state at opening is remembered so that SaveOptions can tell a newly enabled search from
    // one that was already on.
    m_searchWasOn = store.m_enableMultipleDatabaseSearch != 0;
    m_enable.SetCheck(store.m_enableMultipleDatabases ? 1 : 0);
    m_keepSupplemental.SetCheck(store.m_keepSupplementalFolder ? 1 : 0);
    m_prompt.SetCheck(store.m_promptForDatabase ? 1 : 0);
    m_allowEdit.SetCheck(store.m_allowEditDatabases ? 1 : 0);
    m_search.SetCheck(store.m_enableMultipleDatabaseSearch ? 1 : 0);
    m_queryAll.SetCheck(store.m_queryAllDatabases ? 1 : 0);
    // From here on the page works on its own copy, and theConfiguration keeps the old list until
    // SaveOptions runs.
    m_databases.Copy(store.m_additionalDatabaseFolders);

    m_list.DeleteAllItems();
    m_list.ResetColumns();
    m_list.SetStyle(OCTRLP_TVVS_HEADER, 0, 0, 0);
    for (DWORD style : {OCTRLP_TVS_FULLROWSELECT, OCTRLP_TVS_COLUMNLINES})
        m_list.SetStyle(style, 0, 0, 0);
    // The columns must exist before RefreshDatabaseList fills cells by column number.
    for (int c = 0; c < kColumnCount; ++c)
        m_list.InsertHeaderColumn(c, OSPTranslate(kColumns[c]), 0);
    RefreshDatabaseList();
    LayOut();
    return TRUE;
}

// Rebuilds every row from m_databases instead of patching single rows. Each row is inserted with
// its index in the array, so after any insertion, removal or move the old rows no longer match and
// the list must be rebuilt before the selection is used again.
void CPrefPageMultipleDatabase::RefreshDatabaseList()
{
    m_list.BeginUpdate();
    m_list.DeleteAllItems();
    for (INT_PTR i = 0; i < m_databases.GetSize(); ++i) {
        const CString& entered = m_databases[i];
        const DatabaseRowTexts texts = ReadDatabaseRowTexts(entered);
        const HTREEITEM row = InsertDatabaseRow(m_list, static_cast<int>(i), texts);
        // An entry whose path is not valid still gets a row, marked in the size column, so that it
        // can be seen and deleted.
        m_list.SetItemText(row, kSizeColumn, texts.valid ? texts.size : OSPTranslate("<Invalid Database Path>"));
        m_list.SetItemText(row, kSizeColumn + 1, texts.created);
        m_list.SetItemText(row, kSizeColumn + 2, texts.modified);
        // The path is shown twice: as it was entered and as the folder it resolves to.
        m_list.SetItemText(row, kPathColumn, entered);
        m_list.SetItemText(row, kResolvedPathColumn, texts.folder);
    }
    m_list.SortChildren(TVI_ROOT, TRUE, 0, nullptr);
    m_list.EndUpdate();
    m_list.FitColumnWidths(TVI_ROOT, -1, FALSE, FALSE, TRUE);
    // The rows were replaced, so the buttons that depend on a selected row are evaluated again.
    UpdateControlStates();
}

HTREEITEM CPrefPageMultipleDatabase::FindRow(int index)
{
    return FindDatabaseRow(m_list, index);
}

// Returns an index into m_databases, or -1 while the list has no window. Callers treat a negative
// result as no selection.
int CPrefPageMultipleDatabase::SelectedIndex()
{
    if (!m_list.GetSafeHwnd())
        return -1;
    return SelectedDatabaseIndex(m_list, m_databases);
}

// Answers with the check box as it stands now, even if unsaved, or with the stored setting while
// the page has no window. This lets the easy creation page ask at any time.
BOOL CPrefPageMultipleDatabase::IsMultipleDatabaseSupportChecked() const
{
    if (m_enable.GetSafeHwnd())
        return m_enable.GetCheck() != 0;
    return theConfiguration.m_enableMultipleDatabases != 0;
}

// Enables controls in steps, each needing the one before: own engine, then multiple database
// support, then searching or a selected row. With support on, searching off and no row selected,
// the list and both add buttons are enabled, while the query-all box, the arrows and Delete are
// disabled.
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

// Rebuilds the list, which also updates the enabled states. Before the controls exist there is
// nothing to do, and OnInitDialog will fill the list later.
BOOL CPrefPageMultipleDatabase::Refresh()
{
    if (!m_enable.GetSafeHwnd())
        return TRUE;
    RefreshDatabaseList();
    return TRUE;
}

// Routes button clicks to their handlers and leaves other commands to the base class. The check
// boxes are automatic, so their new state is already readable when the click arrives.
BOOL CPrefPageMultipleDatabase::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case IDC_ENABLE:
            COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
            UpdateControlStates();
            // The easy creation page enables its controls from this check box, so it has to be
            // told about the change.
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

// The chooser receives the present list along with the last chosen folder. If it returns false,
// neither the array nor the display changes.
void CPrefPageMultipleDatabase::OnAddExisting()
{
    CString folder;
    if (!ChooseExistingDatabaseFolder(this, m_databases, COptionsMultipleDatabasesDlg::LastChosenFolder(), folder))
        return;
    m_databases.Add(folder);
    RefreshDatabaseList();
}

// Picks one of two ways to create a database. The easy way needs its check box on and a root that
// is not empty and exists once path variables are expanded; otherwise the user chooses a folder by
// hand. Unsaved text on the easy creation page counts, because that page answers from its live
// controls.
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

// Creates the folder first and lists it only on success, so a failed creation leaves no entry
// behind. The two paths differ when variables are used: a listed "%ProgramData%\Images" keeps the
// variable, while onDisk holds the real folder.
BOOL CPrefPageMultipleDatabase::CreateAndList(const CString& listed, const CString& onDisk,
                                              const CKRMDatabaseInfo& info)
{
    if (!CreateImageDatabaseFolder(onDisk, listed, info))
        return FALSE;
    m_databases.Add(listed);
    // LastChosenFolder returns a reference, so this assignment changes the starting folder that
    // the next add or create dialog is given.
    COptionsMultipleDatabasesDlg::LastChosenFolder() = listed;
    return TRUE;
}

// Asks for the folder, then for the database information. Leaving the first dialog ends quietly,
// while leaving the second brings a warning, since a folder was already chosen and nothing is
// created for it.
void CPrefPageMultipleDatabase::AddNewDatabase()
{
    CString typed;
    if (!ChooseNewDatabaseFolder(this, m_databases, COptionsMultipleDatabasesDlg::LastChosenFolder(), typed))
        return;
    CKRMDatabaseInfo info;
    if (!AskDatabaseInformation(this, typed, info)) {
        WarnNotCreated();
        return;
    }
    CreateAndList(typed, OSPExpandPathVariables(typed), info);
}

// Asks for the name and information together and gets the resulting path below the root in listed.
// The page is looked up again here, and a missing page gives an empty root.
void CPrefPageMultipleDatabase::AddNewDatabaseEasy()
{
    CPrefPageMultipleDatabase_EasyCreation* easy = FindEasyCreationPage(this);
    const CString root = easy ? easy->GetRootPathText() : CString();
    CKRMDatabaseInfo info;
    CString listed;
    if (!AskNamedDatabaseFolder(this, m_databases, root, info, listed)) {
        WarnNotCreated();
        return;
    }
    // The list keeps the root as typed; the disk sees it expanded.
    CreateAndList(listed, OSPExpandPathVariables(listed), info);
}

// SelectedIndex may be -1, so the helper's result decides whether anything changed and the list
// needs rebuilding.
void CPrefPageMultipleDatabase::OnDelete()
{
    if (RemoveListedDatabase(m_databases, SelectedIndex()))
        RefreshDatabaseList();
}

// A delta of -1 moves the entry towards the start and 1 towards the end. The order matters beyond
// display, because databases are searched in the order listed.
void CPrefPageMultipleDatabase::OnMove(int delta)
{
    if (MoveListedDatabase(m_databases, SelectedIndex(), delta))
        RefreshDatabaseList();
}

// Edits the information of the selected database. The rows are read again only when the editor
// reports success, so that they show the new texts.
void CPrefPageMultipleDatabase::OnDatabaseDoubleClicked()
{
    UpdateControlStates();
    const int index = SelectedIndex();
    if (index < 0 || !EditDatabaseInformation(this, m_databases[index], TRUE))
        return;
    RefreshDatabaseList();
}

// Stores the check boxes, completes the list with the primary database if needed, stores the list,
// and last asks about the cost of searching. A page that was never given a window changes nothing
// and succeeds.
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
    if (enabled && AddMissingPrimaryDatabase(m_databases, theConfiguration.m_imageDatabaseFolder))
        RefreshDatabaseList();
    // The list is written in a second step because the primary database may have been added to it
    // just above.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_additionalDatabaseFolders.Copy(m_databases); });
    // The question appears only when searching went from off at opening to on now, with the
    // program's own engine selected. Saving with a search that was already on does not ask.
    // Answering No makes the method return FALSE.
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

// A size message can arrive before the children exist, for example from SetWindowPos at the start
// of CreateControls. LayOut checks for that itself.
void CPrefPageMultipleDatabase::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    LayOut();
}

// Fits the controls to the client width and keeps their heights and tops. With a client width of
// 500 and buttons 90 wide, the buttons end at 495 and start at 405, Up is moved to 405, and the
// list and note end at 400.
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
        // GetWindowRect gives screen coordinates, but MoveWindow places a child in its parent's
        // client coordinates.
        ScreenToClient(rect);
        return rect;
    };
    // The captions are long: the check boxes take the whole width there is.
    for (CWnd* box : std::initializer_list<CWnd*>{&m_enable, &m_keepSupplemental, &m_prompt, &m_allowEdit, &m_search,
                                                  &m_queryAll}) {
        CRect rect = placeOf(*box);
        // The lower bound keeps the box at least one pixel wide when the page is narrower than its
        // left edge. With left at 30 and a client width of 20, right becomes 31 and not 15.
        rect.right = std::max(rect.left + 1, client.right - kMultipleDatabaseMargin);
        box->MoveWindow(rect);
    }
    // The button column keeps its widths and ends inside the right edge.
    int columnLeft = client.right;
    // Up is missing here because aligning it to the right edge would put it on top of Down. The
    // smallest left edge found, that of the widest button, becomes the start of the column.
    for (CWnd* button : std::initializer_list<CWnd*>{&m_addExisting, &m_addNew, &m_delete, &m_down}) {
        CRect rect = placeOf(*button);
        rect.OffsetRect(client.right - kMultipleDatabaseMargin - rect.right, 0);
        button->MoveWindow(rect);
        columnLeft = std::min(columnLeft, static_cast<int>(rect.left));
    }
    // Up starts where the column starts, which leaves Down alone at the right edge of the same
    // row.
    CRect up = placeOf(m_up);
    up.OffsetRect(columnLeft - up.left, 0);
    m_up.MoveWindow(up);
    CRect list = placeOf(m_list);
    list.right = columnLeft - kMultipleDatabaseMargin;
    m_list.MoveWindow(list);
    // The list has its final width by now, so the note can take over both of its edges.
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
