// The caption band under an image and the side-by-side tiling of images.
#include <gtest/gtest.h>

#include <memory>

#include "imaging/image.h"
#include "imaging/image_caption.h"
#include "imaging/image_tiling.h"
#include "test_images.h"
#include "utility/colour_helpers.h"

namespace image_caption_tiling_test {

// Gives a 24-bit image of one colour, so that a pixel found later in a composite tells which
// source it came from.
std::unique_ptr<COIPImage> Filled(DWORD width, DWORD height, BYTE red, BYTE green, BYTE blue)
{
    auto image = std::make_unique<COIPImage>();
    EXPECT_TRUE(image->Create(width, height, 24));
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->SetPixelRGB(x, y, red, green, blue);
    return image;
}

// Coordinates count from the top-left of the image. A failed read fails the test and returns a
// black pixel, so the caller's comparisons still run on defined values.
RGBQUAD At(const COIPImage& image, DWORD x, DWORD y)
{
    RGBQUAD pixel{};
    EXPECT_TRUE(image.GetPixelColor(x, y, &pixel));
    return pixel;
}

bool IsWhite(const RGBQUAD& p)
{
    return p.rgbRed == 255 && p.rgbGreen == 255 && p.rgbBlue == 255;
}

// GoogleTest builds a new fixture for each test, so a text colour or format set in one does not
// reach the next. The caption member is constructed before SetUp runs, and so before
// EnsureApplication.
struct CaptionTest : ::testing::Test {
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
    COIPImageCaption caption;
};

TEST_F(CaptionTest, TheBandFontGrowsWithTheImageFromAMinimumOf14Pixels)
{
    struct Case {
        DWORD height;
        LONG fontHeight;
    };
    // The sizes fit one fortieth of the image height: 2000 / 40 = 50, while 400 / 40 = 10 and 100
    // / 40 = 2 are raised to 14.
    for (const Case& c : {Case{400, 14}, Case{2000, 50}, Case{100, 14}}) {
        auto image = Filled(300, c.height, 10, 20, 30);
        caption.TakeImageMetrics(image.get());
        // MeasureText fills this record with the font it chose and returns the height of the text.
        LOGFONT font{};
        EXPECT_GT(caption.MeasureText(&font, "Patient"), 0) << c.height;
        EXPECT_EQ(font.lfHeight, c.fontHeight) << c.height;
        EXPECT_EQ(font.lfWeight, 0);
        EXPECT_STREQ(font.lfFaceName, "MS Shell Dlg");
    }
    // A null image resets the stored size to zero, so the metrics of the last image do not linger.
    caption.TakeImageMetrics(nullptr);
    EXPECT_EQ(caption.imageWidth, 0u);
    EXPECT_EQ(caption.imageHeight, 0u);
}

TEST_F(CaptionTest, AWrappedTextAddsItsLinesAndAWhiteGapBelowThePicture)
{
    auto image = Filled(60, 40, 0, 0, 200);
    caption.TakeImageMetrics(image.get());
    LOGFONT font{};
    // The line height depends on the installed fonts, so it is measured here and the expectations
    // below are written in terms of it.
    const int line = caption.MeasureText(&font, "WWWWWWW");
    ASSERT_GT(line, 0);
    // Each word is wider than the image: one line each.
    const char* text = "WWWWWWW WWWWWWW WWWWWWW";
    ASSERT_EQ(caption.MeasureText(&font, text), 3 * line);

    std::unique_ptr<COIPImage> captioned(caption.AddCaption(image.get(), text, nullptr));
    ASSERT_TRUE(captioned);
    EXPECT_EQ(captioned->GetWidth(), 60u);
    // The height is made of 40 picture rows, three text lines and a gap of 3 rows. The gap is
    // therefore rows 40 to 42, and the band starts at row 43.
    EXPECT_EQ(captioned->GetHeight(), 40u + 3u * static_cast<DWORD>(line) + 3u);
    EXPECT_EQ(captioned->GetBitsPerPixel(), 24u);
    // The picture stays on top, unchanged.
    for (DWORD y : {0u, 20u, 39u})
        EXPECT_EQ(At(*captioned, 30, y).rgbBlue, 200) << y;
    // The gap is white, and the band holds dark text on white.
    for (DWORD y = 40; y < 43; ++y)
        for (DWORD x = 0; x < 60; ++x)
            ASSERT_TRUE(IsWhite(At(*captioned, x, y))) << x << "," << y;
    // Counting starts below the gap because the picture's own colour has red 0 and would count as
    // dark. The limit of 20 is loose, since the exact number of dark pixels depends on how the
    // glyphs are rendered.
    int dark = 0;
    for (DWORD y = 43; y < captioned->GetHeight(); ++y)
        for (DWORD x = 0; x < 60; ++x)
            dark += At(*captioned, x, y).rgbRed < 100 ? 1 : 0;
    EXPECT_GT(dark, 20);
}

TEST_F(CaptionTest, EmptyTextGivesACopyAndNullGivesNull)
{
    auto image = oip_test::NoiseImage(33, 21, 8);
    std::unique_ptr<COIPImage> copy(caption.AddCaption(image.get(), "", nullptr));
    ASSERT_TRUE(copy);
    // The result must be a separate object even when there is nothing to add: both unique_ptrs
    // delete what they hold.
    EXPECT_NE(copy.get(), image.get());
    EXPECT_TRUE(oip_test::SamePicture(*copy, *image));
    EXPECT_EQ(caption.AddCaption(nullptr, "text", nullptr), nullptr);
}

TEST_F(CaptionTest, TheTextColourAndAlignmentApply)
{
    auto image = Filled(400, 40, 255, 255, 255);
    caption.textColor = RGB(255, 0, 0);
    caption.format = DT_RIGHT;
    std::unique_ptr<COIPImage> captioned(caption.AddCaption(image.get(), "iii", nullptr));
    ASSERT_TRUE(captioned);
    int red = 0;
    // Starts at the image width, 400, so with no red pixel at all the check for more than 300
    // would pass. The count of red pixels is checked first for that reason.
    DWORD leftmost = captioned->GetWidth();
    for (DWORD y = 43; y < captioned->GetHeight(); ++y)
        for (DWORD x = 0; x < captioned->GetWidth(); ++x) {
            const RGBQUAD p = At(*captioned, x, y);
            // White has red 255 too, so the low green is what tells text from background. The
            // ranges leave room for softened glyph edges.
            if (p.rgbRed > 200 && p.rgbGreen < 100) {
                ++red;
                leftmost = std::min(leftmost, x);
            }
        }
    EXPECT_GT(red, 0);
    EXPECT_GT(leftmost, 300u);  // right-aligned
}

struct TilingTest : ::testing::Test {
    void SetUp() override { qm::platform::ui::EnsureApplication(); }
};

TEST_F(TilingTest, ImagesSideBySideComposeIntoTheirHalves)
{
    COIPImageTiling tiling;
    // release() hands the image to the tiling, which answers with the entry's index. A null image
    // gets -1 and no entry, so the size below covers two images.
    EXPECT_EQ(tiling.Add(Filled(100, 50, 255, 0, 0).release(), 0, 0), 0);
    EXPECT_EQ(tiling.Add(Filled(100, 50, 0, 0, 255).release(), 100, 0), 1);
    EXPECT_EQ(tiling.Add(nullptr, 0, 0), -1);
    EXPECT_EQ(tiling.GetSize().cx, 200);
    EXPECT_EQ(tiling.GetSize().cy, 50);

    std::unique_ptr<COIPImage> composite(tiling.Compose(FALSE));
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->GetWidth(), 200u);
    EXPECT_EQ(composite->GetHeight(), 50u);
    EXPECT_EQ(composite->GetBitsPerPixel(), 24u);
    // Columns 99 and 100 are the two sides of the seam, where an offset wrong by one pixel would
    // show.
    for (DWORD x : {0u, 50u, 99u}) {
        EXPECT_EQ(At(*composite, x, 25).rgbRed, 255) << x;
        EXPECT_EQ(At(*composite, x, 25).rgbBlue, 0) << x;
    }
    for (DWORD x : {100u, 150u, 199u}) {
        EXPECT_EQ(At(*composite, x, 0).rgbBlue, 255) << x;
        EXPECT_EQ(At(*composite, x, 49).rgbRed, 0) << x;
    }
}

TEST_F(TilingTest, GreyModeGivesAGreyImageAndMakesGreyCopiesOnce)
{
    COIPImageTiling tiling;
    tiling.Add(Filled(100, 50, 255, 0, 0).release(), 0, 0);
    auto grey = oip_test::NoiseImage(100, 50, 8);
    // Kept because release() empties the unique_ptr. The pointer stays usable only as long as the
    // tiling holds the image.
    COIPImage* greyImage = grey.get();
    tiling.Add(grey.release(), 100, 0);

    std::unique_ptr<COIPImage> composite(tiling.Compose(TRUE));
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->GetBitsPerPixel(), 8u);
    EXPECT_TRUE(composite->HasGrayscalePalette());
    const RGBQUAD left = At(*composite, 10, 10);
    EXPECT_EQ(left.rgbRed, left.rgbBlue);
    // The colour half must go through the same grey formula as the rest of the library, not merely
    // come out with equal channels.
    EXPECT_EQ(left.rgbRed, OSPGrayOfColor(RGB(255, 0, 0)));
    RGBQUAD source{};
    ASSERT_TRUE(greyImage->GetPixelColor(37, 13, &source));
    // The second image starts at column 100, so composite column 137 shows its column 37. One grey
    // level of difference is allowed.
    EXPECT_NEAR(At(*composite, 137, 13).rgbRed, source.rgbRed, 1);

    // An image already grey is its own grey copy; the colour one is kept.
    EXPECT_EQ(tiling.GetEntry(1)->grayCopy, greyImage);
    const COIPImage* madeOnce = tiling.GetEntry(0)->grayCopy;
    ASSERT_NE(madeOnce, nullptr);
    std::unique_ptr<COIPImage> again(tiling.Compose(TRUE));
    // The same pointer after a second Compose shows that the grey copy is kept with its entry
    // instead of being made for every call.
    EXPECT_EQ(tiling.GetEntry(0)->grayCopy, madeOnce);
}

TEST_F(TilingTest, BoundsStartAtTheUnionsCornerAndLaterEntriesPaintOver)
{
    COIPImageTiling tiling;
    EXPECT_EQ(tiling.Compose(FALSE), nullptr);  // nothing to compose
    const RECT none = tiling.GetBounds();
    // The OR is zero only if all four fields are zero.
    EXPECT_EQ(none.left | none.top | none.right | none.bottom, 0);

    tiling.Add(Filled(40, 40, 0, 255, 0).release(), 10, 20);
    tiling.Add(Filled(40, 40, 0, 0, 255).release(), 30, 40);
    const RECT bounds = tiling.GetBounds();
    // The squares cover (10, 20) to (50, 60) and (30, 40) to (70, 80). Right and bottom are
    // exclusive, so the composite is 60 × 60.
    EXPECT_EQ(CRect(bounds), CRect(10, 20, 70, 80));
    tiling.SetBackgroundColor(RGB(1, 2, 3));
    std::unique_ptr<COIPImage> composite(tiling.Compose(FALSE));
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->GetWidth(), 60u);
    // Composite coordinates start at the bounds' corner: (5, 5) is (15, 25) in the tiling and lies
    // in the green square only. (30, 30) is (40, 50), inside both, and (55, 5) is (65, 25), inside
    // neither.
    EXPECT_EQ(At(*composite, 5, 5).rgbGreen, 255);
    EXPECT_EQ(At(*composite, 30, 30).rgbBlue, 255);  // the overlap takes the later one
    const RGBQUAD corner = At(*composite, 55, 5);   // outside both: the background
    EXPECT_EQ(corner.rgbRed, 1);
    EXPECT_EQ(corner.rgbGreen, 2);
    EXPECT_EQ(corner.rgbBlue, 3);
}

}  // namespace image_caption_tiling_test
