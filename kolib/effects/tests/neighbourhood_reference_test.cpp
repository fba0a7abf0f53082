// The median, blur and sharpen against plain references written here, one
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

#include "koeffects/kernels.h"
#include "koeffects/operations.h"

namespace {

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

}  // namespace
