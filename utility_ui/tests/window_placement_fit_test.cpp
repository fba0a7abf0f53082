/*
 * Tests fitting and clipping a rectangle against a 1000 by 800 area as plain arithmetic, without
 * windows. Fitting keeps the size where it can and moves the rectangle; clipping cuts off what
 * lies outside.
 */
#include "utility_ui/window_placement_fit.h"

#include <gtest/gtest.h>

namespace window_placement_fit_test {

struct FitCase {
    const char* name;
    CRect rect;
    bool withMinimum;
    SIZE minimum;
    CRect expected;
};

const CRect kArea(0, 0, 1000, 800);

class FitRectToArea : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitRectToArea, KeepsTheRectangleInside)
{
    const FitCase& c = GetParam();
    // The function changes its argument in place, so the case's rectangle is copied.
    RECT rect = c.rect;
    OSPFitRectToArea(rect, c.withMinimum ? &c.minimum : nullptr, kArea);
    EXPECT_EQ(CRect(rect), c.expected) << c.name;
}

// The minimum is applied before the move: 950..980 grows to 950..1150, then shifts left by 150 to
// 800..1000. A minimum of 2000 still ends up cut to the area's 1000.
INSTANTIATE_TEST_SUITE_P(
    Table, FitRectToArea,
    ::testing::Values(FitCase{"inside stays", {10, 20, 110, 120}, false, {}, {10, 20, 110, 120}},
                      FitCase{"beyond right and bottom moves back", {950, 750, 1050, 850}, false, {},
                              {900, 700, 1000, 800}},
                      FitCase{"before left and top moves in", {-30, -40, 70, 60}, false, {}, {0, 0, 100, 100}},
                      FitCase{"larger than the area is clipped", {-100, -100, 1500, 1200}, false, {},
                              {0, 0, 1000, 800}},
                      FitCase{"minimum enlarges and moves back", {950, 10, 980, 20}, true, {200, 100},
                              {800, 10, 1000, 110}},
                      FitCase{"minimum already met", {10, 10, 300, 300}, true, {200, 100}, {10, 10, 300, 300}},
                      FitCase{"minimum larger than the area", {10, 10, 20, 20}, true, {2000, 50},
                              {0, 10, 1000, 60}}));

TEST(ClipRectToArea, IntersectsWithTheArea)
{
    RECT rect{-10, 5, 1200, 900};
    OSPClipRectToArea(rect, kArea);
    EXPECT_EQ(CRect(rect), CRect(0, 5, 1000, 800));
}

}  // namespace window_placement_fit_test
