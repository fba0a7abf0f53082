// The windows in z-order: the top-level list, children's order with the Tab
// key following it, the window under a point and the window rectangle of
// top-level windows.
#include "platform/ui/window_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

#include "platform/ui/edit.h"
#include "platform/ui/wnd.h"
#include "platform/win_error.h"
#include "ui_test_support.h"

// Rectangles in failure messages.
void PrintTo(const CRect& r, std::ostream* out)
{
    *out << r.left << "," << r.top << "," << r.right << "," << r.bottom;
}

namespace window_list_test {

class WindowListTest : public ::testing::Test {
protected:
    void SetUp() override { qm::platform::ui::EnsureApplication(); }

    // A top-level window of the test; shown ones are placed far from where
    // other tests put theirs.
    CWnd* TopLevel(const char* title, CWnd* owner = nullptr, DWORD exStyle = 0)
    {
        auto window = std::make_unique<CWnd>();
        EXPECT_TRUE(window->CreateEx(exStyle, "ZTest", title, WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 80), owner, 0));
        m_windows.push_back(std::move(window));
        return m_windows.back().get();
    }

    // The test's own windows in the order the top-level walk gives them.
    std::vector<HWND> Order() const
    {
        struct Walk {
            const WindowListTest* test;
            std::vector<HWND> seen;
        } walk{this, {}};
        EnumWindows(
            [](HWND window, LPARAM lParam) {
                auto* w = reinterpret_cast<Walk*>(lParam);
                if (w->test->Owns(window))
                    w->seen.push_back(window);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&walk));
        return walk.seen;
    }

    bool Owns(HWND window) const
    {
        return std::any_of(m_windows.begin(), m_windows.end(),
                           [&](const auto& w) { return w->GetSafeHwnd() == window; });
    }

    std::vector<std::unique_ptr<CWnd>> m_windows;
};

std::vector<HWND> Handles(std::initializer_list<CWnd*> windows)
{
    std::vector<HWND> handles;
    for (CWnd* w : windows)
        handles.push_back(w->GetSafeHwnd());
    return handles;
}

TEST_F(WindowListTest, TopLevelWindowsComeToTheFrontAsTheyAreMadeShownOrPlaced)
{
    CWnd* a = TopLevel("A");
    CWnd* b = TopLevel("B");
    CWnd* c = TopLevel("C");
    EXPECT_EQ(Order(), Handles({c, b, a}));  // a new window starts on top
    EXPECT_EQ(GetTopWindow(nullptr), c->GetSafeHwnd());

    a->ShowWindow(SW_SHOW);
    EXPECT_EQ(Order(), Handles({a, c, b}));
    b->ShowWindow(SW_SHOWNA);  // shown without activation: stays where it is
    EXPECT_EQ(Order(), Handles({a, c, b}));
    b->SetForegroundWindow();
    EXPECT_EQ(Order(), Handles({b, a, c}));

    EXPECT_TRUE(SetWindowPos(b->GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(), Handles({a, c, b}));
    EXPECT_TRUE(b->SetWindowPos(a, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));  // right below a
    EXPECT_EQ(Order(), Handles({a, b, c}));
    EXPECT_TRUE(c->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(), Handles({c, a, b}));
    EXPECT_TRUE(a->SetWindowPos(nullptr, 5, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(Order(), Handles({c, a, b}));

    // A window that is not a top-level window of ours changes nothing.
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), a, 1));
    CRect before;
    b->GetWindowRect(&before);
    EXPECT_FALSE(b->SetWindowPos(&child, 40, 40, 0, 0, SWP_NOSIZE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    CRect after;
    b->GetWindowRect(&after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Order(), Handles({c, a, b}));

    c->DestroyWindow();
    EXPECT_EQ(Order(), Handles({a, b}));
}

TEST_F(WindowListTest, TopmostWindowsStayAboveAndOwnedWindowsAboveTheirOwner)
{
    CWnd* plain = TopLevel("Plain");
    CWnd* pinned = TopLevel("Pinned", nullptr, WS_EX_TOPMOST);
    CWnd* owner = TopLevel("Owner");
    CWnd* owned = TopLevel("Owned", owner);
    EXPECT_EQ(Order(), Handles({pinned, owned, owner, plain}));

    owner->ShowWindow(SW_SHOW);
    EXPECT_EQ(Order(), Handles({pinned, owned, owner, plain}));  // neither above the topmost nor the owned one
    plain->SetForegroundWindow();
    EXPECT_EQ(Order(), Handles({pinned, plain, owned, owner}));

    EXPECT_TRUE(SetWindowPos(owner->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(), Handles({owner, pinned, plain, owned}));
    EXPECT_TRUE(owner->GetExStyle() & WS_EX_TOPMOST);
    // Below a plain window, a topmost one still stays in its band.
    EXPECT_TRUE(pinned->SetWindowPos(owned, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(), Handles({owner, pinned, plain, owned}));
    EXPECT_TRUE(SetWindowPos(owner->GetSafeHwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(), Handles({pinned, owned, owner, plain}));  // back in the owned window's band: below it
    EXPECT_FALSE(owner->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_TRUE(SetWindowPos(pinned->GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(), Handles({owned, owner, plain, pinned}));
    EXPECT_TRUE(SetWindowPos(owner->GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(), Handles({plain, pinned, owned, owner}));
    EXPECT_TRUE(owner->SetWindowPos(plain, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(Order(), Handles({plain, owned, owner, pinned}));
    EXPECT_FALSE(pinned->GetExStyle() & WS_EX_TOPMOST);

    EXPECT_EQ(GetWindow(owned->GetSafeHwnd(), GW_OWNER), owner->GetSafeHwnd());
    EXPECT_EQ(GetWindow(owner->GetSafeHwnd(), GW_OWNER), nullptr);
    // An owned window is no child: not in the owner's child order, nor under a point in it.
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), owner, 1));
    EXPECT_EQ(GetWindow(owner->GetSafeHwnd(), GW_CHILD), child.GetSafeHwnd());
    EXPECT_EQ(GetWindow(child.GetSafeHwnd(), GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(child.GetSafeHwnd(), GW_HWNDFIRST), child.GetSafeHwnd());
    owner->MoveWindow(4000, 4000, 100, 100);
    owned->MoveWindow(4050, 4050, 100, 100);
    owned->ShowWindow(SW_SHOWNA);
    EXPECT_EQ(WindowFromPoint(POINT{4060, 4060}), owned->GetSafeHwnd());
    owned->ShowWindow(SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{4060, 4060}), owner->GetSafeHwnd());
}

TEST_F(WindowListTest, GetWindowWalksSiblingsBothWaysAndChildrenFromTheTop)
{
    TopLevel("One");
    TopLevel("Two");
    CWnd* parent = TopLevel("Three");
    std::vector<HWND> down, up;
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT))
        down.push_back(w);
    for (HWND w = GetWindow(down.front(), GW_HWNDLAST); w; w = GetWindow(w, GW_HWNDPREV))
        up.insert(up.begin(), w);
    EXPECT_EQ(down, up);
    std::vector<HWND> mine;
    std::copy_if(down.begin(), down.end(), std::back_inserter(mine), [&](HWND w) { return Owns(w); });
    EXPECT_EQ(mine, Order());
    EXPECT_EQ(GetWindow(down.back(), GW_HWNDFIRST), down.front());

    CWnd first, second, third;
    for (CWnd* child : {&first, &second, &third})
        ASSERT_TRUE(child->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), parent, 1));
    EXPECT_EQ(GetTopWindow(parent->GetSafeHwnd()), first.GetSafeHwnd());  // creation order, top first
    EXPECT_EQ(GetWindow(first.GetSafeHwnd(), GW_HWNDNEXT), second.GetSafeHwnd());
    EXPECT_EQ(GetWindow(first.GetSafeHwnd(), GW_HWNDLAST), third.GetSafeHwnd());
    EXPECT_EQ(GetWindow(third.GetSafeHwnd(), GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetWindow(first.GetSafeHwnd(), GW_OWNER), nullptr);
    EXPECT_EQ(GetWindow(first.GetSafeHwnd(), GW_CHILD), nullptr);
    EXPECT_TRUE(SetWindowPos(first.GetSafeHwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_EQ(parent->GetChildren(), (std::vector<CWnd*>{&second, &third, &first}));
    EXPECT_EQ(GetWindow(nullptr, GW_CHILD), nullptr);

    // The walk stops when the function says so.
    int calls = 0;
    EXPECT_FALSE(EnumWindows(
        [](HWND, LPARAM count) {
            ++*reinterpret_cast<int*>(count);
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&calls)));
    EXPECT_EQ(calls, 1);
}

// Tab from the focused control; the window that has the focus then.
CWnd* PressTab()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &tab);
    return CWnd::GetFocus();
}

TEST_F(WindowListTest, ChildrenMoveInTheZOrderAndTabFollowsIt)
{
    CWnd* dialog = TopLevel("Dialog");
    CEdit edits[4];
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(edits[i].Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10 + 25 * i, 90, 30 + 25 * i),
                                    dialog, 100 + i));
    dialog->ShowWindow(SW_SHOW);
    dialog->GetWidget()->activateWindow();
    ASSERT_TRUE(RunUntil([&] { return dialog->GetWidget()->isActiveWindow(); }));

    struct Move {
        int window;
        int insertAfter;  // -1: the top, -2: the bottom
        std::vector<int> order;
    };
    const Move moves[] = {
        {3, -1, {3, 0, 1, 2}},
        {0, 2, {3, 1, 2, 0}},
        {3, -2, {1, 2, 0, 3}},
        {2, 1, {1, 2, 0, 3}},  // already there
        {0, -1, {0, 1, 2, 3}},
    };
    for (const Move& move : moves) {
        const HWND after = move.insertAfter == -1   ? HWND_TOP
                           : move.insertAfter == -2 ? HWND_BOTTOM
                                                    : edits[move.insertAfter].GetSafeHwnd();
        ASSERT_TRUE(SetWindowPos(edits[move.window].GetSafeHwnd(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        std::vector<CWnd*> expected;
        for (int i : move.order)
            expected.push_back(&edits[i]);
        EXPECT_EQ(dialog->GetChildren(), expected);
        // Tab goes down the z-order and comes round to the top again.
        expected.front()->SetFocus();
        ASSERT_EQ(CWnd::GetFocus(), expected.front());
        for (size_t i = 1; i <= expected.size(); ++i)
            EXPECT_EQ(PressTab(), expected[i % expected.size()]) << "move of " << move.window << ", tab " << i;
    }
    // SWP_NOZORDER keeps both orders.
    ASSERT_TRUE(edits[2].SetWindowPos(nullptr, 10, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(dialog->GetChildren(), (std::vector<CWnd*>{&edits[0], &edits[1], &edits[2], &edits[3]}));
    edits[1].SetFocus();
    EXPECT_EQ(PressTab(), &edits[2]);
}

TEST_F(WindowListTest, WindowFromPointFindsTheTopWindowAndItsDeepestChildShownThere)
{
    CWnd* back = TopLevel("Back");
    CWnd* front = TopLevel("Front");
    back->MoveWindow(3000, 3000, 200, 200);
    front->MoveWindow(3100, 3100, 200, 200);
    CWnd lower, upper, inner, disabled;
    ASSERT_TRUE(lower.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 60), back, 1));
    ASSERT_TRUE(upper.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(40, 40, 90, 90), back, 2));
    ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &upper, 3));
    ASSERT_TRUE(disabled.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_DISABLED, CRect(120, 10, 150, 40), back, 4));
    back->ShowWindow(SW_SHOW);
    front->ShowWindow(SW_SHOW);

    struct Case {
        POINT point;
        HWND expected;
    };
    const auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases)
            EXPECT_EQ(WindowFromPoint(c.point), c.expected) << c.point.x << "," << c.point.y;
    };
    check({
        {{3150, 3150}, front->GetSafeHwnd()},  // both top-level windows: the front one
        {{3020, 3020}, lower.GetSafeHwnd()},
        {{3045, 3045}, inner.GetSafeHwnd()},   // where the children overlap: the later one shows on top
        {{3055, 3055}, upper.GetSafeHwnd()},
        {{3130, 3020}, back->GetSafeHwnd()},   // a disabled child leaves the point to its parent
        {{3001, 3199}, back->GetSafeHwnd()},
        {{2999, 2999}, nullptr},
    });

    // Raising the lower child puts it on top there; the back window to the front takes the point.
    ASSERT_TRUE(lower.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    ASSERT_TRUE(back->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    check({
        {{3055, 3055}, lower.GetSafeHwnd()},
        {{3150, 3150}, back->GetSafeHwnd()},
        {{3250, 3250}, front->GetSafeHwnd()},
    });
    // Right below the upper child: the upper one shows again.
    ASSERT_TRUE(lower.SetWindowPos(&upper, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    back->ShowWindow(SW_HIDE);
    check({
        {{3055, 3055}, nullptr},  // hidden windows are not found
        {{3150, 3150}, front->GetSafeHwnd()},
    });
    back->ShowWindow(SW_SHOW);
    check({{{3055, 3055}, upper.GetSafeHwnd()}});
}

TEST_F(WindowListTest, ATopLevelWindowTakesTheRectangleItsWindowRectGives)
{
    // Placed while hidden, it keeps the rectangle when its frame shows.
    CWnd* hidden = TopLevel("Hidden");
    const CRect placed(60, 50, 260, 200);
    hidden->MoveWindow(&placed);
    hidden->ShowWindow(SW_SHOW);
    CRect shown;
    hidden->GetWindowRect(&shown);
    EXPECT_EQ(shown, placed);

    CWnd* window = TopLevel("Frame");
    for (const bool shown : {false, true}) {
        if (shown)
            window->ShowWindow(SW_SHOW);
        const CRect asked(40, 30, 240, 180);
        window->MoveWindow(&asked);
        CRect got;
        window->GetWindowRect(&got);
        EXPECT_EQ(got, asked) << "shown " << shown;
        // Moved without sizing, it keeps its size: what it gives is what it takes.
        window->SetWindowPos(nullptr, got.left + 7, got.top + 9, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        CRect moved;
        window->GetWindowRect(&moved);
        EXPECT_EQ(moved, CRect(47, 39, 247, 189));
        window->MoveWindow(&moved);
        CRect again;
        window->GetWindowRect(&again);
        EXPECT_EQ(again, moved);
    }
}

}  // namespace window_list_test
