/*
 * Fixes the exact column layout of a dump line of up to 16 bytes. The hex part is 50 characters
 * wide, three per byte plus one more space before each group of eight, and the text part is 16. A
 * whole line joins them with two spaces and puts quotes around the text, giving 70.
 */
#include "utility/hex_dump.h"

#include <gtest/gtest.h>

#include <string>

namespace hex_dump_test {

TEST(HexDump, FullLineHasTwoSpacesBeforeEachGroup)
{
    BYTE bytes[16];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<BYTE>(i * 17);
    EXPECT_STREQ(OSPHexDumpBytes(bytes, 16), "  00 11 22 33 44 55 66 77  88 99 AA BB CC DD EE FF");
}

TEST(HexDump, ShortLineIsPaddedToFullWidth)
{
    const BYTE bytes[] = {0x41, 0x00, 0xFF};
    // Five absent bytes finish the first group, one space stands for the group gap, and eight more
    // absent bytes follow.
    const std::string hex = "  41 00 FF" + std::string(5 * 3, ' ') + " " + std::string(8 * 3, ' ');
    EXPECT_EQ(OSPHexDumpBytes(bytes, 3).str(), hex);
    EXPECT_EQ(OSPHexDumpChars(bytes, 3).str(), "A.." + std::string(13, ' '));
    EXPECT_EQ(OSPHexDumpLine(bytes, 3).str(), hex + "  'A.." + std::string(13, ' ') + "'");
}

TEST(HexDump, EveryCountGivesTheSameWidth)
{
    BYTE bytes[16] = {};
    for (int count = 0; count <= 16; ++count) {
        EXPECT_EQ(OSPHexDumpBytes(bytes, count).GetLength(), 50) << count;
        EXPECT_EQ(OSPHexDumpChars(bytes, count).GetLength(), 16) << count;
        EXPECT_EQ(OSPHexDumpLine(bytes, count).GetLength(), 50 + 2 + 18) << count;
    }
}

TEST(HexDump, GroupBoundaryAtTheNinthByte)
{
    const BYTE bytes[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(OSPHexDumpBytes(bytes, 9).str(), "  01 02 03 04 05 06 07 08  09" + std::string(7 * 3, ' '));
}

TEST(HexDump, PrintableChar)
{
    struct Case {
        int byte;
        char expected;
    };
    // 127 passes through unchanged, unlike its neighbour 128 and the codes below 32, which become
    // dots.
    const Case cases[] = {{0, '.'}, {31, '.'}, {32, ' '}, {'A', 'A'}, {'~', '~'}, {127, 127}, {128, '.'}, {255, '.'}};
    for (const Case& c : cases)
        EXPECT_EQ(OSPPrintableChar(static_cast<BYTE>(c.byte)), c.expected) << c.byte;
}

TEST(HexDump, NoBytesGivesBlankColumns)
{
    // A null pointer counts as no bytes even with a count of 5, and a negative count acts like
    // zero.
    EXPECT_EQ(OSPHexDumpLine(nullptr, 5).str(), std::string(50, ' ') + "  '" + std::string(16, ' ') + "'");
    const BYTE bytes[] = {1};
    EXPECT_EQ(OSPHexDumpBytes(bytes, -3).str(), std::string(50, ' '));
}

}  // namespace hex_dump_test
