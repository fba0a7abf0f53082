// Keystrokes posted by the program to the focus widget, the keys they hold,
// and the lock keys of a private Xvfb server.
#include "platform/ui/key_input.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>

#include <filesystem>
#include <string>

#include "platform/process.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/peer.h"

namespace key_input_test {

namespace fs = std::filesystem;

// Records what reaches it.
class KeyLog : public QLineEdit {
public:
    // Each entry pairs the Qt key with the modifiers of one press, in order of arrival. Shift and
    // AltGr presses get entries of their own, so the tests must count them when they index.
    std::vector<std::pair<int, Qt::KeyboardModifiers>> presses;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // The press is logged before QLineEdit handles it, and is still passed on, so the tests
        // can check the typed text as well as the raw events.
        presses.emplace_back(event->key(), event->modifiers());
        QLineEdit::keyPressEvent(event);
    }
};

// The held keys live in the platform layer and outlast a test, so they are forgotten both before
// and after each one. A key left down by a failed test would otherwise add its modifier to the
// next test's typing.
class KeyInput : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        qm::platform::ui::ForgetPostedKeys();
        edit = std::make_unique<KeyLog>();
        edit->show();
        edit->activateWindow();
        edit->setFocus();
        // Activation and focus depend on the window system and may arrive later, so the event loop
        // runs for up to 5000 ms. Posted keys go to the focus widget, so without focus the
        // assertion stops the test before its body.
        qm::test::RunUntil([this] { return QApplication::focusWidget() == edit.get(); }, 5000);
        ASSERT_EQ(QApplication::focusWidget(), edit.get());
    }
    void TearDown() override
    {
        edit.reset();
        qm::platform::ui::ForgetPostedKeys();
    }
    // Posts a press and a release, then runs the event loop, because posted events reach the edit
    // only when the loop delivers them. The assertions need both posts to be accepted, so Tap
    // cannot be used while no widget has the focus. A failed assertion leaves only this helper,
    // not the calling test.
    void Tap(UINT vk, const char* text)
    {
        ASSERT_TRUE(qm::platform::ui::PostKeyInput(vk, true, text));
        ASSERT_TRUE(qm::platform::ui::PostKeyInput(vk, false, nullptr));
        QCoreApplication::processEvents();
    }
    std::unique_ptr<KeyLog> edit;
};

TEST_F(KeyInput, PostedKeysTypeWithTheHeldModifiers)
{
    Tap('H', "h");
    // The Shift press is only queued here; the checks below pass before any event is delivered, so
    // the held state is noted at posting time. The left key also counts as the general VK_SHIFT,
    // but not as the right one.
    qm::platform::ui::PostKeyInput(VK_LSHIFT, true, nullptr);
    EXPECT_TRUE(qm::platform::ui::IsKeyHeldByPostedInput(VK_LSHIFT));
    EXPECT_TRUE(qm::platform::ui::IsKeyHeldByPostedInput(VK_SHIFT));
    EXPECT_FALSE(qm::platform::ui::IsKeyHeldByPostedInput(VK_RSHIFT));
    Tap('I', "I");
    // A mouse event in between does not let go of the posted Shift.
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(edit.get(), &move);
    EXPECT_TRUE(qm::platform::ui::IsKeyHeldByPostedInput(VK_SHIFT));
    Tap('J', "J");
    qm::platform::ui::PostKeyInput(VK_LSHIFT, false, nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(qm::platform::ui::IsKeyHeldByPostedInput(VK_SHIFT));
    // By now "hIJ" has been typed, and Backspace takes away the J.
    Tap(VK_BACK, "\b");
    EXPECT_EQ(edit->text(), QString("hI"));
    ASSERT_GE(edit->presses.size(), 4u);
    // The log reads H, Shift, I, J, Backspace. Index 2 is therefore the I, which must carry Shift,
    // while the H came before Shift and carries no modifier.
    EXPECT_EQ(edit->presses[0], std::make_pair(int(Qt::Key_H), Qt::KeyboardModifiers()));
    EXPECT_EQ(edit->presses[2].second, Qt::KeyboardModifiers(Qt::ShiftModifier));
    EXPECT_EQ(edit->presses.back().first, int(Qt::Key_Backspace));
}

TEST_F(KeyInput, RightAltIsAltGrAndKeypadKeysCarryTheKeypadFlag)
{
    qm::platform::ui::PostKeyInput(VK_RMENU, true, nullptr);
    // The text decides the Qt key here: VK 'Q' with the text "@" is logged as '@', which is why
    // the search below looks for that character and not for Q.
    Tap('Q', "@");
    qm::platform::ui::PostKeyInput(VK_RMENU, false, nullptr);
    Tap(0x61, "1");
    EXPECT_EQ(edit->text(), QString("@1"));
    ASSERT_GE(edit->presses.size(), 3u);
    const auto altGr = std::find_if(edit->presses.begin(), edit->presses.end(),
                                    [](const auto& p) { return p.first == '@'; });
    ASSERT_NE(altGr, edit->presses.end());
    // AltGr must arrive as the group switch and not as Alt, since Alt would mark the press as a
    // shortcut and not as typing.
    EXPECT_TRUE(altGr->second.testFlag(Qt::GroupSwitchModifier));
    EXPECT_FALSE(altGr->second.testFlag(Qt::AltModifier));
    EXPECT_TRUE(edit->presses.back().second.testFlag(Qt::KeypadModifier));
}

TEST_F(KeyInput, WithoutFocusNothingIsPostedButTheKeyCounts)
{
    // Both the focus and the visible window are given up, so there is no widget a key could be
    // posted to.
    edit->clearFocus();
    edit->hide();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    // The result tells only whether an event was posted. The held state changes all the same, on
    // the press and on the release, so a key let go without focus does not stay stuck.
    EXPECT_FALSE(qm::platform::ui::PostKeyInput(VK_LCONTROL, true, nullptr));
    EXPECT_TRUE(qm::platform::ui::IsKeyHeldByPostedInput(VK_CONTROL));
    EXPECT_FALSE(qm::platform::ui::PostKeyInput(VK_LCONTROL, false, nullptr));
    EXPECT_FALSE(qm::platform::ui::IsKeyHeldByPostedInput(VK_CONTROL));
}

TEST_F(KeyInput, LockKeysToggleWithoutAnEvent)
{
    // The starting state depends on what ran before, so the test compares with it instead of
    // expecting off, and the second tap puts it back.
    const bool before = qm::platform::ui::IsLockKeyOn(VK_NUMLOCK);
    const size_t presses = edit->presses.size();
    Tap(VK_NUMLOCK, nullptr);
    EXPECT_NE(qm::platform::ui::IsLockKeyOn(VK_NUMLOCK), before);
    EXPECT_EQ(edit->presses.size(), presses) << "no widget hears a lock key";
    Tap(VK_NUMLOCK, nullptr);
    EXPECT_EQ(qm::platform::ui::IsLockKeyOn(VK_NUMLOCK), before);
}

TEST(KeyInputMapping, QtKeysOfVirtualKeys)
{
    struct Case {
        UINT vk;
        const char* text;
        int key;
    };
    // The typed character wins where there is one: '1' with "!" gives Key_Exclam, and "ö" gives
    // 0xD6, the code of the capital letter, as Qt names letter keys by their upper case. With an
    // empty text the virtual key decides, so VK_F1 + 4 gives Key_F5.
    const Case cases[] = {{'A', "a", Qt::Key_A},          {0xBA, "ö", 0xD6},          {'1', "!", Qt::Key_Exclam},
                          {VK_RETURN, "\r", Qt::Key_Return}, {VK_SPACE, " ", Qt::Key_Space}, {0x60, "0", Qt::Key_0},
                          {VK_F1 + 4, "", Qt::Key_F5},      {VK_RMENU, "", Qt::Key_AltGr}, {0x5B, "", Qt::Key_Meta}};
    for (const Case& c : cases)
        EXPECT_EQ(qm::platform::ui::QtKeyOfVirtualKey(c.vk, c.text), c.key) << c.vk;
}

// A private X server for the lock reading; -noreset keeps its state
// between the connections the calls open.
TEST(X11LockKeys, ReadAndSetThroughXkb)
{
    QM_REQUIRE_PEER(fs::exists("/usr/bin/Xvfb"), "Xvfb");
    std::string display;
    qm::platform::ChildProcess server;
    // The search starts at 120 to 179, depending on the process id, so test processes running side
    // by side tend to try different displays. It ends as soon as a server has answered.
    for (int number = 120 + static_cast<int>(getpid() % 60); number < 250 && display.empty(); ++number) {
        // A socket or a lock file marks a display number as taken, by a running server or by one
        // that left its files behind.
        if (fs::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
            fs::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            continue;
        const std::string name = ":" + std::to_string(number);
        qm::platform::ChildProcess candidate;
        // If the program cannot be started, another number would not help. The loop ends with an
        // empty display name and the assertion after it reports the failure.
        if (candidate.Start({"/usr/bin/Xvfb", name, "-nolisten", "tcp", "-noreset", "-screen", "0", "64x64x24"}) != ERROR_SUCCESS)
            break;
        // The socket appears once the server takes clients; one that lost
        // the race for the number ends.
        bool caps = false, num = false;
        QElapsedTimer clock;
        clock.start();
        bool up = false;
        // Waits up to 20 seconds for a successful reading, trying every 50 ms. It stops early when
        // the server process has ended, and the outer loop then moves on to the next number.
        while (clock.elapsed() < 20000 && candidate.Wait(0) != WAIT_OBJECT_0)
            if ((up = qm::platform::ui::ReadX11LockKeys(name.c_str(), caps, num)))
                break;
            else
                usleep(50000);
        if (up) {
            // The process is handed to the outer variable because the candidate goes out of scope
            // with this pass of the loop, while the server is needed until the end of the test.
            server = std::move(candidate);
            display = name;
        }
    }
    ASSERT_FALSE(display.empty());
    // Both start as true, so the checks for false hold only if the call really writes its results.
    bool caps = true, num = true;
    ASSERT_TRUE(qm::platform::ui::ReadX11LockKeys(display.c_str(), caps, num));
    EXPECT_FALSE(caps);
    EXPECT_FALSE(num);
    ASSERT_TRUE(qm::platform::ui::SetX11LockKey(display.c_str(), VK_CAPITAL, true));
    ASSERT_TRUE(qm::platform::ui::ReadX11LockKeys(display.c_str(), caps, num));
    EXPECT_TRUE(caps);
    EXPECT_FALSE(num);
    // Num Lock goes on while Caps Lock is still on, and then Caps Lock goes off. The reading shows
    // that setting one lock leaves the other as it was.
    ASSERT_TRUE(qm::platform::ui::SetX11LockKey(display.c_str(), VK_NUMLOCK, true));
    ASSERT_TRUE(qm::platform::ui::SetX11LockKey(display.c_str(), VK_CAPITAL, false));
    ASSERT_TRUE(qm::platform::ui::ReadX11LockKeys(display.c_str(), caps, num));
    EXPECT_FALSE(caps);
    EXPECT_TRUE(num);
    // A key that is not a lock key is refused, and so is a display that cannot be opened.
    EXPECT_FALSE(qm::platform::ui::SetX11LockKey(display.c_str(), 'A', true));
    EXPECT_FALSE(qm::platform::ui::ReadX11LockKeys(":9999", caps, num));
    kill(server.GetId(), SIGTERM);
    server.Wait(20000);
}

}  // namespace key_input_test
