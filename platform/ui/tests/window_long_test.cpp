/*
 * Checks that window values read and written by index agree with the CWnd methods that show the
 * same state. The first test covers the control id, the user data and the error codes for a bad
 * index or a destroyed window. The second changes the styles of a child that records each
 * WM_STYLECHANGED it gets, then compares the records with the values set.
 */
#include "platform/ui/window_long.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/win_error.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace window_long_test {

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
    // Each set returns the value it replaced, so the next call expects 0x1234 back; -5 then checks
    // that the sign survives.
    EXPECT_EQ(SetWindowLongPtr(child, GWLP_USERDATA, 0x1234), 0);
    EXPECT_EQ(SetWindowLongPtr(child, GWLP_USERDATA, -5), 0x1234);
    EXPECT_EQ(GetWindowLongPtr(child, GWLP_USERDATA), -5);
    EXPECT_EQ(GetWindowLongPtr(other, GWLP_USERDATA), 0);  // each window its own

    // 0 is also a valid value, so only the last error tells a failure; clearing it first rules out
    // a stale code.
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
    // Getting 0 back also shows that the 1 just sent to the destroyed handle did not land here.
    EXPECT_EQ(SetWindowLongPtr(other, GWLP_USERDATA, 9), 0);
    EXPECT_EQ(GetWindowLongPtr(other, GWLP_USERDATA), 9);
    parent.DestroyWindow();
}

class StyleWatcher : public CWnd {
public:
    std::vector<std::pair<WPARAM, STYLESTRUCT>> changes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // lParam points to the sender's structure, so the record keeps a copy to read after the
        // call returns.
        if (message == WM_STYLECHANGED)
            changes.emplace_back(wParam, *reinterpret_cast<const STYLESTRUCT*>(lParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST(WindowLong, SetsTheStylesAndTellsTheWindow)
{
    qm::platform::ui::EnsureApplication();
    CWnd parent;
    StyleWatcher child;
    ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE | 0x3, CRect(0, 0, 10, 10), &parent, 42));
    const auto old = static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE));
    EXPECT_EQ(old & 0xFFFF, 0x3u);
    // In the low word 0x3 loses 0x1 and gains 0x4, giving 0x6; the other old bits stay.
    const DWORD style = (old & ~DWORD{0x1}) | 0x4 | WS_DISABLED;
    EXPECT_EQ(static_cast<DWORD>(SetWindowLongPtr(child, GWL_STYLE, static_cast<LONG_PTR>(style))), old);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtr(child, GWL_STYLE)), style);
    EXPECT_FALSE(child.IsWindowEnabled());
    // Exactly one record also means that creating the child added none.
    ASSERT_EQ(child.changes.size(), 1u);
    EXPECT_EQ(child.changes[0].first, static_cast<WPARAM>(GWL_STYLE));
    EXPECT_EQ(child.changes[0].second.styleOld, old);
    EXPECT_EQ(child.changes[0].second.styleNew, style);
    EXPECT_EQ(SetWindowLongPtr(child, GWL_EXSTYLE, 0x200), 0);
    EXPECT_EQ(GetWindowLongPtr(child, GWL_EXSTYLE), 0x200);
    ASSERT_EQ(child.changes.size(), 2u);
    EXPECT_EQ(child.changes[1].first, static_cast<WPARAM>(GWL_EXSTYLE));
    parent.DestroyWindow();
}

}  // namespace window_long_test
