/*
 * These tests post key events to a real window and check how COSPEscapeMonitor looks for Esc among
 * the waiting input. CheckEscape, called on the UI thread, takes Esc out of the queue and
 * remembers it until Reset, while other keys reach the window later in their old order. From
 * another thread it only reports the remembered flag.
 */
#include "platform/ui/escape_monitor.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

#include <thread>
#include <vector>

#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace escape_monitor_test {

class KeyWindow : public CWnd {
public:
    std::vector<UINT> downs;
    void OnKeyDown(UINT key, UINT, UINT) override { downs.push_back(key); }
};

void PostKey(CWnd& window, Qt::Key key)
{
    // postEvent takes ownership, so the events are made with new. They wait in the queue until
    // CheckEscape or processEvents gets to them.
    QCoreApplication::postEvent(window.GetWidget(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    QCoreApplication::postEvent(window.GetWidget(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

class EscapeMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(window.CreateEx(0, "QmKeys", "keys", WS_OVERLAPPEDWINDOW, CRect(0, 0, 100, 100), nullptr, 0));
        window.ShowWindow(SW_SHOW);
        QCoreApplication::processEvents();
        window.downs.clear();
    }
    void TearDown() override { window.DestroyWindow(); }
    KeyWindow window;
};

TEST_F(EscapeMonitorTest, EscAbortsForGoodAndOtherKeysStillArriveInOrder)
{
    COSPEscapeMonitor monitor;
    PostKey(window, Qt::Key_A);
    PostKey(window, Qt::Key_B);
    EXPECT_FALSE(monitor.CheckEscape());
    EXPECT_TRUE(window.downs.empty());  // held back while draining, then handed back
    QCoreApplication::processEvents();
    EXPECT_EQ(window.downs, (std::vector<UINT>{'A', 'B'}));

    window.downs.clear();
    PostKey(window, Qt::Key_C);
    PostKey(window, Qt::Key_Escape);
    // Posted behind Esc to show that keys on either side of it survive.
    PostKey(window, Qt::Key_D);
    EXPECT_TRUE(monitor.CheckEscape());
    QCoreApplication::processEvents();
    EXPECT_EQ(window.downs, (std::vector<UINT>{'C', 'D'}));  // Esc itself is consumed

    EXPECT_TRUE(monitor.CheckEscape());  // nothing waiting: the flag stays set
    // A new monitor starts with a clear flag: the abort belongs to the one object.
    EXPECT_FALSE(COSPEscapeMonitor().CheckEscape());
}

TEST_F(EscapeMonitorTest, ResetClearsTheFlagAndOtherThreadsReadItWithoutTakingInput)
{
    COSPEscapeMonitor monitor;
    PostKey(window, Qt::Key_Escape);
    ASSERT_TRUE(monitor.CheckEscape());
    monitor.Reset();
    EXPECT_FALSE(monitor.CheckEscape());

    PostKey(window, Qt::Key_Escape);
    // Starts as TRUE so that the FALSE expected below must have come from the thread.
    BOOL seenElsewhere = TRUE;
    std::thread([&] { seenElsewhere = monitor.CheckEscape(); }).join();
    EXPECT_FALSE(seenElsewhere);  // the Esc waits for the UI thread
    EXPECT_TRUE(monitor.CheckEscape());
    std::thread([&] { seenElsewhere = monitor.CheckEscape(); }).join();
    EXPECT_TRUE(seenElsewhere);
}

}  // namespace escape_monitor_test
