/*
 * Checks how the window display turns status levels into progress bars and captions inside a host
 * window. Indicators change the global model, the model calls the manager, and the manager
 * creates, places, moves or hides a bar for the level; the tests then read the bars, the layout
 * records and the painted pixels. SetUp needs its order: application, host window, model without
 * open levels, manager attached to the model, host given to the manager.
 */
#include "utility_ui/status_window_display.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <memory>
#include <string>

#include "platform/ui/gdi.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility_ui/status_progress_ctrl.h"

namespace status_window_display_test {

class StatusWindowDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(host.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 607, 30), nullptr, 0));
        host.MoveWindow(0, 0, 607, 30);
        for (UINT level = 0; level < OSP_STATUS_LEVEL_COUNT; ++level)
            status.EndLevel(level);
        status.SetDisplayManager(&manager);
        EXPECT_EQ(manager.SetStatusWindow(&host), nullptr);
    }
    void TearDown() override
    {
        for (UINT level = 0; level < OSP_STATUS_LEVEL_COUNT; ++level)
            status.EndLevel(level);
        // The global model outlives the fixture's manager, so it must drop its pointer before the
        // members are destroyed.
        status.SetDisplayManager(nullptr);
    }
    // Valid for existing levels only: GetLevelDisplay answers null for level 6, and that would be
    // dereferenced here. The bar itself is null until the level has been shown in a host.
    COSPGSWSDMProgressCtrl* Bar(UINT level) { return manager.GetLevelDisplay(level)->bar; }
    bool BarVisible(UINT level) { return Bar(level) != nullptr && Bar(level)->IsWindowVisible(); }
    CRect BarRect(UINT level)
    {
        CRect rect;
        Bar(level)->GetWindowRect(&rect);
        // Window rectangles are in screen coordinates; the layout records are relative to the
        // host, so the two compare only after this.
        host.ScreenToClient(&rect);
        return rect;
    }

    COSPStatus& status = COSPStatus::Global();
    COSPStatusGenericWndStatusDisplayManager manager;
    CWnd host;
};

TEST_F(StatusWindowDisplay, ALevelIsAProgressBarInTheHost)
{
    COSPStatusIndicator indicator("Loading");
    ASSERT_EQ(indicator.GetLevel(), 0u);
    EXPECT_TRUE(manager.IsLevelShown(0));
    ASSERT_NE(Bar(0), nullptr);
    EXPECT_EQ(Bar(0)->GetParent(), &host);
    EXPECT_EQ(Bar(0)->GetDlgCtrlID(), 0);
    EXPECT_TRUE(BarVisible(0));
    int lower = -1, upper = -1;
    Bar(0)->GetRange(lower, upper);
    EXPECT_EQ(lower, 0);
    EXPECT_EQ(upper, 100);
    EXPECT_STREQ(manager.GetLevelDisplay(0)->caption, "Loading");

    struct Step {
        double position;
        int shown;
    };
    // The shown percentage is cut, not rounded: 0.999 gives 99. The move from there to 1.0 is
    // smaller than the model's usual redraw step, yet the bar must reach 100. 3.0 is held at 100.
    for (const Step step : {Step{0.5, 50}, Step{0.999, 99}, Step{1.0, 100}, Step{0.0, 0}, Step{3.0, 100}}) {
        indicator.SetPosition(step.position);
        EXPECT_EQ(Bar(0)->GetPos(), step.shown) << step.position;
    }
    indicator.End();
    EXPECT_FALSE(manager.IsLevelShown(0));
    EXPECT_FALSE(BarVisible(0));
}

TEST_F(StatusWindowDisplay, NestedLevelsSitSideBySide)
{
    COSPStatusIndicator outer("Outer");
    COSPStatusIndicator inner("");
    ASSERT_EQ(inner.GetLevel(), 1u);
    EXPECT_EQ(manager.CountShownLevels(), 2u);
    // 607 - 5 - 2 = 600 shared by two slots of 300.
    const tagOSPStatusLevelDisplay* first = manager.GetLevelDisplay(0);
    const tagOSPStatusLevelDisplay* second = manager.GetLevelDisplay(1);
    EXPECT_EQ(first->captionRect.left, 2);
    EXPECT_GT(first->captionRect.Width(), 0);
    EXPECT_EQ(first->barRect.left, first->captionRect.right + 5);
    EXPECT_EQ(first->barRect.right, 298);
    // The second slot starts at 300. Its empty caption has no width and sits at 300 + 2; the bar
    // follows 5 further on at 307 and ends 2 before the slot does, at 598. Above and below it 2 of
    // the 30 pixels stay free.
    EXPECT_EQ(CRect(second->captionRect), CRect(302, 0, 302, 30));
    EXPECT_EQ(CRect(second->barRect), CRect(307, 2, 598, 28));
    EXPECT_EQ(BarRect(1), CRect(307, 2, 598, 28));
    EXPECT_EQ(BarRect(0), CRect(first->barRect));

    // The levels move independently.
    inner.SetPosition(0.75);
    outer.SetPosition(0.25);
    EXPECT_EQ(Bar(0)->GetPos(), 25);
    EXPECT_EQ(Bar(1)->GetPos(), 75);
}

TEST_F(StatusWindowDisplay, MaximumVisibleLevelsHidesTheRest)
{
    manager.SetMaxVisibleLevels(2);
    auto first = std::make_unique<COSPStatusIndicator>("one");
    COSPStatusIndicator second("two");
    COSPStatusIndicator third("three");
    EXPECT_EQ(manager.CountShownLevels(), 3u);
    EXPECT_TRUE(BarVisible(0));
    EXPECT_TRUE(BarVisible(1));
    EXPECT_FALSE(BarVisible(2));
    // The limit applies to the levels still open, not to their numbers. Once level 0 ends, levels
    // 1 and 2 fill the two slots, so the hidden bar appears and sits in the right half, past 300.
    first.reset();
    EXPECT_TRUE(BarVisible(1));
    EXPECT_TRUE(BarVisible(2));
    EXPECT_EQ(BarRect(2).left, manager.GetLevelDisplay(2)->barRect.left);
    EXPECT_GT(BarRect(2).left, 300);
    manager.SetMaxVisibleLevels(0);
}

TEST_F(StatusWindowDisplay, CaptionsArePaintedOnTheHost)
{
    manager.SetBarWidth(300);
    COSPStatusIndicator indicator("Generating Grayscale Image ...");
    const CRect caption = manager.GetLevelDisplay(0)->captionRect;
    ASSERT_GT(caption.Width(), 10);
    const QImage shot = host.GetWidget()->grab().toImage();
    // The gap between caption and bar is 5 pixels wide, so 2 past the caption is bare host
    // background. Pixels of another colour within the caption rectangle count as text.
    const QRgb face = shot.pixel(caption.right + 2, 1);
    int ink = 0;
    for (int y = caption.top; y < caption.bottom; ++y)
        for (int x = caption.left; x < caption.right; ++x)
            ink += shot.pixel(x, y) != face;
    EXPECT_GT(ink, 20);
    EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&host, ::testing::TempDir() + "status_display.png"));
}

TEST_F(StatusWindowDisplay, AutoHideShowsTheHostOnlyWithLevels)
{
    manager.SetAutoHideHost(TRUE);
    host.ShowWindow(SW_HIDE);
    {
        COSPStatusIndicator indicator("busy");
        EXPECT_TRUE(host.IsWindowVisible());
    }
    EXPECT_FALSE(host.IsWindowVisible());
    manager.SetAutoHideHost(FALSE);
}

TEST_F(StatusWindowDisplay, NewHostTakesTheLevelsAtTheirNextUpdate)
{
    COSPStatusIndicator indicator("moving");
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, "Static", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 30), nullptr, 0));
    EXPECT_EQ(manager.SetStatusWindow(&other), &host);
    // Changing the host drops the bars at once. The level stays open in the model, and its next
    // position update builds a bar in the new host.
    EXPECT_EQ(Bar(0), nullptr);
    EXPECT_FALSE(manager.IsLevelShown(0));
    indicator.SetPosition(0.5);
    ASSERT_NE(Bar(0), nullptr);
    EXPECT_EQ(Bar(0)->GetParent(), &other);
    EXPECT_EQ(Bar(0)->GetPos(), 50);

    // A host destroyed while it still holds bars is let go of safely.
    other.DestroyWindow();
    // This update arrives when the host window is already gone and must get through without
    // touching the old bar. The manager still names that host as the previous one below.
    indicator.SetPosition(0.9);
    EXPECT_EQ(manager.SetStatusWindow(&host), &other);
    indicator.SetPosition(1.0);
    EXPECT_EQ(Bar(0)->GetParent(), &host);
    EXPECT_EQ(Bar(0)->GetPos(), 100);
}

TEST_F(StatusWindowDisplay, WithoutAHostTheModelStillRecords)
{
    manager.SetStatusWindow(nullptr);
    COSPStatusIndicator indicator("nowhere");
    indicator.SetPosition(0.4);
    EXPECT_FALSE(manager.IsLevelShown(0));
    // The level's display record exists even without a host; only its bar is null. Level 6 has no
    // record at all.
    EXPECT_EQ(Bar(0), nullptr);
    EXPECT_DOUBLE_EQ(status.GetLevel(0)->fraction, 0.4);
    EXPECT_FALSE(manager.ShowLevel(0));
    EXPECT_FALSE(manager.IsLevelShown(6));
    EXPECT_EQ(manager.GetLevelDisplay(6), nullptr);
}

}  // namespace status_window_display_test
