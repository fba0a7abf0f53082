// The key-state table: what message handlers read with GetKeyState while
// real Qt input events are delivered to a window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "platform/ui/async_key_state.h"
#include "platform/ui/wnd.h"
#include "ui_test_support.h"

namespace key_state_test {

// GetKeyState sets the top bit of its 16-bit result while a key is held, which makes the value
// negative. The toggle in the lowest bit does not disturb this test.
bool Down(UINT vk)
{
    return GetKeyState(static_cast<int>(vk)) < 0;
}

// The key table belongs to the process and not to the window, so each test starts by releasing the
// keys and buttons that the tests here rely on being up.
class KeyStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(window.CreateEx(0, nullptr, "keys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 100), nullptr, 0));
        // Whatever an earlier test left: a release of everything.
        Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
        Send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
        Send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
        Click(QEvent::MouseButtonRelease, Qt::NoButton, Qt::NoModifier);
    }
    void TearDown() override { window.DestroyWindow(); }

    // sendEvent delivers at once, without the event queue, so the key table can be read on the
    // next line.
    void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool repeat = false)
    {
        QKeyEvent event(type, key, modifiers, QString(), repeat);
        QCoreApplication::sendEvent(window.GetWidget(), &event);
    }
    // The changed button is the left one in each call; the buttons argument gives those held after
    // the event, which is NoButton for a release.
    void Click(QEvent::Type type, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        QMouseEvent event(type, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, buttons, modifiers);
        QCoreApplication::sendEvent(window.GetWidget(), &event);
    }

    CWnd window;
};

TEST_F(KeyStateTest, KeysHeldDownAreNegativeUntilReleased)
{
    EXPECT_FALSE(Down('A'));
    Send(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_TRUE(Down('A'));
    // The asynchronous reading agrees with the message-time one while the key is down.
    EXPECT_TRUE(GetAsyncKeyState('A') < 0);
    Send(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(Down('A'));
    // Codes outside the table, such as 0 and 300, read as up and untoggled.
    EXPECT_EQ(GetKeyState(0), 0);
    EXPECT_EQ(GetKeyState(300), 0);
}

TEST_F(KeyStateTest, ModifiersFollowTheirOwnKeysAndTheLatestInputEvent)
{
    // The modifier's own press carries the state before it.
    Send(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_TRUE(Down(VK_SHIFT));
    // Qt's Key_Shift does not say which side was pressed, so both sides read as held.
    EXPECT_TRUE(Down(VK_LSHIFT));
    EXPECT_TRUE(Down(VK_RSHIFT));
    // The release still carries ShiftModifier, so the key itself must win over the modifiers of
    // its own event, or Shift would stay down.
    Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_FALSE(Down(VK_SHIFT));

    // A Ctrl-click reads Ctrl as held while its message is handled, and a
    // later plain event lets it go.
    Click(QEvent::MouseButtonPress, Qt::LeftButton, Qt::ControlModifier);
    // No Ctrl key event was sent; the state comes only from the modifiers and buttons of the mouse
    // event.
    EXPECT_TRUE(Down(VK_CONTROL));
    EXPECT_TRUE(Down(VK_LBUTTON));
    EXPECT_FALSE(Down(VK_RBUTTON));
    Click(QEvent::MouseButtonRelease, Qt::NoButton, Qt::NoModifier);
    EXPECT_FALSE(Down(VK_CONTROL));
    EXPECT_FALSE(Down(VK_LBUTTON));
}

TEST_F(KeyStateTest, LockKeysToggleOnEachPressNotOnRepeat)
{
    // The lowest bit is the toggle. It may be on from earlier, so the test compares with this
    // value.
    const bool before = (GetKeyState(VK_CAPITAL) & 1) != 0;
    Send(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier);
    // The repeat must not count: two toggles would bring the bit back to its old value and the
    // check for the opposite below would fail.
    Send(QEvent::KeyPress, Qt::Key_CapsLock, Qt::NoModifier, true);
    EXPECT_TRUE(Down(VK_CAPITAL));
    Send(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
    EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1) != 0, !before);
    EXPECT_FALSE(Down(VK_CAPITAL));
    // A second press, noted directly without a Qt event, toggles the lock back, so the table is
    // left as it was found.
    qm::platform::ui::NoteKeyTransition(VK_CAPITAL, true);
    qm::platform::ui::NoteKeyTransition(VK_CAPITAL, false);
    EXPECT_EQ((GetKeyState(VK_CAPITAL) & 1) != 0, before);
}

TEST_F(KeyStateTest, EscapeKeepsItsPressLatch)
{
    GetAsyncKeyState(VK_ESCAPE);  // clears an old latch
    Send(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    Send(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
    // The key is up again, so the top bit is clear, but the lowest bit reports a press since the
    // last call. Reading uses that up, and the next call gives 0.
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 1);
    EXPECT_EQ(GetAsyncKeyState(VK_ESCAPE), 0);
    qm::platform::ui::NoteKeyTransition(VK_SHIFT, true);
    EXPECT_TRUE(Down(VK_SHIFT));
    qm::platform::ui::NoteKeyTransition(VK_SHIFT, false);
    EXPECT_FALSE(Down(VK_SHIFT));
}

}  // namespace key_state_test
