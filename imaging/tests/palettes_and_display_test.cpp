/*
 * Follows pictures through the conversions that end in 8-bit indices plus a palette. The first
 * tests use images of a few pixels, where the expected bytes can be worked out by hand, and also
 * check the values given to the progress callback. The later ones lean on ImageMagick: one has it
 * locate a shape that went from 16-bit samples through a DIB into a BMP file, the other compares
 * the error of a colour reduction with its own. Record adds to the list behind Reported(), so that
 * list is cleared before a call whose progress is checked.
 */
#include "imaging/palettes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <memory>
#include <set>

#include "imaging/bmp_file.h"
#include "imaging/dib_conversions.h"
#include "imaging/global_dib.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "peer_tools.h"
#include "test_images.h"
#include "testsupport/isolated_folders.h"

namespace palettes_and_display_test {

using namespace oip_test;

TEST(PalettesTest, GreyRampsAndNormalisingAGreyPalette)
{
    // The caller owns the returned array, and this unique_ptr frees it with delete[].
    std::unique_ptr<RGBQUAD[]> ramp(OIPCreateGrayscalePalette());
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp[77].rgbGreen, 77);
    EXPECT_EQ(ramp[77].rgbReserved, 0);
    EXPECT_EQ(OIPCreatePaletteFromColorTable(nullptr, 0), nullptr);

    // An inverted grey palette: pixel values are rewritten, the palette becomes the ramp.
    auto* inverted = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        inverted[i] = {BYTE(255 - i), BYTE(255 - i), BYTE(255 - i), 0};
    COIPImage image;
    image.SetPalette(256, inverted);
    ASSERT_TRUE(image.Create(3, 2, 8));
    // Under the inverted palette index 10 shows grey 255 - 10 = 245 and index 200 shows 55.
    // Normalising must not change what is seen, so these greys are the indices expected
    // afterwards.
    image.SetPixelIndex(0, 0, 10);
    image.SetPixelIndex(2, 1, 200);
    Reported().clear();
    OIPNormalizeGrayPalette(&image, Record);
    BYTE index = 0;
    image.GetPixelIndex(0, 0, &index);
    EXPECT_EQ(index, 245);
    image.GetPixelIndex(2, 1, &index);
    EXPECT_EQ(index, 55);
    EXPECT_EQ(image.GetPalette()[3].rgbRed, 3);
    // The values fit 0/2 and 1/2 for a picture of two rows; a final 1 is not reported.
    EXPECT_EQ(Reported(), (std::vector<double>{0, 0.5}));
    Reported().clear();
    OIPNormalizeGrayPalette(&image, Record);  // already the ramp: nothing happens
    EXPECT_TRUE(Reported().empty());
}

TEST(PalettesTest, SixteenToEightBitsKeepsRowOrderAndResolution)
{
    COIPImage16Bit wide;
    // Rows are 4 samples apart for a width of 3, and 12 bits make 4095 the largest sample. The two
    // resolutions differ, so mixing them up would show in the check of the x resolution.
    ASSERT_TRUE(wide.Create(3, 2, 4, 12, 150, 75));
    // Row 0 at full scale becomes 4095 >> 4 = 255. In row 1 the sample x * 16 becomes x again, so
    // column 2 ends as 32 >> 4 = 2.
    for (LONG y = 0; y < 2; ++y)
        for (DWORD x = 0; x < 3; ++x)
            wide.GetRow(y)[x] = static_cast<uint16_t>(y == 0 ? 4095 : x * 16);
    wide.GetRow(0)[3] = 0;  // padding
    Reported().clear();
    std::unique_ptr<COIPImage> narrow(OIPConvert16BitTo8BitGray(&wide, 0, 0, true, 0, 0, 0, 0, Record));
    ASSERT_TRUE(narrow);
    EXPECT_TRUE(narrow->HasGrayscalePalette());
    EXPECT_EQ(narrow->GetXResolution(), 150);
    EXPECT_EQ(narrow->GetBufferRow(0)[1], 255);  // 16-bit row 0 is buffer row 0
    EXPECT_EQ(narrow->GetBufferRow(1)[2], 2);
    EXPECT_EQ(Reported(), (std::vector<double>{0, 0.5}));
    EXPECT_EQ(OIPConvert16BitTo8BitGray(nullptr, 0, 0, true, 0, 0, 0, 0, nullptr), nullptr);
    // An image on which Create was never called is refused with null, just as a null pointer is.
    COIPImage16Bit invalid;
    EXPECT_EQ(OIPConvert16BitTo8BitGray(&invalid, 0, 0, true, 0, 0, 0, 0, nullptr), nullptr);
}

// An asymmetric marker drawn into 16-bit samples travels through a packed
// DIB, the 16-bit image, the 8-bit conversion and a BMP file; ImageMagick
// finds it where it was drawn.
TEST(PalettesTest, AMarkerSurvivesTheWholeRoadToABmpFile)
{
    QM_REQUIRE_PEER(HaveProgram("convert"), "ImageMagick (convert)");
    qm::test::TempFolder folder("qm-marker");
    const DWORD width = 64;
    const LONG height = 48;
    COIPImage16Bit drawn;
    ASSERT_TRUE(drawn.Create(width, height, width, 12, 96, 96));
    for (LONG row = 0; row < height; ++row)
        for (DWORD x = 0; x < width; ++x)
            drawn.GetRow(row)[x] = 200;
    // An L near the top-left of the picture: rows count from the bottom.
    const auto top = [&](LONG pictureRow) { return height - 1 - pictureRow; };
    for (LONG y = 5; y < 20; ++y)
        drawn.GetRow(top(y))[8] = 4095;
    for (DWORD x = 8; x < 18; ++x)
        drawn.GetRow(top(19))[x] = 4095;

    HGLOBAL block = drawn.CreateGlobalDIB();
    std::unique_ptr<COIPImage16Bit> carried(OIPImage16FromGlobalDIB(block));
    // The block is freed here, before the carried image is read, so that image must hold samples
    // of its own.
    GlobalFree(block);
    ASSERT_TRUE(carried);
    std::unique_ptr<COIPImage> shown(OIPConvert16BitTo8BitGray(carried.get(), 0, 0, true, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(shown);
    const std::string path = (folder.path() / "marker.bmp").string();
    ASSERT_TRUE(COIPBmpImageWrite().Write(path.c_str(), shown.get(), nullptr));

    Rgb seen;
    ASSERT_TRUE(ParseNetpbm(RunCommand("convert " + path + " -depth 8 ppm:-").output, seen));
    ASSERT_EQ(seen.width, 64);
    // Gives the red sample. A PPM has three samples per pixel even for a grey picture, so (8, 5)
    // is found at 3 * (5 * 64 + 8) = 984.
    const auto at = [&](int x, int y) { return seen.samples[3 * (size_t(y) * 64 + size_t(x))]; };
    EXPECT_EQ(at(8, 5), 255u);
    EXPECT_EQ(at(8, 19), 255u);
    EXPECT_EQ(at(17, 19), 255u);
    EXPECT_EQ(at(17, 5), 12u);  // 200 >> 4: background
    EXPECT_EQ(at(8, 25), 12u);
    // The stroke's upper end (8, 5) would land here, at 63 - 8 and 47 - 5, if the picture came out
    // turned by 180 degrees.
    EXPECT_EQ(at(55, 42), 12u);
}

// Photographs reduced to 256 colours: no worse than ImageMagick's own
// reduction without dithering, less a margin.
TEST(PalettesTest, ColourReductionOfAPhotographKeepsItsQuality)
{
    QM_REQUIRE_PEER(HaveProgram("convert"), "ImageMagick (convert)");
    qm::test::TempFolder folder("qm-colours");
    const std::string photo = (folder.path() / "photo.ppm").string();
    // A smooth photograph-like picture (ImageMagick's built-in sample, resized).
    ASSERT_EQ(RunCommand("convert rose: -resize 300% " + photo).status, 0);
    Rgb source;
    ASSERT_TRUE(ParseNetpbm(RunCommand("convert " + photo + " -depth 8 ppm:-").output, source));
    COIPImage image;
    ASSERT_TRUE(image.Create(DWORD(source.width), DWORD(source.height), 24));
    for (int y = 0; y < source.height; ++y)
        for (int x = 0; x < source.width; ++x) {
            const unsigned* p = &source.samples[3 * (size_t(y) * size_t(source.width) + size_t(x))];
            image.SetPixelRGB(DWORD(x), DWORD(y), BYTE(p[0]), BYTE(p[1]), BYTE(p[2]));
        }
    std::unique_ptr<COIPImage> reduced(OIPConvertToPalette(&image, nullptr));
    ASSERT_TRUE(reduced);
    ASSERT_LE(reduced->GetPaletteCount(), 256u);
    // Takes each pixel's colour rather than its index, so the result can be compared with the
    // source sample by sample.
    const Rgb ours = ColoursOf(*reduced);
    Rgb theirs;
    // In ImageMagick +dither switches dithering off. Dithering would raise the error per pixel and
    // so make the limit below easier to meet.
    ASSERT_TRUE(ParseNetpbm(RunCommand("convert " + photo + " -colors 256 +dither -depth 8 ppm:-").output, theirs));
    // Peak signal-to-noise ratio in dB over the red, green and blue samples together: a mean
    // squared error of 65.025 gives 10 * log10(65025 / 65.025) = 30. The loop runs to the source's
    // sample count, so a candidate must have the same width and height.
    const auto psnr = [&](const Rgb& candidate) {
        double squared = 0;
        for (size_t i = 0; i < source.samples.size(); ++i) {
            const double d = double(candidate.samples[i]) - double(source.samples[i]);
            squared += d * d;
        }
        return 10 * std::log10(255.0 * 255.0 / (squared / double(source.samples.size())));
    };
    const double ourPsnr = psnr(ours);
    const double theirPsnr = psnr(theirs);
    // The octree of depth 5 merges whole branches; ImageMagick's refines
    // further. 3 dB is the margin allowed for that.
    EXPECT_GT(ourPsnr, theirPsnr - 3.0) << "ours " << ourPsnr << " dB, ImageMagick " << theirPsnr << " dB";
    // Both figures go into the test report even when the comparison above fails, since EXPECT_GT
    // does not end the test.
    RecordProperty("psnr_ours", std::to_string(ourPsnr));
    RecordProperty("psnr_imagemagick", std::to_string(theirPsnr));
    // Counts the colours really seen, independently of the palette's stated size. Each is packed
    // into one number, for example (1, 2, 3) into 66051.
    std::set<unsigned> colours;
    for (size_t i = 0; i < ours.samples.size(); i += 3)
        colours.insert(ours.samples[i] << 16 | ours.samples[i + 1] << 8 | ours.samples[i + 2]);
    EXPECT_LE(colours.size(), 256u);
}

}  // namespace palettes_and_display_test
