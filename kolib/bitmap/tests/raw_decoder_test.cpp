// The raw decoder: native layouts (1-bit, packed 12-bit, planar, copied),
// frame counting, options, and DICOM RLE against DCMTK's dcmcrle and dcmdrle.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "bitmap_test_support.h"
#include "kobitmap/raw_decoder.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace raw_decoder_test {

using bitmap_test::Samples;
using ko::codec::OptionId;
using ko::codec::raw_decoder;

// Drives raw_decoder through its options, because plain samples carry no description of their own:
// format, size, resolution and mode are set first, then Open and DecodeFrame run. Mode 1 reads
// plain samples and mode 2 reads RLE segments. A decoder is described once, since an option set
// again keeps its first value. Refusals are compared by message, which tells one check from
// another, and the last test compares whole frames with dcmdrle's pixels.
void Describe(raw_decoder& d, uint32_t format, uint32_t width, uint32_t height, int32_t mode = 1)
{
    d.SetOption(OptionId::PixelFormat, static_cast<int32_t>(format));
    d.SetOption(OptionId::Width, static_cast<int32_t>(width));
    d.SetOption(OptionId::Height, static_cast<int32_t>(height));
    d.SetOption(OptionId::DpiX, 72.0f);
    d.SetOption(OptionId::DpiY, 72.0f);
    d.SetOption(OptionId::Mode, mode);
}

// Open and DecodeFrame share one try block, so the caller gets the message of whichever refuses
// first and does not learn which step it was. The decoder may have been opened before; its options
// stay in force.
std::string FailureOf(raw_decoder& d, const std::vector<uint8_t>& data, uint32_t index = 0)
{
    try {
        d.Open(data.data(), data.size());
        d.DecodeFrame(index);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(RawDecoder, OneBitRowsAreWholeBytesApartLowBitFirst)
{
    raw_decoder d;
    Describe(d, 0x11001, 3, 2);
    // Six pixels would fit in one byte, but each row starts a new one. Row 0 reads 1, 0, 1 from
    // bit 0 upwards and gives 255, 0, 255; row 1 gives 0, 255, 0.
    const std::vector<uint8_t> data = {0b101, 0b010};
    d.Open(data.data(), data.size());
    const ko::pixel_buffer frame = d.DecodeFrame(0);
    EXPECT_EQ(frame.format, uint32_t{Ko::Gray8});
    EXPECT_EQ(frame.dpiX, 72.0);
    EXPECT_EQ(Samples<uint8_t>(frame), (std::vector<uint8_t>{255, 0, 255, 0, 255, 0}));
}

TEST(RawDecoder, Packed12BitUnpacksTwoSamplesFromThreeBytes)
{
    raw_decoder d;
    Describe(d, 0x1100C, 3, 1);
    // 0xABC and 0x123 and then 0xFED: s0 s1 s2 = AB 3C 12, then FE 0D
    const std::vector<uint8_t> data = {0xAB, 0x3C, 0x12, 0xFE, 0x0D};
    d.Open(data.data(), data.size());
    EXPECT_EQ(Samples<uint16_t>(d.DecodeFrame(0)), (std::vector<uint16_t>{0xABC, 0x123, 0xFED}));
}

TEST(RawDecoder, PlanarBecomesInterleavedKeepingTheChannelOrder)
{
    raw_decoder rgb;
    Describe(rgb, Ko::PlanarRgb24, 2, 1);
    // Three planes of two pixels each: 1 2, then 10 20, then 100 200. Pixel 0 takes the first byte
    // of each plane.
    const std::vector<uint8_t> planes = {1, 2, 10, 20, 100, 200};
    rgb.Open(planes.data(), planes.size());
    const ko::pixel_buffer a = rgb.DecodeFrame(0);
    EXPECT_EQ(a.format, uint32_t{Ko::Rgb24});
    EXPECT_EQ(Samples<uint8_t>(a), (std::vector<uint8_t>{1, 10, 100, 2, 20, 200}));
    raw_decoder bgra;
    Describe(bgra, Ko::PlanarBgra32, 1, 1);
    const std::vector<uint8_t> four = {1, 2, 3, 4};
    bgra.Open(four.data(), four.size());
    EXPECT_EQ(bgra.DecodeFrame(0).format, uint32_t{Ko::Bgra32});
}

TEST(RawDecoder, CountsFramesByThePackedFrameSize)
{
    raw_decoder d;
    Describe(d, Ko::Gray16, 512, 512);
    // One frame is 512 x 512 x 2 = 524288 bytes, so the data holds exactly three. The marked bytes
    // open the third frame, and 34 12 reads as 0x1234, low byte first.
    std::vector<uint8_t> data(3 * 524288);
    data[2 * 524288] = 0x34;
    data[2 * 524288 + 1] = 0x12;
    d.Open(data.data(), data.size());
    EXPECT_EQ(d.GetFrameCount(), 3u);
    EXPECT_EQ(Samples<uint16_t>(d.DecodeFrame(2))[0], 0x1234);
    EXPECT_EQ(FailureOf(d, data, 3), "Index out of range");
}

TEST(RawDecoder, RefusesShortOrEmptyData)
{
    struct Short {
        const char* name;
        uint32_t format, width, height;
        std::size_t length;
        const char* failure;
    };
    // Two checks are told apart here. "Invalid bitmap" means there is not one packed frame, as
    // with 15 bytes for 16 pixels. "Unexpected end of stream" comes where the packed size is met
    // but the layout read needs more: sixteen 4-bit pixels pack into 8 bytes but are read from 16,
    // and nine 1-bit pixels fit in 2 bytes but three separate rows need 3.
    const Short cases[] = {
        {"nothing", Ko::Gray8, 4, 4, 0, "Invalid bitmap"},
        {"less than one frame", Ko::Gray8, 4, 4, 15, "Invalid bitmap"},
        {"no size", Ko::Gray8, 0, 4, 8, "Invalid bitmap"},
        // Narrow grey takes a byte or word a sample, more than its bits.
        {"4-bit grey short of its bytes", 0x11004, 4, 4, 8, "Unexpected end of stream"},
        {"12-bit grey in words short", 0x1100A, 4, 4, 20, "Unexpected end of stream"},
        {"1-bit rows short of whole bytes", 0x11001, 3, 3, 2, "Unexpected end of stream"},
    };
    for (const Short& c : cases) {
        SCOPED_TRACE(c.name);
        raw_decoder d;
        Describe(d, c.format, c.width, c.height);
        const std::vector<uint8_t> data(c.length, 0x5A);
        EXPECT_EQ(FailureOf(d, data), c.failure);
    }
    raw_decoder d;
    Describe(d, Ko::Gray8, 2, 2);
    EXPECT_FALSE(d.CanDecode(nullptr, 4));
}

TEST(RawDecoder, OptionsKeepTheirFirstValue)
{
    raw_decoder d;
    d.SetOption(OptionId::Mode, 2);
    d.SetOption(OptionId::Mode, 1);
    EXPECT_EQ(d.GetMode(), 2);
    d.SetOption(OptionId::DpiX, 150.7f);
    // The fraction is cut off, not rounded: 150.7 becomes 150.
    EXPECT_EQ(d.GetFrameInfo().dpiX, 150.0);
    EXPECT_FALSE(d.GetOption(OptionId::JpegQuality).has_value());
    raw_decoder wrongType;
    // SetOption takes a value of the wrong type without complaint; the failure comes only when the
    // frame description is read.
    wrongType.SetOption(OptionId::Width, std::string("ten"));
    EXPECT_THROW(wrongType.GetFrameInfo(), std::bad_variant_access);
}

// An RLE frame: the 64-byte header and the segments after it.
std::vector<uint8_t> Rle(const std::vector<std::vector<uint8_t>>& segments)
{
    // The header is sixteen 32-bit words: the segment count, then up to 15 offsets measured from
    // the start of the header. Two segments of 2 bytes get the offsets 64 and 66. The copy below
    // writes the host's byte order, which has to be little-endian to match the format.
    std::vector<uint8_t> out(64, 0);
    out[0] = static_cast<uint8_t>(segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        std::memcpy(out.data() + 4 * (k + 1), &offset, 4);
        out.insert(out.end(), segments[k].begin(), segments[k].end());
    }
    return out;
}

TEST(RawDecoder, RleSixteenBitSegmentsAreMostSignificantFirst)
{
    raw_decoder d;
    Describe(d, Ko::Gray16, 1, 1, 2);
    // A control byte of 0 announces one literal. The first segment holds the high bytes, so 01 and
    // 02 make 0x0102.
    const auto data = Rle({{0x00, 0x01}, {0x00, 0x02}});
    d.Open(data.data(), data.size());
    EXPECT_EQ(Samples<uint16_t>(d.DecodeFrame(0)), std::vector<uint16_t>{0x0102});
}

TEST(RawDecoder, RleFourSegmentsFillAlpha)
{
    raw_decoder d;
    Describe(d, Ko::Rgba32, 2, 1, 2);
    // A literal pair, a run of two, a skipped 128 before a literal, a run.
    const auto data = Rle({{0x01, 10, 11}, {0xFF, 20}, {0x80, 0x01, 30, 31}, {0xFF, 99}});
    d.Open(data.data(), data.size());
    const ko::pixel_buffer frame = d.DecodeFrame(0);
    EXPECT_EQ(frame.format, uint32_t{Ko::Rgba32});
    EXPECT_EQ(Samples<uint8_t>(frame), (std::vector<uint8_t>{10, 20, 30, 99, 11, 20, 31, 99}));
}

TEST(RawDecoder, RleRunsAreCutAtTheFrameAndTheInput)
{
    raw_decoder d;
    Describe(d, Ko::Gray8, 3, 1, 2);
    // A run of 128 into three pixels, then bytes that must not be reached.
    const auto data = Rle({{0x81, 7, 0x00, 1}});
    d.Open(data.data(), data.size());
    EXPECT_EQ(Samples<uint8_t>(d.DecodeFrame(0)), (std::vector<uint8_t>{7, 7, 7}));
    raw_decoder shortInput;
    Describe(shortInput, Ko::Gray8, 4, 1, 2);
    const auto cut = Rle({{0x05, 1, 2}});  // six literals promised, two there
    shortInput.Open(cut.data(), cut.size());
    // Pixels the input does not reach stay 0, and the short segment is not an error.
    EXPECT_EQ(Samples<uint8_t>(shortInput.DecodeFrame(0)), (std::vector<uint8_t>{1, 2, 0, 0}));
}

TEST(RawDecoder, RleHeadersThatDoNotFitAreRefused)
{
    raw_decoder three;
    Describe(three, Ko::Gray8, 1, 1, 2);
    // Grey 8-bit has one byte a pixel and so needs one segment, not three.
    EXPECT_EQ(FailureOf(three, Rle({{0, 1}, {0, 2}, {0, 3}})), "Invalid RLE header");
    raw_decoder order;
    Describe(order, Ko::Gray16, 1, 1, 2);
    auto swapped = Rle({{0, 1}, {0, 2}});
    // Exchanges the two offsets, so they run 66, 64; offsets that go backwards are refused.
    std::swap_ranges(swapped.begin() + 4, swapped.begin() + 8, swapped.begin() + 8);
    EXPECT_EQ(FailureOf(order, swapped), "Invalid RLE header");
    raw_decoder format;
    Describe(format, Ko::Gray32Float, 1, 1, 2);
    EXPECT_EQ(FailureOf(format, Rle({{0, 1}})), "Unexpected format");
    raw_decoder tooMany;
    Describe(tooMany, Ko::Gray8, 1, 1, 2);
    auto sixteen = Rle({{0, 1}});
    // The header has room for only 15 offsets, so a count of 16 cannot be true. The 63 bytes below
    // are one short of a whole header.
    sixteen[0] = 16;
    EXPECT_EQ(FailureOf(tooMany, sixteen), "Invalid bitmap");
    EXPECT_EQ(FailureOf(tooMany, std::vector<uint8_t>(63, 0)), "Invalid bitmap");
}

// Grey 8-bit, grey 16-bit and RGB images compressed by dcmcrle decode to
// exactly the pixels dcmdrle gives back.
TEST(RawDecoder, RleMatchesDcmtk)
{
    namespace fs = std::filesystem;
    bool tools = true;
    for (const char* tool : {"dcmcrle", "dcmdrle", "img2dcm", "dump2dcm", "dcmcjpeg", "dcmconv"})
        tools = tools && bitmap_test::HaveTool(tool);
    const bool pydicom = std::system("/usr/bin/python3 -c 'import pydicom, numpy' >/dev/null 2>&1") == 0;
    QM_REQUIRE_PEER(tools && pydicom, "DCMTK (dcmcrle, dcmdrle) and python3-pydicom");
    qm::test::TempFolder folder("qm-rle");
    const fs::path script = fs::path(QM_SOURCE_DIR) / "kolib/dicom/tests/data/make_dcmtk_corpus.sh";
    const auto ran = bitmap_test::Shell(bitmap_test::Quote(script) + " " + bitmap_test::Quote(folder.path()));
    ASSERT_EQ(ran.status, 0) << ran.output;
    for (const char* name : {"gray8", "gray16", "rgb"}) {
        SCOPED_TRACE(name);
        uint32_t width = 0, height = 0, bits = 0, samples = 0;
        std::ifstream(folder.path() / ("rle_" + std::string(name) + ".txt")) >> width >> height >> bits >> samples;
        const auto rle = bitmap_test::ReadFile(folder.path() / ("rle_" + std::string(name) + ".rle"));
        const auto raw = bitmap_test::ReadFile(folder.path() / ("rle_" + std::string(name) + ".raw"));
        // The format comes from the peer's description: three samples mean RGB, otherwise the bit
        // depth picks the grey format.
        const uint32_t format = samples == 3 ? Ko::Rgb24 : bits == 16 ? Ko::Gray16 : Ko::Gray8;
        raw_decoder d;
        Describe(d, format, width, height, 2);
        ASSERT_TRUE(d.CanDecode(rle.data(), rle.size()));
        d.Open(rle.data(), rle.size());
        ASSERT_EQ(d.GetFrameCount(), 1u);
        const ko::pixel_buffer frame = d.DecodeFrame(0);
        // The peer's file may be longer than the frame, so only the frame's own length is
        // compared; a shorter one would make memcmp read past its end.
        ASSERT_LE(frame.GetByteLength(), raw.size());
        EXPECT_EQ(0, std::memcmp(frame.pixels, raw.data(), frame.GetByteLength()));
    }
}

}  // namespace raw_decoder_test
