/*
 * Pins the results of the 64-bit mask helpers and the hardware address conversion, mainly at their
 * edges: bit numbers past 63, an empty mask, a flag list cut off by its end entry and a null
 * address.
 */
#include "utility/bit_masks.h"

#include <gtest/gtest.h>

namespace bit_masks_test {

TEST(BitMasks, Bit64)
{
    EXPECT_EQ(OSPBit64(0), 1u);
    EXPECT_EQ(OSPBit64(33), uint64_t{1} << 33);
    EXPECT_EQ(OSPBit64(63), uint64_t{0x8000000000000000});
    EXPECT_EQ(OSPBit64(64), 0u);
    EXPECT_EQ(OSPBit64(1000), 0u);
}

TEST(BitMasks, ListBitsAppendsAscending)
{
    CDWordArray numbers;
    numbers.Add(99);
    // The result is the new size of the array, with the 99 that was already there, not the two
    // bits found.
    EXPECT_EQ(OSPListBits64(OSPBit64(63) | OSPBit64(0), numbers), 3);
    ASSERT_EQ(numbers.GetSize(), 3);
    EXPECT_EQ(numbers[0], 99u);
    EXPECT_EQ(numbers[1], 0u);
    EXPECT_EQ(numbers[2], 63u);
    EXPECT_EQ(OSPListBits64(0, numbers), 3);
}

TEST(BitMasks, CombineFlagsStopsAtTheZeroMask)
{
    // Bit 5 comes after the zero mask and so is left out although its flag is TRUE.
    const OSPFlagEntry64 entries[] = {
        {OSPBit64(0), TRUE}, {OSPBit64(2), FALSE}, {OSPBit64(32), TRUE}, {0, TRUE}, {OSPBit64(5), TRUE},
    };
    EXPECT_EQ(OSPCombineFlags64(entries), OSPBit64(0) | OSPBit64(32));
    const OSPFlagEntry64 onlyEnd[] = {{0, FALSE}};
    EXPECT_EQ(OSPCombineFlags64(onlyEnd), 0u);
}

TEST(BitMasks, HardwareAddressIsBigEndian)
{
    const BYTE address[8] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x00, 0x00};
    EXPECT_EQ(OSPHardwareAddressToNumber(address), uint64_t{0x0011223344550000});
    const BYTE high[8] = {0xFF, 0, 0, 0, 0, 0, 0, 0x01};
    EXPECT_EQ(OSPHardwareAddressToNumber(high), uint64_t{0xFF00000000000001});
    EXPECT_EQ(OSPHardwareAddressToNumber(nullptr), 0u);
}

}  // namespace bit_masks_test
