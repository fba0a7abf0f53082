// The Database category's multiple-database and easy-creation pages over
// temporary database folders, by real clicks and typing: each control into
// exactly its field; rows with their information or "<Invalid Database
// Path>"; Add Existing and both ways of Add New with every refusal, the new
// database files read by the record engine's and the information file's
// python readers; Delete and the moves changing the stored search order;
// the information edited by a double click; OK adding the primary database
// and asking about searching; the easy-creation checks, also while the
// pages are disabled by the SQL engine.
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-multiple-databases.png
// and docs/preferences-easy-database-creation.png.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFileDialog>

#include <algorithm>
#include <fstream>

#include "databases/database_info.h"
#include "databases/database_info_dlg.h"
#include "databases/image_database.h"
#include "databases/multiple_databases_dlg.h"
#include "configuration/select_directory_dlg.h"
#include "page_files_fixture.h"
#include "preferences/pages/pref_page_database_engine.h"
#include "preferences/pages/pref_page_multiple_database.h"
#include "preferences/pages/pref_page_multiple_database_easy_creation.h"
#include "testsupport/modal_dialog_driving.h"
#include "utility_ui/folder_picker.h"
#include "utility/path_variables.h"

namespace multiple_database_pages_test {
namespace {

using namespace qm::test;
using M = CPrefPageMultipleDatabase;
using E = CPrefPageMultipleDatabase_EasyCreation;

constexpr UINT kDatabaseCategory = 1012;
constexpr UINT kEngineCategory = 1013;

// The box hook records caption, colon, blank and text as one string, and the tests compare whole
// strings. These constants therefore have to match the program's wording to the letter, double
// blanks and spelling included.
const std::string kNotCreated = "User Cancelled: The new database was not created.  You must specify database "
                                "information before a new database can be created.";
const std::string kAlreadyListed =
    "Selected Directory Already Exists: The selected directory already existed in the databases list.";

std::string RemoveQuestion(const std::string& path)
{
    return "Remove Database Search: Are you sure you want to remove the following database from your search "
           "list?\n\n" +
           path;
}
const std::string kPrimaryAdded =
    "Primary Database Will Be Added: The primary database selected in the Database Engine settings does not appear "
    "in this list.  It will automatically be added to the list of viable datbases.";
const std::string kSearchQuestion =
    "Additional Database Querying: Warning! You have enabled additional database querying.  Enabling this option may "
    "significantly increase the amount of memory required by the program and increase the amount of time required "
    "to query and retrive images.\n\nAre you sure you want to enable this option?";
const std::string kNoRoot = "Invalid Path Specified: You have enabled easy database creation but have not specified a "
                            "database path.  Please specify a root path for the databases and then retry the "
                            "operation.";
std::string MissingRootQuestion(const std::string& path)
{
    return "The Path Did Not Exist: The path you specified for the databases directory did not exist.  Did you want "
           "to created it?\n\n" +
           path;
}

// The engine page as it is where the SQL plug-in is installed: its list
// open to every choice. Only the choice matters to the pages under test;
// the plug-in itself is never called by them.
class EnginePageWithSqlChoice : public CPrefPageDatabaseEngine {
public:
    BOOL OnInitDialog() override
    {
        // The base class goes first, so that whatever state it gives the engine list while setting
        // up cannot undo the enabling that follows.
        CPrefPageDatabaseEngine::OnInitDialog();
        GetDlgItem(IDC_ENGINE)->EnableWindow(TRUE);
        return TRUE;
    }
};

// The python list text of the shared field's value.
std::string ListText(const std::vector<std::string>& folders)
{
    // Two folders /a and /b give ['/a', '/b'], and no folder gives []. The first item gets just
    // its opening quote, the later ones a comma before it. Nothing is escaped, so a folder name
    // with an apostrophe would not match what python prints.
    std::string text = "[";
    for (size_t i = 0; i < folders.size(); ++i)
        text += (i ? ", '" : "'") + folders[i] + "'";
    return text + "]";
}

// JSON of a text (the test's paths hold no quote or backslash).
std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The stored list starts as primary, alpha, gone in each test, and these are entries 0, 1 and 2
// for the helpers that take an index. The message box hook answers and records the boxes, and
// Changes compares the two configuration files with the baselines that SetUp makes.
class MultipleDatabasePagesTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        // The base class makes the temporary root and the first pair of files, which everything
        // below builds on, so it has to run before any path is formed.
        PageFilesTest::SetUp();
        // The fixture again, now with multiple-database support on and the
        // primary database, a second one and a vanished one listed; the
        // databases are made with the store as the fixture left it.
        primary = MakeDatabase("Primary", "Primary DB");
        alpha = MakeDatabase("Alpha", "Alpha");
        // Just a path: no folder is ever made there, which is what makes this entry the vanished
        // database of the tests.
        gone = (root.Root() / "Gone").string();
        // The last chosen folder belongs to the program's dialog class and outlives a test. It is
        // emptied here and again in TearDown, since a test that expects the first folder dialog to
        // start at an empty path would otherwise see the choice of an earlier one.
        COptionsMultipleDatabasesDlg::LastChosenFolder().Empty();
        std::string computer = kComputerFixture;
        // The extra field goes in before the last two characters of the fixture text, and the
        // shared one below is treated alike. A fixture with an ending of another length would no
        // longer give valid JSON, and the "make" step would fail.
        computer.insert(computer.size() - 2, ", \"2\": " + Quoted(primary));
        std::string shared = kSharedFixture;
        shared.insert(shared.size() - 2, ", \"51\": 1, \"50\": [" + Quoted(primary) + ", " + Quoted(alpha) + ", " +
                                             Quoted(gone) + "]");
        // The lock on the per-computer file is given up before the python script, a separate
        // process, writes that file anew.
        theConfiguration.UnlockComputerFile();
        ASSERT_EQ(Layouts({"make", "computer", root.computerFile}, computer).exitCode, 0);
        ASSERT_EQ(Layouts({"make", "shared", root.sharedFile}, shared).exitCode, 0);
        Load();
        // An OK with nothing touched lets the program write the files in its own way first.
        // Whatever such a save adds or rewrites is then part of the baseline copied below, and
        // Changes reports just what a test did.
        RunDialog([](CPreferencesDlg& shown) { ClickButton(shown.GetOkButton()); });
        // The fixture must get through OK without a question, or the baseline would depend on an
        // answer. The text boxes[0] is read when the check fails, thus when there is at least one
        // box; the same form is used at the end of several tests.
        ASSERT_TRUE(root.boxes.empty()) << root.boxes[0];
        fs::copy_file(root.computerFile, Baseline("computer"), fs::copy_options::overwrite_existing);
        fs::copy_file(root.sharedFile, Baseline("shared"), fs::copy_options::overwrite_existing);
        Reset();
        Answer({});
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture. Left in place, a box shown in a later test
        // would call into an object that is gone.
        qm::platform::ui::SetMessageBoxHook(nullptr);
        COptionsMultipleDatabasesDlg::LastChosenFolder().Empty();
        PageFilesTest::TearDown();
    }
    // The answers to the boxes, in turn (Yes once they run out); every box recorded.
    void Answer(std::vector<int> answers)
    {
        // Replaces whatever an earlier call left over, so each case can set its own answers. The
        // hook reads this member when a box appears, not when it is installed.
        m_answers = std::move(answers);
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            root.boxes.push_back(request.caption + ": " + request.text);
            if (m_answers.empty())
                return IDYES;
            const int answer = m_answers.front();
            // Each box uses up one answer, also one that merely informs, so the answers are listed
            // in the order of the boxes. With {IDNO, IDYES} the first box gets No, the second Yes,
            // and a third Yes again because the list is empty.
            m_answers.erase(m_answers.begin());
            return answer;
        });
    }
    // A database made as the program makes them, with its name.
    std::string MakeDatabase(const std::string& name, const char* databaseName)
    {
        const std::string folder = (root.Root() / name).string();
        // Makes the parents too, so a name such as "Easy/Taken" gives a database inside the
        // easy-creation root.
        fs::create_directories(folder + "/Images");
        {
            // The block ends the database object's life before the information is written and
            // before the caller gets the folder, which the Beta case goes on to rename.
            CKRMDatabase database;
            EXPECT_TRUE(database.Mount(folder.c_str()));
        }
        CKRMDatabaseInfo info;
        info.m_databaseName = databaseName;
        // The description is made from the folder's name and not from the database's: folder
        // Primary with the name "Primary DB" is described as "about Primary". The two columns can
        // thus be told apart in the row checks.
        info.m_description = ("about " + name).c_str();
        EXPECT_TRUE(info.Write(folder.c_str()));
        return folder;
    }
    static M& MultiplePage(CPreferencesDlg& dialog)
    {
        auto* page = dynamic_cast<M*>(dialog.GetOptionsList().FindPage(M::IDD));
        EXPECT_NE(page, nullptr);
        return *page;
    }
    // Gives the texts in the order of the rows on screen, which are sorted by name. An index into
    // the result is a row and not an entry of the stored list: row 0 is the vanished database,
    // which is entry 2.
    static std::vector<std::string> Column(CPreferencesDlg& dialog, int column)
    {
        std::vector<std::string> rows;
        COCTRLPTreeViewCtrl& list = MultiplePage(dialog).GetDatabaseList();
        for (HTREEITEM row = list.GetChildItem(TVI_ROOT); row; row = list.GetNextSiblingItem(row))
            rows.push_back(list.GetItemText(row, column).GetString());
        return rows;
    }
    // Gives the search order that OK would store, which differs from the order of the rows. A
    // database just added stands last here, wherever its name puts it on screen.
    static std::vector<std::string> Working(CPreferencesDlg& dialog)
    {
        std::vector<std::string> folders;
        const CStringArray& list = MultiplePage(dialog).GetWorkingList();
        for (INT_PTR i = 0; i < list.GetSize(); ++i)
            folders.push_back(list[i].GetString());
        return folders;
    }
    // A point of the row on the list's body.
    static CPoint PointOfRow(COCTRLPTreeViewCtrl& list, HTREEITEM row)
    {
        // Goes down the body one pixel at a time at x = 40 until the hit test names the row, then
        // moves 2 pixels in from its upper edge: a row that begins at y = 18 gives (40, 20). The
        // layout has to be up to date first, as the hit test depends on it. A row scrolled out of
        // view is not found and counts as a failure.
        COCTRLPTreeCtrl& body = list.GetBodyTree();
        body.EnsureLayout();
        CRect client;
        body.GetClientRect(client);
        for (int y = 0; y < client.bottom; ++y) {
            if (body.HitTest(40, y, nullptr) == row)
                return CPoint(40, y + 2);
        }
        ADD_FAILURE() << "row not on the list";
        return CPoint(0, 0);
    }
    // Clicks the row of the working list's entry.
    static void ClickEntry(CPreferencesDlg& dialog, int index)
    {
        M& page = MultiplePage(dialog);
        // The index is a place in the working list, and FindRow translates it to the row on
        // screen. Index 2 clicks the vanished database although its row is the topmost one.
        const HTREEITEM row = page.FindRow(index);
        ASSERT_NE(row, nullptr) << index;
        Click(page.GetDatabaseList().GetBodyTree(), PointOfRow(page.GetDatabaseList(), row));
        // The release reaches the page as a posted notification.
        RunUntil([&] { return Item(dialog, M::IDD, M::IDC_DELETE).IsWindowEnabled() != FALSE; }, 2000);
    }
    static void DoubleClickEntry(CPreferencesDlg& dialog, int index)
    {
        // Returns without waiting for what the double click sets off. The caller has to run the
        // event loop until the expected boxes and dialogs have come.
        M& page = MultiplePage(dialog);
        const HTREEITEM row = page.FindRow(index);
        ASSERT_NE(row, nullptr) << index;
        DoubleClick(page.GetDatabaseList().GetBodyTree(), PointOfRow(page.GetDatabaseList(), row));
    }
    // The folder dialog answered with the folder typed in (Cancel for null).
    static void ChooseFolder(const char* folder, std::string* startedAt = nullptr)
    {
        // The text is copied because the handler runs later, when the dialog opens. One caller
        // passes the c_str() of a temporary string, which is gone by then. What startedAt points
        // to, on the other hand, has to live until the dialog has been shown.
        const std::string typed = folder ? folder : "";
        const bool cancel = folder == nullptr;
        WhenModalShown<CSelectDirectoryDlg>([typed, cancel, startedAt](CSelectDirectoryDlg& chooser) {
            // The starting folder is read before anything is typed, since the typing replaces it
            // in the same edit field.
            if (startedAt) {
                CString text;
                chooser.GetPathEdit().GetWindowText(text);
                *startedAt = text.GetString();
            }
            if (cancel) {
                ClickButton(chooser.GetCancelButton());
                return;
            }
            Retype(chooser.GetPathEdit(), typed);
            ClickButton(chooser.GetOkButton());
        });
    }
    // The information dialog: the name typed (Cancel for null); `then`
    // runs once this showing has ended; `folder` gets the path it shows.
    static void Describe(const char* name, int* runs = nullptr, std::function<void()> then = nullptr,
                         std::string* folder = nullptr)
    {
        // Null and an empty name mean different things: null cancels the dialog, while a text is
        // typed into the name field and confirmed. As in ChooseFolder, the text is copied for the
        // later call.
        const std::string text = name ? name : "";
        const bool cancel = name == nullptr;
        WhenModalShown<CDatabaseInfoDlg>(
            [text, cancel, then, folder](CDatabaseInfoDlg& information) {
                if (folder) {
                    CString shown;
                    information.GetPathEdit().GetWindowText(shown);
                    *folder = shown.GetString();
                }
                if (cancel) {
                    ClickButton(information.GetCancelButton());
                } else {
                    Retype(information.GetEdit(0), text);
                    ClickButton(information.GetOkButton());
                }
                // Called after the button was clicked, so that a handler set by `then` waits for
                // the next showing and does not take hold of the dialog that is just closing.
                // Nested calls of Describe build a chain of answers to one Add New in this way.
                if (then)
                    then();
            },
            runs);
    }
    static void ClickPageButton(CPreferencesDlg& dialog, int page, UINT id)
    {
        ClickButton(Item(dialog, page, id));
        // Lets notifications posted by the click reach the page before the caller looks at its
        // lists.
        QCoreApplication::processEvents();
    }
    // The magic of the database file's header, as the record engine's own
    // python reader finds it.
    static std::string DatabaseMagic(const std::string& folder)
    {
        const auto result = RunCommand({"python3", std::string(QM_ACCOUNTS_READERS_DIR) + "/krmdb.py", "dump",
                                        folder + "/KRMDatabase.KRMDB"});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        const size_t at = result.output.find(" magic ");
        // The search text " magic " is 7 characters long, so the 8 after it are the magic itself:
        // " magic 68688686" gives "68688686". If the word is missing, the whole output is
        // returned, and the failed comparison then shows what the reader printed.
        return at == std::string::npos ? result.output : result.output.substr(at + 7, 8);
    }
    static std::string InformationDump(const std::string& folder)
    {
        const auto result = RunCommand({"python3", std::string(QM_ACCOUNTS_READERS_DIR) + "/database_info.py", "dump",
                                        folder + "/" + CKRMDatabaseInfo::kFileName});
        EXPECT_EQ(result.exitCode, 0) << result.output;
        // Callers look for a value with a line break on both sides, so a longer text that merely
        // contains the value does not count.
        return result.output;
    }

    std::string primary, alpha, gone;

private:
    // The answers not used yet; the hook takes them from the front.
    std::vector<int> m_answers;
};

TEST_F(MultipleDatabasePagesTest, EachControlChangesExactlyItsField)
{
    const std::string easyRoot = (root.Root() / "Easy root").string();
    fs::create_directories(easyRoot);
    const std::string withVariable = "%ProgramData%/Beta";
    const std::string beta = OSPExpandPathVariables(withVariable.c_str()).GetString();
    fs::create_directories(fs::path(beta).parent_path());
    // MakeDatabase builds below the test's root, so the database is made there and then moved to
    // the folder the variable stands for. The rename needs the target's parent folder, made just
    // before, and works within one file system.
    fs::rename(MakeDatabase("Beta", "Beta"), beta);
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
        std::vector<std::string> boxes;
    } cases[] = {
        {"multiple-database support off", [](CPreferencesDlg& d) { TickBox(Item(d, M::IDD, M::IDC_ENABLE)); },
         {"shared 51=0"}, {}},
        {"supplemental path changed with the database",
         [](CPreferencesDlg& d) { TickBox(Item(d, M::IDD, M::IDC_KEEP_SUPPLEMENTAL)); }, {"shared 125=0"}, {}},
        {"prompt at start-up", [](CPreferencesDlg& d) { TickBox(Item(d, M::IDD, M::IDC_PROMPT)); }, {"shared 52=1"}, {}},
        {"edit databases on selection", [](CPreferencesDlg& d) { TickBox(Item(d, M::IDD, M::IDC_ALLOW_EDIT)); },
         {"shared 184=1"}, {}},
        {"searching, after its question", [](CPreferencesDlg& d) { TickBox(Item(d, M::IDD, M::IDC_SEARCH)); },
         {"computer 84=1"}, {kSearchQuestion}},
        {"query of all databases",
         [](CPreferencesDlg& d) {
             // The order matters: the query-all box is disabled until searching is ticked. Two
             // settings change, but the single question belongs to the searching.
             TickBox(Item(d, M::IDD, M::IDC_SEARCH));
             TickBox(Item(d, M::IDD, M::IDC_QUERY_ALL));
         },
         {"computer 84=1", "computer 85=1"}, {kSearchQuestion}},
        {"easy creation with its root, trimmed",
         [&](CPreferencesDlg& d) {
             // The root field is disabled until easy creation is on, so the tick comes first. The
             // blanks around the path are dropped on saving, while the one inside "Easy root"
             // stays.
             TickBox(Item(d, E::IDD, E::IDC_ENABLE));
             Retype(Item(d, E::IDD, E::IDC_ROOT), "  " + easyRoot + " ");
         },
         {"shared 54=1", "shared 55=" + easyRoot}, {}},
        {"the vanished database deleted",
         [&](CPreferencesDlg& d) {
             // No answers were set, so the hook says Yes to the removal question and the entry
             // goes. With No, the list and field 50 would stay as they were.
             ClickEntry(d, 2);
             ClickPageButton(d, M::IDD, M::IDC_DELETE);
         },
         {"shared 50=" + ListText({primary, alpha})}, {RemoveQuestion(gone)}},
        {"the vanished database moved up",
         [&](CPreferencesDlg& d) {
             // The move swaps neighbours in the stored order: primary, alpha, gone becomes
             // primary, gone, alpha. The rows on screen are sorted by name and could not show it,
             // so the test looks at field 50.
             ClickEntry(d, 2);
             ClickPageButton(d, M::IDD, M::IDC_UP);
         },
         {"shared 50=" + ListText({primary, gone, alpha})}, {}},
        {"the first database moved down",
         [&](CPreferencesDlg& d) {
             ClickEntry(d, 0);
             ClickPageButton(d, M::IDD, M::IDC_DOWN);
         },
         {"shared 50=" + ListText({alpha, primary, gone})}, {}},
        {"down on the last and up on the first change nothing",
         [&](CPreferencesDlg& d) {
             // Entry 2 has no neighbour below and entry 0 none above. A move that wrapped round to
             // the other end would show up as a change of field 50.
             ClickEntry(d, 2);
             ClickPageButton(d, M::IDD, M::IDC_DOWN);
             ClickEntry(d, 0);
             ClickPageButton(d, M::IDD, M::IDC_UP);
         },
         {}, {}},
        {"an existing database with a path variable, listed as typed",
         [&](CPreferencesDlg& d) {
             // The handler for the folder dialog is set before the click that opens it, since the
             // click does not come back while that dialog is up. The folder is found through the
             // variable, yet the unexpanded text goes into the list.
             ChooseFolder(withVariable.c_str());
             ClickPageButton(d, M::IDD, M::IDC_ADD_EXISTING);
         },
         {"shared 50=" + ListText({primary, alpha, gone, withVariable})}, {}},
        {"the primary database removed comes back at the end",
         [&](CPreferencesDlg& d) {
             // The two boxes come at different times: the removal question at the click on Delete,
             // the notice about the primary database at OK. Since it is appended, the primary ends
             // up behind the others and not in its old first place.
             ClickEntry(d, 0);
             ClickPageButton(d, M::IDD, M::IDC_DELETE);
         },
         {"shared 50=" + ListText({alpha, gone, primary})}, {RemoveQuestion(primary), kPrimaryAdded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDatabaseCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
        });
        EXPECT_EQ(result, IDOK);
        // Whole lists are compared, so a box too many, a missing one or another order fails the
        // case. Reset has emptied the record before each case.
        EXPECT_EQ(root.boxes, c.boxes);
        EXPECT_EQ(Changes(), c.changes);
    }
}

TEST_F(MultipleDatabasePagesTest, RowsShowTheInformationAndTheControlsFollowTheSwitches)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        // Sorted by name; "/" sorts before letters, and a folder without
        // information shows its path.
        EXPECT_EQ(Column(shown, 0), (std::vector<std::string>{gone, "Alpha", "Primary DB"}));
        EXPECT_EQ(Column(shown, 1), (std::vector<std::string>{"", "about Alpha", "about Primary"}));
        // The checks below go by row on screen: 0 is the vanished database, 1 Alpha, 2 Primary DB.
        // Where a size differs from run to run, the test asks just whether there is a text.
        const std::vector<std::string> sizes = Column(shown, M::kSizeColumn);
        EXPECT_EQ(sizes[0], "<Invalid Database Path>");
        EXPECT_FALSE(sizes[1].empty());
        EXPECT_NE(sizes[1], "<Invalid Database Path>");
        EXPECT_EQ(Column(shown, M::kSizeColumn + 1)[0], "");
        EXPECT_FALSE(Column(shown, M::kSizeColumn + 1)[1].empty());
        EXPECT_FALSE(Column(shown, M::kSizeColumn + 2)[2].empty());
        EXPECT_EQ(Column(shown, M::kPathColumn), (std::vector<std::string>{gone, alpha, primary}));
        EXPECT_EQ(Column(shown, M::kResolvedPathColumn), (std::vector<std::string>{gone, alpha, primary}));
        EXPECT_EQ(Working(shown), (std::vector<std::string>{primary, alpha, gone}));

        auto enabled = [&](int page, UINT id) { return Item(shown, page, id).IsWindowEnabled() != FALSE; };
        // These depend on the support switch alone. Delete, the moves and the query of the
        // databases also need a selection or the searching to be on, so they are checked apart.
        const UINT following[] = {M::IDC_KEEP_SUPPLEMENTAL, M::IDC_PROMPT,   M::IDC_ALLOW_EDIT, M::IDC_SEARCH,
                                  M::IDC_LIST,             M::IDC_ADD_EXISTING, M::IDC_ADD_NEW};
        for (UINT id : following)
            EXPECT_TRUE(enabled(M::IDD, id)) << id;
        // Nothing selected, searching off.
        for (UINT id : {M::IDC_DELETE, M::IDC_UP, M::IDC_DOWN, M::IDC_QUERY_ALL})
            EXPECT_FALSE(enabled(M::IDD, id)) << id;
        // Alpha, the middle entry, has a neighbour on either side.
        ClickEntry(shown, 1);
        for (UINT id : {M::IDC_DELETE, M::IDC_UP, M::IDC_DOWN})
            EXPECT_TRUE(enabled(M::IDD, id)) << id;
        TickBox(Item(shown, M::IDD, M::IDC_SEARCH));
        EXPECT_TRUE(enabled(M::IDD, M::IDC_QUERY_ALL));
        // Easy creation follows its switch.
        for (UINT id : {E::IDC_ROOT_LABEL, E::IDC_ROOT, E::IDC_BROWSE})
            EXPECT_FALSE(enabled(E::IDD, id)) << id;
        TickBox(Item(shown, E::IDD, E::IDC_ENABLE));
        for (UINT id : {E::IDC_ROOT_LABEL, E::IDC_ROOT, E::IDC_BROWSE})
            EXPECT_TRUE(enabled(E::IDD, id)) << id;
        // The pictures are taken here because both pages are at their fullest: a row is selected,
        // and searching and easy creation are on. The steps that follow disable nearly everything.
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            // Wide enough for the longest caption.
            shown.SetWindowPos(nullptr, 0, 0, 1100, 760, SWP_NOMOVE | SWP_NOZORDER);
            QCoreApplication::processEvents();
            // A second round handles what the first one may have posted in turn, so that the pages
            // are laid out for the new size before they are drawn.
            QCoreApplication::processEvents();
            Item(shown, M::IDD, M::IDC_ENABLE).GetParent()->GetWidget()->grab().save(
                QString::fromUtf8(folder) + "/preferences-multiple-databases.png");
            Item(shown, E::IDD, E::IDC_ENABLE).GetParent()->GetWidget()->grab().save(
                QString::fromUtf8(folder) + "/preferences-easy-database-creation.png");
        }
        // Support switched off: everything but the switch and the notes, on
        // both pages at once.
        TickBox(Item(shown, M::IDD, M::IDC_ENABLE));
        for (UINT id : following)
            EXPECT_FALSE(enabled(M::IDD, id)) << id;
        for (UINT id : {M::IDC_DELETE, M::IDC_UP, M::IDC_DOWN, M::IDC_QUERY_ALL})
            EXPECT_FALSE(enabled(M::IDD, id)) << id;
        for (UINT id : {E::IDC_ENABLE, E::IDC_ROOT_LABEL, E::IDC_ROOT, E::IDC_BROWSE})
            EXPECT_FALSE(enabled(E::IDD, id)) << id;
        EXPECT_TRUE(enabled(M::IDD, M::IDC_ENABLE));
        // The two notes behave differently: this page's note stays enabled with the support off,
        // while the easy-creation page's goes with the rest of its page.
        EXPECT_TRUE(enabled(M::IDD, M::IDC_NOTE));
        EXPECT_FALSE(enabled(E::IDD, E::IDC_NOTE));
        ClickButton(shown.GetCancelButton());
    });
    // Searching was ticked, but its question belongs to OK, and Cancel ends the dialog without it.
    EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
    EXPECT_TRUE(Changes().empty());
}

TEST_F(MultipleDatabasePagesTest, TheSqlEngineAloneDisablesBothPagesButOkStillStoresAndChecks)
{
    RegisterPrefPage("CPrefPageDatabaseEngine",
                     [](CWnd*) -> COCTRLPScrollableOptionsDialog* { return new EnginePageWithSqlChoice; });
    Answer({});
    // Starts as true, so the final check also fails if the dialog's steps are never run to the
    // end.
    bool accepted = true;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        // These changes are made while the pages are still enabled, because the engine choice
        // below locks them. The values still have to reach the configuration at OK, which is
        // checked further down.
        TickBox(Item(shown, M::IDD, M::IDC_PROMPT));
        TickBox(Item(shown, E::IDD, E::IDC_ENABLE));
        ClickEntry(shown, 0);
        Show(shown, kEngineCategory);
        ChooseByKeys(Item(shown, CPrefPageDatabaseEngine::IDD, CPrefPageDatabaseEngine::IDC_ENGINE), 1);
        // The list includes the switch and the note, which stay enabled when the support is merely
        // turned off on the page. The engine choice locks the page as a whole.
        const UINT multiple[] = {M::IDC_ENABLE, M::IDC_KEEP_SUPPLEMENTAL, M::IDC_PROMPT,   M::IDC_ALLOW_EDIT,
                                 M::IDC_SEARCH, M::IDC_QUERY_ALL,        M::IDC_LIST,     M::IDC_ADD_EXISTING,
                                 M::IDC_ADD_NEW, M::IDC_DELETE,          M::IDC_UP,       M::IDC_DOWN,
                                 M::IDC_NOTE};
        for (UINT id : multiple)
            EXPECT_FALSE(Item(shown, M::IDD, id).IsWindowEnabled()) << id;
        for (UINT id : {E::IDC_ENABLE, E::IDC_ROOT_LABEL, E::IDC_ROOT, E::IDC_BROWSE, E::IDC_NOTE})
            EXPECT_FALSE(Item(shown, E::IDD, id).IsWindowEnabled()) << id;
        // Both engines: the own engine's controls are back.
        ChooseByKeys(Item(shown, CPrefPageDatabaseEngine::IDD, CPrefPageDatabaseEngine::IDC_ENGINE), 2);
        for (UINT id : {M::IDC_ENABLE, M::IDC_LIST, M::IDC_ADD_NEW, M::IDC_NOTE})
            EXPECT_TRUE(Item(shown, M::IDD, id).IsWindowEnabled()) << id;
        // The list was filled again: the selection is gone.
        EXPECT_FALSE(Item(shown, M::IDD, M::IDC_DELETE).IsWindowEnabled());
        EXPECT_TRUE(Item(shown, E::IDD, E::IDC_ROOT).IsWindowEnabled());
        // Back to the SQL engine alone, so that OK meets both pages in their disabled state.
        ChooseByKeys(Item(shown, CPrefPageDatabaseEngine::IDD, CPrefPageDatabaseEngine::IDC_ENGINE), 1);
        // Easy creation on without a root is refused though nobody can fix it here.
        ClickButton(shown.GetOkButton());
        accepted = shown.HasEnded() != FALSE;
        // Both values are in the configuration although OK was refused: the pages store first and
        // check afterwards.
        EXPECT_EQ(theConfiguration.m_promptForDatabase, 1);
        EXPECT_EQ(theConfiguration.m_easyDatabaseNaming, 1);
        // A refused OK leaves the modal dialog running, so it has to be cancelled for RunDialog to
        // return.
        if (!accepted)
            ClickButton(shown.GetCancelButton());
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(root.boxes, std::vector<std::string>{kNoRoot});
}

TEST_F(MultipleDatabasePagesTest, AddExistingRefusesWhatIsNoDatabaseOrListedAlready)
{
    const std::string plain = (root.Root() / "Plain").string();
    fs::create_directories(plain);
    const std::string other = MakeDatabase("Other", "Other");
    // A value the dialog cannot show by itself, so that an empty starting folder can be told from
    // a handler that never ran.
    std::string startedAt = "unset";
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        // Cancel changes nothing.
        ChooseFolder(nullptr, &startedAt);
        ClickPageButton(shown, M::IDD, M::IDC_ADD_EXISTING);
        EXPECT_EQ(startedAt, "");
        ChooseFolder(plain.c_str());
        ClickPageButton(shown, M::IDD, M::IDC_ADD_EXISTING);
        // The same folder written another way is the same database.
        ChooseFolder((root.Root() / "." / "Alpha/").string().c_str());
        ClickPageButton(shown, M::IDD, M::IDC_ADD_EXISTING);
        // Neither refusal touched the list. Alpha is recognised through the "." and the closing
        // slash, so the comparison goes by the folder and not by the text.
        EXPECT_EQ(Working(shown), (std::vector<std::string>{primary, alpha, gone}));
        ChooseFolder(other.c_str());
        ClickPageButton(shown, M::IDD, M::IDC_ADD_EXISTING);
        EXPECT_EQ(Working(shown), (std::vector<std::string>{primary, alpha, gone, other}));
        EXPECT_EQ(Column(shown, 0), (std::vector<std::string>{gone, "Alpha", "Other", "Primary DB"}));
        // The next folder dialog starts at the last chosen folder.
        ChooseFolder(nullptr, &startedAt);
        // Add New opens the same kind of folder dialog, and the remembered folder is common to
        // both buttons: what Add Existing chose last is where this one starts.
        ClickPageButton(shown, M::IDD, M::IDC_ADD_NEW);
        EXPECT_EQ(startedAt, other);
        ClickButton(shown.GetCancelButton());
    });
    // Two boxes for four folder dialogs on Add Existing: the cancelled one and the accepted one
    // say nothing.
    EXPECT_EQ(root.boxes, (std::vector<std::string>{"Selected Directory Not A Valid Database: The selected directory "
                                                    "does not seem to contain a valid database.",
                                                    kAlreadyListed}));
    EXPECT_TRUE(Changes().empty());
}

TEST_F(MultipleDatabasePagesTest, AddNewMakesTheDatabaseInTheChosenFolderAtOnce)
{
    const std::string other = MakeDatabase("Other", "Other");
    // An ordinary file where a folder would be needed. Nothing can be created below it, whatever
    // rights the test runs with, which a folder without write permission would not ensure.
    const fs::path blocker = root.Root() / "a file";
    std::ofstream(blocker) << "x";
    const std::string uncreatable = (blocker / "db").string();
    const std::string fresh = (root.Root() / "New" / "Deep").string();
    struct Case {
        const char* name;
        std::string folder;
        const char* databaseName;  // null: the information dialog is cancelled
        bool describes;            // the information dialog shows
        std::vector<std::string> boxes;
    } cases[] = {
        {"a listed folder", alpha, nullptr, false, {kAlreadyListed}},
        {"a folder holding a database", other, nullptr, false,
         {"Selected Directory Already Contains A Database: The selected directory seems to contain a valid database.  "
          "A new database cannot be specified in the target directory."}},
        {"the information cancelled", fresh, nullptr, true, {kNotCreated}},
        {"a folder that cannot be made", uncreatable, "Blocked", true,
         {"Unable To Create Database: The new database could not be created.  The following path could not be "
          "created.\n\n" +
          uncreatable}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        int described = 0;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDatabaseCategory);
            ChooseFolder(c.folder.c_str());
            // A listed folder and one that holds a database are refused before any information is
            // asked for, so no handler is set for them.
            if (c.describes)
                Describe(c.databaseName, &described);
            ClickPageButton(shown, M::IDD, M::IDC_ADD_NEW);
            EXPECT_EQ(Working(shown), (std::vector<std::string>{primary, alpha, gone}));
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(root.boxes, c.boxes);
        EXPECT_EQ(described, c.describes ? 1 : 0);
        // The cancelled case chose New/Deep, and not even its parent exists afterwards: the
        // folders are made once the information is confirmed. The last part of the test can
        // therefore use the same path as a fresh one.
        EXPECT_FALSE(fs::exists(root.Root() / "New"));
    }

    // Made at once: a Cancel of the preferences keeps it on disk, but not in the list.
    Reset();
    std::string shownFolder;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        ChooseFolder(fresh.c_str());
        Describe("Fresh Start", nullptr, nullptr, &shownFolder);
        ClickPageButton(shown, M::IDD, M::IDC_ADD_NEW);
        // The new folder is appended to the search order, while its row is sorted in between Alpha
        // and Primary DB.
        EXPECT_EQ(Working(shown), (std::vector<std::string>{primary, alpha, gone, fresh}));
        EXPECT_EQ(Column(shown, 0), (std::vector<std::string>{gone, "Alpha", "Fresh Start", "Primary DB"}));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
    EXPECT_EQ(shownFolder, fresh);
    EXPECT_TRUE(Changes().empty());
    EXPECT_TRUE(fs::is_directory(fresh + "/Images"));
    // The file is checked by a separate python reader, so a mistake that the program makes alike
    // in writing and in reading would still be seen.
    EXPECT_EQ(DatabaseMagic(fresh), "68688686");
    const std::string information = InformationDump(fresh);
    EXPECT_NE(information.find("\nFresh Start\n"), std::string::npos) << information;
    // The remembered folder is not part of what Cancel takes back.
    EXPECT_STREQ(COptionsMultipleDatabasesDlg::LastChosenFolder(), fresh.c_str());
}

TEST_F(MultipleDatabasePagesTest, EasyCreationNamesTheFolderAfterTheDatabaseAndAsksAgainWhenTaken)
{
    const std::string easyRoot = (root.Root() / "Easy").string();
    fs::create_directories(easyRoot);
    // Made straight in the root, under a name that needs no replacement, so that typing "Taken"
    // later leads to exactly this folder.
    MakeDatabase("Easy/Taken", "Taken");
    int described = 0;
    std::string shownFolder;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        TickBox(Item(shown, E::IDD, E::IDC_ENABLE));
        Retype(Item(shown, E::IDD, E::IDC_ROOT), easyRoot);
        Describe("My db.2", &described, nullptr, &shownFolder);
        ClickPageButton(shown, M::IDD, M::IDC_ADD_NEW);
        // The dialog shows the root and not the final folder, which depends on the name still to
        // be typed. The root is taken from the page's field, before any OK has stored it.
        EXPECT_EQ(shownFolder, easyRoot);
        // The same name again, then a folder that holds a database, then Cancel.
        Describe("My db.2", &described, [&] { Describe("Taken", &described, [&] { Describe(nullptr, &described); }); });
        // One click leads to three showings. "My db.2" again gives the folder My_db_2, which is
        // listed by now; "Taken" leads to a folder with a database; the third is cancelled. Each
        // refusal opens the dialog again, and the counter goes from 1 to 4.
        ClickPageButton(shown, M::IDD, M::IDC_ADD_NEW);
        // Only characters that become "_".
        Describe("*. ", &described);
        // The star, the dot and the blank each become an underscore, so the name "*. " gives the
        // folder "___" and is accepted. This is the fifth showing.
        ClickPageButton(shown, M::IDD, M::IDC_ADD_NEW);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(described, 5);
    const std::string made = easyRoot + "/My_db_2";
    EXPECT_EQ(root.boxes,
              (std::vector<std::string>{
                  "Specified Database/Directory Already Exists: The specified database/directory already existed in "
                  "the databases list.\n\n" +
                      made,
                  "Specified Directory Already Contains A Database: The specified database/directory seems to contain "
                  "a valid database.  A new database cannot be specified in the target directory.\n\n" +
                      easyRoot + "/Taken",
                  kNotCreated}));
    EXPECT_EQ(DatabaseMagic(made), "68688686");
    EXPECT_TRUE(fs::is_directory(made + "/Images"));
    // The information keeps the name as typed, with its blank and its dot; the replacement
    // concerns the folder alone.
    EXPECT_NE(InformationDump(made).find("\nMy db.2\n"), std::string::npos);
    EXPECT_TRUE(KRMDatabaseExists((easyRoot + "/___").c_str()));
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 54=1", "shared 55=" + easyRoot,
                                                "shared 50=" + ListText({primary, alpha, gone, made,
                                                                         easyRoot + "/___"})}));
}

TEST_F(MultipleDatabasePagesTest, EasyCreationUnderARootWithAPathVariableListsItAsTyped)
{
    const std::string typedRoot = "%ProgramData%/Easy databases";
    const std::string expandedRoot = OSPExpandPathVariables(typedRoot.c_str()).GetString();
    // If the variable did not expand, the typed and the resolved path would be equal and the
    // checks below would prove nothing.
    ASSERT_NE(expandedRoot, typedRoot);
    // The root has to be there before Add New, which falls back to the folder dialog when it is no
    // folder, as the second half of the test shows.
    fs::create_directories(expandedRoot);
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        TickBox(Item(shown, E::IDD, E::IDC_ENABLE));
        Retype(Item(shown, E::IDD, E::IDC_ROOT), typedRoot);
        Describe("Clinic");
        ClickPageButton(shown, M::IDD, M::IDC_ADD_NEW);
        const std::vector<std::string> names = Column(shown, 0);
        const auto row = std::find(names.begin(), names.end(), "Clinic") - names.begin();
        // If the name is not found, `row` equals the number of rows. The check ends the steps
        // here, before that number is used as an index.
        ASSERT_LT(row, static_cast<long>(names.size()));
        EXPECT_EQ(Column(shown, M::kPathColumn)[row], typedRoot + "/Clinic");
        EXPECT_EQ(Column(shown, M::kResolvedPathColumn)[row], expandedRoot + "/Clinic");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
    EXPECT_TRUE(KRMDatabaseExists((expandedRoot + "/Clinic").c_str()));
    // A root used without expanding it would leave a folder with the literal name %ProgramData% in
    // the working directory.
    EXPECT_FALSE(fs::exists("%ProgramData%"));
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 54=1", "shared 55=" + typedRoot,
                                                "shared 50=" + ListText({primary, alpha, gone,
                                                                         typedRoot + "/Clinic"})}));
    // A root that is no folder: Add New asks for a folder instead.
    Reset();
    bool chooserShown = false;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        TickBox(Item(shown, E::IDD, E::IDC_ENABLE));
        // Add New does not offer to create the missing root; that question belongs to OK.
        Retype(Item(shown, E::IDD, E::IDC_ROOT), (root.Root() / "no such root").string());
        WhenModalShown<CSelectDirectoryDlg>([&](CSelectDirectoryDlg& chooser) {
            chooserShown = true;
            ClickButton(chooser.GetCancelButton());
        });
        ClickPageButton(shown, M::IDD, M::IDC_ADD_NEW);
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_TRUE(chooserShown);
}

TEST_F(MultipleDatabasePagesTest, EasyCreationRootChecksOnOk)
{
    // An ordinary file in the way makes the creation of "a file/roots" fail whatever the rights.
    const fs::path blocker = root.Root() / "a file";
    std::ofstream(blocker) << "x";
    const std::string uncreatable = (blocker / "roots").string();
    const std::string missing = (root.Root() / "roots" / "new").string();
    struct Case {
        const char* name;
        std::string path;
        bool supportOff;  // multiple-database support switched off first: the page is disabled
        std::vector<int> answers;
        std::vector<std::string> boxes;
        bool accepted;
        bool focusOnRoot;
    } cases[] = {
        {"no root", "", false, {}, {kNoRoot}, false, true},
        {"no root, checked while disabled", "", true, {}, {kNoRoot}, false, false},
        {"a missing root, No", missing, false, {IDNO}, {MissingRootQuestion(missing)}, false, false},
        {"a missing root, Yes", missing, false, {IDYES}, {MissingRootQuestion(missing)}, true, false},
        {"a root that cannot be made", uncreatable, false, {IDYES},
         {MissingRootQuestion(uncreatable), "Unable To Create Directory: The specified databases path could not be "
                                            "created!  Please check the path and user permissions and then retry the "
                                            "operation.\n\n" +
                                                uncreatable},
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        std::error_code ignored;
        // The case answered with Yes creates this folder. Without the removal the next case would
        // still find it, and the check at the loop's end, that it exists just where OK was
        // accepted, would fail.
        fs::remove_all(root.Root() / "roots", ignored);
        // The uncreatable root brings two boxes but has one answer: Yes goes to the question, and
        // the message after it gets the default.
        Answer(c.answers);
        bool accepted = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDatabaseCategory);
            TickBox(Item(shown, E::IDD, E::IDC_ENABLE));
            Retype(Item(shown, E::IDD, E::IDC_ROOT), c.path);
            // Switched off last, because it disables the easy-creation page and nothing could be
            // typed there any more. The missing root is still refused at OK.
            if (c.supportOff)
                TickBox(Item(shown, M::IDD, M::IDC_ENABLE));
            ClickButton(shown.GetOkButton());
            accepted = shown.HasEnded() != FALSE;
            if (!accepted) {
                if (c.focusOnRoot) {
                    // Focus is expected on the field in the two cases where its text has to be
                    // corrected and the page is enabled. A disabled field cannot take the focus,
                    // so that case leaves the check out.
                    EXPECT_EQ(QApplication::focusWidget(), Item(shown, E::IDD, E::IDC_ROOT).GetWidget());
                }
                // Stored before the checks.
                EXPECT_EQ(theConfiguration.m_easyDatabaseNaming, 1);
                EXPECT_STREQ(theConfiguration.m_multipleDatabasesText.GetString(), c.path.c_str());
                ClickButton(shown.GetCancelButton());
            }
        });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(root.boxes, c.boxes);
        EXPECT_EQ(fs::is_directory(missing), c.accepted);
    }
}

TEST_F(MultipleDatabasePagesTest, SearchingAnsweredNoKeepsTheDialogOpenAndAsksAgain)
{
    // No for the first OK, Yes for the second.
    Answer({IDNO, IDYES});
    INT_PTR result = IDCANCEL;
    result = RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        TickBox(Item(shown, M::IDD, M::IDC_SEARCH));
        ClickButton(shown.GetOkButton());
        EXPECT_FALSE(shown.HasEnded());
        EXPECT_EQ(theConfiguration.m_enableMultipleDatabaseSearch, 1);
        // The configuration already holds 1 at this point, yet the question comes again. It thus
        // depends on how the setting stood when the dialog opened and not on the stored value, or
        // a second OK would slip past the refusal.
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(root.boxes, (std::vector<std::string>{kSearchQuestion, kSearchQuestion}));
    EXPECT_EQ(Changes(), std::set<std::string>{"computer 84=1"});
    // On at opening: no question.
    Load();
    // Emptied by hand, since Reset would also put back the files with searching off, and this part
    // needs the saved 1.
    root.boxes.clear();
    RunDialog([&](CPreferencesDlg& shown) { ClickButton(shown.GetOkButton()); });
    EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
}

TEST_F(MultipleDatabasePagesTest, ADoubleClickEditsTheInformationOnDiskAtOnce)
{
    struct Case {
        const char* name;
        int entry;
        std::vector<int> answers;
        bool describe;
        std::vector<std::string> boxes;
    } cases[] = {
        {"No to the question", 1, {IDNO}, false,
         {"Edit Database Information: Are you sure that you want to edit the information associated with this "
          "database?\n\n" +
          alpha}},
        {"a vanished database", 2, {IDYES}, false,
         {"Edit Database Information: Are you sure that you want to edit the information associated with this "
          "database?\n\n" +
              gone,
          "Edit Database Information: An invalid database path was specified.  Please select a valid database path "
          "and then retry the operation."}},
        {"Yes: the dialog, then the file", 1, {IDYES}, true,
         {"Edit Database Information: Are you sure that you want to edit the information associated with this "
          "database?\n\n" +
          alpha}},
    };
    // The case that edits comes last. SetUp keeps baselines of the two configuration files, not of
    // Alpha's information, so a case after it would still find the new description on disk and
    // fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        Answer(c.answers);
        bool described = false;
        std::string shownName;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDatabaseCategory);
            if (c.describe) {
                WhenModalShown<CDatabaseInfoDlg>([&](CDatabaseInfoDlg& information) {
                    CString name;
                    information.GetEdit(0).GetWindowText(name);
                    shownName = name.GetString();
                    Retype(information.GetEdit(1), "the second site");
                    ClickButton(information.GetOkButton());
                    described = true;
                });
            }
            // Entries count in the stored order, so 1 is Alpha and 2 the vanished database. The
            // single click first makes the row the selected one.
            ClickEntry(shown, c.entry);
            DoubleClickEntry(shown, c.entry);
            // The question and the dialog come from the event loop, after the double click has
            // returned. The wait ends when the expected number of boxes and, where due, the dialog
            // have been seen; the round after it lets the list take in the new text.
            RunUntil([&] { return root.boxes.size() >= c.boxes.size() && (!c.describe || described); }, 10000);
            QCoreApplication::processEvents();
            if (c.describe) {
                EXPECT_EQ(Column(shown, 1)[1], "the second site");
            }
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(root.boxes, c.boxes);
        EXPECT_EQ(described, c.describe);
        if (c.describe) {
            EXPECT_EQ(shownName, "Alpha");
        }
        // Written at once: the Cancel of the preferences keeps it.
        EXPECT_EQ(InformationDump(alpha).find("\nthe second site\n") != std::string::npos, c.describe);
        EXPECT_TRUE(Changes().empty());
    }
}

TEST_F(MultipleDatabasePagesTest, BrowseStartsAtTheRootAndPutsTheChosenFolderIntoIt)
{
    const std::string start = (root.Root() / "Start").string();
    const std::string chosen = (root.Root() / "Chosen").string();
    fs::create_directories(start);
    fs::create_directories(chosen);
    QString startedAt, title;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        TickBox(Item(shown, E::IDD, E::IDC_ENABLE));
        Retype(Item(shown, E::IDD, E::IDC_ROOT), start);
        // Set before the click on Browse, which does not return while the picker is open.
        OSPSetFolderPickerHook([&](QFileDialog& picker) {
            startedAt = picker.directory().absolutePath();
            title = picker.windowTitle();
            picker.selectFile(QString::fromStdString(chosen));
            // QFileDialog declares accept() as protected, while QDialog has it public. The call
            // through the base class compiles and, as the method is virtual, still runs the file
            // dialog's own version.
            static_cast<QDialog&>(picker).accept();
        });
        ClickPageButton(shown, E::IDD, E::IDC_BROWSE);
        // The hook refers to local variables of this test, so it is taken away before they go out
        // of scope.
        OSPSetFolderPickerHook(nullptr);
        ClickButton(shown.GetOkButton());
    });
    EXPECT_EQ(startedAt.toStdString(), start);
    EXPECT_EQ(title.toStdString(), "Select the target directory where the database can be found");
    EXPECT_EQ(Changes(), (std::set<std::string>{"shared 54=1", "shared 55=" + chosen}));
}

TEST_F(MultipleDatabasePagesTest, TheButtonColumnsKeepToTheRightEdgeWhenTheDialogIsResized)
{
    std::vector<int> pageWidths;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        for (const int width : {900, 1200}) {
            SCOPED_TRACE(width);
            shown.SetWindowPos(nullptr, 0, 0, width, 760, SWP_NOMOVE | SWP_NOZORDER);
            QCoreApplication::processEvents();
            auto placeIn = [&](int page, UINT id) {
                CWnd& item = Item(shown, page, id);
                CRect rect;
                item.GetWindowRect(rect);
                // Turns the screen position into one relative to the page, so that it can be
                // compared with the page's client area wherever the dialog stands.
                item.GetParent()->ScreenToClient(rect);
                return rect;
            };
            CRect client;
            Item(shown, M::IDD, M::IDC_LIST).GetParent()->GetClientRect(client);
            pageWidths.push_back(client.Width());
            for (UINT id : {M::IDC_ADD_EXISTING, M::IDC_ADD_NEW, M::IDC_DELETE, M::IDC_DOWN})
                EXPECT_EQ(placeIn(M::IDD, id).right, client.right - 5) << id;
            // The list and the note end 5 pixels left of this column, and the column ends 5 pixels
            // before the page's edge: in a page 800 wide the buttons end at 795, and with buttons
            // 100 wide the list would end at 690.
            const CRect addNew = placeIn(M::IDD, M::IDC_ADD_NEW);
            EXPECT_EQ(placeIn(M::IDD, M::IDC_UP).left, addNew.left);
            EXPECT_EQ(placeIn(M::IDD, M::IDC_LIST).right, addNew.left - 5);
            EXPECT_EQ(placeIn(M::IDD, M::IDC_NOTE).right, addNew.left - 5);
            CRect easyClient;
            Item(shown, E::IDD, E::IDC_ROOT).GetParent()->GetClientRect(easyClient);
            const CRect browse = placeIn(E::IDD, E::IDC_BROWSE);
            EXPECT_EQ(browse.right, easyClient.right - 5);
            EXPECT_EQ(placeIn(E::IDD, E::IDC_ROOT).right, browse.left - 5);
        }
        ClickButton(shown.GetCancelButton());
    });
    // The pages took the dialog's width, so the places above were moved.
    ASSERT_EQ(pageWidths.size(), 2u);
    EXPECT_LT(pageWidths[0], pageWidths[1]);
}

}  // namespace
}  // namespace multiple_database_pages_test
