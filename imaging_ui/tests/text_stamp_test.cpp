/*
 * Stamps short texts onto small one-colour pictures and counts pixels to see where text,
 * background and picture ended up. Plain makes the source, COIPTextStamp::Render returns a new
 * image that the test owns, and Count looks through it by way of At. A one-colour source makes a
 * moved or painted-over pixel easy to tell. Glyph shapes depend on the font, so text is checked
 * with lower bounds and background or picture with exact counts.
 */
#include "imaging_ui/text_stamp.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/image.h"
#include "platform/ui/ui_application.h"
#include "test_images.h"

namespace text_stamp_test {

// A picture of one colour (24 bits) or one palette index (8 bits, grey).
std::unique_ptr<COIPImage> Plain(DWORD width, DWORD height, DWORD bits, BYTE level, LONG dpi = 96)
{
    auto image = std::make_unique<COIPImage>();
    // The palette is set before Create. With grey entries the level can be used directly as the
    // pixel's index.
    if (bits == 8)
        image->SetPalette(256, oip_test::GreyPalette());
    EXPECT_TRUE(image->Create("plain", width, height, dpi, dpi, bits));
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            if (bits == 8)
                image->SetPixelIndex(x, y, level);
            else
                image->SetPixelRGB(x, y, level, level, level);
        }
    return image;
}

COLORREF At(const COIPImage& image, int x, int y)
{
    // Zeroed, so a position outside the picture yields black besides the failed expectation.
    RGBQUAD quad{};
    EXPECT_TRUE(image.GetPixelColor(static_cast<DWORD>(x), static_cast<DWORD>(y), &quad));
    return RGB(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
}

// Pixels of the colour within [left, right) x [top, bottom).
int Count(const COIPImage& image, COLORREF colour, int left, int top, int right, int bottom)
{
    // The rectangle must lie inside the picture, since At fails the test for a pixel it cannot
    // read.
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += At(image, x, y) == colour;
    return n;
}

class TextStamp : public ::testing::Test {
protected:
    // The application object has to exist before fonts are made and text is drawn.
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(TextStamp, DefaultsAndFontHeights)
{
    const COIPTextStamp stamp;
    EXPECT_EQ(stamp.m_logFont.lfWeight, 400);
    EXPECT_EQ(stamp.m_logFont.lfQuality, 5);
    EXPECT_STREQ(stamp.m_logFont.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(stamp.m_logFont.lfHeight, 0);
    EXPECT_FALSE(stamp.m_inside);
    EXPECT_EQ(stamp.m_pointSize, 12);
    EXPECT_EQ(stamp.m_dpiDivisor, 0);
    EXPECT_EQ(stamp.m_textColor, RGB(0, 0, 0));
    EXPECT_EQ(stamp.m_backgroundColor, 0xFFFFFFu);
    EXPECT_TRUE(stamp.m_topLeft.IsEmpty() && stamp.m_bottomRight.IsEmpty());

    // A negative height is a character height in the Windows font convention. Expected is points x
    // dpi / divisor, with a divisor of 0 standing for 72: 12 x 300 / 72 = 50 and 10 x 150 / 25 =
    // 60. The product comes before the division: 7 x 300 / 72 gives 29, while 300 / 72 first would
    // give 28. A dpi of 0 leaves the point size as it is, whatever the divisor.
    struct Case {
        int pointSize, dpi, divisor;
        LONG height;
    };
    const Case cases[] = {
        {12, 300, 0, -50}, {12, 0, 0, -12}, {12, 96, 0, -16}, {12, 0, 5, -12},
        {10, 150, 25, -60}, {7, 300, 0, -29},  // integer divisions truncate
    };
    for (const Case& c : cases) {
        COIPTextStamp sized;
        sized.m_pointSize = c.pointSize;
        std::unique_ptr<CFont> font(sized.CreateFont(c.dpi, c.divisor));
        ASSERT_TRUE(font) << c.dpi;
        // Reads the description back from the font itself, so the check covers what was really
        // created.
        LOGFONT made{};
        ASSERT_NE(font->GetLogFont(&made), 0);
        EXPECT_EQ(made.lfHeight, c.height) << c.pointSize << " pt at " << c.dpi << " / " << c.divisor;
        EXPECT_EQ(made.lfWidth, 0);
        EXPECT_EQ(made.lfWeight, 400);
    }
}

TEST_F(TextStamp, TopTextsGoIntoAMarginAbove)
{
    const auto source = Plain(200, 60, 24, 128);
    COIPTextStamp stamp;
    stamp.m_topLeft = "Left 01";
    stamp.m_topRight = "Right";
    stamp.m_backgroundColor = RGB(0, 255, 0);
    std::unique_ptr<COIPImage> result(stamp.Render(source.get(), nullptr));
    ASSERT_TRUE(result);
    // The height of the text depends on the font, so the margin is measured from the result:
    // whatever the picture grew by.
    const int margin = static_cast<int>(result->GetHeight()) - 60;
    // The 20 is 10 pixels above and 10 below the text, which the checks for empty strips further
    // down confirm.
    EXPECT_GT(margin, 20 + 8);  // the text height and 20
    EXPECT_LT(margin, 20 + 40);
    EXPECT_EQ(result->GetWidth(), 200u);
    // The picture moved down unchanged; no margin below.
    EXPECT_EQ(Count(*result, RGB(128, 128, 128), 0, margin, 200, margin + 60), 200 * 60);
    // Black text in each upper corner on the background colour, none between.
    EXPECT_GT(Count(*result, RGB(0, 0, 0), 10, 10, 100, margin - 10), 10);
    // The right text ends 10 pixels before the edge, at column 190 of 200; the strip beyond it is
    // checked to be free of black.
    EXPECT_GT(Count(*result, RGB(0, 0, 0), 150, 10, 190, margin - 10), 5);
    EXPECT_EQ(Count(*result, RGB(0, 0, 0), 0, 0, 200, 10), 0);
    EXPECT_EQ(Count(*result, RGB(0, 0, 0), 0, margin - 10, 200, margin), 0);
    EXPECT_EQ(Count(*result, RGB(0, 0, 0), 190, 0, 200, margin), 0);
    EXPECT_EQ(At(*result, 0, 0), RGB(0, 255, 0));
    // Column 120 lies between the regions searched for the left and the right text, so it must
    // show the background.
    EXPECT_EQ(At(*result, 120, margin / 2), RGB(0, 255, 0));
    // The source is untouched.
    EXPECT_EQ(source->GetHeight(), 60u);
    EXPECT_EQ(Count(*source, RGB(128, 128, 128), 0, 0, 200, 60), 200 * 60);
}

TEST_F(TextStamp, BottomTextsAloneAddNoMarginAbove)
{
    const auto source = Plain(160, 50, 24, 200);
    COIPTextStamp stamp;
    stamp.m_bottomRight = "Bottom";
    std::unique_ptr<COIPImage> result(stamp.Render(source.get(), nullptr));
    ASSERT_TRUE(result);
    ASSERT_GT(result->GetHeight(), 50u + 20u);
    const int height = static_cast<int>(result->GetHeight());
    // The picture still starts at row 0: a margin is added only on the side that has a text.
    EXPECT_EQ(Count(*result, RGB(200, 200, 200), 0, 0, 160, 50), 160 * 50);
    EXPECT_GT(Count(*result, RGB(0, 0, 0), 80, 60, 150, height - 10), 5);
    EXPECT_EQ(Count(*result, RGB(0, 0, 0), 0, 50, 60, height), 0);  // right-aligned
}

TEST_F(TextStamp, InsideTextsSitOnBoxesOverThePicture)
{
    const auto source = Plain(180, 100, 24, 128);
    COIPTextStamp stamp;
    stamp.m_inside = true;
    stamp.m_bottomLeft = "BL";
    stamp.m_textColor = RGB(255, 0, 0);
    stamp.m_backgroundColor = RGB(0, 0, 255);
    std::unique_ptr<COIPImage> result(stamp.Render(source.get(), nullptr));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->GetWidth(), 180u);
    EXPECT_EQ(result->GetHeight(), 100u);
    // The box reaches 3 pixels beyond the text's rectangle, which ends 10
    // pixels above the bottom: its lowest row is 93.
    EXPECT_EQ(At(*result, 7, 92), RGB(0, 0, 255));
    // The text's rectangle starts at column 10 and ends before row 90. Three pixels more give a
    // box from column 7 up to, but not including, row 93, so column 6 and row 93 are picture
    // again.
    EXPECT_EQ(At(*result, 6, 92), RGB(128, 128, 128));
    EXPECT_EQ(At(*result, 7, 93), RGB(128, 128, 128));
    EXPECT_GT(Count(*result, RGB(255, 0, 0), 10, 60, 60, 90), 10);
    // Everything else is the picture.
    EXPECT_EQ(Count(*result, RGB(128, 128, 128), 0, 0, 180, 50), 180 * 50);
    // The short text leaves everything from column 70 on untouched, over the full height.
    EXPECT_EQ(Count(*result, RGB(128, 128, 128), 70, 0, 180, 100), 110 * 100);
}

TEST_F(TextStamp, PaletteImagesKeepTheirPaletteAndTakeTheNearestEntries)
{
    const auto source = Plain(150, 60, 8, 90);
    COIPTextStamp stamp;
    stamp.m_inside = true;
    stamp.m_topLeft = "Grey";
    std::unique_ptr<COIPImage> result(stamp.Render(source.get(), nullptr));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->GetBitsPerPixel(), 8u);
    EXPECT_TRUE(result->HasGrayscalePalette());
    // The default colours, black on white, must land on the palette's ends 0 and 255, while
    // untouched picture stays 90. Anything else comes from smoothed glyph edges, and there must be
    // fewer of those than of the pure colours.
    int white = 0;
    int black = 0;
    int other = 0;
    for (DWORD y = 0; y < 60; ++y)
        for (DWORD x = 0; x < 150; ++x) {
            BYTE index = 0;
            ASSERT_TRUE(result->GetPixelIndex(x, y, &index));
            white += index == 255;
            black += index == 0;
            other += index != 255 && index != 0 && index != 90;
        }
    EXPECT_GT(white, 100);  // the box
    EXPECT_GT(black, 10);   // the text
    EXPECT_LT(other, white + black);  // smoothed edges only
    BYTE corner = 0;
    ASSERT_TRUE(result->GetPixelIndex(149, 59, &corner));
    EXPECT_EQ(corner, 90);
}

TEST_F(TextStamp, NoTextsNoImageNoResult)
{
    COIPTextStamp stamp;
    EXPECT_EQ(stamp.Render(nullptr, nullptr), nullptr);
    // An image object on which Create was never called has no pixels, and it is refused just like
    // a null pointer.
    COIPImage empty;
    EXPECT_EQ(stamp.Render(&empty, nullptr), nullptr);
    // No texts: a plain copy.
    const auto source = Plain(40, 30, 24, 10);
    std::unique_ptr<COIPImage> copy(stamp.Render(source.get(), nullptr));
    ASSERT_TRUE(copy);
    // An unchanged height shows that without texts no margin is added on either side.
    EXPECT_EQ(copy->GetHeight(), 30u);
    EXPECT_EQ(Count(*copy, RGB(10, 10, 10), 0, 0, 40, 30), 40 * 30);
}

}  // namespace text_stamp_test
