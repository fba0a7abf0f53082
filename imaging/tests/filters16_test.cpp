/*
 * Checks the 16-bit filters in two ways. The first test uses a flat picture and one with a single
 * spike, whose results can be worked out by hand, together with sizes 0 and 1 and null input. The
 * second writes 12-bit data to a raw file, has OpenCV filter it through a Python script and
 * compares the samples read back. It needs python3 with cv2 on the machine.
 */
#include "imaging/filters16.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "peer_tools.h"
#include "testsupport/isolated_folders.h"

namespace filters16_test {

using namespace oip_test;

// The pitch equals the width, so there are no padding samples and filling every sample fills just
// the pixels.
std::unique_ptr<COIPImage16Bit> Flat(DWORD width, LONG height, uint16_t value)
{
    auto image = std::make_unique<COIPImage16Bit>();
    EXPECT_TRUE(image->Create(width, height, width, 12, 0, 0));
    for (DWORD i = 0; i < image->GetSampleCount(); ++i)
        image->GetSamples()[i] = value;
    return image;
}

TEST(Filters16Test, EdgeCasesOfTheFilters)
{
    auto flat = Flat(9, 7, 1000);
    auto spike = Flat(9, 7, 1000);
    spike->GetRow(3)[4] = 4000;
    // A kernel as constructed changes nothing, so the spike comes through at 4000.
    COIPKernel identity;
    std::unique_ptr<COIPImage16Bit> same(OIPConvolve16(spike.get(), &identity, nullptr));
    EXPECT_EQ(same->GetRow(3)[4], 4000);
    // At strength 100 the kernel's scale is 0, which turns every weighted sum into 0, even where
    // the picture is flat.
    std::unique_ptr<COIPImage16Bit> zero(OIPSharpen16(spike.get(), 3, 100, nullptr));
    EXPECT_EQ(zero->GetRow(0)[0], 0);  // scale 0
    // A flat area has no edges, yet the result is 1000 and not 0: the filter keeps the picture
    // itself.
    std::unique_ptr<COIPImage16Bit> edges(OIPLaplace16(flat.get(), 3, 0, nullptr));
    EXPECT_EQ(edges->GetRow(2)[2], 1000);
    std::unique_ptr<COIPImage16Bit> unsharp(OIPUnsharpMask16(spike.get(), 0, 5, 5, nullptr));
    EXPECT_EQ(unsharp->GetRow(3)[4], 4000);
    // The spike is outvoted in each window: one 4000 against eight 1000s in the 3 x 3 square, or
    // against four in the cross. The results are raw pointers, so the loop deletes them.
    for (auto* result : {OIPMedian16(spike.get(), 3, nullptr), OIPDespeckle16(spike.get(), 3, nullptr),
                         OIPFastNoiseRemoval16(spike.get(), nullptr)}) {
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->GetRow(3)[4], 1000);
        delete result;
    }
    // A window of size 1 holds only the pixel itself, so nothing is removed; size 0 below has no
    // samples and gives 0.
    std::unique_ptr<COIPImage16Bit> one(OIPMedian16(spike.get(), 1, nullptr));
    EXPECT_EQ(one->GetRow(3)[4], 4000);
    std::unique_ptr<COIPImage16Bit> none(OIPMedian16(spike.get(), 0, nullptr));
    EXPECT_EQ(none->GetRow(3)[4], 0);
    // With two rows no pixel has neighbours both above and below, so the whole picture is border
    // and is copied.
    auto twoRows = Flat(5, 2, 7);
    twoRows->GetRow(1)[2] = 9;
    std::unique_ptr<COIPImage16Bit> copy(OIPFastNoiseRemoval16(twoRows.get(), nullptr));
    EXPECT_EQ(copy->GetRow(1)[2], 9);
    EXPECT_EQ(OIPMedian16(nullptr, 3, nullptr), nullptr);
    EXPECT_EQ(OIPConvolve16(nullptr, &identity, nullptr), nullptr);
}

TEST(Filters16Test, MedianAndConvolutionAgreeWithOpenCvOnTwelveBitData)
{
    QM_REQUIRE_PEER(RunCommand("/usr/bin/python3 -c 'import cv2'").status == 0, "python3-opencv");
    qm::test::TempFolder folder("qm-filters16");
    const DWORD width = 61;
    const LONG height = 43;
    COIPImage16Bit image;
    ASSERT_TRUE(image.Create(width, height, width, 12, 0, 0));
    std::mt19937 random(12);
    // The sum can reach 3600 + 1260 + 399 = 5259 and wraps at 4096, which puts sharp steps among
    // the smooth slopes.
    for (LONG y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x)
            image.GetRow(y)[x] = uint16_t((x * 60 + DWORD(y) * 30 + random() % 400) % 4096);
    const std::string input = (folder.path() / "in.raw").string();
    {
        // The inner scope closes the stream, so all samples are on disk before the script reads
        // them. With pitch equal to width the file holds pixels only.
        std::ofstream out(input, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.GetSamples()), std::streamsize(image.GetSampleCount() * 2));
    }
    // The text up to the first space is the script's command and the rest goes last: "median 3"
    // becomes median, width, height, input, output, 3. Each call overwrites out.raw, so the
    // samples are returned in a vector of their own.
    const auto reference = [&](const std::string& arguments) {
        const std::string output = (folder.path() / "out.raw").string();
        EXPECT_EQ(RunCommand("/usr/bin/python3 " + std::string(QM_TEST_DATA_DIR) + "/cv_reference16.py " +
                             arguments.substr(0, arguments.find(' ')) + " " + std::to_string(width) + " " +
                             std::to_string(height) + " " + input + " " + output + " " +
                             arguments.substr(arguments.find(' ') + 1))
                      .status,
                  0);
        std::ifstream in(output, std::ios::binary);
        std::vector<uint16_t> samples(size_t(width) * size_t(height));
        in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * 2));
        return samples;
    };
    for (uint32_t size : {3u, 5u}) {
        std::unique_ptr<COIPImage16Bit> ours(OIPMedian16(&image, size, nullptr));
        const std::vector<uint16_t> theirs = reference("median " + std::to_string(size));
        // A median picks one of the samples and rounds nothing, so the results must be equal.
        EXPECT_TRUE(std::equal(theirs.begin(), theirs.end(), ours->GetSamples())) << size;
    }
    COIPKernel kernel;
    kernel.SetSharpen(3, 50);
    std::string weights;
    // The scale is multiplied into each weight because the script gets only the list of nine.
    for (int i = 0; i < 9; ++i)
        weights += (i ? "," : "") + std::to_string(kernel.values[i] * kernel.scale);
    std::unique_ptr<COIPImage16Bit> ours(OIPConvolve16(&image, &kernel, nullptr));
    const std::vector<uint16_t> theirs = reference("filter2d " + weights);
    int largest = 0;
    for (size_t i = 0; i < theirs.size(); ++i)
        largest = std::max(largest, std::abs(int(theirs[i]) - int(ours->GetSamples()[i])));
    // Weights passed as decimal text and the rounding of sums may shift a sample by one, but not
    // more.
    EXPECT_LE(largest, 1);
}

}  // namespace filters16_test
