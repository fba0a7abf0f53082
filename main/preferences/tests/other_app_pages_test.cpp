// The other-application and CT volume pages: definitions added, updated,
// switched off and deleted on a copy of the program's list, written to the
// definitions file by the page's save (a fresh list reads them back) and
// reported when the file cannot be written; the CT page choosing from the
// unsaved list, its controls following the display mode, and the viewer
// question when the 3D volume viewer is missing.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QMouseEvent>
#include <QTreeWidget>

#include "image_pages_support.h"
#include "preferences/pages/pref_page_images_ct.h"
#include "preferences/pages/pref_page_images_other_apps.h"
#include "shell/other_app_definition_dlg.h"
#include "shell/other_applications.h"
#include "shell/select_app_to_launch_dlg.h"

namespace other_app_pages_test {
namespace {

using namespace qm::test;
using O = CPrefPageImagesOtherApps;
using T = CPrefPageImagesCT;

// The test support records each message box as its caption, a colon and its text, and the cases
// compare whole strings, so one changed character, even one of the double spaces, fails them.
const char* const kViewerQuestion =
    "3D Volume Viewer Not Available: The Lumbrite 3D volume viewer is not available on this computer.  Do you want to "
    "set the 3D volume viewer anyway?";

// Sends a press and a release to the list as a user's click would. It returns nothing because the
// ASSERT macros leave a function with a plain return; a failed one ends only this helper, and the
// caller goes on.
void ClickRow(CWnd& list, const char* label)
{
    auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
    ASSERT_NE(tree, nullptr);
    const auto found = tree->findItems(label, Qt::MatchExactly);
    // Exactly one row may bear the label: with none there is nothing to click, and with two the
    // first would be taken silently.
    ASSERT_EQ(found.size(), 1) << label;
    // On the name: the row's centre may fall in a column without the check mark.
    const QPoint centre = tree->visualRect(tree->model()->index(tree->indexOfTopLevelItem(found.first()), 0)).center();
    // Qt reports the buttons still held after the event, so the press carries the left button and
    // the release none. Both go to the viewport, the child widget in which an item view receives
    // its mouse events.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, QPointF(centre), tree->viewport()->mapToGlobal(QPointF(centre)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &event);
    }
    // Runs what the click has queued, so that the caller sees the selection and the buttons that
    // depend on it in their new state.
    QCoreApplication::processEvents();
}

// Clicks the row's name, then turns its check mark over with the space bar.
void TickRow(CWnd& list, const char* label)
{
    // The order matters: the click makes the row current, and the space bar then acts on the
    // current row.
    ClickRow(list, label);
    PressKey(list.GetWidget(), Qt::Key_Space, " ");
}

// Fills the definition dialog when it shows: a name, a program, switched on.
void DefineWhenShown(const std::string& name, const std::string& program)
{
    // Call this before the click that opens the dialog, since that click does not return while the
    // modal dialog runs. Name and program are captured by value because the handler runs after
    // this function has returned.
    WhenShown<COtherAppDefinitionDlg>([name, program](COtherAppDefinitionDlg& dialog) {
        Retype(dialog.GetEdit(COtherAppDefinitionDlg::IDC_NAME), name);
        Retype(dialog.GetEdit(COtherAppDefinitionDlg::IDC_EXE), program);
        // A click turns the mark over, so it is made only when the mark is missing; on a dialog
        // that opens already switched on it would switch the definition off.
        if (dialog.GetCheckBox(COtherAppDefinitionDlg::IDC_ENABLED).GetCheck() != BST_CHECKED)
            ClickButton(dialog.GetCheckBox(COtherAppDefinitionDlg::IDC_ENABLED));
        ClickButton(*dialog.GetDlgItem(IDOK));
    });
}

// The program's list is a global that outlives each test, so it is emptied on both sides of every
// one.
class OtherAppPagesTest : public PageFilesTest {
protected:
    void SetUp() override
    {
        // Must come before the base set-up, which runs a dialog and presses OK: that save writes
        // the definitions file from this list, and leftovers of an earlier test would end up in
        // it.
        theOtherApplications.GetList().RemoveAll();
        PageFilesTest::SetUp();
    }
    void TearDown() override { theOtherApplications.GetList().RemoveAll(); }
    // Reads the rows as the page shows them, saved or not, as name and check mark, such as "Writer
    // off".
    static std::vector<std::string> Rows(CPreferencesDlg& shown)
    {
        auto& list = static_cast<CListCtrl&>(Item(shown, O::IDD, O::IDC_LIST));
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(std::string(list.GetItemText(i, 0).GetString()) + (list.GetCheck(i) ? " on" : " off"));
        return rows;
    }
    // Loads the file into a list of its own, so the result shows what was really written and not
    // what the program's list holds in memory. The load has to succeed even when no definitions
    // are expected.
    std::vector<std::string> SavedNames() const
    {
        COSPOtherApplicationList fresh;
        EXPECT_TRUE(fresh.Load(theOtherApplications.GetDefinitionsFilePath()));
        std::vector<std::string> names;
        for (int i = 0; i < fresh.GetCount(); ++i)
            names.push_back(std::string(fresh.GetName(i).GetString()) + (fresh.IsEnabled(i) ? " on" : " off"));
        return names;
    }
};

// Two runs of the dialog share one state: the second opens on the two definitions that the first
// one saved.
TEST_F(OtherAppPagesTest, DefinitionsAreEditedOnACopyAndWrittenByTheSave)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        EXPECT_FALSE(Item(shown, O::IDD, O::IDC_UPDATE).IsWindowEnabled());
        EXPECT_FALSE(Item(shown, O::IDD, O::IDC_DELETE).IsWindowEnabled());
        DefineWhenShown("Viewer", "/bin/true");
        ClickButton(Item(shown, O::IDD, O::IDC_ADD));
        DefineWhenShown("Writer", "/bin/false");
        ClickButton(Item(shown, O::IDD, O::IDC_ADD));
        EXPECT_EQ(Rows(shown), (std::vector<std::string>{"Viewer on", "Writer on"}));
        // Only the copy changed so far.
        EXPECT_EQ(theOtherApplications.GetList().GetCount(), 0);
        // The check mark off, then an update keeps it and renames.
        TickRow(Item(shown, O::IDD, O::IDC_LIST), "Writer");
        EXPECT_EQ(Rows(shown), (std::vector<std::string>{"Viewer on", "Writer off"}));
        ClickRow(Item(shown, O::IDD, O::IDC_LIST), "Writer");
        EXPECT_TRUE(Item(shown, O::IDD, O::IDC_UPDATE).IsWindowEnabled());
        // Only the name is retyped here. The dialog opens with the mark off, as the row had it,
        // and OK hands that back, so "Writer off" becomes "Notes off" in the same place.
        WhenShown<COtherAppDefinitionDlg>([](COtherAppDefinitionDlg& dialog) {
            EXPECT_NE(dialog.GetCheckBox(COtherAppDefinitionDlg::IDC_ENABLED).GetCheck(), BST_CHECKED);
            Retype(dialog.GetEdit(COtherAppDefinitionDlg::IDC_NAME), "Notes");
            ClickButton(*dialog.GetDlgItem(IDOK));
        });
        ClickButton(Item(shown, O::IDD, O::IDC_UPDATE));
        EXPECT_EQ(Rows(shown), (std::vector<std::string>{"Viewer on", "Notes off"}));
        // Deleting asks with the name; No keeps it.
        root.answer = IDNO;
        ClickRow(Item(shown, O::IDD, O::IDC_LIST), "Viewer");
        ClickButton(Item(shown, O::IDD, O::IDC_DELETE));
        EXPECT_EQ(Rows(shown).size(), 2u);
        ClickButton(shown.GetOkButton());
    });
    // The whole first run raised a single box, so neither adding nor updating nor the save asked
    // anything.
    EXPECT_EQ(root.boxes, std::vector<std::string>{"Delete Application Entry: Are you sure that you want to delete "
                                                   "the 'Viewer' application entry?"});
    EXPECT_EQ(SavedNames(), (std::vector<std::string>{"Viewer on", "Notes off"}));
    EXPECT_EQ(theOtherApplications.GetList().GetCount(), 2);

    // Yes deletes; the last one gone leaves Update and Delete off, and the
    // CT page then has nothing to offer.
    root.boxes.clear();
    root.answer = IDYES;
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        // Each deletion asks its own question, which gives the first two boxes of this run; the
        // third comes from the CT page's choose button below.
        for (const char* name : {"Viewer", "Notes"}) {
            ClickRow(Item(shown, O::IDD, O::IDC_LIST), name);
            ClickButton(Item(shown, O::IDD, O::IDC_DELETE));
        }
        EXPECT_TRUE(Rows(shown).empty());
        EXPECT_FALSE(Item(shown, O::IDD, O::IDC_UPDATE).IsWindowEnabled());
        EXPECT_FALSE(Item(shown, O::IDD, O::IDC_DELETE).IsWindowEnabled());
        ChooseByKeys(Item(shown, T::IDD, T::IDC_MODE), 2);
        ClickButton(Item(shown, T::IDD, T::IDC_CHOOSE_APPLICATION));
        ClickButton(shown.GetOkButton());
    });
    // This has to stop the test on failure, because the next line reads the third element.
    ASSERT_EQ(root.boxes.size(), 3u);
    EXPECT_EQ(root.boxes[2], "Select Other Application: There are currently no application definitions.  Please "
                             "specify at least one application definition and then retry the operation.");
    // An empty list is still written as a file that loads; the earlier definitions do not linger
    // in it.
    EXPECT_TRUE(SavedNames().empty());
}

TEST_F(OtherAppPagesTest, TheCTPageOffersADefinitionAddedButNotSaved)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        DefineWhenShown("Volume Tool", "/bin/true");
        ClickButton(Item(shown, O::IDD, O::IDC_ADD));
        ChooseByKeys(Item(shown, T::IDD, T::IDC_MODE), 2);
        // The handler is set up before the button is clicked. The one definition offered is the
        // one just added, which at this moment exists only in the page's copy.
        WhenShown<CSelectAppToLaunchDlg>([](CSelectAppToLaunchDlg& dialog) {
            COCTRLPGraphicButtonListCtrl& buttons = dialog.GetButtons();
            ASSERT_EQ(buttons.GetCount(), 1);
            ClickListButton(buttons, buttons.GetIdAt(0));
        });
        ClickButton(Item(shown, T::IDD, T::IDC_CHOOSE_APPLICATION));
        CString chosen;
        Item(shown, T::IDD, T::IDC_APPLICATION).GetWindowText(chosen);
        EXPECT_STREQ(chosen.GetString(), "Volume Tool");
        ClickButton(shown.GetOkButton());
    });
    EXPECT_TRUE(root.boxes.empty()) << (root.boxes.empty() ? "" : root.boxes[0]);
    // Field 161 takes the index of the chosen mode and 162 the name of the application. Changes()
    // reports only differences from the untouched OK, so this also proves that no other
    // configuration field moved.
    EXPECT_EQ(Changes(), (std::set<std::string>{"computer 161=2", "computer 162=Volume Tool"}));
    EXPECT_EQ(SavedNames(), std::vector<std::string>{"Volume Tool on"});
}

TEST_F(OtherAppPagesTest, TheCTControlsFollowTheModeAndTheViewerIsAskedAbout)
{
    // One row per run of the dialog: the stored mode, what the user does, the answer given to any
    // box, whether OK ends the dialog, and the boxes and changed fields expected. The changes are
    // compared only for rows that close.
    struct Case {
        const char* name;
        int32_t stored;  // the mode in the store when the dialog opens
        std::function<void(CPreferencesDlg&)> act;
        int answer;
        bool closes;
        std::vector<std::string> boxes;
        std::set<std::string> changes;
    } cases[] = {
        {"bridged application, extraction allowed", 0,
         [](CPreferencesDlg& d) {
             EXPECT_FALSE(Item(d, T::IDD, T::IDC_PREVENT_EXTRACTION).IsWindowEnabled());
             ChooseByKeys(Item(d, T::IDD, T::IDC_MODE), 2);
             for (UINT id : {T::IDC_APPLICATION_LABEL, T::IDC_APPLICATION, T::IDC_CHOOSE_APPLICATION,
                             T::IDC_EXTENSION_LABEL, T::IDC_EXTENSION, T::IDC_CHOOSE_EXTENSION,
                             T::IDC_PREVENT_EXTRACTION, T::IDC_PREVENT_NOTE})
                 EXPECT_TRUE(Item(d, T::IDD, id).IsWindowEnabled()) << id;
             // The click clears a mark that was set, which is why field 163 is saved as 0.
             TickBox(Item(d, T::IDD, T::IDC_PREVENT_EXTRACTION));
         },
         IDYES, true, {}, {"computer 161=2", "computer 163=0"}},
        {"a specific extension, none installed", 0,
         [](CPreferencesDlg& d) {
             // The mode stays chosen although there is no extension to pick, so the message does
             // not stop the save and 161 becomes 3.
             ChooseByKeys(Item(d, T::IDD, T::IDC_MODE), 3);
             ClickButton(Item(d, T::IDD, T::IDC_CHOOSE_EXTENSION));
         },
         IDYES, true,
         {"No IXDLL Exist That Can Process CTs: Error!  There were no IXDLLs that support the CT modality that can "
          "also process CT volumes"},
         {"computer 161=3"}},
        {"viewer missing, No", 0, [](CPreferencesDlg& d) { ChooseByKeys(Item(d, T::IDD, T::IDC_MODE), 1); }, IDNO,
         false, {kViewerQuestion}, {}},
        {"viewer missing, Yes", 0, [](CPreferencesDlg& d) { ChooseByKeys(Item(d, T::IDD, T::IDC_MODE), 1); }, IDYES,
         true, {kViewerQuestion}, {"computer 161=1"}},
        {"a mode out of range is saved as the viewer", 7,
         [](CPreferencesDlg& d) {
             // With 7 stored no item of the list is selected, hence -1. OK then treats the page as
             // item 1: it asks the viewer question and, on Yes, saves 161=1.
             EXPECT_EQ(static_cast<CComboBox&>(Item(d, T::IDD, T::IDC_MODE)).GetCurSel(), -1);
         },
         IDYES, true, {kViewerQuestion}, {"computer 161=1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        // Has to follow Reset(), which reads the baseline files back into the store and would
        // overwrite the mode set here.
        theConfiguration.Change([&](CProgramConfigurationFields& f) { f.m_ctImageOption = c.stored; });
        root.answer = c.answer;
        bool closed = false;
        RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kImagesCategory);
            c.act(shown);
            ClickButton(shown.GetOkButton());
            // Noted while the dialog still exists. When the answer No keeps it open, Cancel has to
            // end it, or the modal run would not return.
            closed = shown.HasEnded();
            if (!closed)
                ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(closed, c.closes);
        EXPECT_EQ(root.boxes, c.boxes);
        if (c.closes) {
            EXPECT_EQ(Changes(), c.changes);
        }
    }
}

TEST_F(OtherAppPagesTest, ADefinitionsFileThatCannotBeWrittenIsReported)
{
    RunDialog([&](CPreferencesDlg& shown) {
        Show(shown, kImagesCategory);
        DefineWhenShown("Viewer", "/bin/true");
        ClickButton(Item(shown, O::IDD, O::IDC_ADD));
        {
            // The guard lives only for this block, so the folder is unwritable during the page's
            // save and no longer when Cancel is clicked. The save still returns TRUE: the failure
            // reaches the user through a box, not through the result.
            ReadOnlyFolder unwritable(root.Configs());
            // The page saves alone here, so that the configuration files are not part of it.
            EXPECT_TRUE(shown.GetOptionsList().SavePage(O::IDD));
        }
        ClickButton(shown.GetCancelButton());
    });
    // Beside the store's own words on the folder, the one report of the lost definitions.
    std::vector<std::string> reports;
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix; a box that merely mentions the words further on is still counted.
    for (const auto& box : root.boxes)
        if (box.rfind("Read/Write Permission Error: ", 0) != 0)
            reports.push_back(box);
    ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(root.boxes);
    EXPECT_EQ(reports[0], "Unable To Save: The file '" + std::string(theOtherApplications.GetDefinitionsFilePath()) +
                                 "' could not be written.  Unable to open file");
    // The list in memory stays replaced.
    EXPECT_EQ(theOtherApplications.GetList().GetCount(), 1);
    // The file keeps what the untouched OK wrote.
    EXPECT_TRUE(SavedNames().empty());
}

}  // namespace
}  // namespace other_app_pages_test
