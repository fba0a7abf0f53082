/*
 * Offers to create shortcuts to this application and its companion programs. RunShortcutSetUp is
 * the way in: it stops if the user has declined for good or a shortcut is already there, otherwise
 * it asks and, on Yes, calls CreateShortcuts. Searching and creating use the same names and
 * folders, which is what lets a later run find the shortcuts made by an earlier one.
 */
#include "shell/shortcut_setup.h"

#include "configuration/program_configuration.h"
#include "controls/dialog_styling.h"
#include "platform/known_folders.h"
#include "utility/folders_names.h"
#include "utility/last_error.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/shortcuts.h"
#include "utility/translator.h"
#include "utility_ui/window_translation.h"

namespace {

constexpr const char* kName = "RIZadiriv";

// Used for both finding and creating Start menu shortcuts; if the two used different subfolders,
// existing shortcuts would go unnoticed.
CString StartMenuFolder()
{
    CString folder;
    folder.Format("Programs/%s", kName);
    return folder;
}

// All users' folder first, the user's own second.
BOOL CreateInEither(const COSPShellShortcut& shell, const char* target, const char* name, int common, int own,
                    const char* subfolder)
{
    // The second call runs only if the first fails, as it can when the user may not write to the
    // shared folders. One success is enough, so the shortcut is not made twice.
    return shell.CreateShortcut(target, name, common, subfolder) || shell.CreateShortcut(target, name, own, subfolder);
}

}  // namespace

CShortcutPromptDlg::CShortcutPromptDlg(CWnd* parent) : CDialog(IDD, parent)
{
    SetTemplateCaption("Setup Application Shortcuts?");
}

void CShortcutPromptDlg::CreateControls()
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    m_question.Create("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 470, 60), this, IDC_QUESTION);
    m_yes.Create("Yes, create the shortcuts", child, CRect(10, 70, 470, 130), this, IDOK);
    m_no.Create("No, do not create shortcuts", child, CRect(10, 136, 470, 196), this, IDCANCEL);
    m_doNotAsk.Create("Do not display this message again", child | BS_AUTOCHECKBOX, CRect(10, 204, 470, 226), this,
                      IDC_DO_NOT_ASK);
    SetWindowPos(nullptr, 0, 0, 480, 236, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL CShortcutPromptDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    OSPTranslateWindow(this);
    const COLORREF face = RGB(0xC0, 0xC0, 0xC0);
    StyleHelpButton(&m_yes, 146, face, nullptr, FALSE, RGB(255, 0, 255));
    m_yes.SetHelpText(OSPTranslate("Creates local shortcuts to this application on the Desktop and the Start menu."));
    StyleHelpButton(&m_no, 147, face, nullptr, FALSE, RGB(255, 0, 255));
    m_no.SetHelpText(OSPTranslate("Continues without creating any shortcuts."));
    StyleTitleStatic(&m_question, FALSE, FALSE, 0);
    CString question;
    question.Format(OSPTranslate("Did you want to create shortcuts to the %s application on this computer?"), kName);
    m_question.SetTextNow(question);
    CenterWindow();
    ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}

// The tick box is read before the dialog ends, while the control still exists. OnCancel does the
// same, because No is also an answer that can be remembered.
void CShortcutPromptDlg::OnOK()
{
    doNotAskAgain = m_doNotAsk.GetCheck() == BST_CHECKED ? 1 : 0;
    EndDialog(IDOK);
}

void CShortcutPromptDlg::OnCancel()
{
    doNotAskAgain = m_doNotAsk.GetCheck() == BST_CHECKED ? 1 : 0;
    EndDialog(IDCANCEL);
}

CString GetShortcutTarget()
{
    return OSPGetApplicationFolder() + "/" + OSPGetApplicationFileName();
}

// One shortcut in any of the four places is enough, whether on the Desktop or in the Start menu,
// for all users or just this one.
BOOL ShortcutsExist()
{
    const COSPShellShortcut shell;
    const CString menu = StartMenuFolder();
    return shell.ShortcutExists(kName, CSIDL_COMMON_DESKTOPDIRECTORY, nullptr) ||
           shell.ShortcutExists(kName, CSIDL_DESKTOPDIRECTORY, nullptr) ||
           shell.ShortcutExists(kName, CSIDL_COMMON_STARTMENU, menu) ||
           shell.ShortcutExists(kName, CSIDL_STARTMENU, menu);
}

// Creates the Desktop shortcut, then the Start menu one, then those of the companions. The first
// failure is reported and ends the run; shortcuts made before it stay in place.
BOOL CreateShortcuts()
{
    const COSPShellShortcut shell;
    const CString target = GetShortcutTarget();
    const CString menu = StartMenuFolder();
    // Shows the last error and returns FALSE, so a failed step can report and leave in one
    // statement.
    auto report = [] {
        OSPMessageBoxWarning(OSPTranslate("Create Local Shortcuts"), "%s", OSPLastError.GetString());
        return FALSE;
    };
    if (!CreateInEither(shell, target, kName, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_DESKTOPDIRECTORY, nullptr))
        return report();
    if (!CreateInEither(shell, target, kName, CSIDL_COMMON_STARTMENU, CSIDL_STARTMENU, menu))
        return report();
    // The companion programs lie beside the executable; those not installed are skipped.
    for (const char* companion : {"Tagbook", "Stagewright", "Framewright"}) {
        const CString path = OSPGetApplicationFolder() + "/" + companion;
        // A missing companion is no failure: if only Stagewright is installed, the other two are
        // passed over and the result is still TRUE.
        if (!OSPFileExists(path))
            continue;
        if (!CreateInEither(shell, path, companion, CSIDL_COMMON_STARTMENU, CSIDL_STARTMENU, menu))
            return report();
    }
    return TRUE;
}

void RunShortcutSetUp()
{
    if (theConfiguration.m_doNotPromptForShortcuts || ShortcutsExist())
        return;
    CShortcutPromptDlg prompt;
    // The tick box is stored only after No. After Yes, the shortcuts themselves keep the question
    // from coming back, because ShortcutsExist finds them on the next run.
    if (prompt.DoModal() == IDCANCEL) {
        const int doNotAsk = prompt.doNotAskAgain;
        theConfiguration.Change([doNotAsk](CProgramConfigurationFields& f) { f.m_doNotPromptForShortcuts = doNotAsk; });
        return;
    }
    CreateShortcuts();
}
