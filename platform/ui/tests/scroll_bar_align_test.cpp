// Scroll bars created with an alignment style take the standard thickness
// at the chosen edge of the rectangle given.
#include <gtest/gtest.h>

#include "platform/ui/scroll_bar.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/wnd.h"
#include "ui_test_support.h"

namespace scroll_bar_align_test {

TEST(ScrollBarAlign, AlignedBarsTakeTheStandardThicknessAtTheirEdge)
{
    qm::platform::ui::EnsureApplication();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
    // The thickness is asked for and not fixed, because it depends on the style in use. The
    // asserts that follow keep a zero from making the expected rectangles empty.
    const int across = GetSystemMetrics(SM_CXVSCROLL);
    const int down = GetSystemMetrics(SM_CYHSCROLL);
    ASSERT_GT(across, 0);
    ASSERT_GT(down, 0);
    struct Case {
        DWORD style;
        CRect expected;
    };
    const CRect given(10, 20, 210, 170);
    // Without an alignment style the bar fills the rectangle given. With one, only the thickness
    // changes and the named edge stays put: at a thickness of 16, right alignment gives 194 to
    // 210. In Win32 left and top share one bit, and right and bottom another, so the bar's
    // direction decides which is meant.
    for (const Case& c : {Case{SBS_VERT, given}, Case{SBS_VERT | SBS_RIGHTALIGN, CRect(210 - across, 20, 210, 170)},
                          Case{SBS_VERT | SBS_LEFTALIGN, CRect(10, 20, 10 + across, 170)},
                          Case{SBS_HORZ | SBS_BOTTOMALIGN, CRect(10, 170 - down, 210, 170)},
                          Case{SBS_HORZ | SBS_TOPALIGN, CRect(10, 20, 210, 20 + down)}}) {
        CScrollBar bar;
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | c.style, given, &parent, 1));
        CRect placed;
        bar.GetWindowRect(placed);
        // The bar's rectangle comes in screen coordinates, while the expected ones are relative to
        // the parent.
        parent.ScreenToClient(placed);
        EXPECT_EQ(placed, c.expected) << "style " << c.style;
        bar.DestroyWindow();
    }
    EXPECT_GT(GetSystemMetrics(SM_CXMENUCHECK), 0);
    parent.DestroyWindow();
}

}  // namespace scroll_bar_align_test

namespace scroll_bar_align_test {

TEST(ScrollBarAlign, RangeSetBeforeAnyPageKeepsItsEnd)
{
    qm::platform::ui::EnsureApplication();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | SBS_VERT, CRect(0, 0, 16, 100), &parent, 1));
    // One bar is used throughout, so each range replaces the one before it, from a single step up
    // to 200.
    for (int maximum : {1, 5, 9, 10, 200}) {
        bar.SetScrollRange(0, maximum);
        // Values that no range here contains, so an output left untouched would show.
        int low = -1;
        int high = -1;
        bar.GetScrollRange(&low, &high);
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, maximum);
        // A page size shortens the reach of a scroll bar: with a page of 10, a range up to 200
        // would stop at 191. No page was set here, so the maximum itself must be accepted.
        bar.SetScrollPos(maximum);
        EXPECT_EQ(bar.GetScrollPos(), maximum) << "the last position is reachable";
    }
    parent.DestroyWindow();
}

}  // namespace scroll_bar_align_test
