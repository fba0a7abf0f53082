#include "utility/significant_bits.h"

#include <gtest/gtest.h>

namespace significant_bits_test {

struct BitCase {
    std::vector<uint16_t> samples;
    BOOL polarity;
    int bitCount;
    int expected;
};

TEST(SignificantBits, CountsTheHighestUsedBit)
{
    const BitCase cases[] = {
        {{0x0FFF, 0x0800}, TRUE, 16, 12},
        {{0, 0, 0}, TRUE, 16, 1},
        {{}, TRUE, 16, 1},
        {{0x0001}, TRUE, 16, 1},
        {{0x0100, 0x0002}, TRUE, 16, 9},
        {{0x8000}, TRUE, 16, 16},
        {{0x8000}, TRUE, 100, 16},      // positions beyond 64 are ignored
        {{0x0FFF}, TRUE, 8, 8},         // only the first bit-count positions count
        {{0x0FFF}, TRUE, 0, 1},
        {{0xFFFF, 0xF000}, FALSE, 16, 12},  // inverted: complements 0x0000, 0x0FFF
        {{0xFFFF}, FALSE, 16, 1},
    };
    for (const BitCase& c : cases)
        EXPECT_EQ(OSPCountSignificantBits(c.samples.data(), c.samples.size(), c.polarity, c.bitCount), c.expected)
            << "first sample " << (c.samples.empty() ? -1 : c.samples[0]) << " bits " << c.bitCount;
}

TEST(SignificantBits, CounterMarksAcrossAllSixtyFourPositions)
{
    COSPSignificantBitCounter counter;
    EXPECT_EQ(counter.GetSignificantBits(), 1);
    counter.Mark(uint64_t{1} << 40, 64);
    counter.Mark(0x3, 64);
    EXPECT_EQ(counter.GetSignificantBits(), 41);
    counter.Mark(uint64_t{1} << 63, 63);
    EXPECT_EQ(counter.GetSignificantBits(), 41);
}

}  // namespace significant_bits_test
