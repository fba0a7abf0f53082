// CHTMLStartScreenDlg: the site's HTML message shown during start-up (for
// instance a notice to the staff); the operator accepts it and goes on, or
// quits the program.
#pragma once

#include "controls/button_with_help.h"
#include "controls/dialog_base.h"
#include "controls/web_browser.h"
#include "utility_ui/control_position_manager.h"

class CHTMLStartScreenDlg : public COCTRLPDialog {
public:
    static constexpr UINT IDD = 281;

    explicit CHTMLStartScreenDlg(CWnd* parent = nullptr);

    BOOL OnInitDialog() override;

    // The HTML file shown; the configured one (path variables expanded)
    // unless set before the run.
    CString file;

    COCTRLPButtonWithHelp& GetAcceptButton() { return m_accept; }
    COCTRLPButtonWithHelp& GetQuitButton() { return m_quit; }
    COCTRLPWebBrowser& GetBrowser() { return m_browser; }

protected:
    void CreateControls() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    COCTRLPButtonWithHelp m_accept, m_quit;
    COWPControlPositionManager m_positions;
    COCTRLPWebBrowser m_browser;
    BOOL m_anchored = FALSE;
};

// The start-up step: with the message switched on and its file present the
// dialog runs; FALSE only when the operator quits.
BOOL RunHtmlStartScreen();
