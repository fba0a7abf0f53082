/*
 * Checks colour tables of 256 entries at the places where one ramp ends and the next begins. Each
 * fill function overwrites the same array, so the expectations after a call belong to that table
 * alone.
 */
#include "imaging/spectra.h"

#include <gtest/gtest.h>

#include <tuple>

namespace spectra_test {

// Turns an entry into a tuple in red, green, blue order, so that one comparison covers the three
// channels.
std::tuple<int, int, int> Rgb(const RGBQUAD* table, int i)
{
    return {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
}

TEST(SpectraTest, RampsAndEndsOfTheFiveTables)
{
    RGBQUAD table[256];
    OIPFillSpectrumStandard(table);
    EXPECT_EQ(Rgb(table, 0), std::make_tuple(0, 0, 0));
    // This table has five ramps of 51 entries in steps of 5: 50 * 5 = 250 here, and entry 152 is
    // 50 steps into the third ramp, where red has fallen to 255 - 250 = 5.
    EXPECT_EQ(Rgb(table, 50), std::make_tuple(250, 0, 0));
    EXPECT_EQ(Rgb(table, 51), std::make_tuple(255, 0, 0));
    EXPECT_EQ(Rgb(table, 101), std::make_tuple(255, 250, 0));
    EXPECT_EQ(Rgb(table, 152), std::make_tuple(5, 255, 0));
    EXPECT_EQ(Rgb(table, 203), std::make_tuple(0, 255, 250));
    EXPECT_EQ(Rgb(table, 254), std::make_tuple(0, 5, 255));
    EXPECT_EQ(Rgb(table, 255), std::make_tuple(0, 0, 255));
    OIPFillSpectrumFire(table);
    // Three ramps of 85 entries in steps of 3: 84 * 3 = 252, reached again at 85 + 84 = 169 and
    // 170 + 84 = 254. Entry 255 lies beyond the third ramp and holds the end colour.
    EXPECT_EQ(Rgb(table, 84), std::make_tuple(252, 0, 0));
    EXPECT_EQ(Rgb(table, 169), std::make_tuple(255, 252, 0));
    EXPECT_EQ(Rgb(table, 254), std::make_tuple(255, 255, 252));
    EXPECT_EQ(Rgb(table, 255), std::make_tuple(255, 255, 255));
    OIPFillSpectrumIce(table);
    EXPECT_EQ(Rgb(table, 84), std::make_tuple(252, 0, 252));
    EXPECT_EQ(Rgb(table, 169), std::make_tuple(3, 0, 255));
    EXPECT_EQ(Rgb(table, 254), std::make_tuple(252, 252, 255));
    EXPECT_EQ(Rgb(table, 255), std::make_tuple(255, 255, 255));
    OIPFillSpectrumRedGreenBlue(table);
    EXPECT_EQ(Rgb(table, 85), std::make_tuple(255, 0, 0));
    EXPECT_EQ(Rgb(table, 169), std::make_tuple(3, 252, 0));
    EXPECT_EQ(Rgb(table, 254), std::make_tuple(0, 3, 252));
    EXPECT_EQ(Rgb(table, 255), std::make_tuple(0, 0, 255));
    OIPFillSpectrumGreenRedBlue(table);
    EXPECT_EQ(Rgb(table, 84), std::make_tuple(0, 252, 0));
    EXPECT_EQ(Rgb(table, 169), std::make_tuple(252, 3, 0));
    EXPECT_EQ(Rgb(table, 255), std::make_tuple(0, 0, 255));
    for (const RGBQUAD& entry : table)
        EXPECT_EQ(entry.rgbReserved, 0);
}

}  // namespace spectra_test
