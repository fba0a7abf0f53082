// The enhance spot's palette: the grey levels of the spot's area between
// the two 2 % points of its histogram stretched over the whole grey range,
// the levels below the start and above the top margin left out; a plain grey
// ramp for a colour picture, a grey picture of one level, or an area outside.
#include "imaging/histogram_tone.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "imaging/image.h"
#include "test_images.h"

namespace {

// A 12 x 12 picture of 8 bits under the palette, each pixel's index from its place.
std::unique_ptr<COIPImage> Picture(const std::function<int(DWORD, DWORD)>& level, bool greyPalette = true)
{
    auto image = std::make_unique<COIPImage>();
    RGBQUAD* palette = oip_test::GreyPalette();
    if (!greyPalette)
        palette[7] = {0, 0, 255, 0};
    image->SetPalette(256, palette);
    EXPECT_TRUE(image->Create("spot", 12, 12, 96, 96, 8));
    for (DWORD y = 0; y < 12; ++y)
        for (DWORD x = 0; x < 12; ++x)
            image->SetPixelIndex(x, y, static_cast<BYTE>(level(x, y)));
    return image;
}

bool IsGreyRamp(const RGBQUAD (&palette)[256])
{
    for (int v = 0; v < 256; ++v)
        if (palette[v].rgbRed != v || palette[v].rgbGreen != v || palette[v].rgbBlue != v)
            return false;
    return true;
}

TEST(SpotEnhancePalette, TheAreasLevelsAreStretchedOverTheWholeGreyRange)
{
    const struct {
        const char* what;
        std::function<int(DWORD, DWORD)> level;
        RECT area;
        int low, high;  // the levels that become black and white
    } cases[] = {
        {"two levels", [](DWORD x, DWORD) { return x % 2 ? 200 : 60; }, {0, 0, 12, 12}, 60, 200},
        // Levels below 3 and from 241 on are not the spot's own.
        {"dark and bright margins left out",
         [](DWORD x, DWORD y) { return y == 0 ? 1 : y == 1 ? 250 : x % 2 ? 160 : 80; }, {0, 0, 12, 12}, 80, 160},
        // Rows 0 to 5 in picture order (the bottom row is not the area's): 60 above 120.
        {"the area's rows only", [](DWORD, DWORD y) { return y < 4 ? 60 : y < 8 ? 120 : 200; }, {0, 0, 12, 6}, 60,
         120},
        {"the area's columns only", [](DWORD x, DWORD) { return x < 3 ? 20 : x < 9 ? 90 : 230; }, {3, 0, 12, 12}, 90,
         230},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto image = Picture(c.level);
        RGBQUAD palette[256];
        OIPSpotEnhancePalette(image.get(), c.area, palette, 2, 3, 15);
        for (int v = 0; v < 256; ++v) {
            SCOPED_TRACE(v);
            const int expected = v <= c.low ? 0 : v >= c.high ? 255 : (v - c.low) * 255 / (c.high - c.low);
            EXPECT_EQ(palette[v].rgbRed, expected);
            EXPECT_EQ(palette[v].rgbGreen, expected);
            EXPECT_EQ(palette[v].rgbBlue, expected);
            EXPECT_EQ(palette[v].rgbReserved, 0);
        }
    }
}

TEST(SpotEnhancePalette, AColourPictureOneLevelOrNoAreaKeepTheGreyRamp)
{
    const auto noise = [](DWORD x, DWORD y) { return static_cast<int>((x * 37 + y * 11) % 200 + 20); };
    const auto colour = std::make_unique<COIPImage>();
    ASSERT_TRUE(colour->Create(12, 12, 24));
    for (DWORD y = 0; y < 12; ++y)
        for (DWORD x = 0; x < 12; ++x)
            colour->SetPixelRGB(x, y, BYTE(noise(x, y)), BYTE(noise(y, x)), 40);
    const auto greyNoise = Picture(noise);
    const auto colouredPalette = Picture(noise, false);
    const auto flat = Picture([](DWORD, DWORD) { return 128; });
    const struct {
        const char* what;
        const COIPImage* image;
        RECT area;
    } cases[] = {
        {"24-bit colour", colour.get(), {0, 0, 12, 12}},
        {"8-bit under a colour palette", colouredPalette.get(), {0, 0, 12, 12}},
        {"one level", flat.get(), {0, 0, 12, 12}},
        {"an empty area", greyNoise.get(), {4, 4, 4, 10}},
        {"an area outside the picture", greyNoise.get(), {20, 20, 30, 30}},
        {"no picture", nullptr, {0, 0, 12, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RGBQUAD palette[256];
        for (RGBQUAD& entry : palette)
            entry = {1, 2, 3, 4};
        OIPSpotEnhancePalette(c.image, c.area, palette, 2, 3, 15);
        EXPECT_TRUE(IsGreyRamp(palette));
    }
    // The same grey noise over its whole area is stretched.
    RGBQUAD palette[256];
    OIPSpotEnhancePalette(greyNoise.get(), {0, 0, 12, 12}, palette, 2, 3, 15);
    EXPECT_FALSE(IsGreyRamp(palette));
}

}  // namespace
