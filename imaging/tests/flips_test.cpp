/*
 * Runs the five flip and turn operations and compares their results pixel by pixel with coordinate
 * formulas held in a table. Noise images at 1, 8 and 24 bits serve as sources, and round trips
 * such as four quarter turns check the operations against themselves and each other. The remaining
 * tests cover progress reports, degenerate shapes and cancelling through the callback. Reports go
 * into the shared list behind Reported(), so the progress test clears it before an operation whose
 * reports it compares.
 */
#include "imaging/flips.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "imaging/image.h"
#include "test_images.h"

namespace flips_test {

using namespace oip_test;

using Operation = COIPImage* (*)(const COIPImage*, OSPPositionCallback);

// quarter marks the turns that exchange width and height, and the resolution pair with them.
// source maps backwards, from result to source, so a loop over the result checks each of its
// pixels exactly once.
struct Mapping {
    const char* name;
    Operation operation;
    bool quarter;
    // Source pixel (x, y) for result pixel (x', y') of a W × H source.
    std::function<void(DWORD W, DWORD H, DWORD xr, DWORD yr, DWORD& x, DWORD& y)> source;
};

// The result of a quarter turn is H wide and W high, so there xr runs to H - 1 and yr to W - 1.
// For rotate 90 the result's (0, 0) reads source (0, H - 1): the bottom-left corner moves to the
// top-left, which is clockwise.
const Mapping kMappings[] = {
    {"flip horizontal", OIPFlipHorizontal, false,
     [](DWORD W, DWORD, DWORD xr, DWORD yr, DWORD& x, DWORD& y) { x = W - 1 - xr, y = yr; }},
    {"flip vertical", OIPFlipVertical, false,
     [](DWORD, DWORD H, DWORD xr, DWORD yr, DWORD& x, DWORD& y) { x = xr, y = H - 1 - yr; }},
    {"rotate 90", OIPRotate90, true,
     [](DWORD, DWORD H, DWORD xr, DWORD yr, DWORD& x, DWORD& y) { x = yr, y = H - 1 - xr; }},
    {"rotate 180", OIPRotate180, false,
     [](DWORD W, DWORD H, DWORD xr, DWORD yr, DWORD& x, DWORD& y) { x = W - 1 - xr, y = H - 1 - yr; }},
    {"rotate 90 cc", OIPRotate90CounterClockwise, true,
     [](DWORD W, DWORD, DWORD xr, DWORD yr, DWORD& x, DWORD& y) { x = W - 1 - yr, y = xr; }},
};

TEST(FlipsTest, EveryOperationMovesEveryPixelWhereTheTableSaysAtEveryDepth)
{
    for (const Mapping& mapping : kMappings) {
        for (DWORD bits : {1u, 8u, 24u}) {
            // Odd sizes and a width past one parallel grain with a ragged last byte.
            const DWORD W = 203;
            // At 1 bit, 203 pixels fill 25 bytes and 3 bits of the next, so a row cannot be
            // mirrored by reversing whole bytes.
            const DWORD H = 7;
            auto source = NoiseImage(W, H, bits, bits);
            std::unique_ptr<COIPImage> result(mapping.operation(source.get(), nullptr));
            ASSERT_TRUE(result) << mapping.name;
            ASSERT_EQ(result->GetWidth(), mapping.quarter ? H : W);
            ASSERT_EQ(result->GetHeight(), mapping.quarter ? W : H);
            EXPECT_EQ(result->GetBitsPerPixel(), bits);
            EXPECT_EQ(result->GetName(), CString("noise"));
            // The noise source has 300 across and 150 down; a quarter turn must exchange them
            // along with the sides.
            EXPECT_EQ(result->GetXResolution(), mapping.quarter ? 150 : 300) << mapping.name;
            EXPECT_EQ(result->GetPaletteCount(), source->GetPaletteCount());
            // Clearing same ends both loops, so a broken operation reports its first wrong pixel
            // instead of one failure per pixel.
            bool same = true;
            for (DWORD yr = 0; yr < result->GetHeight() && same; ++yr)
                for (DWORD xr = 0; xr < result->GetWidth() && same; ++xr) {
                    DWORD x = 0;
                    DWORD y = 0;
                    mapping.source(W, H, xr, yr, x, y);
                    RGBQUAD a{};
                    RGBQUAD b{};
                    result->GetPixelColor(xr, yr, &a);
                    source->GetPixelColor(x, y, &b);
                    same = a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
                    EXPECT_TRUE(same) << mapping.name << " " << bits << " bits at " << xr << "," << yr;
                }
        }
    }
}

TEST(FlipsTest, ThreeByTwoTurnsClockwiseAndRoundTripsReturnTheSource)
{
    COIPImage small;
    ASSERT_TRUE(small.Create(3, 2, 8));
    small.SetPalette(256, GreyPalette());
    const BYTE values[2][3] = {{'a', 'b', 'c'}, {'d', 'e', 'f'}};
    for (DWORD y = 0; y < 2; ++y)
        for (DWORD x = 0; x < 3; ++x)
            small.SetPixelIndex(x, y, values[y][x]);
    std::unique_ptr<COIPImage> turned(OIPRotate90(&small, nullptr));
    ASSERT_TRUE(turned);
    // By the table's formula, result (0, 0) reads source x = 0, y = 2 - 1 - 0 = 1, which is 'd',
    // and result (1, 0) reads source (0, 0), which is 'a'.
    const BYTE expected[3][2] = {{'d', 'a'}, {'e', 'b'}, {'f', 'c'}};
    for (DWORD y = 0; y < 3; ++y)
        for (DWORD x = 0; x < 2; ++x) {
            BYTE index = 0;
            turned->GetPixelIndex(x, y, &index);
            EXPECT_EQ(index, expected[y][x]);
        }

    for (DWORD bits : {1u, 8u, 24u}) {
        auto source = NoiseImage(13, 9, bits);
        std::unique_ptr<COIPImage> a(OIPRotate90(source.get(), nullptr));
        std::unique_ptr<COIPImage> b(OIPRotate90CounterClockwise(a.get(), nullptr));
        EXPECT_TRUE(SamePicture(*b, *source));
        std::unique_ptr<COIPImage> c(OIPRotate180(source.get(), nullptr));
        std::unique_ptr<COIPImage> d(OIPRotate180(c.get(), nullptr));
        EXPECT_TRUE(SamePicture(*d, *source));
        std::unique_ptr<COIPImage> e(OIPFlipHorizontal(source.get(), nullptr));
        std::unique_ptr<COIPImage> f(OIPFlipHorizontal(e.get(), nullptr));
        EXPECT_TRUE(SamePicture(*f, *source));
        std::unique_ptr<COIPImage> g(OIPRotate90(source.get(), nullptr));
        // One turn is already done, so three more complete the circle. The argument is evaluated
        // first, so the new image is finished before reset deletes the one it was read from.
        for (int i = 0; i < 3; ++i)
            g.reset(OIPRotate90(g.get(), nullptr));
        EXPECT_TRUE(SamePicture(*g, *source));
    }
}

TEST(FlipsTest, ProgressPerRowAndTheDegenerateShapes)
{
    // A single column has nothing to exchange, but its four rows are still visited and row y
    // reports y / 4.
    auto column = NoiseImage(1, 4, 8);
    Reported().clear();
    std::unique_ptr<COIPImage> same(OIPFlipHorizontal(column.get(), Record));
    ASSERT_TRUE(same);
    EXPECT_TRUE(SamePicture(*same, *column));
    EXPECT_EQ(Reported(), (std::vector<double>{0, 0.25, 0.5, 0.75}));  // empty column range, rows still run

    // One row makes no pair to exchange, so nothing is reported, yet a full copy must still come
    // back.
    auto row = NoiseImage(5, 1, 24);
    Reported().clear();
    std::unique_ptr<COIPImage> copy(OIPFlipVertical(row.get(), Record));
    ASSERT_TRUE(copy);
    EXPECT_TRUE(SamePicture(*copy, *row));
    EXPECT_TRUE(Reported().empty());

    // Six rows make three pairs, and pair k reports 2k / 6. The doubles are compared exactly, so
    // the expected values are formed by the same division.
    auto tall = NoiseImage(3, 6, 1);
    Reported().clear();
    std::unique_ptr<COIPImage> flipped(OIPFlipVertical(tall.get(), Record));
    EXPECT_EQ(Reported(), (std::vector<double>{0, 2.0 / 6, 4.0 / 6}));

    COIPImage empty;
    COIPImage noPalette;
    ASSERT_TRUE(noPalette.Create(4, 4, 8));
    for (const Mapping& mapping : kMappings) {
        Reported().clear();
        EXPECT_EQ(mapping.operation(nullptr, Record), nullptr);
        EXPECT_EQ(mapping.operation(&empty, Record), nullptr);
        EXPECT_TRUE(Reported().empty());
    }
    EXPECT_EQ(OIPRotate90(&noPalette, nullptr), nullptr);  // 8 bits without palette: nothing to copy
}

TEST(FlipsTest, EscDuringARowGivesNullLeavesTheSourceAndClearsForTheNext)
{
    EscapeInjector escape;
    for (const Mapping& mapping : kMappings) {
        auto source = NoiseImage(70, 12, 24);
        auto before = std::unique_ptr<COIPImage>(source->Clone(TRUE));
        // Reports 0 and 1 pass and report 2 cancels, hence the three entries below. The vertical
        // flip of 12 rows has six pairs, so even there the cancel falls in the middle of the work.
        escape.Arm(2);
        EXPECT_EQ(mapping.operation(source.get(), EscapeInjector::Callback), nullptr) << mapping.name;
        EXPECT_EQ(Reported().size(), 3u) << mapping.name;  // row k finished without a report
        EXPECT_TRUE(SamePicture(*source, *before));
        // A cancel still pending from the call before would make this one return null as well.
        std::unique_ptr<COIPImage> next(mapping.operation(source.get(), nullptr));
        EXPECT_TRUE(next) << mapping.name;
    }
}

}  // namespace flips_test
