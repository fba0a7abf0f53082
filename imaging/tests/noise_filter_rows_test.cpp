// The noise filters' whole-row paths against their rules taken one sample
// at a time: the fast noise removal against the median of each inside
// pixel's cross of five (by keeping the three smallest), and the 3 x 3
// despeckle against the sorted window of nine with its edge rows and
// columns repeated (the centre stays within the central band, else it takes
// its cross's median). Grey, colour and 16-bit pictures of seeded noise and
// of few levels (so that ties are met), narrow and wide, so that both the
// vector body of a row and its tail are met.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "imaging/filters16.h"
#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "test_images.h"

namespace noise_filter_rows_test {

using namespace oip_test;

// The median of the cross at (x, y) of samples `at(x, y)`.
template <class At>
uint32_t CrossReference(const At& at, int x, int y)
{
    uint32_t a = 0xFFFFFFFFu, b = 0xFFFFFFFFu, c = 0xFFFFFFFFu;
    for (const auto& point : {std::pair{x, y - 1}, {x - 1, y}, {x, y}, {x + 1, y}, {x, y + 1}})
        OIPKeepThreeSmallest(at(point.first, point.second), a, b, c);
    return c;
}

struct CrossSize {
    DWORD width;
    DWORD height;
};

const CrossSize kCrossSizes[] = {{3, 3}, {4, 5}, {67, 9}, {301, 13}};

bool Inside(const CrossSize& size, int x, int y)
{
    return x > 0 && y > 0 && x + 1 < int(size.width) && y + 1 < int(size.height);
}

// Every sample of an 8- or 24-bit result against rule(at, x, y), where
// at(px, py) is the source's sample of the same channel at (px, py).
template <class Rule>
testing::AssertionResult EachSampleFollows(const COIPImage& source, const COIPImage& result, const Rule& rule)
{
    const int channels = int(source.GetBitsPerPixel() / 8);
    for (int y = 0; y < int(source.GetHeight()); ++y)
        for (int x = 0; x < int(source.GetWidth()); ++x)
            for (int c = 0; c < channels; ++c) {
                const auto at = [&](int px, int py) {
                    return uint32_t(source.GetBufferRow(DWORD(py))[px * channels + c]);
                };
                const uint32_t expected = rule(at, x, y);
                const uint32_t actual = result.GetBufferRow(DWORD(y))[x * channels + c];
                if (actual != expected)
                    return testing::AssertionFailure() << actual << " instead of " << expected << " at " << x << ", "
                                                       << y << " channel " << c;
            }
    return testing::AssertionSuccess();
}

// The same for 16-bit pictures, whose rows may be padded.
template <class Rule>
testing::AssertionResult EachSampleFollows(const COIPImage16Bit& source, const COIPImage16Bit& result,
                                           const Rule& rule)
{
    const auto at = [&](int px, int py) { return uint32_t(source.GetRow(py)[px]); };
    for (int y = 0; y < int(source.GetHeight()); ++y)
        for (int x = 0; x < int(source.GetWidth()); ++x) {
            const uint32_t expected = rule(at, x, y);
            const uint32_t actual = result.GetRow(y)[x];
            if (actual != expected)
                return testing::AssertionFailure() << actual << " instead of " << expected << " at " << x << ", " << y;
        }
    return testing::AssertionSuccess();
}

// A 12-bit picture of seeded noise over `levels` evenly spread values, its
// pitch `padding` samples wider than its rows: padding must never be read
// as a neighbour.
std::unique_ptr<COIPImage16Bit> NoiseImage16(const CrossSize& size, DWORD padding, uint32_t levels,
                                             std::mt19937& random)
{
    auto image = std::make_unique<COIPImage16Bit>();
    if (!image->Create(size.width, LONG(size.height), size.width + padding, 12, 0, 0))
        return nullptr;
    for (DWORD i = 0; i < image->GetSampleCount(); ++i)
        image->GetSamples()[i] = uint16_t(random() % levels * (4095 / (levels - 1)));
    return image;
}

TEST(NoiseFilterRowsTest, FastNoiseRemovalInsideIsTheCrossMedianAndTheBorderIsKept)
{
    for (DWORD bits : {8u, 24u})
        for (const CrossSize& size : kCrossSizes) {
            SCOPED_TRACE(testing::Message() << bits << " bits " << size.width << " x " << size.height);
            auto source = NoiseImage(size.width, size.height, bits, size.width + bits);
            std::unique_ptr<COIPImage> result(OIPFastNoiseRemoval(source.get(), nullptr));
            ASSERT_TRUE(result);
            EXPECT_TRUE(EachSampleFollows(*source, *result, [&](const auto& at, int x, int y) {
                return Inside(size, x, y) ? CrossReference(at, x, y) : at(x, y);
            }));
        }
}

TEST(NoiseFilterRowsTest, SixteenBitFastNoiseRemovalInsideIsTheCrossMedianAndTheBorderIsKept)
{
    std::mt19937 random(7);
    for (const CrossSize& size : kCrossSizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        auto source = NoiseImage16(size, 3, 4096, random);
        ASSERT_TRUE(source);
        std::unique_ptr<COIPImage16Bit> result(OIPFastNoiseRemoval16(source.get(), nullptr));
        ASSERT_TRUE(result);
        EXPECT_TRUE(EachSampleFollows(*source, *result, [&](const auto& at, int x, int y) {
            return Inside(size, x, y) ? CrossReference(at, x, y) : at(x, y);
        }));
    }
}

// The despeckle of (x, y) by its rule: the nine clamped samples sorted, the
// centre kept between the third smallest and the third largest, else the
// median of the clamped cross.
template <class At>
uint32_t DespeckleReference(const At& at, int x, int y, int width, int height)
{
    const auto clamped = [&](int px, int py) {
        return at(std::clamp(px, 0, width - 1), std::clamp(py, 0, height - 1));
    };
    std::vector<uint32_t> window;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            window.push_back(clamped(x + dx, y + dy));
    std::sort(window.begin(), window.end());
    const uint32_t centre = clamped(x, y);
    if (window[2] <= centre && centre <= window[6])
        return centre;
    std::vector<uint32_t> cross = {clamped(x, y - 1), clamped(x - 1, y), centre, clamped(x + 1, y), clamped(x, y + 1)};
    std::sort(cross.begin(), cross.end());
    return cross[2];
}

TEST(NoiseFilterRowsTest, DespeckleKeepsTheCentralBandAndTakesTheCrossMedianElsewhere)
{
    COIPKernel window;
    ASSERT_TRUE(window.SetIdentity(3, 3));
    for (DWORD bits : {8u, 24u})
        for (const CrossSize& size : kCrossSizes)
            for (int levels : {256, 3}) {
                SCOPED_TRACE(testing::Message() << bits << " bits " << size.width << " x " << size.height << ", "
                                                << levels << " levels");
                auto source = NoiseImage(size.width, size.height, bits, size.height + bits);
                const DWORD rowBytes = size.width * (bits / 8);
                for (DWORD r = 0; r < size.height; ++r)
                    for (DWORD i = 0; i < rowBytes; ++i)
                        source->GetBufferRow(r)[i] = BYTE(source->GetBufferRow(r)[i] % levels * (255 / (levels - 1)));
                std::unique_ptr<COIPImage> result(OIPDespeckle(source.get(), &window, nullptr));
                ASSERT_TRUE(result);
                EXPECT_TRUE(EachSampleFollows(*source, *result, [&](const auto& at, int x, int y) {
                    return DespeckleReference(at, x, y, int(size.width), int(size.height));
                }));
            }
    std::mt19937 random(11);
    for (const CrossSize& size : kCrossSizes)
        for (uint32_t levels : {4096u, 3u}) {
            SCOPED_TRACE(testing::Message() << "16 bits " << size.width << " x " << size.height << ", " << levels);
            auto source = NoiseImage16(size, 5, levels, random);
            ASSERT_TRUE(source);
            std::unique_ptr<COIPImage16Bit> result(OIPDespeckle16(source.get(), 3, nullptr));
            ASSERT_TRUE(result);
            EXPECT_TRUE(EachSampleFollows(*source, *result, [&](const auto& at, int x, int y) {
                return DespeckleReference(at, x, y, int(size.width), int(size.height));
            }));
        }
}

}  // namespace noise_filter_rows_test
