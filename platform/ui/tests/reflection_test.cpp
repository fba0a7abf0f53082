/*
 * Checks who hears a control's notification: the control itself, through handlers it maps for its
 * own messages, or the window that owns it. A recording parent logs the commands and notifies that
 * reach it, and two small controls log or count what they see and answer FALSE to pass it on or
 * TRUE to keep it. The tests put controls under the fixture's parent, cause a text change, a
 * click, a notify or a focus move, and compare both sides. Focus moves are waited for, after the
 * parent has become the active window.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/edit.h"
#include "ui_test_support.h"

namespace reflection_test {

class RecordingParent : public CWnd {
public:
    std::vector<std::pair<UINT, UINT>> commands;  // (id, code)
    std::vector<UINT> notifies;
    // The low word of wp is the control's id and the high word its notification code. TRUE reports
    // the command as handled.
    BOOL OnCommand(WPARAM wp, LPARAM) override
    {
        commands.emplace_back(LOWORD(wp), HIWORD(wp));
        return TRUE;
    }
    BOOL OnNotify(WPARAM, LPARAM lp, LRESULT* result) override
    {
        notifies.push_back(reinterpret_cast<NMHDR*>(lp)->code);
        *result = 0;
        return TRUE;
    }
    // Counts exact pairs of id and code, so zero proves that this parent never got that
    // notification from that control.
    int Count(UINT id, UINT code) const
    {
        int n = 0;
        for (const auto& c : commands)
            n += c.first == id && c.second == code ? 1 : 0;
        return n;
    }
};

// An edit that watches its own changes and focus, as a prompt-showing edit
// does, and still lets its dialog hear them.
class WatchingEdit : public CEdit {
public:
    std::vector<UINT> seen;
    WatchingEdit()
    {
        // The code is captured by value because the handler runs long after the loop variable is
        // gone. FALSE lets the notification go on to the parent.
        for (UINT code : {EN_CHANGE, EN_SETFOCUS, EN_KILLFOCUS})
            MapReflect(code, [this, code] {
                seen.push_back(code);
                return FALSE;
            });
    }
};

// A button that keeps its clicks to itself.
class SwallowingButton : public CButton {
public:
    int clicks = 0;
    // Read through this when the notification arrives, so a test can still change it after the
    // constructor has mapped the handler.
    LRESULT answer = 0;
    SwallowingButton()
    {
        MapReflect(BN_CLICKED, [this] {
            ++clicks;
            return TRUE;
        });
        MapNotifyReflect(NM_DBLCLK, [this](NMHDR*, LRESULT* result) {
            *result = answer;
            return TRUE;
        });
    }
};

class ReflectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on a
        // parent window being there.
        ASSERT_TRUE(parent.CreateEx(0, "", "Reflection", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200),
                                    nullptr, 0));
    }
    // Built with the fixture, before SetUp makes the application; its window comes later, in
    // CreateEx. As a member it also outlives the controls that the tests keep as locals.
    RecordingParent parent;
};

TEST_F(ReflectionTest, ControlsHandleTheirOwnNotificationsFirst)
{
    WatchingEdit edit;
    SwallowingButton button;
    CButton plain;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 30));
    ASSERT_TRUE(button.Create("Mine", WS_CHILD | WS_VISIBLE, CRect(10, 40, 110, 60), &parent, 31));
    ASSERT_TRUE(plain.Create("Theirs", WS_CHILD | WS_VISIBLE, CRect(10, 70, 110, 90), &parent, 32));

    // Setting the text by code reports EN_CHANGE just as typing would, and exactly once.
    edit.SetWindowText("typed");
    ASSERT_EQ(edit.seen.size(), 1u);
    EXPECT_EQ(edit.seen[0], EN_CHANGE);
    EXPECT_EQ(parent.Count(30, EN_CHANGE), 1);  // FALSE: the parent hears it too

    button.Click();
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(parent.Count(31, BN_CLICKED), 0);  // TRUE: kept from the parent
    plain.Click();
    EXPECT_EQ(parent.Count(32, BN_CLICKED), 1);  // no reflection map: as before

    // Commands without a control (menus, accelerators) go to the parent only.
    parent.SendMessage(WM_COMMAND, MAKELONG(31, BN_CLICKED), 0);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_EQ(parent.Count(31, BN_CLICKED), 1);

    // WM_NOTIFY from the control: its reflected handler answers.
    NMHDR header{button.GetSafeHwnd(), 31, NM_DBLCLK};
    button.answer = 7;
    // The 7 has to travel from the handler's result out through SendMessage; the parent's own
    // OnNotify would have answered 0.
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 31, reinterpret_cast<LPARAM>(&header)), 7);
    EXPECT_TRUE(parent.notifies.empty());
    header.code = NM_CLICK;  // not mapped: the parent's
    parent.SendMessage(WM_NOTIFY, 31, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(parent.notifies, std::vector<UINT>{NM_CLICK});
}

TEST_F(ReflectionTest, EditsReportGainingAndLosingTheFocus)
{
    WatchingEdit first, second;
    ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 110, 30), &parent, 40));
    ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 110, 60), &parent, 41));
    parent.SetForegroundWindow();
    // The window must be active before a focus change can be relied on, so the test waits for it
    // here.
    ASSERT_TRUE(RunUntil([&] { return CWnd::GetActiveWindow() == &parent; }));
    first.SetFocus();
    // Waiting for the first edit's report before moving on keeps the two focus changes apart and
    // their order certain.
    ASSERT_TRUE(RunUntil([&] { return parent.Count(40, EN_SETFOCUS) == 1; }));
    second.SetFocus();
    ASSERT_TRUE(RunUntil([&] { return parent.Count(41, EN_SETFOCUS) == 1; }));
    EXPECT_EQ(parent.Count(40, EN_KILLFOCUS), 1);
    // Exactly one gain and then one loss, in that order; a repeated or swapped report would fail.
    EXPECT_EQ(first.seen, (std::vector<UINT>{EN_SETFOCUS, EN_KILLFOCUS}));
}

}  // namespace reflection_test
