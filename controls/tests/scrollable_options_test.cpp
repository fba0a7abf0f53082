// Option pages stacked by group in the scrolling list: header-only content,
// stretching and centring, the horizontal bar, saves that stop at the first
// refusing page, lookups, and a page held by two groups deleted once.
#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

#include "controls/scrollable_options_list.h"
#include "dialog_test_support.h"
#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "platform/ui/static_ctrl.h"
#include "tooth_chart_test_support.h"

namespace scrollable_options_test {

// Points at a vector local to the running test; while it is null, saves are not recorded. TearDown
// clears it.
std::vector<std::string>* g_saved = nullptr;
// Counts destructor runs over all sample pages; SetUp sets it back to zero for each test.
int g_deleted = 0;

// A page of a given design size with a label and an edit; it records its
// saves and may refuse them.
class SamplePage : public COCTRLPScrollableOptionsDialog {
public:
    // The width and height are only kept here and take effect in CreateControls. The last argument
    // is the answer SaveOptions will give.
    SamplePage(UINT id, const char* name, int width, int height, BOOL saves = TRUE)
        : COCTRLPScrollableOptionsDialog(id), m_name(name), m_width(width), m_height(height), m_saves(saves)
    {
        // Lookups by name, such as FindPage("Other") and SavePage("A", 1), depend on this field.
        templateName = name;
    }
    ~SamplePage() override { ++g_deleted; }
    // The name is recorded before the answer is given, so a page that refuses still appears in the
    // log. The save tests use this to tell a page that was asked from one that was not.
    BOOL SaveOptions() override
    {
        if (g_saved)
            g_saved->push_back(m_name);
        return m_saves;
    }
    void InitHeader(COCTRLPInformationBox* box) override { box->SetTexts(m_name.c_str(), "What this page sets."); }
    BOOL Refresh() override
    {
        ++refreshes;
        return refreshAnswer;
    }
    void OnGroupShown() override { ++shownHooks; }
    int refreshes = 0;
    // Set to FALSE, it makes a refresh pass this page by and go on to the next match.
    BOOL refreshAnswer = TRUE;
    int shownHooks = 0;
    CStatic label;
    CEdit edit;

protected:
    void CreateControls() override
    {
        label.Create("Folder:", WS_CHILD | WS_VISIBLE, CRect(10, 12, 80, 30), this, 1100);
        edit.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(90, 10, m_width - 10, 32), this, 1101);
        // This is the design size the layout tests count on: the list may widen a page beyond it,
        // while a centred page keeps it.
        SetWindowPos(nullptr, 0, 0, m_width, m_height, SWP_NOMOVE | SWP_NOZORDER);
    }

private:
    std::string m_name;
    int m_width, m_height;
    BOOL m_saves;
};

class ScrollableOptionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        g_deleted = 0;
        // The host is larger than the lists placed in it, so a list's client size comes from the
        // size given to MakeList and not from clipping.
        ASSERT_TRUE(host.CreateEx(0, "", "Preferences", WS_POPUP, CRect(0, 0, 800, 700), nullptr, 0));
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // The list is a child of the host and deletes its pages, so it goes while the host window
        // still exists.
        list.reset();
        host.DestroyWindow();
        g_saved = nullptr;
    }
    // Replaces any earlier list and returns the new one by reference. The fixture keeps the
    // ownership, so the reference is valid until list is reset.
    COCTRLPScrollableOptionsList& MakeList(int width, int height)
    {
        list = std::make_unique<COCTRLPScrollableOptionsList>();
        // EXPECT_TRUE is needed here: the ASSERT macros return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(list->Create(0, 0, width, height, &host, 500, WS_CHILD | WS_VISIBLE));
        return *list;
    }
    // Gives the window's place in the parent's client coordinates, so the expected rectangles
    // start at the list's own top left corner.
    static CRect PlaceOf(CWnd& window, CWnd& parent)
    {
        CRect rect;
        window.GetWindowRect(rect);
        parent.ScreenToClient(rect);
        return rect;
    }
    CWnd host;
    // Held by pointer so that a test can destroy the list early and look at what was deleted.
    std::unique_ptr<COCTRLPScrollableOptionsList> list;
};

TEST_F(ScrollableOptionsTest, AGroupWithoutPagesShowsOnlyItsHeader)
{
    COCTRLPScrollableOptionsList& options = MakeList(500, 400);
    options.SetGroupText(7, "Imaging", "How images are shown.", 0, OSP_NO_COLOR);
    // No page is added in this test, so the layout is asked for explicitly.
    options.RecalcLayout();
    ASSERT_TRUE(options.headerBox.GetSafeHwnd());
    const int header = options.InchPixels(0.75);
    EXPECT_EQ(PlaceOf(options.headerBox, options), CRect(0, 0, 500, header));
    // At 96 pixels per inch the header takes 72 and the space below it 24, which makes a content
    // height of 96.
    EXPECT_EQ(options.GetTotalSize().cy, header + options.InchPixels(0.25));
    CString title;
    options.headerBox.GetWindowText(title);
    EXPECT_EQ(title, CString("Imaging"));
    EXPECT_EQ(options.headerBox.bodyText, CString("How images are shown."));
}

TEST_F(ScrollableOptionsTest, NarrowPagesAreStretchedOrCentredUnderTheirHeaders)
{
    COCTRLPScrollableOptionsList& options = MakeList(500, 600);
    // The pages are created with new and handed to the list, which deletes them when it is
    // destroyed; the test must not delete them itself.
    auto* stretched = new SamplePage(301, "General", 300, 100);
    auto* centred = new SamplePage(302, "Display", 300, 80);
    centred->SetCenterHorizontally(TRUE);
    // The space before and after the page, in inches. Both it and the centring are set before
    // AddPage, which lays the page out.
    centred->SetSpacing(0.5, 0.25);
    options.AddPage(1, stretched);
    options.AddPage(1, centred);
    // The expected places are built from InchPixels and not from fixed pixels, so they hold at
    // other screen resolutions. At 96 pixels per inch these three are 24, 24 and 12.
    const int m = options.InchPixels(0.25), g = options.InchPixels(0.25), eighth = options.InchPixels(0.125);
    const int header = options.InchPixels(0.75);
    const int boxHeight = options.InchPixels(0.25);
    // First page: header from the list header's bottom plus 1/8 inch, then the page.
    const int firstBoxTop = header + eighth;
    // At 96 pixels per inch the list header ends at 72, the page header runs from 84 to 108 and
    // the page from 120 to 220.
    EXPECT_EQ(PlaceOf(stretched->headerBox, options), CRect(5, firstBoxTop, 496, firstBoxTop + boxHeight));
    const int firstTop = firstBoxTop + boxHeight + eighth;
    // Stretching changes the width only: the page runs from the left margin to the list's edge at
    // 500 and keeps its design height of 100.
    EXPECT_EQ(PlaceOf(*stretched, options), CRect(m, firstTop, 500, firstTop + 100));
    // Second page: the gap, its space before, a centred header of its design width.
    const int secondBoxTop = firstTop + 100 + g + options.InchPixels(0.5);
    // The header is centred in the space right of its 5 pixel inset: 195 pixels are left over,
    // half is 97 in whole numbers, so it starts at 102.
    const int boxLeft = 5 + (500 - 5 - 300) / 2;
    EXPECT_EQ(PlaceOf(centred->headerBox, options), CRect(boxLeft, secondBoxTop, boxLeft + 300, secondBoxTop + boxHeight));
    const int secondTop = secondBoxTop + boxHeight + eighth;
    // The page is centred in the space right of the margin instead, so it need not line up with
    // its header: at 96 pixels per inch it starts at 24 + 176 / 2 = 112.
    const int pageLeft = m + (500 - 300 - m) / 2;
    EXPECT_EQ(PlaceOf(*centred, options), CRect(pageLeft, secondTop, pageLeft + 300, secondTop + 80));
    // The content ends 1/8 inch below the last page's space after.
    EXPECT_EQ(options.GetTotalSize().cy, secondTop + 80 + options.InchPixels(0.25) + eighth);
    // Both pages fit into 500, so the content is exactly as wide as the list and no horizontal bar
    // appears.
    EXPECT_EQ(options.GetTotalSize().cx, 500);
    EXPECT_FALSE(options.GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(stretched->IsWindowVisible());
    EXPECT_TRUE(stretched->headerBox.IsWindowVisible());
}

TEST_F(ScrollableOptionsTest, APageStretchedToTheBottomOrWithoutHeader)
{
    COCTRLPScrollableOptionsList& options = MakeList(500, 600);
    auto* page = new SamplePage(301, "General", 300, 100);
    // The flags on the page and on the list are set before AddPage, so the layout that follows
    // already takes them into account.
    page->SetHideHeader(TRUE);
    page->SetStretchToBottom(TRUE);
    options.SetHideHeader(TRUE);
    options.AddPage(1, page);
    CRect client;
    options.GetClientRect(client);
    EXPECT_FALSE(options.headerBox.IsWindowVisible());
    EXPECT_FALSE(page->headerBox.IsWindowVisible());
    // With both headers hidden the page starts at the very top, with no space kept for them, and
    // grows from 100 to the client's full height. The left margin stays.
    EXPECT_EQ(PlaceOf(*page, options), CRect(options.InchPixels(0.25), 0, 500, client.bottom));
}

TEST_F(ScrollableOptionsTest, AListNarrowerThanItsWidestPageScrollsAcross)
{
    COCTRLPScrollableOptionsList& options = MakeList(250, 600);
    auto* wide = new SamplePage(301, "Wide", 400, 100);
    options.AddPage(1, wide);
    const int m = options.InchPixels(0.25);
    // The content is wider than the list: at 96 pixels per inch it is 24 + 400 + 12 = 436 against
    // 250, which brings the bar.
    EXPECT_EQ(options.GetTotalSize().cx, m + 400 + options.InchPixels(0.125));
    EXPECT_TRUE(options.GetStyle() & WS_HSCROLL);
    // A page is never squeezed here: it keeps its 400 and the list scrolls instead.
    EXPECT_EQ(PlaceOf(*wide, options).Width(), 400);
    EXPECT_EQ(PlaceOf(wide->headerBox, options).right, m + 400 - 4);
}

TEST_F(ScrollableOptionsTest, SaveAllStopsAtTheFirstPageThatRefuses)
{
    std::vector<std::string> saved;
    g_saved = &saved;
    COCTRLPScrollableOptionsList& options = MakeList(500, 600);
    options.AddPage(1, new SamplePage(301, "A", 300, 60));
    options.AddPage(1, new SamplePage(302, "B", 300, 60, FALSE));
    // This page would save, but it comes after the refusing one, so SaveAll must not reach it, not
    // even in another group.
    options.AddPage(2, new SamplePage(303, "C", 300, 60));
    EXPECT_FALSE(options.SaveAll());
    // "B" is in the log because it was asked and refused; "A" stays saved, with nothing rolled
    // back.
    EXPECT_EQ(saved, (std::vector<std::string>{"A", "B"}));
    saved.clear();
    EXPECT_TRUE(options.SavePage(303));
    // This and the next call both answer FALSE for different reasons: 302 is asked and refuses,
    // while 999 finds no page. Only the log at the end tells them apart.
    EXPECT_FALSE(options.SavePage(302));
    EXPECT_FALSE(options.SavePage(999));
    EXPECT_TRUE(options.SavePage("A", 1));
    EXPECT_FALSE(options.SavePage("A", 2));  // not in that group
    EXPECT_EQ(saved, (std::vector<std::string>{"C", "B", "A"}));
}

TEST_F(ScrollableOptionsTest, PagesFindTheirNeighboursThroughTheList)
{
    COCTRLPScrollableOptionsList& options = MakeList(500, 600);
    auto* first = new SamplePage(301, "First", 300, 60);
    auto* second = new SamplePage(302, "Second", 300, 60);
    // It shares template id 301 with the first page on purpose, so that the lookups have to choose
    // by group or by order.
    auto* other = new SamplePage(301, "Other", 300, 60);
    options.AddPage(10, first);
    options.AddPage(10, second);
    options.AddPage(20, other);
    EXPECT_EQ(first->FindPage(302), second);
    // The group argument narrows the search; without it, 301 would match the page in group 10
    // first.
    EXPECT_EQ(first->FindPage(301, 20), other);
    EXPECT_EQ(first->FindPage("Other"), other);
    EXPECT_EQ(first->FindPage("other"), nullptr);  // names compare with case
    EXPECT_EQ(other->GetGroupId(), 20);
    EXPECT_EQ(second->GetList(), &options);
    EXPECT_EQ(second->GetHostWindow(), &host);
    std::vector<COCTRLPScrollableOptionsDialog*> pages;
    EXPECT_EQ(options.GetPagesWithTemplate(301, pages), 2);
    EXPECT_EQ(options.GetAllPages(pages), 3);
    // Refresh goes group by group to the first page that answers TRUE.
    first->refreshAnswer = FALSE;
    // The first match answers FALSE, so the search goes on to group 20. The counts below show that
    // each page was asked once.
    EXPECT_TRUE(second->RefreshPage(301));
    EXPECT_EQ(first->refreshes, 1);
    EXPECT_EQ(other->refreshes, 1);
    EXPECT_FALSE(options.RefreshPage(999));
    // This page was never added to a list, so it has no group and no neighbours, and its lookups
    // must cope with that. Being on the stack, it must not be handed to a list either.
    SamplePage loose(303, "Loose", 100, 50);
    EXPECT_EQ(loose.GetGroupId(), -1);
    EXPECT_EQ(loose.FindPage(301), nullptr);
    EXPECT_FALSE(loose.SavePage(301));
}

TEST_F(ScrollableOptionsTest, SelectingAGroupShowsItsPagesAndTheCurrentOneChangesNothing)
{
    // The list is 200 high and the pages 300, so there is something to scroll and the position of
    // 60 can be reached.
    COCTRLPScrollableOptionsList& options = MakeList(500, 200);
    options.SetGroupText(1, "General", "", 0, OSP_NO_COLOR);
    options.SetGroupText(2, "Network", "Servers and ports.", 0, OSP_NO_COLOR);
    auto* general = new SamplePage(301, "General", 300, 300);
    auto* network = new SamplePage(302, "Network", 300, 300);
    options.AddPage(1, general);
    options.AddPage(2, network);
    // Group 1 is current without any SelectGroup call, and adding a page to group 2 does not
    // change that.
    EXPECT_TRUE(general->IsWindowVisible());
    EXPECT_FALSE(network->IsWindowVisible());
    EXPECT_FALSE(network->headerBox.IsWindowVisible());
    options.ScrollTo(0, 60);
    ASSERT_EQ(options.GetScrollOrigin().y, 60);
    // The count is taken here because adding the pages may already have run the hook; only a
    // further call would matter.
    const int hooks = general->shownHooks;
    options.SelectGroup(1);  // already current: no layout, no scrolling back
    EXPECT_EQ(options.GetScrollOrigin().y, 60);
    EXPECT_EQ(general->shownHooks, hooks);
    options.SelectGroup(2);
    // A real change of group starts again at the top, unlike the repeated selection above.
    EXPECT_EQ(options.GetScrollOrigin().y, 0);
    EXPECT_FALSE(general->IsWindowVisible());
    EXPECT_TRUE(network->IsWindowVisible());
    EXPECT_EQ(network->shownHooks, 1);
    CString title;
    options.headerBox.GetWindowText(title);
    EXPECT_EQ(title, CString("Network"));
    options.SelectGroup(99);  // no such group
    // An unknown id leaves the current group as it was.
    EXPECT_EQ(options.GetCurrentGroup()->id, 2);
}

TEST_F(ScrollableOptionsTest, APageHeldByTwoGroupsIsDeletedOnce)
{
    COCTRLPScrollableOptionsList& options = MakeList(500, 400);
    auto* shared = new SamplePage(301, "Shared", 300, 60);
    options.AddPage(1, shared);
    options.AddPage(1, new SamplePage(302, "Own", 300, 60));
    options.AddPage(2, shared);  // the window exists already; the page is held twice
    EXPECT_EQ(options.FindGroup(2, FALSE)->pages.size(), 1u);
    // The list is destroyed inside the test so that the count can be read. There are three entries
    // but two pages: deleting by entry would free the shared one twice.
    list.reset();
    EXPECT_EQ(g_deleted, 2);
}

TEST_F(ScrollableOptionsTest, AppearanceOfTwoPagesInAPreferencesWindow)
{
    // The host gets the same size as the list, so the picture shows the list alone.
    host.SetWindowPos(nullptr, 0, 0, 560, 520, SWP_NOMOVE | SWP_NOZORDER);
    COCTRLPScrollableOptionsList& options = MakeList(560, 520);
    options.SetGroupText(1, "Imaging", "How captured images are shown, enhanced and stored.", 0, OSP_NO_COLOR);
    auto* storage = new SamplePage(301, "Image storage", 400, 90);
    auto* display = new SamplePage(302, "Display", 360, 90);
    display->SetCenterHorizontally(TRUE);
    options.AddPage(1, storage);
    options.AddPage(1, display);
    // The edits can be filled only after AddPage, which creates the page windows and their
    // controls.
    storage->edit.SetWindowText("/srv/images");
    display->edit.SetWindowText("Full screen");
    const std::string path = qm::test::ScreenshotPath("option-pages.png");
    ASSERT_TRUE(qm::platform::ui::RenderWindowToPng(&host, path));
    // The picture is read back from the file, so the checks cover what was really written.
    const QImage shot(QString::fromStdString(path));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(560, 520));
    // The list header's dark blue gradient starts at the top left.
    const QRgb corner = shot.pixel(2, 2);
    // The bounds allow for small differences in drawing: red stays below 64 and blue above red,
    // which is enough for a dark blue.
    EXPECT_LT(qRed(corner), 0x40);
    EXPECT_GT(qBlue(corner), qRed(corner));
}

}  // namespace scrollable_options_test
