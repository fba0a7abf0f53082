/*
 * Covers the 16-bit image container and the histogram that counts image channels into bins. The
 * container tests follow the sample buffer as it is created, cloned, taken over, borrowed and
 * detached, since each path leaves a different owner to free it. The histogram tests build from 1,
 * 8, 24 and 16-bit data and check that counts add up across builds until Clear is called.
 */
#include <gtest/gtest.h>

#include <memory>

#include "imaging/histogram.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "test_images.h"
#include "utility/last_error.h"

namespace image16_and_histogram_test {

using namespace oip_test;

TEST(Image16Test, CreateChecksPitchAndBitsAndKnowsItsLevels)
{
    COIPImage16Bit image;
    // The third argument is the pitch in samples and may not be below the width. The next calls
    // break one rule each: more than 16 bits, then a negative height.
    EXPECT_FALSE(image.Create(100, 50, 99, 12, 0, 0));
    EXPECT_EQ(OSPLastError, CString("Invalid image parameter specified."));
    EXPECT_FALSE(image.Create(100, 50, 100, 17, 0, 0));
    EXPECT_FALSE(image.Create(100, -5, 100, 12, 0, 0));
    EXPECT_FALSE(image.Create(70000, 70000, 70000, 12, 0, 0));  // beyond the image library's limit
    ASSERT_TRUE(image.Create(100, 50, 101, 16, 0, 0));
    EXPECT_EQ(image.GetRowPadding(), 1u);
    // Padding counts as samples: 101 * 50 = 5050, not 5000.
    EXPECT_EQ(image.GetSampleCount(), 5050u);
    EXPECT_EQ(image.GetMaxValue(), 65535u);
    EXPECT_EQ(image.GetLevelCount(), 65536u);
    image.SetBitsStored(12);
    // Maximum and level count follow the stored bits, not the 16-bit storage: 2^12 - 1 = 4095.
    EXPECT_EQ(image.GetMaxValue(), 4095u);
    EXPECT_EQ(image.GetLevelCount(), 4096u);
    EXPECT_EQ(image.GetPixelPtr(3, 2), image.GetSamples() + 2 * 101 + 3);
    // 3780 * 0.0254 = 96.012, rounded to 96; back again, 96 / 0.0254 = 3779.5 rounds to 3780.
    image.SetResolutionPPM(3780, 0);
    EXPECT_EQ(image.GetXResolution(), 96);
    EXPECT_EQ(image.GetYResolution(), 0);  // 0 stays 0 here
    EXPECT_EQ(image.GetXResolutionPPM(), 3780);
}

TEST(Image16Test, CopiesClonesAndHandingSamplesOn)
{
    COIPImage16Bit empty;
    std::unique_ptr<COIPImage16Bit> emptyClone(empty.Clone());
    // Cloning an empty image still returns an object, only one that is not valid.
    ASSERT_TRUE(emptyClone);
    EXPECT_FALSE(emptyClone->IsValid());
    COIPImage16Bit target;
    EXPECT_FALSE(target.CopyFrom(nullptr, true));
    EXPECT_FALSE(target.IsValid());

    auto* source = new COIPImage16Bit;
    ASSERT_TRUE(source->Create(3, 2, 4, 12, 300, 200));
    for (DWORD i = 0; i < source->GetSampleCount(); ++i)
        source->GetSamples()[i] = static_cast<uint16_t>(i * 100);
    std::unique_ptr<COIPImage16Bit> clone(source->Clone());
    // With a pitch of 4, row 1 starts at sample 4, so its element 2 is sample 6 with the value
    // 600.
    EXPECT_EQ(clone->GetRow(1)[2], 600);
    EXPECT_EQ(clone->GetYResolution(), 200);
    COIPImage16Bit receiver;
    receiver.TakeOver(source);
    delete source;  // the samples now belong to the receiver
    // Element 3 of a row 3 wide is padding. Finding 700 there shows that the whole buffer moved,
    // pitch included.
    EXPECT_EQ(receiver.GetRow(1)[3], 700);
    EXPECT_TRUE(receiver.CopySamples(clone.get()));
    COIPImage16Bit other;
    ASSERT_TRUE(other.Create(2, 2, 12));
    // CopySamples refuses a source of another size, here 2 × 2 against 3 × 2.
    EXPECT_FALSE(receiver.CopySamples(&other));

    uint16_t outside[4] = {1, 2, 3, 4};
    COIPImage16Bit borrowed;
    // The final false keeps ownership outside. Freeing this stack array with delete[] would be
    // undefined behaviour.
    ASSERT_TRUE(borrowed.Attach(outside, 2, 2, 2, 4, false));
    borrowed.Reset();  // not owned: left alone
    EXPECT_EQ(outside[3], 4);
    // Detaching passes the buffer to the caller, who must delete[] it. The clone's pointer becomes
    // null, so its destructor does not free it a second time.
    uint16_t* detached = clone->DetachSamples();
    EXPECT_EQ(clone->GetSamples(), nullptr);
    delete[] detached;
}

TEST(HistogramTest, GrowsOnDemandAndCountsEachDepth)
{
    COIPHistogram histogram;
    EXPECT_EQ(histogram.GetCount(), 0u);
    // Reading a bin that does not exist gives 0; adding to one creates it, so bin 300 makes 301
    // bins.
    EXPECT_EQ(histogram.GetRed(0), 0);
    EXPECT_TRUE(histogram.AddRed(300, 1));
    EXPECT_EQ(histogram.GetCount(), 301u);
    EXPECT_EQ(histogram.GetRed(300), 1);
    EXPECT_EQ(histogram.GetBlue(300), 0);
    histogram.Clear();

    COIPImage colour;
    ASSERT_TRUE(colour.Create(4, 3, 24));
    for (DWORD y = 0; y < 3; ++y)
        for (DWORD x = 0; x < 4; ++x)
            colour.SetPixelRGB(x, y, 10, 20, 30);
    ASSERT_TRUE(histogram.BuildFromImage(&colour, nullptr));
    EXPECT_EQ(histogram.GetRed(10), 12);
    EXPECT_EQ(histogram.GetGreen(20), 12);
    EXPECT_EQ(histogram.GetBlue(30), 12);
    ASSERT_TRUE(histogram.BuildFromImage(&colour, nullptr));
    EXPECT_EQ(histogram.GetRed(10), 24);  // not cleared between builds
    EXPECT_EQ(histogram.GetMaximum(histogram.GetRedCounts(), 0, 1000), 24);

    COIPHistogram bits;
    COIPImage mono;
    ASSERT_TRUE(mono.Create(5, 2, 1));
    mono.SetBit(0, 0, 0);
    mono.SetBit(4, 1, 0);
    ASSERT_TRUE(bits.BuildFromImage(&mono, nullptr));
    // A new 1-bit image starts with its bits set. Of 10 pixels two are cleared, so 2 land in bin 0
    // and the other 8 in bin 255.
    EXPECT_EQ(bits.GetGreen(0), 2);
    EXPECT_EQ(bits.GetBlue(255), 8);

    COIPHistogram palette;
    // RGBQUAD lists blue, green, red, so entry 1 has red 6 and blue 4.
    auto* entries = new RGBQUAD[2]{{1, 2, 3, 0}, {4, 5, 6, 0}};
    COIPImage indexed;
    indexed.SetPalette(2, entries);
    ASSERT_TRUE(indexed.Create(3, 1, 8));
    indexed.SetPixelIndex(0, 0, 0);
    indexed.SetPixelIndex(1, 0, 1);
    indexed.SetPixelIndex(2, 0, 1);
    Reported().clear();
    // Starts at column 1 and is clipped to the 3 × 1 image. Two pixels of index 1 remain, and the
    // single row gives a single report.
    const RECT part{1, 0, 99, 99};
    ASSERT_TRUE(palette.BuildFromImageRect(&indexed, &part, Record));
    EXPECT_EQ(palette.GetRed(6), 2);
    EXPECT_EQ(palette.GetBlue(1), 0);
    EXPECT_EQ(Reported(), (std::vector<double>{0}));
    EXPECT_FALSE(palette.BuildFromImage(nullptr, nullptr));
}

TEST(HistogramTest, SixteenBitSamplesScaleToBins)
{
    // Read as 3 × 2 with a pitch of 4, the rows are 4095, 2048, 0 and 7, 4095, 4095. The 999 and
    // the last 4095 are padding, so bin 255 holds three counts and not four.
    const uint16_t samples[] = {4095, 2048, 0, 999, /* padding */ 7, 4095, 4095, 4095};
    COIPHistogram histogram;
    ASSERT_TRUE(histogram.BuildFrom16Bit(samples, 12, 3, 2, 4, nullptr));
    EXPECT_EQ(histogram.GetRed(255), 3);
    // The scaling truncates: 2048 * 255 / 4095 = 127.5 goes to bin 127.
    EXPECT_EQ(histogram.GetGreen(127), 1);
    EXPECT_EQ(histogram.GetBlue(0), 2);  // 0 and 7 both fall into bin 0
    EXPECT_EQ(histogram.GetRed(1), 0);  // the padding sample is not counted
    EXPECT_FALSE(histogram.BuildFrom16Bit(nullptr, 12, 3, 2, 4, nullptr));
    // Samples above the stored range land beyond 255 and grow the record.
    const uint16_t over[] = {8191};
    ASSERT_TRUE(histogram.BuildFrom16Bit(over, 12, 1, 1, 1, nullptr));
    // 8191 * 255 / 4095 = 510.06, so bin 510.
    EXPECT_EQ(histogram.GetRed(510), 1);
}

}  // namespace image16_and_histogram_test
