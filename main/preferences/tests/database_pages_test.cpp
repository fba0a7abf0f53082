// The Database category's retrieval, fall bin, searching and clearing pages:
// each control into its own field; the fall bin created in expanded form and
// stored as typed, refused when it cannot be made, asked about when the
// fall bin check fails; clearing's questions in their order, the network
// question answered by the mount table (a CIFS share asks nothing).
// QM_PREFERENCES_DOC_DIR=docs writes docs/preferences-database.png.
#include <gtest/gtest.h>

#include <fstream>

#include "page_files_fixture.h"
#include "pages/image_saving_questions.h"
#include "preferences/network_folder.h"
#include "preferences/pages/pref_page_database.h"
#include "preferences/pages/pref_page_database_clearing.h"
#include "preferences/pages/pref_page_database_fallbin.h"
#include "preferences/pages/pref_page_database_wildcarding.h"
#include "utility/path_variables.h"

namespace database_pages_test {
namespace {

using namespace qm::test;
using R = CPrefPageDatabase;
using F = CPrefPageDatabase_Fallbin;
using W = CPrefPageDatabase_Wildcarding;
using C = CPrefPageDatabase_DatabaseClearing;

// Every test of this fixture shows this category, and reaches the controls of the four pages R, F,
// W and C through it.
constexpr UINT kDatabaseCategory = 1012;

// The path follows after a blank line exactly as it was typed, and the whole text is compared,
// wording included.
std::string NonNetworkQuestion(const std::string& path)
{
    return "Non-Network Path Specified: The path you specified is a mapped or local drive.  For best results you should "
           "use a UNC network path specification.  Did you want to use the specified directory anyway?\n\n" +
           path;
}
std::string MissingQuestion(const std::string& path)
{
    return "The Path Did Not Exist: The path you specified for the target directory did not exist.  Did you want to "
           "created it?\n\n" +
           path;
}

// Adds two things to the common fixture: a mount table under the test's control, which decides
// between network and local paths, and a queue of answers for cases in which several boxes appear
// in turn.
class DatabasePagesTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        PageFilesTest::SetUp();
        // The pages tell of a fall bin folder that cannot be made.
        qm::pages::InstallImageSavingQuestions();
        // A read-only folder is made by checking as another user, who must
        // still reach the folders beside it.
        fs::permissions(root.Root(), fs::perms(0755));
        share = root.Root() / "share";
        fs::create_directories(share);
        // The test's share is a CIFS mount; everything else is local.
        SetMountTableSource([this] {
            // Both entries cover a path such as share/cleared, and the deeper one has to decide:
            // that path counts as a network path, while local/cleared falls under "/" alone and is
            // asked about.
            return std::vector<qm::platform::MountEntry>{{"/", "ext4", "/dev/vda"},
                                                         {share.string(), "cifs", "//server/images"}};
        });
    }
    void TearDown() override
    {
        // The mount source and the message box hook both capture this fixture, so they are taken
        // out here, before the object they point to goes away.
        SetMountTableSource(nullptr);
        qm::pages::UninstallImageSavingQuestions();
        qm::platform::ui::SetMessageBoxHook(nullptr);
        PageFilesTest::TearDown();
    }
    // The answers, in turn; every box recorded.
    void Answer(std::vector<int> answers)
    {
        m_answers = std::move(answers);
        // The hook writes caption, colon and text into root.boxes, the form in which the expected
        // messages are spelled out. A new call of Answer replaces both the queue and the hook.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            root.boxes.push_back(request.caption + ": " + request.text);
            // A box beyond the prepared answers gets Yes, so it cannot hold up the run, and it is
            // still recorded. The case with a folder that cannot be made relies on this: it has
            // two answers and three boxes.
            if (m_answers.empty())
                return IDYES;
            // The value is copied out first because erasing the front element would leave a
            // reference to it invalid.
            const int answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        });
    }
    // The order is fixed, since the target edit is disabled until the switch is on. Ticking
    // toggles the box, so this enables clearing only if it was off before.
    static void EnableClearing(CPreferencesDlg& dialog, const std::string& path)
    {
        TickBox(Item(dialog, C::IDD, C::IDC_ENABLE));
        Retype(Item(dialog, C::IDD, C::IDC_TARGET), path);
    }
    fs::path share;

private:
    std::vector<int> m_answers;
};

// Unlike the clearing test below, no case here may raise any message. The expected sets are exact,
// so each case also shows that the fields of the other pages stay untouched.
TEST_F(DatabasePagesTest, EachControlChangesExactlyItsField)
{
    const std::string withVariable = "%ProgramData%/Site bin";
    const std::string expanded = OSPExpandPathVariables(withVariable.c_str()).GetString();
    ASSERT_FALSE(kProgramData.folder.empty());
    ASSERT_EQ(expanded.rfind(kProgramData.folder, 0), 0u) << expanded;
    // The target lies on the share and exists already, so neither the question about a local path
    // nor the one about a missing folder has a reason to appear.
    const std::string networkTarget = (share / "cleared").string();
    fs::create_directories(networkTarget);
    struct Case {
        const char* name;
        std::function<void(CPreferencesDlg&)> act;
        std::set<std::string> changes;
    } cases[] = {
        {"always from the server", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, R::IDD, R::IDC_SOURCE), 1); },
         {"shared 11=1"}},
        {"keep retrieved images", [](CPreferencesDlg& d) { TickBox(Item(d, R::IDD, R::IDC_KEEP_LOCALLY)); },
         {"shared 36=1"}},
        {"retrieved images to the ToStore database",
         [](CPreferencesDlg& d) { TickBox(Item(d, R::IDD, R::IDC_ADD_TO_STORE)); }, {"shared 202=1"}},
        {"no fall bin", [](CPreferencesDlg& d) { TickBox(Item(d, F::IDD, F::IDC_ENABLE)); }, {"shared 10=0"}},
        {"fall bin folder with a path variable",
         [&](CPreferencesDlg& d) { Retype(Item(d, F::IDD, F::IDC_FOLDER), " " + withVariable + " "); },
         {"computer 17=" + withVariable}},
        {"fall bin checks", [](CPreferencesDlg& d) { TickBox(Item(d, F::IDD, F::IDC_REDUNDANCY_CHECKS)); },
         {"shared 107=1"}},
        {"complex wildcards", [](CPreferencesDlg& d) { ChooseByKeys(Item(d, W::IDD, W::IDC_WILDCARD), 1); },
         {"shared 9=1"}},
        {"fast searching", [](CPreferencesDlg& d) { TickBox(Item(d, W::IDD, W::IDC_FAST_SEARCHING)); },
         {"computer 53=1"}},
        {"other patient IDs", [](CPreferencesDlg& d) { TickBox(Item(d, W::IDD, W::IDC_OTHER_IDS)); },
         {"shared 179=1"}},
        {"clearing onto a network share asks nothing",
         [&](CPreferencesDlg& d) { EnableClearing(d, networkTarget); }, {"shared 64=1", "shared 65=" + networkTarget}},
        {"clearing all images as a database",
         [&](CPreferencesDlg& d) {
             EnableClearing(d, networkTarget);
             // The field shows up as "shared 66=0" because its starting value is a different one.
             // Choosing the item that is already stored would leave no change to see.
             ChooseByKeys(Item(d, C::IDD, C::IDC_SELECTION), 0);
             ChooseByKeys(Item(d, C::IDD, C::IDC_MOVE_MODE), 1);
         },
         {"shared 64=1", "shared 65=" + networkTarget, "shared 66=0", "shared 67=1"}},
        {"clearing off stores any path without a question",
         [](CPreferencesDlg& d) {
             // The edit follows the switch: typed while on, then switched off.
             EnableClearing(d, "no such place");
             // The second tick turns the switch back to where it started, so field 64 is absent
             // from the expected changes and only the typed path in field 65 remains. With
             // clearing off, that path is not examined.
             TickBox(Item(d, C::IDD, C::IDC_ENABLE));
         },
         {"shared 65=no such place"}},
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
        // The streamed part is evaluated only when the expectation fails, and then there is at
        // least one box, so reading element 0 is within range.
        EXPECT_TRUE(root.boxes.empty()) << root.boxes[0];
        EXPECT_EQ(Changes(), c.changes);
    }
    // The folder typed with blanks around it must exist in its expanded form, while the case above
    // expects the variable itself in the stored field.
    EXPECT_TRUE(fs::is_directory(expanded));
}

// The two failures end differently. A folder that cannot be made refuses the save before anything
// of the page is stored. A folder that exists but fails the check is stored first, and then the
// operator decides whether the rest follows.
TEST_F(DatabasePagesTest, AFallBinThatCannotBeMadeOrFailsItsCheckRefusesTheSave)
{
    // A file where a folder would have to be.
    const fs::path blocker = root.Root() / "a file";
    // A regular file as the parent makes the creation fail for any user, so no change of
    // permissions is needed here.
    std::ofstream(blocker) << "x";
    const std::string uncreatable = (blocker / "bin").string();
    // Uncreatable: the warning names the folder and nothing of the page is stored.
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        Retype(Item(shown, F::IDD, F::IDC_FOLDER), uncreatable);
        // The check box is ticked as well, so that its field, still 0 after the refusal, shows
        // that the page stored none of its controls.
        TickBox(Item(shown, F::IDD, F::IDC_REDUNDANCY_CHECKS));
        ClickButton(shown.GetOkButton());
        EXPECT_FALSE(shown.HasEnded());
        EXPECT_STRNE(theConfiguration.m_fallBinFolder.GetString(), uncreatable.c_str());
        EXPECT_EQ(theConfiguration.m_fallBinRedundancyChecks, 0);
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(root.boxes, std::vector<std::string>{"Create Directory Warning: Could not create the fall bin directory '" +
                                                   uncreatable + "'. Please be sure that you have the proper "
                                                   "read/write permissions."});
    EXPECT_TRUE(Changes().empty());
    // A folder where this workstation's own fall bin cannot be made fails
    // the check, which tells its own problem first: a No keeps the dialog
    // open with the folder stored and the check boxes not; a Yes accepts.
    const fs::path base = root.Root() / "bins";
    fs::create_directories(base);
    const fs::path own = base / theConfiguration.GetConfigurationName().GetString();
    // The check needs a folder named after this configuration inside the fall bin. A file of that
    // name takes its place, so the base folder is fine and only the workstation's own part fails.
    std::ofstream(own) << "x";
    const std::string question =
        "Problems With Specified Fall Bin Directory: There are problems with the specified Fall Bin directory.  Note "
        "that an invalid Fall Bin specification could result in lost images in the event of an abnormal program "
        "termination.\n\nDid you want to accept the current settings anyway?";
    for (const int answer : {IDNO, IDYES}) {
        SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
        Reset();
        // The first answer goes to the warning about the creation, the second to the question that
        // decides. Swapping them would give the decision to the wrong box.
        Answer({IDOK, answer});
        bool ended = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDatabaseCategory);
            Retype(Item(shown, F::IDD, F::IDC_FOLDER), base.string());
            TickBox(Item(shown, F::IDD, F::IDC_REDUNDANCY_CHECKS));
            ClickButton(shown.GetOkButton());
            // The outcome is copied out because the dialog is available only inside the callback,
            // while the comparison with the answer comes after it.
            ended = shown.HasEnded() != FALSE;
            if (!ended) {
                EXPECT_STREQ(theConfiguration.m_fallBinFolder.GetString(), base.c_str());
                EXPECT_EQ(theConfiguration.m_fallBinRedundancyChecks, 0);
                ClickButton(shown.GetCancelButton());
            }
        });
        EXPECT_EQ(ended, answer == IDYES);
        ASSERT_EQ(root.boxes.size(), 2u);
        // Only the caption of the warning is compared, whereas the question after it is compared
        // in full.
        EXPECT_EQ(root.boxes[0].rfind("Fall Bin Directory Creation Warning: ", 0), 0u) << root.boxes[0];
        EXPECT_EQ(root.boxes[1], question);
        // After a Yes both the folder and the check box must have been saved, the second of which
        // a No holds back.
        if (answer == IDYES) {
            EXPECT_EQ(Changes(), (std::set<std::string>{"computer 17=" + base.string(), "shared 107=1"}));
        }
    }
}

// The questions depend on each other: a No to the local path ends the matter before the missing
// folder is mentioned, and only a Yes to both leads to an attempt to create it. A share path skips
// the first question.
TEST_F(DatabasePagesTest, ClearingAsksAboutALocalPathThenAboutAMissingOne)
{
    // Its parent "local" does not exist either, so the accepted case also shows that the missing
    // parents are made.
    const std::string local = (root.Root() / "local" / "cleared").string();
    const fs::path blocker = root.Root() / "a file";
    std::ofstream(blocker) << "x";
    const std::string uncreatable = (blocker / "cleared").string();
    const std::string unableMessage = "Unable To Create Directory: The specified databases path could not be created!  "
                                      "Please check the path and user permissions and then retry the operation.\n\n" +
                                      uncreatable;
    // The answers are used up in the order of the boxes. The list of boxes may be longer, because
    // the messages about an empty path and a failed creation only inform.
    struct Case {
        const char* name;
        std::string path;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        bool accepted;
        bool created;
        UINT focus;  // 0: not checked
    } cases[] = {
        {"no path", "", {}, {"Invalid Path Specified: You have enabled database clearing but have not specified a "
                             "target path.  Please specify a root path for the dump directory and then retry the "
                             "operation."},
         false, false, C::IDC_TARGET},
        {"a local path, No", local, {IDNO}, {NonNetworkQuestion(local)}, false, false, 0},
        {"a local path, Yes, missing, No", local, {IDYES, IDNO}, {NonNetworkQuestion(local), MissingQuestion(local)},
         false, false, 0},
        {"a local path, Yes, missing, Yes", local, {IDYES, IDYES},
         {NonNetworkQuestion(local), MissingQuestion(local)}, true, true, 0},
        {"a missing share folder asks only whether to make it", (share / "new").string(), {IDYES},
         {MissingQuestion((share / "new").string())}, true, true, 0},
        {"a folder that cannot be made", uncreatable, {IDYES, IDYES},
         {NonNetworkQuestion(uncreatable), MissingQuestion(uncreatable), unableMessage}, false, false, C::IDC_TARGET},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        std::error_code ignored;
        // A folder left by an accepted case would suppress the question about the missing path in
        // a later one. The error code form is used so that a folder that is not there does not
        // throw.
        fs::remove_all(local, ignored);
        Answer(c.answers);
        bool accepted = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kDatabaseCategory);
            EnableClearing(shown, c.path);
            ClickButton(shown.GetOkButton());
            accepted = shown.HasEnded() != FALSE;
            if (!accepted) {
                if (c.focus) {
                    // The focus can be compared only while the refused dialog is still open. It
                    // must be back in the target edit, where the operator has to correct the path.
                    EXPECT_EQ(QApplication::focusWidget(), Item(shown, C::IDD, c.focus).GetWidget());
                }
                // The switch and the path were stored before the questions.
                EXPECT_EQ(theConfiguration.m_enableDatabaseClearing, 1);
                EXPECT_STREQ(theConfiguration.m_databaseClearingText.GetString(), c.path.c_str());
                ClickButton(shown.GetCancelButton());
            }
        });
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(root.boxes, c.boxes);
        if (!c.path.empty()) {
            // The check works in both directions: an accepted path must exist as a folder, and a
            // refused one must not have been made. The case without a path has nothing to look
            // for.
            EXPECT_EQ(fs::is_directory(c.path), c.created);
        }
        if (c.accepted) {
            EXPECT_EQ(Changes(), (std::set<std::string>{"shared 64=1", "shared 65=" + c.path}));
        }
    }
}

TEST_F(DatabasePagesTest, ClearingControlsFollowTheSwitchAndAStoredValueOutsideTheListShowsTheFirstItem)
{
    // The value 7 has no item in the move mode list, so opening the page has to fall back to one
    // that exists.
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_databaseClearingOption2 = 7; });
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kDatabaseCategory);
        // These seven controls are checked twice, disabled before the tick and enabled after it.
        // The note is not among them, as it stays enabled while clearing is off.
        const UINT following[] = {C::IDC_SELECTION_LABEL, C::IDC_SELECTION, C::IDC_MOVE_MODE_LABEL, C::IDC_MOVE_MODE,
                                  C::IDC_TARGET_LABEL, C::IDC_TARGET, C::IDC_BROWSE};
        for (UINT id : following)
            EXPECT_FALSE(Item(shown, C::IDD, id).IsWindowEnabled()) << id;
        EXPECT_TRUE(Item(shown, C::IDD, C::IDC_NOTE).IsWindowEnabled());
        TickBox(Item(shown, C::IDD, C::IDC_ENABLE));
        for (UINT id : following)
            EXPECT_TRUE(Item(shown, C::IDD, id).IsWindowEnabled()) << id;
        auto* mode = qobject_cast<QComboBox*>(Item(shown, C::IDD, C::IDC_MOVE_MODE).GetWidget());
        ASSERT_NE(mode, nullptr);
        // Index 0 means that the first item is shown; a combo box without a selection would report
        // -1.
        EXPECT_EQ(mode->currentIndex(), 0);
        // The picture is taken while the switch is on, so it shows the clearing controls enabled.
        if (const char* folder = std::getenv("QM_PREFERENCES_DOC_DIR")) {
            QCoreApplication::processEvents();
            shown.GetWidget()->grab().save(QString::fromUtf8(folder) + "/preferences-database.png");
        }
        // Clearing is switched off again so that OK passes without a target path, which an enabled
        // page would demand.
        TickBox(Item(shown, C::IDD, C::IDC_ENABLE));
        ClickButton(shown.GetOkButton());
    });
    // The save writes the item on display, so the stored 7 becomes 0 even though clearing is off.
    EXPECT_EQ(root.ReadBack()->m_databaseClearingOption2, 0);
}

}  // namespace
}  // namespace database_pages_test
