// The JPEG, JPEG 2000 and JPEG-LS decoders against the DICOM peers: streams
// made by DCMTK (dcmcjpeg, dcmcjpls) and GDCM (gdcmconv) decode to the pixels
// the peers' own decoders give back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bitmap_test_support.h"
#include "kobitmap/any_decoder.h"
#include "kobitmap/codec_errors.h"
#include "kobitmap/j2k_decoder.h"
#include "kobitmap/jpeg_decoder.h"
#include "kobitmap/jpegls_decoder.h"
#include "kobitmap/pixel_format.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace library_decoders_test {

namespace fs = std::filesystem;
using namespace ko::codec;

class PeerStreams : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bool tools = true;
        for (const char* tool : {"dcmcjpeg", "dcmdjpeg", "dcmcjpls", "dcmdjpls", "gdcmconv"})
            tools = tools && bitmap_test::HaveTool(tool);
        available = tools && std::system("/usr/bin/python3 -c 'import pydicom, numpy' >/dev/null 2>&1") == 0;
        if (!available)
            return;
        folder = new qm::test::TempFolder("qm-codecs");
        const fs::path script = fs::path(QM_SOURCE_DIR) / "kolib/bitmap/tests/data/make_codec_corpus.py";
        const auto ran = bitmap_test::Shell(bitmap_test::Quote(script) + " " + bitmap_test::Quote(folder->path()));
        made = ran.status == 0;
        if (!made)
            std::fprintf(stderr, "%s\n", ran.output.c_str());
    }
    static void TearDownTestSuite()
    {
        delete folder;
        folder = nullptr;
    }
    void SetUp() override
    {
        QM_REQUIRE_PEER(available, "DCMTK, GDCM's gdcmconv and python3-pydicom");
        ASSERT_TRUE(made);
    }
    static std::vector<uint8_t> Read(const std::string& name) { return bitmap_test::ReadFile(folder->path() / name); }

    static inline bool available = false;
    static inline bool made = false;
    static inline qm::test::TempFolder* folder = nullptr;
};

struct PeerCase {
    const char* name;
    uint32_t kind;
    uint32_t format;
    int tolerance;  // largest difference of a sample from the peer's
};

// Lossless, JPEG 2000 (the same library) and 12-bit DCT (the same IJG code
// and DCT method) are exact; 8-bit DCT through libjpeg-turbo is within one level.
const PeerCase kPeerCases[] = {
    {"jpeg_baseline_gray8", Jpeg, Ko::Gray8, 1},
    {"jpeg_baseline_rgb", Jpeg, Ko::Rgb24, 1},
    {"jpeg_extended_gray12", Jpeg, Ko::Gray16, 0},
    {"jpeg_lossless_gray8", Jpeg, Ko::Gray8, 0},
    {"jpeg_lossless_gray12", Jpeg, Ko::Gray16, 0},
    {"jpeg_lossless_gray16", Jpeg, Ko::Gray16, 0},
    {"jpeg_lossless_sv1_gray16", Jpeg, Ko::Gray16, 0},
    {"jpeg_lossless_sv1_rgb", Jpeg, Ko::Rgb24, 0},
    {"jpegls_lossless_gray16", JpegLs, Ko::Gray16, 0},
    {"jpegls_lossless_rgb", JpegLs, Ko::Rgb24, 0},
    {"jpegls_lossless_rgb_planes", JpegLs, Ko::Rgb24, 0},
    {"jpegls_lossless_rgb_samples", JpegLs, Ko::Rgb24, 0},
    {"jpegls_near_gray8", JpegLs, Ko::Gray8, 0},
    {"j2k_lossless_gray16", Jpeg2000, Ko::Gray16, 0},
    {"j2k_lossless_signed16", Jpeg2000, Ko::GrayInt16, 0},
    {"j2k_lossless_rgb", Jpeg2000, Ko::Rgb24, 0},
    {"j2k_lossy_gray8", Jpeg2000, Ko::Gray8, 0},
};

int LargestDifference(const ko::pixel_buffer& frame, const std::vector<uint8_t>& expected)
{
    const bool wide = ko::pixel_format::BitsPerSample(frame.format) > 8;
    int largest = 0;
    const std::size_t n = frame.GetByteLength() / (wide ? 2 : 1);
    for (std::size_t i = 0; i < n; ++i) {
        int a, b;
        if (wide) {
            uint16_t x, y;
            std::memcpy(&x, frame.pixels + 2 * i, 2);
            std::memcpy(&y, expected.data() + 2 * i, 2);
            a = x, b = y;
        } else {
            a = frame.pixels[i], b = expected[i];
        }
        largest = std::max(largest, std::abs(a - b));
    }
    return largest;
}

TEST_F(PeerStreams, DecodeAsThePeersDo)
{
    for (const PeerCase& c : kPeerCases) {
        SCOPED_TRACE(c.name);
        const auto stream = Read(std::string(c.name) + ".stream");
        const auto expected = Read(std::string(c.name) + ".raw");
        uint32_t width = 0, height = 0, bits = 0, samples = 0;
        std::ifstream(folder->path() / (std::string(c.name) + ".txt")) >> width >> height >> bits >> samples;
        auto decoder = create_decoder(c.kind);
        // Signed samples are told by the frame description, as the DICOM image does.
        if (c.format == Ko::GrayInt16)
            decoder->SetOption(OptionId::PixelFormat, static_cast<int32_t>(Ko::GrayInt16));
        ASSERT_TRUE(decoder->CanDecode(stream.data(), stream.size()));
        decoder->Open(stream.data(), stream.size());
        ASSERT_EQ(decoder->GetFrameCount(), 1u);
        const ko::pixel_buffer frame = decoder->DecodeFrame(0);
        EXPECT_EQ(frame.width, width);
        EXPECT_EQ(frame.height, height);
        EXPECT_EQ(frame.format, c.format);
        ASSERT_LE(frame.GetByteLength(), expected.size());
        EXPECT_LE(LargestDifference(frame, expected), c.tolerance);
        // A second decode of the same open image gives the same pixels.
        const ko::pixel_buffer again = decoder->DecodeFrame(0);
        EXPECT_EQ(0, std::memcmp(again.pixels, frame.pixels, frame.GetByteLength()));
        EXPECT_THROW(decoder->DecodeFrame(1), std::out_of_range);

        // The sniffing decoder finds the same codec.
        any_decoder any;
        any.Open(stream.data(), stream.size());
        EXPECT_EQ(any.GetKind(), c.kind);
    }
}

TEST_F(PeerStreams, SixteenBitDctFramesAreRefused)
{
    // The 12-bit extended stream relabelled as 16-bit: the 16-bit build would
    // decode garbage and report success.
    auto stream = Read("jpeg_extended_gray12.stream");
    bool patched = false;
    for (std::size_t i = 2; i + 4 < stream.size() && !patched; ++i)
        if (stream[i] == 0xFF && (stream[i + 1] == 0xC0 || stream[i + 1] == 0xC1) && stream[i + 4] == 12)
            stream[i + 4] = 16, patched = true;
    ASSERT_TRUE(patched);
    EXPECT_EQ(jpeg_precision(stream.data(), stream.size()), 16);
    jpeg_decoder decoder;
    try {
        decoder.Open(stream.data(), stream.size());
        FAIL() << "opened";
    } catch (const jpeg_error& e) {
        EXPECT_STREQ(e.what(), "Invalid JPEG image");
    }
}

// A restart marker right after the start of the image: the library takes it
// as a marker without a segment and reads on to the real frame header, while
// a walk over segments takes its next two bytes as a length, skips the real
// frame and finds the one appended behind the image. The decoder chose its
// build by that one; whatever the real frame says, the stream is refused
// rather than handed to a build that was not chosen for it.
TEST_F(PeerStreams, AFrameOtherThanTheOneTheBuildWasChosenForIsRefused)
{
    const auto source = Read("jpeg_lossless_gray16.stream");
    ASSERT_GT(source.size(), 40u);
    std::size_t sof = 0;
    for (std::size_t i = 2; i + 9 < source.size() && !sof; ++i)
        if (source[i] == 0xFF && source[i + 1] == 0xC3)
            sof = i;
    ASSERT_NE(sof, 0u);
    const uint8_t height[2] = {source[sof + 5], source[sof + 6]};
    const uint8_t width[2] = {source[sof + 7], source[sof + 8]};
    struct Case {
        const char* what;
        uint8_t realPrecision;
        uint8_t decoyPrecision;
        bool sameSize;
    };
    const Case cases[] = {
        {"a 12-bit frame found, a 16-bit one read", 16, 12, true},
        {"a 12-bit frame found, a 255-bit one read", 255, 12, true},
        {"a 12-bit frame found, a 2-bit one read", 2, 12, true},
        {"a 16-bit frame found, an 8-bit one read", 8, 16, true},
        {"frames of one precision, other sizes", 16, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> stream = {0xFF, 0xD8, 0xFF, 0xD0};
        std::vector<uint8_t> rest(source.begin() + 2, source.end());
        rest[sof - 2 + 4] = c.realPrecision;
        const std::size_t skip = rest.size() + 2;
        ASSERT_LT(skip, 0xFF00u);
        ASSERT_NE(skip & 0xFF, 0xFFu);
        stream.push_back(static_cast<uint8_t>(skip >> 8));
        stream.push_back(static_cast<uint8_t>(skip & 0xFF));
        stream.insert(stream.end(), rest.begin(), rest.end());
        const uint8_t lines = c.sameSize ? height[1] : static_cast<uint8_t>(height[1] + 1);
        const uint8_t decoy[] = {0xFF, 0xC3, 0x00, 0x0B, c.decoyPrecision, height[0], lines, width[0], width[1], 0x01, 0x01, 0x11, 0x00};
        stream.insert(stream.end(), std::begin(decoy), std::end(decoy));
        ASSERT_EQ(jpeg_precision(stream.data(), stream.size()), c.decoyPrecision);
        for (auto kind : {Jpeg, Any}) {
            auto decoder = create_decoder(kind);
            try {
                decoder->Open(stream.data(), stream.size());
                decoder->DecodeFrame(0);
                ADD_FAILURE() << "decoded";
            } catch (const jpeg_error& e) {
                // The library's own text where the build refused the frame's precision.
                EXPECT_STRNE(e.what(), "");
            }
        }
    }
    // The same stream without the restart marker's trick decodes.
    jpeg_decoder decoder;
    decoder.Open(source.data(), source.size());
    EXPECT_GT(decoder.DecodeFrame(0).GetByteLength(), 0u);
}

TEST_F(PeerStreams, TruncatedAndDamagedStreamsFailOrEndCleanly)
{
    for (const char* name : {"jpeg_baseline_gray8", "jpeg_lossless_gray16", "jpegls_lossless_rgb", "j2k_lossless_gray16"}) {
        SCOPED_TRACE(name);
        const auto stream = Read(std::string(name) + ".stream");
        for (std::size_t keep : {stream.size() / 2, std::size_t{40}, std::size_t{3}}) {
            std::vector<uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep));
            auto decoder = create_decoder(Any);
            try {
                decoder->Open(cut.data(), cut.size());
                decoder->DecodeFrame(0);
            } catch (const std::exception&) {
                // A clear failure is as good as a partly blank image.
            }
        }
    }
}

// A JFIF header in dots per centimetre gives whole dots per inch; density 0 gives 96.
TEST(JpegResolution, FromTheJfifHeader)
{
    QM_REQUIRE_PEER(bitmap_test::HaveTool("cjpeg"), "libjpeg-turbo's cjpeg");
    qm::test::TempFolder folder("qm-jfif");
    std::vector<uint8_t> pgm = {'P', '5', ' ', '4', ' ', '2', ' ', '2', '5', '5', '\n'};
    for (int i = 0; i < 8; ++i)
        pgm.push_back(static_cast<uint8_t>(i * 30));
    bitmap_test::WriteFile(folder.path() / "in.pgm", pgm);
    const auto ran = bitmap_test::Shell("cjpeg -outfile " + bitmap_test::Quote(folder.path() / "out.jpg") + " " +
                                        bitmap_test::Quote(folder.path() / "in.pgm"));
    ASSERT_EQ(ran.status, 0) << ran.output;
    auto stream = bitmap_test::ReadFile(folder.path() / "out.jpg");
    const char jfif[] = "JFIF";
    auto at = std::search(stream.begin(), stream.end(), jfif, jfif + 5);
    ASSERT_NE(at, stream.end());
    const std::size_t units = static_cast<std::size_t>(at - stream.begin()) + 7;
    struct Density {
        uint8_t unit;
        uint16_t x, y;
        double dpiX, dpiY;
    };
    for (const Density& d : {Density{2, 40, 20, 101, 50}, Density{1, 0, 0, 96, 96}, Density{1, 300, 150, 300, 150}}) {
        stream[units] = d.unit;
        stream[units + 1] = static_cast<uint8_t>(d.x >> 8), stream[units + 2] = static_cast<uint8_t>(d.x);
        stream[units + 3] = static_cast<uint8_t>(d.y >> 8), stream[units + 4] = static_cast<uint8_t>(d.y);
        jpeg_decoder decoder;
        decoder.Open(stream.data(), stream.size());
        const ko::pixel_buffer frame = decoder.DecodeFrame(0);
        EXPECT_EQ(frame.dpiX, d.dpiX);
        EXPECT_EQ(frame.dpiY, d.dpiY);
        EXPECT_EQ(frame.format, Ko::Gray8);
        EXPECT_NEAR(frame.pixels[3], 90, 4);
    }
}

// JPEG 2000 images the decoder cannot lay out as one of its formats.
TEST(J2kDecoder, RefusesLayoutsItCannotHold)
{
    QM_REQUIRE_PEER(bitmap_test::HaveTool("opj_compress"), "OpenJPEG's opj_compress");
    qm::test::TempFolder folder("qm-j2k");
    auto ppm = [&](const char* name, int maxval) {
        std::string header = "P6\n8 8\n" + std::to_string(maxval) + "\n";  // 8 x 8: two levels
        std::vector<uint8_t> bytes(header.begin(), header.end());
        const int bytesPerSample = maxval > 255 ? 2 : 1;
        for (int i = 0; i < 8 * 8 * 3 * bytesPerSample; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 7));
        bitmap_test::WriteFile(folder.path() / name, bytes);
    };
    ppm("wide.ppm", 65535);
    ppm("narrow.ppm", 255);
    const auto make = [&](const std::string& in, const std::string& out, const std::string& options) {
        const auto ran = bitmap_test::Shell("opj_compress -i " + bitmap_test::Quote(folder.path() / in) + " -o " +
                                            bitmap_test::Quote(folder.path() / out) + " -n 2 " + options);
        ASSERT_EQ(ran.status, 0) << ran.output;
    };
    make("wide.ppm", "wide.j2k", "");
    make("narrow.ppm", "sub.j2k", "-s 2,2");
    make("narrow.ppm", "plain.j2k", "");
    for (const char* name : {"wide.j2k", "sub.j2k"}) {
        SCOPED_TRACE(name);
        const auto stream = bitmap_test::ReadFile(folder.path() / name);
        j2k_decoder decoder;
        decoder.Open(stream.data(), stream.size());
        try {
            decoder.DecodeFrame(0);
            FAIL() << "decoded";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Unknown format");
        }
    }
    const auto stream = bitmap_test::ReadFile(folder.path() / "plain.j2k");
    j2k_decoder decoder;
    decoder.Open(stream.data(), stream.size());
    const ko::pixel_buffer frame = decoder.DecodeFrame(0);
    EXPECT_EQ(frame.format, Ko::Rgb24);
    EXPECT_EQ(frame.pixels[5], 35);
}

// A damaged JPEG-LS stream without its end marker (found by fuzzing): the
// library used to spend many seconds before failing.
TEST(JpegLsDecoder, StreamWithoutEndMarkerFailsAtOnce)
{
    const auto input = bitmap_test::ReadFile(fs::path(QM_TEST_DATA_DIR) / "jpegls_without_end_marker.bin");
    ASSERT_GT(input.size(), 1u);
    const std::vector<uint8_t> stream(input.begin() + 1, input.end());
    jpegls_decoder decoder;
    decoder.Open(stream.data(), stream.size());
    EXPECT_THROW(decoder.DecodeFrame(0), jpegls_error);
}

TEST(LibraryDecoders, OpenFailuresAreClear)
{
    const uint8_t junk[] = {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x07, 0x00};
    jpeg_decoder jpeg;
    EXPECT_FALSE(jpeg.CanDecode(junk, 4));
    EXPECT_THROW(jpeg.Open(junk, 4), jpeg_error);
    EXPECT_THROW(jpeg.DecodeFrame(0), jpeg_error);
    j2k_decoder j2k;
    EXPECT_FALSE(j2k.CanDecode(junk, sizeof junk));
    try {
        j2k.Open(junk, sizeof junk);
        FAIL();
    } catch (const j2k_error& e) {
        EXPECT_STREQ(e.what(), "Invalid header");
    }
    EXPECT_THROW(j2k.DecodeFrame(0), std::runtime_error);
    jpegls_decoder jpegls;
    EXPECT_FALSE(jpegls.CanDecode(junk, sizeof junk));
    EXPECT_THROW(jpegls.Open(junk, sizeof junk), jpegls_error);
}

}  // namespace library_decoders_test
