// Pixels between image objects and datasets, as DCMTK, GDCM and pydicom see
// the files the shared library writes and as they write files we read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dicom_adapters/bitmap_conversion.h"
#include "dicom_adapters/dataset_images.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_compression.h"
#include "dicom_adapters/pixel_holders.h"
#include "imaging/flips.h"
#include "imaging/image_pair.h"
#include "imaging/palettes.h"
#include "pixel_test_support.h"
#include "utility/last_error.h"

namespace {

using Ko::Dicom::Dataset;
using qm::test::Capture;
using qm::test::Samples;

// Names the decoders that DecodeCommand runs for the compressed kinds, so a tool added there
// belongs in this list too. The search stops at the first tool that is absent.
bool HavePixelPeers()
{
    for (const char* tool : {"dcmdjpeg", "dcmdrle", "dcmdjpls", "gdcmconv", "dcmdump"})
        if (!qm::test::HaveCommand(tool))
            return false;
    return qm::test::HavePydicom();
}

Dataset NewImageDataset()
{
    // The header is that of a Secondary Capture image. Each dataset gets the same instance UID, so
    // files within a test are told apart by their names alone.
    Dataset d;
    SetDicomString(d, 0x00080016, "1.2.840.10008.5.1.4.1.1.7", TRUE);
    SetDicomString(d, 0x00080018, "1.2.826.0.1.3680043.2.1143.77.1", TRUE);
    SetDicomString(d, 0x00080060, "OT", TRUE);
    SetDicomString(d, 0x00100010, "Marker^Image", TRUE);
    return d;
}

// The decoder that turns a file of the kind back into native pixel data.
std::string DecodeCommand(int kind, const std::string& in, const std::string& out)
{
    switch (kind) {
    case CompressionRle: return "dcmdrle " + in + " " + out;
    case CompressionLosslessJpeg:
    case CompressionLossyJpeg: return "dcmdjpeg " + in + " " + out;
    case CompressionLsLosslessJpeg:
    case CompressionLsLossyJpeg: return "dcmdjpls " + in + " " + out;
    case CompressionLosslessJ2k:
    case CompressionLossyJ2k: return "gdcmconv --raw " + in + " " + out;
    // Native pixel data needs no decoder. Copying the file lets the caller read its result from
    // the same place for each kind.
    default: return "cp " + in + " " + out;
    }
}

// Kind 5 is near-lossless JPEG-LS, as the table in the CompressionKinds test shows. Lossy kinds
// are compared with a tolerance, the rest bit for bit.
bool IsLossy(int kind) { return kind == CompressionLossyJpeg || kind == CompressionLossyJ2k || kind == 5; }

struct PixelsOutCase {
    int marker;  // 1, 8, 9, 24, or 16 for grey samples through a bitmap
    int kind;
};

class PixelsOut : public ::testing::TestWithParam<PixelsOutCase> {};

// Each case stores a small marker image, writes the file, has a foreign tool decode it and lets
// pydicom read the samples. The library's own decoder takes no part, so an error made alike in its
// encoder and decoder cannot hide.
TEST_P(PixelsOut, StoredImagesDecodeToTheSourcePixelsWithPeerDecoders)
{
    QM_REQUIRE_PEER(HavePixelPeers(), "dcmtk, libgdcm-tools and python3-pydicom");
    const PixelsOutCase c = GetParam();
    qm::test::TempFolder folder;
    const Dataset d = NewImageDataset();
    Samples expected;
    const char* uid = GetCompressionKindTransferSyntax(c.kind);
    if (c.marker == 16) {
        expected = qm::test::MakeMarker16();
        // Deep grey goes in through a bitmap and SetDatasetBitmap, the other markers through an
        // image object and SetDatasetImage, so both ways of storing pixels are covered.
        const Ko::Bitmap bitmap = CreateBitmapFromPixels(qm::test::kMarkerWidth, qm::test::kMarkerHeight, Ko::Gray16,
                                                         96, 96, expected.data(), expected.size());
        ASSERT_TRUE(SetDatasetBitmap(d, bitmap, uid, TRUE)) << OSPLastError.GetString();
    } else {
        const qm::test::MarkerImage marker = qm::test::MakeMarkerImage(c.marker);
        expected = marker.expected;
        ASSERT_TRUE(SetDatasetImage(d, marker.image.get(), uid, TRUE)) << OSPLastError.GetString();
    }
    // Checked before the file is written, because a dataset stored under a different syntax could
    // still decode to the right samples.
    EXPECT_TRUE(DatasetHasCompressionKind(d, c.kind));
    const std::string file = (folder / "out.dcm").string();
    const std::string decoded = (folder / "decoded.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(d, file));
    int status = 0;
    const std::string log = Capture(DecodeCommand(c.kind, file, decoded), &status);
    ASSERT_EQ(status, 0) << log;
    const qm::test::PeerPixels peer = qm::test::ReadPeerPixels(decoded);
    // The six characters include the space after the third number, so a "10" in that place would
    // not pass as "1".
    EXPECT_EQ(peer.header.substr(0, 6), "5 7 1 ") << peer.header;
    // Lossy kinds may differ by one level per sample on this small marker; the others must return
    // the exact samples.
    if (IsLossy(c.kind))
        EXPECT_LE(qm::test::MaxDifference(peer.samples, expected), 1) << peer.header;
    else
        EXPECT_EQ(peer.samples, expected) << peer.header;
}

std::vector<PixelsOutCase> AllPixelsOutCases()
{
    // Five markers with six kinds, less one pair, give 29 cases. 16-bit grey is left out for lossy
    // JPEG, whose baseline syntax holds 8 bits. The JPEG-LS kinds 4 and 5 are absent because
    // storing under them gives native pixels first; LsKindsStoreExplicitAndReencodeToJpegLs covers
    // them.
    std::vector<PixelsOutCase> cases;
    for (const int marker : {1, 8, 9, 24, 16})
        for (const int kind : {0, 1, 2, 3, 6, 7})
            if (!(marker == 16 && kind == CompressionLossyJpeg))
                cases.push_back({marker, kind});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Markers, PixelsOut, ::testing::ValuesIn(AllPixelsOutCases()),
                         [](const ::testing::TestParamInfo<PixelsOutCase>& info) {
                             // Test names must be unique and made of letters, digits and
                             // underscores, as in "marker16_kind7".
                             return "marker" + std::to_string(info.param.marker) + "_kind" +
                                    std::to_string(info.param.kind);
                         });

}  // namespace

namespace {

// Here kind describes the pixels, not the compression as in PixelsOutCase. It selects how a frame
// is compared: directly with the viewer's output for 8 and 24, through the 16-to-8-bit mapping for
// 12.
struct PixelsInCase {
    const char* name;
    const char* fixture;  // written by make_pixel_fixtures.py
    const char* convert;  // peer command "%s in out", empty for the fixture itself
    UINT frames;
    int kind;  // 8 grey, 24 colour, 12 deep grey
};

class PixelsIn : public ::testing::TestWithParam<PixelsInCase> {};

// The way in: a script makes the fixture, a foreign encoder may convert it, and each decoded frame
// is compared with what a DCMTK viewer makes of the same file. Files from other writers are the
// point here, so nothing in this test is written by the library.
TEST_P(PixelsIn, FramesDecodeAsPeersShowThem)
{
    QM_REQUIRE_PEER(HavePixelPeers() && qm::test::HaveCommand("img2dcm") && qm::test::HaveCommand("dcmj2pnm") && qm::test::HaveCommand("dcml2pnm") &&
                        qm::test::HaveCommand("dcmcjpeg") && qm::test::HaveCommand("dcmcjpls"),
                    "dcmtk and python3-pydicom");
    const PixelsInCase c = GetParam();
    qm::test::TempFolder folder;
    const std::string dir = folder.path().string();
    int status = 0;
    Capture(qm::test::Python() + " " + qm::test::DataFile("make_pixel_fixtures.py") + " " + dir, &status);
    ASSERT_EQ(status, 0);
    std::string file = dir + "/" + c.fixture;
    // A BMP fixture becomes a DICOM file only through this conversion, so its cases must name a
    // command.
    if (*c.convert) {
        const std::string converted = dir + "/converted.dcm";
        const std::string log = Capture(std::string(c.convert) + " " + file + " " + converted, &status);
        ASSERT_EQ(status, 0) << log;
        file = converted;
    }
    const Dataset d{Ko::Path(file.c_str())};
    ASSERT_TRUE(!!d);
    ASSERT_EQ(GetDatasetFrameCount(d), c.frames);
    // The reference samples come from the fixture and not from the converted file, so they have
    // not been through the encoder under comparison. Only deep grey needs them.
    const qm::test::PeerPixels peer = c.kind == 12 ? qm::test::ReadPeerPixels(dir + "/" + c.fixture)
                                                    : qm::test::PeerPixels{};
    for (UINT frame = 0; frame < c.frames; ++frame) {
        SCOPED_TRACE(frame);
        // The caller owns the returned image, which the smart pointer frees at the end of each
        // round.
        const std::unique_ptr<COIPImage> image(GetDatasetFrameImage(d, frame, FALSE, 0));
        ASSERT_NE(image, nullptr) << OSPLastError.GetString();
        ASSERT_EQ(image->GetWidth(), qm::test::kMarkerWidth);
        ASSERT_EQ(image->GetHeight(), qm::test::kMarkerHeight);
        const Samples ours = qm::test::ImageSamples(*image);
        const std::string pnm = dir + "/frame.pnm";
        // dcml2pnm is the JPEG-LS reader's form of dcmj2pnm.
        const std::string viewer = std::string(c.convert) == "dcmcjpls" ? "dcml2pnm" : "dcmj2pnm";
        // The viewer counts frames from 1, the library from 0. The same output file is used again
        // for each frame, so it has to be read before the next round.
        Capture(viewer + " +F " + std::to_string(frame + 1) + " " + file + " " + pnm, &status);
        ASSERT_EQ(status, 0);
        const Samples shown = qm::test::ReadPnmSamples(pnm);
        // For 8-bit grey and colour no mapping lies between file and screen, so every sample must
        // agree with the viewer.
        if (c.kind != 12) {
            EXPECT_EQ(image->GetBitsPerPixel(), c.kind == 24 ? 24u : 8u);
            EXPECT_EQ(ours, shown);
            continue;
        }
        // Deep grey: the levels of the default 16-to-8-bit mapping of the
        // samples pydicom reads, and the marker where the peer shows it.
        const size_t count = qm::test::kMarkerWidth * qm::test::kMarkerHeight;
        COIPImage16Bit deep;
        ASSERT_TRUE(deep.Create(qm::test::kMarkerWidth, qm::test::kMarkerHeight, qm::test::kMarkerWidth, 16, 96, 96));
        // The samples of all frames follow each other with two bytes each. A frame of 7 x 5 pixels
        // takes 70 bytes, so frame 2 starts at byte 140.
        const uint8_t* samples = peer.samples.data() + frame * count * 2;
        for (UINT y = 0; y < qm::test::kMarkerHeight; ++y)
            for (UINT x = 0; x < qm::test::kMarkerWidth; ++x) {
                // The peer's rows start at the top and have no padding. Pixel x 2, y 1 is sample 9
                // and starts at byte 18, its low byte first.
                const size_t i = (y * qm::test::kMarkerWidth + x) * 2;
                // Row 0 of a 16-bit image is the bottom row.
                deep.GetRow(static_cast<LONG>(qm::test::kMarkerHeight - 1 - y))[x] =
                    static_cast<uint16_t>(samples[i] | (samples[i + 1] << 8));
            }
        // Runs the peer's samples through the same default mapping that the frame image is
        // expected to have used, which makes an exact comparison possible.
        const std::unique_ptr<COIPImage> mapped(OIPConvert16BitTo8BitGray(&deep, 0, 0, true, 0, 0, 0.0, 0, nullptr));
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(ours, qm::test::ImageSamples(*mapped));
        // The viewer scales grey levels in its own way, so only the position of the brightest
        // sample can be compared with it. Index 0 also pins the orientation: a turned image would
        // have its marker elsewhere.
        EXPECT_EQ(qm::test::BrightestIndex(ours), qm::test::BrightestIndex(shown));
        EXPECT_EQ(qm::test::BrightestIndex(ours), 0u);
    }
}

// The DICOM fixtures are read as they are and after each of the two encoders, three frames each.
// The BMP ones pass through img2dcm and give a single frame.
INSTANTIATE_TEST_SUITE_P(
    Peers, PixelsIn,
    ::testing::Values(PixelsInCase{"grey8_native", "grey8.dcm", "", 3, 8},
                      PixelsInCase{"grey8_jpeg", "grey8.dcm", "dcmcjpeg", 3, 8},
                      PixelsInCase{"grey8_jpegls", "grey8.dcm", "dcmcjpls", 3, 8},
                      PixelsInCase{"grey8_img2dcm", "grey8.bmp", "img2dcm -i BMP", 1, 8},
                      PixelsInCase{"rgb_native", "rgb.dcm", "", 3, 24},
                      PixelsInCase{"rgb_jpeg", "rgb.dcm", "dcmcjpeg", 3, 24},
                      PixelsInCase{"rgb_jpegls", "rgb.dcm", "dcmcjpls", 3, 24},
                      PixelsInCase{"rgb_img2dcm", "rgb.bmp", "img2dcm -i BMP", 1, 24},
                      PixelsInCase{"grey12_native", "grey12.dcm", "", 3, 12},
                      PixelsInCase{"grey12_jpeg", "grey12.dcm", "dcmcjpeg", 3, 12},
                      PixelsInCase{"grey12_jpegls", "grey12.dcm", "dcmcjpls", 3, 12}),
    [](const ::testing::TestParamInfo<PixelsInCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A one-frame 8-bit grey dataset to decode.
Dataset GreyDataset()
{
    const Dataset d = NewImageDataset();
    const qm::test::MarkerImage marker = qm::test::MakeMarkerImage(8);
    EXPECT_TRUE(SetDatasetImage(d, marker.image.get(), kExplicitVrLittleEndianUid, FALSE));
    // Takes out both spacings, whether or not storing the image wrote them, so that a case sees
    // only the values it sets itself.
    d.Remove(0x00280030);
    d.Remove(0x00181164);
    return d;
}

// The first spacing value lies between rows and gives the vertical resolution, the second the
// horizontal. With "0.5\0.25", X is 25.4 / 0.25 = 101.6 and Y is 25.4 / 0.5 = 50.8.
// GetPixelSpacing rounds these to 102 and 51, while the decoded frame cuts them to 101 and 50,
// hence the separate columns.
struct SpacingCase {
    const char* pixelSpacing;  // values joined by "\", null for absent
    const char* imagerSpacing;
    bool found;
    long dpiX, dpiY;
    long frameX, frameY;  // resolution of the decoded frame
};

// The largest signed 32-bit value, at which huge resolutions stop: a spacing of 1e-300 would give
// 2.54e301 dots per inch, far beyond what a long can hold.
constexpr long kMaxDpi = 2147483647;

class Spacing : public ::testing::TestWithParam<SpacingCase> {};

TEST_P(Spacing, DotsPerInchFromPeerSpacings)
{
    const SpacingCase c = GetParam();
    const Dataset d = GreyDataset();
    if (c.pixelSpacing) {
        ASSERT_TRUE(SetDicomStringList(d, 0x00280030, c.pixelSpacing, TRUE, "\\"));
    }
    if (c.imagerSpacing) {
        ASSERT_TRUE(SetDicomStringList(d, 0x00181164, c.imagerSpacing, TRUE, "\\"));
    }
    // Starting from -1 shows that both results are set even when the function returns FALSE.
    long dpiX = -1, dpiY = -1;
    EXPECT_EQ(!!GetPixelSpacing(d, dpiX, dpiY), c.found);
    EXPECT_EQ(dpiX, c.dpiX);
    EXPECT_EQ(dpiY, c.dpiY);
    // The frame never gets a resolution of 0: where GetPixelSpacing yields 0, the image has 1.
    const std::unique_ptr<COIPImage> image(GetDatasetFrameImage(d, 0, FALSE, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetXResolution(), c.frameX);
    EXPECT_EQ(image->GetYResolution(), c.frameY);
}

// Without spacings the default is 150. The imager spacing wins over the pixel spacing, 0.1 giving
// 254, unless it is zero. A first value that is zero or negative beside a good second one gives
// 150 both ways; an absent second value gives 150 for X only. With 1e-320 the division overflows
// to infinity and counts as not found, while 1e300 is found but rounds to 0.
INSTANTIATE_TEST_SUITE_P(
    Table, Spacing,
    ::testing::Values(SpacingCase{nullptr, nullptr, false, 150, 150, 150, 150},
                      SpacingCase{"0\\0", nullptr, false, 0, 0, 1, 1},
                      SpacingCase{"0\\0.1", nullptr, true, 150, 150, 150, 150},
                      SpacingCase{"0.5\\0.25", nullptr, true, 102, 51, 101, 50},
                      SpacingCase{"0.5\\0.5", "0.1\\0.1", true, 254, 254, 254, 254},
                      SpacingCase{"0.5\\0.5", "0\\0", true, 51, 51, 50, 50},
                      SpacingCase{"0.5", nullptr, true, 150, 51, 150, 50},
                      // Peers' nonsense: negative, vanishing and huge values.
                      SpacingCase{"-0.5\\0.5", nullptr, true, 150, 150, 150, 150},
                      SpacingCase{"-1\\-1", nullptr, false, 0, 0, 1, 1},
                      SpacingCase{"1e-300\\1e-300", nullptr, true, kMaxDpi, kMaxDpi, kMaxDpi, kMaxDpi},
                      SpacingCase{"1e-320\\1e-320", nullptr, false, 0, 0, 1, 1},
                      SpacingCase{"1e300\\1e300", nullptr, true, 0, 0, 1, 1}));

TEST(Spacing, DpiWrittenAsRowThenColumnSpacing)
{
    const Dataset d = GreyDataset();
    // The two resolutions differ so that a swap would show. 200 dots per inch down the image
    // become the first value, 0.127 mm, and 100 across become the second, 0.254 mm. Both spacing
    // tags get the same pair.
    ASSERT_TRUE(SetPixelSpacingFromDpi(d, 100, 200));
    for (const uint32_t tag : {0x00280030u, 0x00181164u}) {
        EXPECT_DOUBLE_EQ(d.GetElement(tag).Values<double>().GetAt(0), 25.4 / 200);
        EXPECT_DOUBLE_EQ(d.GetElement(tag).Values<double>().GetAt(1), 25.4 / 100);
    }
    long dpiX = 0, dpiY = 0;
    EXPECT_TRUE(GetPixelSpacing(d, dpiX, dpiY));
    EXPECT_EQ(dpiX, 100);
    EXPECT_EQ(dpiY, 200);
}

TEST(CompressionKinds, TableAndEncodableSyntaxes)
{
    struct Row {
        int kind;
        const char* uid;
    };
    // These numbers are used as plain integers in the tests above, so the table fixes the meaning
    // of each in both directions.
    for (const Row row : {Row{0, "1.2.840.10008.1.2.1"}, Row{1, "1.2.840.10008.1.2.5"}, Row{2, "1.2.840.10008.1.2.4.70"},
                          Row{3, "1.2.840.10008.1.2.4.50"}, Row{4, "1.2.840.10008.1.2.4.80"},
                          Row{5, "1.2.840.10008.1.2.4.81"}, Row{6, "1.2.840.10008.1.2.4.90"},
                          Row{7, "1.2.840.10008.1.2.4.91"}}) {
        EXPECT_STREQ(GetCompressionKindTransferSyntax(row.kind), row.uid);
        EXPECT_EQ(GetTransferSyntaxCompressionKind(row.uid), row.kind);
    }
    // Numbers outside the table, above or below it, fall back to Explicit VR Little Endian.
    EXPECT_STREQ(GetCompressionKindTransferSyntax(8), "1.2.840.10008.1.2.1");
    EXPECT_STREQ(GetCompressionKindTransferSyntax(-1), "1.2.840.10008.1.2.1");
    // Implicit VR also counts as kind 0, so going from syntax to kind and back does not always
    // return the same syntax: kind 0 leads to Explicit VR.
    EXPECT_EQ(GetTransferSyntaxCompressionKind("1.2.840.10008.1.2"), 0);
    // Only the JPEG-LS syntax is exchanged for a native one here. The deflated and the implicit
    // syntax come back unchanged.
    EXPECT_STREQ(GetEncodableTransferSyntax("1.2.840.10008.1.2.4.80"), "1.2.840.10008.1.2.1");
    EXPECT_STREQ(GetEncodableTransferSyntax("1.2.840.10008.1.2.1.99"), "1.2.840.10008.1.2.1.99");
    EXPECT_STREQ(GetEncodableTransferSyntax("1.2.840.10008.1.2"), "1.2.840.10008.1.2");
}

// A 16-bit grey marker (12 bits used) stored through a bitmap.
Dataset DeepGreyDataset(const char* uid, BOOL resetWindow)
{
    const Dataset d = NewImageDataset();
    const Samples samples = qm::test::MakeMarker16();
    const Ko::Bitmap bitmap = CreateBitmapFromPixels(qm::test::kMarkerWidth, qm::test::kMarkerHeight, Ko::Gray16, 96,
                                                     96, samples.data(), samples.size());
    // A failure is reported here but does not stop the calling test, since a helper that returns a
    // value cannot use ASSERT.
    EXPECT_TRUE(SetDatasetBitmap(d, bitmap, uid, resetWindow)) << OSPLastError.GetString();
    return d;
}

// Storing with resetWindow set writes the range and a window derived from the bits in use. Twelve
// bits hold 0 to 4095, so the window is 4096 wide with its centre at 2048. The space after each
// expected number keeps 4095 from matching a longer one.
TEST(DatasetImages, DeepGreyRangeAndWindowAsDcmdumpShowsThem)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("dcmdump"), "dcmtk");
    qm::test::TempFolder folder;
    const Dataset d = DeepGreyDataset(kExplicitVrLittleEndianUid, TRUE);
    EXPECT_EQ(GetImageSignificantBits(Ko::Dicom::Image(d)), 12);
    const std::string file = (folder / "deep.dcm").string();
    ASSERT_TRUE(qm::test::WriteDataset(d, file));
    const std::string dump = Capture("dcmdump " + file);
    for (const char* expected : {"(0028,0106) US 0 ", "(0028,0107) US 4095 ", "(0028,1050) DS [2048]",
                                 "(0028,1051) DS [4096]"})
        EXPECT_NE(dump.find(expected), std::string::npos) << expected << "\n" << dump;
    EXPECT_FALSE(IsWindowOutOfRange(d));
    // A width of 5000 is more than the 4096 levels that 12 bits can hold, so the window no longer
    // fits the image.
    SetDicomString(d, 0x00281051, "5000", TRUE);
    EXPECT_TRUE(IsWindowOutOfRange(d));
}

// JPEG-LS takes two steps: storing under one of its syntaxes leaves Explicit VR pixels, and
// ChangeImageCompression then encodes them. The first check in the loop proves that the first step
// did not compress.
TEST(DatasetImages, LsKindsStoreExplicitAndReencodeToJpegLs)
{
    QM_REQUIRE_PEER(HavePixelPeers(), "dcmtk and python3-pydicom");
    qm::test::TempFolder folder;
    for (const int kind : {4, 5}) {
        SCOPED_TRACE(kind);
        const Dataset d = DeepGreyDataset(GetCompressionKindTransferSyntax(kind), FALSE);
        EXPECT_TRUE(DatasetHasTransferSyntax(d, "1.2.840.10008.1.2.1"));
        ASSERT_TRUE(ChangeImageCompression(d, kind)) << OSPLastError.GetString();
        EXPECT_EQ(GetDatasetCompressionKind(d), kind);
        const std::string file = (folder / "ls.dcm").string();
        const std::string decoded = (folder / "ls-decoded.dcm").string();
        ASSERT_TRUE(qm::test::WriteDataset(d, file));
        int status = 0;
        const std::string log = Capture("dcmdjpls " + file + " " + decoded, &status);
        ASSERT_EQ(status, 0) << log;
        const qm::test::PeerPixels peer = qm::test::ReadPeerPixels(decoded);
        // Lossless JPEG-LS must return the exact samples. For the near-lossless kind only the
        // amount of data is compared, as the values may differ.
        if (kind == 4)
            EXPECT_EQ(peer.samples, qm::test::MakeMarker16()) << peer.header;
        else
            EXPECT_EQ(peer.samples.size(), qm::test::MakeMarker16().size()) << peer.header;
    }
}

TEST(DatasetImages, EncodingChangeInOtherLetterCaseDoesNothing)
{
    const Dataset d = DeepGreyDataset(kExplicitVrLittleEndianUid, FALSE);
    SetDicomString(d, 0x00020010, "1.2.840.10008.1.2.1", TRUE);
    // Asking for the syntax the dataset already has succeeds with nothing to convert.
    EXPECT_TRUE(ChangeImageEncoding(d, "1.2.840.10008.1.2.1"));
    // An unknown syntax is refused with both names in the message.
    OSPLastError.Empty();
    EXPECT_FALSE(ChangeImageEncoding(d, "1.2.3.4"));
    // A known syntax appears with its name and UID, an unknown one as the bare UID. Find returns
    // -1 when the text is not there.
    EXPECT_NE(OSPLastError.Find("Explicit VR Little Endian (1.2.840.10008.1.2.1) to 1.2.3.4"), -1)
        << OSPLastError.GetString();
    // The refused change must leave the dataset in its former encoding.
    EXPECT_TRUE(DatasetHasCompressionKind(d, 0));
}

TEST(BitmapConversion, FormatsAndSignificantBits)
{
    // A 1-bit image becomes the RGB of its palette; 8-bit grey stays grey.
    const qm::test::MarkerImage one = qm::test::MakeMarkerImage(1);
    const Ko::Bitmap rgb = CreateBitmapFromImage(one.image.get(), TRUE);
    ASSERT_TRUE(!!rgb);
    EXPECT_EQ(rgb.GetPixelFormat(), Ko::Rgb24);
    // Compares the pixel buffer straight with the expected samples, so the rows must have the same
    // order and no padding between them.
    EXPECT_EQ(Samples(rgb.GetPixels(), rgb.GetPixels() + one.expected.size()), one.expected);
    const qm::test::MarkerImage grey = qm::test::MakeMarkerImage(8);
    EXPECT_EQ(CreateBitmapFromImage(grey.image.get(), TRUE).GetPixelFormat(), Ko::Gray8);
    EXPECT_EQ(CreateBitmapFromImage(qm::test::MakeMarkerImage(9).image.get(), TRUE).GetPixelFormat(), Ko::Rgb24);
    // A null image gives an empty bitmap and not a crash.
    EXPECT_FALSE(!!CreateBitmapFromImage(nullptr, TRUE));

    // Float grey becomes 16-bit, RGBA 24-bit.
    const float floats[4] = {0.0f, 0.25f, 0.5f, 1.0f};
    COIPImagePair pair;
    // Only one member of the pair is filled: grey deeper than 8 bits goes to image16, and image
    // stays null.
    ASSERT_TRUE(ConvertBitmapToImages(CreateBitmapFromPixels(2, 2, Ko::Gray32Float, 72, 72, floats, sizeof(floats)), pair));
    EXPECT_NE(pair.image16, nullptr);
    EXPECT_EQ(pair.image, nullptr);
    const uint8_t rgba[8] = {1, 2, 3, 255, 4, 5, 6, 255};
    // The pair still holds the 16-bit image from above. The conversion must clear it, or a later
    // user would take the old grey image for the new one.
    ASSERT_TRUE(ConvertBitmapToImages(CreateBitmapFromPixels(2, 1, Ko::Rgba32, 72, 72, rgba, sizeof(rgba)), pair));
    ASSERT_NE(pair.image, nullptr);
    EXPECT_EQ(pair.image->GetBitsPerPixel(), 24u);
    EXPECT_EQ(pair.image16, nullptr);

    const Dataset zeros = NewImageDataset();
    const uint16_t none[4] = {0, 0, 0, 0};
    ASSERT_TRUE(SetDatasetBitmap(zeros, CreateBitmapFromPixels(2, 2, Ko::Gray16, 72, 72, none, sizeof(none)),
                                 kExplicitVrLittleEndianUid, FALSE));
    // An image of zeros alone still reports one significant bit, so a caller can tell it from an
    // image object without pixels, which reports 0.
    EXPECT_EQ(GetImageSignificantBits(Ko::Dicom::Image(zeros)), 1);
    EXPECT_EQ(GetImageSignificantBits(Ko::Dicom::Image()), 0);
}

// The display image made from a decoded frame in one pass, turned over as
// it is made, against the steps it replaces: the pair's display image (the
// 16-bit image through the default mapping) turned by the vertical flip.
TEST(BitmapConversion, DisplayImageTurnedInOnePassEqualsConversionThenFlip)
{
    // The function gives the value of a sample from its position, which makes each format cover a
    // chosen range, such as 7, 12 or all 16 bits used in a 16-bit sample.
    struct Case {
        const char* name;
        Ko::PixelFormat format;
        std::function<double(UINT, UINT)> value;  // per sample, in the format's units
        UINT samplesPerPixel;
    };
    const Case cases[] = {
        {"8-bit grey", Ko::Gray8, [](UINT x, UINT y) { return (x * 37 + y * 11) % 256; }, 1},
        {"12 bits in 16", Ko::Gray16, [](UINT x, UINT y) { return (x * 97 + y * 1301) % 4096; }, 1},
        {"full 16 bits", Ko::Gray16, [](UINT x, UINT y) { return (x * 6007 + y * 13) % 65536; }, 1},
        {"7 bits in 16", Ko::Gray16, [](UINT x, UINT y) { return (x * 5 + y * 3) % 128; }, 1},
        {"16-bit zeros", Ko::Gray16, [](UINT, UINT) { return 0.0; }, 1},
        {"float grey", Ko::Gray32Float, [](UINT x, UINT y) { return ((x * 13 + y * 7) % 101) / 100.0; }, 1},
        {"RGB", Ko::Rgb24, [](UINT x, UINT y) { return (x * 29 + y * 5) % 256; }, 3},
        {"RGBA", Ko::Rgba32, [](UINT x, UINT y) { return (x * 3 + y * 71) % 256; }, 4},
    };
    for (const Case& c : cases) {
        // The odd widths give grey and RGB rows whose length is not a multiple of four bytes, such
        // as 7, 21, 203 and 609, and a single pixel is the smallest image there is.
        for (const auto& [width, height] : {std::pair<UINT, UINT>{7, 5}, {203, 9}, {1, 1}}) {
            SCOPED_TRACE(testing::Message() << c.name << " " << width << " x " << height);
            const UINT count = width * height * c.samplesPerPixel;
            std::vector<uint8_t> bytes;
            std::vector<uint16_t> words;
            std::vector<float> floats;
            for (UINT i = 0; i < count; ++i) {
                const UINT pixel = i / c.samplesPerPixel;
                // The channel is added to x so that the channels of a pixel differ and a swap of
                // red and blue shows. In RGB, sample 4 belongs to pixel 1, channel 1, and is
                // computed for x = 2, which gives 58 in row 0.
                const double v = c.value(pixel % width + i % c.samplesPerPixel, pixel / width);
                bytes.push_back(static_cast<uint8_t>(v));
                words.push_back(static_cast<uint16_t>(v));
                floats.push_back(static_cast<float>(v));
            }
            // One of the three buffers is handed over, in the sample type of the format. The size
            // below must go with this choice: 203 x 9 float samples take 7308 bytes.
            const void* data = c.format == Ko::Gray16 ? static_cast<const void*>(words.data())
                               : c.format == Ko::Gray32Float ? static_cast<const void*>(floats.data())
                                                             : static_cast<const void*>(bytes.data());
            const size_t size = c.format == Ko::Gray16 ? count * 2 : c.format == Ko::Gray32Float ? count * 4 : count;
            // Unequal resolutions, 150 and 75, show whether X and Y are exchanged on either path.
            const Ko::Bitmap bitmap = CreateBitmapFromPixels(width, height, c.format, 150, 75, data, size);
            ASSERT_TRUE(!!bitmap);
            COIPImagePair pair;
            ASSERT_TRUE(ConvertBitmapToImages(bitmap, pair));
            // The reference is made the long way, through the pair and then the flip; both results
            // are owned here and reused for the two directions.
            const std::unique_ptr<COIPImage> shown(pair.MakeDisplayImage());
            ASSERT_TRUE(shown);
            const std::unique_ptr<COIPImage> flipped(OIPFlipVertical(shown.get(), nullptr));
            ASSERT_TRUE(flipped);
            for (const BOOL reverse : {FALSE, TRUE}) {
                const COIPImage& expected = reverse ? *flipped : *shown;
                const std::unique_ptr<COIPImage> made(CreateImageFromBitmap(bitmap, reverse));
                ASSERT_TRUE(made);
                ASSERT_EQ(made->GetWidth(), expected.GetWidth());
                ASSERT_EQ(made->GetHeight(), expected.GetHeight());
                ASSERT_EQ(made->GetBitsPerPixel(), expected.GetBitsPerPixel());
                EXPECT_EQ(made->GetXResolution(), expected.GetXResolution());
                EXPECT_EQ(made->GetYResolution(), expected.GetYResolution());
                // This stops the test when the counts differ, since the loop below would otherwise
                // read past the shorter palette.
                ASSERT_EQ(made->GetPaletteCount(), expected.GetPaletteCount());
                for (DWORD i = 0; i < expected.GetPaletteCount(); ++i)
                    EXPECT_EQ(std::memcmp(&made->GetPalette()[i], &expected.GetPalette()[i], sizeof(RGBQUAD)), 0);
                // Only the bytes that hold pixels are compared, 609 for 203 pixels of 24 bits.
                // What a row may hold after them has no meaning.
                const size_t rowBytes = size_t{width} * expected.GetBitsPerPixel() / 8;
                for (UINT row = 0; row < height; ++row)
                    EXPECT_EQ(std::memcmp(made->GetBufferRow(row), expected.GetBufferRow(row), rowBytes), 0)
                        << "row " << row << (reverse ? " turned" : "");
            }
        }
    }
    // An empty bitmap gives a null image, so callers have to check the result.
    EXPECT_EQ(CreateImageFromBitmap(Ko::Bitmap(), TRUE), nullptr);
}

TEST(DatasetImages, FramesAppendedOneByOneAndCopied)
{
    for (const BOOL encoded : {FALSE, TRUE}) {
        SCOPED_TRACE(encoded);
        // Encoded bytes travel between encapsulated images of one syntax.
        const char* uid = encoded ? "1.2.840.10008.1.2.4.70" : kExplicitVrLittleEndianUid;
        // Each dataset starts with one frame, and both share a syntax, so that encoded frames can
        // be carried over as they are.
        const Dataset source = DeepGreyDataset(uid, FALSE);
        const Dataset target = DeepGreyDataset(uid, FALSE);
        for (UINT n = 2; n <= 4; ++n) {
            // Frame 0 of the source is appended three times, taking the target from one frame to
            // four. The Number of Frames element must keep pace with the frames the image really
            // holds.
            ASSERT_TRUE(AppendFrameToDataset(source, target, 0, encoded)) << OSPLastError.GetString();
            EXPECT_EQ(GetDatasetFrameCount(target), n);
            EXPECT_EQ(GetDicomString(target, 0x00280008), std::to_string(n).c_str());
        }
        // The index counts from 0 and the source has a single frame, so 1 is just past the end.
        // The target must not be changed by looking at the source's count instead of its own.
        EXPECT_FALSE(AppendFrameToDataset(source, target, 1, encoded));
        EXPECT_EQ(OSPLastError, "Invalid image index #1 specified (0-based index).  The DICOM Dataset only contains 1 images.");
    }
    const Dataset source = DeepGreyDataset(kExplicitVrLittleEndianUid, FALSE);
    const Dataset copy = NewImageDataset();
    // Copying can change the syntax on the way: the source is native, and the copy, which had no
    // image before, ends up as lossless JPEG.
    ASSERT_TRUE(CopyFrameToDataset(source, copy, 0, "1.2.840.10008.1.2.4.70", FALSE));
    EXPECT_EQ(GetDatasetCompressionKind(copy), CompressionLosslessJpeg);
    EXPECT_EQ(GetDatasetImageSizePair(copy), std::make_pair(qm::test::kMarkerWidth, qm::test::kMarkerHeight));
    EXPECT_TRUE(IsDatasetImageLandscape(copy));
    // A source without pixels is refused with a message of its own, before any index is
    // considered.
    EXPECT_FALSE(CopyFrameToDataset(NewImageDataset(), copy, 0, kExplicitVrLittleEndianUid, FALSE));
    EXPECT_EQ(OSPLastError, "The DICOM Dataset did not contain any images");
}

}  // namespace
