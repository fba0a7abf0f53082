// The steps that later subsystems fill keep their order and labels; only
// slot steps take actions, and an empty one runs nothing.
#include "shell/startup_steps.h"

#include <gtest/gtest.h>

#include <string>

namespace startup_steps_test {
namespace {

// Checks the table of startup steps that accept an action, then the life of one action: refused,
// empty, set, run and removed. The first test only reads the table, so it hands nothing to the
// second. The actions live outside the tests, in state behind the free functions, which is why the
// second test starts by clearing them.
TEST(StartupSteps, SlotsInSequenceOrderWithTheirLabels)
{
    const auto& stepSlots = qm::shell::GetStartupStepSlots();
    const std::pair<int, std::string> expected[] = {
        {12, "Label initialization"},
        {14, "IXDLL initialization"},
        {15, "IADLL initialization"},
        {16, "Capture Script initialization"},
        {23, "ISTDLL initialization"},
        {24, "EPLDLL initialization"},
        {25, "WKLDLL initialization"},
        {26, "BCDLL initialization"},
        {27, "Print layout initialization"},
        {28, "Implant initialization"},
        {31, "Document template initialization"},
        {33, "IADLL rules initialization"},
        {34, "Worklist server manager initialization"},
        {38, "Progression manager initialization"},
        {39, "Retake Reasons manager initialization"},
    };
    // The sizes must agree before the loop, because it indexes expected with the slot count; a
    // longer slot list would read past the array.
    ASSERT_EQ(stepSlots.size(), std::size(expected));
    for (size_t i = 0; i < stepSlots.size(); ++i) {
        EXPECT_EQ(stepSlots[i].step, expected[i].first);
        EXPECT_EQ(stepSlots[i].label, expected[i].second);
    }
}

TEST(StartupSteps, OnlySlotStepsTakeActions)
{
    qm::shell::ClearStartupStepActions();
    int runs = 0;
    EXPECT_FALSE(qm::shell::SetStartupStepAction(13, [&] { ++runs; }));
    EXPECT_FALSE(qm::shell::RunStartupStepAction(13));
    EXPECT_FALSE(qm::shell::RunStartupStepAction(14));
    EXPECT_TRUE(qm::shell::SetStartupStepAction(14, [&] { ++runs; }));
    EXPECT_TRUE(qm::shell::RunStartupStepAction(14));
    EXPECT_EQ(runs, 1);
    // A null function empties the slot again, so the next run returns false and the counter stays
    // at 1.
    EXPECT_TRUE(qm::shell::SetStartupStepAction(14, nullptr));
    EXPECT_FALSE(qm::shell::HasStartupStepAction(14));
    EXPECT_FALSE(qm::shell::RunStartupStepAction(14));
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace startup_steps_test
