/*
 * Tests saving, restoring, fitting and stacking windows, with real windows under Qt. Placements
 * travel from OSPGetWindowPlacement through the registry or a plain copy into
 * OSPSetWindowPlacement, and the result is read back with WindowRect. Rectangles that lie off the
 * screens are expected to return onto them at their old size, unless they are larger. The
 * application object must exist before the first window, which the shared fixture sees to. The
 * last tests work on a dialog with three buttons and check alignment, stacking and the Tab order.
 */
#include "utility_ui/window_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "platform/win_error.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"

namespace window_placement_test {

// Rectangles compared as text, which failure messages show.
std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
#define EXPECT_RECT(actual, expected) EXPECT_EQ(Text(actual), Text(expected))

CRect Screen()
{
    // The virtual geometry spans the screens together. Right and bottom are added up because
    // QRect::right() and bottom() are one less than the exclusive edges a CRect holds.
    const QRect g = QGuiApplication::primaryScreen()->virtualGeometry();
    return CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
}

std::unique_ptr<CWnd> TopLevel(const CRect& rect, bool visible = true)
{
    auto window = std::make_unique<CWnd>();
    // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that returns
    // a value.
    EXPECT_TRUE(window->CreateEx(0, "Frame", "Placement", WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), rect,
                                 nullptr, 0));
    // Window rectangles include the frame, which shows with the window.
    window->MoveWindow(&rect);
    return window;
}

CRect WindowRect(CWnd* window)
{
    CRect rect;
    window->GetWindowRect(&rect);
    return rect;
}

class WindowPlacement : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(WindowPlacement, ScreenFittingUsesTheVirtualScreen)
{
    const CRect screen = Screen();
    RECT rect{screen.right - 50, screen.bottom - 50, screen.right + 150, screen.bottom + 100};
    OSPFitRectToMonitor(rect, nullptr, FALSE);
    EXPECT_RECT(CRect(rect), CRect(screen.right - 200, screen.bottom - 150, screen.right, screen.bottom));
    RECT big{-100, -100, screen.right + 100, screen.bottom + 100};
    OSPClipRectToScreen(big, FALSE);
    EXPECT_RECT(CRect(big), screen);
    auto window = TopLevel(CRect(10, 10, 110, 110));
    // The width of 10 grows to 100 first, which would end 95 past the right edge; it is then moved
    // back to end at the edge. The height becomes 40, so 20..30 turns into 20..60.
    RECT small{screen.right - 5, 20, screen.right + 5, 30};
    const SIZE minimum{100, 40};
    OSPFitRectToWindowMonitor(window->GetSafeHwnd(), small, &minimum);
    EXPECT_RECT(CRect(small), CRect(screen.right - 100, 20, screen.right, 60));
}

TEST_F(WindowPlacement, PlacementSurvivesTheRegistry)
{
    qm::test::TempFolder folder("qm-placement");
    qm::test::SavedEnvironment environment{"QUILLMOSS_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"};
    setenv("QUILLMOSS_DATA_ROOT", (folder / "root").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);

    auto first = TopLevel(CRect(60, 40, 360, 240));
    WINDOWPLACEMENT saved{};
    OSPGetWindowPlacement(first->GetSafeHwnd(), &saved);
    EXPECT_EQ(saved.length, 44u);
    EXPECT_EQ(saved.flags, 0u);
    EXPECT_EQ(saved.showCmd, static_cast<UINT>(SW_SHOWNORMAL));
    EXPECT_RECT(CRect(saved.rcNormalPosition), CRect(60, 40, 360, 240));

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Quillmoss\\Windows", 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The struct is stored as raw bytes, so its size and layout must not change if stored values
    // are to stay readable. The 44 checked above and below pins the size.
    ASSERT_EQ(RegSetValueEx(key, "Viewer", 0, REG_BINARY, reinterpret_cast<const BYTE*>(&saved), sizeof(saved)),
              ERROR_SUCCESS);
    WINDOWPLACEMENT loaded{};
    DWORD size = sizeof(loaded);
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueEx(key, "Viewer", nullptr, &type, reinterpret_cast<BYTE*>(&loaded), &size),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(size, 44u);

    // Created hidden and elsewhere, so both the position and the visibility checked below must
    // come from the loaded placement.
    auto second = TopLevel(CRect(0, 0, 100, 100), false);
    ASSERT_TRUE(OSPSetWindowPlacement(second->GetSafeHwnd(), &loaded));
    EXPECT_RECT(WindowRect(second.get()), CRect(60, 40, 360, 240));
    EXPECT_TRUE(second->IsWindowVisible());
}

TEST_F(WindowPlacement, MaximisedWindowsRestoreToTheirNormalPlace)
{
    auto first = TopLevel(CRect(30, 30, 230, 180));
    first->ShowWindow(SW_SHOWMAXIMIZED);
    WINDOWPLACEMENT placement{};
    OSPGetWindowPlacement(first->GetSafeHwnd(), &placement);
    EXPECT_EQ(placement.flags, WPF_RESTORETOMAXIMIZED);
    EXPECT_EQ(placement.showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    // The normal position is the one from before maximising, not the rectangle now filling the
    // screen.
    EXPECT_RECT(CRect(placement.rcNormalPosition), CRect(30, 30, 230, 180));

    auto second = TopLevel(CRect(0, 0, 50, 50));
    ASSERT_TRUE(OSPCopyWindowPlacement(first->GetSafeHwnd(), second->GetSafeHwnd()));
    EXPECT_TRUE(second->GetWidget()->isMaximized());
    // Restoring shows that the copy carried the normal position along with the maximised state;
    // otherwise 0, 0, 50, 50 would come back.
    second->ShowWindow(SW_RESTORE);
    EXPECT_RECT(WindowRect(second.get()), CRect(30, 30, 230, 180));
}

TEST_F(WindowPlacement, MinimisedOrMissingWindows)
{
    auto window = TopLevel(CRect(30, 30, 230, 180));
    window->ShowWindow(SW_MINIMIZE);
    WINDOWPLACEMENT placement{};
    // A marker that tells two outcomes apart: a minimised window leaves the length untouched, a
    // missing one sets it to 0, which OSPSetWindowPlacement refuses.
    placement.length = 99;
    OSPGetWindowPlacement(window->GetSafeHwnd(), &placement);
    EXPECT_EQ(placement.length, 99u);  // left as it was

    window->DestroyWindow();
    OSPGetWindowPlacement(window->GetSafeHwnd(), &placement);
    EXPECT_EQ(placement.length, 0u);
    OSPGetWindowPlacement(nullptr, &placement);
    EXPECT_EQ(placement.length, 0u);
    EXPECT_FALSE(OSPCopyWindowPlacement(nullptr, nullptr));
}

TEST_F(WindowPlacement, ZeroLengthOrOffScreenPlacements)
{
    auto window = TopLevel(CRect(30, 30, 230, 180));
    WINDOWPLACEMENT placement{};
    OSPGetWindowPlacement(window->GetSafeHwnd(), &placement);
    // A copy of a valid placement, so the zero length accounts for the refusal.
    WINDOWPLACEMENT empty = placement;
    empty.length = 0;
    empty.rcNormalPosition = RECT{0, 0, 10, 10};
    EXPECT_FALSE(OSPSetWindowPlacement(window->GetSafeHwnd(), &empty));
    EXPECT_RECT(WindowRect(window.get()), CRect(30, 30, 230, 180));

    // A placement saved on a screen that is gone comes back onto this one.
    const CRect screen = Screen();
    // 200 wide and starting 500 past the right edge, so it comes back flush with that edge; the
    // top of 20 is kept.
    placement.rcNormalPosition = RECT{screen.right + 500, 20, screen.right + 700, 120};
    ASSERT_TRUE(OSPSetWindowPlacement(window->GetSafeHwnd(), &placement));
    EXPECT_RECT(WindowRect(window.get()), CRect(screen.right - 200, 20, screen.right, 120));

    // Asks for the window, 200 by 100 by now, at -50 and 10 above the bottom; the left becomes 0
    // and the top the bottom minus 100.
    OSPMoveWindowOnScreen(window->GetSafeHwnd(), -50, screen.bottom - 10);
    EXPECT_RECT(WindowRect(window.get()), CRect(0, screen.bottom - 100, 200, screen.bottom));
}

// The work area every screen offers (one under the offscreen platform).
CRect WorkArea()
{
    const QRect g = QGuiApplication::primaryScreen()->availableGeometry();
    return CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
}

TEST_F(WindowPlacement, SavedRectanglesComeBackOntoTheScreens)
{
    const CRect area = WorkArea();
    // The cases reach 220 across and 130 down from the corner, so too small an area would turn the
    // unchanged case into a moved one.
    ASSERT_GT(area.Width(), 300);
    ASSERT_GT(area.Height(), 200);
    const SIZE minimum{150, 120};
    const struct {
        const char* name;
        RECT saved;
        const SIZE* minimum;
        CRect expected;
    } cases[] = {
        {"on the screen: as it was", RECT{area.left + 20, area.top + 30, area.left + 220, area.top + 130}, nullptr,
         CRect(area.left + 20, area.top + 30, area.left + 220, area.top + 130)},
        {"off to the right", RECT{area.right + 900, area.top + 10, area.right + 1100, area.top + 110}, nullptr,
         CRect(area.right - 200, area.top + 10, area.right, area.top + 110)},
        {"above and to the left", RECT{area.left - 5000, area.top - 4000, area.left - 4800, area.top - 3900},
         nullptr, CRect(area.left, area.top, area.left + 200, area.top + 100)},
        {"larger than the screen", RECT{area.left - 100, area.top - 100, area.right + 400, area.bottom + 300},
         nullptr, area},
        {"smaller than the minimum", RECT{area.left + 10, area.top + 10, area.left + 50, area.top + 20}, &minimum,
         CRect(area.left + 10, area.top + 10, area.left + 160, area.top + 130)},
    };
    auto window = TopLevel(CRect(30, 30, 230, 180));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_RECT(OSPGetWorkAreaOfRect(c.saved), area);
        ASSERT_TRUE(OSPRestoreWindowRect(window->GetSafeHwnd(), c.saved, c.minimum));
        EXPECT_RECT(WindowRect(window.get()), c.expected);

        WINDOWPLACEMENT placement{};
        OSPGetWindowPlacement(window->GetSafeHwnd(), &placement);
        placement.rcNormalPosition = c.saved;
        // Moves the window away first; without this, the rectangle left by the previous restore
        // would satisfy the check below.
        window->MoveWindow(5, 5, 100, 80);
        ASSERT_TRUE(OSPRestoreWindowPlacement(window->GetSafeHwnd(), placement));
        // OSPRestoreWindowPlacement takes no minimum, so the enlarged rectangle is not expected
        // from it.
        if (c.minimum == nullptr) {
            EXPECT_RECT(WindowRect(window.get()), c.expected);
        }
    }

    // Nothing saved yet, or no window: nothing moves.
    window->MoveWindow(30, 30, 200, 150);
    EXPECT_FALSE(OSPRestoreWindowRect(window->GetSafeHwnd(), RECT{}));
    EXPECT_FALSE(OSPRestoreWindowPlacement(window->GetSafeHwnd(), WINDOWPLACEMENT{}));
    EXPECT_RECT(WindowRect(window.get()), CRect(30, 30, 230, 180));
    EXPECT_FALSE(OSPRestoreWindowRect(nullptr, RECT{0, 0, 100, 100}));
}

TEST_F(WindowPlacement, ShowOnMonitorFillsTheMonitor)
{
    auto window = TopLevel(CRect(30, 30, 230, 180), false);
    OSPShowOnMonitor(window->GetSafeHwnd(), FALSE);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_RECT(WindowRect(window.get()), Screen());
    OSPShowOnMonitor(window->GetSafeHwnd(), TRUE);
    EXPECT_TRUE(window->GetWidget()->isMaximized());
    OSPShowOnMonitor(nullptr, TRUE);
}

class ChildrenTest : public WindowPlacement {
protected:
    void SetUp() override
    {
        WindowPlacement::SetUp();
        dialog = TopLevel(CRect(100, 100, 500, 400));
        // Ids run from 1, the array from 0. Id 2 lands at 20, 40 and is 50 by 15, which gives 20,
        // 40, 70, 55 in the first test below.
        for (UINT id = 1; id <= 3; ++id) {
            items[id - 1] = std::make_unique<CWnd>();
            ASSERT_TRUE(items[id - 1]->Create("BUTTON", "", WS_CHILD | WS_VISIBLE,
                                              CRect(10 * id, 20 * id, 10 * id + 50, 20 * id + 15), dialog.get(), id));
        }
    }
    // Declared before the items, which are therefore destroyed first, while their parent still
    // exists.
    std::unique_ptr<CWnd> dialog;
    std::unique_ptr<CWnd> items[3];
};

TEST_F(ChildrenTest, ItemRectanglesAndAlignment)
{
    RECT rect;
    OSPGetDlgItemRect(&rect, dialog->GetSafeHwnd(), 2);
    EXPECT_RECT(CRect(rect), CRect(20, 40, 70, 55));
    OSPGetDlgItemRect(&rect, dialog->GetSafeHwnd(), 77);
    EXPECT_RECT(CRect(rect), CRect(0, 0, 0, 0));

    // Window 3 goes inside window 1 along its right, then its bottom edge.
    items[2]->SetParent(items[0].get());
    items[0]->MoveWindow(0, 0, 200, 100);
    items[2]->MoveWindow(0, 0, 30, 20);
    OSPAlignWindowRight(items[0]->GetSafeHwnd(), items[2]->GetSafeHwnd());
    CRect placed;
    items[2]->GetWindowRect(&placed);
    items[0]->ScreenToClient(&placed);
    // The width of 30 is kept and the height stretched: 200 - 30 = 170 to 200, over the full 100.
    EXPECT_RECT(placed, CRect(170, 0, 200, 100));
    OSPAlignWindowBottom(items[0]->GetSafeHwnd(), items[2]->GetSafeHwnd());
    items[2]->GetWindowRect(&placed);
    items[0]->ScreenToClient(&placed);
    // The height is now 100 from the call before, and the bottom alignment keeps it: the top is
    // 100 - 100 = 0 and the width stretches, so window 3 covers window 1.
    EXPECT_RECT(placed, CRect(0, 0, 200, 100));
}

// Tab from the focused window; the window that has the focus then.
CWnd* PressTab()
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return nullptr;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // sendEvent delivers the key before it returns, so the focus can be asked for right away.
    QCoreApplication::sendEvent(focus, &tab);
    return CWnd::GetFocus();
}

TEST_F(ChildrenTest, ZOrderSetsTheTabOrderAndStopsAtAMissingItem)
{
    CWnd* item[] = {nullptr, items[0].get(), items[1].get(), items[2].get()};  // by id
    for (auto& i : items)
        i->GetWidget()->setFocusPolicy(Qt::StrongFocus);
    dialog->GetWidget()->activateWindow();
    // Activation may arrive later through the event loop, and focus only settles in an active
    // window, so the test waits.
    ASSERT_TRUE(qm::test::RunUntil([&] { return dialog->GetWidget()->isActiveWindow(); }));
    // The children top first, and where Tab goes from the top one round to it again.
    const auto expectOrder = [&](std::vector<CWnd*> order) {
        EXPECT_EQ(dialog->GetChildren(), order);
        order.front()->SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), order.front());
        // Runs one step past the last child; the remainder wraps to the front. For 3, 1, 2 the
        // stops are 1, 2, 3.
        for (size_t i = 1; i <= order.size(); ++i)
            EXPECT_EQ(PressTab(), order[i % order.size()]) << "tab " << i;
    };

    // The ids are a variable argument list, and 0 ends it.
    OSPSetDlgItemZOrder(dialog->GetSafeHwnd(), 3, 1, 2, 0);
    expectOrder({item[3], item[1], item[2]});
    // Stacking: 3 on top, then 1, then 2 (Qt lists children bottom first).
    const QObjectList& stack = dialog->GetWidget()->children();
    EXPECT_LT(stack.indexOf(item[2]->GetWidget()), stack.indexOf(item[1]->GetWidget()));
    EXPECT_LT(stack.indexOf(item[1]->GetWidget()), stack.indexOf(item[3]->GetWidget()));

    OSPSetDlgItemZOrder(dialog->GetSafeHwnd(), 2, 3, 99, 1, 0);
    expectOrder({item[2], item[3], item[1]});
    OSPSetDlgItemZOrder(dialog->GetSafeHwnd(), 1, 99, 3, 0);  // 3 comes after the missing 99: stays
    // Starting from 2, 3, 1, only 1 moves to the front. Had the call gone on past 99, the order
    // would be 1, 3, 2.
    expectOrder({item[1], item[2], item[3]});

    CArray<HWND> order;
    order.Add(items[0]->GetSafeHwnd());
    order.Add(items[2]->GetSafeHwnd());
    OSPSetWindowZOrder(order);
    // The window missing from the list, 2, ends up behind the listed ones.
    expectOrder({item[1], item[3], item[2]});
}

}  // namespace window_placement_test
