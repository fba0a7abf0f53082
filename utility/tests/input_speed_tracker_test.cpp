/*
 * Checks how COSPInputSpeedTracker tells scanner input from typing by timing successive states of
 * a text field. A test moves a fake clock, passes the whole text so far to Update, then asks
 * IsFastEntry whether length, total time and average interval meet the given limits, where 0 sets
 * no limit.
 */
#include "utility/input_speed_tracker.h"

#include <gtest/gtest.h>

#include <string>

namespace input_speed_tracker_test {

// The clock is shared by the tests and not set back between them, so only differences in time
// matter.
DWORD g_now = 0;
DWORD FakeClock() { return g_now; }

// Types the text one character at a time, `step` ms apart, after a pause.
void TypeSlowly(COSPInputSpeedTracker& tracker, const std::string& text, DWORD step)
{
    g_now += 5000;
    for (size_t i = 1; i <= text.size(); ++i) {
        tracker.Update(text.substr(0, i).c_str());
        g_now += step;
    }
}

TEST(InputSpeedTracker, ScannerSpeedIsFastOnceLongEnough)
{
    COSPInputSpeedTracker tracker(FakeClock);
    g_now = 100000;
    g_now += 5000;
    std::string code = "AB123456";
    for (size_t i = 1; i <= code.size(); ++i) {
        tracker.Update(code.substr(0, i).c_str());
        EXPECT_EQ(tracker.IsFastEntry(0, 8, 0, 200), i == code.size()) << i;
        g_now += 10;
    }
    // Eight characters have seven gaps of 10 ms. The step after the last update is not counted
    // either.
    EXPECT_EQ(tracker.GetTotal(), 70u);  // the wait before the first character does not count
    EXPECT_LE(tracker.GetAverageInterval(), 10u);
    EXPECT_TRUE(tracker.IsFastEntry(8, 0, 70, 10));
    EXPECT_FALSE(tracker.IsFastEntry(9, 0, 0, 0));
    EXPECT_FALSE(tracker.IsFastEntry(0, 0, 69, 0));
}

TEST(InputSpeedTracker, PersonTypingIsNotFast)
{
    COSPInputSpeedTracker tracker(FakeClock);
    TypeSlowly(tracker, "AB123456", 350);
    // The total of seven gaps is divided by eight characters: 2450 / 8 = 306, which is over the
    // limit of 200.
    EXPECT_EQ(tracker.GetAverageInterval(), 7u * 350 / 8);
    EXPECT_TRUE(tracker.IsFastEntry(0, 8, 0, 0));
    EXPECT_FALSE(tracker.IsFastEntry(0, 8, 0, 200));
}

TEST(InputSpeedTracker, DeletingACharacterSpoilsItUntilReset)
{
    COSPInputSpeedTracker tracker(FakeClock);
    TypeSlowly(tracker, "123456789", 5);
    EXPECT_TRUE(tracker.IsFastEntry(0, 8, 0, 200));
    tracker.Update("12345678");
    EXPECT_TRUE(tracker.IsRemoved());
    EXPECT_FALSE(tracker.IsFastEntry(0, 0, 0, 0));
    // Typing the character again does not help; the removal is remembered until Reset.
    tracker.Update("123456789");
    EXPECT_FALSE(tracker.IsFastEntry(0, 0, 0, 0));
    tracker.Reset();
    TypeSlowly(tracker, "123456789", 5);
    EXPECT_TRUE(tracker.IsFastEntry(0, 8, 0, 200));
}

TEST(InputSpeedTracker, IrregularChangesDoNotMatterByDefault)
{
    COSPInputSpeedTracker tracker(FakeClock);
    g_now += 1000;
    tracker.Update("12");
    g_now += 5;
    tracker.Update("12345");  // three characters at once
    g_now += 5;
    tracker.Update("12399");  // replaced without changing the length
    g_now += 5;
    tracker.Update("123999");
    EXPECT_EQ(tracker.GetLength(), 6u);
    // Three gaps of 5 ms make 15, and a total equal to the limit still passes.
    EXPECT_TRUE(tracker.IsFastEntry(6, 0, 15, 0));
}

TEST(InputSpeedTracker, EmptyingTheFieldStartsOver)
{
    COSPInputSpeedTracker tracker(FakeClock);
    TypeSlowly(tracker, "1234", 300);
    // Emptying the field clears the timing and is not held against the entry as a removal, so the
    // fast text typed later is accepted without Reset.
    tracker.Update("");
    EXPECT_EQ(tracker.GetLength(), 0u);
    EXPECT_EQ(tracker.GetTotal(), 0u);
    EXPECT_EQ(tracker.GetAverageInterval(), 0u);
    tracker.Update("");
    EXPECT_EQ(tracker.GetLength(), 0u);
    TypeSlowly(tracker, "12345678", 10);
    EXPECT_TRUE(tracker.IsFastEntry(0, 8, 0, 200));
}

}  // namespace input_speed_tracker_test
