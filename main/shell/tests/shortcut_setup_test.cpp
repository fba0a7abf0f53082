// The first-run shortcut offer in a private home: the question by clicks,
// the desktop entries checked by desktop-file-validate (the companion
// designer's too, once it lies beside the program), and an existing start
// menu entry of the user's own enough to stop the question.
#include "shell/shortcut_setup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "configuration/program_configuration.h"
#include "platform/known_folders.h"
#include "shell_test_support.h"
#include "testsupport/shell.h"
#include "utility/folders_names.h"
#include "utility/shortcuts.h"

namespace fs = std::filesystem;

namespace {

// Runs the shortcut set-up in a private home and checks the question, the message boxes and the
// desktop entries it leaves on disk. The isolated root is the first member, so the environment
// points to the private folders before the other helpers exist and until they are gone.
// DialogAnswers works from a timer that fires while the modal question runs, so an answer must be
// set before RunShortcutSetUp is called. SetUp clears the stored "do not ask" setting, because one
// of the tests leaves it on.
class ShortcutSetUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_doNotPromptForShortcuts = 0; });
    }
    // Read from the environment at each call, so it gives the private home for as long as the
    // isolated root lives.
    fs::path Home() const { return fs::path(std::getenv("HOME")); }
    fs::path Desktop() const { return Home() / "Desktop" / "RIZadiriv.desktop"; }
    fs::path Menu() const
    {
        return fs::path(std::getenv("XDG_DATA_HOME")) / "applications" / "Programs" / "RIZadiriv" / "RIZadiriv.desktop";
    }
    shell_test::IsolatedRoot isolated;
    shell_test::MessageBoxes boxes;
    shell_test::DialogAnswers answers;
};

TEST_F(ShortcutSetUp, NoWithTheBoxTickedStopsTheQuestionAndMakesNothing)
{
    answers.Set("Setup Application Shortcuts?", [](CDialog& dialog) {
        // The box comes first, since the click on the button ends the dialog.
        shell_test::Tick(*dialog.GetDlgItem(CShortcutPromptDlg::IDC_DO_NOT_ASK));
        shell_test::Click(*dialog.GetDlgItem(IDCANCEL));
    });
    RunShortcutSetUp();
    EXPECT_EQ(answers.answered.size(), 1u);
    EXPECT_EQ(theConfiguration.m_doNotPromptForShortcuts, 1);
    EXPECT_FALSE(fs::exists(Desktop()));
    RunShortcutSetUp();
    // Still one answer after two runs: the second run returned without showing the question.
    EXPECT_EQ(answers.answered.size(), 1u);
}

TEST_F(ShortcutSetUp, NoWithoutTheBoxAsksAgainNextTime)
{
    answers.Set("Setup Application Shortcuts?", [](CDialog& dialog) { shell_test::Click(*dialog.GetDlgItem(IDCANCEL)); });
    RunShortcutSetUp();
    RunShortcutSetUp();
    // The same answer serves both runs, so the count of two comes from two separate questions.
    EXPECT_EQ(answers.answered.size(), 2u);
    EXPECT_EQ(theConfiguration.m_doNotPromptForShortcuts, 0);
}

TEST_F(ShortcutSetUp, YesMakesValidEntriesAndLeavesTheSettingAsItWas)
{
    answers.Set("Setup Application Shortcuts?", [](CDialog& dialog) {
        shell_test::Tick(*dialog.GetDlgItem(CShortcutPromptDlg::IDC_DO_NOT_ASK));
        shell_test::Click(*dialog.GetDlgItem(IDOK));
    });
    RunShortcutSetUp();
    // The box was ticked here too, yet the setting stays 0: the tick takes effect together with
    // No, not with Yes.
    EXPECT_EQ(theConfiguration.m_doNotPromptForShortcuts, 0);
    ASSERT_TRUE(fs::exists(Desktop()));
    ASSERT_TRUE(fs::exists(Menu()));
    EXPECT_TRUE(boxes.shown.empty());
    for (const fs::path& entry : {Desktop(), Menu()}) {
        const qm::test::Ran ran = qm::test::Shell("desktop-file-validate " + qm::test::Quote(entry));
        EXPECT_EQ(ran.status, 0) << entry << ": " << ran.output;
        std::ifstream in(entry);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        // The validator checks the form of an entry but not where it leads, so the program's path
        // is looked for separately.
        EXPECT_NE(text.find(GetShortcutTarget().GetString()), std::string::npos) << text;
    }
    EXPECT_TRUE(ShortcutsExist());
}

TEST_F(ShortcutSetUp, TheDesignerBesideTheProgramGetsAValidStartMenuEntry)
{
    // This is the program's real folder, not part of the isolated root, so whatever is put there
    // has to be taken away again.
    const fs::path designer = fs::path(OSPGetApplicationFolder().GetString()) / "Stagewright";
    const fs::path entry = Menu().parent_path() / "Stagewright.desktop";
    // Without the designer no entry is made for it.
    ASSERT_FALSE(fs::exists(designer));
    ASSERT_TRUE(CreateShortcuts());
    EXPECT_FALSE(fs::exists(entry));

    // The link is removed by the guard declared next, whose destructor also runs when a failed
    // ASSERT leaves the test early. A link left behind would break the check for a missing
    // designer in the next run.
    fs::create_symlink(QM_STAGEWRIGHT, designer);
    struct RemoveDesigner {
        fs::path path;
        ~RemoveDesigner() { fs::remove(path); }
    } removeDesigner{designer};
    // The program's own entries exist from the first call, so this also shows that creating them
    // again succeeds.
    ASSERT_TRUE(CreateShortcuts());
    ASSERT_TRUE(fs::exists(entry));
    const qm::test::Ran ran = qm::test::Shell("desktop-file-validate " + qm::test::Quote(entry));
    EXPECT_EQ(ran.status, 0) << ran.output;
    std::ifstream in(entry);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("Name=Stagewright"), std::string::npos) << text;
    // The entry must name the link beside the program, not the file the link leads to.
    EXPECT_NE(text.find(designer.string()), std::string::npos) << text;
}

TEST_F(ShortcutSetUp, AStartMenuEntryOfTheUsersOwnIsEnough)
{
    COSPShellShortcut shell;
    CString menu = "Programs/RIZadiriv";
    // Made directly, without the set-up, so that the start menu has an entry while the desktop has
    // none.
    ASSERT_TRUE(shell.CreateShortcut(GetShortcutTarget(), "RIZadiriv", CSIDL_STARTMENU, menu));
    EXPECT_FALSE(fs::exists(Desktop()));
    EXPECT_TRUE(ShortcutsExist());
    RunShortcutSetUp();
    // The setting is still 0 here, so it is the existing entry that keeps the question away.
    EXPECT_TRUE(answers.answered.empty());
}

TEST_F(ShortcutSetUp, ADesktopThatCannotBeWrittenIsReported)
{
    // A file where the desktop folder should be: neither place can take the entry.
    fs::create_directories(Home());
    // The isolated root sets HOME without making the folder, hence the call before this. The
    // unnamed stream is closed at the end of the statement, so the file is in place when the
    // shortcuts are tried.
    std::ofstream(Home() / "Desktop") << "not a folder";
    EXPECT_FALSE(CreateShortcuts());
    // An ASSERT, because the message of the next check reads the first box.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_TRUE(boxes.Saw("Create Local Shortcuts")) << boxes.shown[0];
    EXPECT_FALSE(fs::exists(Menu()));  // the later steps are skipped
}

}  // namespace
