/*
 * Runs timers against a real window and checks their identifiers, their ticks and when they count
 * as running. The test window hands each incoming identifier to its registered timers and counts a
 * tick for the one that claims it. Tests register timers and counters before starting, then pump
 * events until enough ticks have arrived.
 */
#include "utility_ui/window_timer.h"

#include <gtest/gtest.h>

#include <vector>

#include "packet_socket_test_support.h"

namespace window_timer_test {

// Asks each timer whether a WM_TIMER is its own, as windows with timers do.
class TimerWindow : public CWnd {
public:
    // Not owned. The counters in ticks run parallel to this list, so both must have the same
    // length before a tick arrives.
    std::vector<COSPTimer*> timers;
    std::vector<int> ticks;
    std::vector<UINT_PTR> strays;
    void OnTimer(UINT_PTR id) override
    {
        for (size_t i = 0; i < timers.size(); ++i)
            if (timers[i]->IsTimerID(id)) {
                ++ticks[i];
                return;
            }
        // Reached only if no registered timer claims the identifier.
        strays.push_back(id);
    }
};

class WindowTimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(m_window.Create(nullptr, "timers", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    }
    TimerWindow m_window;
};

TEST_F(WindowTimerTest, TwoTimersOnOneWindowAreToldApart)
{
    COSPTimer fast, slow;
    m_window.timers = {&fast, &slow};
    m_window.ticks = {0, 0};
    fast.Start(&m_window, 5);
    // A minute is far longer than three ticks of 5 ms, so the slow counter should still be 0 when
    // the wait ends.
    slow.Start(&m_window, 60000);
    ASSERT_TRUE(fast.IsRunning());
    ASSERT_TRUE(slow.IsRunning());
    EXPECT_NE(fast.GetTimerID(), slow.GetTimerID());
    EXPECT_TRUE(fast.IsTimerID(fast.GetTimerID()));
    EXPECT_FALSE(fast.IsTimerID(slow.GetTimerID()));
    ASSERT_TRUE(RunUntil([&] { return m_window.ticks[0] >= 3; }));
    EXPECT_EQ(m_window.ticks[1], 0);
    EXPECT_TRUE(m_window.strays.empty());

    // A one-shot use stops in its handler: the identifier is gone.
    const UINT id = fast.GetTimerID();
    fast.Stop();
    EXPECT_FALSE(fast.IsRunning());
    EXPECT_FALSE(fast.IsTimerID(id));
    EXPECT_EQ(fast.GetTimerID(), 0u);
}

TEST_F(WindowTimerTest, NoIntervalOrNoLiveWindowLeavesTheTimerStopped)
{
    COSPTimer timer;
    timer.Start(&m_window, 100);
    ASSERT_TRUE(timer.IsRunning());
    // An interval of 0 stops a timer that is already running, and a null window does the same.
    timer.Start(&m_window, 0);
    EXPECT_FALSE(timer.IsRunning());
    timer.Start(nullptr, 100);
    EXPECT_FALSE(timer.IsRunning());

    TimerWindow gone;
    ASSERT_TRUE(gone.Create(nullptr, "gone", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    timer.Start(&gone, 100);
    ASSERT_TRUE(timer.IsRunning());
    // The timer still refers to this window, but neither a restart nor a new start may run on it
    // once it is destroyed.
    gone.DestroyWindow();
    timer.Restart();
    EXPECT_FALSE(timer.IsRunning());
    timer.Start(&gone, 100);
    EXPECT_FALSE(timer.IsRunning());
}

TEST_F(WindowTimerTest, ArmedOnlyKeepsTheWindowForALaterInterval)
{
    COSPTimer timer;
    m_window.timers = {&timer};
    m_window.ticks = {0};
    timer.Start(&m_window, 100);
    // Stops the ticking but keeps the window, so a later SetInterval can start the timer without
    // being given the window again.
    timer.SetInterval(OSP_TIMER_ARMED_ONLY);
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetWindow(), &m_window);
    timer.SetInterval(5);
    ASSERT_TRUE(timer.IsRunning());
    ASSERT_TRUE(RunUntil([&] { return m_window.ticks[0] >= 1; }));
    // Restarting takes a new identifier from the program's generator.
    const UINT first = timer.GetTimerID();
    timer.Restart();
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_NE(timer.GetTimerID(), first);
}

}  // namespace window_timer_test
