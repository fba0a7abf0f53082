#include "utility/stopwatch.h"

#include <gtest/gtest.h>

namespace stopwatch_test {

DWORD g_now = 0;
DWORD FixedClock() { return g_now; }

TEST(Stopwatch, TickDifferenceWraps)
{
    EXPECT_EQ(OSPTickDifference(100, 250), 150u);
    EXPECT_EQ(OSPTickDifference(0xFFFFFFF0u, 0x10u), 0x20u);
    EXPECT_EQ(OSPTickDifference(5, 5), 0u);
}

TEST(Stopwatch, AddsOnlyTheTicksAcrossTheWrap)
{
    COSPStopwatch watch(FixedClock);
    g_now = 0xFFFFFFFBu;
    EXPECT_EQ(watch.Restart(), 0xFFFFFFFBu);
    EXPECT_EQ(watch.GetElapsed(), 0);
    g_now = 3;
    watch.Update();
    EXPECT_EQ(watch.GetElapsed(), 8);
    EXPECT_EQ(watch.GetLastReading(), 3u);
}

TEST(Stopwatch, PausedAddsNothingAndClearZeroes)
{
    COSPStopwatch watch(FixedClock);
    g_now = 1000;
    watch.Restart();
    g_now = 1100;
    watch.Update();
    watch.SetPaused(TRUE);
    g_now = 5000;
    watch.Update();
    EXPECT_EQ(watch.GetElapsed(), 100);
    EXPECT_EQ(watch.GetLastReading(), 1100u);
    watch.Clear();
    EXPECT_EQ(watch.GetElapsed(), 0);
    EXPECT_EQ(watch.GetLastReading(), 0u);
}

TEST(Stopwatch, SystemTicksNeverRunBackwards)
{
    COSPStopwatch watch;
    watch.Restart();
    watch.Update();
    EXPECT_GE(watch.GetElapsed(), 0);
    EXPECT_LT(watch.GetElapsed(), 1000 * 60);
}

}  // namespace stopwatch_test
