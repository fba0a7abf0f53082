/*
 * Checks the mirrors, turns, crops and trims of 16-bit images against sources whose sample values
 * encode their own position. A moved sample can therefore be traced to its origin by value, and
 * whole images are compared row by row without their padding. The sources have a pitch wider than
 * their rows, so code that confuses pitch with width fails here.
 */
#include "imaging/geometry16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imaging/image16.h"
#include "test_images.h"

namespace geometry16_test {

using namespace oip_test;

// Sample (x, y) holds y * 100 + x, which is unique for widths up to 100 and fits uint16_t for up
// to 655 rows. The pitch is three samples more than the width. EXPECT is used because the ASSERT
// macros only work in functions returning void.
std::unique_ptr<COIPImage16Bit> Numbered(DWORD width, LONG height)
{
    auto image = std::make_unique<COIPImage16Bit>();
    EXPECT_TRUE(image->Create(width, height, width + 3, 12, 100, 50));
    for (LONG y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image->GetRow(y)[x] = uint16_t(y * 100 + LONG(x));
    return image;
}

// Compares width * 2 bytes per row, so two images with different pitches can be equal. Bits stored
// and resolution are not compared.
bool SameSamples(const COIPImage16Bit& a, const COIPImage16Bit& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (LONG y = 0; y < a.GetHeight(); ++y)
        if (std::memcmp(a.GetRow(y), b.GetRow(y), a.GetWidth() * 2) != 0)
            return false;
    return true;
}

TEST(Geometry16Test, MirrorsAndTurnsRoundTripAndKeepTheResolutionPair)
{
    auto source = Numbered(3, 2);
    std::unique_ptr<COIPImage16Bit> turned(OIPRotate90_16(source.get(), nullptr));
    ASSERT_TRUE(turned);
    EXPECT_EQ(turned->GetWidth(), 2u);
    EXPECT_EQ(turned->GetHeight(), 3);
    EXPECT_EQ(turned->GetPitch(), 2u);
    // The source's top-left sample ends in the bottom-left corner, row 2 of the 2 × 3 result, so
    // this turn runs counterclockwise.
    EXPECT_EQ(turned->GetRow(2)[0], source->GetRow(0)[0]);
    EXPECT_EQ(turned->GetXResolution(), 100);  // not exchanged
    EXPECT_EQ(turned->GetYResolution(), 50);

    auto big = Numbered(13, 7);
    std::unique_ptr<COIPImage16Bit> four(OIPRotate90_16(big.get(), nullptr));
    for (int i = 0; i < 3; ++i)
        four.reset(OIPRotate90_16(four.get(), nullptr));
    EXPECT_TRUE(SameSamples(*four, *big));
    std::unique_ptr<COIPImage16Bit> there(OIPRotate90CounterClockwise_16(big.get(), nullptr));
    std::unique_ptr<COIPImage16Bit> back(OIPRotate90_16(there.get(), nullptr));
    EXPECT_TRUE(SameSamples(*back, *big));
    for (auto* op : {OIPFlipHorizontal16, OIPFlipVertical16, OIPRotate180_16}) {
        std::unique_ptr<COIPImage16Bit> once(op(big.get(), nullptr));
        std::unique_ptr<COIPImage16Bit> twice(op(once.get(), nullptr));
        EXPECT_TRUE(SameSamples(*twice, *big));
        // Without this check an operation that merely copied its input would pass the round trip.
        EXPECT_FALSE(SameSamples(*once, *big));
    }
    std::unique_ptr<COIPImage16Bit> flipped(OIPFlipHorizontal16(big.get(), nullptr));
    // Column 0 reads column 13 - 1 - 0 = 12, whose value is 312.
    EXPECT_EQ(flipped->GetRow(3)[0], big->GetRow(3)[12]);
    EXPECT_EQ(OIPRotate90_16(nullptr, nullptr), nullptr);
}

TEST(Geometry16Test, CropsClampAndTrimsRemoveAFrame)
{
    auto image = Numbered(100, 80);
    std::unique_ptr<COIPImage16Bit> whole(OIPCrop16(image.get(), -5, -5, 1000, 1000, nullptr));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(SameSamples(*whole, *image));
    // Left and right are both 5: the range is empty and gives null instead of an image.
    EXPECT_EQ(OIPCrop16(image.get(), 5, 5, 5, 20, nullptr), nullptr);
    Reported().clear();
    // The first sample is row 20, column 10, so 2010. Progress runs from 0 to 1.0 inclusive in
    // quarters, for the span of 4 from row 20 to row 24.
    std::unique_ptr<COIPImage16Bit> part(OIPCrop16(image.get(), 10, 20, 19, 24, Record));
    ASSERT_TRUE(part);
    EXPECT_EQ(part->GetRow(0)[0], 20 * 100 + 10);
    EXPECT_EQ(Reported(), (std::vector<double>{0, 0.25, 0.5, 0.75, 1.0}));

    COIPImage16Bit framed;
    ASSERT_TRUE(framed.Create(40, 30, 12));
    for (LONG y = 0; y < 30; ++y)
        for (DWORD x = 0; x < 40; ++x)
            framed.GetRow(y)[x] = (x >= 10 && x < 30 && y >= 10 && y < 20) ? 3000 : 100;
    std::unique_ptr<COIPImage16Bit> trimmed(OIPTrim16(&framed, 5, 100, nullptr));
    ASSERT_TRUE(trimmed);
    EXPECT_EQ(trimmed->GetWidth(), 20u);
    EXPECT_EQ(trimmed->GetHeight(), 10);
    // Neither the block's 3000 nor its distance of 2900 from the 100 around it reaches 5000, so no
    // content remains.
    std::unique_ptr<COIPImage16Bit> flat(OIPTrim16(&framed, 5000, 100, nullptr));
    EXPECT_EQ(flat, nullptr);  // everything is background
    // The rectangle includes its last row: the content covers rows 10 to 19, and bottom is 19, not
    // 20 as in the usual RECT convention.
    const RECT bounds = OIPFindContentRect16(&framed, 5, 100, nullptr, nullptr);
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.bottom, 19);
}

}  // namespace geometry16_test
