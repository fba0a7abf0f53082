#include "utility_ui/control_position_rules.h"

#include <gtest/gtest.h>

namespace control_position_rules_test {

struct RuleCase {
    const char* name;
    uint64_t flags;
    int64_t offset;
    double factor;
    CRect current;
    bool withReference;
    CRect expected;
};

// Area 400 x 300; reference control at (100, 50)-(180, 80).
const CRect kReference(100, 50, 180, 80);

class ControlPositionRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ControlPositionRules, PlacesTheControl)
{
    const RuleCase& c = GetParam();
    const CRect result = OWPApplyControlPositionRules(c.flags, c.offset, c.factor, 400, 300, c.current,
                                                      c.withReference ? &kReference : nullptr);
    EXPECT_EQ(result.left, c.expected.left) << c.name;
    EXPECT_EQ(result.top, c.expected.top) << c.name;
    EXPECT_EQ(result.right, c.expected.right) << c.name;
    EXPECT_EQ(result.bottom, c.expected.bottom) << c.name;
}

const CRect kButton(10, 20, 90, 45);  // 80 x 25

INSTANTIATE_TEST_SUITE_P(
    Table, ControlPositionRules,
    ::testing::Values(
        RuleCase{"no flags keeps the place", 0, 5, 0, kButton, true, kButton},
        RuleCase{"left and right stretch", OWPCPM_LEFT | OWPCPM_RIGHT, 5, 0, kButton, false, {5, 20, 395, 45}},
        RuleCase{"right keep", OWPCPM_RIGHT | OWPCPM_KEEP_SIZE, 5, 0, kButton, false, {315, 20, 395, 45}},
        RuleCase{"right bottom keep", 0xA0001, 5, 0, kButton, false, {315, 270, 395, 295}},
        RuleCase{"top bottom keep uses the old height", OWPCPM_TOP | OWPCPM_BOTTOM | OWPCPM_KEEP_SIZE, 7, 0,
                 kButton, false, {10, 268, 90, 293}},
        RuleCase{"centre x odd difference", OWPCPM_CENTER_X, 0, 0, CRect(0, 0, 81, 10), false, {159, 0, 240, 10}},
        RuleCase{"centre y", OWPCPM_CENTER_Y, 0, 0, CRect(0, 0, 10, 25), false, {0, 137, 10, 162}},
        RuleCase{"left proportional", OWPCPM_LEFT_PROPORTIONAL, 0, 0.5, CRect(0, 0, 500, 10), false,
                 {200, 0, 500, 10}},
        RuleCase{"right proportional keep", OWPCPM_RIGHT_PROPORTIONAL | OWPCPM_KEEP_SIZE, 4, 0.25, kButton,
                 false, {16, 20, 96, 45}},
        RuleCase{"top proportional plus offset", OWPCPM_TOP_PROPORTIONAL, 3, 0.1, kButton, false,
                 {10, 33, 90, 45}},
        RuleCase{"bottom proportional", OWPCPM_BOTTOM_PROPORTIONAL, 2, 0.5, kButton, false, {10, 20, 90, 148}},
        RuleCase{"right to reference left keep", 0x80003, 5, 0, kButton, true, {15, 270, 95, 295}},
        RuleCase{"reference rule without reference", OWPCPM_RIGHT_TO_REF_LEFT | OWPCPM_KEEP_SIZE, 5, 0,
                 kButton, false, kButton},
        RuleCase{"left to reference right", OWPCPM_LEFT_TO_REF_RIGHT, 5, 0, CRect(0, 0, 300, 10), true,
                 {185, 0, 300, 10}},
        RuleCase{"bottom to reference top keep", OWPCPM_BOTTOM_TO_REF_TOP | OWPCPM_KEEP_SIZE, 10, 0, kButton,
                 true, {10, 15, 90, 40}},
        RuleCase{"top to reference bottom", OWPCPM_TOP_TO_REF_BOTTOM, 5, 0, CRect(0, 0, 10, 200), true,
                 {0, 85, 10, 200}},
        RuleCase{"centre on reference", OWPCPM_CENTER_X_ON_REF | OWPCPM_CENTER_Y_ON_REF, 0, 0,
                 CRect(0, 0, 21, 11), true, {130, 60, 151, 71}},
        RuleCase{"aligned with reference left and top", OWPCPM_LEFT_WITH_REF_LEFT | OWPCPM_TOP_WITH_REF_TOP |
                                                            OWPCPM_KEEP_SIZE,
                 3, 0, kButton, true, {103, 53, 183, 78}},
        RuleCase{"right with reference right", OWPCPM_RIGHT_WITH_REF_RIGHT, 5, 0, CRect(0, 0, 10, 10), true,
                 {0, 0, 175, 10}},
        RuleCase{"bottom with reference bottom adds", OWPCPM_BOTTOM_WITH_REF_BOTTOM, 5, 0, CRect(0, 0, 10, 10),
                 true, {0, 0, 10, 85}},
        RuleCase{"fixed width and height truncate", OWPCPM_FIXED_WIDTH | OWPCPM_FIXED_HEIGHT, 0, 33.9, kButton,
                 false, {10, 20, 43, 53}},
        RuleCase{"left and top at middle keep", OWPCPM_LEFT_AT_MIDDLE | OWPCPM_TOP_AT_MIDDLE | OWPCPM_KEEP_SIZE,
                 0, 0, kButton, false, {200, 150, 280, 175}},
        RuleCase{"right at middle", OWPCPM_RIGHT_AT_MIDDLE, 0, 0, kButton, false, {10, 20, 200, 45}},
        RuleCase{"bottom at middle", OWPCPM_BOTTOM_AT_MIDDLE, 0, 0, kButton, false, {10, 20, 90, 150}},
        RuleCase{"a bit above 31 means bottom at middle", 0x100000000ull, 0, 0, kButton, false,
                 {10, 20, 90, 150}},
        RuleCase{"only the low 32 bits of the offset", OWPCPM_LEFT, 0x100000005ll, 0, kButton, false,
                 {5, 20, 90, 45}},
        RuleCase{"negative offset", OWPCPM_LEFT, -4, 0, kButton, false, {-4, 20, 90, 45}},
        RuleCase{"a later rule overrides", OWPCPM_LEFT | OWPCPM_LEFT_WITH_REF_LEFT, 5, 0, kButton, true,
                 {105, 20, 90, 45}}));

TEST(ControlPositionRulesRounding, ProportionalEdgeRoundsHalfUp)
{
    const CRect result = OWPApplyControlPositionRules(OWPCPM_LEFT_PROPORTIONAL, 0, 0.5, 301, 100,
                                                      CRect(0, 0, 400, 10), nullptr);
    EXPECT_EQ(result.left, 151);
}

}  // namespace control_position_rules_test
