/*
 * Edits where the fall bin lies, whether captures are saved to it automatically and whether files
 * get extra checks before they are removed from it. OnInitDialog loads the three settings and
 * SaveOptions writes them back, the folder first and the check boxes last. The folder is kept as
 * typed, with its path variables, and expanded for the picker and for the checks on disk. The
 * browse button stays at the right edge when the page is resized.
 */
#include "preferences/pages/pref_page_database_fallbin.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "dicom_client/fall_bin.h"
#include "platform/ui/control_styles.h"
#include "preferences/browse_row_layout.h"
#include "utility_ui/folder_picker.h"
#include "utility/folders.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kDatabaseFallbinBrowsePicture = 133;
constexpr COLORREF kDatabaseFallbinButtonTransparent = 0xC0C0C0;
constexpr int kDatabaseFallbinMargin = 5;

}  // namespace

CPrefPageDatabase_Fallbin::CPrefPageDatabase_Fallbin() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageDatabase_Fallbin";
}

CPrefPageDatabase_Fallbin::~CPrefPageDatabase_Fallbin() = default;

void CPrefPageDatabase_Fallbin::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 52);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
    m_enable.Create("Automatically save images to the fall bin after each capture*", kCheckBox, units(7, 4, 316, 12),
                    this, IDC_ENABLE);
    m_folder.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(17, 19, 280, 13), this,
                    IDC_FOLDER);
    m_browse.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(303, 18, 18, 15), this, IDC_BROWSE);
    m_redundancyChecks.Create("Perform extra redundancy checks on files before removing them from the Fall Bin*",
                              kCheckBox, units(7, 36, 316, 12), this, IDC_REDUNDANCY_CHECKS);
}

BOOL CPrefPageDatabase_Fallbin::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_enable);
    StyleCheckBox(&m_redundancyChecks);
    StyleFlatBitmapButton(&m_browse, kDatabaseFallbinBrowsePicture, kDatabaseFallbinButtonTransparent);
    m_enable.SetCheck(theConfiguration.m_autoSaveToFallBin ? 1 : 0);
    m_folder.SetWindowText(theConfiguration.m_fallBinFolder);
    m_redundancyChecks.SetCheck(theConfiguration.m_fallBinRedundancyChecks ? 1 : 0);
    LayOut();
    return TRUE;
}

void CPrefPageDatabase_Fallbin::OnBrowseFolder()
{
    COSPFolderPicker picker(this);
    // The picker needs a real directory to start from, so variables are expanded first. Choosing a
    // folder replaces the typed text with the picked path; cancelling keeps the text with its
    // variables.
    picker.m_folder = OSPExpandPathVariables(TrimmedText(m_folder));
    picker.m_title = OSPTranslate("Select the target directory where the fall bin should reside");
    if (picker.DoModal() == IDOK)
        m_folder.SetWindowText(picker.m_folder);
}

BOOL CPrefPageDatabase_Fallbin::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BROWSE) {
        OnBrowseFolder();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

// The folder is checked even when automatic saving is switched off. FALSE refuses the page, and
// since the check boxes are stored at the very end, a refusal leaves their settings as they were.
BOOL CPrefPageDatabase_Fallbin::SaveOptions()
{
    if (!GetSafeHwnd())
        return TRUE;
    const CString typed = TrimmedText(m_folder);
    const CString folder = OSPExpandPathVariables(typed);
    // Creation is tried only if the folder is missing, and the message below appears only if that
    // attempt fails too.
    if (!OSPFolderExists(folder) && !OSPCreateFolderPath(folder)) {
        CString text;
        // The message names the expanded folder, so the user sees which directory was really tried
        // and not just the variable.
        text.Format(OSPTranslateFormat("Could not create the fall bin directory '%s'. Please be sure that you have the "
                                       "proper read/write permissions.")
                        .GetString(),
                    folder.GetString());
        OSPMessageBoxWarning(OSPTranslate("Create Directory Warning"), "%s", text.GetString());
        return FALSE;
    }
    // Looks at the disk once more, so a creation that reported success without leaving a usable
    // folder is caught as well.
    if (!OSPFolderExists(folder)) {
        OSPMessageBoxWarning("Invalid Fall Bin Specified", "%s",
                             "You must specify a valid fall bin path before you can accept these options.");
        return FALSE;
    }
    // CheckFallbinFolder takes no argument, so the new folder is put into the configuration before
    // it is called. The typed form is stored to preserve path variables.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_fallBinFolder = typed; });
    // The question is asked only when the check finds problems. Yes accepts the folder regardless
    // and goes on to the check boxes; No refuses the page.
    if (!CheckFallbinFolder() &&
        !OSPMessageBoxYesNo(OSPTranslate("Problems With Specified Fall Bin Directory"), "%s",
                            OSPTranslate("There are problems with the specified Fall Bin directory.  Note that an "
                                         "invalid Fall Bin specification could result in lost images in the event of "
                                         "an abnormal program termination.\n\nDid you want to accept the current "
                                         "settings anyway?")
                                .GetString()))
        return FALSE;
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_autoSaveToFallBin = m_enable.GetCheck() ? 1 : 0;
        fields.m_fallBinRedundancyChecks = m_redundancyChecks.GetCheck() ? 1 : 0;
    });
    return TRUE;
}

// The base class handles the new size first, then the browse row is fitted to it.
void CPrefPageDatabase_Fallbin::OnSize(UINT type, int cx, int cy)
{
    COCTRLPScrollableOptionsDialog::OnSize(type, cx, cy);
    LayOut();
}

// The folder field and its button form the only row that depends on the page width, so the shared
// helper does the whole layout.
void CPrefPageDatabase_Fallbin::LayOut()
{
    KeepBrowseRowAtRightEdge(*this, m_folder, m_browse, kDatabaseFallbinMargin);
}

void CPrefPageDatabase_Fallbin::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Fall Bin"), "");
}
