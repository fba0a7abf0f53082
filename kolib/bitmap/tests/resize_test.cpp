// Resampling: the choice between box reduction and bilinear interpolation,
// the kernels' values, edges, formats, and power-of-two reductions against
// OpenCV's area interpolation.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

#include "bitmap_test_support.h"
#include "kobitmap/resize.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace resize_test {

using bitmap_test::Make;
using bitmap_test::Samples;
using ko::codec::reduce_pixels;
using ko::codec::resize_pixels;

// With equal sizes the result still differs from the source, because column x is read at x *
// (source width - 1) / output width. For 4 to 4 that gives 0, 0.75, 1.5 and 2.25, so the row 0,
// 100, 200, 255 becomes 0, 75, 150 and 200 + 0.25 * 55 = 213.75, rounded to 214. A shortcut that
// returned the source for equal sizes would break this.
TEST(ResizePixels, BilinearAtTheSourceSize)
{
    const ko::pixel_buffer source = Make<uint8_t>(4, 2, Ko::Gray8, {0, 100, 200, 255, 0, 100, 200, 255});
    const ko::pixel_buffer out = resize_pixels(source, 4, 2);
    EXPECT_EQ(Samples<uint8_t>(out), (std::vector<uint8_t>{0, 75, 150, 214, 0, 75, 150, 214}));
}

TEST(ResizePixels, BoxKernelRoundsAndDropsPartialBlocks)
{
    // The second argument of reduce_pixels is a power of two, so 1 means blocks of 2 by 2. The sum
    // 7 gives 1.75 and rounds up to 2, which truncation would miss; the sum 5 below gives 1.25 and
    // stays 1.
    const ko::pixel_buffer a = Make<uint8_t>(2, 2, Ko::Gray8, {1, 2, 2, 2});
    EXPECT_EQ(Samples<uint8_t>(reduce_pixels(a, 1)), std::vector<uint8_t>{2});
    const ko::pixel_buffer b = Make<uint8_t>(2, 2, Ko::Gray8, {1, 1, 1, 2});
    EXPECT_EQ(Samples<uint8_t>(reduce_pixels(b, 1)), std::vector<uint8_t>{1});
    std::vector<uint8_t> five(25, 0);
    for (int i = 0; i < 5; ++i) {
        five[i * 5 + 4] = 255;  // the last column and row take no part
        five[20 + i] = 255;
    }
    // 5 halves to 2, so column 4 and row 4 fall outside the whole blocks. One 255 leaking into a
    // block would make its mean nonzero.
    const ko::pixel_buffer c = reduce_pixels(Make<uint8_t>(5, 5, Ko::Gray8, five), 1);
    EXPECT_EQ(c.width, 2u);
    EXPECT_EQ(c.height, 2u);
    EXPECT_EQ(Samples<uint8_t>(c), (std::vector<uint8_t>{0, 0, 0, 0}));
}

// Each path is told apart by the values it gives: a box reduction of a
// one-pixel checkerboard is flat grey, while a bilinear pass straight from
// the source samples the squares themselves.
TEST(ResizePixels, ChoosesTheBoxPathForLargeReductions)
{
    struct Path {
        uint32_t W, H, w, h;
        bool box;         // reduced first
        bool boxOnly;     // and the reduction is the result
    };
    // The last three cases pin the threshold. 1000 rows down to 500 is a ratio of exactly 2 and
    // stays bilinear, even with the width cut to 400, while 499 rows is just past 2 and brings in
    // the box reduction.
    const Path cases[] = {
        {1000, 1000, 300, 300, true, false}, {1024, 1024, 256, 256, true, true}, {1000, 1000, 600, 500, false, false},
        {1000, 1000, 400, 500, false, false}, {1000, 1000, 500, 499, true, false},
    };
    for (const Path& p : cases) {
        SCOPED_TRACE(std::to_string(p.w) + "x" + std::to_string(p.h));
        ko::pixel_buffer board;
        board.Allocate(p.W, p.H, Ko::Gray16);
        auto* s = reinterpret_cast<uint16_t*>(board.pixels);
        // Pixels with an even x + y are black, so each 2 by 2 block holds two black and two white
        // pixels whatever its position.
        for (uint32_t y = 0; y < p.H; ++y)
            for (uint32_t x = 0; x < p.W; ++x)
                s[y * p.W + x] = (x + y) % 2 ? 65535 : 0;
        const ko::pixel_buffer out = resize_pixels(board, p.w, p.h);
        ASSERT_EQ(out.width, p.w);
        ASSERT_EQ(out.height, p.h);
        const auto samples = Samples<uint16_t>(out);
        if (p.box) {
            for (uint16_t v : samples)
                ASSERT_EQ(v, 32768);  // 32767.5 rounded, whatever bilinear does to flat grey
        } else {
            // A box reduction would give 32768 here, so a black first sample shows that the source
            // was read directly.
            EXPECT_EQ(samples[0], 0);  // the first output pixel is source pixel (0, 0)
        }
    }
}

TEST(ResizePixels, EveryKernelFormatKeepsFormatAndResolution)
{
    const uint32_t formats[] = {Ko::Gray8,  Ko::Gray16,  Ko::Gray32Float, Ko::Gray64Float, Ko::Bgr24,
                                Ko::Rgb24,  Ko::Bgr48,   Ko::Rgb48,       Ko::Rgb96Float,  Ko::Rgb192Float,
                                Ko::Bgra32, Ko::Rgba32,  Ko::Bgra64,      Ko::Rgba64,      Ko::Rgba128Float};
    for (uint32_t format : formats) {
        SCOPED_TRACE(format);
        ko::pixel_buffer source;
        source.AllocateWithDpi(64, 32, format, 96.0, 96.0);
        // The pixels are cleared so that the float formats hold plain zeros and not whatever the
        // allocation left there.
        std::memset(source.pixels, 0, source.GetByteLength());
        // From 64 by 32 these sizes cover a halved width with the height kept, a strong reduction
        // and an enlargement.
        for (uint32_t size : {32u, 7u, 100u}) {
            const ko::pixel_buffer out = resize_pixels(source, size, size);
            EXPECT_EQ(out.format, format);
            EXPECT_EQ(out.dpiX, 96.0);
            EXPECT_EQ(out.width, size);
        }
    }
}

TEST(ResizePixels, AlphaIsInterpolatedAndFloatIsUnlimited)
{
    // Index 7 is the alpha of the second pixel: halfway between 0 and 200 is 100.
    const ko::pixel_buffer rgba = Make<uint8_t>(2, 1, Ko::Rgba32, {0, 0, 0, 0, 0, 0, 0, 200});
    // Column 1 of 2 lies at 0.5 of the way to the second source pixel.
    EXPECT_EQ(Samples<uint8_t>(resize_pixels(rgba, 2, 1))[7], 100);
    // The value -1 has to survive and the midpoint of -1 and 3 is 1, so float samples are not
    // clamped at zero.
    const ko::pixel_buffer f = Make<float>(2, 2, Ko::Gray32Float, {-1.0f, 3.0f, -1.0f, 3.0f});
    const auto out = Samples<float>(resize_pixels(f, 2, 2));
    EXPECT_FLOAT_EQ(out[0], -1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    // The single pixel has no right or lower neighbour, yet the last of the nine outputs must
    // still be 5, above the nominal white of 1.
    const ko::pixel_buffer big = Make<float>(1, 1, Ko::Gray32Float, {5.0f});
    EXPECT_FLOAT_EQ(Samples<float>(resize_pixels(big, 3, 3))[8], 5.0f);
}

// Rows are read at y * 2 / 3, that is 0, 0.67 and 1.33, giving 10, 16.67 and 23.33, rounded to 10,
// 17 and 23. Across, the only column stands in for its missing neighbour.
TEST(ResizePixels, OnePixelSourcesRepeatTheEdge)
{
    const ko::pixel_buffer column = Make<uint8_t>(1, 3, Ko::Gray8, {10, 20, 30});
    const ko::pixel_buffer wide = resize_pixels(column, 4, 3);
    EXPECT_EQ(Samples<uint8_t>(wide), (std::vector<uint8_t>{10, 10, 10, 10, 17, 17, 17, 17, 23, 23, 23, 23}));
    // A source without pixels is no error: the output has the requested size and is filled with
    // zeros.
    ko::pixel_buffer empty;
    empty.Allocate(0, 0, Ko::Gray8);
    EXPECT_EQ(Samples<uint8_t>(resize_pixels(empty, 2, 1)), (std::vector<uint8_t>{0, 0}));
}

TEST(ResizePixels, RefusesFormatsWithoutKernelAndEmptySizes)
{
    for (uint32_t format : {uint32_t{Ko::Indexed8}, uint32_t{Ko::GrayInt16}, uint32_t{Ko::RgbInt96},
                            uint32_t{Ko::Pbgra32}, uint32_t{Ko::Prgba64}}) {
        ko::pixel_buffer source;
        source.Allocate(8, 8, format);
        // The message is part of the contract, so the exception is caught and read instead of only
        // being expected by type.
        try {
            resize_pixels(source, 2, 2);
            ADD_FAILURE() << format;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not implemented");
        }
        EXPECT_THROW(reduce_pixels(source, 1), std::runtime_error);
    }
    ko::pixel_buffer source;
    source.Allocate(8, 8, Ko::Gray8);
    // The format is one with a kernel, so the refusal here comes from the size alone, and with a
    // different exception type.
    EXPECT_THROW(resize_pixels(source, 0, 0), std::invalid_argument);
}

TEST(ResizePixels, PowerOfTwoReductionsMatchOpenCvAreaWithinOneLevel)
{
    namespace fs = std::filesystem;
    const bool haveCv = std::system("/usr/bin/python3 -c 'import cv2, numpy' >/dev/null 2>&1") == 0;
    QM_REQUIRE_PEER(haveCv, "python3-opencv");
    qm::test::TempFolder folder("qm-resize");
    // The fixed seed gives the same pixels on every run, so a mismatch can be reproduced.
    std::mt19937 random(11);
    struct Shape {
        uint32_t format, channels, w, h, by;
    };
    // Each side divides evenly by the factor, for example 96 by 64 over 4 is 24 by 16, so area
    // interpolation comes down to the mean of whole blocks.
    for (const Shape& s : {Shape{Ko::Gray8, 1, 256, 128, 4}, Shape{Ko::Rgb24, 3, 96, 64, 4},
                           Shape{Ko::Gray16, 1, 128, 128, 8}}) {
        SCOPED_TRACE(s.format);
        ko::pixel_buffer source;
        source.Allocate(s.w, s.h, s.format);
        for (uint32_t i = 0; i < source.GetByteLength(); ++i)
            source.pixels[i] = static_cast<uint8_t>(random());
        const fs::path in = folder.path() / "in.raw", out = folder.path() / "out.raw";
        bitmap_test::WriteFile(in, Samples<uint8_t>(source));
        const std::string dtype = s.format == Ko::Gray16 ? "'<u2'" : "'u1'";
        // The script is passed to the shell inside double quotes, so it must contain none itself.
        // numpy's shape is height, width, channels, while cv2.resize takes width before height.
        const std::string script =
            "import cv2, numpy as np, sys; a = np.fromfile(sys.argv[1], dtype=" + dtype + ").reshape(" +
            std::to_string(s.h) + "," + std::to_string(s.w) + "," + std::to_string(s.channels) +
            "); cv2.setNumThreads(1); r = cv2.resize(a, (" + std::to_string(s.w / s.by) + "," +
            std::to_string(s.h / s.by) + "), interpolation=cv2.INTER_AREA); r.tofile(sys.argv[2])";
        const auto ran = bitmap_test::Shell("/usr/bin/python3 -c \"" + script + "\" " + bitmap_test::Quote(in) + " " +
                                            bitmap_test::Quote(out));
        ASSERT_EQ(ran.status, 0) << ran.output;
        const ko::pixel_buffer ours = resize_pixels(source, s.w / s.by, s.h / s.by);
        const std::vector<uint8_t> theirs = bitmap_test::ReadFile(out);
        // Equal sizes must be certain before the copy and the loops below, which index both
        // results by one length.
        ASSERT_EQ(theirs.size(), ours.GetByteLength());
        if (s.format == Ko::Gray16) {
            const auto a = Samples<uint16_t>(ours);
            std::vector<uint16_t> b(a.size());
            std::memcpy(b.data(), theirs.data(), theirs.size());
            for (std::size_t i = 0; i < a.size(); ++i)
                ASSERT_LE(std::abs(int{a[i]} - int{b[i]}), 1) << i;
        } else {
            for (std::size_t i = 0; i < theirs.size(); ++i)
                ASSERT_LE(std::abs(int{ours.pixels[i]} - int{theirs[i]}), 1) << i;
        }
    }
}

}  // namespace resize_test
