// The effect kernels and operations: the point kernels' numbers as one
// table, the toolkit's edge cases, equalisation, neighbourhoods, the quarter
// turns and flips, the dispatch by format and failures in parallel shares.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <typeinfo>
#include <vector>

#include "koeffects/kernels.h"
#include "koeffects/operations.h"

namespace kernels_test {

namespace im = ko::imaging;
namespace fx = ko::effects;

// The copy length comes from the buffer, not from the vector, so samples must hold at least w * h
// values or the copy reads past its end.
ko::pixel_buffer Gray(uint32_t w, uint32_t h, const std::vector<float>& samples)
{
    ko::pixel_buffer b;
    b.Allocate(w, h, Ko::Gray32Float);
    std::memcpy(b.pixels, samples.data(), b.GetByteLength());
    return b;
}

// The count comes from the byte length, so a three-channel float buffer gives three values per
// pixel, interleaved.
std::vector<float> Samples(const ko::pixel_buffer& b)
{
    std::vector<float> out(b.GetByteLength() / 4);
    std::memcpy(out.data(), b.pixels, b.GetByteLength());
    return out;
}

// The operation takes a const buffer and still changes the samples, since the kernels write
// through the buffer's pixel pointer. in and out hold four values each, for a 2 x 2 plane.
struct PointCase {
    const char* name;
    std::function<void(const ko::pixel_buffer&)> apply;
    std::vector<float> in, out;
};

// The power goes four samples at a time through a vector routine: against
// the scalar double power rounded to float, on gray and RGB planes of odd
// sizes, every sample is equal or one float step away.
TEST(PointKernels, GammaEqualsTheScalarPowerWithinOneFloatStep)
{
    struct Shape {
        uint32_t w, h;
        uint32_t format;
    };
    // The sample counts are 1, 15, 28007, 45 and 8421. None is a multiple of four, so each shape
    // leaves a remainder after the groups of four.
    const Shape shapes[] = {{1, 1, Ko::Gray32Float}, {3, 5, Ko::Gray32Float}, {4001, 7, Ko::Gray32Float},
                            {3, 5, Ko::Rgb96Float}, {401, 7, Ko::Rgb96Float}};
    for (const float g : {0.7f, 0.5f, 1.0f, 2.2f, 0.33f})
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(testing::Message() << "gamma " << g << ", " << shape.w << " x " << shape.h);
            ko::pixel_buffer b;
            b.Allocate(shape.w, shape.h, shape.format);
            const std::size_t n = b.GetByteLength() / 4;
            auto* p = reinterpret_cast<float*>(b.pixels);
            uint32_t state = 12345;
            for (std::size_t i = 0; i < n; ++i) {
                state = state * 1664525u + 1013904223u;
                // The upper 24 bits fit a float exactly and give 0 up to just under 1, so samples
                // run from -0.01 to just under 2.99. The few negative ones have no real power for
                // most of the exponents and cover the NaN case.
                p[i] = static_cast<float>(state >> 8) / 16777216.0f * 3.0f - 0.01f;
            }
            // The reference divides each channel by its own maximum.
            const std::size_t channels = shape.format == Ko::Rgb96Float ? 3 : 1;
            // Worked out before Gamma runs, which overwrites p in place.
            std::vector<float> expected(p, p + n);
            for (std::size_t c = 0; c < channels; ++c) {
                float max = -INFINITY;
                for (std::size_t i = c; i < n; i += channels)
                    max = std::max(max, p[i]);
                // The quotient and the exponent 1 / g are formed in float and only then widened. A
                // reference done in double throughout would raise slightly different numbers, and
                // the one-step limit would no longer be a fair test.
                for (std::size_t i = c; i < n; i += channels)
                    expected[i] = static_cast<float>(
                        std::pow(static_cast<double>(p[i] / max), static_cast<double>(1.0f / g)));
            }
            fx::Gamma(b, g);
            std::size_t differing = 0;
            for (std::size_t i = 0; i < n; ++i) {
                // NaN compares unequal to itself, so these samples are checked on their own and
                // left out of the count of differences.
                if (std::isnan(expected[i])) {
                    EXPECT_TRUE(std::isnan(p[i])) << i;
                    continue;
                }
                if (p[i] != expected[i]) {
                    ++differing;
                    EXPECT_TRUE(p[i] == std::nextafter(expected[i], INFINITY) ||
                                p[i] == std::nextafter(expected[i], -INFINITY))
                        << i << ": " << p[i] << " for " << expected[i];
                }
            }
            // Neighbouring floats are tolerated but must be rare: at most 29 of 28007 samples, and
            // 1 in the smallest plane.
            EXPECT_LE(differing, n / 1000 + 1);
        }
}

TEST(PointKernels, NumbersOfEveryPointKernel)
{
    // Some rows worked out: the window of centre 0.5 and width 2 has a ramp of length 1 around 0,
    // so it gives x + 0.5, and 0.7 ends clipped at 1. Gamma 0.5 means the exponent 2 after
    // division by the maximum: 1 of 4 becomes 0.25 squared, 0.0625. Normalizing 1..5 to 10..20
    // takes 3 to 10 + 2 / 4 x 10 = 15. Standardizing 1, 3, 1, 3 uses mean 2 and deviation 1.
    const PointCase cases[] = {
        {"window c 0.5 w 2 to 0..1", [](auto& b) { fx::Window(b, 0.5f, 2.0f, 0.0f, 1.0f); }, {0.0f, 0.5f, 0.7f, -1.0f},
         {0.5f, 1.0f, 1.0f, 0.0f}},
        {"window of width 1 is a step at c - 0.5", [](auto& b) { fx::Window(b, 10.0f, 1.0f, 0.0f, 1.0f); },
         {9.5f, 9.6f, 0.0f, 20.0f}, {0.0f, 1.0f, 0.0f, 1.0f}},
        {"BC 0.5 1 keeps 0..1 and clips", [](auto& b) { fx::BC(b, 0.5f, 1.0f); }, {0.2f, 0.9f, 1.5f, -0.5f},
         {0.2f, 0.9f, 1.0f, 0.0f}},
        {"BC 0 1 shifts down by 0.5", [](auto& b) { fx::BC(b, 0.0f, 1.0f); }, {0.75f, 0.25f, 1.0f, 0.5f},
         {0.25f, 0.0f, 0.5f, 0.0f}},
        {"gamma 1 divides by the maximum", [](auto& b) { fx::Gamma(b, 1.0f); }, {1.0f, 2.0f, 4.0f, 0.0f},
         {0.25f, 0.5f, 1.0f, 0.0f}},
        {"gamma 0.5 squares", [](auto& b) { fx::Gamma(b, 0.5f); }, {1.0f, 2.0f, 4.0f, 0.0f},
         {0.0625f, 0.25f, 1.0f, 0.0f}},
        {"gamma leaves a plane without positive samples", [](auto& b) { fx::Gamma(b, 2.0f); },
         {-1.0f, -2.0f, 0.0f, -4.0f}, {-1.0f, -2.0f, 0.0f, -4.0f}},
        {"invert with maximum 1", [](auto& b) { fx::Rescale(b, -1.0f, 1.0f); }, {0.25f, 0.0f, 1.0f, 0.5f},
         {0.75f, 1.0f, 0.0f, 0.5f}},
        {"scale 2", [](auto& b) { fx::Rescale(b, 2.0f, 0.0f); }, {0.25f, -1.0f, 3.0f, 0.0f}, {0.5f, -2.0f, 6.0f, 0.0f}},
        {"offset only", [](auto& b) { fx::Rescale(b, 1.0f, 0.5f); }, {0.25f, -1.0f, 3.0f, 0.0f},
         {0.75f, -0.5f, 3.5f, 0.5f}},
        {"clamp", [](auto& b) { fx::Clamp(b, 0.0f, 1.0f); }, {-3.0f, 0.5f, 7.0f, 1.0f}, {0.0f, 0.5f, 1.0f, 1.0f}},
        {"normalize to 10..20", [](auto& b) { fx::Normalize(b, 10.0f, 20.0f); }, {1.0f, 3.0f, 2.0f, 5.0f},
         {10.0f, 15.0f, 12.5f, 20.0f}},
        {"normalize of a constant plane fills lo", [](auto& b) { fx::Normalize(b, 2.0f, 3.0f); },
         {4.0f, 4.0f, 4.0f, 4.0f}, {2.0f, 2.0f, 2.0f, 2.0f}},
        {"adaptive normalize 0 0 is normalize", [](auto& b) { fx::AdaptiveNormalize(b, 0.0f, 0.0f); },
         {2.0f, 4.0f, 6.0f, 10.0f}, {0.0f, 0.25f, 0.5f, 1.0f}},
        {"standardize", [](auto& b) { fx::Standardize(b, 0.0f, 1.0f); }, {1.0f, 3.0f, 1.0f, 3.0f},
         {-1.0f, 1.0f, -1.0f, 1.0f}},
        {"standardize a constant plane gives the mean", [](auto& b) { fx::Standardize(b, 5.0f, 1.0f); },
         {2.0f, 2.0f, 2.0f, 2.0f}, {5.0f, 5.0f, 5.0f, 5.0f}},
    };
    for (const PointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ko::pixel_buffer b = Gray(2, 2, c.in);
        c.apply(b);
        const auto out = Samples(b);
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.out[i], 1e-6f) << i;
    }
    // Named for the gamma, not for its samples: the value has to be refused before a sample is
    // written.
    const ko::pixel_buffer negative = Gray(2, 2, {1, 2, 3, 4});
    EXPECT_THROW(fx::Gamma(negative, -1.0f), std::invalid_argument);
    EXPECT_EQ(Samples(negative), (std::vector<float>{1, 2, 3, 4}));
}

TEST(PointKernels, ColourChannelsEndAsTheGreyKernelLeavesThem)
{
    ko::pixel_buffer rgb;
    rgb.Allocate(5, 4, Ko::Rgb96Float);
    auto* s = reinterpret_cast<float*>(rgb.pixels);
    // 5 x 4 pixels with three channels are 60 samples, spread over the eleven steps 0.0 to 1.0 in
    // a fixed order.
    for (int i = 0; i < 60; ++i)
        s[i] = static_cast<float>((i * 37) % 11) / 10.0f;
    std::vector<ko::pixel_buffer> greys;
    // The channels are taken out before the first operation, because the colour buffer is then
    // changed in place.
    for (int c = 0; c < 3; ++c) {
        std::vector<float> channel;
        for (int i = 0; i < 20; ++i)
            channel.push_back(s[3 * i + c]);
        greys.push_back(Gray(5, 4, channel));
    }
    const std::function<void(const ko::pixel_buffer&)> operations[] = {
        [](auto& b) { fx::Equalize(b); },     [](auto& b) { fx::Blur(b, 3); },
        [](auto& b) { fx::MedianBlur(b, 3); }, [](auto& b) { fx::Sharpen(b, 3, 10.0f); },
        [](auto& b) { fx::UnsharpMask(b, 3, 0.5f); }, [](auto& b) { fx::AdaptiveNormalize(b, 0.1f, 0.1f); },
        [](auto& b) { fx::CLAHE(b, 2.0f, 2.0f); }, [](auto& b) { fx::WaveletDenoise(b, 0.05f); },
        [](auto& b) { fx::Gamma(b, 2.0f); }};
    // Each operation works on the result of the one before, in the colour buffer and in the three
    // grey ones alike. Only the end is compared, so a difference may come from any step of the
    // list.
    for (const auto& operation : operations) {
        operation(rgb);
        for (auto& g : greys)
            operation(g);
    }
    for (int c = 0; c < 3; ++c) {
        const auto grey = Samples(greys[c]);
        for (int i = 0; i < 20; ++i)
            ASSERT_FLOAT_EQ(s[3 * i + c], grey[i]) << "channel " << c << " sample " << i;
    }
}

// Gamma over more rows than one share of the pool takes: every sample is
// its own power of the plane's maximum, whichever share raised it.
TEST(PointKernels, GammaOverManyRowsRaisesEverySampleOnItsOwn)
{
    constexpr uint32_t W = 37, H = 50;
    std::vector<float> in(W * H);
    for (uint32_t i = 0; i < W * H; ++i)
        in[i] = static_cast<float>((i * 7919) % 1000) / 500.0f;
    const ko::pixel_buffer b = Gray(W, H, in);
    fx::Gamma(b, 2.2f);
    // Taken from the input, since b has already been overwritten. The reference again divides in
    // float and raises in double, and for this data the match has to be exact.
    const float most = *std::max_element(in.begin(), in.end());
    const auto out = Samples(b);
    for (uint32_t i = 0; i < W * H; ++i)
        ASSERT_EQ(out[i], static_cast<float>(std::pow(static_cast<double>(in[i] / most),
                                                      static_cast<double>(1.0f / 2.2f))))
            << i;
}

TEST(PointKernels, OtherFormatsAreRefusedUnchanged)
{
    // Other float layouts, with wider samples or a fourth channel, are refused just as the integer
    // ones are. The casts give the list a single element type.
    for (uint32_t format : {uint32_t{Ko::Gray8}, uint32_t{Ko::Gray16}, uint32_t{Ko::Rgb24}, uint32_t{Ko::Rgb192Float},
                            uint32_t{Ko::Rgba128Float}}) {
        ko::pixel_buffer b;
        b.Allocate(2, 2, format);
        std::memset(b.pixels, 7, b.GetByteLength());
        EXPECT_THROW(fx::Rescale(b, 2.0f, 1.0f), std::bad_cast) << format;
        EXPECT_EQ(b.pixels[0], 7);
    }
    ko::pixel_buffer rgb;
    rgb.Allocate(2, 2, Ko::Rgb96Float);
    // Standardize takes gray only, although this colour format is good for the other kernels.
    EXPECT_THROW(fx::Standardize(rgb, 0, 1), std::bad_cast);
    // Width 0 leaves no samples, and the calls have to return without throwing.
    ko::pixel_buffer empty;
    empty.Allocate(0, 3, Ko::Gray32Float);
    fx::Blur(empty, 5);
    fx::Equalize(empty);
}

TEST(PlaneToolkit, HistogramsLookupsAndExtremes)
{
    std::vector<float> samples = {0.0f, 1.0f, 0.374f, 0.376f};
    const ko::pixel_buffer b = Gray(4, 1, samples);
    im::float_array bins(4);
    // The counts are set to 0 by hand before the histogram is taken, so the test does not depend
    // on what a new array holds.
    for (int i = 0; i < 4; ++i)
        bins[i] = 0;
    // With four bins over 0..1 the step from bin 1 to bin 2 lies at 1.5 / 4 = 0.375, and the
    // samples 0.374 and 0.376 sit on either side of it.
    im::histogram(im::gray_plane(b).view, bins, 0.0f, 1.0f);
    // 0 to bin 0, 1 to the last bin, just below (k + 0.5) / n to bin k.
    EXPECT_EQ(bins[0], 1.0f);
    EXPECT_EQ(bins[1], 1.0f);
    EXPECT_EQ(bins[2], 1.0f);
    EXPECT_EQ(bins[3], 1.0f);
    const float c[] = {0.1f, 0.3f, 0.6f, 1.0f};
    const im::cdf_table table{3.0f, 3, c};
    // Position 0 yields 0 and not the table's first entry of 0.1. Position 2/3 of the last index 3
    // is entry 2, which is 0.6.
    EXPECT_DOUBLE_EQ(im::cdf_lookup(table, 0.0f), 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(im::cdf_lookup(table, 2.0f / 3.0f)), 0.6f);
    EXPECT_FLOAT_EQ(static_cast<float>(im::cdf_lookup(table, 1.0f)), 1.0f);
    // A strided view whose second row lowers the minimum and raises the maximum.
    const ko::pixel_buffer strided = Gray(3, 2, {5, 6, 99, 1, 9, -99});
    // The part leaves out the third column, which holds 99 and -99. A scan that ran on through
    // memory and ignored the row stride would return those as the extremes.
    const im::plane_view part = im::gray_plane(strided).view.part(0, 0, 2, 2);
    const auto [lo, hi] = im::min_max(part);
    EXPECT_EQ(lo, 1.0f);
    EXPECT_EQ(hi, 9.0f);
    // The taps add up to 0, so scaling the sum to 1 divides by zero. The infinite tap records that
    // the function lets this through and has no special case for it.
    im::float_array zero(2);
    zero[0] = 1.0f;
    zero[1] = -1.0f;
    im::normalize_kernel(zero, 1.0f);
    EXPECT_TRUE(std::isinf(zero[0]));
    const ko::pixel_buffer merged = Gray(2, 1, {0.5f, 0.5f});
    const int16_t mask[] = {-1, 32767};
    im::mask_merge(im::gray_plane(merged).view, mask, 2);
    EXPECT_EQ(Samples(merged), (std::vector<float>{0.5f, 1.0f}));
}

TEST(Equalisation, KeepsTheRangeAndConstantPlanes)
{
    std::vector<float> ramp;
    // The steps grow along the ramp, so the values are unevenly spread and equalisation has
    // something to move, while the ends 2 and 41.69 must stay.
    for (int i = 0; i < 64; ++i)
        ramp.push_back(static_cast<float>(i * i) / 100.0f + 2.0f);
    const ko::pixel_buffer b = Gray(8, 8, ramp);
    fx::Equalize(b);
    const auto out = Samples(b);
    EXPECT_FLOAT_EQ(*std::min_element(out.begin(), out.end()), 2.0f);
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 2.0f + 63.0f * 63.0f / 100.0f, 1e-3f);
    const ko::pixel_buffer constant = Gray(4, 4, std::vector<float>(16, 3.0f));
    fx::Equalize(constant);
    EXPECT_EQ(Samples(constant), std::vector<float>(16, 3.0f));
    // Odd tile sizes: every row and column, the last ones included, is mapped into 0..1.
    std::vector<float> big(300 * 300);
    // Values from 1000 to 1999, far outside the range expected of the result, so a pixel that no
    // tile mapped would stand out.
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<float>((i * 7919) % 1000) + 1000.0f;
    const ko::pixel_buffer tiles = Gray(300, 300, big);
    fx::CLAHE(tiles, 4.0f, 2.0f);
    for (float v : Samples(tiles))
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f + 1e-5f) << v;
    // A tile count far beyond the pixels maps as one tile per pixel, at once.
    const ko::pixel_buffer few = Gray(6, 4, std::vector<float>(24, 2.0f));
    fx::CLAHE(few, 4.0e9f, 2.0f);
    for (float v : Samples(few))
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f + 1e-5f) << v;
}

TEST(Neighbourhoods, BlurSharpenMedianAndWaveletEdgeCases)
{
    // A constant plane must stay constant right up to the border, so the weights in use have to
    // add up to 1 there too.
    const ko::pixel_buffer constant = Gray(5, 4, std::vector<float>(20, 0.7f));
    fx::Blur(constant, 3);
    for (float v : Samples(constant))
        EXPECT_NEAR(v, 0.7f, 1e-6f);
    std::vector<float> impulse(25, 0.0f);
    // Index 12 is the centre of the 5 x 5 plane. The expected numbers mean a weight of 2 at the
    // centre and -1/8 on the neighbours, which sums to 1. Index 0 is two steps away, out of reach
    // of a 3 x 3 kernel.
    impulse[12] = 8.0f;
    const ko::pixel_buffer sharp = Gray(5, 5, impulse);
    fx::Sharpen(sharp, 3, 0.0f);
    const auto s = Samples(sharp);
    EXPECT_FLOAT_EQ(s[12], 16.0f);
    EXPECT_FLOAT_EQ(s[6], -1.0f);
    EXPECT_FLOAT_EQ(s[18], -1.0f);
    EXPECT_FLOAT_EQ(s[0], 0.0f);
    std::vector<float> outlier(16, 1.0f);
    outlier[5] = 100.0f;
    outlier[0] = 0.0f;
    outlier[1] = 2.0f;
    outlier[4] = 3.0f;
    const ko::pixel_buffer med = Gray(4, 4, outlier);
    fx::MedianBlur(med, 3);
    const auto m = Samples(med);
    // The window holds 0, 2, 1, 3, 100, 1, 1, 1, 1. Sorted, its fifth value is 1, so the outlier
    // is gone.
    EXPECT_FLOAT_EQ(m[5], 1.0f);
    EXPECT_FLOAT_EQ(m[0], 3.0f);  // corner window {0, 2, 3, 100}: the third smallest
    // A window larger than the plane stays inside it.
    const ko::pixel_buffer tiny = Gray(2, 1, {1.0f, 5.0f});
    fx::MedianBlur(tiny, 9);
    fx::Blur(tiny, 9);
    fx::Sharpen(tiny, 7, 50.0f);
    // Sizes far beyond any image are refused before anything is allocated
    // or changed (a square size whose square wraps 32 bits included).
    const ko::pixel_buffer guarded = Gray(2, 1, {1.0f, 5.0f});
    // 0x3E800000 is 125 x 2^23, so its square is a multiple of 2^46 and comes to 0 in 32 bits; a
    // limit checked on the wrapped square would let it pass.
    EXPECT_THROW(fx::Sharpen(guarded, 0x3E800000u, 0.25f), std::invalid_argument);
    EXPECT_THROW(fx::Blur(guarded, 0x80000000u), std::invalid_argument);
    EXPECT_THROW(fx::UnsharpMask(guarded, 0xFFFFFFFFu, 1.0f), std::invalid_argument);
    EXPECT_EQ(Samples(guarded), (std::vector<float>{1.0f, 5.0f}));
    // Mirrored line: index 0 of [1, 2, 3] with [a, b, c] is 2c + 1b + 2a.
    im::float_array k(3);
    // Taps of 100, 10 and 1 keep the three contributions apart in the sum. The expected value is
    // 212; repeating the edge sample instead of mirroring around it would give 112 or 211.
    k[0] = 100.0f;
    k[1] = 10.0f;
    k[2] = 1.0f;
    const float line[] = {1.0f, 2.0f, 3.0f};
    float out[3];
    im::convolve_line_mirror(out, 1, line, 3, k);
    EXPECT_FLOAT_EQ(out[0], 2 * 1.0f + 1 * 10.0f + 2 * 100.0f);
    std::vector<float> five(25);
    // Signs alternate with the index, so even positions hold -0.5 and odd ones 0.5, and both
    // directions of shrinking are seen.
    for (int i = 0; i < 25; ++i)
        five[i] = (i % 2 ? 1.0f : -1.0f) * 0.5f;
    const ko::pixel_buffer w = Gray(5, 5, five);
    // Half of 5 rounds down to 2, so the quadrants cover rows and columns 0 to 3 and the fifth row
    // and column belong to none. Outside the top-left quadrant the threshold pulls samples towards
    // 0 by 0.25, so 0.5 becomes 0.25 and -0.5 becomes -0.25.
    fx::WaveletDenoise(w, 0.25f);
    const auto shrunk = Samples(w);
    EXPECT_FLOAT_EQ(shrunk[0], five[0]);        // top-left quadrant kept
    EXPECT_FLOAT_EQ(shrunk[4], five[4]);        // last column kept
    EXPECT_FLOAT_EQ(shrunk[20 + 2], five[22]);  // last row kept
    EXPECT_FLOAT_EQ(shrunk[2], -0.25f);         // top-right quadrant shrunk
    EXPECT_FLOAT_EQ(shrunk[5 * 3 + 3], -0.25f);
    EXPECT_FLOAT_EQ(shrunk[5 * 3 + 2], 0.25f);
}

TEST(WholePixels, TurnsFlipsAndAngles)
{
    ko::pixel_buffer b;
    b.AllocateWithDpi(3, 2, Ko::Gray8, 300.0, 150.0);
    const uint8_t rows[] = {1, 2, 3, 4, 5, 6};
    std::memcpy(b.pixels, rows, 6);
    auto bytes = [](const ko::pixel_buffer& x) { return std::vector<uint8_t>(x.pixels, x.pixels + x.GetByteLength()); };
    // The turns and flips return a new buffer and leave b as it is, which is why the same b serves
    // for all the checks here.
    const ko::pixel_buffer cw = fx::Rotate(b, 90);
    EXPECT_EQ(cw.width, 2u);
    EXPECT_EQ(cw.dpiX, 150.0);
    EXPECT_EQ(cw.dpiY, 300.0);
    EXPECT_EQ(bytes(cw), (std::vector<uint8_t>{4, 1, 5, 2, 6, 3}));
    EXPECT_EQ(bytes(fx::Rotate(b, -90)), (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));
    EXPECT_EQ(bytes(fx::Rotate(b, 270)), bytes(fx::Rotate(b, -90)));
    EXPECT_EQ(bytes(fx::Rotate(b, 180)), (std::vector<uint8_t>{6, 5, 4, 3, 2, 1}));
    // 450 is one full turn and 90 degrees, so whole turns drop out.
    EXPECT_EQ(bytes(fx::Rotate(b, 450)), bytes(cw));
    // Whole turns give an equal copy, and so do 44 and -45, which do not reach a quarter turn.
    for (int angle : {0, 360, -360, 44, -45})
        EXPECT_EQ(bytes(fx::Rotate(b, angle)), bytes(b)) << angle;
    EXPECT_EQ(bytes(fx::FlipH(b)), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4}));
    EXPECT_EQ(bytes(fx::FlipV(b)), (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
    ko::pixel_buffer odd;
    odd.Allocate(2, 2, Ko::GrayInt16);
    std::memset(odd.pixels, 1, 8);
    EXPECT_EQ(bytes(fx::Rotate(odd, 0)), bytes(odd));  // the copy takes any format
    // The unary plus turns each lambda into a plain function pointer. Lambdas have types of their
    // own and could not share one list otherwise.
    for (auto operation : {+[](const ko::pixel_buffer& x) { return fx::Rotate(x, 90); },
                           +[](const ko::pixel_buffer& x) { return fx::FlipV(x); },
                           +[](const ko::pixel_buffer& x) { return fx::FlipH(x); }}) {
        try {
            operation(odd);
            // Records the failure without leaving the loop, so the remaining operations are still
            // tried. The try block is used because the message is checked as well as the type.
            ADD_FAILURE() << "turned";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Not implemented");
        }
    }
}

TEST(ParallelRuns, AFailingShareComesBackAfterTheOthersFinish)
{
    // Atomic, because the channels may run on different threads.
    std::atomic<int> finished{0};
    try {
        im::run_on_channels([&](int channel) {
            if (channel == 2)
                throw std::bad_alloc();
            finished.fetch_add(1);
        });
        FAIL() << "no failure";
    } catch (const std::bad_alloc&) {
    }
    // Channels 0 and 1 must both have finished by the time the exception arrives. If it came back
    // earlier, a share could still be using this frame's variables.
    EXPECT_EQ(finished.load(), 2);
    // One index of 1000 fails, somewhere in the middle, and its exception has to reach the caller
    // with its type intact.
    EXPECT_THROW(im::parallel_for_each(1000,
                                       [](uint32_t i) {
                                           if (i == 517)
                                               throw std::bad_alloc();
                                       }),
                 std::bad_alloc);
    ko::pixel_buffer palette;
    palette.Allocate(2, 1, Ko::Rgb24);
    const uint8_t entries[] = {10, 20, 30, 40, 50, 60};
    std::memcpy(palette.pixels, entries, 6);
    ko::pixel_buffer indices;
    indices.Allocate(3, 1, Ko::Gray8);
    // The palette has two entries, so 200 lies past the end and is expected to take the last one,
    // 40 50 60.
    const uint8_t numbers[] = {1, 0, 200};
    std::memcpy(indices.pixels, numbers, 3);
    // Replaces the one-byte indices by three-byte colours in the same buffer object, so its three
    // pixels fill 9 bytes afterwards.
    fx::ApplyPalette(indices, palette);
    EXPECT_EQ(indices.format, uint32_t{Ko::Rgb24});
    EXPECT_EQ(std::vector<uint8_t>(indices.pixels, indices.pixels + 9),
              (std::vector<uint8_t>{40, 50, 60, 10, 20, 30, 40, 50, 60}));
}

}  // namespace kernels_test
