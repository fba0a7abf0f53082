// The operations' row paths against their per-sample rules: every operation
// with a row path on 8-bit grey, 24-bit and 16-bit pictures of odd sizes,
// compared with a reference that computes each sample on its own (the
// library's per-sample functions where it has them, the rule written out
// here where it does not). Exact where the row path keeps the per-sample
// sums; within one level where it rounds differently (the area resize).
// Also: Esc stops at the end of the block of rows being run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imaging/color_reduction.h"
#include "imaging/convolution.h"
#include "imaging/filters16.h"
#include "imaging/geometry16.h"
#include "imaging/histogram_tone.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/paste.h"
#include "imaging/point_tone.h"
#include "imaging/resize.h"
#include "imaging/rotate_custom.h"
#include "test_images.h"

namespace operation_paths_test {

using namespace oip_test;

struct Size {
    DWORD width;
    DWORD height;
};
// One pixel, smaller than any kernel, and a wide picture of a few rows.
const Size kSizes[] = {{1, 1}, {3, 5}, {4001, 7}};

// A grey picture with long runs as well as noise, so that both ties and
// steps reach the sorting and rounding.
std::unique_ptr<COIPImage> Picture(DWORD width, DWORD height, DWORD bits, unsigned seed)
{
    // The noise comes first and the runs are laid over it. The same seed drives the generator
    // here, so a given size, depth and seed give the same picture again and a failure can be
    // repeated.
    auto image = NoiseImage(width, height, bits, seed);
    std::mt19937 random(seed);
    for (DWORD y = 0; y < height; ++y) {
        BYTE* row = image->GetBufferRow(y);
        // The loop counts bytes, not pixels, and stops before the row padding. About one byte in
        // three takes a run value that depends only on i: bytes 0 to 36 get 0, bytes 37 to 73 get
        // 40, and from byte 259 on 7 * 40 = 280 wraps to 24. The runs therefore stand in the same
        // columns in all rows, which gives the windows ties in both directions.
        for (DWORD i = 0; i < width * (bits / 8); ++i)
            if (random() % 3 == 0)
                row[i] = BYTE(i / 37 * 40);
    }
    return image;
}

// The 16-bit counterpart of Picture, with 12 bits in use, so the mask keeps the samples in 0 to
// 4095.
std::unique_ptr<COIPImage16Bit> Picture16(DWORD width, DWORD height, unsigned seed)
{
    auto image = std::make_unique<COIPImage16Bit>();
    EXPECT_TRUE(image->Create(width, LONG(height), width, 12, 96, 96));
    std::mt19937 random(seed);
    // Here i runs through the whole sample buffer and not along a row, so the runs of 53 shift
    // from row to row. The value climbs by 300 a run and wraps in 12 bits: run 13 holds 3900, run
    // 14 holds 4200 & 0xFFF = 104. The second random() is drawn only for a noise sample, so the
    // order of the two calls is part of what the seed reproduces.
    for (DWORD i = 0; i < image->GetSampleCount(); ++i)
        image->GetSamples()[i] = uint16_t(random() % 3 == 0 ? (i / 53 * 300) & 0xFFF : random() & 0xFFF);
    return image;
}

// All 16 bits stored, the values at and next to both ends of the range in
// a pattern that puts the largest steps under every kernel position.
std::unique_ptr<COIPImage16Bit> Extremes16(DWORD width, DWORD height)
{
    auto image = std::make_unique<COIPImage16Bit>();
    EXPECT_TRUE(image->Create(width, LONG(height), width, 16, 96, 96));
    // The list starts and ends with 0, and adding i / 7 to the index skips one entry after seven
    // samples. Samples 5 and 6 are both 0, and sample 7 takes entry (7 + 1) % 6 = 2, which is 1.
    // Without the skip the pattern would simply repeat with period six.
    const uint16_t values[] = {0, 65535, 1, 65534, 65535, 0};
    for (DWORD i = 0; i < image->GetSampleCount(); ++i)
        image->GetSamples()[i] = values[(i + i / 7) % 6];
    return image;
}

// Labels a failure with the picture it came from, as in "4001x7 24-bit".
std::string Name(const Size& size, DWORD bits)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height) + " " + std::to_string(bits) + "-bit";
}

// The largest difference of two pictures' bytes (8 and 24 bits), or -1 when
// their sizes differ.
int LargestDifference(const COIPImage& a, const COIPImage& b)
{
    // The -1 fails a comparison with 0, so an equality check covers the sizes and the depth too.
    // It would pass an upper bound such as "at most 1", so a caller that allows a difference must
    // make sure beforehand that the two pictures have the same shape.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBitsPerPixel() != b.GetBitsPerPixel())
        return -1;
    int largest = 0;
    // Counts the bytes that hold pixels. Row padding is left out, so two pictures that differ only
    // there compare as equal.
    const DWORD samples = a.GetWidth() * (a.GetBitsPerPixel() / 8);
    for (DWORD y = 0; y < a.GetHeight(); ++y)
        for (DWORD i = 0; i < samples; ++i)
            largest = std::max(largest, std::abs(int(a.GetBufferRow(y)[i]) - int(b.GetBufferRow(y)[i])));
    return largest;
}

// The 16-bit form of the comparison, with the same -1 for unequal sizes. It looks at the samples
// alone: two pictures with different numbers of bits in use still give 0 when their samples agree.
int LargestDifference(const COIPImage16Bit& a, const COIPImage16Bit& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return -1;
    int largest = 0;
    for (LONG y = 0; y < a.GetHeight(); ++y)
        for (DWORD x = 0; x < a.GetWidth(); ++x)
            largest = std::max(largest, std::abs(int(a.GetRow(y)[x]) - int(b.GetRow(y)[x])));
    return largest;
}

// A result of the source's size and depth, every sample from rule(x, y, channel).
template <class Rule>
std::unique_ptr<COIPImage> EachSample(const COIPImage& source, const Rule& rule)
{
    // The clone brings the size, depth and row layout, and the loops then overwrite all of its
    // samples. The rule has to read from the source and not from the result, because a
    // neighbourhood rule would otherwise see samples already replaced. Coordinates go out as int,
    // so that a rule may step to -1 without unsigned wrap.
    std::unique_ptr<COIPImage> result(source.Clone(TRUE));
    const int bytesPerPixel = int(source.GetBitsPerPixel() / 8);
    for (DWORD y = 0; y < source.GetHeight(); ++y)
        for (DWORD x = 0; x < source.GetWidth(); ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                result->GetBufferRow(y)[x * DWORD(bytesPerPixel) + DWORD(c)] = rule(int(x), int(y), c);
    return result;
}

template <class Rule>
std::unique_ptr<COIPImage16Bit> EachSample16(const COIPImage16Bit& source, const Rule& rule)
{
    // Made from the source for its size and range of values; the loops replace all samples. The
    // row given to the rule is the GetRow index, so rule and result count rows the same way.
    auto result = std::make_unique<COIPImage16Bit>(&source, true);
    for (LONG y = 0; y < source.GetHeight(); ++y)
        for (DWORD x = 0; x < source.GetWidth(); ++x)
            result->GetRow(y)[x] = rule(int(x), int(y));
    return result;
}

// Clamps and then drops the fraction, without rounding: 254.9 becomes 254, -3.2 becomes 0 and 300
// becomes 255. The clamp must come before the cast, since converting a double outside the range of
// BYTE is undefined. The exact comparisons depend on this truncation, and adding 0.5 here would
// move many samples by one level.
BYTE Store(double value)
{
    return static_cast<BYTE>(std::clamp(value, 0.0, 255.0));
}

// The kernels shared by several tests, filled once in the constructor and then held const. The 5 x
// 3 one is there because its sides differ: a row path that mixed up width and height could still
// pass with the square ones.
struct Kernels {
    COIPKernel sharpen;
    COIPKernel gaussian;
    COIPKernel laplace;
    COIPKernel wide;  // 5 x 3
    Kernels()
    {
        sharpen.SetSharpen(3, 50);
        gaussian.SetGaussian(5);
        laplace.SetLaplace(3, 3, 0);
        wide.SetSmooth(5, 3, 30);
    }
};

TEST(OperationPathsTest, ConvolutionAndLaplaceEqualTheirPerSampleSums)
{
    const Kernels kernels;
    for (const Size& size : kSizes)
        for (DWORD bits : {8u, 24u}) {
            auto source = Picture(size.width, size.height, bits, 5);
            const int W = int(size.width), H = int(size.height), stride = int(source->GetStride());
            // Despite its short name this is bytes per pixel, 1 for grey and 3 for 24-bit, and it
            // is also the distance between two neighbouring samples of one channel.
            const int bpp = int(bits / 8);
            for (const COIPKernel* kernel : {&kernels.sharpen, &kernels.gaussian, &kernels.wide}) {
                std::unique_ptr<COIPImage> rows(OIPConvolve(source.get(), kernel, nullptr));
                auto samples = EachSample(*source, [&](int x, int y, int c) {
                    return Store(OIPKernelResponse(kernel, source->GetPixels(), x, y, W, H, stride, bpp, c));
                });
                ASSERT_TRUE(rows) << Name(size, bits);
                EXPECT_EQ(LargestDifference(*rows, *samples), 0) << Name(size, bits) << " kernel " << kernel->width;
            }
            std::unique_ptr<COIPImage> edged(OIPLaplaceEdge(source.get(), &kernels.laplace, nullptr));
            // The edge result is the source sample plus the kernel response, clamped once after
            // the addition. A sample of 100 with a response of -30 must give 70; clamping the
            // response on its own first would turn it into 0 and leave 100.
            auto samples = EachSample(*source, [&](int x, int y, int c) {
                const BYTE value = source->GetBufferRow(DWORD(y))[x * bpp + c];
                return Store(value +
                             OIPKernelResponse(&kernels.laplace, source->GetPixels(), x, y, W, H, stride, bpp, c));
            });
            ASSERT_TRUE(edged);
            EXPECT_EQ(LargestDifference(*edged, *samples), 0) << Name(size, bits) << " Laplace";
        }
}

TEST(OperationPathsTest, MedianAndDespeckleEqualTheirPerSampleWindows)
{
    COIPKernel three;  // the 3 x 3 identity: only its size counts
    COIPKernel five;
    five.Create(5, 5);
    // The values are only there to make a complete kernel; the reference takes the same kernel
    // object as the row path, so both see the same window size.
    five.Fill(1);
    for (const Size& size : kSizes)
        for (DWORD bits : {8u, 24u}) {
            auto source = Picture(size.width, size.height, bits, 7);
            const int W = int(size.width), H = int(size.height), stride = int(source->GetStride());
            const int bpp = int(bits / 8);
            // One window object is lent to the per-sample calls of both kernel sizes and both
            // filters, which spares making a new one for each sample. The lambdas hold it by
            // reference, so it has to be declared outside them.
            COIPSampleWindow window;
            for (const COIPKernel* kernel : {&three, &five}) {
                std::unique_ptr<COIPImage> median(OIPMedian(source.get(), kernel, nullptr));
                auto expected = EachSample(*source, [&](int x, int y, int c) {
                    return BYTE(OIPMedianSample8(window, *kernel, source->GetPixels(), x, y, W, H, stride, bpp, c));
                });
                ASSERT_TRUE(median);
                EXPECT_EQ(LargestDifference(*median, *expected), 0) << Name(size, bits) << " median " << kernel->width;
                std::unique_ptr<COIPImage> despeckled(OIPDespeckle(source.get(), kernel, nullptr));
                // Assigning the new reference frees the median's, so the median comparison has to
                // be finished before this point.
                expected = EachSample(*source, [&](int x, int y, int c) {
                    return BYTE(OIPDespeckleSample8(window, *kernel, source->GetPixels(), x, y, W, H, stride, bpp, c));
                });
                ASSERT_TRUE(despeckled);
                EXPECT_EQ(LargestDifference(*despeckled, *expected), 0) << Name(size, bits) << " despeckle";
            }
        }
}

TEST(OperationPathsTest, SixteenBitConvolutionAndMedianEqualTheirPerSampleRules)
{
    const Kernels kernels;
    for (const Size& size : kSizes)
        for (const bool extremes : {false, true}) {
            // The two sources cover different ranges: Picture16 stays within 12 bits, while
            // Extremes16 uses all 16, where large sums and the clamp at both ends come into play.
            auto source = extremes ? Extremes16(size.width, size.height) : Picture16(size.width, size.height, 11);
            const double M = source->GetMaxValue();
            for (const COIPKernel* kernel : {&kernels.sharpen, &kernels.gaussian, &kernels.wide}) {
                std::unique_ptr<COIPImage16Bit> rows(OIPConvolve16(source.get(), kernel, nullptr));
                auto samples = EachSample16(*source, [&](int x, int y) {
                    // Unlike Store, the 16-bit rule rounds to nearest. The clamp comes first and
                    // the 0.5 after it, which cannot overflow: at the top 65535 + 0.5 truncates
                    // back to 65535, and at the bottom -12.3 is clamped to 0 and 0.5 truncates to
                    // 0.
                    return uint16_t(std::clamp(OIPConvolveSample16(*source, kernel, uint32_t(x), uint32_t(y)), 0.0, M) + 0.5);
                });
                ASSERT_TRUE(rows);
                EXPECT_EQ(LargestDifference(*rows, *samples), 0) << Name(size, 16) << " kernel " << kernel->width;
            }
            // Compares two library functions with each other: the blur of size 5 must give what
            // the general convolution gives with the Gaussian kernel of size 5. The loop above has
            // already held that convolution against the per-sample rule, so equality here ties the
            // blur to the same rule.
            std::unique_ptr<COIPImage16Bit> gaussian(OIPGaussianBlur16(source.get(), 5, nullptr));
            std::unique_ptr<COIPImage16Bit> convolved(OIPConvolve16(source.get(), &kernels.gaussian, nullptr));
            EXPECT_EQ(LargestDifference(*gaussian, *convolved), 0) << Name(size, 16) << " Gaussian";
            for (const int n : {3, 5}) {
                std::unique_ptr<COIPImage16Bit> median(OIPMedian16(source.get(), uint32_t(n), nullptr));
                auto expected = EachSample16(*source, [&](int x, int y) {
                    // The median written out by sorting. The offsets run from -n / 2 to n / 2, and
                    // as the division truncates toward zero, n = 3 gives -1 to 1 and n = 5 gives
                    // -2 to 2. This needs an odd n: with 4 the loops would collect five by five
                    // values. Positions outside the picture are clamped, which repeats the edge
                    // sample, so in the 1 x 1 picture all nine entries are the one sample.
                    std::vector<uint16_t> window;
                    for (int i = -n / 2; i <= n / 2; ++i)
                        for (int j = -n / 2; j <= n / 2; ++j)
                            window.push_back(source->GetRow(std::clamp(y + i, 0, int(size.height) - 1))
                                                 [std::clamp(x + j, 0, int(size.width) - 1)]);
                    // After sorting, the middle entry is the median: entry 4 of 9, or entry 12 of
                    // 25. The number of values is odd, so there is no pair to average.
                    std::sort(window.begin(), window.end());
                    return window[window.size() / 2];
                });
                ASSERT_TRUE(median);
                EXPECT_EQ(LargestDifference(*median, *expected), 0) << Name(size, 16) << " median " << n;
            }
        }
}

// The line resampling as each sample was computed before the weights were
// taken once: the covering inputs, each piece at the value interpolated
// where it starts.
template <class T>
void ReferenceLine(const T* in, ptrdiff_t inStep, size_t n, T* out, ptrdiff_t outStep, size_t m)
{
    // The step is the length of input, in samples, that one output covers. For five inputs and two
    // outputs the ratio is 0.4 and the step 2.5, so the first output is (in0 + in1 + 0.5 * in2) *
    // 0.4, rounded. Multiplying by the ratio turns the covered sum into a mean.
    const double ratio = double(m) / double(n);
    const double step = 1.0 / ratio;
    size_t i = 0;
    // need is the input length the current output still lacks, avail the part of input i not yet
    // used, and acc the weighted sum so far. Each turn of the loop either finishes an output or
    // uses up an input, so the walk is linear in n + m.
    double need = step;
    double avail = 1.0;
    double acc = 0;
    for (size_t emitted = 0; emitted < m;) {
        const T* cur = in + ptrdiff_t(i) * inStep;
        // The last input is its own neighbour, which keeps the interpolation from reading past the
        // end of the line.
        const T* next = i + 1 < n ? cur + inStep : cur;
        // A fresh input has avail = 1 and counts at its own value. When half of it was used by the
        // previous output, the piece starts halfway to the next input and takes the mean of the
        // two. In the example above the second output therefore starts with 0.5 * in2 + 0.5 * in3,
        // at weight 0.5.
        const double v = double(*cur) * avail + double(*next) * (1 - avail);
        // The second condition lets the last input finish whatever outputs remain. Rounding in the
        // running differences can leave need a little above avail there, and without it i would
        // step past the end of the line.
        if (need <= avail || i + 1 >= n) {
            out[ptrdiff_t(emitted) * outStep] = static_cast<T>((acc + v * need) * ratio + 0.5);
            // What is left of this input goes on to the next output. When enlarging, one input
            // serves several outputs this way: at a step of 0.5 it closes two of them before i
            // moves on.
            avail -= need;
            need = step;
            acc = 0;
            ++emitted;
        } else {
            acc += v * avail;
            need -= avail;
            ++i;
            avail = 1.0;
        }
    }
}

// Rows first, each channel on its own, then columns of the rounded rows.
template <class T>
std::vector<T> ReferenceResample(const T* in, size_t stride, size_t Ws, size_t Hs, size_t Wd, size_t Hd, int channels)
{
    // The first pass is Wd wide and still Hs high. Storing it as T rounds it before the columns
    // are taken, and this intermediate rounding is part of the rule: keeping doubles between the
    // passes would change some results by one level. Both buffers are packed without padding, and
    // stride counts elements of T, not bytes.
    std::vector<T> first(Wd * Hs * size_t(channels));
    std::vector<T> second(Wd * Hd * size_t(channels));
    for (size_t r = 0; r < Hs; ++r)
        for (int c = 0; c < channels; ++c)
            ReferenceLine(in + r * stride + size_t(c), channels, Ws, first.data() + r * Wd * size_t(channels) + size_t(c),
                          channels, Wd);
    // x runs over samples and not pixels, so each channel of each column is a line of its own,
    // with one packed row as the step.
    for (size_t x = 0; x < Wd * size_t(channels); ++x)
        ReferenceLine(first.data() + x, ptrdiff_t(Wd) * channels, Hs, second.data() + x, ptrdiff_t(Wd) * channels, Hd);
    return second;
}

TEST(OperationPathsTest, AreaResizeStaysWithinOneLevelOfThePerSampleWalk)
{
    for (const Size& size : kSizes)
        for (const double factor : {0.5, 0.37, 1.7, 0.013}) {
            for (DWORD bits : {8u, 24u}) {
                auto source = Picture(size.width, size.height, bits, 13);
                std::unique_ptr<COIPImage> resized(OIPResize(source.get(), factor, kOIPNoColor, nullptr));
                ASSERT_TRUE(resized) << Name(size, bits) << " " << factor;
                const int channels = int(bits / 8);
                // The result's size is taken from the library and handed to the reference, so this
                // test judges the sample values only and not how the size is derived from the
                // factor.
                const DWORD Wd = resized->GetWidth(), Hd = resized->GetHeight();
                // Rows of the reference run top down in memory order: the
                // buffer rows, whatever their order on screen.
                std::vector<BYTE> packed;
                // Copies the pixel bytes of each row and leaves the padding behind, so that the
                // reference can use width * channels as its stride.
                for (DWORD y = 0; y < size.height; ++y)
                    packed.insert(packed.end(), source->GetBufferRow(y), source->GetBufferRow(y) + size.width * DWORD(channels));
                const std::vector<BYTE> expected = ReferenceResample(packed.data(), size.width * DWORD(channels),
                                                                     size.width, size.height, Wd, Hd, channels);
                int largest = 0;
                int exact = 0;
                for (DWORD y = 0; y < Hd; ++y)
                    for (DWORD i = 0; i < Wd * DWORD(channels); ++i) {
                        const int d = std::abs(int(resized->GetBufferRow(y)[i]) - int(expected[y * Wd * DWORD(channels) + i]));
                        largest = std::max(largest, d);
                        // Counts exact samples beside the largest difference. A bound of one level
                        // alone would accept a result that is one too high everywhere; the nine
                        // tenths below rule that out. The integer division rounds that limit down,
                        // so three samples need two exact ones and a single sample needs none.
                        exact += d == 0;
                    }
                EXPECT_LE(largest, 1) << Name(size, bits) << " " << factor;
                EXPECT_GE(exact, int(Wd * Hd * DWORD(channels)) * 9 / 10) << Name(size, bits) << " " << factor;
            }
            auto wide = Picture16(size.width, size.height, 17);
            std::unique_ptr<COIPImage16Bit> resized(OIPResize16(wide.get(), factor, nullptr));
            ASSERT_TRUE(resized);
            // The 16-bit samples need no packing, because the pitch is passed as the stride. Only
            // the one-level bound is checked here.
            const std::vector<uint16_t> expected =
                ReferenceResample(wide->GetSamples(), wide->GetPitch(), size.width, size.height, resized->GetWidth(),
                                  size_t(resized->GetHeight()), 1);
            int largest = 0;
            for (LONG y = 0; y < resized->GetHeight(); ++y)
                for (DWORD x = 0; x < resized->GetWidth(); ++x)
                    largest = std::max(largest, std::abs(int(resized->GetRow(y)[x]) -
                                                         int(expected[size_t(y) * resized->GetWidth() + x])));
            EXPECT_LE(largest, 1) << Name(size, 16) << " " << factor;
        }
    // Halving an even picture takes pairs at one half each: exact.
    for (DWORD bits : {8u, 24u}) {
        // Even in both directions, so each output covers exactly two inputs and no piece is
        // interpolated. 4000 x 6 becomes 2000 x 3, the bounds of the loops below.
        auto source = Picture(4000, 6, bits, 53);
        std::unique_ptr<COIPImage> half(OIPResize(source.get(), 0.5, kOIPNoColor, nullptr));
        ASSERT_TRUE(half);
        const int channels = int(bits / 8);
        bool exact = true;
        for (DWORD y = 0; y < 3; ++y)
            for (DWORD i = 0; i < 2000 * DWORD(channels); ++i) {
                const DWORD x = i / DWORD(channels), c = i % DWORD(channels);
                const auto at = [&](DWORD row, DWORD column) {
                    return int(source->GetBufferRow(row)[column * DWORD(channels) + c]);
                };
                // Rounding happens twice, first along the row and then between the rows, with
                // halves going up. The samples 0 and 1 over 0 and 0 give a top of 1, a bottom of 0
                // and a result of 1, although their plain mean is 0.25. Averaging all four at once
                // would not match.
                const int top = (at(2 * y, 2 * x) + at(2 * y, 2 * x + 1) + 1) / 2;
                const int bottom = (at(2 * y + 1, 2 * x) + at(2 * y + 1, 2 * x + 1) + 1) / 2;
                exact = exact && half->GetBufferRow(y)[i] == (top + bottom + 1) / 2;
            }
        EXPECT_TRUE(exact) << bits;
    }
}

// The rotation's rule for each pixel of an 8-bit grey or 24-bit picture
// without a background, as the per-pixel rotation computes it. The sines and
// the rows are found once per picture, not per pixel: this reference runs
// over millions of pixels in a test build without optimisation.
void ReferenceRotate(const COIPImage& source, COIPImage& result, double angle, bool interpolate)
{
    // The constant belongs to the rule. Other digits would shift the source positions slightly,
    // and a position close to a rounding limit could then select a different pixel in the nearest
    // mode, where no difference is allowed.
    const double pi = 3.1415926535;
    const double cosE = std::cos(angle * pi / 180);
    const double sinE = std::sin(angle * pi / 180);
    const int width = int(source.GetWidth()), height = int(source.GetHeight());
    const double W = width, H = height;
    const int bpp = int(source.GetBitsPerPixel() / 8);
    // The pointers lead into the source's own buffer, so it must stay alive and unchanged while
    // the loops run.
    std::vector<const BYTE*> rows(static_cast<size_t>(height));
    for (int y = 0; y < height; ++y)
        rows[size_t(y)] = source.GetBufferRow(DWORD(y));
    for (DWORD row = 0; row < result.GetHeight(); ++row) {
        BYTE* out = result.GetBufferRow(row);
        // Dividing by 2.0 makes the subtraction a double one. With an integer 2 the unsigned row
        // minus half the height would wrap round for the upper half of the rows.
        const double dy = row - result.GetHeight() / 2.0;
        for (DWORD column = 0; column < result.GetWidth(); ++column, out += bpp) {
            const double dx = column - result.GetWidth() / 2.0;
            // The mapping runs backwards, from a result pixel to its place in the source, so no
            // result pixel is left without a value. Offsets are taken from the result's centre and
            // added to the source's centre, which lets the two sizes differ when the picture is
            // enlarged. At angle 0 and equal sizes xs is simply the column.
            const double xs = dx * cosE + dy * sinE + W / 2;
            const double ys = -dx * sinE + dy * cosE + H / 2;
            if (!interpolate) {
                // trunc goes toward zero and not down. A position of -1.2 becomes -0.7 and then 0,
                // which counts as inside the picture; floor would give -1 and a zero pixel. The
                // edges only match with the same kind of rounding.
                const int ix = int(std::trunc(xs + 0.5)), iy = int(std::trunc(ys + 0.5));
                const bool inside = ix >= 0 && ix < width && iy >= 0 && iy < height;
                for (int c = 0; c < bpp; ++c)
                    out[c] = inside ? rows[size_t(iy)][ix * bpp + c] : 0;
                continue;
            }
            const int i = int(std::trunc(xs)), j = int(std::trunc(ys));
            const double fx = xs - std::floor(xs), fy = ys - std::floor(ys);
            // The points and the weights are listed in the same order and must stay so. For xs =
            // 2.25 and ys = 4.5 the columns are 2 and 3 with shares 0.75 and 0.25, the rows 4 and
            // 5 with a half each, and the four weights 0.375, 0.125, 0.375 and 0.125 add up to 1.
            const int points[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
            const double weights[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            bool inside[4];
            int counted = 0;
            for (int k = 0; k < 4; ++k) {
                // A neighbour outside the picture is left out and the other weights are not scaled
                // up, so the border fades toward 0. A pixel that lies a quarter beyond the last
                // column, on an exact row, keeps 0.75 of that column: 200 becomes 150.
                inside[k] = points[k][0] >= 0 && points[k][0] < width && points[k][1] >= 0 && points[k][1] < height;
                counted += inside[k];
            }
            for (int c = 0; c < bpp; ++c) {
                double sum = 0;
                for (int k = 0; k < 4; ++k)
                    if (inside[k])
                        sum += weights[k] * rows[size_t(points[k][1])][points[k][0] * bpp + c];
                out[c] = counted == 0 ? 0 : static_cast<BYTE>(std::min(sum + 0.5, 255.0));
            }
        }
    }
}

// Nearest rotation takes the rule's own pixel: exact. Bilinear rotation
// weights in fixed point: within one level of the rule's double sum, most
// values exact, also where neighbours are 0 and 255 (the largest steps, where
// a weight's rounding weighs most).
TEST(OperationPathsTest, RotationRowsFollowThePerPixelRule)
{
    for (const Size& size : kSizes)
        for (DWORD bits : {8u, 24u})
            for (const bool extremes : {false, true})
                for (const double angle : {17.0, 33.0, 200.0})
                    for (const bool interpolate : {false, true})
                        for (const bool enlarge : {false, true}) {
                            auto source = Picture(size.width, size.height, bits, 19);
                            // Overwrites the picture with 0 and 255 in alternation. i / 3 + i % 3
                            // has the same parity as i, so the value depends on whether i + y is
                            // odd. Neighbouring pixels differ along the row and down the column at
                            // both depths, because a step of 3 bytes changes the parity just as a
                            // step of 1 does.
                            if (extremes)
                                for (DWORD y = 0; y < size.height; ++y)
                                    for (DWORD i = 0; i < size.width * (bits / 8); ++i)
                                        source->GetBufferRow(y)[i] = BYTE(((i / 3 + y + i % 3) % 2) * 255);
                            std::unique_ptr<COIPImage> rotated(OIPRotateCustom(source.get(), angle, false, enlarge,
                                                                               interpolate, kOIPNoColor, false, nullptr));
                            ASSERT_TRUE(rotated);
                            // Cloning the result gives the reference the same size and depth, so
                            // the comparison below cannot return -1 and slip under the bound.
                            // ReferenceRotate then writes all pixels of the clone.
                            std::unique_ptr<COIPImage> expected(rotated->Clone(TRUE));
                            ReferenceRotate(*source, *expected, angle, interpolate);
                            const std::string name = Name(size, bits) + " " + std::to_string(angle) +
                                                     (interpolate ? " bilinear" : " nearest") +
                                                     (enlarge ? " enlarged" : "") + (extremes ? " 0/255" : "");
                            EXPECT_LE(LargestDifference(*rotated, *expected), interpolate ? 1 : 0) << name;
                            const DWORD samples = rotated->GetWidth() * (bits / 8);
                            size_t exact = 0;
                            for (DWORD y = 0; y < rotated->GetHeight(); ++y)
                                for (DWORD i = 0; i < samples; ++i)
                                    exact += rotated->GetBufferRow(y)[i] == expected->GetBufferRow(y)[i];
                            // Multiplying both sides avoids the rounding down of a division: with
                            // a single sample, 0 exact gives 0 against 9 and fails. The products
                            // are formed in size_t, as the enlarged pictures have millions of
                            // samples. In the nearest mode this adds nothing to the check above,
                            // which already asks for equality.
                            EXPECT_GE(exact * 10, size_t(samples) * rotated->GetHeight() * 9) << name;
                        }
}

TEST(OperationPathsTest, EqualizeAndQuarterTurnsEqualTheirDefinitions)
{
    for (const Size& size : kSizes) {
        auto source = Picture(size.width, size.height, 8, 23);
        std::unique_ptr<COIPImage> equalized(OIPEqualize(source.get(), nullptr, nullptr));
        uint32_t counts[256] = {};
        for (DWORD y = 0; y < size.height; ++y)
            for (DWORD x = 0; x < size.width; ++x)
                ++counts[source->GetBufferRow(y)[x]];
        BYTE table[256];
        // c is the share of pixels with a value up to u. The limit of 1.0 catches a sum that
        // rounding pushes slightly over. In the 1 x 1 picture the entries below the only value
        // stay 0 and those from it upward are 255, so the single pixel turns 255.
        double c = 0;
        for (int u = 0; u < 256; ++u) {
            c = std::min(1.0, c + counts[u] / (double(size.width) * size.height));
            table[u] = static_cast<BYTE>(std::min(255.0, c * 255 + 0.5));
        }
        auto expected = EachSample(*source, [&](int x, int y, int) { return table[source->GetBufferRow(DWORD(y))[x]]; });
        ASSERT_TRUE(equalized);
        EXPECT_EQ(LargestDifference(*equalized, *expected), 0) << Name(size, 8);

        auto wide = Picture16(size.width, size.height, 29);
        std::unique_ptr<COIPImage16Bit> clockwise(OIPRotate90_16(wide.get(), nullptr));
        std::unique_ptr<COIPImage16Bit> counter(OIPRotate90CounterClockwise_16(wide.get(), nullptr));
        ASSERT_TRUE(clockwise && counter);
        // A quarter turn swaps the sides. These checks stop the test before the loops index rows
        // and columns by the swapped sizes.
        ASSERT_EQ(clockwise->GetWidth(), size.height);
        ASSERT_EQ(DWORD(counter->GetHeight()), size.width);
        bool same = true;
        for (DWORD y = 0; y < size.height; ++y)
            for (DWORD x = 0; x < size.width; ++x) {
                // Both mappings are in GetRow order. In the 3 x 5 picture the sample at row 0,
                // column 0 moves to row 2, column 0 in the clockwise result and to row 0, column 4
                // in the other. The single flag gives one message for a picture instead of one for
                // each sample.
                same = same && clockwise->GetRow(LONG(size.width - 1 - x))[y] == wide->GetRow(LONG(y))[x];
                same = same && counter->GetRow(LONG(x))[size.height - 1 - y] == wide->GetRow(LONG(y))[x];
            }
        EXPECT_TRUE(same) << Name(size, 16);
    }
}

// The point operations' table passes against each sample's own rule: odd
// widths reach the passes' last values one at a time, 24-bit pictures the
// gamma's three tables.
TEST(OperationPathsTest, PointOperationsEqualTheirPerSampleRules)
{
    // The value is truncated, not rounded, and the comparison is exact, so adding 0.5 here would
    // break it. The ends stay fixed for positive exponents: 0 gives 0 and 255 gives 255.
    const auto gamma = [](int v, double exponent) {
        return BYTE(std::min(255.0, std::pow(v / 255.0, exponent) * 255.0));
    };
    for (const Size& size : kSizes)
        for (DWORD bits : {8u, 24u}) {
            auto source = Picture(size.width, size.height, bits, 59);
            const auto at = [&](int x, int y, int c) { return int(source->GetBufferRow(DWORD(y))[x * int(bits / 8) + c]); };
            std::unique_ptr<COIPImage> bright(OIPBrightnessContrast(source.get(), 10, -30, kOIPNoKeyColor, nullptr));
            // Here 0.5 is added before the cast, in contrast to the gamma and levels rules in this
            // test. Each rule carries its own rounding, and they cannot be made uniform without
            // losing the exact match.
            auto brightRule = EachSample(*source, [&](int x, int y, int c) {
                return BYTE(OIPBrightnessContrastValue(at(x, y, c), 10, -30) + 0.5);
            });
            ASSERT_TRUE(bright);
            EXPECT_EQ(LargestDifference(*bright, *brightRule), 0) << Name(size, bits) << " brightness";
            std::unique_ptr<COIPImage> gammas(OIPGamma(source.get(), 1.5, 0.7, 2.2, kOIPNoKeyColor, nullptr));
            // Blue, green, red in the rows; grey takes the exponents' mean.
            const double red = 1 / 1.5, green = 1 / 0.7, blue = 1 / 2.2;
            // Indexed by the byte's place in the pixel, which is the reverse of the order in which
            // the gammas are passed to OIPGamma.
            const double exponents[3] = {blue, green, red};
            // This is the mean of the reciprocals and not the reciprocal of the mean. For 1.5, 0.7
            // and 2.2 it is about 0.85, whereas 1 divided by the mean gamma would be about 0.68.
            const double greyExponent = (green + red + blue) / 3;
            auto gammaRule = EachSample(*source, [&](int x, int y, int c) {
                return gamma(at(x, y, c), bits == 8 ? greyExponent : exponents[c]);
            });
            ASSERT_TRUE(gammas);
            EXPECT_EQ(LargestDifference(*gammas, *gammaRule), 0) << Name(size, bits) << " gamma";
            if (bits == 8) {
                std::unique_ptr<COIPImage> levels(OIPLevels(source.get(), 20, 100, 220, nullptr));
                auto levelsRule = EachSample(*source, [&](int x, int y, int c) {
                    return BYTE(OIPLevelsValue(unsigned(at(x, y, c)), 20, 100, 220));
                });
                ASSERT_TRUE(levels);
                EXPECT_EQ(LargestDifference(*levels, *levelsRule), 0) << Name(size, bits) << " levels";
            }
        }
}

// Halving even sizes: each result is the two-row average of the two pairs'
// averages, rounded up at each step, exactly.
TEST(OperationPathsTest, AreaHalvingOfEvenSizesAveragesPairsThenRows)
{
    // Rounds a half up: 1 and 2 give 2. It is applied three times for each result sample, so the
    // order of pairing matters.
    const auto average = [](int a, int b) { return (a + b + 1) >> 1; };
    for (const Size& size : {Size{2, 2}, Size{8, 6}, Size{4000, 4}, Size{34, 2}})
        for (DWORD bits : {8u, 24u}) {
            auto source = Picture(size.width, size.height, bits, 37);
            std::unique_ptr<COIPImage> halved(OIPResize(source.get(), 0.5, kOIPNoColor, nullptr));
            ASSERT_TRUE(halved) << Name(size, bits);
            ASSERT_EQ(halved->GetWidth(), size.width / 2);
            ASSERT_EQ(halved->GetHeight(), size.height / 2);
            const DWORD c = bits / 8;
            int wrong = 0;
            for (DWORD y = 0; y < size.height / 2; ++y) {
                const BYTE* upper = source->GetBufferRow(2 * y);
                const BYTE* lower = source->GetBufferRow(2 * y + 1);
                for (DWORD i = 0; i < size.width / 2 * c; ++i) {
                    // Finds the left sample of the pair for result byte i. With three channels, i
                    // = 4 is pixel 1, channel 1, so at = 1 * 2 * 3 + 1 = 7, and its partner of the
                    // same channel is at + c = 10.
                    const DWORD at = i / c * 2 * c + i % c;
                    const int expected =
                        average(average(upper[at], upper[at + c]), average(lower[at], lower[at + c]));
                    wrong += halved->GetBufferRow(y)[i] != expected;
                }
            }
            EXPECT_EQ(wrong, 0) << Name(size, bits);
        }
}

// Resize and equalise make their results without whitening them first:
// every byte, the row padding included, must still be what a whitened
// result written by the same rows holds.
TEST(OperationPathsTest, ResultsMadeWithoutTheWhiteFillEqualWhitenedOnes)
{
    for (const Size& size : kSizes)
        for (DWORD bits : {8u, 24u}) {
            auto source = Picture(size.width, size.height, bits, 31);
            for (const double factor : {0.5, 0.37, 1.7}) {
                std::unique_ptr<COIPImage> resized(OIPResize(source.get(), factor, kOIPNoColor, nullptr));
                ASSERT_TRUE(resized) << Name(size, bits) << " " << factor;
                // The comparison picture gets its size from the resize result through Create and
                // is then filled by OIPResampleInto. Both must have the same number of bytes
                // before memcmp may run over the length of one of them.
                std::unique_ptr<COIPImage> whitened(source->Clone(FALSE));
                ASSERT_TRUE(whitened->Create("w", resized->GetWidth(), resized->GetHeight(), 1, 1, bits));
                ASSERT_TRUE(OIPResampleInto(source.get(), whitened.get(), kOIPNoColor, nullptr));
                ASSERT_EQ(resized->GetImageBytes(), whitened->GetImageBytes());
                EXPECT_EQ(std::memcmp(resized->GetPixels(), whitened->GetPixels(), resized->GetImageBytes()), 0)
                    << Name(size, bits) << " " << factor;
            }
            for (const bool bilinear : {false, true}) {
                std::unique_ptr<COIPImage> rotated(
                    OIPRotateCustom(source.get(), 17, false, true, bilinear, kOIPNoColor, false, nullptr));
                ASSERT_TRUE(rotated) << Name(size, bits);
                int padding = 0;
                // The offset of the first padding byte in a row. Where rows have no padding the
                // inner loop does not run and the check passes with nothing to look at. The
                // rotation is checked for its padding alone, as its pixels have their own test.
                const DWORD used = rotated->GetStride() - rotated->GetRowPadding();
                for (DWORD y = 0; y < rotated->GetHeight(); ++y)
                    for (DWORD i = used; i < rotated->GetStride(); ++i)
                        padding += rotated->GetBufferRow(y)[i] != 255;
                EXPECT_EQ(padding, 0) << Name(size, bits) << (bilinear ? " bilinear" : " nearest");
            }
            if (bits != 8)
                continue;
            std::unique_ptr<COIPImage> equalized(OIPEqualize(source.get(), nullptr, nullptr));
            ASSERT_TRUE(equalized);
            // The clone supplies the padding, and only the pixel bytes of the equalized rows are
            // copied in. The rows agree by construction, so a difference found by memcmp can only
            // lie outside the pixels.
            std::unique_ptr<COIPImage> padded(source->Clone(FALSE));
            for (DWORD y = 0; y < size.height; ++y)
                std::memcpy(padded->GetBufferRow(y), equalized->GetBufferRow(y), size.width);
            EXPECT_EQ(std::memcmp(equalized->GetPixels(), padded->GetPixels(), equalized->GetImageBytes()), 0)
                << Name(size, bits);
        }
}

TEST(OperationPathsTest, ColourReductionCellTablesEqualTheTreeWalk)
{
    // The large picture's upper nodes reach the error cap, in its first and
    // in later blocks of rows.
    std::vector<Size> sizes(std::begin(kSizes), std::end(kSizes));
    sizes.push_back({1501, 1203});
    for (const Size& size : sizes) {
        // Many colours (noise) force merges; the second picture has colours
        // the palette was not built from.
        auto built = Picture(size.width, size.height, 24, 31);
        auto other = Picture(size.width, size.height, 24, 37);
        // Mid grey adds nothing to the root's error: on the large picture the
        // root reaches the cap only in a later block.
        for (DWORD y = 0; y < size.height && size.height > 1000 && y < 800; ++y)
            std::memset(built->GetBufferRow(y), 128, size.width * 3);
        for (int depth : {5, 3}) {
            // Two reducers of the same depth, one with its default setting and one with the cell
            // walks switched off. The switch is set before the palette is built, so that building
            // and reducing both run without them. Each reducer carries its state from BuildPalette
            // to Reduce, and the calls must keep that order.
            COIPColorReduction cells(depth);
            COIPColorReduction walks(depth);
            walks.SetCellWalks(false);
            // Both palettes start as zeros because memcmp covers all 256 entries. Entries beyond
            // the returned count would otherwise hold leftover stack contents and could differ for
            // no reason.
            RGBQUAD cellPalette[256] = {};
            RGBQUAD walkPalette[256] = {};
            unsigned cellCount = 0;
            unsigned walkCount = 0;
            ASSERT_TRUE(cells.BuildPalette(built.get(), cellPalette, &cellCount, nullptr));
            ASSERT_TRUE(walks.BuildPalette(built.get(), walkPalette, &walkCount, nullptr));
            ASSERT_EQ(cellCount, walkCount) << Name(size, 24) << " depth " << depth;
            EXPECT_EQ(std::memcmp(cellPalette, walkPalette, sizeof cellPalette), 0) << Name(size, 24);
            for (const COIPImage* picture : {built.get(), other.get()}) {
                // The targets are created here at 8 bits before Reduce fills them. The bytes
                // compared are palette indices, which can be set side by side because the two
                // palettes were compared above.
                COIPImage a;
                COIPImage b;
                ASSERT_TRUE(a.Create(size.width, size.height, 8));
                ASSERT_TRUE(b.Create(size.width, size.height, 8));
                ASSERT_TRUE(cells.Reduce(picture, &a, nullptr));
                ASSERT_TRUE(walks.Reduce(picture, &b, nullptr));
                EXPECT_EQ(LargestDifference(a, b), 0) << Name(size, 24) << " depth " << depth;
            }
        }
    }
}

// Esc seen after the first block: the block then running finishes, the
// result is dropped, nothing further is reported and the source is as it was.
TEST(OperationPathsTest, EscStopsAtTheEndOfTheBlockHoldingTheRow)
{
    EscapeInjector escape;
    auto grey = Picture(4001, 1500, 8, 41);
    auto colour = Picture(4001, 700, 24, 43);
    auto wide = Picture16(4001, 1500, 47);
    COIPKernel three;
    const Kernels kernels;
    struct Case {
        const char* name;
        // Each function wraps the result in a unique_ptr at once, so it is freed as soon as it has
        // been tested against null. The lambdas refer to the pictures and kernels of this test, so
        // the cases must not outlive them.
        std::function<bool(OSPPositionCallback)> run;  // true: a result came back
    };
    const Case cases[] = {
        {"median grey", [&](OSPPositionCallback p) { return std::unique_ptr<COIPImage>(OIPMedian(grey.get(), &three, p)) != nullptr; }},
        {"convolve colour", [&](OSPPositionCallback p) { return std::unique_ptr<COIPImage>(OIPConvolve(colour.get(), &kernels.sharpen, p)) != nullptr; }},
        {"rotate colour", [&](OSPPositionCallback p) { return std::unique_ptr<COIPImage>(OIPRotateCustom(colour.get(), 17, false, true, true, kOIPNoColor, false, p)) != nullptr; }},
        {"equalize grey", [&](OSPPositionCallback p) { return std::unique_ptr<COIPImage>(OIPEqualize(grey.get(), nullptr, p)) != nullptr; }},
        {"resize grey", [&](OSPPositionCallback p) { return std::unique_ptr<COIPImage>(OIPResize(grey.get(), 0.5, kOIPNoColor, p)) != nullptr; }},
        {"median 16", [&](OSPPositionCallback p) { return std::unique_ptr<COIPImage16Bit>(OIPMedian16(wide.get(), 3, p)) != nullptr; }},
        {"Gaussian 16", [&](OSPPositionCallback p) { return std::unique_ptr<COIPImage16Bit>(OIPGaussianBlur16(wide.get(), 5, p)) != nullptr; }},
        {"quarter turn 16", [&](OSPPositionCallback p) { return std::unique_ptr<COIPImage16Bit>(OIPRotate90_16(wide.get(), p)) != nullptr; }},
    };
    // The copies have to be taken before the first case runs. They are compared after the last
    // one, so a changed source shows that one of the cases wrote to it but not which.
    std::unique_ptr<COIPImage> greyBefore(grey->Clone(TRUE));
    std::unique_ptr<COIPImage> colourBefore(colour->Clone(TRUE));
    const COIPImage16Bit wideBefore(wide.get(), true);
    for (const Case& c : cases) {
        Reported().clear();
        ASSERT_TRUE(c.run(Record)) << c.name;
        const size_t blocks = Reported().size();
        // The full run is what gives the second run its meaning. If the picture needed at least
        // three reports to finish, a single report can only mean that the operation ended early.
        ASSERT_GE(blocks, 3u) << c.name << ": the picture is several blocks";
        escape.Arm(0);
        EXPECT_FALSE(c.run(EscapeInjector::Callback)) << c.name;
        // The key came with the first block's report; the second block ran
        // to its end and was the last.
        EXPECT_EQ(Reported().size(), 1u) << c.name;
        // Lets Qt deliver what is still queued, so that a key event left over from this case does
        // not cancel the full run of the next one.
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(SamePicture(*grey, *greyBefore));
    EXPECT_TRUE(SamePicture(*colour, *colourBefore));
    EXPECT_EQ(LargestDifference(*wide, wideBefore), 0);
}

}  // namespace operation_paths_test
