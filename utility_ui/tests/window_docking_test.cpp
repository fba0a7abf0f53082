/*
 * Tests that scroll bars are docked along the edges of their list and that pop-up rectangles are
 * brought back into the work area. The first test uses real windows and reads their positions
 * back; the second works on bare rectangles, measured against the primary monitor.
 */
#include "utility_ui/window_docking.h"

#include <gtest/gtest.h>

#include "platform/ui/scroll_bar.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace window_docking_test {

TEST(WindowDocking, ScrollBarsLieAlongTheEdgesKeepingTheirThickness)
{
    qm::platform::ui::EnsureApplication();
    CWnd list;
    ASSERT_TRUE(list.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 120), nullptr, 0));
    CScrollBar vertical, horizontal;
    ASSERT_TRUE(vertical.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 17, 10), &list, 1));
    ASSERT_TRUE(horizontal.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 15), &list, 2));
    OWPDockScrollBarRight(&list, &vertical);
    OWPDockScrollBarBottom(&list, &horizontal);
    // GetWindowRect answers in screen coordinates, so they are converted to the list's.
    const auto inList = [&](CWnd& w) {
        CRect r;
        w.GetWindowRect(r);
        list.ScreenToClient(r);
        return r;
    };
    // The thickness is kept from creation and the length comes from the list: 200 - 17 = 183 and
    // 120 - 15 = 105. The two bars overlap in the corner.
    EXPECT_EQ(inList(vertical), CRect(183, 0, 200, 120));
    EXPECT_EQ(inList(horizontal), CRect(0, 105, 200, 120));
    OWPDockScrollBarRight(nullptr, &vertical);  // nothing
    list.DestroyWindow();
}

TEST(WindowDocking, PopUpsAreFittedIntoTheWorkArea)
{
    qm::platform::ui::EnsureApplication();
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfo(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    const RECT work = info.rcWork;
    // A 200 by 100 rectangle that sticks out by 150 and 80; it is moved, not shrunk.
    RECT beyond{work.right - 50, work.bottom - 20, work.right + 150, work.bottom + 80};
    OWPFitRectToMonitor(nullptr, beyond);
    EXPECT_EQ(beyond.right, work.right);
    EXPECT_EQ(beyond.left, work.right - 200);
    EXPECT_EQ(beyond.bottom, work.bottom);
    EXPECT_EQ(beyond.top, work.bottom - 100);
    RECT small{work.left - 30, work.top + 10, work.left - 20, work.top + 20};
    const SIZE minimum{40, 30};
    OWPFitRectToMonitor(nullptr, small, &minimum);
    EXPECT_EQ(small.left, work.left);
    EXPECT_EQ(small.right - small.left, 40);
    EXPECT_EQ(small.bottom - small.top, 30);
}

}  // namespace window_docking_test
