#include "platform/ui/window_long.h"

#include <gtest/gtest.h>

#include "platform/win_error.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace {

TEST(WindowLong, ReadsAndSetsTheControlIdAndTheUserData)
{
    qm::platform::ui::EnsureApplication();
    CWnd parent, child, other;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &parent, 42));
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), &parent, 43));

    EXPECT_EQ(GetWindowLongPtr(child, GWL_ID), 42);
    EXPECT_EQ(SetWindowLongPtr(child, GWLP_ID, 7), 42);
    EXPECT_EQ(child.GetDlgCtrlID(), 7);

    EXPECT_EQ(GetWindowLongPtr(child, GWL_USERDATA), 0);
    EXPECT_EQ(SetWindowLongPtr(child, GWLP_USERDATA, 0x1234), 0);
    EXPECT_EQ(SetWindowLongPtr(child, GWLP_USERDATA, -5), 0x1234);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), -5);
    EXPECT_EQ(GetWindowLongPtr(other, GWLP_USERDATA), 0);  // each window its own

    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtr(child, -99), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);

    // The value goes with the window: its handle reads nothing afterwards.
    const HWND gone = child.GetSafeHwnd();
    child.DestroyWindow();
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtr(gone, GWLP_USERDATA), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(SetWindowLongPtr(gone, GWLP_USERDATA, 1), 0);
    EXPECT_EQ(SetWindowLongPtr(other, GWLP_USERDATA, 9), 0);
    EXPECT_EQ(GetWindowLongPtr(other, GWLP_USERDATA), 9);
    parent.DestroyWindow();
}

}  // namespace
