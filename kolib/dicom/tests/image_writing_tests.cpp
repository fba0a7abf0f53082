// Writing pixel data: new pixel data for a bitmap, frames stored by SetFrame,
// and re-encoding into another transfer syntax with its lossy marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ko/DicomImage.h"
#include "image_support.h"

namespace image_writing_tests {

using namespace image_test;
using Ko::Dicom::Dataset;
using Ko::Dicom::Image;

std::string Text(const Dataset& dataset, uint32_t tag, UINT index = 0)
{
    const Ko::String value = dataset.GetElement(tag).GetString(index);
    return value.Get() ? std::string(value.Get()->data, value.Get()->length) : std::string("<none>");
}

// Counts the fragments of Pixel Data, not its frames: the native dataset from FourFrames has one
// fragment for four frames, and four once it is re-encoded.
UINT Fragments(const Dataset& dataset) { return dataset.GetElement(0x7FE00010).GetCount(); }

// Returns a copy, so bytes taken before SetFrame or SetTransferSyntax can still be compared after
// the fragment is replaced. A failed read and an empty fragment both give an empty vector.
std::vector<uint8_t> Fragment(const Dataset& dataset, UINT index)
{
    const uint8_t* data = nullptr;
    UINT length = 0;
    if (!dataset.GetElement(0x7FE00010).GetFragment(index, data, length) || !data)
        return {};
    return std::vector<uint8_t>(data, data + length);
}

// Rows are handed over packed, without padding. The check is an EXPECT because a gtest ASSERT
// cannot be used in a function that returns a value.
Ko::Bitmap Bitmap(UINT width, UINT height, Ko::PixelFormat format, const std::vector<uint8_t>& pixels)
{
    Ko::Bitmap bitmap;
    EXPECT_EQ(Ko_CreateBitmapFromMemory(width, height, format, 96, 96, pixels.data(),
                                        static_cast<UINT>(pixels.size()), bitmap.ReleaseAndGetAddressOf()),
              S_OK);
    return bitmap;
}

// The cast keeps the low eight bits, so values wrap: with step 3, index 85 gives 255 and index 86
// gives 258, stored as 2. An odd step repeats only after 256 bytes.
std::vector<uint8_t> Ramp(size_t count, int step = 1)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * step);
    return bytes;
}

// Takes the byte count from the pixel format: the low byte is the bits per channel and bits 12 to
// 15 are the channel count. A 16 x 8 frame with one 8-bit channel gives 16 * 8 * 1 * 1 = 128
// bytes. It reads the rows as one packed block, so it fits only frames without row padding.
std::vector<uint8_t> PixelsOf(const Ko::Bitmap& frame)
{
    const size_t size = size_t{frame.GetWidth()} * frame.GetHeight() * ((frame.GetPixelFormat() & 0xFF) / 8) *
                        ((frame.GetPixelFormat() >> 12) & 0xF);
    return std::vector<uint8_t>(frame.GetPixels(), frame.GetPixels() + size);
}

// Goes through the raw interface call so that the result code is checked, and prints the library's
// last error detail when it is not S_OK. Tests that expect a refusal call CreateImage themselves.
Image Created(const Dataset& dataset, UINT width, UINT height, Ko::PixelFormat format)
{
    Image image;
    EXPECT_EQ(dataset->CreateImage(static_cast<INT>(width), static_cast<INT>(height), format, 96, 96,
                                   image.ReleaseAndGetAddressOf()),
              S_OK)
        << LastError().detail;
    return image;
}

// A native grey image of four 16 x 8 frames in one fragment.
Dataset FourFrames()
{
    Dataset d = GreyDataset(16, 8, 8);
    // Explicit VR Little Endian marks the pixel data as native, which is what lets four frames
    // share one fragment.
    SetText(d, 0x00020010, {"1.2.840.10008.1.2.1"}, 0x4955);
    // 4 * 16 * 8 = 512 bytes, so frame n starts at byte 128 * n. Several tests below rely on these
    // offsets.
    SetFragments(d, {Ramp(4 * 16 * 8, 3)});
    SetText(d, 0x00280008, {"4"});
    return d;
}

TEST(ImageWriting, CreateImageWritesThePixelAttributesAndSetFrameConverts)
{
    Dataset d;
    const Image image = Created(d, 4, 2, Ko::Gray16);
    EXPECT_EQ(Text(d, 0x00280010), "2");
    EXPECT_EQ(Text(d, 0x00280011), "4");
    EXPECT_EQ(Text(d, 0x00280004), "MONOCHROME2");
    EXPECT_EQ(Text(d, 0x00280002), "1");
    EXPECT_EQ(Text(d, 0x00280100), "16");
    EXPECT_EQ(Text(d, 0x00280101), "16");
    EXPECT_EQ(Text(d, 0x00280102), "15");
    EXPECT_EQ(Text(d, 0x00280103), "0");
    EXPECT_EQ(Text(d, 0x20500020), "IDENTITY");
    // The pixel spacing follows from the 96 dpi given to CreateImage: 25.4 mm / 96 = 0.264583...,
    // cut to the 16 characters a DS value may have.
    EXPECT_EQ(Text(d, 0x00181164, 0), "0.26458333333333");
    EXPECT_EQ(Text(d, 0x00181164, 1), "0.26458333333333");
    // The dataset named no transfer syntax, so CreateImage wrote Explicit VR Little Endian itself.
    EXPECT_EQ(Text(d, 0x00020010), "1.2.840.10008.1.2.1");
    // Number of Frames is left out while there is a single frame; SetFrame adds it once the image
    // grows.
    EXPECT_FALSE(d.Contains(0x00280008));

    ASSERT_TRUE(image.SetFrame(0, Bitmap(4, 2, Ko::Gray8, {0, 255, 1, 2, 3, 4, 5, 6})));
    const std::vector<uint8_t> stored = Fragment(d, 0);
    // 4 * 2 samples of two bytes each: the 8-bit bitmap was converted to the 16-bit format the
    // image was created with.
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_EQ(stored[2] | stored[3] << 8, 65535);  // 255 widened to the full 16-bit range
    // A second image bound to the same dataset has to work from the attributes and bytes just
    // written, so it shows that they agree with each other.
    const Image bound(d);
    ASSERT_TRUE(bound.Get());
    EXPECT_EQ(bound.GetPixelFormat(), Ko::Gray16);
}

TEST(ImageWriting, UnusableFormatLeavesTheDatasetAsItWas)
{
    Dataset d = GreyDataset(2, 2, 8);
    SetFragments(d, {{1, 2, 3, 4}});
    const UINT count = d.GetCount();
    Ko::Handle<Ko::Dicom::IImage> image;
    // Called directly because Created expects S_OK.
    EXPECT_EQ(d->CreateImage(2, 2, Ko::Gray32Float, 96, 96, image.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_EQ(LastError().code, 21);
    EXPECT_EQ(LastError().detail, "Invalid image format");
    // The element count, the old pixel bytes and the still absent transfer syntax together show
    // that the format is refused before anything is written.
    EXPECT_EQ(d.GetCount(), count);
    EXPECT_EQ(Fragment(d, 0), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_FALSE(d.Contains(0x00020010));
}

// Native and RLE data hold what the raw encoder stores: colour as three
// samples, whatever the bitmap had.
TEST(ImageWriting, AlphaColourIsStoredAsTheEncoderStoresIt)
{
    for (const char* uid : {"1.2.840.10008.1.2.1", "1.2.840.10008.1.2.5"}) {
        SCOPED_TRACE(uid);
        Dataset d;
        // The syntax is set before CreateImage, so the image is created for the encoding under
        // test and not for the default one.
        SetText(d, 0x00020010, {uid}, 0x4955);
        const Image image = Created(d, 2, 1, Ko::Bgra32);
        EXPECT_EQ(Text(d, 0x00280004), "RGB");
        EXPECT_EQ(Text(d, 0x00280002), "3");
        EXPECT_EQ(Text(d, 0x00280103), "0");  // Type 1 for colour too
        ASSERT_TRUE(image.SetFrame(0, Bitmap(2, 1, Ko::Bgra32, {10, 20, 30, 255, 40, 50, 60, 255})));
        const Image bound(d);
        ASSERT_TRUE(bound.Get()) << LastError().detail;
        const Ko::Bitmap frame = bound.GetFrame(0);
        ASSERT_TRUE(frame.Get()) << LastError().detail;
        EXPECT_EQ(frame.GetPixelFormat(), Ko::Rgb24);
        // The bitmap holds blue, green, red, alpha, so the pixel 10, 20, 30, 255 is stored as 30,
        // 20, 10 and its alpha byte is dropped.
        EXPECT_EQ(PixelsOf(frame), (std::vector<uint8_t>{30, 20, 10, 60, 50, 40}));
    }
}

TEST(ImageWriting, SetFrameBeyondTheEndGrowsTheFragmentsAndCountsFrames)
{
    Dataset d;
    SetText(d, 0x00020010, {"1.2.840.10008.1.2.5"}, 0x4955);
    const Image image = Created(d, 4, 4, Ko::Gray8);
    ASSERT_TRUE(image.SetFrame(0, Bitmap(4, 4, Ko::Gray8, Ramp(16))));
    EXPECT_FALSE(d.Contains(0x00280008));
    // Frame 1 is skipped on purpose. The fragment list grows to three, the one in the middle stays
    // empty, and Number of Frames counts it as well.
    ASSERT_TRUE(image.SetFrame(2, Bitmap(4, 4, Ko::Gray8, Ramp(16, 5))));
    EXPECT_EQ(Fragments(d), 3u);
    EXPECT_TRUE(Fragment(d, 1).empty());
    EXPECT_EQ(Text(d, 0x00280008), "3");
    const Image bound(d);
    ASSERT_TRUE(bound.Get());
    EXPECT_EQ(PixelsOf(bound.GetFrame(2)), Ramp(16, 5));
}

TEST(ImageWriting, SetFrameRefusesForeignBitmapsAndWrongNativeSizes)
{
    Dataset d = FourFrames();
    const Image image(d);
    ASSERT_TRUE(image.Get());
    EXPECT_EQ(image->SetFrame(0, nullptr), E_INVALIDARG);
    // A frame of another size cannot replace one of the frames back to back.
    const std::vector<uint8_t> before = Fragment(d, 0);
    // 8 * 8 = 64 bytes do not fit the 128-byte place of a frame. Storing them would shift or
    // corrupt the frames that follow, so the fragment must stay byte for byte the same.
    EXPECT_EQ(image->SetFrame(1, Bitmap(8, 8, Ko::Gray8, Ramp(64)).Get()), E_FAIL);
    EXPECT_EQ(LastError().detail, "Invalid frame size");
    EXPECT_EQ(Fragment(d, 0), before);
    // A frame of the right size lands in place.
    ASSERT_TRUE(image.SetFrame(1, Bitmap(16, 8, Ko::Gray8, std::vector<uint8_t>(128, 9)))) << LastError().detail;
    // Frame 1 covers bytes 128 to 255. Byte 0 belongs to frame 0 and byte 256 to frame 2, so the
    // checks below look on both sides of the replaced range.
    const std::vector<uint8_t> after = Fragment(d, 0);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after[128], 9);
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[256], before[256]);
}

TEST(ImageWriting, LossyRatioFollowsEachStoredFrame)
{
    Dataset d;
    SetText(d, 0x00020010, {"1.2.840.10008.1.2.4.50"}, 0x4955);
    const Image image = Created(d, 64, 64, Ko::Gray8);
    // The ratio element is already there after CreateImage, before a frame is stored; SetFrame
    // then gives it the real value.
    ASSERT_TRUE(d.Contains(0x00282112));
    ASSERT_TRUE(image.SetFrame(0, Bitmap(64, 64, Ko::Gray8, Ramp(64 * 64, 7))));
    // 64 * 64 = 4096 native bytes against the bytes stored. A fragment of 1000 bytes would give
    // 4.096, written as "4.1".
    const double ratio = 4096.0 / static_cast<double>(Fragment(d, 0).size());
    char expected[32];
    std::snprintf(expected, sizeof expected, "%.1f", ratio);
    EXPECT_EQ(Text(d, 0x00282112), expected);
}

TEST(ImageWriting, ToJpegBaselineMarksLossyAndLosslessJpegKeepsTheMark)
{
    Dataset d = FourFrames();
    const Image image(d);
    ASSERT_TRUE(image.SetTransferSyntax("1.2.840.10008.1.2.4.50")) << LastError().detail;
    // The single native fragment becomes one fragment for each frame.
    EXPECT_EQ(Fragments(d), 4u);
    // FF D8 is the start-of-image marker that opens a JPEG stream.
    EXPECT_EQ(Fragment(d, 0)[0], 0xFF);
    EXPECT_EQ(Fragment(d, 0)[1], 0xD8);
    EXPECT_EQ(Text(d, 0x00020010), "1.2.840.10008.1.2.4.50");
    EXPECT_EQ(Text(d, 0x00282110), "01");
    EXPECT_EQ(Text(d, 0x00282114), "ISO_10918_1");
    // The ratio of the re-encoding: all frames' bytes against the fragments'.
    size_t encoded = 0;
    for (UINT i = 0; i < 4; ++i)
        encoded += Fragment(d, i).size();
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.1f", 4.0 * 16 * 8 / static_cast<double>(encoded));
    EXPECT_EQ(Text(d, 0x00282112), ratio);
    EXPECT_EQ(image.GetFrameCount(), 4u);
    ASSERT_TRUE(image.GetFrame(3).Get());

    // Another coding process of the same codec is re-encoded, and data that
    // were lossy once stay marked so.
    const std::vector<uint8_t> baseline = Fragment(d, 0);
    // This UID is lossless JPEG. The changed bytes checked next show that the frames were coded
    // again and not just given another UID.
    ASSERT_TRUE(image.SetTransferSyntax("1.2.840.10008.1.2.4.70")) << LastError().detail;
    EXPECT_NE(Fragment(d, 0), baseline);
    EXPECT_EQ(Text(d, 0x00020010), "1.2.840.10008.1.2.4.70");
    EXPECT_EQ(Text(d, 0x00282110), "01");
    EXPECT_EQ(Text(d, 0x00282114), "ISO_10918_1");
    const Image bound(d);
    ASSERT_TRUE(bound.Get());
    // Lossless from here on: the decoded baseline pixels survive exactly.
    EXPECT_EQ(PixelsOf(bound.GetFrame(2)), PixelsOf(image.GetFrame(2)));
}

// The mark follows what the pixels went through, not the name of the
// syntax: a reversible coding writes or keeps "00" (JPEG 2000 under either
// UID, as this encoder is reversible), a lossy one "01" with its method and
// ratio, and a present "01" is never taken back.
TEST(ImageWriting, LossyMarkSaysWhatThePixelsWentThrough)
{
    struct Case {
        const char* name;
        const char* before;  // (0028,2110) before, or empty for none
        const char* target;
        const char* mark;
        // An empty string means that no method is expected in the dataset.
        const char* method;
        // Whether a ratio is expected to be present; its value is not compared here.
        bool ratio;
    };
    const Case cases[] = {
        {"j2k", "", "1.2.840.10008.1.2.4.91", "00", "", false},
        {"j2k lossless", "", "1.2.840.10008.1.2.4.90", "00", "", false},
        {"j2k kept", "00", "1.2.840.10008.1.2.4.91", "00", "", false},
        {"j2k once lossy", "01", "1.2.840.10008.1.2.4.91", "01", "ISO_10918_1", true},
        {"jpeg lossless", "", "1.2.840.10008.1.2.4.70", "00", "", false},
        {"jpeg lossless once lossy", "01", "1.2.840.10008.1.2.4.70", "01", "ISO_10918_1", true},
        {"rle", "", "1.2.840.10008.1.2.5", "00", "", false},
        {"jpeg-ls lossless", "", "1.2.840.10008.1.2.4.80", "00", "", false},
        {"baseline", "", "1.2.840.10008.1.2.4.50", "01", "ISO_10918_1", true},
        {"near lossless", "00", "1.2.840.10008.1.2.4.81", "01", "ISO_14495_1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dataset d = FourFrames();
        const std::vector<uint8_t> pixels = Fragment(d, 0);
        // Tests the first character, so an empty string leaves the mark out of the dataset
        // altogether.
        if (*c.before)
            SetText(d, 0x00282110, {c.before}, 0x5343);
        // Data that were lossy before also carry a method and a ratio. For these rows the
        // reversible coding must keep both, which is why their expected method is the JPEG one
        // even when the target is JPEG 2000.
        if (std::string(c.before) == "01") {
            SetText(d, 0x00282114, {"ISO_10918_1"}, 0x5343);
            SetText(d, 0x00282112, {"9.5"}, 0x5344);
        }
        const Image image(d);
        ASSERT_TRUE(image.SetTransferSyntax(c.target)) << LastError().detail;
        EXPECT_EQ(Text(d, 0x00020010), c.target);
        EXPECT_EQ(Text(d, 0x00282110), c.mark);
        EXPECT_EQ(Text(d, 0x00282114), *c.method ? c.method : "<none>");
        EXPECT_EQ(d.Contains(0x00282112), c.ratio);
        if (c.ratio) {
            // A reversible coding must not add a ratio of its own behind the earlier 9.5, and a
            // first lossy coding adds just one.
            EXPECT_EQ(d.GetElement(0x00282112).GetCount(), 1u);
        }
        // Rows that end in "01" are not compared with the source, since a lossy coding may change
        // the pixels.
        if (std::string(c.mark) == "00") {
            // Reversible: the frames decode to the very pixels stored.
            const Image bound(d);
            ASSERT_TRUE(bound.Get());
            std::vector<uint8_t> decoded;
            for (UINT i = 0; i < 4; ++i) {
                const std::vector<uint8_t> frame = PixelsOf(bound.GetFrame(i));
                decoded.insert(decoded.end(), frame.begin(), frame.end());
            }
            EXPECT_EQ(decoded, pixels);
        }
    }
}

TEST(ImageWriting, NearLosslessToLosslessJpegLsIsReencoded)
{
    Dataset d = FourFrames();
    const Image image(d);
    ASSERT_TRUE(image.SetTransferSyntax("1.2.840.10008.1.2.4.81")) << LastError().detail;
    EXPECT_EQ(Text(d, 0x00282114), "ISO_14495_1");
    const std::vector<uint8_t> near = Fragment(d, 0);
    ASSERT_TRUE(image.SetTransferSyntax("1.2.840.10008.1.2.4.80")) << LastError().detail;
    // Both syntaxes belong to JPEG-LS, yet the near-lossless stream may not simply be relabelled
    // as lossless: its bytes have to change.
    EXPECT_NE(Fragment(d, 0), near);
    // The lossless coding cannot bring back what the near-lossless one gave up, so the mark stays.
    EXPECT_EQ(Text(d, 0x00282110), "01");
}

TEST(ImageWriting, NativeToRleAndBackKeepsEveryFrame)
{
    Dataset d = FourFrames();
    const std::vector<uint8_t> pixels = Fragment(d, 0);
    const Image image(d);
    ASSERT_TRUE(image.SetTransferSyntax("1.2.840.10008.1.2.5")) << LastError().detail;
    EXPECT_EQ(Fragments(d), 4u);
    EXPECT_EQ(Text(d, 0x00282110), "00");  // coded reversibly, and said so
    ASSERT_TRUE(image.SetTransferSyntax("1.2.840.10008.1.2")) << LastError().detail;
    std::vector<uint8_t> back;
    // Joins however many fragments the native data has, so the test compares the bytes in order
    // and does not depend on how they are divided.
    for (UINT i = 0; i < Fragments(d); ++i) {
        const std::vector<uint8_t> frame = Fragment(d, i);
        back.insert(back.end(), frame.begin(), frame.end());
    }
    EXPECT_EQ(back, pixels);
    const Image bound(d);
    ASSERT_TRUE(bound.Get());
    EXPECT_EQ(bound.GetFrameCount(), 4u);
    // Frame 3 starts at byte 3 * 128 = 384 and runs to the end.
    EXPECT_EQ(PixelsOf(bound.GetFrame(3)), std::vector<uint8_t>(pixels.begin() + 384, pixels.end()));
}

TEST(ImageWriting, RefusedSyntaxChangesNothing)
{
    Dataset d = FourFrames();
    const Image image(d);
    // One registered UID (MPEG-2 video), one made-up UID and a null string are refused with the
    // same code. The raw call is used to see that code.
    EXPECT_EQ(image->SetTransferSyntax(Ko::String("1.2.840.10008.1.2.4.100").Get()), E_INVALIDARG);
    EXPECT_EQ(image->SetTransferSyntax(Ko::String("1.2.3").Get()), E_INVALIDARG);
    EXPECT_EQ(image->SetTransferSyntax(nullptr), E_INVALIDARG);
    EXPECT_EQ(Text(d, 0x00020010), "1.2.840.10008.1.2.1");
    // Still the one native fragment, so no frame was split off before the refusal.
    EXPECT_EQ(Fragments(d), 1u);
}

// A frame that cannot be decoded stops the re-encoding before anything is
// replaced: no mix of two encodings, and the image still reads.
TEST(ImageWriting, FailedReencodingLeavesFragmentsSyntaxAndCodecs)
{
    Dataset d = FourFrames();
    const Image image(d);
    ASSERT_TRUE(image.SetTransferSyntax("1.2.840.10008.1.2.5"));
    const Ko::Dicom::Element pixels = d.GetElement(0x7FE00010);
    // An RLE frame opens with a header of 64 bytes, so these eight bytes cannot be decoded.
    const uint8_t broken[8] = {9, 0, 0, 0, 0, 0, 0, 0};
    // Frame 2 is broken so that frames 0 and 1 decode first. Replacing fragments one by one would
    // already have changed fragment 0 when the failure shows up.
    ASSERT_TRUE(pixels.SetFragment(2, broken, 8));
    const std::vector<uint8_t> first = Fragment(d, 0);
    EXPECT_EQ(image->SetTransferSyntax(Ko::String("1.2.840.10008.1.2.4.80").Get()), E_INVALIDARG);
    EXPECT_EQ(Text(d, 0x00020010), "1.2.840.10008.1.2.5");
    EXPECT_EQ(Fragment(d, 0), first);
    EXPECT_EQ(Fragments(d), 4u);
    // Decoding frame 0 again shows that the image still uses the RLE codec that its fragments
    // need.
    EXPECT_TRUE(image.GetFrame(0).Get());
}

TEST(ImageWriting, ColourFromJpegIsLabelledRgbOnceReencoded)
{
    Dataset d = GreyDataset(8, 8, 8, 8, false, "RGB");
    SetUnsigned(d, 0x00280002, 3);
    // Planar Configuration 0: the three samples of a pixel lie side by side, 8 * 8 * 3 = 192 bytes
    // in all.
    SetUnsigned(d, 0x00280006, 0);
    SetText(d, 0x00020010, {"1.2.840.10008.1.2.1"}, 0x4955);
    SetFragments(d, {Ramp(8 * 8 * 3, 11)});
    const Image image(d);
    ASSERT_TRUE(image.SetTransferSyntax("1.2.840.10008.1.2.4.50")) << LastError().detail;
    // How a JPEG writer labels colour it stores as YCbCr.
    SetText(d, 0x00280004, {"YBR_FULL_422"}, 0x5343);
    // Bound after the label was changed, so that this image starts from the YCbCr label.
    const Image jpeg(d);
    ASSERT_TRUE(jpeg.Get());
    ASSERT_TRUE(jpeg.SetTransferSyntax("1.2.840.10008.1.2.5")) << LastError().detail;
    // Decoding the JPEG yields RGB samples and RLE stores them as they are, so keeping the old
    // label would make readers convert the colours a second time.
    EXPECT_EQ(Text(d, 0x00280004), "RGB");
    // RLE codes each colour plane on its own, hence the change from 0 to 1.
    EXPECT_EQ(Text(d, 0x00280006), "1");
}

}  // namespace image_writing_tests
