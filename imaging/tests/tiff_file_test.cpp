/*
 * Checks TIFF reading and writing with ImageMagick and the libtiff tools as the independent judge.
 * The fixture writes a small source picture into a temporary folder. The reading tests have
 * convert make TIFF variants or pictures of its own, then compare what the reader returns with
 * convert's decoding or with averages computed here. The writing tests hand our files to outside
 * programs, or interrupt the writer with Esc. Failure texts come through the shared OSPLastError,
 * so each is compared right after the call that failed.
 */
#include "imaging/tiff_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/image_files.h"
#include "imaging/reduced_copy.h"
#include "peer_tools.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/win_messages.h"
#include "test_images.h"
#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace tiff_file_test {

using namespace oip_test;

class TiffFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before any file is made, because the inputs and the reference pixels both depend
        // on these programs.
        QM_REQUIRE_PEER(HaveProgram("convert") && HaveProgram("tiffcp") && HaveProgram("tiffinfo"),
                        "ImageMagick and libtiff-tools");
        source = Path("source.ppm");
        WritePpm(source, 29, 17, 6);
        // Called for its side effect, as the result is dropped: by the Win32 contract a read uses
        // up the "pressed since the last call" mark, so an Esc left from an earlier test does not
        // abort this one.
        GetAsyncKeyState(static_cast<int>(VK_ESCAPE));
    }
    std::string Path(const std::string& name) const { return (folder.path() / name).string(); }
    // Decodes a file with convert, piping netpbm text or bytes from its standard output into
    // ParseNetpbm. "pgm" asks for 16-bit samples and any other format for 8-bit ones, so a 16-bit
    // comparison has to pass "pgm".
    Rgb Reference(const std::string& path, const char* format = "ppm")
    {
        Rgb rgb;
        // -auto-orient: ImageMagick shows rows as stored unless asked to apply the orientation.
        EXPECT_TRUE(ParseNetpbm(RunCommand("convert " + path + " -auto-orient -depth " + (std::string(format) == "pgm" ? "16 " : "8 ") +
                                           format + ":-").output,
                                rgb));
        // A parse failure is recorded without ending the test, so the caller still receives
        // whatever was filled in.
        return rgb;
    }
    qm::test::TempFolder folder{"qm-tiff"};
    std::string source;
};

TEST_F(TiffFileTest, OutsideFilesReadToTheirPixels)
{
    // The bits field is the depth expected in memory after reading, which the file's name or
    // compression does not settle.
    struct Case {
        const char* name;
        std::string make;
        DWORD bits;
    };
    // The variants differ in one trait each: compression, palette, grey polarity, row order or
    // depth. Grey pages are expected as 8-bit images with a palette, and the bilevel page stays at
    // 1 bit.
    const Case cases[] = {
        {"rgb.tif", "convert " + source + " -compress None " + Path("rgb.tif"), 24},
        {"lzw.tif", "convert " + source + " -compress LZW " + Path("lzw.tif"), 24},
        {"palette.tif", "convert " + source + " -colors 60 -type Palette " + Path("palette.tif"), 8},
        {"grey.tif", "convert " + source + " -colorspace Gray -depth 8 " + Path("grey.tif"), 8},
        {"white.tif", "convert " + source + " -colorspace Gray -depth 8 -define tiff:photometric=min-is-white " +
                          Path("white.tif"), 8},
        {"bottom.tif", "convert " + source + " -orient BottomLeft " + Path("bottom.tif"), 24},
        {"mono.tif", "convert " + source + " -monochrome -type Bilevel -depth 1 " + Path("mono.tif"), 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RunCommand(c.make).status, 0) << c.name;
        const std::string path = Path(c.name);
        EXPECT_TRUE(OIPIsTiffFile(path.c_str())) << c.name;
        COIPImage image;
        ASSERT_TRUE(OIPOpenImageFile(&image, path.c_str(), nullptr, nullptr)) << c.name << OSPLastError.GetString();
        EXPECT_EQ(image.GetBitsPerPixel(), c.bits) << c.name;
        EXPECT_EQ(image.GetFileKind(), 5);
        // The reference is decoded from the TIFF itself and not from the source picture, so
        // colours that convert lost by reducing to a palette or to black and white do not count as
        // reader errors.
        const Rgb reference = Reference(path);
        const Rgb ours = ColoursOf(image);
        EXPECT_TRUE(ours.samples == reference.samples) << c.name;
        // The grey files must get a palette where entry i is grey i. For white.tif, which stores 0
        // as white, this and the matching colours together mean that the samples are inverted on
        // reading, not the palette. palette.tif is left out because its entries come from its own
        // colour map.
        if (c.bits == 8 && std::string(c.name) != "palette.tif") {
            EXPECT_EQ(image.GetPalette()[9].rgbRed, 9) << c.name;  // the identity ramp
        }
    }
    // Three pages put together by tiffcp.
    ASSERT_EQ(RunCommand("tiffcp " + Path("rgb.tif") + " " + Path("grey.tif") + " " + Path("mono.tif") + " " +
                         Path("pages.tif")).status, 0);
    COIPTiffImageRead reader;
    EXPECT_EQ(reader.GetPageCount(Path("pages.tif").c_str()), 3);
    COIPImage page;
    // Page numbers start at 0, so 2 is the third page. The 1-bit depth shows that the mono page
    // was read and not one of the two before it.
    ASSERT_TRUE(reader.Read(Path("pages.tif").c_str(), &page, 2, nullptr));
    EXPECT_EQ(page.GetBitsPerPixel(), 1u);
    // One past the last page is refused, and the message repeats the number as passed, counted
    // from 0.
    EXPECT_FALSE(reader.Read(Path("pages.tif").c_str(), &page, 3, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unable to retrieve image #3"));
    // A file that cannot be opened counts as having no pages.
    EXPECT_EQ(reader.GetPageCount(Path("missing.tif").c_str()), 0);
}

// A thumbnail's TIFF page is averaged down by blocks as its strips arrive:
// every pixel the rounded average of its block of the whole page as read
// (edge blocks of the pixels they have, the orientation applied), with the
// largest block that keeps four times the side; pages whose values do not
// average (palette indices) are read whole. The copy reduced from it has
// the size and, within a level or two, the pixels of the whole page's copy.
TEST_F(TiffFileTest, ReducedReadsAverageBlocksOfThePage)
{
    // The side is the thumbnail size asked for, the block is the reduction expected while decoding
    // (1 means read whole), and the tolerance is the largest difference allowed per byte between
    // the two final copies.
    struct Case {
        const char* name;
        std::string make;
        uint32_t side;
        uint32_t block;
        int tolerance;
    };
    // For the first case four times the side is 128: 1203 / 8 is about 150 and still enough, while
    // 16 would leave about 75. The last picture is already smaller than its side, so nothing is
    // reduced and its tolerance is 0.
    const Case cases[] = {
        {"colour 1/8", "-size 1203x901 gradient:navy-gold -attenuate 0.4 +noise Gaussian", 32, 8, 2},
        {"grey 1/4", "-size 245x603 gradient: -colorspace Gray", 32, 4, 2},
        {"rotated 1/2", "-size 517x333 gradient:red-blue -orient BottomRight", 64, 2, 2},
        {"strips of 5", "-size 301x299 gradient:navy-gold -attenuate 0.4 +noise Gaussian -define tiff:rows-per-strip=5", 16, 4, 2},
        {"palette", "-size 300x200 plasma:fractal -colors 60 -type Palette", 16, 1, 2},
        {"fits", "-size 90x60 gradient:green-white", 128, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Path("picture.tif");
        // The fixed seed makes the noise and plasma the same on every run. Each case overwrites
        // the same file.
        ASSERT_EQ(RunCommand("convert -seed 7 " + c.make + " -depth 8 " + file).status, 0);
        COIPImage whole;
        ASSERT_TRUE(OIPOpenImageFile(&whole, file.c_str(), nullptr, nullptr));
        COIPImage decoded;
        SIZE fileSize{};
        // The size of the page in the file is returned separately, since the decoded image may be
        // smaller.
        ASSERT_TRUE(OIPOpenImageFileToReduce(&decoded, file.c_str(), c.side, &fileSize));
        EXPECT_EQ(fileSize.cx, LONG(whole.GetWidth()));
        EXPECT_EQ(fileSize.cy, LONG(whole.GetHeight()));
        // Partial blocks at the edges count, so the division rounds up: 1203 by 901 with block 8
        // gives 151 by 113.
        ASSERT_EQ(decoded.GetWidth(), (whole.GetWidth() + c.block - 1) / c.block);
        ASSERT_EQ(decoded.GetHeight(), (whole.GetHeight() + c.block - 1) / c.block);
        EXPECT_EQ(decoded.GetBitsPerPixel(), whole.GetBitsPerPixel());
        const Rgb big = ColoursOf(whole);
        const Rgb small = ColoursOf(decoded);
        // Derived from the sample count, so the loops below work for however many samples per
        // pixel ColoursOf delivers.
        const int channels = int(big.samples.size() / (size_t(big.width) * size_t(big.height)));
        // Mismatches are counted and checked once, so a broken average gives one failure and not
        // thousands.
        int wrong = 0;
        for (int y = 0; y < small.height; ++y)
            for (int x = 0; x < small.width; ++x)
                for (int k = 0; k < channels; ++k) {
                    unsigned sum = 0, count = 0;
                    // The limits cut edge blocks to the pixels they have. With 1203 by 901 and
                    // block 8, the last corner covers columns 1200 to 1202 and rows 896 to 900, so
                    // count is 15 and not 64.
                    for (int v = y * int(c.block); v < std::min(big.height, (y + 1) * int(c.block)); ++v)
                        for (int u = x * int(c.block); u < std::min(big.width, (x + 1) * int(c.block)); ++u, ++count)
                            sum += big.samples[(size_t(v) * size_t(big.width) + size_t(u)) * size_t(channels) + size_t(k)];
                    // Adding half the count rounds to nearest with halves going up: a sum of 10
                    // over 4 pixels gives (10 + 2) / 4 = 3.
                    wrong += small.samples[(size_t(y) * size_t(small.width) + size_t(x)) * size_t(channels) + size_t(k)] !=
                             (sum + count / 2) / count;
                }
        EXPECT_EQ(wrong, 0);
        const std::unique_ptr<COIPImage> expected(OIPCreateReducedCopy(&whole, c.side));
        // The page's own size is passed along because the decoded one is rounded up: 151 blocks of
        // 8 would stand for 1208 columns, not 1203.
        const std::unique_ptr<COIPImage> reduced(
            OIPCreateReducedCopyOfFile(&decoded, DWORD(fileSize.cx), DWORD(fileSize.cy), c.side));
        ASSERT_TRUE(expected && reduced);
        ASSERT_EQ(reduced->GetWidth(), expected->GetWidth());
        ASSERT_EQ(reduced->GetHeight(), expected->GetHeight());
        int largest = 0;
        double total = 0;
        // Leaves out the padding at the end of a row, whose content is not part of the picture. It
        // holds for whole-byte depths, as a 1-bit copy would give 0.
        const DWORD rowBytes = expected->GetWidth() * (expected->GetBitsPerPixel() / 8);
        for (DWORD y = 0; y < expected->GetHeight(); ++y)
            for (DWORD x = 0; x < rowBytes; ++x) {
                const int d = std::abs(int(reduced->GetBufferRow(y)[x]) - int(expected->GetBufferRow(y)[x]));
                largest = std::max(largest, d);
                total += d;
            }
        EXPECT_LE(largest, c.tolerance);
        // The mean catches what the largest difference lets through: a copy one level too bright
        // throughout stays within a tolerance of 2 but has a mean of 1.
        EXPECT_LE(total / (double(rowBytes) * expected->GetHeight()), 0.5);
    }
}

TEST_F(TiffFileTest, SixteenBitPagesAndRefusals)
{
    const std::string grey16 = Path("grey16.tif");
    ASSERT_EQ(RunCommand("convert " + source + " -colorspace Gray -depth 16 " + grey16).status, 0);
    COIPTiffImageRead reader;
    COIPImage16Bit wide;
    ASSERT_TRUE(reader.Read16(grey16.c_str(), &wide, 0, nullptr)) << OSPLastError.GetString();
    const Rgb reference = Reference(grey16, "pgm");
    // Fatal on purpose, since the loops below index the reference with a row length of 29.
    ASSERT_EQ(reference.width, 29);
    // Row height − 1 is the top row of the picture.
    for (int y = 0; y < 17; ++y)
        for (int x = 0; x < 29; ++x)
            ASSERT_EQ(wide.GetRow(16 - y)[x], reference.samples[size_t(y) * 29 + size_t(x)]) << x << "," << y;
    // Read delivers no 16-bit pages; they have to go through Read16, which in turn refuses three
    // channels of 16 bits.
    COIPImage narrow;
    EXPECT_FALSE(reader.Read(grey16.c_str(), &narrow, 0, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported color scheme (16 bits per pixel)"));
    const std::string rgb16 = Path("rgb16.tif");
    ASSERT_EQ(RunCommand("convert " + source + " -depth 16 " + rgb16).status, 0);
    COIPImage16Bit refused;
    EXPECT_FALSE(reader.Read16(rgb16.c_str(), &refused, 0, nullptr));
    EXPECT_EQ(OSPLastError, CString("Unsupported color scheme (48 bits per pixel, 2 photometric"));

    // Written back, the file's first row is the top row, as convert sees it.
    const std::string ours = Path("ours16.tif");
    ASSERT_TRUE(COIPTiffImageWrite().Write16(ours.c_str(), &wide, nullptr)) << OSPLastError.GetString();
    const Rgb back = Reference(ours, "pgm");
    EXPECT_TRUE(back.samples == reference.samples);
}

TEST_F(TiffFileTest, OurFilesCarryTheirTagsAndReadBackEverywhere)
{
    for (DWORD bits : {1u, 8u, 24u}) {
        // The depth doubles as the noise seed, so each depth gets its own pattern.
        auto picture = NoiseImage(29, 13, bits, bits);
        // Index 3 becomes (200, 3, 3), so the palette is no longer a grey ramp and its colours
        // have to survive in the file.
        if (bits == 8)
            picture->GetPalette()[3].rgbRed = 200;  // a colour palette
        // Two different values, so that swapped axes would show in tiffinfo's output.
        picture->SetResolution(300, 150);
        const std::string path = Path("ours" + std::to_string(bits) + ".tif");
        COIPTiffImageWrite writer;
        // The TIFF code for LZW, confirmed below by what tiffinfo prints.
        writer.m_compression = 5;
        ASSERT_TRUE(writer.Write(path.c_str(), picture.get(), nullptr)) << OSPLastError.GetString();
        const std::string info = RunCommand("tiffinfo " + path).output;
        EXPECT_NE(info.find("Orvane Imaging Package"), std::string::npos) << info;
        EXPECT_NE(info.find("Rows/Strip: 1"), std::string::npos) << info;
        EXPECT_NE(info.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << info;
        EXPECT_NE(info.find("LZW"), std::string::npos) << info;
        // Checked first with an outside decoder and then with our reader, so a mistake that our
        // writer and reader share cannot cancel out.
        EXPECT_TRUE(ColoursOf(*picture).samples == Reference(path).samples) << bits;
        COIPImage back;
        ASSERT_TRUE(COIPTiffImageRead().Read(path.c_str(), &back, 0, nullptr));
        EXPECT_TRUE(ColoursOf(back).samples == ColoursOf(*picture).samples) << bits;
        EXPECT_EQ(back.GetYResolution(), 150);
    }
}

TEST_F(TiffFileTest, EscLeavesNoFileOrTheOldOneUnchanged)
{
    auto picture = NoiseImage(20, 50, 24);
    const std::string path = Path("esc.tif");
    // Static because the callback is a plain function pointer: its lambda can capture nothing. The
    // count therefore has to be reset before each interrupted write.
    static int rows;
    rows = 0;
    const OSPPositionCallback pressAtRowFour = [](double) -> int32_t {
        // Equality makes the press happen once, at the fourth report, with most of the 50 rows
        // still to come.
        if (++rows == 4)
            qm::platform::ui::LatchEscapePress();
        return 0;
    };
    COIPTiffImageWrite writer;
    EXPECT_FALSE(writer.Write(path.c_str(), picture.get(), pressAtRowFour));
    EXPECT_TRUE(writer.IsAborted());
    EXPECT_FALSE(std::filesystem::exists(path));
    // The same writer is used again after the abort, so the aborted state must not carry over into
    // the next write.
    ASSERT_TRUE(writer.Write(path.c_str(), picture.get(), nullptr));
    const auto size = std::filesystem::file_size(path);
    rows = 0;
    // Larger than the first picture, and noise hardly compresses, so a replaced file would show in
    // its size.
    auto other = NoiseImage(40, 60, 24, 3);
    EXPECT_FALSE(writer.Write(path.c_str(), other.get(), pressAtRowFour));
    EXPECT_EQ(std::filesystem::file_size(path), size);
    // Covers both interrupted writes: neither may leave a temporary file behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

}  // namespace tiff_file_test
