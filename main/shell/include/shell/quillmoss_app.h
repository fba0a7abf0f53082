// CQuillmossKRMApp: the program's application object. InitInstance runs the
// whole timed start-up sequence on the user-interface thread (shared library,
// configuration, language, lists and definitions, extension slots, initial
// set-up, the ten local databases, start-up rights and login) and then the
// main dialog, whose modal loop is the program's only loop; it always
// returns FALSE, and the caller ends the process.
//
// Steps that belong to subsystems not in this program yet are slots
// (shell/startup_steps.h): they keep their place and label and do nothing.
#pragma once

#include <functional>
#include <memory>

#include "Ko/Initialize.h"
#include "platform/afx.h"
#include "shell/command_hand_over.h"
#include "utility_ui/single_instance.h"

class CQuillmossKRMDlg;

namespace qm::shell {
class CStartupTimingLog;
}

class CQuillmossKRMApp {
public:
    // How the last InitInstance ended.
    enum class Outcome {
        NotRun,
        HandedOver,        // another instance took the command line
        HandOverIncomplete,  // another instance runs, but not every command reached it
        StoppedAtStartup,  // a step ended the start-up
        MainDialogClosed,  // the main dialog ran and was closed
    };

    CQuillmossKRMApp();
    ~CQuillmossKRMApp();
    CQuillmossKRMApp(const CQuillmossKRMApp&) = delete;
    CQuillmossKRMApp& operator=(const CQuillmossKRMApp&) = delete;

    BOOL InitInstance();
    // Every real input message comes here first while InitInstance runs:
    // the capture extension registered for window messages sees it before
    // any window; TRUE when that extension handled it.
    BOOL PreTranslateMessage(MSG* message);
    int ExitInstance();

    void InitBackgrounds();
    BOOL RunInitialSetup();
    BOOL CleanUpProgramDataFolder();
    BOOL ShowHtmlStartScreen();
    BOOL CheckFallbinFolder();

    Outcome GetOutcome() const { return m_outcome; }
    // The exit code of the process: 0 after the main dialog or a hand-over,
    // kHandOverIncompleteExitCode when a command could not be handed over,
    // 1 when start-up ended.
    static constexpr int kHandOverIncompleteExitCode = 2;
    int GetExitCode() const;
    // The last step that ran (for tests and the log).
    int GetLastStep() const { return m_lastStep; }

    // Replaces the modal run of the main dialog (tests drive the dialog
    // themselves); the dialog is made and destroyed as usual.
    using MainDialogRunner = std::function<INT_PTR(CQuillmossKRMDlg& dialog)>;
    static void SetMainDialogRunner(MainDialogRunner runner);
    // The capture extensions' look at window messages, installed by the
    // program (the shell cannot reach the extension manager); none: every
    // message goes on to the windows.
    using ExtensionMessageFilter = std::function<BOOL(MSG* message)>;
    static void SetExtensionMessageFilter(ExtensionMessageFilter filter);

    const Ko::IniToken& GetInitializationToken() const { return m_token; }
    // The single-instance guard; the main window registers itself there.
    COSPSingleInstance& GetInstanceGuard() { return m_guard; }

private:
    BOOL RunSequence(qm::shell::CStartupTimingLog& log);
    BOOL CheckImageDatabaseFolder();
    BOOL RunMainDialog(qm::shell::CStartupTimingLog& log);

    Ko::IniToken m_token;
    COSPSingleInstance m_guard;
    // Takes second starts' commands until the main window does.
    std::unique_ptr<CStartupCommandWindow> m_startupCommands;
    Outcome m_outcome = Outcome::NotRun;
    int m_lastStep = 0;
};

// The program's application object.
CQuillmossKRMApp& theApp();

// The initial set-up dialog in database mode; TRUE for OK. The directory
// validation reaches it through the configuration's apply hooks.
BOOL ConfirmDatabaseSetup();
