// The first-run offer of shortcuts: the main program's "RIZadiriv" on the
// desktop and in "Programs/RIZadiriv" of the start menu (all users where
// that can be written, else the user's own), and the companion programs
// found beside the executable. Shortcuts are freedesktop desktop entries
// (utility/shortcuts.h).
#pragma once

#include "controls/button_with_help.h"
#include "controls/color_static.h"
#include "platform/ui/button.h"
#include "platform/ui/dialog.h"

class CShortcutPromptDlg : public CDialog {
public:
    static constexpr UINT IDD = 176;
    static constexpr UINT IDC_QUESTION = 1160;
    static constexpr UINT IDC_DO_NOT_ASK = 1113;

    explicit CShortcutPromptDlg(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    int doNotAskAgain = 0;

    COCTRLPButtonWithHelp& GetYesButton() { return m_yes; }
    COCTRLPButtonWithHelp& GetNoButton() { return m_no; }
    CButton& GetDoNotAskBox() { return m_doNotAsk; }

protected:
    void CreateControls() override;

private:
    COCTRLPColorStatic m_question;
    COCTRLPButtonWithHelp m_yes, m_no;
    CButton m_doNotAsk;
};

// The program file the shortcuts start.
CString GetShortcutTarget();
BOOL ShortcutsExist();
// Every shortcut; the first step that fails in both folders is reported
// ("Create Local Shortcuts") and ends the creation.
BOOL CreateShortcuts();
// The start-up step: asks unless shortcuts exist or the operator said not to.
void RunShortcutSetUp();
