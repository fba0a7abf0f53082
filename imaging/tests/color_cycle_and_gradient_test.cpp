/*
 * Pins exact colours for the colour cycle, the gradient renderer and the fill functions. The cycle
 * tests rebuild one object at several counts and read past its end. The gradient tests render,
 * then read single pixels through GetImage, which is asked again after each new Render. The fill
 * tests go below the pixel level to raw rows, because padding and palette indices do not show in a
 * pixel's colour.
 */
#include <gtest/gtest.h>

#include <memory>

#include "imaging/color_cycle.h"
#include "imaging/fills.h"
#include "imaging/gradient_image.h"
#include "imaging/image.h"

namespace color_cycle_and_gradient_test {

COLORREF PixelAt(const COIPImage& image, DWORD x, DWORD y)
{
    RGBQUAD quad{};
    EXPECT_TRUE(image.GetPixelColor(x, y, &quad));
    return RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
}

TEST(ColorCycleTest, DefaultCycleDarkensEachGroupAndWraps)
{
    COIPColorCycle cycle;
    EXPECT_EQ(cycle.GetCount(), 16u);
    EXPECT_EQ(cycle.GetColor(0), RGB(255, 0, 0));
    EXPECT_EQ(cycle.GetColor(1), RGB(0, 200, 0));
    // Sixteen colours make three groups of six, the last one short, at strengths 4/4, 3/4 and 2/4.
    // Entry 6 is 255 * 3/4 = 191 rounded down, and entry 15 is (255, 128, 0) halved.
    EXPECT_EQ(cycle.GetColor(6), RGB(191, 0, 0));
    EXPECT_EQ(cycle.GetColor(15), RGB(127, 64, 0));
    EXPECT_EQ(cycle.GetColor(16), RGB(255, 0, 0));
    // Without wrapping an index at or past the count gives the fallback, while indices inside the
    // cycle are unaffected.
    cycle.SetWrap(false);
    cycle.SetFallback(RGB(1, 2, 3));
    EXPECT_EQ(cycle.GetColor(16), RGB(1, 2, 3));
    EXPECT_EQ(cycle.GetColor(5), RGB(0, 200, 200));
}

TEST(ColorCycleTest, BuildSizesTheGroupsAndZeroMeansSixteen)
{
    COIPColorCycle cycle;
    cycle.Build(6);  // one group at full strength: factor 2/2
    EXPECT_EQ(cycle.GetColor(3), RGB(255, 128, 0));
    cycle.Build(7);  // two groups: 3/3 and 2/3
    EXPECT_EQ(cycle.GetColor(6), RGB(170, 0, 0));
    EXPECT_EQ(cycle.GetColor(7), RGB(255, 0, 0));  // wraps at the count, not the groups
    cycle.Build(0);
    EXPECT_EQ(cycle.GetCount(), 16u);
    // Each channel is capped on its own: 200 * 2 = 400 becomes 255, while 100 and 10 simply
    // double.
    EXPECT_EQ(COIPColorCycle::ScaleColor(RGB(200, 100, 10), 2.0), RGB(255, 200, 20));
}

TEST(GradientImageTest, HorizontalRampAndCentreOfRadial)
{
    COIPGradientImage gradient;
    ASSERT_TRUE(gradient.Render(100, 50, COIPGradientImage::kHorizontal, RGB(0, 0, 0), RGB(255, 255, 255)));
    const COIPImage& image = *gradient.GetImage();
    EXPECT_EQ(PixelAt(image, 0, 10), RGB(0, 0, 0));
    // The ramp position is x / width, so 50 / 100 gives 127 and the last column, 99 / 100, gives
    // 252: the second colour itself is not reached.
    EXPECT_EQ(PixelAt(image, 50, 10), RGB(127, 127, 127));
    EXPECT_EQ(PixelAt(image, 99, 49), RGB(252, 252, 252));

    ASSERT_TRUE(gradient.Render(41, 31, COIPGradientImage::kRadialFromCentre, RGB(10, 20, 30), RGB(200, 0, 0)));
    EXPECT_EQ(PixelAt(*gradient.GetImage(), 20, 15), RGB(10, 20, 30));
    // The falling green channel rounds down: a corner reaches the second colour.
    EXPECT_EQ(PixelAt(*gradient.GetImage(), 0, 0), RGB(200, 0, 0));

    ASSERT_TRUE(gradient.Render(10, 10, COIPGradientImage::kVertical, RGB(0, 0, 0), RGB(0, 0, 100)));
    // Row 5 of 10 gives 100 * 5 / 10 = 50; counted from the bottom it would be row 4 and give 40.
    EXPECT_EQ(PixelAt(*gradient.GetImage(), 3, 5), RGB(0, 0, 50));  // y counts from the top
    ASSERT_TRUE(gradient.Render(10, 10, 9, RGB(0, 0, 0), RGB(0, 0, 100)));
    EXPECT_EQ(PixelAt(*gradient.GetImage(), 3, 5), RGB(255, 255, 255));  // unknown types stay white
}

TEST(GradientImageTest, BandsAreSymmetricAndZeroSizeWaitsForResize)
{
    COIPGradientImage gradient;
    ASSERT_TRUE(gradient.Render(60, 20, COIPGradientImage::kHorizontalBand, RGB(0, 0, 0), RGB(255, 255, 255)));
    const COIPImage& band = *gradient.GetImage();
    EXPECT_EQ(PixelAt(band, 30, 10), RGB(0, 0, 0));  // on the band's axis
    EXPECT_EQ(PixelAt(band, 0, 10), RGB(127, 127, 127));  // round end: (10 / sqrt(200))^2 = 1/2
    EXPECT_EQ(PixelAt(band, 30, 0), RGB(127, 127, 127));
    ASSERT_TRUE(gradient.Render(20, 60, COIPGradientImage::kVerticalBand, RGB(0, 0, 0), RGB(255, 255, 255)));
    // The axis now runs down the picture at x = 10, so the left edge lies 10 away and gets the
    // same half value.
    EXPECT_EQ(PixelAt(*gradient.GetImage(), 0, 30), RGB(127, 127, 127));

    // A zero size is no error here: there is no image yet, but type and colours are kept until a
    // usable size arrives.
    std::unique_ptr<COIPGradientImage> late(
        COIPGradientImage::Create(0, 0, COIPGradientImage::kVertical, RGB(0, 0, 0), RGB(255, 255, 255)));
    EXPECT_EQ(late->GetImage(), nullptr);
    EXPECT_FALSE(late->Resize(0, 5));
    // The arguments are edges, not a size: 30 - 10 = 20 wide and 20 - 10 = 10 high.
    ASSERT_TRUE(late->ResizeToRect(10, 10, 30, 20));
    EXPECT_EQ(late->GetImage()->GetWidth(), 20u);
    EXPECT_EQ(late->GetImage()->GetHeight(), 10u);
    std::unique_ptr<COIPGradientImage> copy(late->Clone());
    EXPECT_EQ(PixelAt(*copy->GetImage(), 5, 9), PixelAt(*late->GetImage(), 5, 9));
}

TEST(FillTest, FillsEveryPixelByDepth)
{
    COIPImage colour;
    ASSERT_TRUE(colour.Create(5, 3, 24));
    OIPFillImageColorref(&colour, RGB(10, 20, 30));
    EXPECT_EQ(PixelAt(colour, 4, 2), RGB(10, 20, 30));
    // Five pixels take 15 bytes and the row is padded to 16, so byte 15 belongs to no pixel.
    EXPECT_EQ(colour.GetBufferRow(0)[15], 255);  // row padding is left alone

    COIPImage indexed;
    ASSERT_TRUE(indexed.Create(5, 3, 8));
    OIPFillImage(&indexed, 0x00FFFFFF);
    EXPECT_EQ(indexed.GetBufferRow(1)[4], 0);  // no palette: index 0

    auto* grey = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    // With a table present the fill looks up the colour's index; in this ramp entry 0x40 is the
    // grey 0x40.
    indexed.SetPalette(256, grey);
    OIPFillImage(&indexed, 0x00404040);
    EXPECT_EQ(indexed.GetBufferRow(2)[0], 0x40);

    COIPImage bits;
    ASSERT_TRUE(bits.Create(9, 2, 1));
    OIPFillImage(&bits, 0);
    EXPECT_EQ(bits.GetBit(3, 1), 1);  // 1-bit images are not filled
    // Nothing to compare: the call only has to return.
    OIPFillImage(nullptr, 0);
}

}  // namespace color_cycle_and_gradient_test
