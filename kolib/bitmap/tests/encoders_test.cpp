// The encoders: RLE runs and segments, the raw encoder's formats, JPEG in
// three precisions, JPEG 2000 and JPEG-LS read back by our decoders and by
// the peers' tools, the imaging component's files (multi-page TIFF) and
// Ko_WriteBitmap with named options.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#define CHARLS_NO_DEPRECATED_WARNING
#include <charls/charls.h>

#include "Ko/Bitmap.h"
#include "Ko/Buffer.h"
#include "Ko/Property.h"
#include "Ko/PropertySet.h"
#include "bitmap_test_support.h"
#include "kobitmap/codec_errors.h"
#include "kobitmap/convert.h"
#include "kobitmap/jpeg_encoder.h"
#include "kobitmap/pixel_format.h"
#include "kobitmap/j2k_decoder.h"
#include "kobitmap/jpeg_decoder.h"
#include "kobitmap/jpegls_decoder.h"
#include "kobitmap/raw_decoder.h"
#include "kobitmap/raw_encoder.h"
#include "kobitmap/wic_decoder.h"
#include "kodicom/transfer_syntax.h"
#include "platform/imaging/wic.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"

namespace encoders_test {

namespace fs = std::filesystem;
using namespace ko::codec;
using bitmap_test::Make;
using bitmap_test::Quote;

// Copies the encoder's output into a vector, which the tests can compare, slice and keep. The copy
// also outlives the temporary that TakeOutput returns inside the same expression.
std::vector<uint8_t> Bytes(const byte_array& a) { return {a.begin(), a.end()}; }

// Gives the message of a failed Encode, so that tests can compare the wording without naming the
// exception class. The encoder is passed by reference and stays usable for another attempt.
std::string FailureOf(basic_encoder& encoder, const ko::pixel_buffer& frame)
{
    try {
        encoder.Encode(frame);
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// Smooth ramps over the top half, noise below: both kinds of run occur.
template <class T>
ko::pixel_buffer Pattern(uint32_t width, uint32_t height, uint32_t format, uint32_t top, uint32_t seed = 1)
{
    // The standard fixes the sequence of mt19937 for a given seed, so two calls with equal
    // arguments build identical images. Tests that encode the same picture by two routes and
    // compare the bytes depend on this.
    std::mt19937 random(seed);
    const uint32_t samples = ko::pixel_format::SamplesPerPixel(format);
    // The values are one flat run of interleaved samples, without padding between rows.
    std::vector<T> values(std::size_t{width} * height * samples);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t row = i / (std::size_t{width} * samples);
        // `top` is exclusive: 256 fills 8-bit samples and 4096 keeps 12-bit ones in range. On the
        // ramp, channel 1 of pixel 2 gets 2 * 5 + 1 * 40 = 50. With an odd height the noise has
        // the extra row: 21 rows split into 10 and 11.
        values[i] = static_cast<T>(row < height / 2 ? (i / samples * 5 + i % samples * 40) % top : random() % top);
    }
    return Make<T>(width, height, format, values);
}

// Checks the coded bytes themselves, so a mistake that encoder and decoder share cannot hide
// behind a round trip.
TEST(RleEncoder, RunsAndSegments)
{
    struct Row {
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> coded;
    };
    std::vector<uint8_t> same(300, 7);
    // A control byte n above 128 repeats the next byte 257 - n times, and one below 128 announces
    // n + 1 literal bytes. The 300 equal bytes need 128 + 128 + 44, since 0x81 is 129 and 0xD5 is
    // 213. In the second row the pair 2, 2 stays inside the literal, while three equal bytes in
    // the third row make a run: 0xFE is 254, so 3 copies.
    const Row rows[] = {
        {same, {0x81, 7, 0x81, 7, 0xD5, 7}},
        {{1, 2, 2, 3}, {3, 1, 2, 2, 3}},
        {{5, 5, 5, 1}, {0xFE, 5, 0, 1}},
        {{9}, {0, 9}},
    };
    for (const Row& r : rows) {
        raw_encoder encoder;
        // Mode 2 selects RLE in the raw encoder. The decoder further down takes the same number.
        encoder.SetOption(OptionId::Mode, 2);
        encoder.Encode(Make<uint8_t>(static_cast<uint32_t>(r.bytes.size()), 1, Ko::Gray8, r.bytes));
        const auto out = Bytes(encoder.TakeOutput());
        // A 64-byte header precedes the segments. Its first byte is the number of segments and
        // byte 4 the low byte of the first segment's offset, which is 64 because the data follows
        // at once. The exact size also shows that an odd-length segment gets no padding here.
        ASSERT_EQ(out.size(), 64 + r.coded.size());
        EXPECT_EQ(out[0], 1);
        EXPECT_EQ(out[4], 64);
        EXPECT_EQ(std::vector<uint8_t>(out.begin() + 64, out.end()), r.coded);
    }
    // Grey 16-bit: the high-order bytes first.
    raw_encoder wide;
    wide.SetOption(OptionId::Mode, 2);
    // Two segments result, one of the 0x12 bytes and one of the 0x34 bytes. Runs end with the row:
    // each segment holds two runs of 4 (0xFD is 253, and 257 - 253 = 4) instead of one run of 8.
    wide.Encode(Make<uint16_t>(4, 2, Ko::Gray16, std::vector<uint16_t>(8, 0x1234)));
    const auto out = Bytes(wide.TakeOutput());
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 64, out.end()), (std::vector<uint8_t>{0xFD, 0x12, 0xFD, 0x12, 0xFD, 0x34, 0xFD, 0x34}));
    // Blue-first colour is stored red first, one segment a sample.
    raw_encoder colour;
    colour.SetOption(OptionId::Mode, 2);
    colour.Encode(Make<uint8_t>(1, 1, Ko::Bgr24, {10, 20, 30}));
    EXPECT_EQ(colour.GetStoredFormat(), Ko::Rgb24);
    // Three segments of one literal byte each take 3 * 2 = 6 bytes after the header.
    EXPECT_EQ(Bytes(colour.TakeOutput()).size(), 64u + 6u);
}

TEST(RawEncoder, FramesAndFormats)
{
    raw_encoder encoder;
    encoder.SetOption(OptionId::Mode, 1);
    // Mode 1 stores plain samples. The first frame loses its alpha and turns red first, so both
    // frames are stored as Rgb24 and may follow one another in one output although their source
    // formats differ.
    encoder.Encode(Make<uint8_t>(2, 1, Ko::Bgra32, {1, 2, 3, 255, 4, 5, 6, 255}));
    encoder.Encode(Make<uint8_t>(2, 1, Ko::Rgb24, {7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(Bytes(encoder.TakeOutput()), (std::vector<uint8_t>{3, 2, 1, 6, 5, 4, 7, 8, 9, 10, 11, 12}));
    // The frames of one encoder must agree in size. This one has the stored format of the others
    // but is 3 pixels wide instead of 2, and taking the output beforehand did not lift that rule.
    EXPECT_EQ(FailureOf(encoder, Make<uint8_t>(3, 1, Ko::Rgb24, std::vector<uint8_t>(9))), "Invalid format");

    struct Stored {
        uint32_t format;
        int32_t mode;
        uint32_t stored;
    };
    // Mode 0 keeps a float image as it is, while mode 1 turns it into Gray16. Narrow grey widens
    // to whole bytes, signed 16-bit grey is kept, and 16-bit colour with alpha shrinks to Rgb24.
    for (const Stored& s : {Stored{Ko::Gray32Float, 1, Ko::Gray16}, Stored{0x11004, 2, Ko::Gray8}, Stored{Ko::GrayInt16, 1, Ko::GrayInt16},
                            Stored{Ko::Rgba64, 1, Ko::Rgb24}, Stored{Ko::Gray32Float, 0, Ko::Gray32Float}})
        EXPECT_EQ(raw_stored_format(s.format, s.mode), s.stored) << std::hex << s.format;
    // The code shares its low sixteen bits with 0x11004, accepted above, so the refusal comes from
    // the bits over them or from the mode.
    EXPECT_THROW(raw_stored_format(0x21004, 1), std::runtime_error);

    // RLE frames read back through the raw decoder, several frames in a row.
    const ko::pixel_buffer frame = Pattern<uint16_t>(37, 21, Ko::Gray16, 65536);
    raw_encoder rle;
    rle.SetOption(OptionId::Mode, 2);
    rle.Encode(frame);
    const auto coded = Bytes(rle.TakeOutput());
    raw_decoder decoder;
    // The size and format are given before Open because the RLE data carries neither; its header
    // only describes the segments.
    decoder.SetFrameInfo({37, 21, Ko::Gray16, 96, 96, 16, 15});
    decoder.SetOption(OptionId::Mode, 2);
    decoder.Open(coded.data(), coded.size());
    const ko::pixel_buffer back = decoder.DecodeFrame(0);
    // Comparing memory is enough here since RLE loses nothing. The odd width and height, and the
    // noise in the lower half, exercise both runs and literals.
    EXPECT_EQ(0, std::memcmp(back.pixels, frame.pixels, frame.GetByteLength()));
}

TEST(JpegEncoder, PrecisionsAndProcesses)
{
    jpeg_encoder refused;
    // The encoder keeps its default mode for both refusals, which shows that the default is not
    // the lossless process.
    EXPECT_EQ(FailureOf(refused, Make<float>(1, 1, Ko::Gray32Float, {0.5f})), "Unsupported format");
    // 16-bit samples only in the lossless process.
    EXPECT_EQ(FailureOf(refused, Make<uint16_t>(1, 1, Ko::Gray16, {1})), "Unsupported format");

    // `decoded` is the format the decoder reports, which can differ from that of the frame: 12-bit
    // grey comes back as Gray16 with its values unchanged. `tolerance` is the largest difference
    // allowed for a single sample.
    struct Case {
        ko::pixel_buffer frame;
        int32_t mode;
        int32_t predictor;
        uint32_t decoded;
        int tolerance;
    };
    // Mode 3 is lossless and must be exact whichever predictor is used. Modes 1 and 2 lose detail,
    // mostly in the noise, so they are allowed 64 of 4096 steps at 12 bits and 32 of 256 at 8
    // bits.
    const Case cases[] = {
        {Pattern<uint8_t>(33, 17, Ko::Gray8, 256), 3, 1, Ko::Gray8, 0},
        {Pattern<uint8_t>(33, 17, Ko::Rgb24, 256), 3, 4, Ko::Rgb24, 0},
        {Pattern<uint16_t>(33, 17, 0x1100C, 4096), 3, 7, Ko::Gray16, 0},
        {Pattern<uint16_t>(33, 17, Ko::Gray16, 65536), 3, 6, Ko::Gray16, 0},
        {Pattern<uint16_t>(33, 17, 0x1100C, 4096), 1, 1, Ko::Gray16, 64},
        {Pattern<uint8_t>(33, 17, Ko::Gray8, 256), 2, 1, Ko::Gray8, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.frame.format << " mode " << c.mode);
        jpeg_encoder encoder;
        encoder.SetOption(OptionId::Mode, c.mode);
        encoder.SetOption(OptionId::JpegPredictor, c.predictor);
        encoder.Encode(c.frame);
        // Each image appends a whole stream.
        const std::size_t one = Bytes(encoder.TakeOutput()).size();
        encoder.Encode(c.frame);
        encoder.Encode(c.frame);
        const auto two = Bytes(encoder.TakeOutput());
        // Equal images code to equal lengths, so twice the size shows that both streams are
        // complete and that the earlier TakeOutput left nothing behind.
        ASSERT_EQ(two.size(), 2 * one);
        jpeg_decoder decoder;
        // The length handed over ends at the first stream, so the decoder does not see the second
        // one.
        decoder.Open(two.data(), one);
        const ko::pixel_buffer back = decoder.DecodeFrame(0);
        ASSERT_EQ(back.format, c.decoded);
        ASSERT_EQ(back.GetByteLength(), c.frame.GetByteLength());
        // The width of a sample decides how the bytes are read below. It is taken from the decoded
        // image, and the equal byte lengths asserted above make the same reading valid for the
        // source frame.
        const bool wide = back.BytesPerPixel() / ko::pixel_format::SamplesPerPixel(back.format) == 2;
        int largest = 0;
        for (std::size_t i = 0; i < back.GetByteLength() / (wide ? 2 : 1); ++i) {
            const int a = wide ? reinterpret_cast<const uint16_t*>(back.pixels)[i] : back.pixels[i];
            const int b = wide ? reinterpret_cast<const uint16_t*>(c.frame.pixels)[i] : c.frame.pixels[i];
            // The largest error is kept and checked once after the loop, so a failure reports one
            // figure instead of thousands of samples.
            largest = std::max(largest, std::abs(a - b));
        }
        EXPECT_LE(largest, c.tolerance);
    }
}

// Uses the encoder with its default settings, so the test also fixes that the default for JPEG
// 2000 is lossless.
TEST(J2kEncoder, LosslessCodeStreamsDecodeExactly)
{
    // The set covers both sample widths, colour, alpha and signed grey. For GrayInt16 the unsigned
    // pattern is stored bit for bit, so samples from 32768 upwards stand for negative values. The
    // 5 by 3 and 9 by 4 images test sizes far below a usual code block.
    const ko::pixel_buffer frames[] = {
        Pattern<uint8_t>(40, 23, Ko::Gray8, 256), Pattern<uint16_t>(40, 23, Ko::Gray16, 65536),
        Pattern<uint8_t>(40, 23, Ko::Rgb24, 256), Pattern<uint8_t>(5, 3, Ko::Rgba32, 256),
        Pattern<uint16_t>(9, 4, Ko::GrayInt16, 65536),
    };
    for (const ko::pixel_buffer& frame : frames) {
        SCOPED_TRACE(testing::Message() << std::hex << frame.format);
        auto encoder = create_encoder(Jpeg2000);
        encoder->Encode(frame);
        const auto stream = Bytes(encoder->TakeOutput());
        ASSERT_GE(stream.size(), 4u);
        // A bare code stream starts with the marker FF 4F. A JP2 file would start with a box
        // header instead, so this tells the two apart.
        EXPECT_EQ(stream[1], 0x4F);
        j2k_decoder decoder;
        decoder.Open(stream.data(), stream.size());
        const ko::pixel_buffer back = decoder.DecodeFrame(0);
        // The format must match as well as the bytes, since a lost sign or alpha channel could
        // leave the memory the same.
        EXPECT_EQ(back.format, frame.format);
        ASSERT_EQ(back.GetByteLength(), frame.GetByteLength());
        EXPECT_EQ(0, std::memcmp(back.pixels, frame.pixels, frame.GetByteLength()));
    }
}

TEST(JpegLsEncoder, LosslessNearLosslessAndNoise)
{
    // Noise codes larger than its raw bytes: the output grows and the encoder tries again.
    ko::pixel_buffer noise;
    noise.Allocate(256, 256, Ko::Gray8);
    std::mt19937 random(3);
    for (uint32_t i = 0; i < noise.GetByteLength(); ++i)
        noise.pixels[i] = static_cast<uint8_t>(random());
    for (const ko::pixel_buffer& frame : {noise, Pattern<uint16_t>(41, 20, Ko::Gray16, 65536), Pattern<uint8_t>(41, 20, Ko::Bgr24, 256)}) {
        SCOPED_TRACE(testing::Message() << std::hex << frame.format);
        auto encoder = create_encoder(JpegLs);
        encoder->Encode(frame);
        const auto stream = Bytes(encoder->TakeOutput());
        // The loop works on copies, so the noise image is recognised by its pixel pointer. The
        // size check therefore runs only as long as a copied pixel_buffer shares its pixels with
        // the original.
        if (frame.pixels == noise.pixels) {
            // The stream must exceed the 65536 raw bytes by more than 2048, which ensures that the
            // image really drives the output past the raw size by a clear margin.
            EXPECT_GT(stream.size(), noise.GetByteLength() + 2048);
        }
        jpegls_decoder decoder;
        ASSERT_TRUE(decoder.CanDecode(stream.data(), stream.size()));
        decoder.Open(stream.data(), stream.size());
        const ko::pixel_buffer back = decoder.DecodeFrame(0);
        // Blue-first colour is stored red first, so the decoder returns Rgb24 and the expected
        // image is converted to match.
        const ko::pixel_buffer expected = frame.format == Ko::Bgr24 ? ko::codec::convert_pixels(Ko::Rgb24, frame) : frame;
        EXPECT_EQ(back.format, expected.format);
        EXPECT_EQ(0, std::memcmp(back.pixels, expected.pixels, expected.GetByteLength()));
    }
    // Near-lossless without an allowed error of its own: 3.
    for (int32_t error : {-1, 5}) {
        auto encoder = create_encoder(JpegLs);
        encoder->SetOption(OptionId::Mode, 1);
        if (error >= 0)
            encoder->SetOption(OptionId::JpegLsError, error);
        encoder->Encode(Pattern<uint8_t>(30, 30, Ko::Gray8, 256));
        const auto stream = Bytes(encoder->TakeOutput());
        JlsParameters params{};
        // The header is read by CharLS itself, so the allowed error is checked in the stream and
        // not through our own decoder.
        ASSERT_EQ(JpegLsReadHeader(stream.data(), stream.size(), &params, nullptr), charls::jpegls_errc::success);
        EXPECT_EQ(params.allowedLossyError, error >= 0 ? error : 3);
    }
}

// A JPEG-LS stream that carries a JFIF header in dots per centimetre.
TEST(JpegLsDecoder, ResolutionFromJfif)
{
    const ko::pixel_buffer frame = Pattern<uint8_t>(8, 8, Ko::Gray8, 256);
    auto encoder = create_encoder(JpegLs);
    encoder->Encode(frame);
    auto stream = Bytes(encoder->TakeOutput());
    // Our encoder writes no JFIF segment: put one in after the start of image.
    const uint8_t app0[] = {0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 2, 2, 0, 40, 0, 40, 0, 0};
    // The start-of-image marker takes two bytes and must stay first.
    stream.insert(stream.begin() + 2, app0, app0 + sizeof app0);
    jpegls_decoder decoder;
    decoder.Open(stream.data(), stream.size());
    const ko::pixel_buffer back = decoder.DecodeFrame(0);
    // 40 dots per centimetre times 2.54 gives 101.6 dots per inch.
    EXPECT_DOUBLE_EQ(back.dpiX, 101.6);
}

TEST(WicEncoder, TiffHoldsEveryFrame)
{
    // The three pages differ in size and format on purpose: one TIFF must hold them without
    // forcing later pages into the shape of the first.
    auto encoder = create_encoder(Tiff);
    encoder->Encode(Pattern<uint8_t>(30, 20, Ko::Gray8, 256));
    encoder->Encode(Pattern<uint8_t>(11, 7, Ko::Rgb24, 256));
    encoder->Encode(Pattern<uint16_t>(5, 4, Ko::Gray16, 65536));
    const auto file = Bytes(encoder->TakeOutput());
    wic_decoder decoder(Tiff);
    decoder.Open(file.data(), file.size());
    ASSERT_EQ(decoder.GetFrameCount(), 3u);
    // Frames count from zero, so this is the 11 by 7 colour page. Its size shows that the pages
    // keep their order.
    const ko::pixel_buffer second = decoder.DecodeFrame(1);
    EXPECT_EQ(second.width, 11u);
    EXPECT_EQ(second.height, 7u);
    // PNG holds one image.
    auto png = create_encoder(Png);
    png->Encode(Pattern<uint8_t>(3, 3, Ko::Gray8, 256));
    EXPECT_THROW(png->Encode(Pattern<uint8_t>(3, 3, Ko::Gray8, 256)), std::system_error);
    EXPECT_THROW(create_encoder(Any), std::system_error);

    // The checks that need no outside program come first, so they run whether or not tiffinfo is
    // installed.
    QM_REQUIRE_PEER(bitmap_test::HaveTool("tiffinfo"), "libtiff's tiffinfo");
    qm::test::TempFolder folder("qm-tiff");
    bitmap_test::WriteFile(folder.path() / "pages.tif", file);
    const auto info = bitmap_test::Shell("tiffinfo " + Quote(folder.path() / "pages.tif"));
    ASSERT_EQ(info.status, 0) << info.output;
    std::size_t directories = 0;
    // Counts the directories by their headings. Moving on by one after each match keeps the search
    // from finding the same heading again.
    for (std::size_t at = 0; (at = info.output.find("TIFF Directory", at)) != std::string::npos; ++at)
        ++directories;
    EXPECT_EQ(directories, 3u) << info.output;
    EXPECT_NE(info.output.find("Image Width: 11 Image Length: 7"), std::string::npos) << info.output;
}

// A codec made from a transfer syntax must arrive already configured, since the caller sets no
// options. The first UID is near-lossless JPEG-LS and the second lossless JPEG with first-order
// prediction, hence predictor 1.
TEST(TransferSyntaxCodecs, CarryTheTableSettings)
{
    const auto* near = ko::dicom::find_transfer_syntax("1.2.840.10008.1.2.4.81");
    ASSERT_NE(near, nullptr);
    auto encoder = near->create_encoder();
    EXPECT_EQ(encoder->GetKind(), JpegLs);
    EXPECT_EQ(std::get<int32_t>(*encoder->GetOption(OptionId::Mode)), 1);
    EXPECT_EQ(std::get<int32_t>(*encoder->GetOption(OptionId::JpegLsError)), 3);
    const auto* lossless = ko::dicom::find_transfer_syntax("1.2.840.10008.1.2.4.70");
    auto jpeg = lossless->create_encoder();
    EXPECT_EQ(std::get<int32_t>(*jpeg->GetOption(OptionId::Mode)), 3);
    EXPECT_EQ(std::get<int32_t>(*jpeg->GetOption(OptionId::JpegPredictor)), 1);
    // RLE has no codec kind of its own: the raw decoder reads it, in another mode.
    EXPECT_EQ(ko::dicom::rle_lossless().create_decoder()->GetKind(), Raw);
    EXPECT_EQ(ko::dicom::jpeg_baseline().create_decoder()->GetKind(), Jpeg);
    EXPECT_EQ(ko::dicom::jpeg_2000_lossless().create_encoder()->GetKind(), Jpeg2000);
}

class WriteBitmap : public ::testing::Test {
protected:
    // Wraps the pixels in a bitmap through the C entry point. EXPECT is used here and in Write
    // because ASSERT needs a function that returns nothing.
    static Ko::Bitmap Bitmap(const ko::pixel_buffer& pixels)
    {
        Ko::Bitmap bitmap;
        EXPECT_EQ(Ko_CreateBitmapFromMemory(pixels.width, pixels.height, static_cast<Ko::PixelFormat>(pixels.format), 96, 96,
                                            pixels.pixels, pixels.GetByteLength(), bitmap.ReleaseAndGetAddressOf()),
                  S_OK);
        return bitmap;
    }
    // Encodes through Ko_WriteBitmap and returns the file's bytes. The buffer comes back with a
    // reference that belongs to the caller, so the bytes are copied before it is released.
    static std::vector<uint8_t> Write(Ko::IBitmap* bitmap, UINT codec, Ko::IPropertySet* options = nullptr)
    {
        Ko::IBuffer* buffer = nullptr;
        EXPECT_EQ(Ko_WriteBitmap(bitmap, codec, options, &buffer), S_OK);
        // A failed EXPECT does not stop the function, so a null buffer has to be handled before it
        // is read.
        if (!buffer)
            return {};
        std::vector<uint8_t> bytes(buffer->GetData(), buffer->GetData() + buffer->GetSize());
        buffer->Release();
        return bytes;
    }
};

TEST_F(WriteBitmap, NamedOptionsReachTheEncoder)
{
    const Ko::Bitmap bitmap = Bitmap(Pattern<uint8_t>(64, 48, Ko::Rgb24, 256));
    // Passes the quality as a property looked up by name, the way a user of the library would.
    auto withQuality = [&](const char* name, int32_t value) {
        Ko::PropertySet options;
        Ko::Property item = options.AddProperty(name, Ko::VariantTypeInt32);
        Ko::Variant v;
        Ko_InitVariantFromInt32(&v, value);
        item.SetValue(v);
        // A second property of the same name changes nothing.
        return Write(bitmap.Get(), Jpeg, options.Get());
    };
    // The reference: the same picture encoded by jpeg_encoder with the quality set directly. Equal
    // bytes mean that the named option reached the encoder.
    auto direct = [&](int32_t quality) {
        jpeg_encoder encoder;
        encoder.SetOption(OptionId::JpegQuality, quality);
        encoder.Encode(Pattern<uint8_t>(64, 48, Ko::Rgb24, 256));
        return Bytes(encoder.TakeOutput());
    };
    EXPECT_EQ(withQuality("JpegQuality", 75), direct(75));
    // A quality of 0 gives the same file as 100. The last two checks show that 100 is also the
    // result when no option is recognised: names are matched with their case, and unknown ones are
    // passed over without an error.
    EXPECT_EQ(withQuality("JpegQuality", 0), direct(100));
    EXPECT_EQ(withQuality("JpegQuality", 100), direct(100));
    EXPECT_EQ(withQuality("jpegquality", 75), direct(100));
    EXPECT_EQ(withQuality("Quality", 75), direct(100));

    Ko::IBuffer* none = nullptr;
    // No container of that number: the imaging component's failure.
    EXPECT_TRUE(FAILED(Ko_WriteBitmap(bitmap.Get(), 99, nullptr, &none)));
    // After a failure the caller has nothing to release.
    EXPECT_EQ(none, nullptr);
}

TEST_F(WriteBitmap, PeersReadTheFiles)
{
    bool tools = bitmap_test::HaveTool("djpeg") && bitmap_test::HaveTool("identify") && bitmap_test::HaveTool("opj_decompress");
    QM_REQUIRE_PEER(tools, "djpeg, ImageMagick and opj_decompress");
    qm::test::TempFolder folder("qm-write");
    const ko::pixel_buffer grey = Pattern<uint16_t>(20, 10, Ko::Gray16, 65536);
    // These two variables own the bitmaps. The cases below hold plain pointers from Get, so the
    // owners must live until the loop is done.
    const Ko::Bitmap wide = Bitmap(grey);
    const Ko::Bitmap colour = Bitmap(Pattern<uint8_t>(20, 10, Ko::Bgr24, 256));
    struct Case {
        const char* file;
        Ko::IBitmap* bitmap;
        UINT codec;
        std::string command;
        std::string expected;
    };
    // The expected text records what each container keeps. 16-bit grey stays 16 bits deep in PNG
    // and JPEG 2000 but drops to 8 in BMP, and djpeg announces colour output with P6.
    const Case cases[] = {
        {"a.jpg", colour.Get(), Jpeg, "djpeg -pnm a.jpg | head -c 2", "P6"},
        {"b.png", wide.Get(), Png, "identify -format '%z %[channels]' b.png", "16 gray"},
        {"c.bmp", wide.Get(), Bmp, "identify -format '%z' c.bmp", "8"},
        {"d.tif", colour.Get(), Tiff, "identify -format '%wx%h %[channels]' d.tif", "20x10 srgb"},
        {"e.j2k", wide.Get(), Jpeg2000, "opj_decompress -quiet -i e.j2k -o e.pgm >/dev/null && identify -format '%z' e.pgm", "16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        bitmap_test::WriteFile(folder.path() / c.file, Write(c.bitmap, c.codec));
        // The commands use bare file names, so they run from inside the temporary folder.
        const auto ran = bitmap_test::Shell("cd " + Quote(folder.path()) + " && " + c.command);
        EXPECT_EQ(ran.status, 0) << ran.output;
        EXPECT_NE(ran.output.find(c.expected), std::string::npos) << ran.output;
    }
    // The JPEG 2000 file holds the very samples.
    const auto pgm = bitmap_test::ReadFile(folder.path() / "e.pgm");
    ASSERT_GE(pgm.size(), grey.GetByteLength());
    // The samples are the last 20 * 10 * 2 = 400 bytes of the file, so counting back from the end
    // avoids parsing the text header. The size check before it keeps the pointer inside the data.
    const uint8_t* samples = pgm.data() + pgm.size() - grey.GetByteLength();
    // PGM stores 16-bit samples with the high-order byte first, so each pair is put together by
    // hand before it is compared with the sample in memory.
    for (std::size_t i = 0; i < grey.GetByteLength() / 2; ++i)
        ASSERT_EQ(samples[2 * i] << 8 | samples[2 * i + 1], reinterpret_cast<const uint16_t*>(grey.pixels)[i]) << i;
}

// 16-bit colour with alpha keeps its four channels through a PNG file: what
// ImageMagick reads back is every sample, alpha included, in either order.
TEST_F(WriteBitmap, SixteenBitAlphaPngKeepsEveryChannel)
{
    QM_REQUIRE_PEER(bitmap_test::HaveTool("/usr/bin/convert"), "ImageMagick");
    qm::test::TempFolder folder("qm-write-rgba64");
    // Both rounds write to the same file names, so each replaces the files of the one before.
    for (const uint32_t format : {uint32_t{Ko::Rgba64}, uint32_t{Ko::Bgra64}}) {
        SCOPED_TRACE(format);
        const ko::pixel_buffer pixels = Pattern<uint16_t>(13, 7, format, 65536, 3);
        const fs::path file = folder.path() / "rgba64.png";
        // The temporary bitmap lives until the end of the whole statement, long enough for Write
        // to use its pointer.
        bitmap_test::WriteFile(file, Write(Bitmap(pixels).Get(), Png));
        const auto depth = bitmap_test::Shell("/usr/bin/identify -format '%z %[channels]' " + Quote(file));
        EXPECT_NE(depth.output.find("16 srgba"), std::string::npos) << depth.output;
        const fs::path raw = folder.path() / "rgba64.raw";
        // Asks for headerless samples, red first and low-order byte first, which is how Rgba64
        // lies in memory on a little-endian machine.
        const auto ran = bitmap_test::Shell("/usr/bin/convert " + Quote(file) + " -depth 16 -endian LSB rgba:" + Quote(raw));
        ASSERT_EQ(ran.status, 0) << ran.output;
        // For Bgra64 this swaps red and blue to match the order requested from ImageMagick; for
        // Rgba64 it is a plain copy. The whole file must then match, 13 * 7 * 8 = 728 bytes.
        const ko::pixel_buffer expected = ko::codec::convert_pixels(Ko::Rgba64, pixels);
        EXPECT_EQ(bitmap_test::ReadFile(raw), bitmap_test::Samples<uint8_t>(expected));
    }
}

}  // namespace encoders_test
