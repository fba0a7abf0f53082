/*
 * Drives the drawer through its public fields and messages, with no event loop: a real parent
 * window holds a drawer, the drawer holds a panel of fixed size, and the tests read window
 * rectangles, regions and rendered pixels back. Expand and Collapse set the direction, and an
 * animated slide then moves on with the timer messages that Tick sends. Geometry is written for a
 * 600 by 400 parent and a tab 24 pixels deep, so a closed drawer measures 24 along its sliding
 * axis.
 */
#include "controls/sliding_drawer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <vector>

#include "controls/slider_container.h"
#include "tooth_chart_test_support.h"

namespace sliding_drawer_test {

// Stands in for the program's containers with fixed measures, which is what lets the tests write
// pixel positions as constants. The counters record calls coming from the drawer side. The extent
// of 40 is the length of the tab: in a panel 60 high the tab begins at 60 - 40 = 20.
class FixedPanel : public COCTRLPSliderContainer {
public:
    SIZE size{300, 60};
    int initialized = 0;
    int layouts = 0;
    SIZE GetDesiredSize() override { return size; }
    int GetItemExtent() override { return 40; }
    void Initialize() override { ++initialized; }
    void LayoutChildren() override { ++layouts; }
};

class SlidingDrawer : public ::testing::Test {
protected:
    // A fatal failure here makes the test framework skip the test body, so the tests can rely on
    // an existing parent window.
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 600, 400), nullptr, 0));
    }
    // Runs after the test body has ended, so the drawers and panels, being locals there, are
    // destroyed before their parent window.
    void TearDown() override { parent.DestroyWindow(); }
    // A plain drawer: no frame, no gap, so the panel is the container's size.
    void Make(COCTRLPSliderCtrl& drawer, FixedPanel& panel, int corner)
    {
        ASSERT_TRUE(drawer.Create(&parent, &panel, corner, 77));
        // Frame and gap are plain assignments after Create, so Reposition has to follow them for
        // the window to take its new size.
        drawer.frameStyle = COCTRLPSliderCtrl::kNoFrame;
        drawer.handleGap = 0;
        drawer.Reposition(TRUE);
    }
    // GetWindowRect answers in screen coordinates; converting them makes the expected values
    // independent of where the popup stands on the screen.
    CRect InParent(CWnd& window)
    {
        CRect r;
        window.GetWindowRect(r);
        parent.ScreenToClient(r);
        return r;
    }
    // SendMessage returns after the message is handled, so one call is exactly one step of the
    // slide and no test waits for a clock.
    void Tick(COCTRLPSliderCtrl& drawer) { drawer.SendMessage(WM_TIMER, COCTRLPSliderCtrl::kSlideTimer); }
    CWnd parent;
};

TEST_F(SlidingDrawer, MakesItsContainerInsideAndStartsClosedAsTheTab)
{
    COCTRLPSliderCtrl drawer;
    FixedPanel panel;
    Make(drawer, panel, COCTRLPSliderCtrl::kBottomLeft);
    EXPECT_EQ(panel.drawer, &drawer);
    EXPECT_EQ(panel.GetParent(), &drawer);
    EXPECT_EQ(panel.initialized, 1);
    // The parent was created without this style, so it can only have come from creating the
    // drawer.
    EXPECT_TRUE(parent.GetStyle() & WS_CLIPCHILDREN);
    EXPECT_EQ(InParent(drawer), CRect(0, 400 - 60, 24, 400));  // only the tab, on the bottom edge

    COCTRLPSliderCtrl vertical;
    FixedPanel second;
    ASSERT_TRUE(vertical.Create(&parent, &second, COCTRLPSliderCtrl::kTopRight, 78));
    // Sliding vertically, the closed drawer keeps the panel's width and shrinks in height. This
    // one keeps the default frame and gap, unlike those set up by Make.
    vertical.slidesSideways = FALSE;
    vertical.Reposition(TRUE);
    // Pen frame (1) and gap 3 across: 300 + 2 wide; only the tab high.
    EXPECT_EQ(InParent(vertical), CRect(600 - 302, 0, 600, 24));

    // A container without a drawer cannot be made.
    FixedPanel orphan;
    EXPECT_FALSE(orphan.Create(nullptr));
    EXPECT_EQ(orphan.drawer, nullptr);
}

TEST_F(SlidingDrawer, OpensInGeometricallyGrowingSteps)
{
    COCTRLPSliderCtrl drawer;
    FixedPanel panel;
    Make(drawer, panel, COCTRLPSliderCtrl::kTopLeft);
    drawer.SetAnimated(TRUE);
    drawer.Expand(TRUE);
    EXPECT_TRUE(drawer.sliding);
    EXPECT_EQ(drawer.step, 0);
    std::vector<int> growth;
    int width = 0;
    // Twelve ticks finish the slide; the limit of 20 ends the loop if sliding never turns false.
    for (int tick = 0; tick < 20 && drawer.sliding; ++tick) {
        Tick(drawer);
        const int now = InParent(drawer).Width() - 24;
        growth.push_back(now - width);
        width = now;
        if (tick == 10) {
            EXPECT_EQ(width, 285);
        }
    }
    // Step n adds 1.6 to the power n with the fraction dropped: 1, 1.6, 2.56 and 4.09 give 1, 1, 2
    // and 4. The first eleven steps add up to 285, and the twelfth, which would be 175, is cut to
    // the 15 pixels that remain of 300.
    EXPECT_EQ(growth, (std::vector<int>{1, 1, 2, 4, 6, 10, 16, 26, 42, 68, 109, 15}));
    EXPECT_EQ(width, 300);
    EXPECT_FALSE(drawer.sliding);
    // -1 marks a drawer at rest, as opposed to 0 for a slide that has started but not yet moved.
    EXPECT_EQ(drawer.step, -1);
    EXPECT_EQ(panel.regionRect.right, 300);  // the whole panel shows

    // Closing runs the same steps back to the tab alone.
    drawer.Collapse(TRUE);
    for (int tick = 0; tick < 20 && drawer.sliding; ++tick)
        Tick(drawer);
    EXPECT_EQ(InParent(drawer).Width(), 24);
    EXPECT_EQ(panel.regionRect.right, 0);
}

TEST_F(SlidingDrawer, KeepsItsCornerOffsetWhileSliding)
{
    COCTRLPSliderCtrl drawer;
    FixedPanel panel;
    Make(drawer, panel, COCTRLPSliderCtrl::kBottomRight);
    // With a bottom right corner the offset counts inwards: 600 - 5 = 595 and 400 - 5 = 395. Both
    // edges must hold at each tick, so growth has to move the left edge.
    drawer.SetOffset(5, 5);
    drawer.SetAnimated(TRUE);
    drawer.Expand(TRUE);
    for (int tick = 0; tick < 20 && drawer.sliding; ++tick) {
        Tick(drawer);
        const CRect r = InParent(drawer);
        EXPECT_EQ(r.right, 595);
        EXPECT_EQ(r.bottom, 395);
    }
    EXPECT_EQ(InParent(drawer).Width(), 324);
}

TEST_F(SlidingDrawer, ToggledByAClickInsideOnly)
{
    COCTRLPSliderCtrl drawer;
    FixedPanel panel;
    Make(drawer, panel, COCTRLPSliderCtrl::kTopLeft);
    qm::test::SendMouse(drawer, QEvent::MouseButtonPress, CPoint(10, 50));
    EXPECT_TRUE(drawer.pressed);
    // The capture brings the release to the drawer even when the pointer has left it. Without it
    // the drawer would stay pressed.
    EXPECT_EQ(CWnd::GetCapture(), &drawer);
    qm::test::SendMouse(drawer, QEvent::MouseButtonRelease, CPoint(200, 50));  // outside the closed drawer
    EXPECT_FALSE(drawer.pressed);
    EXPECT_FALSE(drawer.open);
    EXPECT_NE(CWnd::GetCapture(), &drawer);
    EXPECT_EQ(InParent(drawer).Width(), 24);

    qm::test::Click(drawer, CPoint(10, 50));
    EXPECT_TRUE(drawer.open);
    EXPECT_EQ(InParent(drawer).Width(), 324);  // not animated: at once
    EXPECT_TRUE(panel.IsWindowVisible());
    qm::test::Click(drawer, CPoint(100, 10));  // the panel toggles too
    EXPECT_FALSE(drawer.open);
    // A second click while sliding reverses the slide.
    drawer.SetAnimated(TRUE);
    drawer.Expand(TRUE);
    Tick(drawer);
    Tick(drawer);
    Tick(drawer);
    // Three steps of 1, 1 and 2 pixels show 4 pixels of the panel beside the tab.
    ASSERT_EQ(InParent(drawer).Width(), 24 + 4);
    qm::test::Click(drawer, CPoint(2, 50));
    EXPECT_FALSE(drawer.open);
    EXPECT_TRUE(drawer.sliding);
    // The step counter runs on through the reversal instead of starting again at 0. Step 3 is
    // worth 4 pixels, just what was showing, so a single tick closes the drawer.
    Tick(drawer);  // 1.6 ^ 3
    EXPECT_EQ(InParent(drawer).Width(), 24);
    EXPECT_FALSE(drawer.sliding);
}

TEST_F(SlidingDrawer, ItsRegionIsThePanelAndTheTab)
{
    COCTRLPSliderCtrl drawer;
    FixedPanel panel;
    Make(drawer, panel, COCTRLPSliderCtrl::kTopLeft);
    drawer.handleGap = 3;
    drawer.Expand(FALSE);
    // 300 + 3 + 24 wide, 60 high; the tab (40 long, at the end) on the right edge.
    const CRect r = InParent(drawer);
    ASSERT_EQ(r, CRect(0, 0, 327, 60));
    CRgn region;
    // GetWindowRgn copies into an existing region, so an empty one is made first. It returns 0
    // when the window has no region set.
    region.CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(drawer.GetWindowRgn(&region), 0);
    EXPECT_TRUE(region.PtInRegion(150, 30));   // panel
    EXPECT_FALSE(region.PtInRegion(301, 30));  // the gap
    EXPECT_TRUE(region.PtInRegion(320, 40));   // tab
    EXPECT_FALSE(region.PtInRegion(320, 5));   // beside the tab
    EXPECT_FALSE(region.PtInRegion(304, 21));  // its cut corner
    POINT tab[6];
    CRect panelRect;
    // Asks for the same layout directly: the panel ends at 300, and after the gap of 3 the tab
    // runs from 303 to 327. Its far side goes from y = 20 to 60.
    drawer.ComputeHandle(CRect(0, 0, 327, 60), panelRect, tab);
    EXPECT_EQ(panelRect, CRect(0, 0, 300, 60));
    EXPECT_EQ(tab[0].x, 303);
    EXPECT_EQ(tab[3].x, 327);
    EXPECT_EQ(tab[3].y, 20);
    EXPECT_EQ(tab[4].y, 60);
}

TEST_F(SlidingDrawer, PaintsFrameTabAndAnArrowTowardsTheNextMove)
{
    COCTRLPSliderCtrl drawer;
    FixedPanel panel;
    panel.size = SIZE{100, 60};
    ASSERT_TRUE(drawer.Create(&parent, &panel, COCTRLPSliderCtrl::kTopLeft, 77));
    // Three clearly different colours let a single pixel tell whether background, frame or arrow
    // was painted there.
    drawer.background.SetColor(RGB(255, 255, 255));
    drawer.frameColor = RGB(200, 0, 0);
    drawer.arrowColor = RGB(0, 0, 255);
    drawer.Expand(FALSE);
    const auto shot = [&] {
        const CRect r = InParent(drawer);
        QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
        drawer.GetWidget()->render(&image);
        return image;
    };
    // Counts exact matches in the columns from x0 up to but not including x1, so a pixel blended
    // with its surroundings does not count.
    const auto blueIn = [](const QImage& image, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x)
            for (int y = 0; y < image.height(); ++y)
                n += QColor(image.pixel(x, y)) == QColor(0, 0, 255) ? 1 : 0;
        return n;
    };
    ASSERT_EQ(InParent(drawer).Width(), 129);  // frame 1 + 100 + 1, gap 3, tab 24
    const QImage open = shot();
    EXPECT_EQ(QColor(open.pixel(0, 30)), QColor(200, 0, 0));    // the panel's pen frame
    EXPECT_EQ(QColor(open.pixel(125, 55)), QColor(255, 255, 255));  // inside the tab: background
    EXPECT_EQ(QColor(open.pixel(125, 20)), QColor(200, 0, 0));  // the tab's outline
    // Open, the next click closes: the chevron points left and the bar
    // stands 6 pixels in from the tab's right side.
    EXPECT_FALSE(drawer.MovesTowardsOpen());
    EXPECT_GT(blueIn(open, 121, 125), 0);
    EXPECT_EQ(blueIn(open, 105, 110), 0);

    drawer.Collapse(FALSE);
    EXPECT_TRUE(drawer.MovesTowardsOpen());
    const QImage closed = shot();
    ASSERT_EQ(closed.width(), 24);
    // Closed, the picture is the tab alone and the arrow is mirrored: blue lies near the left side
    // and the last four columns stay free.
    EXPECT_GT(blueIn(closed, 4, 8), 0);
    EXPECT_EQ(blueIn(closed, 20, 24), 0);
}

}  // namespace sliding_drawer_test
