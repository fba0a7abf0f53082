/*
 * Pins the exact numbers of the colour helpers, above all their rounding, which differs: scaling
 * rounds halves up, blending truncates its step toward zero and interpolation rounds down.
 */
#include "utility/colour_helpers.h"

#include <gtest/gtest.h>

namespace colour_helpers_test {

TEST(ColourHelpersTest, GreyLevels)
{
    // Equal channels give their own level. The weights 71, 150 and 28 add up to 249, so the
    // formula alone would turn 255 into 248.
    EXPECT_EQ(OSPGrayOfColor(RGB(255, 255, 255)), 255);
    // 255 * (71 + 150) / 256 is 220.1, cut to 220.
    EXPECT_EQ(OSPGrayOfColor(RGB(255, 255, 0)), 220);
    EXPECT_EQ(OSPGrayOfColor(RGB(7, 7, 7)), 7);
    EXPECT_EQ(OSPGrayOfColor(RGB(0, 0, 255)), 27);
    // The pixel packing has red in the third byte.
    EXPECT_EQ(OSPGrayOfPixel(0x00FFFF00u), 220);
    EXPECT_EQ(OSPGrayOfPixel(0x000000FFu), 27);
    EXPECT_EQ(OSPGrayFromChannels(10, 20, 30), (20 * 150 + 10 * 71 + 30 * 28) / 256);
    // The highest byte is dropped, not carried over.
    EXPECT_EQ(OSPSwapRedBlue(0xAA112233u), 0x00332211u);
}

TEST(ColourHelpersTest, ScaleInvertAndBlend)
{
    // Red would be 300 and is held at 255.
    EXPECT_EQ(OSPScaleColor(RGB(200, 100, 50), 1.5), RGB(255, 150, 75));
    EXPECT_EQ(OSPScaleColor(RGB(200, 100, 50), -1.0), RGB(0, 0, 0));
    EXPECT_EQ(OSPScaleColor(RGB(3, 5, 7), 0.5), RGB(2, 3, 4));  // halves round up
    EXPECT_EQ(OSPScaleColor(kOSPNoColor, 0.5), kOSPNoColor);
    EXPECT_EQ(OSPScaleColor(0x7F000000u | RGB(10, 10, 10), 1.0), RGB(10, 10, 10));  // highest byte cleared
    EXPECT_EQ(OSPInvertColor(RGB(0, 100, 255)), RGB(255, 155, 0));
    EXPECT_EQ(OSPInvertColor(kOSPNoColor), kOSPNoColor);
    EXPECT_EQ(OSPBlendColor(RGB(0, 100, 200), RGB(100, 0, 200), 0.5), RGB(50, 50, 200));
    EXPECT_EQ(OSPBlendColor(RGB(0, 0, 0), RGB(3, 3, 3), 0.5), RGB(1, 1, 1));  // truncated toward zero
    // The step from 3 is -1.5, truncated to -1, which leaves 2; interpolation below gives 1 for
    // the same channel.
    EXPECT_EQ(OSPBlendChannels(3, 0, 0.5), 2);
    // Interpolation rounds down on falling channels where the blend truncates.
    EXPECT_EQ(OSPInterpolateColor(RGB(3, 0, 10), RGB(0, 3, 10), 0.5), RGB(1, 1, 10));
    EXPECT_EQ(OSPInterpolateColor(RGB(0, 0, 0), RGB(255, 255, 255), 0.5), RGB(127, 127, 127));
    EXPECT_EQ(OSPInterpolateColor(RGB(10, 20, 30), RGB(200, 100, 0), 0.0), RGB(10, 20, 30));
    EXPECT_EQ(OSPScaleToBits(8, 255), 255);
    EXPECT_EQ(OSPScaleToBits(12, 255), 4095);
    // 128 * 4095 / 255 is about 2055.5 and is rounded to the nearest value.
    EXPECT_EQ(OSPScaleToBits(12, 128), 2056);
    EXPECT_EQ(OSPScaleToBits(1, 127), 0);
    EXPECT_EQ(OSPScaleToBits(1, 128), 1);
}

TEST(ColourHelpersTest, MatchingAndChannelTests)
{
    // The highest byte is ignored even with a tolerance of 0.
    EXPECT_TRUE(OSPColorsMatch(0xFF112233u, 0x00112233u, 0));
    EXPECT_FALSE(OSPColorsMatch(RGB(1, 2, 3), RGB(1, 2, 4), 0));
    // The tolerance is inclusive and applies to each channel by itself: the differences 3, 3 and 0
    // pass although their sum is 6.
    EXPECT_TRUE(OSPColorsMatch(RGB(10, 20, 30), RGB(13, 17, 30), 3));
    EXPECT_FALSE(OSPColorsMatch(RGB(10, 20, 30), RGB(14, 20, 30), 3));
    struct Case {
        COLORREF color;
        BOOL red, green, blue;
    };
    for (Case c : {Case{RGB(200, 10, 10), TRUE, FALSE, FALSE}, Case{RGB(10, 200, 10), FALSE, TRUE, FALSE},
                   Case{RGB(10, 10, 200), FALSE, FALSE, TRUE}, Case{RGB(200, 200, 10), FALSE, FALSE, FALSE},
                   Case{RGB(50, 50, 50), FALSE, FALSE, FALSE}}) {
        EXPECT_EQ(OSPIsReddish(c.color), c.red) << c.color;
        EXPECT_EQ(OSPIsGreenish(c.color), c.green) << c.color;
        EXPECT_EQ(OSPIsBluish(c.color), c.blue) << c.color;
    }
}

TEST(ColourHelpersTest, ContrastAndHighlight)
{
    const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
    EXPECT_EQ(OSPContrastColor(black, white), black);
    EXPECT_EQ(OSPContrastColor(black, black), white);
    EXPECT_EQ(OSPContrastColor(white, white), black);
    // A COLORREF has red in its lowest byte, so this is yellow and the value for white is blue.
    EXPECT_EQ(OSPHighlightColorFor(black), 0x0000FFFFu);
    EXPECT_EQ(OSPHighlightColorFor(white), 0x00FF0000u);
    EXPECT_EQ(OSPHighlightColorFor(RGB(128, 128, 128)), RGB(127, 127, 127));
    EXPECT_EQ(OSPHighlightColorFor(RGB(220, 60, 60)), 0x0000FFFFu);  // reddish
}

TEST(ColourHelpersTest, HslToRgb)
{
    struct Case {
        double h, s, l;
        BYTE r, g, b;
    };
    // Hues wrap around, so 720 acts as 0 and -240 as 120. Saturation and lightness above 1 are
    // held at 1. Channels are truncated: 127.5 becomes 127.
    const Case cases[] = {
        {0, 1, 0.5, 255, 0, 0},      {120, 1, 0.5, 0, 255, 0},   {240, 1, 0.5, 0, 0, 255},
        {77, 0, 0.5, 127, 127, 127}, {720, 1, 0.5, 255, 0, 0},   {-240, 1, 0.5, 0, 255, 0},
        {60, 1, 0.5, 255, 255, 0},   {0, 2, 1.5, 255, 255, 255}, {180, 1, 0.25, 0, 127, 127},
    };
    for (const Case& c : cases) {
        BYTE r = 1, g = 1, b = 1;
        OSPHSLToRGB(c.h, c.s, c.l, r, g, b);
        EXPECT_EQ(r, c.r) << c.h << " " << c.s << " " << c.l;
        EXPECT_EQ(g, c.g) << c.h << " " << c.s << " " << c.l;
        EXPECT_EQ(b, c.b) << c.h << " " << c.s << " " << c.l;
    }
    // 30 is halfway up the 60-degree rise from 0.2 to 0.8; 390 wraps to 30.
    EXPECT_DOUBLE_EQ(OSPHueToComponent(0.2, 0.8, 30), 0.5);
    EXPECT_DOUBLE_EQ(OSPHueToComponent(0.2, 0.8, 390), 0.5);
}

}  // namespace colour_helpers_test
