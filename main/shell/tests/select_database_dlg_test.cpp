// The database selection dialog over folders made here: the sorted list with
// its captions, tool tips and colours, the current and the missing database,
// choosing one, the Edit Databases button and the editor's new database.
// QM_SHELL_DOC_DIR=docs writes docs/select-database.png.
#include "shell/select_database_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <QGuiApplication>
#include <QScreen>

#include "configuration/program_configuration.h"
#include "databases/database_info.h"
#include "platform/process.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "shell_test_support.h"
#include "testsupport/isolated_folders.h"
#include "utility/path_variables.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder below the temporary folder and a configuration without additional
// databases. Tests make folders with Database, enter them with Configure and then open the dialog,
// which reads the shared configuration.
class SelectDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The expanded form of %Temp% is used, so a test can also reach the same folders through
        // the variable.
        temp = fs::path(OSPExpandPathVariables("%Temp%").GetString());
        static int run = 0;
        // The process number and a counter keep runs and tests apart: process 41237 uses
        // "krm-237-1" for its first test.
        leaf = "krm-" + std::to_string(::getpid() % 1000) + "-" + std::to_string(++run);
        fs::create_directories(temp / leaf);
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_allowEditDatabases = 0;
            f.m_additionalDatabaseFolders.RemoveAll();
        });
        // The last rectangle belongs to the class and not to a dialog, so a position left by an
        // earlier test would otherwise carry over.
        CSelectDatabaseDlg::SetLastRect(CRect(0, 0, 0, 0));
    }
    void TearDown() override
    {
        // The runners set by the tests refer to local variables of those tests, so none may remain
        // installed afterwards.
        CSelectDatabaseDlg::SetEditorRunner(nullptr);
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            f.m_additionalDatabaseFolders.RemoveAll();
            f.m_imageDatabaseFolder = saved;
        });
        // With an error code, remove_all reports a failure instead of throwing, so a leftover file
        // does not fail the test.
        std::error_code ignored;
        fs::remove_all(temp / leaf, ignored);
    }

    // A database folder with a description of that name (none when empty).
    std::string Database(const std::string& name, const char* databaseName, const char* description = "")
    {
        const fs::path folder = temp / leaf / name;
        fs::create_directories(folder);
        // Without a name no description is written, and the dialog has to show the folder path
        // instead.
        if (*databaseName) {
            CKRMDatabaseInfo info;
            info.m_databaseName = databaseName;
            info.m_description = description;
            info.m_department = "Radiology";
            EXPECT_TRUE(info.Write(folder.c_str()));
        }
        return folder.string();
    }
    // Replaces the whole list of folders and the current folder in one change, so nothing of an
    // earlier call remains.
    static void Configure(std::initializer_list<std::string> folders, const std::string& current)
    {
        theConfiguration.Change([&](CProgramConfigurationFields& f) {
            f.m_additionalDatabaseFolders.RemoveAll();
            for (const std::string& folder : folders)
                f.m_additionalDatabaseFolders.Add(folder.c_str());
            f.m_imageDatabaseFolder = current.c_str();
        });
    }
    static const COCTRLP_GBLCEntry& Entry(CSelectDatabaseDlg& dialog, int index)
    {
        // at throws for an index outside the list, so a list that is too short gives a test
        // failure and no wild read.
        return *dialog.GetList().entries.at(index);
    }

    fs::path temp;
    std::string leaf;
    // Read when the fixture is constructed, before SetUp or a test changes the folder; TearDown
    // writes it back.
    CString saved = theConfiguration.m_imageDatabaseFolder;
};

TEST_F(SelectDatabase, ListsTheFoldersSortedWithoutRegardToCaseAndMarksCurrentAndMissing)
{
    const std::string zeta = Database("Zeta", "Zeta Clinic", "Second floor");
    const std::string alpha = Database("alpha", "");
    const std::string beta = Database("Beta", "Beta Clinic");
    // This folder is listed but not created, which makes it the missing database.
    const std::string missing = (temp / leaf / "Gone").string();
    std::string currentOtherCase = beta;
    // Replaces the last four characters of the path, "Beta", so the current folder differs from
    // the listed one in letter case.
    currentOtherCase.replace(currentOtherCase.size() - 4, 4, "BETA");
    // The folders are given out of order on purpose, so a sorted list can only come from the
    // dialog.
    Configure({zeta, missing, beta, alpha}, currentOtherCase);

    CSelectDatabaseDlg dialog;
    ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, "RIZadiriv - Select Database");
    ASSERT_EQ(dialog.GetList().GetCount(), 4);
    // alpha, Beta, Gone, Zeta
    EXPECT_EQ(Entry(dialog, 0).caption, alpha.c_str());  // no description: the folder
    EXPECT_EQ(Entry(dialog, 1).caption, "Beta Clinic");
    EXPECT_EQ(Entry(dialog, 2).caption, missing.c_str());
    EXPECT_EQ(Entry(dialog, 3).caption, "Zeta Clinic");
    EXPECT_EQ(theConfiguration.m_additionalDatabaseFolders[0], alpha.c_str());  // stays sorted

    // Beta is marked as current although the configuration spells it BETA.
    EXPECT_EQ(Entry(dialog, 1).captionColor, CSelectDatabaseDlg::kCurrentCaption);
    EXPECT_EQ(Entry(dialog, 1).secondLineColor, CSelectDatabaseDlg::kCurrentTip);
    ASSERT_NE(Entry(dialog, 1).background, nullptr);
    EXPECT_EQ(Entry(dialog, 0).captionColor, CSelectDatabaseDlg::kOtherCaption);
    EXPECT_EQ(Entry(dialog, 0).secondLineColor, CSelectDatabaseDlg::kOtherTip);
    EXPECT_EQ(Entry(dialog, 2).captionColor, CSelectDatabaseDlg::kMissingCaption);
    EXPECT_EQ(Entry(dialog, 2).secondLineColor, CSelectDatabaseDlg::kMissingTip);

    // Name and text lines come from the description file. A folder without one, such as alpha
    // below, shows its path alone.
    EXPECT_EQ(Entry(dialog, 3).secondLine,
              ("Description: Second floor\nDepartment: Radiology\nPath: " + zeta).c_str());
    EXPECT_EQ(Entry(dialog, 2).secondLine, ("<DATABASE DIRECTORY DOES NOT EXIST!>\nPath: " + missing).c_str());
    EXPECT_EQ(Entry(dialog, 0).secondLine, ("Path: " + alpha).c_str());
    // Editing databases was switched off in SetUp, which hides the button.
    EXPECT_FALSE(dialog.GetEditButton().IsWindowVisible());

    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/select-database.png"));
    }
    dialog.DestroyWindow();
    // Destroying the window stores its rectangle, which SetUp had emptied.
    EXPECT_FALSE(CSelectDatabaseDlg::GetLastRect().IsRectEmpty());
}

TEST_F(SelectDatabase, AFolderWithAPathVariableShowsItsResolvedPath)
{
    Database("Vars", "");
    const std::string configured = "%Temp%/" + leaf + "/Vars";
    Configure({configured}, "");
    CSelectDatabaseDlg dialog;
    ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
    ASSERT_EQ(dialog.GetList().GetCount(), 1);
    // The entry shows the path as configured and adds the resolved path, which differs from it
    // here.
    const std::string resolved = OSPExpandPathVariables(configured.c_str()).GetString();
    EXPECT_EQ(Entry(dialog, 0).secondLine, ("Path: " + configured + "\nResolved Path: " + resolved).c_str());
    // The colour is that of an ordinary database and not of a missing one, so the folder was
    // looked up by its expanded path.
    EXPECT_EQ(Entry(dialog, 0).captionColor, CSelectDatabaseDlg::kOtherCaption);
    dialog.DestroyWindow();
}

TEST_F(SelectDatabase, ClickingADatabaseEndsWithItsFolderAsConfigured)
{
    const std::string one = Database("One", "One");
    const std::string two = Database("Two", "Two");
    Configure({two, one}, one);
    CSelectDatabaseDlg dialog;
    // Has to be arranged before DoModal, which does not return until the dialog ends.
    shell_test::WhenShown(dialog, [&dialog] {
        dialog.GetList().PostMessage(WM_NULL);
        // The index travels in the second parameter. The list is sorted, so index 1 is Two
        // although it was configured first. Posting lets this function return before the dialog
        // acts on the message.
        dialog.PostMessage(CSelectDatabaseDlg::kDatabaseClicked, 0, 1);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.selectedFolder, two.c_str());
}

TEST_F(SelectDatabase, AnIndexOutsideTheListChoosesNothing)
{
    Configure({Database("One", "One")}, "");
    CSelectDatabaseDlg dialog;
    ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
    // The list has one entry, so 1 is the first index past its end. The click is ignored and the
    // dialog stays open.
    dialog.OnDatabaseClicked(1);
    EXPECT_TRUE(dialog.selectedFolder.IsEmpty());
    EXPECT_TRUE(dialog.GetSafeHwnd());
    dialog.DestroyWindow();
}

TEST_F(SelectDatabase, TheEditorsNewDatabaseIsChosenAtOnce)
{
    // This folder is not among the configured ones, so it can reach the dialog only through the
    // editor.
    const std::string created = Database("Created", "New One");
    // Must be set before the dialog is created for the Edit button to be visible.
    theConfiguration.Change([](CProgramConfigurationFields& f) { f.m_allowEditDatabases = 1; });
    Configure({Database("One", "One")}, "");
    // Takes the place of the database editor: it hands back the new folder through its argument
    // and returns IDOK.
    CSelectDatabaseDlg::SetEditorRunner([&created](CString& folder) {
        folder = created.c_str();
        return static_cast<INT_PTR>(IDOK);
    });
    CSelectDatabaseDlg dialog;
    shell_test::WhenShown(dialog, [&dialog] {
        EXPECT_TRUE(dialog.GetEditButton().IsWindowVisible());
        shell_test::Click(dialog.GetEditButton());
    });
    // The dialog ends by itself after the editor returns; no database in the list was clicked.
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.selectedFolder, created.c_str());
}

TEST_F(SelectDatabase, AnEditorWithoutANewDatabaseRefillsTheList)
{
    const std::string one = Database("One", "One");
    const std::string two = Database("Two", "Two");
    Configure({one}, "");
    // Leaves its argument unchanged, which means that no database was created, but adds a folder
    // to the configuration. The dialog must stay open and read the list again.
    CSelectDatabaseDlg::SetEditorRunner([&two](CString&) {
        theConfiguration.Change([&two](CProgramConfigurationFields& f) { f.m_additionalDatabaseFolders.Add(two.c_str()); });
        return static_cast<INT_PTR>(IDOK);
    });
    CSelectDatabaseDlg dialog;
    ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
    ASSERT_EQ(dialog.GetList().GetCount(), 1);
    dialog.OnEditDatabases();
    EXPECT_EQ(dialog.GetList().GetCount(), 2);
    EXPECT_TRUE(dialog.GetSafeHwnd());
    dialog.DestroyWindow();
}

// Moved and closed, the dialog opens there again, also after the
// configuration files are read again; a rectangle off every screen is
// brought back onto one.
TEST_F(SelectDatabase, ItReopensWhereItWasLeftAndOnAScreen)
{
    // The configuration files written and read again are this test's own.
    shell_test::IsolatedRoot isolated;
    Configure({Database("One", "One")}, "");
    CRect moved;
    {
        CSelectDatabaseDlg dialog;
        ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
        CRect shown;
        dialog.GetWindowRect(&shown);
        // The window is moved by 40 and 30 and also becomes 60 wider and 30 higher, so both
        // position and size have to be remembered.
        moved = CRect(shown.left + 40, shown.top + 30, shown.right + 100, shown.bottom + 60);
        dialog.MoveWindow(&moved);
        // Reads the rectangle back, because the window may not have taken exactly the one asked
        // for.
        dialog.GetWindowRect(&moved);
        dialog.DestroyWindow();
    }
    // Saving and loading again sends the rectangle through the configuration files, so a value
    // held just in memory would not be enough.
    ASSERT_TRUE(theConfiguration.Save());
    ASSERT_TRUE(theConfiguration.Load());
    {
        CSelectDatabaseDlg dialog;
        ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
        CRect reopened;
        dialog.GetWindowRect(&reopened);
        EXPECT_EQ(reopened, moved);
        dialog.DestroyWindow();
    }
    // Left on a screen that is gone.
    CSelectDatabaseDlg::SetLastRect(CRect(20000, 15000, 20500, 15400));
    CSelectDatabaseDlg dialog;
    ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
    CRect placed, screen(0, 0, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    dialog.GetWindowRect(&placed);
    CRect inside;
    EXPECT_TRUE(inside.IntersectRect(&placed, &screen));
    // An intersection equal to the window's own rectangle means that no part of the window lies
    // outside the screen.
    EXPECT_EQ(inside, placed);
    dialog.DestroyWindow();
}

// The dialog in a second run of this program on an offscreen desktop of the
// screens the JSON list gives, left at the rectangle: where it opened.
CRect PlacedOnScreens(const std::string& screens, const CRect& left)
{
    // Qt sets up its screens when the application object is created, so another arrangement needs
    // a new process. The settings go to that process in environment variables, and its answer
    // comes back in a file in this folder.
    qm::test::TempFolder folder{"qm-select-database-screens"};
    const fs::path config = folder.path() / "screens.json";
    const fs::path placed = folder.path() / "placed.txt";
    std::ofstream(config) << "{ \"screens\": [" << screens << "] }\n";
    // Restores the three variables on return, so later tests in this process do not see them.
    qm::test::SavedEnvironment saved{"QT_QPA_PLATFORM", "QM_LEFT_RECT", "QM_PLACED_FILE"};
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
    std::ostringstream rect;
    rect << left.left << " " << left.top << " " << left.right << " " << left.bottom;
    setenv("QM_LEFT_RECT", rect.str().c_str(), 1);
    setenv("QM_PLACED_FILE", placed.c_str(), 1);
    qm::platform::ChildProcess child;
    // Starts this same test program again. The target test is disabled so that a normal run skips
    // it, and therefore the second option is needed as well as the filter.
    EXPECT_EQ(child.Start({"/proc/self/exe", "--gtest_filter=SelectDatabaseChild.DISABLED_OpensOnTheScreens",
                           "--gtest_also_run_disabled_tests"}),
              ERROR_SUCCESS);
    // Starts as a failure, so an exit code that could not be read is not taken for success.
    DWORD exitCode = 1;
    EXPECT_EQ(child.Wait(60000), WAIT_OBJECT_0);
    EXPECT_TRUE(child.GetExitCode(exitCode));
    EXPECT_EQ(exitCode, 0u);
    CRect result;
    std::ifstream(placed) >> result.left >> result.top >> result.right >> result.bottom;
    return result;
}

// Comparing rectangles as text makes a failed check print the four edges.
std::string Text(const CRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The name is taken from the x position, so screens side by side get different names: x 1280 gives
// "s1280". With 96 dpi and a ratio of 1 no scaling changes the coordinates.
std::string Screen(int x, int y, int width, int height)
{
    return "{ \"name\": \"s" + std::to_string(x) + "\", \"x\": " + std::to_string(x) + ", \"y\": " +
           std::to_string(y) + ", \"width\": " + std::to_string(width) + ", \"height\": " +
           std::to_string(height) + ", \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1 }";
}

// The half that runs in the process started by PlacedOnScreens. It needs the two QM_ variables set
// there and does not check for them, so it cannot be run alone.
TEST(SelectDatabaseChild, DISABLED_OpensOnTheScreens)
{
    qm::platform::ui::EnsureApplication();
    CRect left;
    std::istringstream(std::getenv("QM_LEFT_RECT")) >> left.left >> left.top >> left.right >> left.bottom;
    // Has to come before Create, which chooses the position from the remembered rectangle.
    CSelectDatabaseDlg::SetLastRect(left);
    CSelectDatabaseDlg dialog;
    ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
    CRect placed;
    dialog.GetWindowRect(&placed);
    std::ofstream(std::getenv("QM_PLACED_FILE")) << placed.left << " " << placed.top << " " << placed.right << " "
                                                 << placed.bottom << "\n";
    dialog.DestroyWindow();
}

// Left on the second of two screens, the dialog opens there again; on a
// second screen smaller than it, it fills that screen; with the second
// screen gone, it opens whole on the first.
TEST(SelectDatabaseScreens, TheRememberedRectangleIsKeptOnTheScreensThatExist)
{
    const std::string first = Screen(0, 0, 1280, 1024);
    const CRect onSecond(1400, 100, 2000, 500);
    // The second screen covers x 1280 to 2304 and y 0 to 768. The rectangle lies wholly inside it
    // and must come back unchanged.
    EXPECT_EQ(Text(PlacedOnScreens(first + ", " + Screen(1280, 0, 1024, 768), onSecond)), Text(onSecond));

    const CRect tooLarge(1300, 20, 2200, 720);
    // The rectangle is 900 by 700 and the second screen 640 by 480, so the dialog is cut to
    // exactly that screen, 1280 to 1920 and 0 to 480.
    EXPECT_EQ(Text(PlacedOnScreens(first + ", " + Screen(1280, 0, 640, 480), tooLarge)), Text(CRect(1280, 0, 1920, 480)));

    // With one screen left the dialog has to move, but 600 by 400 fits on it, so the size must
    // stay.
    const CRect gone = PlacedOnScreens(first, onSecond);
    EXPECT_EQ(gone.Width(), onSecond.Width()) << Text(gone);
    EXPECT_EQ(gone.Height(), onSecond.Height()) << Text(gone);
    CRect inside;
    EXPECT_TRUE(inside.IntersectRect(&gone, CRect(0, 0, 1280, 1024)));
    EXPECT_EQ(Text(inside), Text(gone));
}

TEST_F(SelectDatabase, TheDialogKeepsItsInitialSizeAsItsSmallest)
{
    Configure({Database("One", "One")}, "");
    CSelectDatabaseDlg dialog;
    ASSERT_TRUE(dialog.Create(CSelectDatabaseDlg::IDD, nullptr));
    const CRect minimum = dialog.GetMinimumRect();
    // A rectangle of 50 by 50, far below the smallest size.
    RECT small{100, 100, 150, 150};
    // WM_SIZING passes the proposed rectangle by address and the dialog corrects it in place.
    // Dragging the bottom right corner keeps the left and top edges, so right and bottom are moved
    // out.
    dialog.SendMessage(WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&small));
    EXPECT_EQ(small.right - small.left, minimum.Width());
    EXPECT_EQ(small.bottom - small.top, minimum.Height());
    EXPECT_EQ(small.left, 100);
    RECT fromLeft{100, 100, 150, 150};
    // Dragging the top left corner keeps the opposite corner at 150, so the rectangle has to grow
    // to the left and upwards.
    dialog.SendMessage(WM_SIZING, WMSZ_TOPLEFT, reinterpret_cast<LPARAM>(&fromLeft));
    EXPECT_EQ(fromLeft.right, 150);
    EXPECT_EQ(fromLeft.bottom, 150);
    dialog.DestroyWindow();
}

}  // namespace
