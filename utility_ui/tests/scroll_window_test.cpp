#include <gtest/gtest.h>

#include <QApplication>

#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/scroll_window.h"
#include "utility_ui/window_class.h"

namespace scroll_window_test {

// Opens the steps and records the scroll hooks.
class ProbeScrollWnd : public COWPScrollWnd {
public:
    using COWPScrollWnd::GetScrollBarState;
    int PageX() const { return m_pageX; }
    int PageY() const { return m_pageY; }
    int LineX() const { return m_lineX; }
    int LineY() const { return m_lineY; }
    std::vector<CSize> before, after;
    void OnBeforeScroll(int dx, int dy, LPCRECT, LPCRECT) override { before.emplace_back(dx, dy); }
    void OnAfterScroll(int dx, int dy, LPCRECT, LPCRECT) override { after.emplace_back(dx, dy); }
};

class ScrollWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        bar = GetSystemMetrics(SM_CXVSCROLL);
    }
    // A window whose client is width x height without bars.
    void Make(ProbeScrollWnd& w, int width, int height)
    {
        ASSERT_TRUE(w.Create(CRect(0, 0, width, height), nullptr, 0, WS_POPUP));
        EXPECT_TRUE(w.Create(CRect(0, 0, 1, 1), nullptr, 0, WS_POPUP));  // exists: TRUE at once
    }
    int bar = 0;
};

TEST_F(ScrollWindowTest, StepsDefaultToTenthsOfTheContent)
{
    ProbeScrollWnd w;
    w.SetScrollSizes(1000, 500, 0, 0, 0, 0);  // before the window exists
    EXPECT_EQ(w.PageX(), 100);
    EXPECT_EQ(w.PageY(), 50);
    EXPECT_EQ(w.LineX(), 10);
    EXPECT_EQ(w.LineY(), 5);
    EXPECT_EQ(w.GetTotalSize(), CSize(1000, 500));
    w.SetScrollSizes(1000, 500, 40, 0, 7, 0);
    EXPECT_EQ(w.PageX(), 40);
    EXPECT_EQ(w.LineX(), 7);
    EXPECT_EQ(w.LineY(), 5);
    EXPECT_EQ(w.GetHorzPageSize(), 1);  // no window yet
}

TEST_F(ScrollWindowTest, SmallContentIsCentredOnlyWhenAsked)
{
    ProbeScrollWnd w;
    Make(w, 500, 400);
    w.SetScrollSizes(300, 200);
    EXPECT_EQ(w.GetScrollOrigin(), CPoint(0, 0));
    EXPECT_FALSE(w.GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    w.SetCenterSmallContent(TRUE);
    EXPECT_EQ(w.GetScrollOrigin(), CPoint(-100, -100));
}

TEST_F(ScrollWindowTest, BarsFollowTheContentAndPositionsAreClamped)
{
    ProbeScrollWnd w;
    Make(w, 500, 400);
    w.SetScrollSizes(300, 1000);
    EXPECT_TRUE(w.GetStyle() & WS_VSCROLL);
    EXPECT_FALSE(w.GetStyle() & WS_HSCROLL);
    EXPECT_EQ(w.GetVertPageSize(), 400);
    const int limit = 1000 - 400;
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), limit);

    w.ScrollTo(-5, 10000);
    EXPECT_EQ(w.GetScrollPos(SB_HORZ), 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), limit);
    ASSERT_FALSE(w.before.empty());
    EXPECT_EQ(w.before.back(), CSize(0, -limit));
    EXPECT_EQ(w.after.back(), CSize(0, -limit));

    // Bar messages: a line down past the end changes nothing.
    w.SendMessage(WM_VSCROLL, MAKELONG(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), limit);
    w.SendMessage(WM_VSCROLL, MAKELONG(SB_TOP, 0), 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);
    w.SendMessage(WM_VSCROLL, MAKELONG(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 100);  // a tenth of the content
    w.SendMessage(WM_VSCROLL, MAKELONG(SB_BOTTOM, 0), 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), limit);
    w.SendMessage(WM_HSCROLL, MAKELONG(SB_LINEDOWN, 0), 0);  // no horizontal bar
    EXPECT_EQ(w.GetScrollPos(SB_HORZ), 0);
}

TEST_F(ScrollWindowTest, ANarrowExcessNeedsAHorizontalBarOnlyWithAVerticalOne)
{
    ProbeScrollWnd w;
    Make(w, 500, 400);
    ASSERT_GT(bar, 2);
    CSize need, range;
    CPoint moveTo;
    w.SetScrollSizes(500 - bar / 2, 300);
    w.GetScrollBarState(CSize(500, 400), need, range, moveTo, TRUE);
    EXPECT_EQ(need, CSize(0, 0));
    w.SetScrollSizes(500 - bar / 2, 1000);
    w.GetScrollBarState(CSize(500, 400), need, range, moveTo, TRUE);
    EXPECT_EQ(need, CSize(1, 1));
    EXPECT_EQ(range.cx, 500 - bar / 2 - 500 + bar);
    EXPECT_TRUE(w.GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(w.GetStyle() & WS_VSCROLL);
}

TEST_F(ScrollWindowTest, TheWheelScrollsByLinesUpToAPageAndNotWithModifiers)
{
    ProbeScrollWnd w;
    Make(w, 500, 400);
    w.SetScrollSizes(500 - 2 * bar, 2000, 0, 0, 0, 10);
    w.ScrollTo(0, 100);
    const UINT lines = OWPGetMouseScrollLines();
    if (lines == WHEEL_PAGESCROLL)
        GTEST_SKIP() << "the desktop scrolls by pages";
    EXPECT_TRUE(w.SendMessage(WM_MOUSEWHEEL, MAKELONG(0, WHEEL_DELTA), 0));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 100 - static_cast<int>(lines) * 10);
    const int at = w.GetScrollPos(SB_VERT);
    EXPECT_FALSE(w.SendMessage(WM_MOUSEWHEEL, MAKELONG(MK_CONTROL, WHEEL_DELTA), 0));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), at);
    // Down by many notches at once: at most one page (200, a tenth of 2000).
    EXPECT_TRUE(w.SendMessage(WM_MOUSEWHEEL, MAKELONG(0, static_cast<WORD>(-WHEEL_DELTA * 50)), 0));
    EXPECT_EQ(w.GetScrollPos(SB_VERT), at + 200);
}

TEST_F(ScrollWindowTest, ACentredPointAndRegisteredClasses)
{
    ProbeScrollWnd w;
    Make(w, 400, 300);
    w.SetScrollSizes(2000, 2000);
    CRect client;
    w.GetClientRect(client);
    w.CenterOnPoint(1000, 50);
    EXPECT_EQ(w.GetScrollPos(SB_HORZ), 1000 - client.Width() / 2);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);

    EXPECT_TRUE(OWPIsClassRegistered("OWPScrollWnd"));
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), "OWPScrollWnd", &wc));
    EXPECT_EQ(wc.style, CS_OWNDC | CS_DBLCLKS);
    const char* name = "ScrollTestClass";
    EXPECT_EQ(OWPRegisterWindowClass(name, CS_DBLCLKS, nullptr, nullptr, nullptr, nullptr), name);
    EXPECT_EQ(OWPRegisterWindowClass(name, CS_HREDRAW, nullptr, nullptr, nullptr, nullptr), name);
    ASSERT_TRUE(GetClassInfo(AfxGetInstanceHandle(), name, &wc));
    EXPECT_EQ(wc.style, CS_DBLCLKS);  // the first registration stays
}

}  // namespace scroll_window_test
