/*
 * Runs one placement function over a table of anchors on an 800 by 600 monitor and compares the
 * chosen rectangle exactly, with no window involved.
 */
#include "utility_ui/tool_tip_placement.h"

#include <gtest/gtest.h>

namespace tool_tip_placement_test {

struct PlaceCase {
    const char* name;
    CRect anchor;
    bool aboveFirst;
    CRect expected;
};

const CRect kMonitor(0, 0, 800, 600);

class ToolTipPlacement : public ::testing::TestWithParam<PlaceCase> {};

// Tip 100 x 30 placed from x = 50 (below and above) or y = 60 (right and left).
TEST_P(ToolTipPlacement, PicksTheFirstPlaceThatFits)
{
    const PlaceCase& c = GetParam();
    EXPECT_EQ(OSPChooseToolTipRect(c.anchor, kMonitor, 100, 30, c.aboveFirst, 50, 60), c.expected) << c.name;
}

// The gap is 2. At the bottom, below would end at 590 + 2 + 30 = 622, past 600, so the tip goes to
// 560 - 2 - 30 = 528. The tall anchors rule out both, leaving right, then left; when no side fits,
// above is used even though it starts at -12.
INSTANTIATE_TEST_SUITE_P(
    Table, ToolTipPlacement,
    ::testing::Values(
        PlaceCase{"below by default", {40, 100, 200, 120}, false, {50, 122, 150, 152}},
        PlaceCase{"above first", {40, 100, 200, 120}, true, {50, 68, 150, 98}},
        PlaceCase{"above first without room above goes below", {40, 10, 200, 30}, true, {50, 32, 150, 62}},
        PlaceCase{"at the bottom of the monitor goes above", {40, 560, 200, 590}, false, {50, 528, 150, 558}},
        PlaceCase{"tall anchor goes right", {0, 20, 300, 590}, false, {302, 60, 402, 90}},
        PlaceCase{"tall anchor at the right edge goes left", {600, 20, 750, 590}, false, {498, 60, 598, 90}},
        PlaceCase{"nowhere fits: above", {-50, 20, 850, 590}, false, {50, -12, 150, 18}}));

}  // namespace tool_tip_placement_test
