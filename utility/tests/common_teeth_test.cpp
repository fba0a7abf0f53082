/*
 * Checks that the common count is the number of bits set in both masks of a pair, adult bits 0 to
 * 31 plus deciduous bits 0 to 19, with the two kinds kept apart.
 */
#include <gtest/gtest.h>

#include "utility/common_teeth.h"

namespace common_teeth_test {

struct CommonTeethCase {
    const char* name;
    uint64_t adultA, adultB, deciduousA, deciduousB;
    int expected;
};

// Adult 0x3 and 0x3 share 2 bits, deciduous 0x7 and 0x6 share 2, giving 4; full masks give 32 + 20
// = 52.
TEST(CommonTeeth, CountsPositionsSetInBothSelections)
{
    const CommonTeethCase cases[] = {
        {"nothing set", 0, 0, 0, 0, 0},
        {"one side empty", 0xFFFFFFFF, 0, 0xFFFFF, 0, 0},
        {"one adult tooth shared", 0x5, 0x4, 0, 0, 1},
        {"adult and deciduous added", 0x3, 0x3, 0x7, 0x6, 4},
        {"the highest adult position", 1ull << 31, 1ull << 31, 0, 0, 1},
        {"adult bits past 31 are not teeth", 1ull << 32, 1ull << 32, 0, 0, 0},
        {"the highest deciduous position", 0, 0, 1ull << 19, 1ull << 19, 1},
        {"deciduous bits past 19 are not teeth", 0, 0, 1ull << 20, 1ull << 20, 0},
        {"masks do not mix", 0x1, 0, 0, 0x1, 0},
        {"full sets", ~0ull, ~0ull, ~0ull, ~0ull, 52},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSPCountCommonTeeth(c.adultA, c.adultB, c.deciduousA, c.deciduousB), c.expected) << c.name;
}

}  // namespace common_teeth_test
