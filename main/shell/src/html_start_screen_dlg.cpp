#include "shell/html_start_screen_dlg.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/ui/cursor.h"
#include "utility_ui/message_box.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

constexpr const char* kApplicationName = "RIZadiriv";

CString ConfiguredFile()
{
    return OSPExpandPathVariables(theConfiguration.m_htmlStartScreenFile);
}

}  // namespace

CHTMLStartScreenDlg::CHTMLStartScreenDlg(CWnd* parent) : COCTRLPDialog(IDD, parent)
{
    SetTemplateCaption("Startup Message");
}

void CHTMLStartScreenDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_accept.Create("Accept", child, CRect(300, 420, 490, 470), this, IDOK);
    m_quit.Create("Quit", child, CRect(495, 420, 685, 470), this, IDCANCEL);
    SetWindowPos(nullptr, 0, 0, 690, 475, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CHTMLStartScreenDlg::OnInitDialog()
{
    CWaitCursor wait;
    COCTRLPDialog::OnInitDialog();

    const COLORREF face = RGB(0xC0, 0xC0, 0xC0);
    StyleHelpButton(&m_accept, 146, face, nullptr, FALSE, RGB(255, 0, 255));
    m_accept.SetHelpText(OSPTranslate("Accepts and continues running the application."));
    StyleHelpButton(&m_quit, 147, face, nullptr, FALSE, RGB(255, 0, 255));
    m_quit.SetHelpText(OSPTranslate("Quits the application."));

    if (file.IsEmpty())
        file = ConfiguredFile();
    const BOOL shown = m_browser.Create(CRect(0, 0, 10, 10), this, file, COCTRLPWebBrowser::kFile) &&
                       !m_browser.GetShownLocation().IsEmpty();
    if (!shown) {
        OSPMessageBoxInfo(kApplicationName, "%s",
                          OSPTranslate("WARNING! The startup message screen could not be displayed on this "
                                       "computer.  Please be sure that you have the latest version of Internet "
                                       "Explorer on this computer and then retry the operation.")
                              .GetString());
        EndDialog(IDOK);
        return FALSE;
    }
    m_browser.ShowWindow(SW_SHOW);
    m_positions.Add(&m_quit, 0xA0001, 5);
    m_positions.Add(&m_accept, 0x80003, 5, &m_quit);
    m_positions.Add(&m_browser, 0x70000, 5);
    m_positions.Add(&m_browser, 0x8, 5, &m_quit);
    m_anchored = TRUE;
    m_positions.Apply(this);
    CenterWindow();
    return TRUE;
}

void CHTMLStartScreenDlg::OnSize(UINT type, int cx, int cy)
{
    if (type == 0 && cx == 0 && cy == 0)
        return;
    COCTRLPDialog::OnSize(type, cx, cy);
    if (m_anchored)
        m_positions.Apply(this);
}

BOOL RunHtmlStartScreen()
{
    if (!theConfiguration.m_showHtmlStartScreen)
        return TRUE;
    const CString file = ConfiguredFile();
    if (!OSPFileExists(file))
        return TRUE;
    CHTMLStartScreenDlg dialog(nullptr);
    dialog.file = file;
    return dialog.DoModal() == IDOK ? TRUE : FALSE;
}
