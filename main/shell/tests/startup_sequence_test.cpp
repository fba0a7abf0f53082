// The whole start-up sequence in the test's process, on a data root of its
// own, up to the main dialog (closed by the test): the timing lines of the
// diagnostic log, slot steps in their places, the image database folder
// check and its three choices.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "databases/groups.h"
#include "databases/image_database.h"
#include "databases/users.h"
#include "dicom_client/storage_server_list.h"
#include "shell/quillmoss_app.h"
#include "shell/quillmoss_dlg.h"
#include "shell/shortcut_setup.h"
#include "shell/startup_steps.h"
#include "shell_test_support.h"
#include "testsupport/modal_dialogs.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPassword = "Quill#moss2026";

std::vector<std::string> Lines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class StartupSequence : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        answers = std::make_unique<shell_test::DialogAnswers>();
        answers->Set("RIZadiriv Initial Setup", [](CDialog& dialog) { shell_test::Click(*dialog.GetDlgItem(IDOK)); });
        answers->Set("Setup Application Shortcuts?", [](CDialog& dialog) {
            shell_test::Tick(*dialog.GetDlgItem(CShortcutPromptDlg::IDC_DO_NOT_ASK));
            shell_test::Click(*dialog.GetDlgItem(IDCANCEL));
        });
        CKRMUsers::SetInitialPasswordPrompt([](CString& password) {
            password = kPassword;
            return TRUE;
        });
        CQuillmossKRMApp::SetMainDialogRunner([this](CQuillmossKRMDlg& dialog) {
            shell_test::WhenShown(dialog, [this, &dialog] {
                reachedMainDialog = true;
                caption = dialog.GetWidget()->windowTitle().toStdString();
                dialog.OnCancel();
            });
            return dialog.DoModal();
        });
    }
    void TearDown() override
    {
        app.ExitInstance();
        CQuillmossKRMApp::SetMainDialogRunner(nullptr);
        CKRMUsers::SetInitialPasswordPrompt(nullptr);
        qm::shell::ClearStartupStepActions();
    }

    shell_test::IsolatedRoot isolated;
    std::unique_ptr<shell_test::DialogAnswers> answers;
    shell_test::MessageBoxes boxes;
    CQuillmossKRMApp app;
    bool reachedMainDialog = false;
    std::string caption;
};

TEST_F(StartupSequence, WithTheMarkerEveryLabelledStepIsTimedInOrder)
{
    std::ofstream(isolated.root() / "Bin" / "OrvaneDiagnostic.TXT") << "on";
    std::vector<std::string> order;
    qm::shell::SetStartupStepAction(qm::shell::kPrintLayoutsStep, [&] { order.push_back("print layouts"); });

    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(reachedMainDialog);
    EXPECT_EQ(app.GetExitCode(), 0);
    EXPECT_EQ(order, std::vector<std::string>{"print layouts"});
    EXPECT_EQ(caption.rfind("RIZadiriv", 0), 0u) << caption;
    EXPECT_EQ(answers->answered, (std::vector<std::string>{"RIZadiriv Initial Setup", "Setup Application Shortcuts?"}));
    EXPECT_TRUE(theConfiguration.m_initialSetupDone);
    EXPECT_TRUE(theConfiguration.m_doNotPromptForShortcuts);
    EXPECT_TRUE(fs::exists(isolated.root() / "Configs" / "Configuration.PUBCFG"));

    const std::string name = theConfiguration.GetConfigurationName().GetString();
    const std::vector<std::string> lines = Lines(isolated.root() / "Bin" / (name + "_Diagnostic.LOG"));
    const std::vector<std::string> expected = {
        "Dicom initialization", "Command line processing initialization", "First instance check",
        "Registry access and general initialization", "Socket initialization", "Pre load language file",
        "Configuration pre-initialization", "Configuration initialization", "Language initialization",
        "Version checking", "Label initialization", "Dicom server and printer definition initialization",
        "IXDLL initialization", "IADLL initialization", "Capture Script initialization",
        "Initial setup initialization", "Init clean-up completed", "Temporary file tracking initialization",
        "ISTDLL initialization", "EPLDLL initialization", "WKLDLL initialization", "BCDLL initialization",
        "Print layout initialization", "Implant initialization", "Other application definition initialization",
        "Study description initialization", "Document template initialization", "Audit trail cache initialization",
        "IADLL rules initialization", "Worklist server manager initialization", "Data source manager initialization",
        "Storage server manager initialization", "Tooth definitions initialization",
        "Progression manager initialization", "Retake Reasons manager initialization", "Directory validation",
        "KRM Database mount", "KRM Patient Database mount", "KRM Worklist Database mount",
        "KRM Calibrations Database mount", "KRM ToStore Database mount", "KRM Failed Store Database mount",
        "KRM Doctors Database mount", "KRM Extra Patient Info mount", "KRM User Database mount",
        "KRM Group Database mount", "HTML startup screen initialization", "User AD Startup check",
        "User login initialization"};
    const std::regex timing(R"(^.{15}(.+): \d+ ms$)");
    std::vector<std::string> labels;
    bool done = false;
    for (const std::string& line : lines) {
        std::smatch match;
        if (std::regex_match(line, match, timing))
            labels.push_back(match[1]);
        if (line.find("Done with initialization and creating interface dialog") != std::string::npos)
            done = labels.size() == expected.size();
    }

    EXPECT_EQ(labels, expected);
    EXPECT_TRUE(done);
}

// A later start (a bridge's command-line start among them) adds its run to
// the diagnostic log instead of replacing what the earlier one wrote.
TEST_F(StartupSequence, ALaterStartKeepsTheEarlierRunsTimings)
{
    std::ofstream(isolated.root() / "Bin" / "OrvaneDiagnostic.TXT") << "on";
    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    app.ExitInstance();
    const std::string name = theConfiguration.GetConfigurationName().GetString();
    const fs::path log = isolated.root() / "Bin" / (name + "_Diagnostic.LOG");
    const auto count = [&](const std::string& text) {
        int found = 0;
        for (const std::string& line : Lines(log))
            found += line.find(text) != std::string::npos ? 1 : 0;
        return found;
    };
    ASSERT_EQ(count("Dicom initialization: "), 1);

    reachedMainDialog = false;
    CQuillmossKRMApp later;
    EXPECT_FALSE(later.InitInstance());
    EXPECT_TRUE(reachedMainDialog);
    later.ExitInstance();
    EXPECT_EQ(count("Logging enabled @ "), 2);
    EXPECT_EQ(count("Dicom initialization: "), 2);
    EXPECT_EQ(count("User login initialization: "), 2);
}

TEST_F(StartupSequence, WithoutTheMarkerNothingIsLogged)
{
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(reachedMainDialog) << "ended at step " << app.GetLastStep() << "; " << ::testing::PrintToString(boxes.shown);
    for (const auto& entry : fs::directory_iterator(isolated.root() / "Bin"))
        EXPECT_EQ(entry.path().string().find("_Diagnostic.LOG"), std::string::npos) << entry.path();
    EXPECT_TRUE(fs::exists(isolated.root() / "Databases" / "KRMDatabase.KRMDB"));
}

TEST_F(StartupSequence, NoAdministratorPasswordNoProgram)
{
    CKRMUsers::SetInitialPasswordPrompt([](CString&) { return FALSE; });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_FALSE(reachedMainDialog);
    EXPECT_EQ(app.GetExitCode(), 1);
}

TEST_F(StartupSequence, AFolderWithoutADatabaseOffersThreeChoices)
{
    struct Case {
        int button;
        bool reachesMainDialog;
        bool usesDefault;
    } const cases[] = {
        {102, false, false},  // "Cancel and close the program"
        {101, true, false},   // "Create a new database in the target location"
        {100, true, true},    // "Use the default database"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // A first run makes the configuration; then it names an empty folder.
        reachedMainDialog = false;
        ASSERT_FALSE(app.InitInstance());
        ASSERT_TRUE(reachedMainDialog);
        app.ExitInstance();
        const fs::path target = isolated.root() / ("Elsewhere-" + std::to_string(&c - cases));
        fs::create_directories(target);
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_imageDatabaseFolder = target.c_str(); });
        ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());

        reachedMainDialog = false;
        bool asked = false;
        shell_test::WhenDialogShown("Invalid Database Path Specified", [&](CDialog& dialog) {
            asked = true;
            CWnd* button = dialog.GetDlgItem(c.button);
            if (!button) {
                ADD_FAILURE() << "no button " << c.button;
                dialog.EndDialog(IDCANCEL);
                return;
            }
            shell_test::Click(*button);
        });
        CQuillmossKRMApp second;
        EXPECT_FALSE(second.InitInstance());
        second.ExitInstance();
        EXPECT_TRUE(asked);
        EXPECT_EQ(reachedMainDialog, c.reachesMainDialog);
        EXPECT_EQ(fs::exists(target / "KRMDatabase.KRMDB"), c.reachesMainDialog && !c.usesDefault);
        if (c.usesDefault) {
            EXPECT_EQ(CString(theConfiguration.GetDatabaseFolder(TRUE)), CString((isolated.root() / "Databases").c_str()));
        }
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_imageDatabaseFolder.Empty(); });
        theConfiguration.WriteComputerConfiguration();
    }
}

// The folder named holds the users database but no image database: "Use the
// default database" would leave the users behind, so it asks first. Yes
// carries them over and the default folder then signs in on its own; No
// offers the three choices again, and closing there stores nothing.
TEST_F(StartupSequence, TheDefaultDatabaseIsUsedOnlyWithTheUsersDatabase)
{
    struct Case {
        const char* what;
        int answer;
        bool carried;
    } const cases[] = {
        {"carried over", IDYES, true},
        {"refused", IDNO, false},
    };
    const fs::path databases = isolated.root() / "Databases";
    // A first start makes the configuration and the users database in the default folder.
    ASSERT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    app.ExitInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sign-in files (after the first case, its copies) move to a folder of their own, which the computer's file then names.
        const fs::path target = isolated.root() / (std::string("Users-") + std::to_string(&c - cases));
        fs::create_directories(target);
        std::vector<std::string> moved;
        for (const auto& entry : fs::directory_iterator(databases)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(CKRMUsers::kFileName, 0) == 0 || name.rfind(CKRMDatabaseGroups::kFileName, 0) == 0)
                moved.push_back(name);
        }
        ASSERT_FALSE(moved.empty());
        for (const std::string& name : moved)
            fs::rename(databases / name, target / name);
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_imageDatabaseFolder = target.c_str(); });
        ASSERT_TRUE(theConfiguration.WriteComputerConfiguration());

        int asked = 0;
        shell_test::DialogAnswers choices;
        choices.Set("Invalid Database Path Specified", [&](CDialog& dialog) {
            // First "Use the default database"; offered again, "Cancel and close the program".
            shell_test::Click(*dialog.GetDlgItem(++asked == 1 ? 100 : 102));
        });
        boxes.shown.clear();
        boxes.answers = {c.answer};
        boxes.next = 0;
        reachedMainDialog = false;
        CQuillmossKRMApp second;
        EXPECT_FALSE(second.InitInstance());
        second.ExitInstance();
        ASSERT_FALSE(boxes.shown.empty());
        EXPECT_EQ(boxes.shown[0].rfind("Users Database Not In This Folder: ", 0), 0u) << boxes.shown[0];
        EXPECT_FALSE(boxes.Saw("Users Database Cannot Be Used")) << ::testing::PrintToString(boxes.shown);
        EXPECT_EQ(asked, c.carried ? 1 : 2);
        EXPECT_EQ(reachedMainDialog, c.carried);
        // What the computer's file holds, read by a store of its own.
        theConfiguration.UnlockComputerFile();
        CProgramConfiguration stored;
        ASSERT_TRUE(stored.ReadComputerConfiguration(theConfiguration.GetConfigurationFilePath(), FALSE));
        for (const std::string& name : moved) {
            EXPECT_TRUE(fs::exists(target / name)) << name;
            EXPECT_EQ(fs::exists(databases / name), c.carried) << name;
        }
        if (c.carried) {
            EXPECT_EQ(CString(stored.GetDatabaseFolder(TRUE)), CString(databases.c_str()));
            // Only the copy can sign anyone in now.
            fs::remove_all(target);
            boxes.shown.clear();
            reachedMainDialog = false;
            CQuillmossKRMApp third;
            EXPECT_FALSE(third.InitInstance());
            third.ExitInstance();
            EXPECT_TRUE(reachedMainDialog) << ::testing::PrintToString(boxes.shown);
            EXPECT_FALSE(boxes.Saw("Users Database Cannot Be Used")) << ::testing::PrintToString(boxes.shown);
        } else {
            EXPECT_EQ(CString(stored.GetDatabaseFolder(TRUE)), CString(target.c_str()));
        }
    }
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_imageDatabaseFolder.Empty(); });
    theConfiguration.WriteComputerConfiguration();
}

}  // namespace

namespace {

// The count and counted texts of a server name list file.
std::string NameListBytes(const std::vector<std::string>& names)
{
    auto u32 = [](uint32_t value) {
        std::string bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    std::string bytes = u32(static_cast<uint32_t>(names.size()));
    for (const std::string& name : names)
        bytes += u32(static_cast<uint32_t>(name.size())) + name;
    return bytes;
}

TEST_F(StartupSequence, TheStorageServerListIsLoadedAndEmptiedByAChangedConfiguration)
{
    theStorageServerList().Clear();
    fs::create_directories(isolated.root() / "Configs");
    std::ofstream(isolated.root() / "Configs" / "StorageServers.CFG", std::ios::binary)
        << NameListBytes({"Archive", "PACS East"});

    EXPECT_FALSE(app.InitInstance());
    ASSERT_TRUE(reachedMainDialog);
    const CStringArray& names = theStorageServerList().GetNames();
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_STREQ(names[0], "Archive");
    EXPECT_STREQ(names[1], "PACS East");

    const CString folder = theConfiguration.m_imageDatabaseFolder;
    EXPECT_TRUE(theConfiguration.ApplyChanges(folder, theConfiguration.m_supplementalDatabaseFolder));
    EXPECT_EQ(theStorageServerList().GetNames().GetSize(), 0);
    EXPECT_TRUE(theStorageServerList().ReloadIfChanged());
    EXPECT_EQ(theStorageServerList().GetNames().GetSize(), 2);
}

}  // namespace
