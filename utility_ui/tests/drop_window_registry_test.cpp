#include "utility_ui/drop_window_registry.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/ui_application.h"
#include "platform/ui/window_list.h"
#include "platform/ui/wnd.h"

namespace drop_window_registry_test {

// A frame at (100, 100) with a client area of 300 x 200 and three drop
// places: left (10..110), right (150..250) and one over the right one.
class DropWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(frame.CreateEx(0, "Frame", "Drop", WS_POPUP | WS_VISIBLE, CRect(100, 100, 400, 300), nullptr, 0));
        frame.MoveWindow(100, 100, 300, 200);
        left = Child(1, CRect(10, 10, 110, 110));
        right = Child(2, CRect(150, 10, 250, 110));
        over = Child(3, CRect(200, 50, 290, 150));
        frame.ClientToScreen(&origin);
    }
    std::unique_ptr<CWnd> Child(UINT id, const CRect& rect)
    {
        auto child = std::make_unique<CWnd>();
        EXPECT_TRUE(child->Create("STATIC", "", WS_CHILD | WS_VISIBLE, rect, &frame, id));
        return child;
    }
    // Client point of the frame in screen coordinates.
    HWND At(COWPDropTarget& target, int x, int y) { return target.FindWindowAt(origin.x + x, origin.y + y); }

    CWnd frame;
    std::unique_ptr<CWnd> left, right, over;
    POINT origin{0, 0};
};

TEST_F(DropWindows, RegistersEachHandleOnce)
{
    COWPDropTarget target;
    EXPECT_EQ(target.FindWindowAt(origin.x + 20, origin.y + 20), nullptr);
    target.Register(*left);
    target.Register(*left);
    EXPECT_TRUE(target.IsRegistered(*left));
    target.Unregister(*left);
    EXPECT_FALSE(target.IsRegistered(*left));
    EXPECT_EQ(At(target, 20, 20), nullptr);
    target.Unregister(*right);  // not listed: nothing
    target.Register(*left);
    target.Register(*right);
    target.RemoveAll();
    EXPECT_FALSE(target.IsRegistered(*right));
}

TEST_F(DropWindows, FindsTheFirstRegisteredWindowUnderThePoint)
{
    COWPDropTarget target;
    target.Register(*right);
    target.Register(*over);
    target.Register(*left);
    EXPECT_EQ(At(target, 20, 20), left->GetSafeHwnd());
    // Overlapping windows are decided by registration order, not by stacking.
    EXPECT_EQ(At(target, 220, 60), right->GetSafeHwnd());
    EXPECT_EQ(At(target, 260, 130), over->GetSafeHwnd());
    // Right and bottom edges lie outside.
    EXPECT_EQ(At(target, 110, 50), nullptr);
    EXPECT_EQ(At(target, 50, 110), nullptr);
    EXPECT_EQ(At(target, 10, 10), left->GetSafeHwnd());
    EXPECT_EQ(target.FindWindowAtClientPoint(*left, 5, 5), left->GetSafeHwnd());
    EXPECT_EQ(target.FindWindowAtClientPoint(nullptr, 5, 5), nullptr);
}

TEST_F(DropWindows, HiddenDisabledAndDestroyedWindowsNeverMatch)
{
    COWPDropTarget target;
    target.Register(*right);
    target.Register(*over);
    right->ShowWindow(SW_HIDE);
    EXPECT_EQ(At(target, 220, 60), over->GetSafeHwnd());
    right->ShowWindow(SW_SHOW);
    right->EnableWindow(FALSE);
    EXPECT_EQ(At(target, 220, 60), over->GetSafeHwnd());
    EXPECT_EQ(At(target, 160, 20), nullptr);
    const HWND gone = over->GetSafeHwnd();
    over->DestroyWindow();
    EXPECT_TRUE(target.IsRegistered(gone));  // stays listed, skipped by the lookup
    EXPECT_EQ(At(target, 220, 60), nullptr);
}

TEST_F(DropWindows, NullEntryYieldsTheWindowUnderThePoint)
{
    COWPDropTarget first;
    first.Register(nullptr);
    first.Register(*left);
    // Registered first, the null entry answers every lookup.
    EXPECT_EQ(At(first, 260, 130), over->GetSafeHwnd());
    EXPECT_EQ(At(first, 140, 150), frame.GetSafeHwnd());
    EXPECT_EQ(At(first, 20, 20), left->GetSafeHwnd());

    COWPDropTarget last;
    last.Register(*right);
    last.Register(nullptr);
    // After the others it applies only where none of them matched.
    EXPECT_EQ(At(last, 220, 60), right->GetSafeHwnd());
    EXPECT_EQ(At(last, 20, 20), left->GetSafeHwnd());
    EXPECT_EQ(At(last, -50, -50), nullptr);
}

// The null entry asks the layer, so it sees windows that hold no registered
// window and follows the z-order that SetWindowPos sets, not creation order.
TEST_F(DropWindows, NullEntryFollowsTheScreenNotTheRegistrations)
{
    CWnd popup;
    ASSERT_TRUE(popup.CreateEx(0, "Popup", "Other", WS_POPUP | WS_VISIBLE, CRect(600, 600, 700, 700), nullptr, 0));
    COWPDropTarget target;
    target.Register(nullptr);
    EXPECT_EQ(target.FindWindowAt(650, 650), popup.GetSafeHwnd());

    // The left child is moved above the others where it overlaps the one over
    // the right place.
    left->MoveWindow(180, 40, 100, 100);
    EXPECT_EQ(At(target, 230, 80), over->GetSafeHwnd());
    ::SetWindowPos(*left, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(At(target, 230, 80), left->GetSafeHwnd());
}

}  // namespace drop_window_registry_test
