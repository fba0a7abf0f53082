/*
 * Drives the program from start to exit. InitInstance sets up the application and hooks,
 * RunSequence works through the numbered start-up steps, mounts the databases and signs the user
 * in, and RunMainDialog shows the main dialog. A step that returns FALSE ends the start, with
 * m_lastStep telling where and m_outcome deciding the exit code. Later steps rely on earlier ones:
 * the configuration must be loaded before the server lists, and the database folder settled before
 * mounting. ExitInstance then takes things down in a fixed order.
 */
#include "shell/quillmoss_app.h"
#include "shell/html_start_screen_dlg.h"
#include "shell/select_database_dlg.h"

#include <vector>

#include "configuration/apply_hooks.h"
#include "configuration/data_sources.h"
#include "configuration/default_records.h"
#include "configuration/program_configuration.h"
#include "configuration/site_defaults.h"
#include "configuration/teeth_selection_settings.h"
#include "controls/on_the_fly_dialog.h"
#include "controls/teeth_definition.h"
#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_send_queue.h"
#include "databases/calibrations_database.h"
#include "databases/doctors_database.h"
#include "databases/failed_store_queue.h"
#include "databases/groups.h"
#include "databases/image_database.h"
#include "databases/initial_setup_dlg.h"
#include "databases/patient_extra_info_database.h"
#include "databases/patients_database.h"
#include "databases/permissions.h"
#include "databases/sign_in_folder_change.h"
#include "databases/to_store_queue.h"
#include "databases/users.h"
#include "databases/worklist_database.h"
#include "dicom_adapters/current_study_context.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/uid_generation.h"
#include "shell/uid_server_settings.h"
#include "dicom_client/association_setup.h"
#include "dicom_client/fall_bin.h"
#include "dicom_client/print_server_list.h"
#include "dicom_client/server_list.h"
#include "dicom_client/storage_server_list.h"
#include "platform/ui/application_message_filter.h"
#include "platform/ui/ui_application.h"
#include "shell/application_command_line.h"
#include "shell/command_hand_over.h"
#include "shell/other_applications.h"
#include "shell/program_data_cleanup.h"
#include "shell/program_globals.h"
#include "shell/quillmoss_dlg.h"
#include "shell/shell_image_store.h"
#include "shell/shortcut_setup.h"
#include "shell/startup_steps.h"
#include "shell/startup_timing_log.h"
#include "shell/study_descriptions.h"
#include "shell/version_checker.h"
#include "utility/application_locations.h"
#include "utility_ui/background_bitmaps.h"
#include "utility_ui/background_set.h"
#include "utility/folders.h"
#include "utility/folders_names.h"
#include "utility_ui/message_box.h"
#include "utility/ole_date.h"
#include "utility/path_variables.h"
#include "utility/paths_status.h"
#include "utility/status_model.h"
#include "utility_ui/status_window_display.h"
#include "utility/temp_files.h"
#include "utility/translator.h"

namespace {

// Empty until SetMainDialogRunner is called; RunMainDialog then shows the dialog itself.
CQuillmossKRMApp::MainDialogRunner& Runner()
{
    static CQuillmossKRMApp::MainDialogRunner runner;
    return runner;
}

// Adds a slash only where one is lacking: "/data" and "/data/" with "x" both give "/data/x". An
// empty folder gives the bare name, a relative path.
CString Joined(const CString& folder, const char* name)
{
    CString path = folder;
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '/')
        path += "/";
    path += name;
    return path;
}

// With directory integration and start-up restricted to groups, a user
// outside them starts only through the administrator's sign-in.
BOOL CheckDirectoryStartPermission()
{
    if (!theConfiguration.m_activeDirectory || !theConfiguration.m_restrictStartupToGroups)
        return TRUE;
    if (CheckStartPermission(TRUE))
        return TRUE;
    OSPMessageBoxWarning(OSPTranslate("Startup Permissions Required").GetString(), "%s",
                         OSPTranslate("You do not have the proper permissions in order to start this application.  "
                                      "Please have a user with the required AD group start this application or enter "
                                      "a valid password for the Admin account for this software.")
                             .GetString());
    // The administrator's sign-in is the only way on from here. When it fails too, the logout
    // leaves nobody signed in before the start is refused.
    if (AdministratorStartupOverride())
        return TRUE;
    theUsers.Logout();
    return FALSE;
}

// Both paths are asked from theConfiguration on each call, so step 20 can call this again once the
// user has picked another database.
void LoadServerDefinitions()
{
    theDicomServers().Load(theConfiguration.GetDicomServersFilePath());
    theDicomPrintServers().Load(theConfiguration.GetDicomPrintServersFilePath());
}

void SetDicomLog(bool open, const char* folder, const char* fileName)
{
    CKoDicomLogging& log = theDicomCommunicationLog();
    // An open log is closed first, so a changed folder or name takes effect. With open false that
    // is all that happens, and the other arguments are not used.
    if (log.IsOpen())
        log.Close();
    if (open) {
        log.OpenFile(folder, fileName);
        log.SetFlushEachLine(TRUE);
    }
}

void ReloadTeethDefinitions(const char* path) { theTeethDefinition().Load(path); }

// One entry of the mounting list; the label goes to the timing log once mount has run.
struct MountStep {
    const char* label;
    std::function<void()> mount;
};

// The ten local databases in their opening order.
const std::vector<MountStep>& MountSteps()
{
    static const std::vector<MountStep> steps = {
        {"KRM Database mount", [] { theImageDatabase.MountDefault(); }},
        {"KRM Patient Database mount", [] { thePatientsDatabase.Open(); }},
        {"KRM Worklist Database mount", [] { theWorklistDatabase.OpenDefault(); }},
        {"KRM Calibrations Database mount", [] { theCalibrationsDatabase.Open(); }},
        {"KRM ToStore Database mount", [] { theToStoreDatabase.Open(); }},
        {"KRM Failed Store Database mount", [] { theFailedStoresDatabase.Open(); }},
        {"KRM Doctors Database mount", [] { theDoctorsDatabase.Open(); }},
        {"KRM Extra Patient Info mount", [] { thePatientExtraInfoDatabase.Mount(); }},
        {"KRM User Database mount", [] { theUsers.OpenAtStartup(); }},
        {"KRM Group Database mount", [] { theGroups.Open(); }},
    };
    return steps;
}

// The log is null when the configuration hook reopens the databases after start-up. No mount
// reports its result here, so RunSequence looks at theUsers itself afterwards.
void MountDatabases(qm::shell::CStartupTimingLog* log)
{
    for (const MountStep& step : MountSteps()) {
        step.mount();
        if (log)
            log->Step(step.label);
    }
    // With the image database, the patients database and the transfer
    // queues open: what a killed run left half-done is finished or undone
    // before anyone sees the images.
    theImageDatabase.FinishInterruptedWork(qm::shell::ShellImageStore());
}

// The initial set-up dialog (first-run or database mode); TRUE for OK.
BOOL RunInitialSetupDialog(BOOL databaseMode, BOOL& shown)
{
    CInitialSettupDlg dialog(nullptr, databaseMode);
    const INT_PTR result = dialog.DoModal();
    // As in MFC, -1 stands for a dialog that could not be created, which is something other than
    // the user cancelling.
    shown = result != -1;
    return result == IDOK;
}

// The global function is called from here because inside the class the name CheckFallbinFolder
// means the member, which would then call itself.
BOOL RunFallbinFolderCheck() { return ::CheckFallbinFolder(); }

// Gives the configuration code a way to act on the program's lists, logs and databases when
// settings change. InitInstance installs the hooks before RunSequence, since the folder validation
// in step 41 may already need them.
void InstallConfigurationHooks()
{
    CConfigurationApplyHooks& hooks = GetConfigurationApplyHooks();
    hooks.reloadServerLists = [](const char* serversPath, const char*) { theDicomServers().Load(serversPath); };
    hooks.reopenDatabases = [] { MountDatabases(nullptr); };
    hooks.clearStorageServers = [] { theStorageServerList().Clear(); };
    hooks.setDicomLog = SetDicomLog;
    hooks.reloadTeethDefinitions = ReloadTeethDefinitions;
    hooks.confirmDatabaseSetup = [] { return ConfirmDatabaseSetup() != FALSE; };
}

}  // namespace

CQuillmossKRMApp& theApp()
{
    static CQuillmossKRMApp app;
    return app;
}

namespace {

CQuillmossKRMApp::ExtensionMessageFilter& ExtensionFilter()
{
    static CQuillmossKRMApp::ExtensionMessageFilter filter;
    return filter;
}

}  // namespace

CQuillmossKRMApp::CQuillmossKRMApp() = default;

// The installed filter is a lambda that holds this, so it must not outlive the object.
CQuillmossKRMApp::~CQuillmossKRMApp() { qm::platform::ui::SetApplicationMessageFilter(nullptr); }

void CQuillmossKRMApp::SetMainDialogRunner(MainDialogRunner runner) { Runner() = std::move(runner); }

void CQuillmossKRMApp::SetExtensionMessageFilter(ExtensionMessageFilter filter)
{
    ExtensionFilter() = std::move(filter);
}

BOOL CQuillmossKRMApp::PreTranslateMessage(MSG* message)
{
    // A copy: the extension may be unloaded (and the filter replaced) while
    // it handles the message.
    const ExtensionMessageFilter filter = ExtensionFilter();
    // An empty filter lets the message through to normal handling.
    return filter && filter(message) ? TRUE : FALSE;
}

// Closing the main dialog and handing the command to another instance both count as success and
// give 0. An incomplete hand-over has its own code, and every other outcome, such as a start that
// was stopped, gives 1.
int CQuillmossKRMApp::GetExitCode() const
{
    if (m_outcome == Outcome::HandOverIncomplete)
        return kHandOverIncompleteExitCode;
    return m_outcome == Outcome::MainDialogClosed || m_outcome == Outcome::HandedOver ? 0 : 1;
}

int CQuillmossKRMApp::ExitInstance()
{
    // The audit server's client owns a window: left to the program-wide
    // object's destructor, it would be destroyed after the windowing system
    // is gone, and the program would crash on its way out.
    theAuditTrail.Stop();
    // From here on no message may reach this object or an extension.
    qm::platform::ui::SetApplicationMessageFilter(nullptr);
    m_guard.Release();
    return GetExitCode();
}

void CQuillmossKRMApp::InitBackgrounds()
{
    COSPBackgroundSet& set = OSPGetBackgroundSet();
    // Shared by the three picture backgrounds. The white colour is set before the picture is
    // tried, so the early return for a missing picture leaves a finished background.
    auto positioned = [&](int id, UINT bitmap, int alignment, int anchor) {
        COSPBackground* background = set.Add(id, 0);
        if (!background)
            return;
        background->SetColor(RGB(255, 255, 255));
        // Without its picture the background stays plain white.
        if (OSPGetBitmapManager().Load(bitmap) < 0) {
            background->SetSolid();
            return;
        }
        background->SetBitmap(bitmap);
        background->SetPositioned(alignment);
        background->SetStretch(FALSE);
        background->SetAnchor(anchor);
    };
    positioned(3, 136, 17, OSP_ANCHOR_TOP_LEVEL);
    set.AddColor(1, 0, RGB(255, 255, 255));
    set.AddColor(2, 0, RGB(55, 138, 219));
    positioned(4, 13062, 0, OSP_ANCHOR_SELF);
    positioned(5, 13079, 0, OSP_ANCHOR_SELF);
}

// Returns FALSE to stop the start. Once the set-up is marked as done it does nothing.
BOOL CQuillmossKRMApp::RunInitialSetup()
{
    if (theConfiguration.m_initialSetupDone)
        return TRUE;
    // The site defaults may mark the set-up as done themselves, hence the second test: such an
    // installation never shows the dialog.
    ApplySiteDefaults(theConfiguration);
    if (theConfiguration.m_initialSetupDone)
        return TRUE;
    BOOL shown = FALSE;
    if (!RunInitialSetupDialog(FALSE, shown))
        return FALSE;
    if (!shown)
        return TRUE;  // nothing was confirmed: the next start asks again
    // Saved at once, so the answer is kept even if a later step ends the start.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_initialSetupDone = 1; });
    theConfiguration.Save();
    return TRUE;
}

// Returns TRUE when a clean-up ran. The caller goes on either way.
BOOL CQuillmossKRMApp::CleanUpProgramDataFolder()
{
    const double now = OSPOleDateNow();
    // Due once seven days lie between the two times in either direction, so a clock set far back
    // triggers a clean-up instead of putting it off.
    if (!theConfiguration.m_weeklyCleanUp || !qm::shell::IsProgramDataCleanupDue(theConfiguration.m_lastCleanUpTime, now))
        return FALSE;
    qm::shell::ProgramDataCleanup cleanup;
    cleanup.folder = OSPGetMakerDataSubfolder("QuillmossKRM");
    cleanup.fallbinFolder = OSPExpandPathVariables(theConfiguration.m_fallBinFolder);
    // Folders the user has configured may lie inside the program data folder. They are listed with
    // path variables expanded, because the clean-up compares real paths.
    cleanup.keptFolders = {theConfiguration.GetRootFolder(), theConfiguration.GetDatabaseFolder(TRUE),
                           OSPExpandPathVariables(theConfiguration.m_supplementalDatabaseFolder)};
    for (INT_PTR i = 0; i < theConfiguration.m_additionalDatabaseFolders.GetSize(); ++i)
        cleanup.keptFolders.push_back(OSPExpandPathVariables(theConfiguration.m_additionalDatabaseFolders[i]));
    qm::shell::CleanUpProgramData(cleanup);
    // Seconds kept, milliseconds dropped.
    const double stamp = static_cast<double>(static_cast<long long>(now * 86400.0 + (now < 0 ? -0.5 : 0.5))) / 86400.0;
    // The cast cuts toward zero, so the half added with the sign of now rounds to the nearest
    // second: 2.00001 days are 172800.864 seconds and are kept as 172801 seconds.
    theConfiguration.Change([stamp](CProgramConfigurationFields& fields) { fields.m_lastCleanUpTime = stamp; });
    return TRUE;
}

BOOL CQuillmossKRMApp::ShowHtmlStartScreen()
{
    return RunHtmlStartScreen();
}

// Only warns. RunSequence ignores the result, so a bad Fall Bin folder does not stop the start.
BOOL CQuillmossKRMApp::CheckFallbinFolder()
{
    const BOOL good = RunFallbinFolderCheck();
    if (!good)
        OSPMessageBoxWarning(OSPTranslate("Problems With Specified Fall Bin Directory"), "%s",
                             OSPTranslate("There are problems with the specified Fall Bin directory.  Note that an "
                                          "invalid Fall Bin specification could result in lost images in the event of "
                                          "an abnormal program termination.  Please check the Fall Bin settings in the "
                                          "application Preferences.")
                                 .GetString());
    return good;
}

// Runs as the last step before mounting, while the folder can still be changed. FALSE closes the
// program.
BOOL CQuillmossKRMApp::CheckImageDatabaseFolder()
{
    const CString configured = theConfiguration.GetDatabaseFolder(FALSE);
    const CString expanded = theConfiguration.GetDatabaseFolder(TRUE);
    if (KRMDatabaseExists(expanded))
        return TRUE;
    // The default folder is taken as it is: a first start creates the databases there.
    const CString defaultFolder = Joined(theConfiguration.GetRootFolder(), "Databases");
    // The comparison ignores case, so a default folder typed in other capitals raises no question.
    if (expanded.CompareNoCase(defaultFolder) == 0)
        return TRUE;
    CString text;
    text.Format(OSPTranslate("The specified target path '%s' did not contain a valid KRM Image Database.  What did you "
                             "want to do?"),
                configured.GetString());
    // The numbers 100 to 102 are the results the loop below tests for.
    const std::vector<COCTRLPOnTheFlyDialog::ButtonEntry> buttons = {
        {OSPTranslate("Use the default database"), 100, 0, RGB(255, 0, 255)},
        {OSPTranslate("Create a new database in the target location"), 101, 0, RGB(255, 0, 255)},
        {OSPTranslate("Cancel and close the program"), 102, 0, RGB(255, 0, 255)},
    };
    for (;;) {
        const int chosen = COCTRLPOnTheFlyDialog::ShowButtonChoice(
            nullptr, OSPTranslate("Invalid Database Path Specified"), text, 0, RGB(255, 0, 255), CRect(0, 0, 400, 100),
            100, buttons);
        if (chosen == 102)
            return FALSE;
        // Creating in the target location (101) needs no change here: the configured folder stays,
        // and the mounting that follows works on it.
        if (chosen != 100)
            return TRUE;
        // The folder without an image database may still hold the users
        // database: the default one is used only with it, else the choice is
        // offered again.
        if (KRMFolderChangeKeepsSignIn(defaultFolder, theConfiguration.m_supplementalDatabaseFolder)) {
            // Changes the setting before MountDatabases runs, so the databases are opened in the
            // default folder.
            theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_imageDatabaseFolder = defaultFolder; });
            return TRUE;
        }
    }
}

// Returns TRUE once all steps are through and a user is signed in. Every FALSE leaves the program
// without a main dialog.
BOOL CQuillmossKRMApp::RunSequence(qm::shell::CStartupTimingLog& log)
{
    using qm::shell::RunStartupStepAction;
    // Wraps an action from the start-up step table so that it always reports TRUE; such a step
    // cannot stop the start.
    auto slot = [](int step) {
        return [step] {
            RunStartupStepAction(step);
            return TRUE;
        };
    };
    struct Step {
        int number;
        const char* label;
        std::function<BOOL()> run;
    };
    const std::vector<Step> steps = {
        {2, "Dicom initialization",
         [this] {
             // Held in a member so that the library's initialisation lasts as long as the
             // application and not just this step.
             m_token = Ko::IniToken(0xFFFF);
             InstallProgramImplementationIdentity();
             return TRUE;
         }},
        {3, "Command line processing initialization",
         [] {
             theCommandLine.ParseProcessArguments();
             return TRUE;
         }},
        {4, "First instance check",
         [this] {
             // The command line must be parsed by now, as a running instance is handed its
             // contents. A result of 1 means this is the first instance, 0 that the hand-over
             // worked, and any other value that it did not complete.
             const int first = CheckFirstInstance(m_guard, theCommandLine);
             if (first == 1) {
                 // Kept in a member so that the window is still there for commands arriving while
                 // the rest of the start-up runs.
                 m_startupCommands = std::make_unique<CStartupCommandWindow>(theCommandLine);
                 m_startupCommands->Install(m_guard);
                 return TRUE;
             }
             m_outcome = first == 0 ? Outcome::HandedOver : Outcome::HandOverIncomplete;
             return FALSE;
         }},
        {5, "Registry access and general initialization",
         [this] {
             OSPRegisterApplicationLocation("RIZadiriv");
             OSPRegisterApplicationLocation("KRM Client Application");
             COSPStatus::Global().SetDisplayManager(&COSPStatusGenericWndStatusDisplayManager::Global());
             InitBackgrounds();
             return TRUE;
         }},
        {6, "Socket initialization", [] { return TRUE; }},
        {7, "Pre load language file",
         [] {
             PreloadLanguage();
             return TRUE;
         }},
        {8, "Configuration pre-initialization",
         [] {
             theConfiguration.PreInitialize(FALSE);
             return TRUE;
         }},
        {9, "Configuration initialization",
         [] {
             // Has to come before Load, which would otherwise find no default configuration in
             // place on a first run.
             UseDefaultConfigurationOnFirstRun();
             theConfiguration.Load();
             return TRUE;
         }},
        {10, "Language initialization",
         [] {
             theTeethSelection.IsUnchanged();
             // The language file's name is itself a setting, so the full translation can only be
             // loaded after step 9.
             if (!theConfiguration.m_languageFile.IsEmpty())
                 OSPGetTranslator().LoadLanguageFile(theConfiguration.m_languageFile);
             return TRUE;
         }},
        {11, "Version checking", [] { return !CheckInstalledFileVersions(); }},
        {12, qm::shell::GetStartupStepLabel(12), slot(12)},
        {13, "Dicom server and printer definition initialization",
         [] {
             LoadServerDefinitions();
             return TRUE;
         }},
        {14, qm::shell::GetStartupStepLabel(14), slot(14)},
        {15, qm::shell::GetStartupStepLabel(15), slot(15)},
        {16, qm::shell::GetStartupStepLabel(16), slot(16)},
        {17, "", [this] { return RunInitialSetup(); }},
        {18, "Initial setup initialization",
         [] {
             RunShortcutSetUp();
             return TRUE;
         }},
        {19, "Init clean-up completed",
         [this] {
             // Runs before step 22 makes its temporary folder inside the same program data folder;
             // afterwards the clean-up could remove a folder already in use.
             CleanUpProgramDataFolder();
             return TRUE;
         }},
        {20, "",
         [] {
             // The question needs both settings; otherwise the configured folder stands.
             if (!theConfiguration.m_enableMultipleDatabases || !theConfiguration.m_promptForDatabase)
                 return TRUE;
             CString folder;
             // A choice that would leave the users database behind is asked again.
             const CString supplemental = theConfiguration.m_keepSupplementalFolder
                                              ? theConfiguration.m_supplementalDatabaseFolder
                                              : CString();
             do {
                 // Cancelling the selection ends the start.
                 if (RunDatabaseSelection(nullptr, folder) != IDOK)
                     return FALSE;
             } while (!KRMFolderChangeKeepsSignIn(folder, supplemental));
             // The supplemental folder is emptied unless it is to be kept. The check above was
             // given the folder that remains after this change, so the two must follow the same
             // rule.
             theConfiguration.Change([&folder](CProgramConfigurationFields& fields) {
                 fields.m_imageDatabaseFolder = folder;
                 if (!fields.m_keepSupplementalFolder)
                     fields.m_supplementalDatabaseFolder.Empty();
             });
             // Step 13 loaded the lists while the previous database folder was still set.
             LoadServerDefinitions();
             return TRUE;
         }},
        {21, "",
         [] {
             qm::shell::ApplyUidServerSettings();
             return TRUE;
         }},
        {22, "Temporary file tracking initialization",
         [] {
             COSPTempFileTracker& tracker = theTempFileTracker();
             const CString folder = Joined(OSPGetMakerDataSubfolder("QuillmossKRM"), "KRMTemporaryFiles");
             OSPCreateFolderPath(folder);
             // The tracker becomes the process-wide one only if it accepts the folder. Otherwise
             // the start goes on without one.
             if (tracker.SetBaseFolder(folder)) {
                 tracker.AdoptExisting(TRUE);
                 // The tracker is a static object, so its destruction, and with it the clean-up,
                 // comes at program exit.
                 tracker.SetCleanUpOnDestruction(TRUE);
                 OSPSetProcessTempFileTracker(&tracker);
             }
             return TRUE;
         }},
        {23, qm::shell::GetStartupStepLabel(23), slot(23)},
        {24, qm::shell::GetStartupStepLabel(24), slot(24)},
        {25, qm::shell::GetStartupStepLabel(25), slot(25)},
        {26, qm::shell::GetStartupStepLabel(26), slot(26)},
        {27, qm::shell::GetStartupStepLabel(27), slot(27)},
        {28, qm::shell::GetStartupStepLabel(28), slot(28)},
        {29, "Other application definition initialization",
         [] {
             // Needs the loaded configuration, which supplies the root for the UIDs.
             theCurrentStudyContext().SetUidRoot(theConfiguration.m_dicomBaseUid);
             theOtherApplications.Initialize();
             return TRUE;
         }},
        {30, "Study description initialization",
         [] {
             theStudyDescriptions.Load();
             return TRUE;
         }},
        {31, qm::shell::GetStartupStepLabel(31), slot(31)},
        {32, "Audit trail cache initialization",
         [] {
             theAuditTrailSendQueue.ReadCache();
             return TRUE;
         }},
        {33, qm::shell::GetStartupStepLabel(33), slot(33)},
        {34, qm::shell::GetStartupStepLabel(34), slot(34)},
        {35, "Data source manager initialization",
         [] {
             theDataSources.Load();
             return TRUE;
         }},
        {36, "Storage server manager initialization",
         [] {
             theStorageServerList().Load();
             return TRUE;
         }},
        {37, "Tooth definitions initialization",
         [] {
             theTeethDefinition().Load(theConfiguration.GetTeethDefinitionFilePath());
             return TRUE;
         }},
        {38, qm::shell::GetStartupStepLabel(38), slot(38)},
        {39, qm::shell::GetStartupStepLabel(39), slot(39)},
        {40, "",
         [] {
             if (theConfiguration.m_logDicomCommunications)
                 SetDicomLog(true, theConfiguration.GetLogsFolder(), theConfiguration.GetDicomLogFileName());
             return TRUE;
         }},
        {41, "Directory validation", [] { return theConfiguration.ValidateDatabaseFolders(); }},
        {42, "", [this] { return CheckImageDatabaseFolder(); }},
    };
    for (const Step& step : steps) {
        // Set before the step runs, so after a failure it names the step that stopped the start.
        // The timing log gets only steps that succeeded.
        m_lastStep = step.number;
        if (!step.run())
            return FALSE;
        log.Step(step.label);
    }
    // Stays at 43 for all ten mounts and then goes on with 53, so it does not tell the single
    // databases apart.
    m_lastStep = 43;
    MountDatabases(&log);
    // The users database refuses to open without an administrator password:
    // a program without one would have an account anyone could take.
    if (!theUsers.IsOpen())
        return FALSE;
    m_lastStep = 53;
    if (!ShowHtmlStartScreen())
        return FALSE;
    log.Step("HTML startup screen initialization");
    m_lastStep = 54;
    CheckFallbinFolder();
    // The start-up sign-in, failed or not, is audited: the trail starts
    // before it (the start page starts it again, which keeps what is open).
    theAuditTrail.Start();
    // The group check needs the users and groups databases, which were mounted just above.
    if (!CheckDirectoryStartPermission())
        return FALSE;
    log.Step("User AD Startup check");
    m_lastStep = 55;
    // The ordinary sign-in comes last, after the restriction to groups has let the user pass.
    if (!LoginAtStartup())
        return FALSE;
    log.Step("User login initialization");
    return TRUE;
}

// Returns FALSE even after a normal session. As in MFC, that tells the framework not to start a
// message loop of its own, since the dialog has already run its own.
BOOL CQuillmossKRMApp::RunMainDialog(qm::shell::CStartupTimingLog& log)
{
    m_lastStep = 56;
    log.Write("Done with initialization and creating interface dialog");
    // The timing log covers the start only and is closed before the dialog takes over, possibly
    // for hours.
    log.Close();
    CQuillmossKRMDlg dialog;
    // An installed runner gets the dialog object and decides how to show it.
    if (Runner())
        Runner()(dialog);
    else
        dialog.DoModal();
    // The dialog is a local object about to be destroyed, so it must not remain registered as the
    // main window.
    AfxSetMainWnd(nullptr);
    theCommandLine.SetResult("The user cancelled the operation");
    m_outcome = Outcome::MainDialogClosed;
    return FALSE;
}

BOOL CQuillmossKRMApp::InitInstance()
{
    // Assumed from the outset, so each early return gives exit code 1 unless a later step records
    // another outcome.
    m_outcome = Outcome::StoppedAtStartup;
    m_lastStep = 1;
    AfxSetAppName("RIZadiriv");
    qm::platform::ui::EnsureApplication();
    // The lambda holds this; ExitInstance and the destructor both remove it again.
    qm::platform::ui::SetApplicationMessageFilter([this](MSG* message) { return PreTranslateMessage(message); });
    InstallConfigurationHooks();
    qm::shell::CStartupTimingLog log;
    log.Open(theConfiguration.GetBinFolder(), theConfiguration.GetConfigurationName());
    if (!RunSequence(log))
        return FALSE;
    return RunMainDialog(log);
}

// Shows the set-up dialog in its database mode. The folder validation reaches it through the
// confirmDatabaseSetup hook and takes TRUE as a reason to test the folders again.
BOOL ConfirmDatabaseSetup()
{
    // Without the dialog nothing can be changed, so the validation must not
    // be told to try the same folders again.
    BOOL shown = FALSE;
    return RunInitialSetupDialog(TRUE, shown) && shown;
}
