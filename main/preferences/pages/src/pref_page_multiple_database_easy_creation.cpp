/*
 * Lets the user switch on easy database creation and choose the root folder below which new
 * databases are made. The multiple database page reads the check box and root from here when it
 * adds a database, and this page in turn asks that page and the engine page whether its controls
 * should be enabled. SaveOptions stores the settings first and then makes sure that the root can
 * be used, offering to create a missing folder.
 */
#include "preferences/pages/pref_page_multiple_database_easy_creation.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "controls/dialog_units.h"
#include "platform/ui/control_styles.h"
#include "preferences/browse_row_layout.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "preferences/pages/pref_page_multiple_database.h"
#include "utility_ui/folder_picker.h"
#include "utility/folders.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kMultipleDatabaseEasyCreationBrowsePicture = 133;
constexpr COLORREF kMultipleDatabaseEasyCreationButtonTransparent = 0xC0C0C0;
constexpr COLORREF kMultipleDatabaseEasyCreationNavy = RGB(0, 0, 128);
constexpr int kMultipleDatabaseEasyCreationMargin = 5;

// Translates the format and puts the path into it. A translation must keep exactly one %s, because
// Format receives a single string pointer.
CString MultipleDatabaseEasyCreationWithPath(const char* format, const CString& path)
{
    CString text;
    text.Format(OSPTranslateFormat(format).GetString(), path.GetString());
    return text;
}

}  // namespace

CPrefPageMultipleDatabase_EasyCreation::CPrefPageMultipleDatabase_EasyCreation()
    : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageMultipleDatabase_EasyCreation";
}

CPrefPageMultipleDatabase_EasyCreation::~CPrefPageMultipleDatabase_EasyCreation() = default;

void CPrefPageMultipleDatabase_EasyCreation::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 68);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_enable.Create("Enable easy database naming and creation*", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                    units(7, 4, 316, 12), this, IDC_ENABLE);
    m_rootLabel.Create("Databases root path:", WS_CHILD | WS_VISIBLE, units(17, 20, 100, 10), this, IDC_ROOT_LABEL);
    m_root.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(17, 31, 280, 13), this,
                  IDC_ROOT);
    m_browse.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(303, 30, 18, 15), this, IDC_BROWSE);
    m_note.Create("NOTE: These options are disabled when SQL database support is selected.  The 'databases root "
                  "path' identifies the base directory where new databases will automatically be created. ",
                  WS_CHILD | WS_VISIBLE, units(7, 48, 316, 18), this, IDC_NOTE);
}

// The stored values go into the controls before UpdateControlStates runs, because that method
// reads the check box.
BOOL CPrefPageMultipleDatabase_EasyCreation::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_enable);
    StyleBoldStatic(&m_rootLabel, FALSE, TRUE);
    StyleStaticFontSizeNoBackground(&m_note, kMultipleDatabaseEasyCreationNavy, FALSE);
    StyleFlatBitmapButton(&m_browse, kMultipleDatabaseEasyCreationBrowsePicture, kMultipleDatabaseEasyCreationButtonTransparent);
    m_enable.SetCheck(theConfiguration.m_easyDatabaseNaming ? 1 : 0);
    m_root.SetWindowText(theConfiguration.m_multipleDatabasesText);
    UpdateControlStates();
    LayOut();
    return TRUE;
}

// Reads the live check box when there is one and the stored setting otherwise, so the multiple
// database page gets an answer even if this page was never opened.
BOOL CPrefPageMultipleDatabase_EasyCreation::IsEasyCreationChecked() const
{
    if (m_enable.GetSafeHwnd())
        return m_enable.GetCheck() != 0;
    return theConfiguration.m_easyDatabaseNaming != 0;
}

// Follows the same rule as IsEasyCreationChecked: unsaved text wins over the stored root once the
// control exists. Outer blanks are trimmed, so a root of spaces counts as empty for callers.
CString CPrefPageMultipleDatabase_EasyCreation::GetRootPathText() const
{
    CString text;
    if (m_root.GetSafeHwnd())
        m_root.GetWindowText(text);
    else
        text = theConfiguration.m_multipleDatabasesText;
    text.Trim();
    return text;
}

// Works in two steps. The check box and note need the program's own engine and multiple database
// support, and the root row also needs the check box on. If the multiple database page cannot be
// found, support counts as on, so only the engine decides.
void CPrefPageMultipleDatabase_EasyCreation::UpdateControlStates()
{
    if (!m_enable.GetSafeHwnd())
        return;
    const auto* multiple = dynamic_cast<const CPrefPageMultipleDatabase*>(FindPage(CPrefPageMultipleDatabase::IDD));
    const BOOL shown = IsOwnEngineSelectedOnEnginePage(this) &&
                       (multiple ? multiple->IsMultipleDatabaseSupportChecked() : TRUE);
    m_enable.EnableWindow(shown);
    m_note.EnableWindow(shown);
    // The check box keeps its mark while disabled, so the mark alone is not enough to enable the
    // root row.
    const BOOL enabled = shown && m_enable.GetCheck() != 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_rootLabel, &m_root, &m_browse})
        control->EnableWindow(enabled);
}

// Takes no values from theConfiguration, so unsaved input survives. The multiple database page
// triggers it when its main check box is clicked.
BOOL CPrefPageMultipleDatabase_EasyCreation::Refresh()
{
    UpdateControlStates();
    return TRUE;
}

// The picker starts from the current root text, and the edit box changes only when the user
// confirms with OK. The choice is stored later by SaveOptions.
void CPrefPageMultipleDatabase_EasyCreation::OnBrowse()
{
    COSPFolderPicker picker(this);
    picker.m_folder = GetRootPathText();
    picker.m_title = OSPTranslate("Select the target directory where the database can be found");
    if (picker.DoModal() == IDOK)
        m_root.SetWindowText(picker.m_folder);
}

BOOL CPrefPageMultipleDatabase_EasyCreation::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ENABLE) {
        // The base class sees the click first, and then the root row follows the new state of the
        // check box.
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        UpdateControlStates();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BROWSE) {
        OnBrowse();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// Stores both values before any check, so a rejected root is still remembered. With easy creation
// off the root may be empty or missing; with it on, the method returns TRUE only if the folder
// exists or was created here.
BOOL CPrefPageMultipleDatabase_EasyCreation::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const BOOL enabled = m_enable.GetCheck() != 0;
    const CString root = GetRootPathText();
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_easyDatabaseNaming = enabled ? 1 : 0;
        fields.m_multipleDatabasesText = root;
    });
    // Checked whenever easy creation is on, even while the page is disabled:
    // the root is stored either way and Add New relies on it.
    if (!enabled)
        return TRUE;
    if (root.IsEmpty()) {
        OSPMessageBoxWarning(OSPTranslate("Invalid Path Specified"), "%s",
                             OSPTranslate("You have enabled easy database creation but have not specified a database "
                                          "path.  Please specify a root path for the databases and then retry the "
                                          "operation.")
                                 .GetString());
        // The focus returns to the root field, where the missing text has to be entered.
        m_root.SetFocus();
        return FALSE;
    }
    // The root is stored as typed; a path variable in it names a folder only
    // once expanded (never a folder literally called "%ProgramData%").
    const CString folder = OSPExpandPathVariables(root);
    // The expanded folder is tested, just as OnAddNew does before it takes the easy way, so both
    // agree on whether the root exists.
    if (OSPFolderExists(folder))
        return TRUE;
    // The messages show the root as typed, which the user will recognise, while the check and the
    // creation use the expanded folder. Answering No returns FALSE and creates nothing.
    if (!OSPMessageBoxYesNo(OSPTranslate("The Path Did Not Exist"), "%s",
                            MultipleDatabaseEasyCreationWithPath("The path you specified for the databases directory did not exist.  Did you "
                                     "want to created it?\n\n%s",
                                     root)
                                .GetString()))
        return FALSE;
    if (!OSPCreateFolderPath(folder)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Create Directory"), "%s",
                             MultipleDatabaseEasyCreationWithPath("The specified databases path could not be created!  Please check the path and "
                                      "user permissions and then retry the operation.\n\n%s",
                                      root)
                                 .GetString());
        m_root.SetFocus();
        return FALSE;
    }
    return TRUE;
}

// The row is laid out again after each size change, in addition to the first layout in
// OnInitDialog.
void CPrefPageMultipleDatabase_EasyCreation::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    LayOut();
}

// Only the root field and its browse button are handed over for placing; the other controls keep
// the positions from CreateControls.
void CPrefPageMultipleDatabase_EasyCreation::LayOut()
{
    KeepBrowseRowAtRightEdge(*this, m_root, m_browse, kMultipleDatabaseEasyCreationMargin);
}

void CPrefPageMultipleDatabase_EasyCreation::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Easy Database Creation*"), "");
}
