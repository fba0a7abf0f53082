// BMP, PNG and TIFF files from outside writers (ImageMagick, tiffcp) decoded
// through the imaging component: frame counts as identify and tiffinfo give
// them, and pixels equal to what convert gives back.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Ko/Bitmap.h"
#include "platform/imaging/wic.h"
#include "platform/win_error.h"
#include "bitmap_test_support.h"
#include "kobitmap/convert.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace container_decoding_test {

namespace fs = std::filesystem;
using bitmap_test::Quote;
using bitmap_test::ReadFile;
using bitmap_test::Shell;

const char* const kConvert = "/usr/bin/convert";
const char* const kIdentify = "/usr/bin/identify";

// One image file to be written by convert, and the format the library has to report for it. That
// need not be the file's own layout: images with a colour table are expected as Rgb24.
struct Fixture {
    const char* name;
    const char* make;  // convert arguments between the base image and the output
    uint32_t format;    // of frame 0
};

// The arguments end in an output prefix such as "BMP3:" because Make puts the file name right
// behind it, without a space. The prefix, not the extension, fixes the variant written. In the two
// RGBA rows "i/w" makes alpha grow from left to right, so a lost or constant alpha channel shows
// up in the comparison.
const Fixture kFixtures[] = {
    {"b1.bmp", "-monochrome BMP3:", Ko::Gray8},
    {"b4.bmp", "-colors 16 -compress None BMP3:", Ko::Rgb24},
    {"b8.bmp", "-colors 200 -compress None BMP3:", Ko::Rgb24},
    {"b24.bmp", "-type truecolor BMP3:", Ko::Bgr24},
    {"rle8.bmp", "-colors 200 -compress RLE BMP3:", Ko::Rgb24},
    {"g8.png", "-colorspace gray -depth 8 -define png:color-type=0 PNG:", Ko::Gray8},
    {"g16.png", "-colorspace gray -depth 16 -define png:color-type=0 PNG:", Ko::Gray16},
    {"palette.png", "-colors 50 PNG8:", Ko::Rgb24},
    {"rgba.png", "-alpha set -channel A -fx i/w +channel PNG32:", Ko::Bgra32},
    {"rgba16.png", "-alpha set -channel A -fx i/w +channel -depth 16 PNG64:", Ko::Rgba64},
};

class ContainerDecoding : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because everything after it runs these tools.
        QM_REQUIRE_PEER(bitmap_test::HaveTool(kConvert) && bitmap_test::HaveTool("tiffcp") &&
                            bitmap_test::HaveTool("tiffinfo"),
                        "ImageMagick and libtiff-tools");
        m_folder = std::make_unique<qm::test::TempFolder>("qm-containers");
        // The fixed seed asks for the same picture on each run. The odd width leaves rows that do
        // not end on a four-byte boundary, 37 x 3 = 111 bytes, and so exercises the row padding of
        // BMP files.
        const auto ran = Shell(std::string(kConvert) + " -size 37x23 -seed 5 plasma: " + Quote(Path("base.ppm")));
        ASSERT_EQ(ran.status, 0) << ran.output;
    }

    fs::path Path(const std::string& name) const { return m_folder->path() / name; }

    // Writes one file from another with convert. A failed assertion in here only leaves this
    // helper; the test that called it goes on.
    void Make(const std::string& name, const std::string& arguments, const std::string& source = "base.ppm")
    {
        const auto ran = Shell(std::string(kConvert) + " " + Quote(Path(source)) + " " + arguments + Quote(Path(name)));
        ASSERT_EQ(ran.status, 0) << ran.output;
    }

    // What convert makes of a file (frame `index`), as raw samples.
    std::vector<uint8_t> Expected(const std::string& name, const std::string& raw, int index = 0)
    {
        const fs::path out = Path(name + ".expected");
        // "[1]" behind a file name picks its second frame. `raw` has to end in the name of a raw
        // format, since the colon and the output path follow it directly.
        const auto ran = Shell(std::string(kConvert) + " " + Quote(Path(name).string() + "[" + std::to_string(index) + "]") +
                               " " + raw + ":" + Quote(out));
        // Not an ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(ran.status, 0) << ran.output;
        return ReadFile(out);
    }

    std::unique_ptr<qm::test::TempFolder> m_folder;
};

std::string RecordedMessage()
{
    Ko::Handle<Ko::IError> error;
    Ko_GetError(error.ReleaseAndGetAddressOf());
    if (!error)
        return "no error recorded";
    KoString* message = nullptr;
    error->GetMessage(&message);
    // Copies the text, so the library's string can be freed before returning.
    std::string text = message ? std::string(message->data, message->length) : "";
    Ko_FreeString(message);
    return text;
}

// Gives the bitmap's pixels as bytes in `format`, to be compared with the raw output of convert.
// When the conversion throws, the result is empty and the caller's comparison fails.
std::vector<uint8_t> AsSamples(Ko::IBitmap* bitmap, uint32_t format)
{
    ko::pixel_buffer view;
    view.width = bitmap->GetWidth();
    view.height = bitmap->GetHeight();
    view.format = bitmap->GetPixelFormat();
    // A temporary record over the bitmap's pixels, never released by it.
    view.pixels = bitmap->GetPixels();
    std::vector<uint8_t> out;
    try {
        const ko::pixel_buffer converted = ko::codec::convert_pixels(format, view);
        out = bitmap_test::Samples<uint8_t>(converted);
    } catch (...) {
    }
    // The pixels belong to the bitmap. The pointer is cleared before `view` is destroyed, and
    // since the catch above swallows every exception, this line is reached on the failing path
    // too.
    view.pixels = nullptr;
    return out;
}

TEST_F(ContainerDecoding, FilesFromImageMagickDecodeToItsPixels)
{
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        Make(f.name, f.make);
        const auto bytes = ReadFile(Path(f.name));
        Ko::Handle<Ko::IBitmap> first;
        // Each file is read in two ways: in one call here, and through a decoder and its frame 0
        // below. Both must report the same format.
        ASSERT_EQ(Ko_ReadBitmap(bytes.data(), static_cast<UINT>(bytes.size()), first.ReleaseAndGetAddressOf()), S_OK)
            << RecordedMessage();
        EXPECT_EQ(first->GetPixelFormat(), f.format);
        Ko::Handle<Ko::IBitmapDecoder> decoder;
        ASSERT_EQ(Ko_CreateBitmapDecoder(bytes.data(), static_cast<UINT>(bytes.size()),
                                         decoder.ReleaseAndGetAddressOf()),
                  S_OK);
        ASSERT_EQ(decoder->GetFrameCount(), 1u);
        Ko::Bitmap frame;
        ASSERT_EQ(decoder->GetFrame(0, frame.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(frame.GetWidth(), 37u);
        EXPECT_EQ(frame.GetHeight(), 23u);
        EXPECT_EQ(frame.GetPixelFormat(), f.format);
        if (f.format == Ko::Gray16) {
            // convert is told to write 16-bit samples low byte first, which is how they lie in
            // memory here.
            EXPECT_EQ(AsSamples(frame.Get(), Ko::Gray16), Expected(f.name, "-depth 16 -endian LSB gray"));
        } else if (f.format == Ko::Rgba64) {
            EXPECT_EQ(AsSamples(frame.Get(), Ko::Rgba64), Expected(f.name, "-depth 16 -endian LSB rgba"));
        } else if (f.format == Ko::Bgra32) {
            // The frame is blue-first but convert writes red first, so it is brought to Rgba32
            // before comparing.
            EXPECT_EQ(AsSamples(frame.Get(), Ko::Rgba32), Expected(f.name, "-depth 8 rgba"));
        } else {
            // Gray8, Bgr24 and Rgb24 all end up here; a grey pixel is compared as three equal
            // samples.
            EXPECT_EQ(AsSamples(frame.Get(), Ko::Rgb24), Expected(f.name, "-depth 8 rgb"));
        }
    }
}

// Guards the fixtures themselves: without it, a convert that wrote another depth or left out the
// RLE could leave those decoding paths untested while the pixel test still passed.
TEST_F(ContainerDecoding, FixturesHaveTheDepthsTheyClaim)
{
    // The BMP header's bit count and compression, as written by ImageMagick.
    const std::map<std::string, std::pair<int, int>> depths = {
        {"b1.bmp", {1, 0}}, {"b4.bmp", {4, 0}}, {"b8.bmp", {8, 0}}, {"b24.bmp", {24, 0}}, {"rle8.bmp", {8, 1}}};
    for (const Fixture& f : kFixtures) {
        // Only the BMP rows have an entry; the PNG rows are skipped.
        const auto depth = depths.find(f.name);
        if (depth == depths.end())
            continue;
        Make(f.name, f.make);
        const auto bytes = ReadFile(Path(f.name));
        ASSERT_GT(bytes.size(), 34u);
        // The file header takes 14 bytes. The bit count lies 14 bytes into the info header, at 28,
        // and the compression 16 bytes in, at 30. All expected values fit the low byte that is
        // read.
        EXPECT_EQ(bytes[28], depth->second.first) << f.name;
        EXPECT_EQ(bytes[30], depth->second.second) << f.name;
    }
}

TEST_F(ContainerDecoding, MultiPageTiffPagesKeepTheirOwnSize)
{
    Make("page0.tif", "-type truecolor -compress None TIFF:");
    // The "!" forces 20 x 31 exactly; without it convert would keep the proportions of the 37 x 23
    // image.
    Make("small.ppm", "-resize 20x31! PPM:");
    // Differs from page 0 in size, depth and compression, so nothing carried over from one page to
    // the other can go unnoticed.
    Make("page1.tif", "-colorspace gray -depth 16 -compress LZW TIFF:", "small.ppm");
    const auto joined = Shell("tiffcp " + Quote(Path("page0.tif")) + " " + Quote(Path("page1.tif")) + " " +
                              Quote(Path("multi.tif")));
    ASSERT_EQ(joined.status, 0) << joined.output;
    const auto info = Shell("tiffinfo " + Quote(Path("multi.tif")) + " | grep -c 'TIFF Directory'");
    const auto identified = Shell(std::string(kIdentify) + " " + Quote(Path("multi.tif")) + " | wc -l");
    // Two outside tools have to agree on two pages before the decoder's own count is trusted.
    ASSERT_EQ(std::stoi(info.output), 2);
    ASSERT_EQ(std::stoi(identified.output), 2);
    const auto bytes = ReadFile(Path("multi.tif"));
    Ko::Handle<Ko::IBitmapDecoder> decoder;
    ASSERT_EQ(Ko_CreateBitmapDecoder(bytes.data(), static_cast<UINT>(bytes.size()), decoder.ReleaseAndGetAddressOf()),
              S_OK);
    ASSERT_EQ(decoder->GetFrameCount(), 2u);
    Ko::Bitmap page0, page1, again;
    // Page 1 is fetched before page 0, so frames do not depend on being read in order.
    ASSERT_EQ(decoder->GetFrame(1, page1.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(decoder->GetFrame(0, page0.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(page0.GetWidth(), 37u);
    EXPECT_EQ(page1.GetWidth(), 20u);
    EXPECT_EQ(page1.GetHeight(), 31u);
    EXPECT_EQ(page1.GetPixelFormat(), Ko::Gray16);
    EXPECT_EQ(AsSamples(page0.Get(), Ko::Rgb24), Expected("multi.tif", "-depth 8 rgb", 0));
    EXPECT_EQ(AsSamples(page1.Get(), Ko::Gray16), Expected("multi.tif", "-depth 16 -endian LSB gray", 1));
    // Indices run from 0 to 1, so 2 is the first one out of range.
    EXPECT_EQ(decoder->GetFrame(2, again.ReleaseAndGetAddressOf()), E_BOUNDS);
    EXPECT_TRUE(!again);
}

TEST(ContainerSniffing, UnknownBytesAreRefused)
{
    // 0x42 is the letter B, the first byte of a BMP's "BM". The second byte does not match, so
    // half a signature is not enough.
    const std::vector<uint8_t> nothing(100, 0x42);
    Ko::Handle<Ko::IBitmapDecoder> decoder;
    EXPECT_EQ(Ko_CreateBitmapDecoder(nothing.data(), 100, decoder.ReleaseAndGetAddressOf()),
              WINCODEC_ERR_UNKNOWNIMAGEFORMAT);
    EXPECT_TRUE(!decoder);
    std::vector<uint8_t> longer(400, 0x42);
    EXPECT_EQ(Ko_CreateBitmapDecoder(longer.data(), 400, decoder.ReleaseAndGetAddressOf()),
              WINCODEC_ERR_UNKNOWNIMAGEFORMAT);
    Ko::Handle<Ko::IBitmap> bitmap;
    // The same bytes give the general E_FAIL here, where creating a decoder names the unknown
    // format.
    EXPECT_EQ(Ko_ReadBitmap(nothing.data(), 100, bitmap.ReleaseAndGetAddressOf()), E_FAIL);
    // A PNG signature with nothing behind it is sniffed but cannot be opened.
    const std::vector<uint8_t> truncated = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0};
    // Checks only the sign: failing HRESULTs are negative, and which one comes back is left open.
    EXPECT_LT(Ko_ReadBitmap(truncated.data(), static_cast<UINT>(truncated.size()), bitmap.ReleaseAndGetAddressOf()), 0);
}

}  // namespace container_decoding_test
