// Vu::TabControl over the UI layer's tab control: library strings become
// tabs at their places, and the tabs a user clicks are the ones inserted.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabBar>

#include <string>
#include <vector>

#include "Ko/String.h"
#include "platform/ui/tab_ctrl.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "tab_control.h"

namespace tab_control_test {

class Host : public CWnd {
public:
    std::vector<UINT> codes;
    BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT* result) override
    {
        codes.push_back(reinterpret_cast<const NMHDR*>(lParam)->code);
        *result = 0;
        return TRUE;
    }
};

TEST(TabControl, InsertsLibraryStringsWhereAsked)
{
    qm::platform::ui::EnsureApplication();
    Host host;
    ASSERT_TRUE(host.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 200), nullptr, 0));
    CTabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &host, 7));
    const Vu::TabControl control(tabs.GetSafeHwnd());

    struct Case {
        int index;
        std::string utf8;
        int answer;
        std::vector<std::string> tabs;  // all tabs afterwards
    };
    const std::vector<Case> cases = {
        {0, "Server", 0, {"Server"}},
        {5, "Zertifikate", 1, {"Server", "Zertifikate"}},                // past the end: appended
        {1, "Prof\xC3\xAD" "le", 1, {"Server", "Prof\xC3\xAD" "le", "Zertifikate"}},
        {0, "bad \xC3(", 0, {"", "Server", "Prof\xC3\xAD" "le", "Zertifikate"}},  // not UTF-8: empty
    };
    for (const Case& c : cases) {
        KoString* text = nullptr;
        ASSERT_EQ(Ko_CreateString(c.utf8.data(), static_cast<UINT>(c.utf8.size()), &text), S_OK);
        EXPECT_EQ(control.InsertTab(c.index, text), c.answer) << c.utf8;
        Ko_FreeString(text);
        std::vector<std::string> now;
        for (int i = 0; i < tabs.GetItemCount(); ++i)
            now.emplace_back(static_cast<const char*>(tabs.GetItemText(i)));
        EXPECT_EQ(now, c.tabs) << c.utf8;
    }
    EXPECT_EQ(control.InsertTab(0, nullptr), 0);  // a null string is the empty text
    EXPECT_EQ(tabs.GetItemText(0), CString(""));

    // The first tab stays current as others go before it; a click on another
    // tab selects the tab inserted there.
    EXPECT_EQ(tabs.GetCurSel(), 2);
    auto* bar = tabs.GetWidget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    bar->ensurePolished();
    bar->adjustSize();
    const QRect second = bar->tabRect(3);
    ASSERT_FALSE(second.isEmpty());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(second.center()), QPointF(bar->mapToGlobal(second.center())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(second.center()),
                        QPointF(bar->mapToGlobal(second.center())), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &press);
    QCoreApplication::sendEvent(bar, &release);
    EXPECT_EQ(tabs.GetCurSel(), 3);
    EXPECT_EQ(tabs.GetItemText(3), CString("Prof\xC3\xAD" "le"));
    EXPECT_EQ(host.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));

    // No window, or one that is gone: no tab.
    KoString* text = nullptr;
    ASSERT_EQ(Ko_CreateString("x", 1, &text), S_OK);
    EXPECT_EQ(Vu::TabControl().InsertTab(0, text), -1);
    const HWND gone = tabs.GetSafeHwnd();
    tabs.DestroyWindow();
    EXPECT_EQ(Vu::TabControl(gone).InsertTab(0, text), -1);
    Ko_FreeString(text);
    host.DestroyWindow();
}

}  // namespace tab_control_test
