// The median, the cross median, blur and sharpen against plain references written here, one
// output at a time, over a table of window and image sizes: odd and even
// windows, windows cut by every edge and windows larger than the image,
// widths around the blocks the kernels work in, gray and RGB, with many
// equal samples so that ties decide ranks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "koeffects/general_io_enhancement.h"
#include "koeffects/kernels.h"
#include "koeffects/operations.h"

namespace neighbourhood_reference_test {

namespace im = ko::imaging;
namespace fx = ko::effects;

struct Image {
    uint32_t width = 0, height = 0, channels = 1;
    std::vector<float> samples;
    float at(int64_t r, int64_t c, uint32_t channel) const
    {
        return samples[(static_cast<std::size_t>(r) * width + static_cast<std::size_t>(c)) * channels + channel];
    }
};

Image RandomImage(uint32_t width, uint32_t height, uint32_t channels, uint32_t seed, bool ties)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::uniform_int_distribution<int> level(0, 4);
    Image image{width, height, channels, std::vector<float>(std::size_t{width} * height * channels)};
    for (float& v : image.samples)
        v = ties ? static_cast<float>(level(random)) * 0.25f : uniform(random);
    return image;
}

std::vector<float> Apply(const Image& image, void (*effect)(const ko::pixel_buffer&, uint32_t), uint32_t k)
{
    ko::pixel_buffer b;
    b.Allocate(image.width, image.height, image.channels == 3 ? Ko::Rgb96Float : Ko::Gray32Float);
    std::memcpy(b.pixels, image.samples.data(), image.samples.size() * 4);
    effect(b, k);
    std::vector<float> out(image.samples.size());
    std::memcpy(out.data(), b.pixels, out.size() * 4);
    return out;
}

// The value of rank m / 2 among the m samples of the window, cut by the
// image's edges, by sorting them all.
float ReferenceMedian(const Image& image, int64_t r, int64_t c, int64_t k, uint32_t channel)
{
    std::vector<float> window;
    for (int64_t y = r - k / 2; y < r - k / 2 + k; ++y)
        for (int64_t x = c - k / 2; x < c - k / 2 + k; ++x)
            if (y >= 0 && y < image.height && x >= 0 && x < image.width)
                window.push_back(image.at(y, x, channel));
    std::sort(window.begin(), window.end());
    return window[window.size() / 2];
}

struct SizeCase {
    uint32_t width, height, k;
};

// Interiors just below, at and above one and two blocks of 32 outputs,
// windows of every size the kernels treat apart, and windows as large as
// or larger than the image.
const SizeCase kMedianCases[] = {
    {40, 9, 1},  {70, 9, 2},  {70, 9, 3},  {34, 5, 3},  {33, 5, 3},  {35, 8, 4},  {36, 6, 5},
    {67, 7, 5},  {100, 11, 5}, {38, 9, 6},  {39, 7, 7},  {70, 12, 7}, {64, 10, 8}, {50, 10, 9},
    {5, 3, 7},   {3, 40, 5},  {40, 3, 5},  {7, 7, 7},   {1, 1, 3},  {2, 1, 9},
    {41, 12, 10}, {43, 13, 11}, {44, 12, 12}, {47, 14, 13}, {46, 16, 14}, {48, 17, 15}, {50, 18, 16},
};

TEST(NeighbourhoodReference, MedianMatchesTheSortedWindowEverywhere)
{
    uint32_t seed = 1;
    for (const SizeCase& size : kMedianCases)
        for (uint32_t channels : {1u, 3u})
            for (bool ties : {false, true}) {
                SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " K=" +
                             std::to_string(size.k) + " channels " + std::to_string(channels) +
                             (ties ? " ties" : ""));
                const Image image = RandomImage(size.width, size.height, channels, seed++, ties);
                const auto ours = Apply(image, [](const ko::pixel_buffer& b, uint32_t k) { fx::MedianBlur(b, k); },
                                        size.k);
                for (uint32_t r = 0; r < size.height; ++r)
                    for (uint32_t c = 0; c < size.width; ++c)
                        for (uint32_t channel = 0; channel < channels; ++channel)
                            ASSERT_EQ(ours[(std::size_t{r} * size.width + c) * channels + channel],
                                      ReferenceMedian(image, r, c, size.k, channel))
                                << r << "," << c << " channel " << channel;
            }
}


int64_t RepeatEdge(int64_t j, int64_t n) { return std::clamp<int64_t>(j, 0, n - 1); }

int64_t ReflectEdge(int64_t j, int64_t n)
{
    if (n == 1)
        return 0;
    while (j < 0 || j >= n)
        j = j < 0 ? -j : 2 * n - 2 - j;
    return j;
}

// The separable blur in double precision: every row, then every column of
// the result, each tap applied reversed with the edge sample repeated.
std::vector<double> ReferenceBlur(const Image& image, uint32_t k, uint32_t channel)
{
    im::float_array kernel = im::gaussian_kernel(k);
    im::normalize_kernel(kernel, 1.0f);
    const int64_t w = image.width, h = image.height, half = k / 2;
    std::vector<double> rows(static_cast<std::size_t>(w * h)), out(rows.size());
    for (int64_t r = 0; r < h; ++r)
        for (int64_t c = 0; c < w; ++c)
            for (int64_t t = 0; t < k; ++t)
                rows[r * w + c] += double{image.at(r, RepeatEdge(c - half + t, w), channel)} * kernel[k - 1 - t];
    for (int64_t r = 0; r < h; ++r)
        for (int64_t c = 0; c < w; ++c)
            for (int64_t t = 0; t < k; ++t)
                out[r * w + c] += rows[RepeatEdge(r - half + t, h) * w + c] * kernel[k - 1 - t];
    return out;
}

// The square convolution in double precision: rows reflected about the
// edge, columns repeated.
std::vector<double> ReferenceSharpen(const Image& image, uint32_t k, float strength, uint32_t channel)
{
    const im::float_array kernel = im::sharpen_kernel(k, strength);
    const int64_t w = image.width, h = image.height, half = k / 2;
    std::vector<double> out(static_cast<std::size_t>(w * h));
    for (int64_t r = 0; r < h; ++r)
        for (int64_t c = 0; c < w; ++c)
            for (int64_t tr = 0; tr < k; ++tr)
                for (int64_t tc = 0; tc < k; ++tc)
                    out[r * w + c] += double{image.at(ReflectEdge(r - half + tr, h), RepeatEdge(c - half + tc, w), channel)} *
                                      kernel[(k - 1 - tr) * k + (k - 1 - tc)];
    return out;
}

// Widths around the strips of 128 columns the blur works down, heights
// around and below the window.
const SizeCase kConvolutionCases[] = {
    {127, 6, 3}, {128, 5, 5}, {129, 9, 4}, {257, 7, 9}, {40, 33, 2}, {300, 4, 1},
    {3, 2, 9},   {1, 7, 5},   {9, 1, 6},   {131, 3, 7}, {20, 20, 15},
};

TEST(NeighbourhoodReference, BlurAndSharpenMatchThePlainSums)
{
    uint32_t seed = 100;
    for (const SizeCase& size : kConvolutionCases)
        for (uint32_t channels : {1u, 3u}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " K=" +
                         std::to_string(size.k) + " channels " + std::to_string(channels));
            const Image image = RandomImage(size.width, size.height, channels, seed++, false);
            const auto blurred = Apply(image, [](const ko::pixel_buffer& b, uint32_t k) { fx::Blur(b, k); }, size.k);
            const auto sharpened =
                Apply(image, [](const ko::pixel_buffer& b, uint32_t k) { fx::Sharpen(b, k, 25.0f); }, size.k);
            for (uint32_t channel = 0; channel < channels; ++channel) {
                const auto blur = ReferenceBlur(image, size.k, channel);
                const auto sharp = ReferenceSharpen(image, size.k, 25.0f, channel);
                for (std::size_t i = 0; i < blur.size(); ++i) {
                    ASSERT_NEAR(blurred[i * channels + channel], blur[i], 1e-5) << "blur " << i << " channel " << channel;
                    ASSERT_NEAR(sharpened[i * channels + channel], sharp[i], 1e-4)
                        << "sharpen " << i << " channel " << channel;
                }
            }
        }
}


// The five-sample cross median over rows longer than a few vectors, with
// ties among few levels and without, against the sorted cross.
TEST(NeighbourhoodReference, CrossMedianMatchesTheSortedCross)
{
    uint32_t seed = 200;
    for (const SizeCase& size : {SizeCase{70, 9, 0}, SizeCase{3, 3, 0}, SizeCase{41, 4, 0}})
        for (bool ties : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + (ties ? " ties" : ""));
            const Image image = RandomImage(size.width, size.height, 1, seed++, ties);
            std::vector<float> out = image.samples;
            im::cross_median({out.data(), size.height, size.width, size.width});
            for (int64_t r = 0; r < size.height; ++r)
                for (int64_t c = 0; c < size.width; ++c) {
                    float expected = image.at(r, c, 0);
                    if (r > 0 && c > 0 && r + 1 < size.height && c + 1 < size.width) {
                        float cross[5] = {image.at(r - 1, c, 0), image.at(r, c - 1, 0), image.at(r, c, 0),
                                          image.at(r, c + 1, 0), image.at(r + 1, c, 0)};
                        std::sort(cross, cross + 5);
                        expected = cross[2];
                    }
                    ASSERT_EQ(out[static_cast<std::size_t>(r * size.width + c)], expected) << r << "," << c;
                }
        }
}


// Columns convolved a strip at a time come out exactly as each column on
// its own through the line convolution, into another plane or in place.
TEST(NeighbourhoodReference, ColumnStripsMatchTheLineConvolutionOfEachColumn)
{
    uint32_t seed = 300;
    for (const SizeCase& size : {SizeCase{129, 20, 5}, SizeCase{300, 7, 4}, SizeCase{130, 3, 9}, SizeCase{5, 40, 1}})
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " K=" +
                         std::to_string(size.k) + (inPlace ? " in place" : ""));
            Image image = RandomImage(size.width, size.height, 1, seed++, false);
            im::float_array kernel = im::gaussian_kernel(size.k);
            for (uint32_t t = 0; t < size.k; ++t)
                kernel[t] += 0.01f * static_cast<float>(t);  // not symmetric, so that the taps' order shows
            std::vector<float> expected(image.samples.size());
            std::vector<float> column(size.height);
            for (uint32_t c = 0; c < size.width; ++c) {
                for (uint32_t r = 0; r < size.height; ++r)
                    column[r] = image.at(r, c, 0);
                im::convolve_line(expected.data() + c, size.width, column.data(), size.height, kernel);
            }
            std::vector<float> out(image.samples.size(), -7.0f);
            const im::plane_view source{image.samples.data(), size.height, size.width, size.width};
            const im::plane_view destination{inPlace ? image.samples.data() : out.data(), size.height, size.width,
                                             size.width};
            im::convolve_columns(destination, source, kernel);
            ASSERT_EQ(inPlace ? image.samples : out, expected);
        }
}

}  // namespace neighbourhood_reference_test
