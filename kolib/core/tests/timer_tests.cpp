// Timers: arming, delivery on a pool thread, cancelling, re-arming, and a
// timer released while armed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "Ko/Ko.h"
#include "sync_test_objects.h"

namespace timer_tests {

using kotest::Adopt;
using kotest::TimerSink;
using namespace std::chrono_literals;

// Returns the current time shifted by the given amount; a negative one gives a time in the past.
// One millisecond is 10000 ticks, so 60 becomes 600000. The kind flag is added again after the
// arithmetic, and a local time carries none.
Ko::DateTime InMilliseconds(int64_t milliseconds, bool utc = true)
{
    Ko::DateTime now;
    EXPECT_EQ(Ko_GetCurrentDateTime(utc ? 1 : 0, &now), S_OK);
    const int64_t ticks = static_cast<int64_t>(now.Ticks()) + milliseconds * 10000;
    return Ko::DateTime{static_cast<uint64_t>(ticks) | (utc ? Ko::DateTime::UtcKind : 0)};
}

// Creates an unarmed timer around a sink that counts its calls. The test and the timer each hold
// the sink.
class TimerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_sink = Adopt(new TimerSink(m_sinkDestroyed));
        ASSERT_EQ(Ko_CreateTimer(m_sink.Get(), m_timer.ReleaseAndGetAddressOf()), S_OK);
    }

    // Shared with the sink, so the counter still exists if a pool thread releases the sink after
    // the fixture is gone.
    std::shared_ptr<std::atomic<int>> m_sinkDestroyed = std::make_shared<std::atomic<int>>(0);
    Ko::Handle<TimerSink> m_sink;
    Ko::Handle<Ko::ITimer> m_timer;
};

// GetDueTime reports the state as its return value: S_OK for not armed, 1 for armed and 2 for
// passed. It writes the time only in the last two states, and the out pointer may be null.
TEST_F(TimerTest, ANewTimerIsNotArmedAndLeavesTheOutputUntouched)
{
    Ko::DateTime out{12345};
    EXPECT_EQ(m_timer->GetDueTime(&out), S_OK);
    EXPECT_EQ(out.value, 12345u);
    EXPECT_EQ(m_timer->GetDueTime(nullptr), S_OK);
}

TEST_F(TimerTest, TheInvalidDueTimeIsRefused)
{
    EXPECT_EQ(m_timer->SetDueTime(Ko::DateTime::Invalid()), E_INVALIDARG);
    EXPECT_EQ(kotest::RecordedError(), E_INVALIDARG);
    // The refused call must not have armed the timer.
    EXPECT_EQ(m_timer->GetDueTime(nullptr), S_OK);
}

TEST_F(TimerTest, ADueTimeIsDeliveredOnceWithTheTimerAndThenReportedAsPassed)
{
    const Ko::DateTime due = InMilliseconds(60);
    ASSERT_EQ(m_timer->SetDueTime(due), S_OK);
    Ko::DateTime out;
    // Read well within the 60 ms, while the timer is still waiting.
    EXPECT_EQ(m_timer->GetDueTime(&out), 1);
    EXPECT_EQ(out, due);
    ASSERT_TRUE(m_sink->WaitForCalls(1));
    EXPECT_EQ(m_sink->LastTimer(), m_timer.Get());
    EXPECT_EQ(m_timer->GetDueTime(&out), 2);
    EXPECT_EQ(out, due);
    // Leaves time for a wrong second delivery to be counted.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(m_sink->Calls(), 1);
}

TEST_F(TimerTest, ALocalDueTimeIsDeliveredToo)
{
    ASSERT_EQ(m_timer->SetDueTime(InMilliseconds(30, false)), S_OK);
    EXPECT_EQ(m_timer->GetDueTime(nullptr), 1);
    EXPECT_TRUE(m_sink->WaitForCalls(1));
}

TEST_F(TimerTest, ADueTimeInThePastIsDeliveredAtOnce)
{
    ASSERT_EQ(m_timer->SetDueTime(InMilliseconds(-60000)), S_OK);
    // The state is already 2 when SetDueTime returns, whether or not the pool thread has reached
    // the sink yet.
    EXPECT_EQ(m_timer->GetDueTime(nullptr), 2);
    EXPECT_TRUE(m_sink->WaitForCalls(1));
}

TEST_F(TimerTest, CancelledDueTimesAreNeverDelivered)
{
    ASSERT_EQ(m_timer->SetDueTime(InMilliseconds(40)), S_OK);
    EXPECT_EQ(m_timer->Cancel(), S_OK);
    Ko::DateTime out{777};
    EXPECT_EQ(m_timer->GetDueTime(&out), S_OK);
    EXPECT_EQ(out.value, 777u);
    // Sleeps well past the 40 ms, so a delivery that escaped Cancel would be counted.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(m_sink->Calls(), 0);
}

TEST_F(TimerTest, ReArmingSupersedesTheEarlierDueTime)
{
    ASSERT_EQ(m_timer->SetDueTime(InMilliseconds(20)), S_OK);
    const Ko::DateTime later = InMilliseconds(120);
    ASSERT_EQ(m_timer->SetDueTime(later), S_OK);
    // Wakes between the two due times, after the replaced 20 ms and before the 120 ms, so any call
    // counted here came from the old one.
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(m_sink->Calls(), 0);
    ASSERT_TRUE(m_sink->WaitForCalls(1));
    Ko::DateTime out;
    EXPECT_EQ(m_timer->GetDueTime(&out), 2);
    EXPECT_EQ(out, later);
    // Delivered timers re-arm from any state.
    ASSERT_EQ(m_timer->SetDueTime(InMilliseconds(10)), S_OK);
    // The count runs on from the first delivery, so 2 means one more call.
    EXPECT_TRUE(m_sink->WaitForCalls(2));
}

TEST_F(TimerTest, AReleasedTimerIsNotDeliveredAndReleasesItsSink)
{
    ASSERT_EQ(m_timer->SetDueTime(InMilliseconds(40)), S_OK);
    // Drops the test's only reference while the timer is armed, which must also call off the
    // delivery.
    m_timer = nullptr;
    Ko::Handle<TimerSink> sink = m_sink;
    m_sink = nullptr;
    EXPECT_EQ(m_sinkDestroyed->load(), 0);
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(sink->Calls(), 0);
    sink = nullptr;
    // The local handle was the test's last reference. The sink is destroyed here only if the timer
    // has given up its own.
    EXPECT_EQ(m_sinkDestroyed->load(), 1);
}

TEST(TimerWithoutSink, ArmsAndReportsWithoutCallingAnything)
{
    Ko::Handle<Ko::ITimer> timer;
    ASSERT_EQ(Ko_CreateTimer(nullptr, timer.ReleaseAndGetAddressOf()), S_OK);
    // Already due when armed, so the path that would deliver runs without a sink to call.
    ASSERT_EQ(timer->SetDueTime(InMilliseconds(-10)), S_OK);
    EXPECT_EQ(timer->GetDueTime(nullptr), 2);
}

TEST(TimerMany, EachOfSeveralTimersIsDeliveredOnce)
{
    std::vector<Ko::Handle<TimerSink>> sinks;
    std::vector<Ko::Handle<Ko::ITimer>> timers;
    for (int i = 0; i < 5; ++i) {
        sinks.push_back(Adopt(new TimerSink()));
        timers.emplace_back();
        ASSERT_EQ(Ko_CreateTimer(sinks.back().Get(), timers.back().ReleaseAndGetAddressOf()), S_OK);
        // Due after 100, 80, 60, 40 and 20 ms, so each new timer comes before those already armed
        // and the earliest due time keeps changing.
        ASSERT_EQ(timers.back()->SetDueTime(InMilliseconds(100 - 20 * i)), S_OK);
    }
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(sinks[i]->WaitForCalls(1)) << i;
        // Each sink must be given its own timer, which shows that deliveries aren't mixed up.
        EXPECT_EQ(sinks[i]->LastTimer(), timers[i].Get()) << i;
    }
    std::this_thread::sleep_for(50ms);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sinks[i]->Calls(), 1) << i;
}

}  // namespace timer_tests
