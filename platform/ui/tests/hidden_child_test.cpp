// Children made without WS_VISIBLE under a parent that is not shown yet stay
// hidden when the parent shows, as on Windows; those with it show with it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/window_procedure.h"
#include "platform/ui/wnd.h"
#include "ui_test_support.h"

namespace hidden_child_test {

TEST(HiddenChild, StaysHiddenWhenItsParentShowsLater)
{
    qm::platform::ui::EnsureApplication();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, "", "Later", WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    struct Case {
        const char* className;
        DWORD style;
        bool shown;
    };
    const Case cases[] = {
        {"Edit", WS_CHILD, false},        {"Edit", WS_CHILD | WS_VISIBLE, true},
        {"ComboBox", WS_CHILD | 3, false}, {"Button", WS_CHILD, false},
        {"Static", WS_CHILD | WS_VISIBLE, true},
    };
    std::vector<HWND> made;
    for (const Case& c : cases)
        made.push_back(CreateWindowEx(0, c.className, "", c.style, 0, 0, 50, 20, parent.GetSafeHwnd(), nullptr,
                                      nullptr, nullptr));
    parent.ShowWindow(SW_SHOW);
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(cases[i].className);
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(CWnd::FromHandle(made[i])->IsWindowVisible() != FALSE, cases[i].shown);
    }
}

}  // namespace hidden_child_test
