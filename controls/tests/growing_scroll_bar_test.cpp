/*
 * Checks a scroll bar that sits small in its parent, grows to the parent's full length when the
 * mouse moves over it and shrinks back once the mouse is far enough away. Timer and mouse messages
 * are sent straight to the bar, so no test waits for real time.
 */
#include "controls/growing_scroll_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "tooth_chart_test_support.h"

namespace growing_scroll_bar_test {

class GrowingScrollBar : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 500, 300), nullptr, 0));
    }
    void TearDown() override { parent.DestroyWindow(); }
    CRect InParent(CWnd& window)
    {
        CRect r;
        window.GetWindowRect(r);
        parent.ScreenToClient(r);
        return r;
    }
    void MoveTo(COCTRLPScrollBar& bar, CPoint client)
    {
        // Both coordinates travel as 16-bit halves, so a y of -8 arrives as 0xFFF8 and has to be
        // read as signed.
        bar.SendMessage(WM_MOUSEMOVE, 0, MAKELONG(client.x, client.y));
    }
    qm::test::RecordingOwner parent;
};

TEST_F(GrowingScrollBar, GrowsInTimedStepsAndShrinksBack)
{
    COCTRLPScrollBar bar;
    ASSERT_TRUE(bar.Create(&parent, 4, FALSE));
    EXPECT_TRUE(parent.GetStyle() & WS_CLIPCHILDREN);
    bar.thickness = 17;
    bar.SetAnimated(TRUE);
    bar.cursorToThumb = FALSE;
    bar.Reposition();
    EXPECT_EQ(InParent(bar), CRect(233, 141, 267, 158));  // 34 x 17, centred

    MoveTo(bar, CPoint(10, 5));
    EXPECT_TRUE(bar.grown);
    EXPECT_TRUE(bar.timerRunning);
    std::vector<int> widths;
    for (int tick = 0; tick < 12 && bar.timerRunning; ++tick) {
        bar.SendMessage(WM_TIMER, COCTRLPScrollBar::kTimerId);
        const CRect r = InParent(bar);
        widths.push_back(r.Width());
        EXPECT_EQ(r.left, (500 - r.Width()) / 2);  // stays centred while it grows
    }
    // The step doubles from 1 at each tick: 34 + 1 = 35, 35 + 1 = 36, then 2, 4 and so on up to
    // 162 + 128 = 290; the next step of 256 would pass the parent's 500 and is cut there.
    EXPECT_EQ(widths, (std::vector<int>{35, 36, 38, 42, 50, 66, 98, 162, 290, 500}));
    EXPECT_FALSE(bar.timerRunning);

    // Within the hover margin it stays grown; beyond it shrinks and lets the capture go.
    bar.hoverMargin = 10;
    MoveTo(bar, CPoint(100, -8));
    EXPECT_TRUE(bar.grown);
    EXPECT_EQ(CWnd::GetCapture(), &bar);
    MoveTo(bar, CPoint(100, -40));
    EXPECT_FALSE(bar.grown);
    EXPECT_NE(CWnd::GetCapture(), &bar);
    int ticks = 0;
    // The limit of 20 turns a bar that never stops into a failed check, not an endless loop.
    while (bar.timerRunning && ticks < 20) {
        bar.SendMessage(WM_TIMER, COCTRLPScrollBar::kTimerId);
        ++ticks;
    }
    EXPECT_EQ(InParent(bar).Width(), 34);
    EXPECT_EQ(bar.step, 0);
}

TEST_F(GrowingScrollBar, PlacesItselfAtOneOfNinePlaces)
{
    // Codes run in rows of three, from 0 at the top left to 8 at the bottom right, so 3 is the
    // middle of the left edge; 42 lands where 8 does. A thickness of 10 gives a length of 20,
    // hence 500 - 20 = 480.
    const struct {
        int code;
        BOOL vertical;
        CRect expected;
    } cases[] = {
        {0, FALSE, {0, 0, 20, 10}},     {2, FALSE, {480, 0, 500, 10}},   {7, FALSE, {240, 290, 260, 300}},
        {8, TRUE, {490, 280, 500, 300}}, {3, TRUE, {0, 140, 10, 160}},   {42, FALSE, {480, 290, 500, 300}},
    };
    for (const auto& c : cases) {
        COCTRLPScrollBar bar;
        ASSERT_TRUE(bar.Create(&parent, c.code, c.vertical));
        bar.thickness = 10;
        bar.Reposition();
        EXPECT_EQ(InParent(bar), c.expected) << c.code;
        // Without animation it grows to the full length at once.
        bar.TrackMouse(CPoint(2, 2));
        EXPECT_EQ(c.vertical ? InParent(bar).Height() : InParent(bar).Width(), c.vertical ? 300 : 500) << c.code;
        ReleaseCapture();
        bar.DestroyWindow();
    }
}

}  // namespace growing_scroll_bar_test
