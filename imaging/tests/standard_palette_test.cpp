/*
 * Checks the 256 palette entries in three runs: samples of the fixed colours at 0 to 19, samples
 * of a 6 by 6 by 6 colour cube at 20 to 235, and the whole grey ramp from 236.
 */
#include "imaging/standard_palette.h"

#include <gtest/gtest.h>

#include <tuple>

namespace standard_palette_test {

TEST(StandardPaletteTest, StaticColoursCubeAndGreys)
{
    RGBQUAD entries[256];
    OIPFillStandardPalette(entries);
    const auto rgb = [&](int i) {
        return std::make_tuple(int(entries[i].rgbRed), int(entries[i].rgbGreen), int(entries[i].rgbBlue));
    };
    EXPECT_EQ(rgb(0), std::make_tuple(0, 0, 0));
    EXPECT_EQ(rgb(9), std::make_tuple(166, 202, 240));
    EXPECT_EQ(rgb(19), std::make_tuple(255, 255, 255));
    EXPECT_EQ(rgb(20), std::make_tuple(0, 0, 0));
    EXPECT_EQ(rgb(21), std::make_tuple(0, 0, 51));  // blue runs fastest
    EXPECT_EQ(rgb(26), std::make_tuple(0, 51, 0));
    // A cube entry sits at 20 + 36 * red + 6 * green + blue, with steps of 51.
    EXPECT_EQ(rgb(20 + 36), std::make_tuple(51, 0, 0));
    EXPECT_EQ(rgb(235), std::make_tuple(255, 255, 255));
    // Multiples of 12.8, rounded: k = 19 gives 243.2, hence 243.
    const int greys[20] = {0, 13, 26, 38, 51, 64, 77, 90, 102, 115, 128, 141, 154, 166, 179, 192, 205, 218, 230, 243};
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(rgb(236 + k), std::make_tuple(greys[k], greys[k], greys[k])) << k;
    for (const RGBQUAD& entry : entries)
        EXPECT_EQ(entry.rgbReserved, 0);
}

}  // namespace standard_palette_test
