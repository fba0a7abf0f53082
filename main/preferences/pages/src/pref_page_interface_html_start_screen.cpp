/*
 * Lets the user switch the startup message on or off and name the HTML file it displays.
 * OnInitDialog loads both settings, the check box enables or greys the file controls through
 * OnShowClicked, and the browse button puts a picked path into the edit box. Nothing reaches the
 * configuration until SaveOptions, which stores both values and then returns FALSE if the message
 * is on and the named file does not exist.
 */
#include "preferences/pages/pref_page_interface_html_start_screen.h"
#include "controls/dialog_units.h"
#include "preferences/pages/trimmed_text.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/control_styles.h"
#include "platform/ui/file_dialog.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr UINT kInterfaceHtmlStartScreenBrowsePicture = 133;
constexpr COLORREF kInterfaceHtmlStartScreenButtonTransparent = 0xC0C0C0;

}  // namespace

CPrefPageInterface_HTMLStartScreen::CPrefPageInterface_HTMLStartScreen() : COCTRLPScrollableOptionsDialog(IDD, nullptr)
{
    templateName = "CPrefPageInterface_HTMLStartScreen";
}

CPrefPageInterface_HTMLStartScreen::~CPrefPageInterface_HTMLStartScreen() = default;

void CPrefPageInterface_HTMLStartScreen::CreateControls()
{
    const qm::controls::CDialogUnits units(*this);
    const CRect size = units(0, 0, 330, 40);
    SetWindowPos(nullptr, 0, 0, size.Width(), size.Height(), SWP_NOMOVE | SWP_NOZORDER);
    m_show.Create("Display the startup message dialog*", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                  units(7, 4, 300, 12), this, IDC_SHOW_MESSAGE);
    m_fileLabel.Create("HTML File To Display:", WS_CHILD | WS_VISIBLE, units(7, 23, 80, 10), this, IDC_FILE_LABEL);
    m_file.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, units(90, 21, 210, 13), this,
                  IDC_FILE);
    // Created without a caption, since OnInitDialog gives the button a picture.
    m_browse.Create("", WS_CHILD | WS_VISIBLE | WS_TABSTOP, units(304, 20, 18, 15), this, IDC_BROWSE);
}

BOOL CPrefPageInterface_HTMLStartScreen::OnInitDialog()
{
    COCTRLPScrollableOptionsDialog::OnInitDialog();
    OSPTranslateWindow(this);
    StyleCheckBox(&m_show);
    StyleBoldStatic(&m_fileLabel, FALSE, TRUE);
    StyleFlatBitmapButton(&m_browse, kInterfaceHtmlStartScreenBrowsePicture, kInterfaceHtmlStartScreenButtonTransparent);
    m_show.SetCheck(theConfiguration.m_showHtmlStartScreen ? 1 : 0);
    m_file.SetWindowText(theConfiguration.m_htmlStartScreenFile);
    // Setting the check from code sends no click, so the file controls are brought into line here,
    // after the check has been set.
    OnShowClicked();
    return TRUE;
}

// Only the enabled state changes; the path stays in the edit box and is saved even while the
// message is off.
void CPrefPageInterface_HTMLStartScreen::OnShowClicked()
{
    const BOOL shown = m_show.GetCheck() != 0;
    m_fileLabel.EnableWindow(shown);
    m_file.EnableWindow(shown);
    m_browse.EnableWindow(shown);
}

// Opens the file dialog on the path now in the edit box. Cancelling leaves that text as it was,
// and a picked file replaces it without being stored yet.
void CPrefPageInterface_HTMLStartScreen::OnBrowse()
{
    const CString current = TrimmedText(m_file);
    // The flags make the dialog itself insist on an existing file. A path typed straight into the
    // edit box does not pass through here and is checked on saving.
    CFileDialog dialog(TRUE, nullptr, current, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                       "HTML Files (*.html; *.htm) |*.html;*.htm||", this);
    if (dialog.DoModal() == IDOK)
        m_file.SetWindowText(dialog.GetPathName());
}

BOOL CPrefPageInterface_HTMLStartScreen::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // An automatic check box has already changed its state when the click arrives, so
    // OnShowClicked reads the new one.
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_SHOW_MESSAGE) {
        COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
        OnShowClicked();
        return TRUE;
    }
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == IDC_BROWSE) {
        OnBrowse();
        return TRUE;
    }
    return COCTRLPScrollableOptionsDialog::OnCommand(wParam, lParam);
}

BOOL CPrefPageInterface_HTMLStartScreen::SaveOptions()
{
    // Without a window there is nothing to read or check, so a page that was never opened cannot
    // hold up the saving.
    if (!GetSafeHwnd())
        return TRUE;
    const int show = m_show.GetCheck() ? 1 : 0;
    // The trimmed text is both stored and checked, so a name of nothing but blanks counts as no
    // file.
    const CString file = TrimmedText(m_file);
    // Stored before the check: a refused file stays in the store.
    theConfiguration.Change([&](CProgramConfigurationFields& fields) {
        fields.m_showHtmlStartScreen = show;
        fields.m_htmlStartScreenFile = file;
    });
    // An empty name passes, and so does a missing file while the message is off. Only a checked
    // box together with a name that cannot be found gives the warning and FALSE.
    if (show && !file.IsEmpty() && !OSPFileExists(file)) {
        // The translated text is passed as an argument to "%s", so a percent sign in a translation
        // is not read as a format.
        OSPMessageBoxWarning(OSPTranslate("Invalid Startup Message File Specified"), "%s",
                             OSPTranslate("The specified HTML startup message file does not exist.  Please check the "
                                          "filename and then retry the operation.")
                                 .GetString());
        return FALSE;
    }
    return TRUE;
}

void CPrefPageInterface_HTMLStartScreen::InitHeader(COCTRLPInformationBox* box)
{
    if (box)
        box->SetTexts(OSPTranslate("Startup Message Dialog"), "");
}
