/*
 * Checks conversions between packed DIBs, global memory blocks, 8-bit and 16-bit images, icons and
 * palettes. Most DIB inputs are laid out byte by byte by MakeDib, so a test can put one field at
 * odds with the rest, and ToGlobal moves them into a block where the size check matters. Refusals
 * are checked as a null or false result, many of them together with the text left in OSPLastError.
 * Colour reduction works in two steps on one object: BuildPalette first, then Reduce with the tree
 * it left behind.
 */
#include "imaging/dib_conversions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imaging/color_reduction.h"
#include "imaging/global_dib.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/palettes.h"
#include "imaging/standard_palette.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/icon.h"
#include "test_images.h"
#include "utility/last_error.h"

namespace dib_conversions_test {

using namespace oip_test;

// A packed DIB built byte by byte: header, table, rows.
struct PackedDib {
    // Header and get point straight into this buffer, so a reference or pointer taken from them is
    // stale once the vector is resized.
    std::vector<BYTE> bytes;
    BITMAPINFOHEADER& header() { return *reinterpret_cast<BITMAPINFOHEADER*>(bytes.data()); }
    const BITMAPINFOHEADER* get() const { return reinterpret_cast<const BITMAPINFOHEADER*>(bytes.data()); }
};

// Lays out 40 header bytes, the colour table, extra bytes such as bit masks, then the rows, all
// zeroed. The caller passes rowBytes already padded to a multiple of 4. A negative height means
// top-down and only its size counts for the row total. The colours used and the real table entries
// are separate arguments, so that a header can claim more than the block holds.
PackedDib MakeDib(LONG width, LONG height, WORD bits, DWORD coloursUsed, size_t tableEntries, size_t rowBytes,
                  DWORD compression = BI_RGB, size_t extra = 0)
{
    PackedDib dib;
    const size_t rows = size_t(height < 0 ? -height : height);
    dib.bytes.assign(40 + 4 * tableEntries + extra + rowBytes * rows, 0);
    BITMAPINFOHEADER& h = dib.header();
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    h.biClrUsed = coloursUsed;
    h.biXPelsPerMeter = 11811;
    h.biYPelsPerMeter = 3780;
    return dib;
}

// Copies the DIB into a movable block, which has to be locked to get an address. The caller frees
// the block.
HGLOBAL ToGlobal(const PackedDib& dib)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, dib.bytes.size());
    std::memcpy(GlobalLock(block), dib.bytes.data(), dib.bytes.size());
    GlobalUnlock(block);
    return block;
}

TEST(DibConversionsTest, PackedDibsOfEveryDepthAndTheirRefusals)
{
    // 8 bits with 16 colours used: the pixels follow 40 + 64 bytes.
    PackedDib indexed = MakeDib(3, 2, 8, 16, 16, 4);
    // Table entries are stored blue, green, red, reserved, so red is byte 2 of the entry.
    indexed.bytes[40 + 4 * 5 + 2] = 200;  // entry 5 red
    // With a positive height the bottom row is stored first, so this byte turns up at y = 1 of the
    // two rows.
    indexed.bytes[40 + 64] = 5;           // bottom row, first pixel
    std::unique_ptr<COIPImage> image(OIPImageFromDIB(indexed.get()));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPaletteCount(), 16u);
    RGBQUAD colour{};
    ASSERT_TRUE(image->GetPixelColor(0, 1, &colour));
    EXPECT_EQ(colour.rgbRed, 200);
    // The header holds pixels per metre: 11811 * 0.0254 = 299.9994 and 3780 * 0.0254 = 96.012,
    // rounded to 300 and 96 per inch.
    EXPECT_EQ(image->GetXResolution(), 300);
    EXPECT_EQ(image->GetYResolution(), 96);

    // Top-down 24 bits: the first stored row is the top row.
    PackedDib topDown = MakeDib(2, -2, 24, 0, 0, 8);
    topDown.bytes[40 + 2] = 77;  // first row, first pixel, red
    image.reset(OIPImageFromDIB(topDown.get()));
    ASSERT_TRUE(image);
    image->GetPixelColor(0, 0, &colour);
    EXPECT_EQ(colour.rgbRed, 77);

    // 32 bits with 5-5-5 bit fields.
    PackedDib fields = MakeDib(1, 1, 32, 0, 0, 4, BI_BITFIELDS, 12);
    // With BI_BITFIELDS three masks stand between header and pixels, for red, green and blue in
    // that order. They take 12 bytes, so the pixel starts at 40 + 12 = 52.
    const DWORD masks[3] = {0x7C00, 0x03E0, 0x001F};
    std::memcpy(fields.bytes.data() + 40, masks, 12);
    // The fields come back as they are and are not stretched to 8 bits: red 21 stays 21, where
    // scaling 0..31 to 0..255 would give about 173.
    const DWORD pixel = (21u << 10) | (9u << 5) | 3u;
    std::memcpy(fields.bytes.data() + 52, &pixel, 4);
    image.reset(OIPImageFromDIB(fields.get()));
    ASSERT_TRUE(image);
    image->GetPixelColor(0, 0, &colour);
    EXPECT_EQ(colour.rgbRed, 21);
    EXPECT_EQ(colour.rgbGreen, 9);
    EXPECT_EQ(colour.rgbBlue, 3);

    PackedDib planes = MakeDib(2, 2, 8, 0, 256, 4);
    // Everything else in this DIB is well formed, so the plane count alone causes the refusal.
    planes.header().biPlanes = 2;
    EXPECT_EQ(OIPImageFromDIB(planes.get()), nullptr);
    EXPECT_EQ(OSPLastError, CString("Unsupported number of bit planes 2"));
    PackedDib rle = MakeDib(2, 2, 8, 0, 256, 4, BI_RLE8);
    EXPECT_EQ(OIPImageFromDIB(rle.get()), nullptr);
    EXPECT_EQ(OSPLastError, CString("Unsupported compression"));
    PackedDib nibbles = MakeDib(2, 2, 4, 0, 16, 4);
    EXPECT_EQ(OIPImageFromDIB(nibbles.get()), nullptr);
    EXPECT_EQ(OSPLastError, CString("Unsupported number of color bits 4"));
}

TEST(DibConversionsTest, GlobalBlocksAreCheckedAgainstTheirSize)
{
    EXPECT_EQ(OIPImageFromGlobalDIB(nullptr), nullptr);
    EXPECT_EQ(OSPLastError, CString("No image was specified"));

    // Colours used beyond 2^bits is capped; rows beyond the block refused.
    PackedDib many = MakeDib(4, 2, 1, 5000, 2, 4);
    // A 1-bit picture can use 2 colours, so the claimed 5000 counts as 2 and the rows are looked
    // for at 40 + 8. Taken at its word, the table would cover 20000 bytes and end far beyond the
    // block.
    HGLOBAL block = ToGlobal(many);
    std::unique_ptr<COIPImage> image(OIPImageFromGlobalDIB(block));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPaletteCount(), 2u);
    GlobalFree(block);

    PackedDib shortRows = MakeDib(100, 100, 24, 0, 0, 300);
    // Rows of 100 * 3 = 300 bytes need no padding, so the full DIB is exactly 40 + 30000 bytes and
    // one byte less cuts into the last row.
    shortRows.bytes.resize(shortRows.bytes.size() - 1);
    block = ToGlobal(shortRows);
    EXPECT_EQ(OIPImageFromGlobalDIB(block), nullptr);
    EXPECT_EQ(OSPLastError, CString("Invalid image was specified"));
    GlobalFree(block);

    auto source = NoiseImage(7, 5, 8);
    block = source->CreateGlobalDIB(nullptr, 0);
    image.reset(OIPImageFromGlobalDIB(block));
    ASSERT_TRUE(image);
    EXPECT_TRUE(SamePicture(*image, *source));
    // The kind follows the bit depth: 1 for 1 bit, 3 for 8, 4 for 24 and 5 for 16, with 0 for a
    // null block.
    EXPECT_EQ(OIPGetGlobalDIBKind(block), 3);
    LONG w = 0;
    LONG h = 0;
    EXPECT_TRUE(OIPGetGlobalDIBSize(block, &w, &h));
    EXPECT_EQ(w, 7);
    EXPECT_TRUE(OIPGetGlobalDIBResolution(block, &w, &h));
    // The two directions differ, 300 and 150, so swapped values would be noticed.
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 150);
    // The temporary picture is gone after this statement; the block lives on by itself and is
    // freed below.
    HGLOBAL other = NoiseImage(2, 2, 24)->CreateGlobalDIB(nullptr, 0);
    EXPECT_EQ(OIPGetGlobalDIBKind(other), 4);
    EXPECT_TRUE(OIPCopyGlobalDIBResolution(block, other));
    EXPECT_TRUE(OIPGetGlobalDIBResolution(other, &w, &h));
    EXPECT_EQ(h, 150);
    GlobalFree(other);
    GlobalFree(block);
    EXPECT_EQ(OIPGetGlobalDIBKind(nullptr), 0);

    for (DWORD bits : {1u, 24u}) {
        // At width 13 both depths need padding: 13 bits fill 2 bytes of a 4-byte row, and 39 bytes
        // of colour go into 40.
        auto picture = NoiseImage(13, 3, bits);
        block = picture->CreateGlobalDIB(nullptr, 0);
        image.reset(OIPImageFromGlobalDIB(block));
        ASSERT_TRUE(image);
        EXPECT_TRUE(SamePicture(*image, *picture));
        EXPECT_EQ(OIPGetGlobalDIBKind(block), bits == 1 ? 1 : 4);
        GlobalFree(block);
    }
}

TEST(DibConversionsTest, SixteenBitDibsKeepTheirRowsAndBecomeGrey)
{
    // Width 3: the pitch is 4 samples.
    PackedDib wide = MakeDib(3, 2, 16, 0, 0, 8);
    auto* samples = reinterpret_cast<uint16_t*>(wide.bytes.data() + 40);
    // Padding samples get values too. Sample 6 is row 1, column 2, because a row is 4 samples
    // long: 6 * 500 = 3000.
    for (int i = 0; i < 8; ++i)
        samples[i] = static_cast<uint16_t>(i * 500);
    std::unique_ptr<COIPImage16Bit> image16(OIPImage16BitFromDIB(wide.get()));
    ASSERT_TRUE(image16);
    EXPECT_EQ(image16->GetPitch(), 4u);
    EXPECT_EQ(image16->GetRow(1)[2], 3000);
    EXPECT_EQ(image16->GetXResolution(), 300);

    HGLOBAL block = image16->CreateGlobalDIB();
    std::unique_ptr<COIPImage16Bit> back(OIPImage16FromGlobalDIB(block));
    ASSERT_TRUE(back);
    // Sixteen bytes are 2 rows of 4 samples, so the padding has to survive the round trip as well.
    EXPECT_EQ(std::memcmp(back->GetSamples(), image16->GetSamples(), 16), 0);
    EXPECT_EQ(OIPGetGlobalDIBKind(block), 5);
    std::unique_ptr<COIPImage> grey(OIPImageFromGlobalDIB(block));
    ASSERT_TRUE(grey);
    EXPECT_TRUE(grey->HasGrayscalePalette());
    BYTE index = 0;
    grey->GetPixelIndex(2, 0, &index);  // 16-bit row 1 is the top row
    EXPECT_EQ(index, 187);  // 12 significant bits, reduced: 3000 >> 4
    GlobalFree(block);
}

TEST(DibConversionsTest, DepthConversionsByLuminanceThresholdAndPalette)
{
    COIPImage colour;
    ASSERT_TRUE(colour.Create("c", 3, 1, 72, 72, 24));
    colour.SetPixelRGB(0, 0, 255, 255, 255);
    colour.SetPixelRGB(1, 0, 100, 150, 200);
    colour.SetPixelRGB(2, 0, 254, 255, 255);
    std::unique_ptr<COIPImage> grey(OIPConvertTo8BitGray(&colour, nullptr));
    ASSERT_TRUE(grey);
    BYTE index = 0;
    grey->GetPixelIndex(1, 0, &index);
    // This is (22500 + 7100 + 5600) >> 8 = 35200 >> 8 = 137.
    EXPECT_EQ(index, (150 * 150 + 71 * 100 + 28 * 200) >> 8);
    EXPECT_EQ(grey->GetName(), CString("c"));

    // The threshold is capped at 255, and a pixel that equals it becomes 1. The luminance of (254,
    // 255, 255) is 63424 >> 8 = 247, so it becomes 0 although it looks almost white.
    std::unique_ptr<COIPImage> mono(OIPConvertTo1Bit(&colour, 300, nullptr));
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->GetBit(0, 0), 1);
    EXPECT_EQ(mono->GetBit(2, 0), 0);  // threshold 300 is 255: only white is 1
    std::unique_ptr<COIPImage> back(OIPConvertTo24Bit(mono.get(), nullptr));
    ASSERT_TRUE(back);
    RGBQUAD pixel{};
    back->GetPixelColor(0, 0, &pixel);
    EXPECT_EQ(pixel.rgbGreen, 255);

    // Grey colours only: the palette conversion gives the grey conversion.
    COIPImage greys;
    ASSERT_TRUE(greys.Create(2, 2, 24));
    // The other three pixels keep what Create left in them, which must be grey too for the grey
    // palette to be chosen.
    greys.SetPixelRGB(0, 0, 10, 10, 10);
    std::unique_ptr<COIPImage> viaPalette(OIPConvertToPalette(&greys, nullptr));
    ASSERT_TRUE(viaPalette);
    EXPECT_TRUE(viaPalette->HasGrayscalePalette());

    // 1 bit on the standard palette: the indices nearest its two colours.
    auto* twoColours = new RGBQUAD[2]{{0, 0, 128, 0}, {0, 255, 255, 0}};
    COIPImage bits;
    // RGBQUAD lists blue first, so the two entries are dark red (128, 0, 0) and yellow (255, 255,
    // 0).
    bits.SetPalette(2, twoColours);
    ASSERT_TRUE(bits.Create(9, 1, 1));
    // Only the first bit is cleared; the second is still 1 from Create and so stands for yellow.
    bits.SetBit(0, 0, 0);
    std::unique_ptr<COIPImage> standard(OIPConvertToPalette(&bits, nullptr));
    ASSERT_TRUE(standard);
    standard->GetPixelIndex(0, 0, &index);
    EXPECT_EQ(index, 1);  // (128, 0, 0)
    standard->GetPixelIndex(1, 0, &index);
    EXPECT_EQ(index, 15);  // (255, 255, 0)

    COIPImage noPalette;
    ASSERT_TRUE(noPalette.Create(2, 2, 8));
    // Without a colour table the indices of an 8-bit image stand for no colours, so both
    // conversions below give null.
    EXPECT_EQ(OIPConvertTo24Bit(&noPalette, nullptr), nullptr);
    EXPECT_EQ(OIPConvertTo24Bit(nullptr, nullptr), nullptr);
    EXPECT_EQ(OIPConvertToPalette(&noPalette, nullptr), nullptr);
}

// The 24-bit and grey conversions of noise pictures of 1, 8 and 24 bits
// (odd widths, so that rows end inside a byte and carry padding): every
// pixel is the source pixel's colour, or its luminance, as the source tells
// it pixel by pixel. An 8-bit picture whose colour table is short has no
// 24-bit conversion, and its missing indices are white in grey.
TEST(DibConversionsTest, ColourAndGreyConversionsGiveEachPixelsOwnColour)
{
    for (DWORD bits : {1u, 8u, 24u})
        for (DWORD width : {1u, 13u, 301u}) {
            SCOPED_TRACE(testing::Message() << bits << " bits, " << width << " wide");
            auto source = NoiseImage(width, 7, bits, width);
            if (bits == 8) {
                auto* palette = new RGBQUAD[256];
                for (int i = 0; i < 256; ++i)
                    palette[i] = {BYTE(i * 7), BYTE(255 - i), BYTE(i * 3 + 1), 0};
                // BYTE cuts the products to 8 bits: entry 10 is blue 70, green 245, red 31, and
                // entry 40 has blue 280 - 256 = 24. Blue equals green for no i, since 8 * i would
                // have to leave 255 modulo 256. So no entry is grey, and every pixel of the 8-bit
                // pictures goes through the weighted sum.
                source->SetPalette(256, palette);
            }
            std::unique_ptr<COIPImage> colour(OIPConvertTo24Bit(source.get(), nullptr));
            std::unique_ptr<COIPImage> grey(OIPConvertTo8BitGray(source.get(), nullptr));
            ASSERT_TRUE(colour);
            ASSERT_TRUE(grey);
            EXPECT_TRUE(grey->HasGrayscalePalette());
            for (DWORD y = 0; y < 7; ++y)
                for (DWORD x = 0; x < width; ++x) {
                    RGBQUAD expected{}, got{};
                    ASSERT_TRUE(source->GetPixelColor(x, y, &expected));
                    ASSERT_TRUE(colour->GetPixelColor(x, y, &got));
                    // Three bytes only: the reserved byte is not part of the colour.
                    ASSERT_EQ(std::memcmp(&expected, &got, 3), 0) << x << ", " << y;
                    BYTE index = 0;
                    grey->GetPixelIndex(x, y, &index);
                    // Greys are taken over unweighted. The weights add up to 249, not 256, so
                    // white would otherwise come out as 255 * 249 >> 8 = 248.
                    ASSERT_EQ(index, (expected.rgbRed == expected.rgbGreen && expected.rgbGreen == expected.rgbBlue)
                                         ? expected.rgbRed
                                         : (expected.rgbGreen * 150 + expected.rgbRed * 71 + expected.rgbBlue * 28) >> 8)
                        << x << ", " << y;
                }
        }

    COIPImage shortTable;
    shortTable.SetPalette(4, new RGBQUAD[4]{{0, 0, 0, 0}, {10, 10, 10, 0}, {20, 20, 20, 0}, {30, 30, 30, 0}});
    ASSERT_TRUE(shortTable.Create(5, 2, 8));
    // Indices 0 to 3 are in the table and 4 lies just past its end.
    for (DWORD x = 0; x < 5; ++x)
        shortTable.SetPixelIndex(x, 1, BYTE(x));
    EXPECT_EQ(OIPConvertTo24Bit(&shortTable, nullptr), nullptr);
    std::unique_ptr<COIPImage> grey(OIPConvertTo8BitGray(&shortTable, nullptr));
    ASSERT_TRUE(grey);
    // Held as int so that a failed comparison prints numbers and not characters.
    std::vector<int> row;
    for (DWORD x = 0; x < 5; ++x) {
        BYTE index = 0;
        grey->GetPixelIndex(x, 1, &index);
        row.push_back(index);
    }
    EXPECT_EQ(row, (std::vector<int>{0, 10, 20, 30, 255}));
}

TEST(DibConversionsTest, DisplaysAreTrueColourAndIconsBecomePictures)
{
    qm::platform::ui::EnsureApplication();
    EXPECT_TRUE(OIPIsTrueColorDisplay());
    auto colour = NoiseImage(4, 4, 24);
    auto indexed = NoiseImage(4, 4, 8);
    // A true-colour display needs no palette, so null is the regular answer here and not a
    // failure.
    EXPECT_EQ(OIPCreateDisplayPalette(colour.get(), 4, nullptr), nullptr);
    EXPECT_EQ(OIPCreateDisplayPalette(indexed.get(), 4, nullptr), nullptr);
    RGBQUAD ramp[256];
    OIPFillGrayRamp(ramp);
    EXPECT_EQ(OIPCreatePaletteFromColorTable(ramp, 256), nullptr);

    QImage picture(8, 8, QImage::Format_ARGB32);
    // One opaque red pixel on a fully transparent ground, so that the icon's own colour and the
    // background can be told apart.
    picture.fill(Qt::transparent);
    picture.setPixel(1, 1, qRgba(255, 0, 0, 255));
    HICON icon = qm::ui::CreateIconFromImage(picture);
    ASSERT_NE(icon, nullptr);
    std::unique_ptr<COIPImage> image(OIPImageFromIcon(icon, RGB(0, 0, 255)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 8u);
    RGBQUAD pixel{};
    image->GetPixelColor(1, 1, &pixel);
    EXPECT_EQ(pixel.rgbRed, 255);
    image->GetPixelColor(5, 5, &pixel);
    EXPECT_EQ(pixel.rgbBlue, 255);  // the background shows through
    std::unique_ptr<COIPImage> sized(OIPImageFromIconSized(icon, 16, 16, RGB(0, 0, 0)));
    ASSERT_TRUE(sized);
    EXPECT_EQ(sized->GetHeight(), 16u);
    EXPECT_EQ(OIPImageFromIconSized(icon, 0, 16, 0), nullptr);
    // The icon stays the caller's through all the conversions and is destroyed once, after the
    // last of them.
    DestroyIcon(icon);
}

TEST(ColorReductionTest, OneColourFewColoursAndRefusals)
{
    COIPImage plain;
    ASSERT_TRUE(plain.Create(6, 4, 24));
    for (DWORD y = 0; y < 4; ++y)
        for (DWORD x = 0; x < 6; ++x)
            plain.SetPixelRGB(x, y, 12, 200, 99);
    COIPColorReduction reduction(5);
    RGBQUAD palette[256];
    unsigned count = 0;
    ASSERT_TRUE(reduction.BuildPalette(&plain, palette, &count, nullptr));
    // All pixels fall into one leaf, and the average of equal colours is that colour exactly.
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(palette[0].rgbRed, 12);
    EXPECT_EQ(palette[0].rgbGreen, 200);

    // Fewer than 257 leaves: each average is an entry; every pixel maps to its own.
    auto noise = NoiseImage(40, 40, 24);
    COIPColorReduction coarse(2);  // at most 64 leaves
    ASSERT_TRUE(coarse.BuildPalette(noise.get(), palette, &count, nullptr));
    // Two levels of eight branches give 8 * 8 = 64 leaves. The 1600 noise pixels come to 25 for
    // each leaf, so most leaves should be in use.
    EXPECT_LE(count, 64u);
    EXPECT_GT(count, 40u);
    COIPImage indices;
    indices.SetPalette(256, new RGBQUAD[256]());
    ASSERT_TRUE(indices.Create(40, 40, 8));
    // Uses the tree that BuildPalette left in this same object; the fresh object below has none
    // and refuses. The zeroed table of the destination plays no part, as only indices are read
    // afterwards.
    ASSERT_TRUE(coarse.Reduce(noise.get(), &indices, nullptr));
    for (DWORD y = 0; y < 40; y += 7) {
        BYTE index = 0;
        indices.GetPixelIndex(y, y, &index);
        EXPECT_LT(index, count);
    }

    COIPColorReduction fresh(5);
    EXPECT_FALSE(fresh.Reduce(noise.get(), &indices, nullptr));
    EXPECT_EQ(OSPLastError, CString("No color tree information available for color reduction"));
    auto grey = NoiseImage(4, 4, 8);
    EXPECT_FALSE(fresh.BuildPalette(grey.get(), palette, &count, nullptr));
    EXPECT_EQ(OSPLastError, CString("Invalid image specified (8-bit image specified)"));
    EXPECT_FALSE(fresh.BuildPalette(nullptr, palette, &count, nullptr));
    EXPECT_EQ(OSPLastError, CString("NULL image pointer specified"));

    // A smaller destination takes only the common rows and columns.
    COIPImage small;
    small.SetPalette(256, new RGBQUAD[256]());
    ASSERT_TRUE(small.Create(3, 2, 8));
    EXPECT_TRUE(coarse.Reduce(noise.get(), &small, nullptr));
}

TEST(ColorReductionTest, ManyColoursMergeToAtMost256AndEscStops)
{
    // The 60000 noise pixels have far more than 256 distinct colours, so leaves must be merged to
    // fit the palette.
    auto noise = NoiseImage(300, 200, 24, 7);
    std::unique_ptr<COIPImage> reduced(OIPConvertToPalette(noise.get(), nullptr));
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->GetBitsPerPixel(), 8u);
    EXPECT_EQ(reduced->GetPaletteCount(), 256u);

    // The Esc latch set during the build stops it with "User abort".
    qm::platform::ui::EnsureApplication();
    // The callback is a plain function pointer and cannot capture, so its counter has to be
    // static. It is then set to 0 explicitly, since a static keeps its value if the test runs
    // again in the same process.
    static int calls;
    calls = 0;
    // The callback returns 0 even on the fifth call, so the stop comes from the Esc latch and not
    // from its result.
    const OSPPositionCallback pressAtRowFive = [](double) -> int32_t {
        if (++calls == 5)
            qm::platform::ui::LatchEscapePress();
        return 0;
    };
    COIPColorReduction reduction(5);
    RGBQUAD palette[256];
    unsigned count = 0;
    EXPECT_FALSE(reduction.BuildPalette(noise.get(), palette, &count, pressAtRowFive));
    EXPECT_EQ(OSPLastError, CString("User abort"));
    // No sixth call: the latch is noticed before the callback would be called again.
    EXPECT_EQ(calls, 5);
    // Back to 0, or the count would go past 5 without setting the latch a second time.
    calls = 0;
    EXPECT_EQ(OIPConvertToPalette(noise.get(), pressAtRowFive), nullptr);
    // Succeeds because an abort uses up the latch; one left set would stop this conversion too.
    EXPECT_NE(OIPConvertToPalette(noise.get(), nullptr), nullptr);
}

}  // namespace dib_conversions_test
