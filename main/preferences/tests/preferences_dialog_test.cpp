// The preferences dialog, offscreen, driven by real clicks: the thirteen
// categories with their pages made by class name in table order, switching
// categories (a second click on the shown one changes nothing), OK stopping
// at the first refusing page, Cancel asking no page, the save that cannot
// reach a read-only Configs folder, and the layout at the smallest size.
#include <gtest/gtest.h>

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "platform/ui/button.h"
#include "preferences/install.h"
#include "preferences/preference_categories.h"
#include "preferences/preferences_dlg.h"
#include "preferences_test_support.h"
#include "shell/start_page_tools.h"
#include "utility_ui/message_box.h"

namespace preferences_dialog_test {
namespace {

using qm::preferences::kCategories;
using qm::preferences::kPages;
using namespace qm::test;

// Class names of the pages asked to save, in the order asked. It outlives a single test, so SetUp
// empties it; a name left behind would break the exact comparisons below.
std::vector<std::string> g_saves;
// Class name of the one page that refuses to save. Empty means that no page refuses, because the
// table's class names are what it is compared with.
std::string g_refusing;

// A page as the page Parts build them: a check box it stores into the
// configuration on save, or a refusal with its own message.
class TestPage : public COCTRLPScrollableOptionsDialog {
public:
    TestPage(const char* className, int templateId) : COCTRLPScrollableOptionsDialog(templateId, nullptr)
    {
        // The tests tell pages apart by this name alone: g_saves, VisiblePages and the refusal
        // check all read it back.
        templateName = className;
    }
    BOOL SaveOptions() override
    {
        // Recorded before the refusal is decided, so g_saves lists the pages that were asked, the
        // refusing one included, and not the pages that agreed.
        g_saves.push_back(templateName.GetString());
        if (g_refusing == templateName.GetString()) {
            OSPMessageBoxWarning("Invalid Database Engine", "%s", "The engine cannot be used.");
            return FALSE;
        }
        const CString name = templateName;
        // Every test page writes the same field, so afterwards it holds the name of the last page
        // that agreed. One value read from a file thus shows how far a save came.
        theConfiguration.Change([&](CProgramConfigurationFields& fields) { fields.m_exportFileNameBase = name; });
        return TRUE;
    }
    void InitHeader(COCTRLPInformationBox* box) override { box->SetTexts(templateName, ""); }

protected:
    void CreateControls() override
    {
        m_check.Create(templateName, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, CRect(10, 8, 360, 28),
                       this, 2001);
        // A fixed 380 by 40 gives the list something to stack. The seventeen Interface pages come
        // to at least 680 in height, which the scrolling check below relies on.
        SetWindowPos(nullptr, 0, 0, 380, 40, SWP_NOMOVE | SWP_NOZORDER);
    }

private:
    CButton m_check;
};

// Puts a TestPage maker behind each class name of the table, so the dialog builds its whole set of
// pages without the real ones. The makers run later, when a dialog is created, so each lambda
// holds its own copy of the name and id rather than the loop's locals.
void RegisterEveryPage()
{
    for (const auto& row : kPages) {
        const std::string name = row.className;
        const int id = row.templateId;
        RegisterPrefPage(row.className,
                         [name, id](CWnd*) -> COCTRLPScrollableOptionsDialog* { return new TestPage(name.c_str(), id); });
    }
}

// The expected side of the comparisons: the class names of one category in table order, taken
// straight from kPages. A category without rows gives an empty list.
std::vector<std::string> ClassesOf(UINT category)
{
    std::vector<std::string> names;
    for (const auto& row : kPages)
        if (row.categoryId == category)
            names.push_back(row.className);
    return names;
}

// Asks the list for all its pages, hidden ones too, and keeps those visible now. The list's order
// is preserved, so comparing the result with ClassesOf checks the order as well as the choice of
// pages.
std::vector<std::string> VisiblePages(CPreferencesDlg& dialog)
{
    std::vector<COCTRLPScrollableOptionsDialog*> pages;
    dialog.GetOptionsList().GetAllPages(pages);
    std::vector<std::string> names;
    for (auto* page : pages)
        if (page->IsWindowVisible())
            names.push_back(page->templateName.GetString());
    return names;
}

// Goes through screen coordinates, so the result does not depend on where the dialog stands or on
// how deeply the child is nested in the parent.
CRect ClientRectOf(CWnd& parent, CWnd& child)
{
    CRect rect;
    child.GetWindowRect(rect);
    parent.ScreenToClient(rect);
    return rect;
}

class PreferencesDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_saves.clear();
        g_refusing.clear();
        // Has to come after root is constructed, because that constructor clears all page makers.
        // Members are built before SetUp runs, so the order holds here.
        RegisterEveryPage();
    }
    PreferencesRoot root;
};

TEST_F(PreferencesDialogTest, OpensOnInterfaceAndEachCategoryShowsItsOwnPages)
{
    CPreferencesDlg dialog;
    RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) {
        CString caption;
        shown.GetWindowText(caption);
        EXPECT_STREQ(caption.GetString(), "Preferences and Options");
        // Every page exists from the start, in table order, whatever its category.
        std::vector<COCTRLPScrollableOptionsDialog*> pages;
        // The loop below indexes kPages with this count, hence ASSERT. A failing ASSERT leaves
        // only the lambda, before Cancel is clicked; RunModal's second timer then reports the open
        // dialog and closes it, so the test does not hang.
        ASSERT_EQ(shown.GetOptionsList().GetAllPages(pages), 82);
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_STREQ(pages[i]->templateName.GetString(), kPages[i].className);
            EXPECT_EQ(shown.GetOptionsList().FindPage(kPages[i].templateId), pages[i]);
        }
        EXPECT_EQ(shown.GetCurrentCategory(), 1016u);
        EXPECT_EQ(VisiblePages(shown).size(), 17u);
        EXPECT_EQ(VisiblePages(shown), ClassesOf(1016));
        ASSERT_EQ(shown.GetCategoryList().GetCount(), 13);

        // Categories by their buttons, last first, so that every switch is real.
        for (int i = 12; i >= 0; --i) {
            ClickListButton(shown.GetCategoryList(), kCategories[i].id);
            EXPECT_EQ(shown.GetCurrentCategory(), kCategories[i].id);
            EXPECT_EQ(VisiblePages(shown), ClassesOf(kCategories[i].id)) << kCategories[i].caption;
            EXPECT_EQ(shown.GetOptionsList().GetCurrentGroup()->id, static_cast<int64_t>(kCategories[i].id));
        }
        EXPECT_TRUE(g_saves.empty()) << "a switch saved a page";

        // Scrolled down, a second click on the shown category keeps the place.
        auto& list = shown.GetOptionsList();
        // The content must be taller than the view. Otherwise the list could not scroll and the
        // comparisons after the second click would hold without proving anything.
        ASSERT_GT(list.GetTotalSize().cy, list.GetVertPageSize());
        list.ScrollTo(0, 60);
        const CPoint before = list.GetScrollOrigin();
        // The exact offset may be adjusted by the list, so it is enough that it is no longer zero;
        // the value actually reached is what must survive the click.
        ASSERT_GT(before.y, 0);
        // The page's own place is compared besides the scroll origin, since a new layout could
        // move the pages while the origin stays the same.
        const CRect firstPage = ClientRectOf(list, *list.GetCurrentGroup()->pages.front());
        ClickListButton(shown.GetCategoryList(), 1016);
        EXPECT_EQ(list.GetScrollOrigin(), before);
        EXPECT_EQ(ClientRectOf(list, *list.GetCurrentGroup()->pages.front()), firstPage);
        ClickButton(shown.GetCancelButton());
    });
}

TEST_F(PreferencesDialogTest, ARefusingPageStopsTheSaveAndLaterPagesAreNotAsked)
{
    g_refusing = "CPrefPageDatabaseEngine";
    CPreferencesDlg dialog;
    const INT_PTR result = RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) {
        ClickButton(shown.GetOkButton());
        std::vector<std::string> expected = ClassesOf(1016);
        // The refusing page was asked, so it is in the list. One name more would mean that the
        // save went on past the refusal.
        expected.push_back("CPrefPageDatabaseEngine");
        EXPECT_EQ(g_saves, expected);
        ASSERT_EQ(root.boxes.size(), 1u);
        EXPECT_EQ(root.boxes[0], "Invalid Database Engine: The engine cannot be used.");
        // Still open, still on the category the user was on.
        EXPECT_EQ(RunningDialog<CPreferencesDlg>(), &shown);
        EXPECT_EQ(shown.GetCurrentCategory(), 1016u);
        EXPECT_FALSE(std::filesystem::exists(root.sharedFile));
        // Emptied while the dialog is still open, so the check after closing shows whether Cancel
        // itself asked any page.
        g_saves.clear();
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(g_saves.empty());
    // The Interface pages' values stay and reach the per-computer file on
    // closing; the shared file waits for a successful OK.
    EXPECT_FALSE(std::filesystem::exists(root.sharedFile));
    // CPrefPageLanguage is the last Interface page, so its name is the last one written. The
    // database engine page returned FALSE before reaching its own change.
    EXPECT_STREQ(root.ReadBack()->m_exportFileNameBase.GetString(), "CPrefPageLanguage");
}

TEST_F(PreferencesDialogTest, CancelAsksNoPageAndRewritesOnlyThePerComputerFile)
{
    theConfiguration.Change([](CProgramConfigurationFields& fields) { fields.m_exportFileNameBase = "kept"; });
    // Writes only the shared file. The per-computer file is still missing while the dialog is
    // open, so its presence afterwards proves that closing the dialog wrote it.
    ASSERT_TRUE(theConfiguration.WriteSharedConfiguration());
    const auto sharedTime = std::filesystem::last_write_time(root.sharedFile);
    {
        std::ofstream(root.sharedFile, std::ios::app) << "";
    }
    CPreferencesDlg dialog;
    const INT_PTR result = RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) {
        EXPECT_FALSE(std::filesystem::exists(root.computerFile));
        ClickButton(shown.GetCancelButton());
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(g_saves.empty());
    ASSERT_TRUE(std::filesystem::exists(root.computerFile));
    EXPECT_STREQ(root.ReadBack()->m_exportFileNameBase.GetString(), "kept");
    EXPECT_EQ(std::filesystem::last_write_time(root.sharedFile), sharedTime);
}

TEST_F(PreferencesDialogTest, OkStoresEveryPageInOrderAndWritesBothFiles)
{
    CPreferencesDlg dialog;
    const INT_PTR result =
        RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) { ClickButton(shown.GetOkButton()); });
    EXPECT_EQ(result, IDOK);
    // Only the first category was ever shown, yet all 82 pages are asked: OK does not depend on
    // which categories the user opened.
    ASSERT_EQ(g_saves.size(), 82u);
    // Category by category, each in its table order.
    std::vector<std::string> expected;
    // The pages are saved grouped by category in the order of kCategories, not simply down kPages,
    // so the expected list is built with the same two levels.
    for (const auto& category : kCategories)
        for (const auto& name : ClassesOf(category.id))
            expected.push_back(name);
    EXPECT_EQ(g_saves, expected);
    EXPECT_TRUE(root.boxes.empty());
    EXPECT_TRUE(std::filesystem::exists(root.sharedFile));
    // The About page is the last one in that order, so its name overwrites those of the 81 pages
    // before it.
    EXPECT_STREQ(root.ReadBack()->m_exportFileNameBase.GetString(), "CPrefPageAdvanced_About");
}

TEST_F(PreferencesDialogTest, ASaveThatCannotReachAReadOnlyConfigsFolderIsReported)
{
    // Both files exist; the folder then becomes read-only.
    ASSERT_TRUE(theConfiguration.Save());
    // Saving leaves the store holding its file locked. Letting go here means the dialog's save
    // starts without a file already held from before the folder became read-only.
    theConfiguration.UnlockComputerFile();
    const auto sharedTime = std::filesystem::last_write_time(root.sharedFile);
    CPreferencesDlg dialog;
    INT_PTR result = 0;
    {
        // The guard lasts for the whole modal run, because the save happens inside it, and ends
        // before ReadBack, which then works with the usual rights again.
        ReadOnlyFolder readOnly(root.Configs());
        result = RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) { ClickButton(shown.GetOkButton()); });
    }
    // The dialog still closes, but says why the change will not last.
    EXPECT_EQ(result, IDOK);
    // Beside the store's own words on the folder, one report of the lost save with its reason.
    std::vector<std::string> reports;
    // rfind with position 0 can match only at the very start: it gives 0 for a box that begins
    // with this caption and npos for any other. Boxes with the caption are left out of the count.
    for (const auto& box : root.boxes)
        if (box.rfind("Read/Write Permission Error: ", 0) != 0)
            reports.push_back(box);
    ASSERT_EQ(reports.size(), 1u);
    // The file's path lies between the two compared parts and changes with each temporary folder,
    // so only the text before it and the text from the file name on are checked.
    EXPECT_EQ(reports[0].rfind("Unable To Save Preferences: The preferences could not be saved.  The file \"", 0), 0u)
        << reports[0];
    EXPECT_NE(reports[0].find("_Configuration.CFG\" could not be written: "), std::string::npos) << reports[0];
    // The values stay in memory for the rest of the run.
    EXPECT_STREQ(theConfiguration.m_exportFileNameBase.GetString(), "CPrefPageAdvanced_About");
    // Together with the next line this separates memory from disk: the new value is in the running
    // store, but neither file carries it.
    EXPECT_EQ(std::filesystem::last_write_time(root.sharedFile), sharedTime);
    EXPECT_STRNE(root.ReadBack()->m_exportFileNameBase.GetString(), "CPrefPageAdvanced_About");
}

TEST_F(PreferencesDialogTest, CancelAfterARefusedOkOnAReadOnlyFolderLeavesTheSharedFile)
{
    ASSERT_TRUE(theConfiguration.Save());
    theConfiguration.UnlockComputerFile();
    const auto sharedTime = std::filesystem::last_write_time(root.sharedFile);
    // This page refuses OK, so the dialog is still there for the Cancel click that follows in the
    // same lambda.
    g_refusing = "CPrefPageDatabase";
    CPreferencesDlg dialog;
    {
        ReadOnlyFolder readOnly(root.Configs());
        const INT_PTR result = RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) {
            ClickButton(shown.GetOkButton());
            ClickButton(shown.GetCancelButton());
        });
        EXPECT_EQ(result, IDCANCEL);
    }
    EXPECT_EQ(std::filesystem::last_write_time(root.sharedFile), sharedTime);
    // The refusal, then only the store's own words on the folder as the
    // closing dialog writes the per-computer file; no report of a save.
    ASSERT_FALSE(root.boxes.empty());
    EXPECT_EQ(root.boxes[0], "Invalid Database Engine: The engine cannot be used.");
    // Starts at 1 because box 0 is the refusal. No further box at all is accepted too; what may
    // not appear is a box with another caption, such as a report of a lost save.
    for (size_t i = 1; i < root.boxes.size(); ++i)
        EXPECT_EQ(root.boxes[i].rfind("Read/Write Permission Error: ", 0), 0u) << root.boxes[i];
}

TEST_F(PreferencesDialogTest, TheSmallestSizeKeepsOkAndCancelInTheCorner)
{
    CPreferencesDlg dialog;
    RunModal<CPreferencesDlg>(dialog, [&](CPreferencesDlg& shown) {
        const CSize smallest = shown.initialRect.Size();
        // Larger first, then back to the smallest. The dialog therefore has to move its controls
        // outward and inward again, and the smallest layout is checked after a real resize.
        for (const CSize size : {CSize(smallest.cx + 300, smallest.cy + 200), smallest}) {
            shown.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
            // Lets pending resize and layout events run before the rectangles are read.
            QCoreApplication::processEvents();
            CRect client;
            shown.GetClientRect(client);
            const CRect ok = ClientRectOf(shown, shown.GetOkButton());
            const CRect cancel = ClientRectOf(shown, shown.GetCancelButton());
            // The layout is checked from the corner outward. In a client area 800 by 600, Cancel
            // ends at 795 across and 595 down; were it 75 wide, its left edge would be 720 and OK
            // would end at 715.
            EXPECT_EQ(cancel.right, client.right - 5);
            EXPECT_EQ(cancel.bottom, client.bottom - 5);
            EXPECT_EQ(ok.right, cancel.left - 5);
            EXPECT_EQ(ok.top, cancel.top);
            EXPECT_EQ(ok.Size(), cancel.Size());
            const CRect status = ClientRectOf(shown, shown.GetStatusLine());
            EXPECT_EQ(status.right, client.right - 3);
            EXPECT_EQ(status.bottom, ok.top - 3);
            const CRect options = ClientRectOf(shown, shown.GetOptionsList());
            EXPECT_EQ(options.top, client.top + 5);
            // The list takes the height left over by the row of buttons and the status line. With
            // OK's top at 570 the status line ends at 567, and if that line starts at 550 the list
            // ends at 548.
            EXPECT_EQ(options.bottom, status.top - 2);
            EXPECT_EQ(options.right, client.right - 5);
            const CRect categories = ClientRectOf(shown, shown.GetCategoryList());
            EXPECT_EQ(categories.bottom, client.bottom - 5);
        }
        ClickButton(shown.GetCancelButton());
    });
}

TEST(PreferencesInstall, TheStartPagesSlotRunsTheDialogAndPagesAreMadeByName)
{
    PreferencesRoot root;
    // Emptied first, so that the slot being filled afterwards can only be the work of
    // InstallPreferences.
    qm::shell::GetStartPageTools().preferences = nullptr;
    qm::preferences::InstallPreferences();
    ASSERT_TRUE(qm::shell::GetStartPageTools().preferences);
    // The fixture's test pages are not registered here and root has cleared the makers, so this
    // page comes from what InstallPreferences registered. It has no parent window, and the
    // unique_ptr deletes it.
    std::unique_ptr<COCTRLPScrollableOptionsDialog> note(
        CreatePrefPageNote("Title", "Note", 0x800000, TRUE, TRUE, nullptr));
    ASSERT_TRUE(note);
    EXPECT_STREQ(note->templateName.GetString(), "CPrefPageNote");
    bool ran = false;
    // Queued before the slot is called, because that call returns only when the dialog has closed.
    // The test holds no dialog object of its own, so the running one is found by its type; if
    // there is none, ran stays false.
    QTimer::singleShot(0, [&] {
        if (auto* shown = RunningDialog<CPreferencesDlg>()) {
            ran = true;
            ClickButton(shown->GetCancelButton());
        }
    });
    qm::shell::GetStartPageTools().preferences(nullptr);
    EXPECT_TRUE(ran);
    // The slot belongs to the whole process, so it is emptied again for the tests that follow.
    qm::shell::GetStartPageTools().preferences = nullptr;
}

}  // namespace
}  // namespace preferences_dialog_test
