/*
 * Edits the settings of the own database engine: the image and supplemental folders, the access
 * and ToStore schemes and the exclusive access flags. OnInitDialog fills the controls from the
 * configuration, and SaveOptions validates them and writes them back in steps. In between, a
 * change of the folder text rereads the database information shown in the list, which can be
 * edited and written straight to the database folder without waiting for SaveOptions. Folders are
 * kept as typed, path variables included, and expanded where directories are checked or created.
 * Which controls are usable also depends on the choice made on the engine page.
 */
#include "preferences/pages/pref_page_database_engine_orvane.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "databases/database_info.h"
#include "databases/database_info_dlg.h"
#include "databases/image_database.h"
#include "databases/mounted_image_databases.h"
#include "databases/sign_in_folder_change.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/cursor.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "utility_ui/combo_helpers.h"
#include "utility_ui/folder_picker.h"
#include "utility/folders.h"
#include "utility_ui/list_control.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kDatabaseEngineOrvaneBrowsePicture = 133;
constexpr UINT kUpdatePicture = 233;
constexpr UINT kEditInformationPicture = 1163;
constexpr COLORREF kDatabaseEngineOrvaneButtonTransparent = 0xC0C0C0;
constexpr COLORREF kDatabaseEngineOrvaneNavy = RGB(0, 0, 128);
// Gap in pixels that LayOut leaves between neighbouring controls and at the right edge of the
// page.
constexpr int kDatabaseEngineOrvaneMargin = 5;

const char* const kRestartNote = "Changing this setting will not take effect until the application is restarted.";

// One entry of a scheme list. The value is what gets stored; it travels as the item data of the
// combo box, so the stored number does not depend on the position in the list.
struct SchemeItem {
    const char* title;
    const char* text;
    int value;
};

const SchemeItem kAccessSchemes[] = {
    {"Standard Access",
     "This option requires the least amount of memory but requires more time when searching through records in the "
     "database.",
     0},
    {"Cached Access",
     "This option requires the most amount of memory but is the fastest when searching through records in the "
     "database.  This option should be used when there is high latency accessing a database over the network (on a "
     "heavily utilized or slow network) or when the computer has slow drive access.",
     1},
};

const SchemeItem kToStoreSchemes[] = {
    {"Standard ToStore Database",
     "This option has KRM save the images to be stored to the standard ToStore database.", 0},
    {"KRM Shared ToStore Database",
     "This option has every copy of KRM save the images to be stored to a shared ToStore database that is separate "
     "from the Vaultrix.",
     1},
    {"Standalone ToStore Database",
     "This option has each copy of KRM save the images to be stored to its own ToStore database separate from the "
     "Vaultrix and every other copy of KRM.",
     2},
};

// The explanation goes into the item's tool tip text; the title is what the
// closed list shows.
void FillSchemes(CComboBox& combo, const SchemeItem* items, size_t count, int stored, int fallbackIndex)
{
    // Emptied first, so that filling the same list again cannot double its entries.
    combo.ResetContent();
    for (size_t i = 0; i < count; ++i)
        OSPComboAddString(&combo, OSPTranslate(items[i].title), static_cast<DWORD_PTR>(items[i].value));
    // The fallback is a list index, not a stored value. An access scheme of 7, for instance,
    // matches no item and selects index 1, the cached access.
    if (!OSPComboSelectItemData(&combo, static_cast<DWORD_PTR>(stored)))
        combo.SetCurSel(fallbackIndex);
}

// An empty path is ruled out before the file system is asked, so a blank field never passes as an
// existing folder.
BOOL FolderExists(const CString& folder) { return !folder.IsEmpty() && OSPFolderExists(folder); }

// Expects path variables to be expanded already. Creation is tried only when the folder is not
// there, so an existing folder succeeds without being touched.
BOOL MakeFolder(const CString& expanded) { return FolderExists(expanded) || OSPCreateFolderPath(expanded); }

// Takes the folder as typed, so the message shows the user's own text, path variables included.
void WarnUncreatable(const CString& typed)
{
    CString text;
    text.Format(OSPTranslateFormat("Could not create the database in directory '%s'. Please be sure that you have "
                                   "the proper read/write permissions.")
                    .GetString(),
                typed.GetString());
    // The finished text is passed as an argument to "%s"; used as the format itself, a percent
    // sign in a folder name would be read as a placeholder.
    OSPMessageBoxWarning(OSPTranslate("Create Directory Warning"), "%s", text.GetString());
}

}  // namespace

CPrefPageDatabaseEngine_Orvane::CPrefPageDatabaseEngine_Orvane() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDatabaseEngine_Orvane";
}

CPrefPageDatabaseEngine_Orvane::~CPrefPageDatabaseEngine_Orvane() = default;

void CPrefPageDatabaseEngine_Orvane::CreateControls()
{
    // Positions are in dialog units and so follow the dialog font. They fix the rows and the left
    // edges; LayOut later adjusts the right-hand side to the real width of the page.
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 300);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kStatic = WS_CHILD | WS_VISIBLE;
    constexpr DWORD kEdit = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_folderLabel.Create("What database should this application be linked to?", kStatic, units(7, 4, 316, 10), this,
                         IDC_FOLDER_LABEL);
    m_folder.Create(kEdit, units(7, 16, 270, 13), this, IDC_FOLDER);
    m_browseFolder.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(281, 15, 18, 15), this, IDC_BROWSE_FOLDER);
    m_updateDatabase.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(303, 15, 18, 15), this, IDC_UPDATE_DATABASE);
    m_accessLabel.Create("How should the database be accessed?", kStatic, units(7, 36, 316, 10), this,
                         IDC_ACCESS_LABEL);
    m_access.Create(kList, units(7, 48, 200, 60), this, IDC_ACCESS);
    m_accessNote.Create(kRestartNote, kStatic, units(7, 64, 316, 10), this, IDC_ACCESS_NOTE);
    m_informationLabel.Create("Database Information:", kStatic, units(7, 80, 316, 10), this, IDC_INFORMATION_LABEL);
    m_information.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL,
                         units(7, 92, 230, 70), this, IDC_INFORMATION);
    m_editInformation.Create("Edit Database Information", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(241, 92, 82, 40),
                             this, IDC_EDIT_INFORMATION);
    m_supplementalLabel.Create("Is there a different database location that should be used for the non-image related "
                               "data?",
                               kStatic, units(7, 168, 316, 10), this, IDC_SUPPLEMENTAL_LABEL);
    m_supplemental.Create(kEdit, units(7, 180, 292, 13), this, IDC_SUPPLEMENTAL);
    m_browseSupplemental.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(303, 179, 18, 15), this,
                                IDC_BROWSE_SUPPLEMENTAL);
    m_toStoreLabel.Create("Should KRM use a different ToStore database?", kStatic, units(7, 200, 316, 10), this,
                          IDC_TO_STORE_LABEL);
    m_toStore.Create(kList, units(7, 212, 200, 60), this, IDC_TO_STORE);
    m_toStoreNote.Create(kRestartNote, kStatic, units(7, 228, 316, 10), this, IDC_TO_STORE_NOTE);
    m_exclusiveLabel.Create("Exclusive Database Access", kStatic, units(7, 244, 316, 10), this, IDC_EXCLUSIVE_LABEL);
    m_exclusiveToStore.Create("ToStore/FailedStore Database", kCheckBox, units(7, 256, 105, 12), this,
                              IDC_EXCLUSIVE_TO_STORE);
    m_exclusiveImages.Create("Images Database", kCheckBox, units(115, 256, 100, 12), this, IDC_EXCLUSIVE_IMAGES);
    m_exclusiveWorklist.Create("Worklist Database", kCheckBox, units(218, 256, 100, 12), this, IDC_EXCLUSIVE_WORKLIST);
    m_exclusiveNote.Create("Exclusive access to databases indicates that this is the ONLY application instance that "
                           "will be accessing and changing the respective database.  Exclusive access speeds up "
                           "various database operations BUT should only be enabled by a knowledgeable IT "
                           "professional.",
                           kStatic, units(7, 271, 316, 26), this, IDC_EXCLUSIVE_NOTE);
}

BOOL CPrefPageDatabaseEngine_Orvane::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    const CProgramConfiguration& store = theConfiguration;
    // Both schemes are remembered as they were on opening, because SaveOptions compares against
    // them to decide whether the restart message is due.
    m_openingAccessScheme = store.m_databaseAccessScheme;
    m_openingToStoreScheme = store.m_toStoreScheme;
    StyleFlatBitmapButton(&m_browseFolder, kDatabaseEngineOrvaneBrowsePicture, kDatabaseEngineOrvaneButtonTransparent);
    StyleFlatBitmapButton(&m_browseSupplemental, kDatabaseEngineOrvaneBrowsePicture, kDatabaseEngineOrvaneButtonTransparent);
    StyleFlatBitmapButton(&m_updateDatabase, kUpdatePicture, kDatabaseEngineOrvaneButtonTransparent);
    m_editInformation.SetBitmap(kEditInformationPicture, kDatabaseEngineOrvaneButtonTransparent);
    m_editInformation.SetHelpText(OSPTranslate("Modifies the information associated with the indicated database."));
    // The button is narrow and two lines high: its caption takes both.
    m_editInformation.captionWordWrap = TRUE;
    for (COCTRLPColorStatic* label : {&m_folderLabel, &m_accessLabel, &m_informationLabel, &m_supplementalLabel,
                                      &m_toStoreLabel, &m_exclusiveLabel})
        StyleBoldStatic(label, FALSE, FALSE);
    for (COCTRLPColorStatic* note : {&m_accessNote, &m_toStoreNote, &m_exclusiveNote}) {
        StyleNormalStatic(note, FALSE, FALSE);
        note->SetColorAndWeight(kDatabaseEngineOrvaneNavy, FALSE);
        note->SetWordBreak(TRUE);
    }
    for (COCTRLPCheckBox* box : {&m_exclusiveToStore, &m_exclusiveImages, &m_exclusiveWorklist})
        StyleCheckBox(box);
    m_supplemental.SetCueText(OSPTranslate("Leave this blank to use the main database path for supplemental information"));
    // The columns must exist before the folder text is set below: a changed text in the edit field
    // reports EN_CHANGE, and its handler already fills rows with a second column.
    m_information.InsertColumn(0, OSPTranslate("Attribute"));
    m_information.InsertColumn(1, OSPTranslate("Value"));
    m_folder.SetWindowText(store.m_imageDatabaseFolder);
    m_supplemental.SetWindowText(store.m_supplementalDatabaseFolder);
    m_exclusiveToStore.SetCheck(store.m_exclusiveTransferDatabases ? 1 : 0);
    m_exclusiveImages.SetCheck(store.m_exclusiveImagesDatabase ? 1 : 0);
    m_exclusiveWorklist.SetCheck(store.m_exclusiveWorklistDatabase ? 1 : 0);
    // Called explicitly so that the list and the update button are right even when the stored
    // folder is empty and setting it changed nothing.
    OnDatabaseFolderChanged();
    // The last argument is the index used for an unknown stored value: cached access here, the
    // standard ToStore database in the next call.
    FillSchemes(m_access, kAccessSchemes, std::size(kAccessSchemes), store.m_databaseAccessScheme, 1);
    FillSchemes(m_toStore, kToStoreSchemes, std::size(kToStoreSchemes), store.m_toStoreScheme, 0);
    UpdateControls();
    LayOut();
    return TRUE;
}

void CPrefPageDatabaseEngine_Orvane::UpdateControls()
{
    // Asks the engine page rather than the configuration, so a choice that has not been saved yet
    // already counts. Without an engine page the answer is TRUE.
    const BOOL own = IsOwnEngineSelectedOnEnginePage(this);
    // The element type is spelled out because the controls are of different classes, from which no
    // common type could be deduced. The folder fields, their browse buttons and the exclusive
    // access boxes are not in the list and stay usable with the SQL engine alone.
    for (CWnd* control : std::initializer_list<CWnd*>{&m_updateDatabase, &m_accessLabel, &m_access, &m_accessNote,
                                                      &m_informationLabel, &m_information, &m_editInformation,
                                                      &m_toStoreLabel, &m_toStore, &m_toStoreNote})
        control->EnableWindow(own);
}

BOOL CPrefPageDatabaseEngine_Orvane::Refresh()
{
    ShowDatabaseInformation();
    UpdateControls();
    return TRUE;
}

// Rebuilds the list from the information file in the named folder. This also runs while the user
// is typing, when half-written paths are normal, so an invalid folder is reported as a row in the
// list and not in a message box.
void CPrefPageDatabaseEngine_Orvane::ShowDatabaseInformation()
{
    m_information.DeleteAllItems();
    // As typed: a folder written with a path variable shows as no database.
    const CString folder = TrimmedText(m_folder);
    if (KRMDatabaseExists(folder)) {
        CKRMDatabaseInfo info;
        info.Read(folder);
        // Attribute names stay untranslated here and are translated on insertion, whereas the two
        // Yes/No values are translated at once. The order of the pairs is the order of the rows.
        const std::pair<const char*, CString> rows[] = {
            {"Name", info.m_databaseName},
            {"Description", info.m_description},
            {"Address", info.m_address},
            {"Department", info.m_department},
            {"Contact Info", info.m_contactInformation},
            {"Notes", info.m_generalNotes},
            {"Add To DICOM Images", OSPTranslate(info.m_addToImages ? "Yes" : "No")},
            {"Overwrite Existing Info", OSPTranslate(info.m_overwriteInstitution ? "Yes" : "No")},
        };
        for (const auto& [name, value] : rows) {
            // Inserting at the current item count appends. The returned index is used for the
            // second column, so both cells land in the same row.
            const int row = m_information.InsertItem(m_information.GetItemCount(), OSPTranslate(name));
            // An attribute without a value shows a dash, which sets it apart from a cell that was
            // not filled.
            m_information.SetItemText(row, 1, value.IsEmpty() ? CString("-") : value);
        }
        OSPListAutoSizeColumns(&m_information, 50, 0);
        m_editInformation.EnableWindow(TRUE);
        return;
    }
    const int row = m_information.InsertItem(0, "Database");
    m_information.SetItemText(row, 1, "<Invalid database directory specified>");
    OSPListAutoSizeColumns(&m_information, 50, 0);
    m_editInformation.EnableWindow(FALSE);
}

void CPrefPageDatabaseEngine_Orvane::OnDatabaseFolderChanged()
{
    // The update works on the mounted database, so only while the text
    // still names the stored folder.
    m_updateDatabase.EnableWindow(IsSameDatabaseFolder(TrimmedText(m_folder), theConfiguration.m_imageDatabaseFolder));
    ShowDatabaseInformation();
}

void CPrefPageDatabaseEngine_Orvane::OnBrowseDatabaseFolder()
{
    COSPFolderPicker picker(this);
    // The picker starts from the present text, and cancelling it leaves that text alone.
    picker.m_folder = TrimmedText(m_folder);
    picker.m_title = OSPTranslate("Select the target directory where the database can be found");
    if (picker.DoModal() != IDOK)
        return;
    // The new text also reports EN_CHANGE, so the update button is judged again by
    // OnDatabaseFolderChanged.
    m_folder.SetWindowText(picker.m_folder);
    ShowDatabaseInformation();
}

void CPrefPageDatabaseEngine_Orvane::OnBrowseSupplementalFolder()
{
    COSPFolderPicker picker(this);
    picker.m_folder = TrimmedText(m_supplemental);
    picker.m_title = OSPTranslate("Select the target directory where the supplemental database can be found");
    if (picker.DoModal() == IDOK)
        m_supplemental.SetWindowText(picker.m_folder);
}

void CPrefPageDatabaseEngine_Orvane::OnUpdatePatientDatabase()
{
    if (!OSPMessageBoxYesNo(OSPTranslate("Update Patient Database"), "%s",
                            OSPTranslate("Are you sure that you want to update the patient database?  This option "
                                         "could take several minutes to complete.")
                                .GetString()))
        return;
    // Created only after the question has been answered, so the message box keeps the normal
    // pointer. Its destructor restores the pointer when the method returns.
    CWaitCursor wait;
    theImageDatabase.UpdateDatabase();
}

// Works with two forms of the path: the expanded one finds, reads and writes the information file,
// the typed one is what the dialog is given as its folder.
void CPrefPageDatabaseEngine_Orvane::OnEditDatabaseInformation()
{
    const CString typed = TrimmedText(m_folder);
    const CString folder = OSPExpandPathVariables(typed);
    if (!KRMDatabaseExists(folder)) {
        OSPMessageBoxWarning(OSPTranslate("Edit Database Information"), "%s",
                             OSPTranslate("An invalid database path was specified.  Please select a valid database "
                                          "path and then retry the operation.")
                                 .GetString());
        return;
    }
    CDatabaseInfoDlg dialog(this);
    dialog.m_folder = typed;
    // Read afresh from the file instead of being taken from the list, whose cells hold display
    // text such as the dash for an empty value.
    dialog.m_info.Read(folder);
    // Only IDCANCEL drops the edits; any other result of the dialog goes on to write the file.
    if (dialog.DoModal() == IDCANCEL)
        return;
    if (!dialog.m_info.Write(folder))
        OSPMessageBoxWarning(OSPTranslate("Edit Database Information"), "%s",
                             OSPTranslate("Error! The database information file could not be written.  Please check "
                                          "your user permissions on the target directory and then retry the "
                                          "operation.")
                                 .GetString());
    // Reached after a failed write as well. The list is read back from the folder, so it shows
    // what the file holds and not what was typed in the dialog.
    ShowDatabaseInformation();
    // The multiple-database page lists the information too.
    RefreshPage(13084);
}

BOOL CPrefPageDatabaseEngine_Orvane::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    if (code == EN_CHANGE && id == IDC_FOLDER) {
        OnDatabaseFolderChanged();
        return TRUE;
    }
    // BN_CLICKED is 0, a notification code that menu commands carry too, so the id has to decide.
    // Ids that the switch does not know go on to the base class.
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_BROWSE_FOLDER: OnBrowseDatabaseFolder(); return TRUE;
        case IDC_BROWSE_SUPPLEMENTAL: OnBrowseSupplementalFolder(); return TRUE;
        case IDC_UPDATE_DATABASE: OnUpdatePatientDatabase(); return TRUE;
        case IDC_EDIT_INFORMATION: OnEditDatabaseInformation(); return TRUE;
        default: break;
        }
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// FALSE refuses the page, after the user has been told why by a message box here or after
// KRMFolderChangeKeepsSignIn has declined. The checks of the main folder come before the first
// write to the configuration, and the two scheme messages come after the values they speak of have
// been stored.
BOOL CPrefPageDatabaseEngine_Orvane::SaveOptions()
{
    // A page whose window was never created has no edits, and its controls could not be read; that
    // counts as success.
    if (!GetSafeHwnd())
        return TRUE;
    const CString folder = TrimmedText(m_folder);
    const CString expanded = OSPExpandPathVariables(folder);
    // A blank folder is let through here and left to the next test, since whether it is acceptable
    // depends on the engine.
    if (!expanded.IsEmpty() && !MakeFolder(expanded)) {
        WarnUncreatable(folder);
        return FALSE;
    }
    // Bit 1 of the stored mask stands for the own engine, which cannot do without a folder. With a
    // blank field a mask of 2 passes and the folder may stay empty, while masks 1 and 3 are
    // refused.
    if ((theConfiguration.m_databaseEngines & 1) != 0 && !FolderExists(expanded)) {
        OSPMessageBoxWarning("Invalid Database Path Specified", "%s",
                             "You must specify a valid database path before you can accept these options.");
        return FALSE;
    }
    const CString supplemental = TrimmedText(m_supplemental);
    // Before anything is stored: a refusal here leaves both folders as they were.
    if (!KRMFolderChangeKeepsSignIn(expanded, supplemental))
        return FALSE;
    // The typed form is stored, not the expanded one, so a path variable survives in the setting
    // and is resolved at each use.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_imageDatabaseFolder = folder; });
    // Blank is a valid answer, meaning that the main database path also serves the supplemental
    // data; no folder is created for it.
    if (!supplemental.IsEmpty() && !MakeFolder(OSPExpandPathVariables(supplemental))) {
        WarnUncreatable(supplemental);
        return FALSE;
    }
    // The second arguments repeat the defaults from OnInitDialog, 1 for the access scheme and 0
    // for the ToStore scheme. In both tables the index and the stored value are the same number.
    const int access = static_cast<int>(OSPComboGetSelectedData(&m_access, 1));
    const int toStore = static_cast<int>(OSPComboGetSelectedData(&m_toStore, 0));
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_supplementalDatabaseFolder = supplemental;
        fields.m_databaseAccessScheme = access;
    });
    // Compared with the scheme at opening, not with the one just overwritten. Opened with 0 and
    // saved with 1, the message appears; a second save with 1 compares 1 with 1 and stays silent.
    if (access != m_openingAccessScheme)
        OSPMessageBoxInfo(OSPTranslate("Database Access"), "%s",
                          OSPTranslate("The database access scheme will not take effect until the application has "
                                       "been restarted.")
                              .GetString());
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_toStoreScheme = toStore; });
    if (toStore != m_openingToStoreScheme)
        OSPMessageBoxInfo(OSPTranslate("ToStore Database"), "%s",
                          OSPTranslate("The ToStore database scheme will not take effect until the application has "
                                       "been restarted.")
                              .GetString());
    // Told once: a second OK of the same dialog is no new change.
    m_openingAccessScheme = access;
    m_openingToStoreScheme = toStore;
    // The check states are reduced to 0 or 1 for storage. The ToStore box goes into the field with
    // the transfer name, the same one OnInitDialog read it from.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_exclusiveTransferDatabases = m_exclusiveToStore.GetCheck() ? 1 : 0;
        fields.m_exclusiveImagesDatabase = m_exclusiveImages.GetCheck() ? 1 : 0;
        fields.m_exclusiveWorklistDatabase = m_exclusiveWorklist.GetCheck() ? 1 : 0;
    });
    return TRUE;
}

// A size message can arrive while the window is being created and its children do not exist yet;
// LayOut tests for that itself.
void CPrefPageDatabaseEngine_Orvane::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    LayOut();
}

// Fits the rows to the page width by working from the right edge inwards: buttons are placed
// first, then the field or list beside them gets the room that is left. Tops and heights stay as
// created. With a client width of 500 and buttons 30 wide, the update button spans 465 to 495, the
// browse button 430 to 460, and the folder field ends at 425.
void CPrefPageDatabaseEngine_Orvane::LayOut()
{
    if (!m_information.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(client);
    // With an empty client area the right edge would come out at -5 and the fields would get
    // negative widths.
    if (client.IsRectEmpty())
        return;
    // GetWindowRect answers in screen coordinates, while MoveWindow expects a child's position in
    // the client coordinates of its parent, hence the conversion.
    auto place = [this](CWnd& control) {
        CRect rect;
        control.GetWindowRect(rect);
        ScreenToClient(rect);
        return rect;
    };
    auto move = [](CWnd& control, const CRect& rect) { control.MoveWindow(rect); };
    const int right = client.right - kDatabaseEngineOrvaneMargin;
    CRect browse = place(m_browseFolder);
    CRect update = place(m_updateDatabase);
    // The width is taken from the browse button, so the two buttons of this row are equally wide;
    // top and height remain its own.
    update = CRect(right - browse.Width(), update.top, right, update.top + update.Height());
    move(m_updateDatabase, update);
    browse.OffsetRect(update.left - kDatabaseEngineOrvaneMargin - browse.right, 0);
    move(m_browseFolder, browse);
    CRect edit = place(m_folder);
    edit.right = browse.left - kDatabaseEngineOrvaneMargin;
    move(m_folder, edit);
    // Only the right edge moves, giving longer translated captions the whole width of the page.
    for (COCTRLPColorStatic* label : {&m_folderLabel, &m_supplementalLabel}) {
        CRect rect = place(*label);
        rect.right = right;
        move(*label, rect);
    }
    // This row has a single button, which therefore takes the outermost place, where the folder
    // row has its update button.
    CRect browseSupplemental = place(m_browseSupplemental);
    browseSupplemental.OffsetRect(right - browseSupplemental.right, 0);
    move(m_browseSupplemental, browseSupplemental);
    CRect supplemental = place(m_supplemental);
    supplemental.right = browseSupplemental.left - kDatabaseEngineOrvaneMargin;
    move(m_supplemental, supplemental);
    CRect editInformation = place(m_editInformation);
    // Shifted rather than resized, so the button keeps its width and the list to its left absorbs
    // the change in page width.
    editInformation.OffsetRect(right - editInformation.right, 0);
    move(m_editInformation, editInformation);
    CRect list = place(m_information);
    list.right = editInformation.left - kDatabaseEngineOrvaneMargin;
    move(m_information, list);
}

void CPrefPageDatabaseEngine_Orvane::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Orvane Database Engine*"), "");
}
