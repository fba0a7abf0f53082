// The operations' numeric rules as tables of cases, and their results
// against OpenCV and ImageMagick on fixtures made at test time.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/bmp_file.h"
#include "imaging/image16.h"
#include "operation_table.h"
#include "peer_tools.h"
#include "test_images.h"
#include "testsupport/isolated_folders.h"

namespace operations_values_test {

using namespace oip_test;

// A one-row (or given) grey picture of the values, left to right.
std::unique_ptr<COIPImage> GreyRow(const std::vector<int>& values, DWORD height = 1)
{
    auto image = std::make_unique<COIPImage>();
    // With this palette an index equals its grey level, so the tests can write and read levels as
    // plain indexes.
    image->SetPalette(256, GreyPalette());
    // EXPECT_TRUE and not ASSERT_TRUE: the latter returns without a value, which does not compile
    // in a function that returns one.
    EXPECT_TRUE(image->Create(DWORD(values.size()), height, 8));
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < values.size(); ++x)
            image->SetPixelIndex(x, y, BYTE(values[x]));
    return image;
}

// Reads palette indexes, not colours, so it suits 8-bit pictures; for those of GreyRow the indexes
// are the grey levels.
std::vector<int> RowOf(const COIPImage& image, DWORD y = 0)
{
    std::vector<int> values;
    for (DWORD x = 0; x < image.GetWidth(); ++x) {
        BYTE v = 0;
        image.GetPixelIndex(x, y, &v);
        values.push_back(v);
    }
    return values;
}

// One row of grey levels, the operation to run on it and the row it must give. The whole rows are
// compared, so a wrong result width fails too, as in "halve by area", where four values become
// two.
struct ValueCase {
    const char* name;
    std::vector<int> input;
    std::function<COIPImage*(const COIPImage*)> run;
    std::vector<int> expected;
};

TEST(OperationsValuesTest, NumericRulesOfTheToneGeometryAndReliefOperations)
{
    // Several cases pin the ends of a parameter's range: lighten 250 acts as 100, darken 0 acts as
    // 1, and a gamma of 0 gives back a copy. In "levels" 50 to 100 spreads over 0 to 128 and 100
    // to 200 over 128 to 255, so 75, halfway up the lower part, becomes 64, and 30, below the low
    // point, becomes 0. "Equalize halves" maps a level by its cumulated share: two of four pixels
    // give 127.5, rounded to 128.
    const std::vector<ValueCase> cases = {
        {"brightness 100", {0, 77, 255}, [](auto i) { return OIPBrightnessContrast(i, 100, 0, kOIPNoKeyColor, nullptr); },
         {255, 255, 255}},
        {"brightness -100", {0, 77, 255}, [](auto i) { return OIPBrightnessContrast(i, -100, 0, kOIPNoKeyColor, nullptr); },
         {0, 0, 0}},
        {"contrast 100", {64, 128, 192}, [](auto i) { return OIPBrightnessContrast(i, 0, 100, kOIPNoKeyColor, nullptr); },
         {0, 128, 255}},
        {"brightness and contrast 0", {3, 200}, [](auto i) { return OIPBrightnessContrast(i, 0, 0, kOIPNoKeyColor, nullptr); },
         {3, 200}},
        {"gamma 2", {64, 0, 255}, [](auto i) { return OIPGamma(i, 2, 2, 2, kOIPNoKeyColor, nullptr); }, {127, 0, 255}},
        {"gamma 1", {64, 9}, [](auto i) { return OIPGamma(i, 1, 1, 1, kOIPNoKeyColor, nullptr); }, {64, 9}},
        {"gamma 0 leaves a copy", {64, 9}, [](auto i) { return OIPGamma(i, 0, 1, 1, kOIPNoKeyColor, nullptr); }, {64, 9}},
        {"levels", {50, 75, 100, 150, 200, 30}, [](auto i) { return OIPLevels(i, 50, 100, 200, nullptr); },
         {0, 64, 128, 192, 255, 0}},
        {"emboss uniform", {90, 90, 90}, [](auto i) { return OIPEmboss(i, 135, 45, 0.85, nullptr); }, {181, 181, 181}},
        {"emboss step up", {0, 0, 255}, [](auto i) { return OIPEmboss(i, 135, 45, 0.85, nullptr); }, {181, 174, 174}},
        {"emboss step down", {255, 0, 0}, [](auto i) { return OIPEmboss(i, 135, 45, 0.85, nullptr); }, {0, 0, 181}},
        {"emboss from overhead", {7, 7}, [](auto i) { return OIPEmboss(i, -45, 120, 2, nullptr); }, {255, 255}},
        {"emboss flat light", {7, 7}, [](auto i) { return OIPEmboss(i, 720, 0, 0.5, nullptr); }, {0, 0}},
        {"dynamic lighten 50", {0, 1, 127, 255}, [](auto i) { return OIPDynamicLighten(i, 50, nullptr); },
         {0, 32, 223, 255}},
        {"dynamic lighten 100", {0}, [](auto i) { return OIPDynamicLighten(i, 100, nullptr); }, {75}},
        {"dynamic lighten above 100", {0}, [](auto i) { return OIPDynamicLighten(i, 250, nullptr); }, {75}},
        {"dynamic darken 50", {223, 127, 255}, [](auto i) { return OIPDynamicDarken(i, 50, nullptr); },
         {127, 15, 255}},
        {"dynamic darken 1", {0}, [](auto i) { return OIPDynamicDarken(i, 1, nullptr); }, {49}},
        {"dynamic darken 0 as 1", {0}, [](auto i) { return OIPDynamicDarken(i, 0, nullptr); }, {49}},
        {"equalize one level", {40, 40, 40}, [](auto i) { return OIPEqualize(i, nullptr, nullptr); }, {255, 255, 255}},
        {"equalize halves", {0, 255, 0, 255}, [](auto i) { return OIPEqualize(i, nullptr, nullptr); },
         {128, 255, 128, 255}},
        {"normalize 50 to 150", {50, 100, 150}, [](auto i) { return OIPNormalize(i, nullptr, nullptr); }, {0, 127, 255}},
        {"normalize one level", {9, 9}, [](auto i) { return OIPNormalize(i, nullptr, nullptr); }, {0, 0}},
        {"halve by area", {0, 100, 200, 255}, [](auto i) { return OIPResize(i, 0.5, kOIPNoColor, nullptr); }, {50, 228}},
        {"double by interpolation", {10, 20}, [](auto i) { return OIPResize(i, 2, kOIPNoColor, nullptr); },
         {10, 15, 20, 20}},
        {"fast noise keeps edges", {0, 255, 0}, [](auto i) { return OIPFastNoiseRemoval(i, nullptr); }, {0, 255, 0}},
    };
    for (const ValueCase& c : cases) {
        auto image = GreyRow(c.input);
        std::unique_ptr<COIPImage> result(c.run(image.get()));
        // A null result ends the whole test, cases after it included, because the next line
        // dereferences it. A wrong row only marks its own case as failed.
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(RowOf(*result), c.expected) << c.name;
    }
    // The value function keeps fractions, and clamps to 255 even when brightness and contrast are
    // both 0.
    EXPECT_DOUBLE_EQ(OIPBrightnessContrastValue(12.5, 0, 0), 12.5);
    EXPECT_DOUBLE_EQ(OIPBrightnessContrastValue(300, 0, 0), 255);
    EXPECT_EQ(OIPLevelsValue(250, 50, 200, 100), 128u);  // mid at or above high
}

TEST(OperationsValuesTest, AdaptiveNormalizationSizesAndRotationSizes)
{
    // A thousand pixels, a hundred of each level from 10 to 19, so index 500 is the first pixel of
    // level 15.
    std::vector<int> tenLevels;
    for (int level = 10; level <= 19; ++level)
        tenLevels.insert(tenLevels.end(), 100, level);
    auto levels = GreyRow(tenLevels);
    // Two percent is 20 pixels at each end, fewer than the 100 of the outermost levels, so the
    // stretch runs from 10 to 19. Level 15 becomes 5 / 9 × 255 = 141.67, kept as 141.
    std::unique_ptr<COIPImage> stretched(OIPNormalizeAdaptive(levels.get(), 0.02, 0.02, nullptr, nullptr));
    ASSERT_TRUE(stretched);
    const auto values = RowOf(*stretched);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[500], 141);
    EXPECT_EQ(values[999], 255);
    auto ends = GreyRow({0, 255, 9, 9});
    std::unique_ptr<COIPImage> same(OIPAutoBrightnessContrast(ends.get(), nullptr));
    EXPECT_EQ(RowOf(*same), (std::vector<int>{0, 255, 9, 9}));  // one counted level: a copy

    COIPImage wide;
    ASSERT_TRUE(wide.Create(100, 50, 24));
    // The result grows to hold the turned picture. At 45 degrees both sides are (100 + 50) ×
    // 0.7071 = 106.07, hence 106; a quarter turn either way swaps the sides; 0 and 360 keep them.
    const struct {
        double angle;
        DWORD width;
        DWORD height;
    } turns[] = {{90, 50, 100}, {45, 106, 106}, {-90, 50, 100}, {360, 100, 50}, {0, 100, 50}};
    for (const auto& turn : turns) {
        std::unique_ptr<COIPImage> turned(OIPRotateCustom(&wide, turn.angle, false, true, false, kOIPNoColor, false, nullptr));
        ASSERT_TRUE(turned);
        EXPECT_EQ(turned->GetWidth(), turn.width) << turn.angle;
        EXPECT_EQ(turned->GetHeight(), turn.height) << turn.angle;
    }
    COIPImage big;
    ASSERT_TRUE(big.Create(1000, 800, 8));
    big.SetPalette(256, GreyPalette());
    double scale = 0;
    // The smaller ratio decides: 200 / 1000 is 0.2 and 150 / 800 is 0.1875, so 0.1875 is used. The
    // width 187.5 is rounded to 188, and the height comes to exactly 150.
    const SIZE fit = OIPCalculateFitSize(&big, 200, 150, &scale);
    EXPECT_DOUBLE_EQ(scale, 0.1875);
    EXPECT_EQ(fit.cx, 188);
    EXPECT_EQ(fit.cy, 150);
    std::unique_ptr<COIPImage> fitted(OIPResizeToFit(&big, 200, 150, nullptr));
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->GetWidth(), 188u);
    EXPECT_EQ(fitted->GetHeight(), 150u);
    // 1000 × 0.0001 is a tenth of a pixel; a side never shrinks below one pixel. A factor of 0, by
    // contrast, is refused with null.
    std::unique_ptr<COIPImage> tiny(OIPResize(&big, 0.0001, kOIPNoColor, nullptr));
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->GetWidth(), 1u);
    EXPECT_EQ(OIPResize(&big, 0, kOIPNoColor, nullptr), nullptr);
}

TEST(OperationsValuesTest, KernelBuildersAndConvolutionEdgeCases)
{
    // A default kernel is usable at once: 3 wide, centre weight 1 and scale 1.
    COIPKernel kernel;
    EXPECT_EQ(kernel.width, 3u);
    EXPECT_DOUBLE_EQ(kernel.scale, 1.0);
    EXPECT_DOUBLE_EQ(kernel.Weight(1, 1), 1.0);
    // Sizes are raised to an odd number so that a centre exists: 0 becomes 1, 4 becomes 5 and 2
    // becomes 3. The half width of 5 is 2, the number of columns on either side of the centre.
    ASSERT_TRUE(kernel.Create(0, 0));
    EXPECT_EQ(kernel.width, 1u);
    ASSERT_TRUE(kernel.Create(4, 2));
    EXPECT_EQ(kernel.width, 5u);
    EXPECT_EQ(kernel.height, 3u);
    EXPECT_EQ(kernel.halfWidth, 2u);
    // The centre weighs 5.5 and the eight neighbours 0.5 each, 9.5 in all. The scale is the
    // inverse of that sum, so a uniform area keeps its level.
    ASSERT_TRUE(kernel.SetSmooth(3, 50));
    EXPECT_DOUBLE_EQ(kernel.Weight(1, 1), 5.5);
    EXPECT_DOUBLE_EQ(kernel.Weight(0, 2), 0.5);
    EXPECT_NEAR(kernel.scale, 1 / 9.5, 1e-12);
    // The scale 0.14645 is 1 / 6.8284, and 6.8284 is half the centre weight.
    ASSERT_TRUE(kernel.SetSharpen(3, 0));
    EXPECT_NEAR(kernel.Weight(1, 1), 13.657, 1e-3);
    EXPECT_NEAR(kernel.scale, 0.14645, 1e-5);
    // Strength 100 is the limit where the scale reaches 0; the builder still reports success.
    ASSERT_TRUE(kernel.SetSharpen(3, 100));
    EXPECT_DOUBLE_EQ(kernel.scale, 0);
    // A neighbour weighs minus one over its distance: -1 beside the centre and -1 / √2 = -0.7071
    // at the corners. The centre balances them with 4 + 4 × 0.7071 = 6.8284, so the weights sum to
    // 0.
    ASSERT_TRUE(kernel.SetLaplace(3, 3, 0));
    EXPECT_DOUBLE_EQ(kernel.Weight(0, 1), -1);
    EXPECT_NEAR(kernel.Weight(0, 0), -0.7071, 1e-4);
    EXPECT_NEAR(kernel.Weight(1, 1), 6.8284, 1e-4);
    // Weights are tested times the scale, since only the product matters to a convolution. One
    // centre, four sides and four corners add up to 0.1196 + 0.4524 + 0.4280 = 1.
    ASSERT_TRUE(kernel.SetGaussian(3));
    EXPECT_NEAR(kernel.Weight(1, 1) * kernel.scale, 0.1196, 1e-4);
    EXPECT_NEAR(kernel.Weight(0, 1) * kernel.scale, 0.1131, 1e-4);
    EXPECT_NEAR(kernel.Weight(0, 0) * kernel.scale, 0.1070, 1e-4);
    // An even size is stored in the next odd one: the kernel is 5 wide, and the zeros checked
    // below lie in its last column and its last row.
    ASSERT_TRUE(kernel.SetGaussian(4));
    EXPECT_EQ(kernel.width, 5u);
    EXPECT_DOUBLE_EQ(kernel.Weight(4, 2), 0);
    EXPECT_DOUBLE_EQ(kernel.Weight(2, 4), 0);
    COIPKernel single;
    ASSERT_TRUE(single.Create(1, 1));
    // The only cell lies at distance 0, where an inverse distance has no value; the weight is set
    // to 0 instead.
    single.FillInverseDistance(3);
    EXPECT_DOUBLE_EQ(single.Weight(0, 0), 0);

    auto image = NoiseImage(9, 7, 24);
    COIPKernel identity;
    // A single weight of 1 must reproduce the picture exactly, noise included.
    identity.SetIdentity(1);
    std::unique_ptr<COIPImage> copy(OIPConvolve(image.get(), &identity, nullptr));
    EXPECT_TRUE(SamePicture(*copy, *image));
    // Without a kernel the Laplace edge gives back an equal picture, whereas OIPConvolve answers a
    // null kernel with null, as checked below.
    std::unique_ptr<COIPImage> edged(OIPLaplaceEdge(image.get(), nullptr, nullptr));
    EXPECT_TRUE(SamePicture(*edged, *image));
    // An amount of 0 adds nothing of the sharpening, so the result must equal the source whatever
    // the window size.
    std::unique_ptr<COIPImage> unsharp(OIPUnsharpMask(image.get(), 0.0, 5, 5, nullptr));
    EXPECT_TRUE(SamePicture(*unsharp, *image));
    COIPKernel empty;
    empty.Free();
    EXPECT_EQ(OIPConvolve(image.get(), &empty, nullptr), nullptr);
    EXPECT_EQ(OIPConvolve(image.get(), nullptr, nullptr), nullptr);
    // Rows and columns but no weights: refused by both.
    empty.width = empty.height = 3;
    EXPECT_EQ(OIPLaplaceEdge(image.get(), &empty, nullptr), nullptr);
    EXPECT_EQ(OIPMedian(image.get(), &empty, nullptr), nullptr);
    // Sets the sizes back to zero, so that they agree with the absent weights by the time the
    // kernel is destroyed.
    empty.width = empty.height = 0;

    // Box average of a 2 × 2 picture: each corner sees its own pixel four times.
    auto square = GreyRow({0, 90}, 2);
    square->SetPixelIndex(0, 1, 30);
    square->SetPixelIndex(1, 1, 60);
    COIPKernel box;
    box.Create(3, 3);
    box.Fill(1.0);
    // Nine weights of 1 need this factor to make a mean rather than a sum.
    box.scale = 1.0 / 9;
    std::unique_ptr<COIPImage> averaged(OIPConvolve(square.get(), &box, nullptr));
    // The sums are 300 and 510. Integer division gives 33 and 56, so the convolution is expected
    // to drop the fraction of 56.67 rather than round it.
    EXPECT_EQ(RowOf(*averaged, 0), (std::vector<int>{(0 * 4 + 90 * 2 + 30 * 2 + 60) / 9, (0 * 2 + 90 * 4 + 30 + 60 * 2) / 9}));

    // Noise filters: a single bright pixel goes, a uniform picture stays.
    auto spot = GreyRow(std::vector<int>(7, 20), 7);
    spot->SetPixelIndex(3, 3, 250);
    // The unary plus turns each lambda into a plain function pointer. Without it the three would
    // have different types and could not share one list.
    for (auto* op : {+[](const COIPImage* i) { return OIPMedian(i, &Window3(), nullptr); },
                     +[](const COIPImage* i) { return OIPDespeckle(i, &Window3(), nullptr); },
                     +[](const COIPImage* i) { return OIPFastNoiseRemoval(i, nullptr); }}) {
        std::unique_ptr<COIPImage> cleaned(op(spot.get()));
        ASSERT_TRUE(cleaned);
        EXPECT_EQ(RowOf(*cleaned, 3)[3], 20);
    }
    // A vertical line in the first column survives the 3 × 3 median (the
    // repeated border makes it 6 of 9), one inside does not.
    auto lines = GreyRow({200, 0, 0, 200, 0, 0}, 5);
    std::unique_ptr<COIPImage> median(OIPMedian(lines.get(), &Window3(), nullptr));
    EXPECT_EQ(RowOf(*median, 2), (std::vector<int>{200, 0, 0, 0, 0, 0}));
    // The despeckle band: 100 among 90 … 110 stays.
    COIPSampleWindow window;
    for (int v : {90, 95, 98, 99, 100, 101, 102, 105, 110})
        window.Append(v);
    EXPECT_TRUE(window.IsWithinCentralBand(100, 0.5));
    EXPECT_FALSE(window.IsWithinCentralBand(250, 0.5));
    // All three start at the largest value, so the first numbers offered displace them. Of 9, 3,
    // 7, 1 and 5 the three smallest are 1, 3 and 5, and c holds the largest of these.
    uint32_t a = 0xFFFFFFFF, b = 0xFFFFFFFF, c = 0xFFFFFFFF;
    for (uint32_t v : {9u, 3u, 7u, 1u, 5u})
        OIPKeepThreeSmallest(v, a, b, c);
    EXPECT_EQ(c, 5u);  // the median of the five
}

TEST(OperationsValuesTest, PastingCroppingAndTrimming)
{
    // Three rows of 1 to 5, and a 2 × 2 source whose columns are 9 and 8. Each paste below works
    // on a different row, so earlier results do not disturb later ones.
    auto destination = GreyRow({1, 2, 3, 4, 5}, 3);
    auto source = GreyRow({9, 8}, 2);
    // At column -1 the source's 9 is cut off and only 8 lands, in column 0. Its second row would
    // fall on row 3, below the picture, and is dropped.
    ASSERT_TRUE(OIPPasteImage(source.get(), destination.get(), -1, 2, kOIPNoColor, nullptr));
    EXPECT_EQ(RowOf(*destination, 2), (std::vector<int>{8, 2, 3, 4, 5}));
    // Cut at the right edge too: only the pixel that lands inside is copied.
    ASSERT_TRUE(OIPPasteImage(source.get(), destination.get(), 4, 1, kOIPNoColor, nullptr));
    EXPECT_EQ(RowOf(*destination, 1), (std::vector<int>{1, 2, 3, 4, 9}));
    Reported().clear();
    // Lies wholly outside: this counts as success, but no row is processed and so no progress is
    // reported.
    EXPECT_TRUE(OIPPasteImage(source.get(), destination.get(), 9, 9, kOIPNoColor, Record));
    EXPECT_TRUE(Reported().empty());
    // The transparent colour is the destination palette's nearest index.
    ASSERT_TRUE(OIPPasteImage(source.get(), destination.get(), 0, 0, RGB(9, 9, 9), nullptr));
    EXPECT_EQ(RowOf(*destination, 0), (std::vector<int>{1, 8, 3, 4, 5}));

    COIPImage stencil;
    ASSERT_TRUE(stencil.Create(2, 1, 1));
    // A cleared bit marks a pixel to change, a set bit leaves it alone. Pasted at column 1, the
    // cleared bit brightens column 1 to 255, and the set bit beside it keeps column 2 at 100.
    stencil.SetBit(0, 0, 0);
    auto grey = GreyRow({100, 100, 100});
    ASSERT_TRUE(OIPBrightenThroughMask(&stencil, grey.get(), 1, 0, 100, nullptr));
    EXPECT_EQ(RowOf(*grey), (std::vector<int>{100, 255, 100}));
    // Inverting twice restores the row, so the pair checks that both calls reach the same pixels.
    ASSERT_TRUE(OIPInvertThroughMask(&stencil, grey.get(), 0, 0, nullptr));
    ASSERT_TRUE(OIPInvertThroughMask(&stencil, grey.get(), 0, 0, nullptr));
    EXPECT_EQ(RowOf(*grey), (std::vector<int>{100, 255, 100}));
    // At column 2 the stencil's second column lies outside the three-pixel row and must be
    // ignored.
    ASSERT_TRUE(OIPBrightenThroughMask(&stencil, grey.get(), 2, 0, -50, nullptr));
    EXPECT_EQ(RowOf(*grey), (std::vector<int>{100, 255, 0}));  // 100 − 127, clamped
    auto colourPalette = NoiseImage(3, 3, 8);
    // Brightening shifts levels and so needs a grey palette; one coloured entry makes it refuse.
    // Inverting through the mask accepts the same picture.
    colourPalette->GetPalette()[5].rgbRed = 1;  // no longer grey
    EXPECT_FALSE(OIPBrightenThroughMask(&stencil, colourPalette.get(), 0, 0, 10, nullptr));
    EXPECT_TRUE(OIPInvertThroughMask(&stencil, colourPalette.get(), 0, 0, nullptr));

    auto picture = NoiseImage(30, 20, 24);
    // Equal left and right edges are refused, although the corners are otherwise inclusive: 0 to
    // 29 below is the full width of 30.
    EXPECT_EQ(OIPCrop(picture.get(), 10, 10, 10, 50, nullptr), nullptr);
    // Corners may come in any order and reach outside. They are sorted and clamped, so (25, 15) to
    // (3, -4) means the same as (3, 0) to (25, 15).
    std::unique_ptr<COIPImage> a(OIPCrop(picture.get(), 25, 15, 3, -4, nullptr));
    std::unique_ptr<COIPImage> b(OIPCrop(picture.get(), 3, 0, 25, 15, nullptr));
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(SamePicture(*a, *b));
    std::unique_ptr<COIPImage> whole(OIPCrop(picture.get(), 0, 0, 29, 19, nullptr));
    EXPECT_TRUE(SamePicture(*whole, *picture));

    COIPImage white;
    ASSERT_TRUE(white.Create(40, 30, 24));
    // Nothing differs from the background, so there is no content to crop to and the result is
    // null.
    EXPECT_EQ(OIPCropToContent(&white, 0, 0xFFFFFF, nullptr, nullptr), nullptr);
    white.SetPixelRGB(5, 7, 0, 0, 0);
    RECT cropped{};
    // A single pixel would give a rectangle with equal edges, so it is widened to two pixels:
    // columns 5 to 6 and rows 7 to 8.
    std::unique_ptr<COIPImage> dot(OIPCropToContent(&white, 0, 0xFFFFFF, &cropped, nullptr));
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->GetWidth(), 2u);
    EXPECT_EQ(cropped.left, 5);
    EXPECT_EQ(cropped.bottom, 8);
    // Each channel is now 5 away from white, which a tolerance of 10 treats as background.
    white.SetPixelRGB(5, 7, 250, 250, 250);
    EXPECT_EQ(OIPCropToContent(&white, 10, 0xFFFFFF, nullptr, nullptr), nullptr);  // within the tolerance
    // Back to pure white first: the next call has a tolerance of 0, and a leftover 250 would count
    // as content.
    white.SetPixelRGB(5, 7, 255, 255, 255);
    white.SetPixelRGB(39, 29, 0, 0, 0);
    std::unique_ptr<COIPImage> corner(OIPTrimColor(&white, 0, RGB(255, 255, 255), &cropped, nullptr));
    ASSERT_TRUE(corner);
    EXPECT_EQ(cropped.left, 38);  // widened to the left at the edge
    EXPECT_EQ(cropped.top, 28);

    // Adds 30 rows above and 30 below the 20 of the picture, 80 in all. The fill colour is then
    // read from row 10 of the new upper part.
    std::unique_ptr<COIPImage> taller(OIPExtendCanvas(picture.get(), 0, 30, 0, 30, RGB(1, 2, 3), kOIPNoColor, nullptr));
    ASSERT_TRUE(taller);
    EXPECT_EQ(taller->GetHeight(), 80u);
    RGBQUAD fill{};
    taller->GetPixelColor(4, 10, &fill);
    EXPECT_EQ(fill.rgbBlue, 3);
    // Rows 30 to 49 are where the original must sit unchanged.
    std::unique_ptr<COIPImage> middle(OIPCrop(taller.get(), 0, 30, 29, 49, nullptr));
    EXPECT_TRUE(SamePicture(*middle, *picture));
}

TEST(OperationsValuesTest, RotationsTurnAsStatedAndOneBitPicturesTheOtherWay)
{
    // 90 degrees on a 41 × 41 picture: result (x, y) takes source (y, 41 − x)
    // where that exists. For 8 and 24 bits y counts buffer rows (up on
    // screen: a counter-clockwise turn); for 1 bit it counts rows from the
    // top, so the same angle turns a 1-bit picture clockwise on screen.
    for (DWORD bits : {1u, 8u, 24u}) {
        auto image = NoiseImage(41, 41, bits, 1);
        std::unique_ptr<COIPImage> turned(
            OIPRotateCustom(image.get(), 90, false, false, false, kOIPNoColor, false, nullptr));
        ASSERT_TRUE(turned);
        // Ends both loops at the first difference, so a wrong turn reports one failure for each
        // depth and not hundreds. Column 0 is left out because it would need source row 41, which
        // does not exist.
        bool same = true;
        for (DWORD y = 0; y < 41 && same; ++y)
            for (DWORD x = 1; x < 41 && same; ++x) {
                if (bits == 1) {
                    same = turned->GetBit(x, y) == image->GetBit(y, 41 - x);
                } else {
                    const DWORD bytes = bits / 8;
                    same = std::memcmp(turned->GetBufferRow(y) + x * bytes, image->GetBufferRow(41 - x) + y * bytes,
                                       bytes) == 0;
                }
                EXPECT_TRUE(same) << bits << " bits at " << x << "," << y;
            }
        // Column 0 falls outside the source: black, or a set bit for 1 bit.
        RGBQUAD outside{};
        turned->GetPixelColor(0, 20, &outside);
        EXPECT_EQ(outside.rgbRed, bits == 1 ? 255 : 0) << bits;
    }
    // A full turn must equal no turn at all, without resampling losses.
    auto image = NoiseImage(20, 10, 24);
    std::unique_ptr<COIPImage> same(OIPRotateCustom(image.get(), 360, false, false, false, kOIPNoColor, false, nullptr));
    EXPECT_TRUE(SamePicture(*same, *image));
    // After 30 degrees the corner of the result lies outside the turned source. No fill colour is
    // given, so it must be black.
    std::unique_ptr<COIPImage> corners(OIPRotateCustom(image.get(), 30, false, false, false, kOIPNoColor, false, nullptr));
    RGBQUAD black{};
    corners->GetPixelColor(0, 0, &black);
    EXPECT_EQ(black.rgbRed + black.rgbGreen + black.rgbBlue, 0);
    // The two calls differ only in the last argument, so a narrower result can come only from that
    // flag.
    std::unique_ptr<COIPImage> trimmed(OIPRotateCustom(image.get(), 30, false, true, true, RGB(1, 1, 1), true, nullptr));
    std::unique_ptr<COIPImage> untrimmed(OIPRotateCustom(image.get(), 30, false, true, true, RGB(1, 1, 1), false, nullptr));
    ASSERT_TRUE(trimmed && untrimmed);
    EXPECT_LE(trimmed->GetWidth(), untrimmed->GetWidth());

    auto palette = NoiseImage(5, 5, 8);
    // One coloured entry keeps the palette from being plain grey. Inverting such a picture changes
    // the palette and leaves the pixel indexes as they were, as the two comparisons check; 1024 is
    // 256 entries of 4 bytes.
    palette->GetPalette()[0].rgbRed = 9;
    std::unique_ptr<COIPImage> once(OIPInvert(palette.get(), nullptr));
    std::unique_ptr<COIPImage> twice(OIPInvert(once.get(), nullptr));
    EXPECT_EQ(std::memcmp(twice->GetPalette(), palette->GetPalette(), 1024), 0);
    EXPECT_EQ(std::memcmp(once->GetPixels(), palette->GetPixels(), palette->GetImageBytes()), 0);
    auto bits = NoiseImage(9, 3, 1);
    std::unique_ptr<COIPImage> inverted(OIPInvert(bits.get(), nullptr));
    // Nine pixels need two bytes, but a row is filled up to four, so byte 3 holds no pixel at all.
    EXPECT_EQ(inverted->GetBufferRow(0)[3], BYTE(~bits->GetBufferRow(0)[3]));  // padding too
}

// The largest difference of any sample between our picture and the file.
int LargestDifference(const COIPImage& ours, const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    Rgb theirs;
    // Samples of 8 bits differ by 255 at most, so 1000 fails every limit the callers set. An
    // unreadable file or a different size therefore shows up as a failed comparison.
    if (!ParseNetpbm(bytes, theirs) || theirs.width != int(ours.GetWidth()) || theirs.height != int(ours.GetHeight()))
        return 1000;
    // A grey file holds one sample for each pixel and a colour file three, which changes both the
    // offset and the number of channels compared. For grey the red value stands for all three.
    const bool grey = ours.GetBitsPerPixel() == 8;
    int largest = 0;
    for (DWORD y = 0; y < ours.GetHeight(); ++y)
        for (DWORD x = 0; x < ours.GetWidth(); ++x) {
            RGBQUAD colour{};
            ours.GetPixelColorUnchecked(x, y, &colour);
            const size_t at = (size_t(y) * ours.GetWidth() + x) * (grey ? 1 : 3);
            const int mine[3] = {colour.rgbRed, colour.rgbGreen, colour.rgbBlue};
            for (int c = 0; c < (grey ? 1 : 3); ++c)
                largest = std::max(largest, std::abs(mine[c] - int(theirs.samples[at + size_t(c)])));
        }
    return largest;
}

// Makes one grey and one colour picture, each as a file and as an image in memory, so that our
// operation and the outside tool start from the same pixels. GoogleTest creates the fixture afresh
// for each test, so the folder and the pictures are new each time.
class AgainstPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(RunCommand("/usr/bin/python3 -c 'import cv2'").status == 0, "python3-opencv");
        QM_REQUIRE_PEER(HaveProgram("convert"), "ImageMagick (convert)");
        // Smooth pictures with noise, grey and colour, made with ImageMagick.
        for (const char* kind : {"grey", "colour"}) {
            const std::string ppm = Path(std::string(kind) + ".pnm");
            const std::string extra = std::string(kind) == "grey" ? " -colorspace Gray -depth 8 pgm:" : " -depth 8 ppm:";
            // The pgm: or ppm: prefix sets the output format, as the extension .pnm leaves it open
            // between grey and colour.
            ASSERT_EQ(RunCommand("convert -size 64x48 plasma:fractal -seed 5 -attenuate 0.3 +noise Gaussian" + extra + ppm).status, 0);
            Rgb pixels;
            std::ifstream in(ppm, std::ios::binary);
            // The pixels are read back from the written file instead of being made a second time,
            // so noise cannot make the two copies differ.
            ASSERT_TRUE(ParseNetpbm(std::string(std::istreambuf_iterator<char>(in), {}), pixels));
            auto image = std::make_unique<COIPImage>();
            const bool grey = std::string(kind) == "grey";
            if (grey)
                image->SetPalette(256, GreyPalette());
            ASSERT_TRUE(image->Create(64, 48, grey ? 8 : 24));
            for (DWORD y = 0; y < 48; ++y)
                for (DWORD x = 0; x < 64; ++x) {
                    if (grey) {
                        image->SetPixelIndex(x, y, BYTE(pixels.samples[y * 64 + x]));
                    } else {
                        const unsigned* p = &pixels.samples[(y * 64 + x) * 3];
                        image->SetPixelRGB(x, y, BYTE(p[0]), BYTE(p[1]), BYTE(p[2]));
                    }
                }
            (grey ? greyImage : colourImage) = std::move(image);
            (grey ? greyPath : colourPath) = ppm;
        }
    }
    std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
    // Runs the script with the first word of the arguments as its operation and the rest after the
    // two paths: "median 3" becomes median, input, output, 3. The arguments must contain a space,
    // as otherwise the whole text would be passed twice. A failed command is reported, but the
    // path is still returned.
    std::string Reference(const std::string& arguments, const std::string& input, const std::string& name)
    {
        const std::string output = Path(name);
        const std::string script = std::string(QM_TEST_DATA_DIR) + "/cv_reference.py";
        EXPECT_EQ(RunCommand("/usr/bin/python3 " + script + " " + arguments.substr(0, arguments.find(' ')) + " " + input + " " +
                             output + " " + arguments.substr(arguments.find(' ') + 1))
                      .status,
                  0)
            << arguments;
        return output;
    }

    qm::test::TempFolder folder{"qm-ops"};
    std::unique_ptr<COIPImage> greyImage;
    std::unique_ptr<COIPImage> colourImage;
    std::string greyPath;
    std::string colourPath;
};

TEST_F(AgainstPeers, KernelsMediansAndAreaResizesMatchOpenCv)
{
    for (const COIPImage* image : {greyImage.get(), colourImage.get()}) {
        const std::string& input = image == greyImage.get() ? greyPath : colourPath;
        const std::string ext = image == greyImage.get() ? ".pgm" : ".ppm";
        for (const auto& [name, build] : std::vector<std::pair<std::string, std::function<void(COIPKernel&)>>>{
                 {"sharpen", [](COIPKernel& k) { k.SetSharpen(3, 50); }},
                 {"smooth", [](COIPKernel& k) { k.SetSmooth(3, 50); }}}) {
            // The nine weights go to the script already multiplied by the scale. They are joined
            // with commas and without spaces, so the shell keeps them as one argument.
            COIPKernel kernel;
            build(kernel);
            std::string weights;
            for (int i = 0; i < 9; ++i)
                weights += (i ? "," : "") + std::to_string(kernel.values[i] * kernel.scale);
            std::unique_ptr<COIPImage> ours(OIPConvolve(image, &kernel, nullptr));
            ASSERT_TRUE(ours);
            // One level of difference is allowed, since the two sides may round a weighted sum
            // differently.
            EXPECT_LE(LargestDifference(*ours, Reference("filter2d " + weights, input, name + ext)), 1) << name;
        }
        std::unique_ptr<COIPImage> median(OIPMedian(image, &Window3(), nullptr));
        // No difference is allowed here: a median picks an existing sample, so there is nothing to
        // round. This also requires the borders to be treated alike.
        EXPECT_EQ(LargestDifference(*median, Reference("median 3", input, "median" + ext)), 0);
        for (const double factor : {0.5, 0.25}) {
            std::unique_ptr<COIPImage> reduced(OIPResize(image, factor, kOIPNoColor, nullptr));
            ASSERT_TRUE(reduced);
            // The reference takes its size from our result, 32 × 24 and then 16 × 12, so only the
            // samples are compared. The first two digits also go into the file name and keep the
            // two outputs apart.
            const std::string size = std::to_string(reduced->GetWidth()) + " " + std::to_string(reduced->GetHeight());
            EXPECT_LE(LargestDifference(*reduced, Reference("area " + size, input, "area" + size.substr(0, 2) + ext)), 1)
                << factor;
        }
    }
}

TEST_F(AgainstPeers, CropsEqualImageMagicksCrop)
{
    for (const COIPImage* image : {greyImage.get(), colourImage.get()}) {
        const std::string& input = image == greyImage.get() ? greyPath : colourPath;
        const std::string output = Path(image == greyImage.get() ? "crop.pgm" : "crop.ppm");
        // 21 columns from 5 and 17 rows from 9 end at 25 and 25, the inclusive corner given to
        // OIPCrop below. The +repage option drops the offset that the cropped picture would
        // otherwise keep.
        ASSERT_EQ(RunCommand("convert " + input + " -crop 21x17+5+9 +repage " + output).status, 0);
        std::unique_ptr<COIPImage> ours(OIPCrop(image, 5, 9, 25, 25, nullptr));
        ASSERT_TRUE(ours);
        EXPECT_EQ(LargestDifference(*ours, output), 0);
    }
}

}  // namespace operations_values_test

namespace operations_values_test {

TEST(ResizeTest, SixteenBitImagesAndColourPalettesResample)
{
    COIPImage16Bit wide;
    ASSERT_TRUE(wide.Create(4, 1, 4, 12, 300, 300));
    const uint16_t row[4] = {0, 1000, 2000, 4000};
    std::memcpy(wide.GetRow(0), row, sizeof row);
    // Each result is the mean of two samples: (0 + 1000) / 2 = 500 and (2000 + 4000) / 2 = 3000.
    // The resolution shrinks with the pixels, from 300 to 150, so the printed size stays the same.
    std::unique_ptr<COIPImage16Bit> half(OIPResize16(&wide, 0.5, nullptr));
    ASSERT_TRUE(half);
    EXPECT_EQ(half->GetWidth(), 2u);
    EXPECT_EQ(half->GetRow(0)[0], 500);
    EXPECT_EQ(half->GetRow(0)[1], 3000);
    EXPECT_EQ(half->GetXResolution(), 150);
    COIPImage16Bit other;
    ASSERT_TRUE(other.Create(2, 1, 2, 16, 0, 0));
    EXPECT_FALSE(OIPResampleInto16(&wide, &other, nullptr));  // significant bits differ
    EXPECT_EQ(OIPResize16(&wide, 0, nullptr), nullptr);

    // A colour palette is rebuilt by colour reduction; progress reaches 1 first.
    auto* palette = new RGBQUAD[4]{{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}};
    COIPImage indexed;
    // RGBQUAD starts with blue, so the four entries are red, green, blue and black. The array is
    // handed to the picture and not deleted here.
    indexed.SetPalette(4, palette);
    ASSERT_TRUE(indexed.Create(8, 8, 8));
    // Fills four squares of 4 × 4 with one index each: (5, 1) gets 1, (2, 6) gets 2 and (7, 7)
    // gets 3.
    for (DWORD y = 0; y < 8; ++y)
        for (DWORD x = 0; x < 8; ++x)
            indexed.SetPixelIndex(x, y, BYTE((x / 4) + 2 * (y / 4)));
    Reported().clear();
    std::unique_ptr<COIPImage> same(OIPResize(&indexed, 1.0, kOIPNoColor, Record));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->GetPaletteCount(), 256u);
    EXPECT_DOUBLE_EQ(Reported().back(), 1.0);
    // Compares colours, not indexes, because the rebuilt palette may order its entries
    // differently. Only three bytes are compared, which leaves out the reserved fourth.
    for (DWORD y = 0; y < 8; ++y)
        for (DWORD x = 0; x < 8; ++x) {
            RGBQUAD a{};
            RGBQUAD b{};
            same->GetPixelColor(x, y, &a);
            indexed.GetPixelColor(x, y, &b);
            EXPECT_EQ(std::memcmp(&a, &b, 3), 0) << x << "," << y;
        }
    // A 1 × 1 picture enlarged nine times is nine by nine of its colour.
    COIPImage dot;
    ASSERT_TRUE(dot.Create(1, 1, 24));
    dot.SetPixelRGB(0, 0, 7, 8, 9);
    // A single pixel has no neighbours to interpolate with, so the far corner must still show its
    // colour unchanged.
    std::unique_ptr<COIPImage> nine(OIPResize(&dot, 9, kOIPNoColor, nullptr));
    ASSERT_TRUE(nine);
    RGBQUAD corner{};
    nine->GetPixelColor(8, 8, &corner);
    EXPECT_EQ(corner.rgbRed, 7);
    EXPECT_EQ(corner.rgbBlue, 9);
}

}  // namespace operations_values_test
