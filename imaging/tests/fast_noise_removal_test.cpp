// The fast noise removal against the median of each inside pixel's cross
// of five, taken one sample at a time by keeping the three smallest: grey,
// colour and 16-bit pictures of seeded noise, narrow and wide, so that both
// the vector body of a row and its tail are met.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "imaging/filters16.h"
#include "imaging/image16.h"
#include "imaging/noise_filters.h"
#include "test_images.h"

using namespace oip_test;

namespace {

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

TEST(FastNoiseRemovalTest, InsideIsTheCrossMedianAndTheBorderIsKept)
{
    for (DWORD bits : {8u, 24u})
        for (const CrossSize& size : kCrossSizes) {
            SCOPED_TRACE(testing::Message() << bits << " bits " << size.width << " x " << size.height);
            auto source = NoiseImage(size.width, size.height, bits, size.width + bits);
            std::unique_ptr<COIPImage> result(OIPFastNoiseRemoval(source.get(), nullptr));
            ASSERT_TRUE(result);
            const int channels = int(bits / 8);
            for (int y = 0; y < int(size.height); ++y)
                for (int x = 0; x < int(size.width); ++x)
                    for (int c = 0; c < channels; ++c) {
                        const auto at = [&](int px, int py) {
                            return uint32_t(source->GetBufferRow(DWORD(py))[px * channels + c]);
                        };
                        const bool inside = x > 0 && y > 0 && x + 1 < int(size.width) && y + 1 < int(size.height);
                        const uint32_t expected = inside ? CrossReference(at, x, y) : at(x, y);
                        ASSERT_EQ(result->GetBufferRow(DWORD(y))[x * channels + c], expected)
                            << "at " << x << ", " << y << " channel " << c;
                    }
        }
}

TEST(FastNoiseRemovalTest, SixteenBitInsideIsTheCrossMedianAndTheBorderIsKept)
{
    std::mt19937 random(7);
    for (const CrossSize& size : kCrossSizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        COIPImage16Bit source;
        // A pitch wider than the row: padding must not be read as a neighbour.
        ASSERT_TRUE(source.Create(size.width, LONG(size.height), size.width + 3, 12, 0, 0));
        for (DWORD i = 0; i < source.GetSampleCount(); ++i)
            source.GetSamples()[i] = uint16_t(random() % 4096);
        std::unique_ptr<COIPImage16Bit> result(OIPFastNoiseRemoval16(&source, nullptr));
        ASSERT_TRUE(result);
        const auto at = [&](int px, int py) { return uint32_t(source.GetRow(py)[px]); };
        for (int y = 0; y < int(size.height); ++y)
            for (int x = 0; x < int(size.width); ++x) {
                const bool inside = x > 0 && y > 0 && x + 1 < int(size.width) && y + 1 < int(size.height);
                ASSERT_EQ(result->GetRow(y)[x], inside ? CrossReference(at, x, y) : at(x, y)) << x << ", " << y;
            }
    }
}

}  // namespace
