/*
 * Sets whether cleared images are moved out of the database, which ones, how and to what folder.
 * OnInitDialog loads the configuration, and UpdateControls enables the details according to the
 * check box and the engine chosen on another page, with Refresh as the way in when that choice
 * changes. While clearing is enabled, SaveOptions takes the target folder through a series of
 * questions and may create it; a FALSE result means that the user has to correct something or
 * declined. OnSize and OnInitDialog share LayOut for the browse row.
 */
#include "preferences/pages/pref_page_database_clearing.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "preferences/browse_row_layout.h"
#include "preferences/network_folder.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "utility_ui/folder_picker.h"
#include "utility/folders.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kBrowsePicture = 133;
constexpr COLORREF kButtonTransparent = 0xC0C0C0;
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr int kMargin = 5;

// One row of a two-line combo box: the title, an explanation and the number kept in the
// configuration. That number travels with the row as item data, so rows can be reordered without
// changing saved settings, but the values must stay as they are.
struct Choice {
    const char* title;
    const char* text;
    DWORD value;
};

const Choice kSelections[] = {
    {"Move all images", "This option moves all images to the target directory regardless of their forwarded status.",
     0},
    {"Move only images that have been forwarded",
     "This option only moves those images that have been successfully forwarded to another database / PACs server.", 1},
};

const Choice kMoveModes[] = {
    {"Move image files only", "This option moves single image files to the specified target directory.", 0},
    {"Move as a complete database",
     "This option creates new databases in the specified target directory that contains the images that are cleared "
     "from the database.  Each time database cleaning is done a new database directory is created in the target "
     "path. ",
     1},
};

// The array is taken by reference so that its length N is deduced and the loop covers each row of
// either table.
template <size_t N>
void Fill(COCTRLP2StringComboBox& combo, const Choice (&choices)[N], int stored)
{
    // Old rows are removed first, so filling the box a second time does not double them.
    combo.ResetContent();
    combo.SetStacked(TRUE);
    for (const Choice& choice : choices) {
        const int index = combo.AddItem(OSPTranslate(choice.title), OSPTranslate(choice.text));
        combo.SetItemData64(index, choice.value, 0);
    }
    // The row is found by its value and not by its position. A stored -1 turns into 4294967295 as
    // a DWORD, which neither table contains.
    combo.SelectItemData64(static_cast<DWORD>(stored), 0);
}

// Puts the path into a translated message that must contain exactly one %s. Callers pass the
// result on as an argument of "%s", because a folder name may itself contain a percent sign.
CString WithPath(const char* format, const CString& path)
{
    CString text;
    text.Format(OSPTranslateFormat(format).GetString(), path.GetString());
    return text;
}

}  // namespace

CPrefPageDatabase_DatabaseClearing::CPrefPageDatabase_DatabaseClearing() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDatabase_DatabaseClearing";
}

CPrefPageDatabase_DatabaseClearing::~CPrefPageDatabase_DatabaseClearing() = default;

void CPrefPageDatabase_DatabaseClearing::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 112);
    // Only the size takes effect, as SWP_NOMOVE ignores the zeros. The note ends at 90 + 18 = 108
    // units of the 112, so a further row needs a greater height here.
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kList = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
    m_enable.Create("Enable database clearing*", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                    units(7, 4, 316, 12), this, IDC_ENABLE);
    m_selectionLabel.Create("What images should be moved?", WS_CHILD | WS_VISIBLE, units(17, 22, 130, 10), this,
                            IDC_SELECTION_LABEL);
    m_selection.Create(kList, units(150, 20, 173, 80), this, IDC_SELECTION);
    m_moveModeLabel.Create("How should the images be moved", WS_CHILD | WS_VISIBLE, units(17, 40, 130, 10), this,
                           IDC_MOVE_MODE_LABEL);
    m_moveMode.Create(kList, units(150, 38, 173, 80), this, IDC_MOVE_MODE);
    m_targetLabel.Create("Target copy to directory:", WS_CHILD | WS_VISIBLE, units(17, 58, 130, 10), this,
                         IDC_TARGET_LABEL);
    m_target.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(17, 70, 280, 13), this,
                    IDC_TARGET);
    m_browse.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(303, 69, 18, 15), this, IDC_BROWSE);
    m_note.Create("NOTE: These options are disabled when SQL database support is selected. ", WS_CHILD | WS_VISIBLE,
                  units(7, 90, 316, 18), this, IDC_NOTE);
}

BOOL CPrefPageDatabase_DatabaseClearing::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_enable);
    for (COCTRLPColorStatic* label : {&m_selectionLabel, &m_moveModeLabel, &m_targetLabel})
        StyleBoldStatic(label, FALSE, TRUE);
    StyleNormalStatic(&m_note, FALSE, FALSE);
    m_note.SetColorAndWeight(kNavy, FALSE);
    StyleFlatBitmapButton(&m_browse, kBrowsePicture, kButtonTransparent);
    // The check box must be set before UpdateControls, which reads it to decide whether the other
    // controls are enabled.
    m_enable.SetCheck(theConfiguration.m_enableDatabaseClearing ? 1 : 0);
    m_target.SetWindowText(theConfiguration.m_databaseClearingText);
    UpdateControls();
    Fill(m_selection, kSelections, theConfiguration.m_databaseClearingOption1);
    Fill(m_moveMode, kMoveModes, theConfiguration.m_databaseClearingOption2);
    LayOut();
    return TRUE;
}

void CPrefPageDatabase_DatabaseClearing::UpdateControls()
{
    // The answer comes from the engine page and not from this page's own state, so it has to be
    // asked for again each time that choice may have changed.
    const BOOL own = IsOwnEngineSelectedOnEnginePage(this);
    m_note.EnableWindow(own);
    // Both conditions are needed: with another engine selected the details stay disabled even when
    // the box is ticked.
    const BOOL enabled = own && m_enable.GetCheck() != 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_selectionLabel, &m_selection, &m_moveModeLabel, &m_moveMode,
                                                      &m_targetLabel, &m_target, &m_browse})
        control->EnableWindow(enabled);
}

BOOL CPrefPageDatabase_DatabaseClearing::Refresh()
{
    // Refresh can be called before this page has been opened; there are no controls to update
    // then, and the state is worked out in OnInitDialog.
    if (m_enable.GetSafeHwnd())
        UpdateControls();
    return TRUE;
}

void CPrefPageDatabase_DatabaseClearing::OnBrowseTarget()
{
    COSPFolderPicker picker(this);
    // The picker starts from the folder already typed, and the field changes only on OK, so
    // cancelling keeps the user's text.
    picker.m_folder = TrimmedText(m_target);
    picker.m_title = OSPTranslate("Select the target directory where the images are to be dumped");
    if (picker.DoModal() == IDOK)
        m_target.SetWindowText(picker.m_folder);
}

BOOL CPrefPageDatabase_DatabaseClearing::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_ENABLE) {
        // The base class gets the click first, then the dependent controls follow the new state of
        // the box.
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        UpdateControls();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BROWSE) {
        OnBrowseTarget();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageDatabase_DatabaseClearing::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const int enabled = m_enable.GetCheck() ? 1 : 0;
    // The path is trimmed before any test, so a field holding only spaces counts as empty below.
    const CString path = TrimmedText(m_target);
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_enableDatabaseClearing = enabled;
        fields.m_databaseClearingText = path;
    });
    // The folder is examined only while clearing is enabled; with the box off, an empty or
    // unreachable path raises no question.
    if (enabled) {
        if (path.IsEmpty()) {
            OSPMessageBoxWarning(OSPTranslate("Invalid Path Specified"), "%s",
                                 OSPTranslate("You have enabled database clearing but have not specified a target "
                                              "path.  Please specify a root path for the dump directory and then "
                                              "retry the operation.")
                                     .GetString());
            m_target.SetFocus();
            return FALSE;
        }
        // This is a question and not a refusal: a local or mapped folder is accepted if the user
        // says yes. The && asks only when the path is not a network one.
        if (!IsNetworkFolder(path) &&
            !OSPMessageBoxYesNo(OSPTranslate("Non-Network Path Specified"), "%s",
                                WithPath("The path you specified is a mapped or local drive.  For best results you "
                                         "should use a UNC network path specification.  Did you want to use the "
                                         "specified directory anyway?\n\n%s",
                                         path)
                                    .GetString()))
            return FALSE;
        // An existing folder passes silently. For a missing one the user is asked before anything
        // is created on disk, and a no ends the save with FALSE.
        if (!OSPFolderExists(path)) {
            if (!OSPMessageBoxYesNo(OSPTranslate("The Path Did Not Exist"), "%s",
                                    WithPath("The path you specified for the target directory did not exist.  Did you "
                                             "want to created it?\n\n%s",
                                             path)
                                        .GetString()))
                return FALSE;
            // Creation can fail even after a yes, for example for lack of permission, so the focus
            // returns to the path for another try.
            if (!OSPCreateFolderPath(path)) {
                OSPMessageBoxWarning(OSPTranslate("Unable To Create Directory"), "%s",
                                     WithPath("The specified databases path could not be created!  Please check the "
                                              "path and user permissions and then retry the operation.\n\n%s",
                                              path)
                                         .GetString());
                m_target.SetFocus();
                return FALSE;
            }
        }
    }
    // What is saved is the number attached to the chosen row, the same one that Fill looks up when
    // the page opens again.
    const int selection = static_cast<int>(m_selection.GetSelectedItemData64(1, 0));
    const int moveMode = static_cast<int>(m_moveMode.GetSelectedItemData64(0, 0));
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_databaseClearingOption1 = selection;
        fields.m_databaseClearingOption2 = moveMode;
    });
    return TRUE;
}

void CPrefPageDatabase_DatabaseClearing::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    LayOut();
}

void CPrefPageDatabase_DatabaseClearing::LayOut()
{
    // The browse button is kept kMargin from the right edge, and the path field is laid out along
    // with it. This has to run on every size change as well as at the start.
    KeepBrowseRowAtRightEdge(*this, m_target, m_browse, kMargin);
}

void CPrefPageDatabase_DatabaseClearing::InitHeader(COCTRLPInformationBox* box)
{
    // The box is optional, and a null pointer means there is no header to fill.
    if (box)
        box->SetTexts(OSPTranslate("Database Clearing*"), "");
}
