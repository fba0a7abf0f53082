/*
 * Exercises the image class for 1, 8 and 24-bit pictures: creation, palettes, resolution, pixel
 * access, copying, serialising, DIB export and drawing. Two conventions run through the tests.
 * Rows are stored bottom-up and padded to four bytes, so image row y is buffer row height - 1 - y,
 * and palette entries list blue before green and red. The last test shows that the pixels live in
 * a DIB section, so drawing through a device context and direct access work on the same memory.
 */
#include "imaging/image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "imaging/qimage_bridge.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_dib.h"
#include "test_images.h"
#include "utility/last_error.h"

namespace image_test {

using namespace oip_test;

TEST(ImageTest, CreateChecksDepthAndSizeButAlwaysTakesTheName)
{
    COIPImage image;
    EXPECT_FALSE(image.Create("first", 10, 10, 0, 0, 4));
    EXPECT_EQ(OSPLastError, CString("Invalid bits-per-pixel (4)"));
    // The name is taken even though the call failed, so an error message can still refer to the
    // image.
    EXPECT_EQ(image.GetName(), CString("first"));
    EXPECT_FALSE(image.Create("second", 10, 10, 0, 0, 32));
    EXPECT_EQ(OSPLastError, CString("Invalid bits-per-pixel (32)"));
    EXPECT_FALSE(image.Create(0, 10, 24));
    EXPECT_EQ(OSPLastError, CString("Invalid image dimensions (0x10)"));
    // Sizes from a file header that ask for more than 2^31 − 1 bytes.
    EXPECT_FALSE(image.Create(40000, 40000, 24));
    EXPECT_EQ(OSPLastError, CString("Invalid image dimensions (40000x40000)"));
    // Five rows of 2^29 bytes exceed the limit. Worked out in 32 bits, the width plus 31 would
    // wrap to 30 and the row would seem to need no bytes, just as 40000 * 40000 * 3 would wrap to
    // 505032704.
    EXPECT_FALSE(image.Create(0xFFFFFFFFu, 5, 1));
    EXPECT_FALSE(image.IsValid());

    ASSERT_TRUE(image.Create(3, 5, 24));
    // Three pixels take 9 bytes, rounded up to 12, which leaves 3 of padding; five rows make 60
    // bytes.
    EXPECT_EQ(image.GetStride(), 12u);
    EXPECT_EQ(image.GetRowPadding(), 3u);
    EXPECT_EQ(image.GetImageBytes(), 60u);
    // The short overload stores an empty name, replacing the one the failed calls left.
    EXPECT_EQ(image.GetName(), CString(""));
    EXPECT_EQ(image.GetXResolution(), 1);
    ASSERT_TRUE(image.Create(9, 2, 1));
    EXPECT_EQ(image.GetStride(), 4u);
    // A new image is white: at 1 bit a set bit is white, so the bytes are 255.
    EXPECT_EQ(image.GetPixels()[0], 255);
    EXPECT_EQ(image.GetBit(8, 1), 1);
}

TEST(ImageTest, EightBitFillFollowsThePaletteSetBeforeCreate)
{
    COIPImage grey;
    // The palette has to be set before Create, which looks for white in it to choose the fill
    // index. Here that is entry 255.
    grey.SetPalette(256, GreyPalette());
    ASSERT_TRUE(grey.Create(4, 4, 8));
    EXPECT_EQ(grey.GetBufferRow(3)[2], 255);
    auto* palette = new RGBQUAD[3]{{255, 255, 255, 0}, {0, 0, 0, 0}, {250, 250, 250, 0}};
    COIPImage small;
    small.SetPalette(3, palette);
    ASSERT_TRUE(small.Create(4, 4, 8));
    // Filling with a fixed 255 would point past the three entries of this palette.
    EXPECT_EQ(small.GetBufferRow(0)[0], 0);  // white is entry 0
    // The colour table has the full 256 entries, although the palette has three.
    EXPECT_EQ(small.GetColorTableCount(), 256u);
    EXPECT_EQ(small.GetColorTable()[2].rgbRed, 250);
    COIPImage bare;
    ASSERT_TRUE(bare.Create(4, 4, 8));
    EXPECT_EQ(bare.GetBufferRow(0)[0], 255);
    EXPECT_EQ(bare.Clone(TRUE), nullptr);  // 8 bits without palette cannot be cloned
}

TEST(ImageTest, ResolutionsInDotsAndPixelsPerMetre)
{
    COIPImage image;
    image.SetResolution(0, 300);
    // A resolution of 0 is raised to 1, so later conversions do not divide by zero.
    EXPECT_EQ(image.GetXResolution(), 1);
    EXPECT_EQ(image.GetYResolution(), 300);
    image.SetResolutionPPM(3780, 3780);
    EXPECT_EQ(image.GetXResolution(), 96);
    LONG x = 0;
    LONG y = 0;
    image.GetResolutionPPM(&x, &y);
    // The stored 96 gives 96 / 0.0254 = 3779.5, which rounds back to the 3780 that was set.
    EXPECT_EQ(x, 3780);
    image.GetResolutionPPM(nullptr, nullptr);
    EXPECT_DOUBLE_EQ(OIPDpiFromPixelSpacing(0), 1.0);
    // The spacing is in millimetres: 25.4 / 0.1 = 254. A spacing of 0 yields 1 instead of a
    // division by zero.
    EXPECT_NEAR(OIPDpiFromPixelSpacing(0.1), 254.0, 1e-9);
    EXPECT_NEAR(OIPDpiFromPixelsPerMetre(3780), 96.012, 1e-9);
}

TEST(ImageTest, PaletteQueriesAndNearestIndices)
{
    COIPImage image;
    // Entries 0 and 1 are both pure red, since RGBQUAD starts with blue. The duplicate tests which
    // of two equal matches is returned.
    auto* palette = new RGBQUAD[4]{{0, 0, 255, 0}, {0, 0, 255, 0}, {10, 10, 10, 0}, {20, 20, 20, 0}};
    image.SetPalette(4, palette);
    ASSERT_TRUE(image.Create(2, 2, 8));
    BYTE index = 9;
    // This value has red in the high byte, 0xRRGGBB. A COLORREF has red in the low byte, so the
    // variant below takes RGB(255, 0, 0), which is 0x0000FF. Mixing the two would exchange red and
    // blue.
    EXPECT_TRUE(image.FindNearestPaletteIndex(0xFF0000, &index));
    EXPECT_EQ(index, 0);  // present twice: the first
    EXPECT_TRUE(image.FindNearestPaletteIndex(0x0F0F0F, &index));
    EXPECT_EQ(index, 2);  // 15 is as near 10 as 20: the first entry wins
    EXPECT_TRUE(image.FindNearestPaletteIndexColorref(RGB(255, 0, 0), &index));
    EXPECT_EQ(index, 0);
    COLORREF mapped = 0;
    EXPECT_TRUE(image.MapToPaletteColor(RGB(18, 18, 18), &mapped));
    EXPECT_EQ(mapped, RGB(20, 20, 20));
    // 258 becomes 2, entry (10, 10, 10), whose inverse is (245, 245, 245). The squared distance to
    // pure red is 120150, to (20, 20, 20) it is 151875.
    EXPECT_TRUE(image.FindNearestInverseIndex(256 + 2, &index));  // taken modulo 256
    EXPECT_EQ(index, 0);  // (245, 245, 245) lies nearer pure red than (20, 20, 20)
    // The palette has entries 0 to 3, so index 4 is refused.
    EXPECT_FALSE(image.FindNearestInverseIndex(4, &index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(image.FindNearestPaletteIndex(0, nullptr));
    EXPECT_FALSE(image.HasGrayscalePalette());
    EXPECT_TRUE(image.IsPaletteColor());

    COIPImage colour;
    ASSERT_TRUE(colour.Create(2, 2, 24));
    EXPECT_FALSE(colour.FindNearestPaletteIndex(0, &index));
    EXPECT_FALSE(colour.MapToPaletteColor(RGB(1, 2, 3), &mapped));
    // Without a palette the call fails, but the colour asked for is passed through. mapped held
    // RGB(20, 20, 20) before, so the value was written by this call.
    EXPECT_EQ(mapped, RGB(1, 2, 3));
    EXPECT_TRUE(colour.IsColor());
    // IsColor goes by the format, IsGreyContent by the pixels. The new image is all white and
    // counts as grey until one pixel has unequal channels.
    EXPECT_TRUE(colour.IsGreyContent());
    colour.SetPixelRGB(1, 1, 1, 2, 3);
    EXPECT_FALSE(colour.IsGreyContent());
}

TEST(ImageTest, PixelAccessInImageCoordinatesAndItsErrors)
{
    COIPImage image;
    image.SetPalette(16, GreyPalette());
    ASSERT_TRUE(image.Create(4, 3, 8));
    // Writing does not check the index against the 16 palette entries. The error only appears when
    // the colour is looked up below.
    image.SetPixelIndex(1, 0, 200);
    EXPECT_EQ(image.GetBufferRow(2)[1], 200);  // image row 0 is the last buffer row
    RGBQUAD colour{};
    EXPECT_FALSE(image.GetPixelColor(1, 0, &colour));
    EXPECT_EQ(OSPLastError, CString("Color index out of range (200 out of 16)"));
    EXPECT_FALSE(image.GetPixelColor(4, 0, &colour));
    EXPECT_EQ(OSPLastError, CString("Image index out of range (4x0)"));
    image.SetPixelIndex(2, 2, 7);
    EXPECT_TRUE(image.GetPixelColor(2, 2, &colour));
    EXPECT_EQ(colour.rgbGreen, 7);
    COIPImage empty;
    EXPECT_FALSE(empty.GetPixelColor(0, 0, &colour));
    EXPECT_EQ(OSPLastError, CString("Invalid image specified"));

    COIPImage bits;
    ASSERT_TRUE(bits.Create(9, 2, 1));
    bits.SetBit(8, 0, 0);
    // The highest bit is the leftmost pixel, so pixel 8 is the top bit of byte 1, and clearing it
    // turns 0xFF into 0x7F. Image row 0 of two is buffer row 1.
    EXPECT_EQ(bits.GetBufferRow(1)[1], 0x7F);
    EXPECT_FALSE(bits.SetBitChecked(9, 0, 0));
    EXPECT_TRUE(bits.SetBitChecked(0, 1, 0));
    EXPECT_EQ(bits.GetBufferRow(0)[0], 0x7F);
}

TEST(ImageTest, CloneCopyTakeOverAndCrop)
{
    auto source = NoiseImage(10, 6, 24);
    // Values other than the defaults, so that a clone which carries only the pixels would be
    // noticed.
    source->SetFlipped(true);
    source->SetUserValues(7, 8);
    source->SetFileKind(1);
    std::unique_ptr<COIPImage> clone(source->Clone(TRUE));
    ASSERT_TRUE(clone);
    EXPECT_TRUE(SamePicture(*clone, *source));
    EXPECT_TRUE(clone->IsFlipped());
    EXPECT_EQ(clone->GetUserValue2(), 8u);
    EXPECT_EQ(clone->GetFileKind(), 1);
    COIPImage copy;
    EXPECT_FALSE(copy.CopyFrom(nullptr));
    EXPECT_FALSE(copy.IsValid());
    ASSERT_TRUE(copy.CopyFrom(source.get()));
    EXPECT_TRUE(SamePicture(copy, *source));

    // A plain pointer, because TakeOver with TRUE deletes the object itself; a unique_ptr would
    // delete it again.
    auto* moved = source->Clone(TRUE);
    auto* data = new BYTE[3]{1, 2, 3};
    moved->SetUserData(data, 3, true);
    COIPImage taker;
    taker.TakeOver(moved, TRUE);  // the source is deleted, its memory lives on here
    EXPECT_TRUE(SamePicture(taker, *source));
    // Read after the source is gone, so the user data must have moved along and not been freed
    // with it.
    EXPECT_EQ(static_cast<BYTE*>(taker.GetUserData())[2], 3);

    for (DWORD bits : {1u, 8u, 24u}) {
        auto picture = NoiseImage(20, 10, bits);
        COIPImage crop;
        // Column 3 is not on a byte boundary at 1 bit, so the crop has to shift bits and cannot
        // copy whole bytes.
        ASSERT_TRUE(picture->CropInto(&crop, 3, 2, 5, 4));
        for (DWORD y = 0; y < 4; ++y)
            for (DWORD x = 0; x < 5; ++x) {
                RGBQUAD a{};
                RGBQUAD b{};
                crop.GetPixelColor(x, y, &a);
                picture->GetPixelColor(3 + x, 2 + y, &b);
                // Three bytes cover blue, green and red and leave out the reserved one.
                EXPECT_EQ(std::memcmp(&a, &b, 3), 0) << bits;
            }
        // Past the bottom and right edges: what overlaps is copied at every depth, the rest stays white.
        COIPImage edge;
        // Of the 6 × 5 area only 3 × 2 pixels lie inside the 20 × 10 picture. Crop pixel (2, 1) is
        // the picture's last, (19, 9), and (3, 2) is the first one diagonally outside.
        ASSERT_TRUE(picture->CropInto(&edge, 17, 8, 6, 5));
        RGBQUAD a{};
        RGBQUAD b{};
        edge.GetPixelColor(2, 1, &a);
        picture->GetPixelColor(19, 9, &b);
        EXPECT_EQ(std::memcmp(&a, &b, 3), 0) << bits;
        edge.GetPixelColor(3, 2, &a);
        EXPECT_EQ(a.rgbRed, 255) << bits;
    }
}

TEST(ImageTest, SerialisedBlocksRoundTripAndDamagedOnesAreRefused)
{
    for (DWORD bits : {1u, 8u, 24u}) {
        auto source = NoiseImage(11, 5, bits);
        int size = 0;
        std::unique_ptr<BYTE[]> block(source->Serialize(&size));
        ASSERT_TRUE(block);
        // The block is a header of 32 bytes, the padded rows and four bytes per palette entry. For
        // 8 bits that is 32 + 12 * 5 + 4 * 256 = 1116.
        EXPECT_EQ(size, int(32 + source->GetImageBytes() + 4 * source->GetPaletteCount()));
        COIPImage* back = nullptr;
        // Deserialize returns the number of bytes it used, or -1 with the output pointer set to
        // null.
        EXPECT_EQ(COIPImage::Deserialize(&back, block.get(), size_t(size)), size);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(SamePicture(*back, *source));
        EXPECT_EQ(back->GetXResolution(), 300);
        EXPECT_EQ(back->GetYResolution(), 150);
        EXPECT_EQ(back->GetPaletteCount(), source->GetPaletteCount());

        // The stored counts must agree with the block and the image.
        EXPECT_EQ(COIPImage::Deserialize(&back, block.get(), size_t(size) - 1), -1);
        EXPECT_EQ(back, nullptr);
        std::vector<BYTE> wrongBytes(block.get(), block.get() + size);
        // XOR changes the byte whatever it held, while a fixed value might happen to match.
        wrongBytes[28] ^= 4;
        EXPECT_EQ(COIPImage::Deserialize(&back, wrongBytes.data(), wrongBytes.size()), -1);
        std::vector<BYTE> wrongMagic(block.get(), block.get() + size);
        wrongMagic[0] = 1;
        EXPECT_EQ(COIPImage::Deserialize(&back, wrongMagic.data(), wrongMagic.size()), -1);
        EXPECT_EQ(back, nullptr);
    }
    EXPECT_EQ(COIPImage::Deserialize(nullptr, nullptr, 0), -1);
}

TEST(ImageTest, GlobalDibsCarryTheHeaderTableAndRows)
{
    auto indexed = NoiseImage(5, 3, 8);
    HGLOBAL block = indexed->CreateGlobalDIB(nullptr, 0);
    ASSERT_NE(block, nullptr);
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(block));
    EXPECT_EQ(header->biSize, 40u);
    EXPECT_EQ(header->biWidth, 5);
    EXPECT_EQ(header->biHeight, 3);
    EXPECT_EQ(header->biBitCount, 8);
    EXPECT_EQ(header->biClrUsed, 256u);
    // 300 / 0.0254 = 11811.02, rounded.
    EXPECT_EQ(header->biXPelsPerMeter, 11811);
    // The rows follow the 40-byte header and 256 entries of four bytes. A positive biHeight means
    // bottom-up, the image's own order, so they can be compared as one piece.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const BYTE*>(header) + 40 + 1024, indexed->GetPixels(),
                          indexed->GetImageBytes()),
              0);
    EXPECT_EQ(GlobalSize(block), 40u + 1024 + indexed->GetImageBytes());
    GlobalUnlock(block);
    GlobalFree(block);

    auto colour = NoiseImage(5, 3, 24);
    block = colour->CreateGlobalDIB(nullptr, 0);
    const auto* bytes = static_cast<const BYTE*>(GlobalLock(block));
    // A 24-bit DIB has no colour table, so the rows start right after the header.
    EXPECT_EQ(std::memcmp(bytes + 40, colour->GetPixels(), colour->GetImageBytes()), 0);
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ(COIPImage().CreateGlobalDIB(nullptr, 0), nullptr);
}

TEST(ImageTest, DrawsIntoADeviceContextMirroredWhenFlipped)
{
    qm::platform::ui::EnsureApplication();
    COIPImage image;
    ASSERT_TRUE(image.Create(4, 2, 24));
    // The rest of the image is white and the target black, so this colour can only come from this
    // pixel.
    image.SetPixelRGB(0, 0, 200, 10, 20);  // top-left
    QImage target(4, 2, QImage::Format_RGB32);
    target.fill(Qt::black);
    CDC dc;
    dc.AttachImage(&target);
    EXPECT_TRUE(image.BitBlt(&dc, 0, 0));
    EXPECT_EQ(QColor(target.pixel(0, 0)), QColor(200, 10, 20));
    image.SetFlipped(true);
    EXPECT_TRUE(image.StretchBlt(&dc, 0, 0, 4, 2, 0, 0, 4, 2));
    // With the flag set, the picture is drawn upside down: image row 0 appears in target row 1.
    EXPECT_EQ(QColor(target.pixel(0, 1)), QColor(200, 10, 20));
    dc.DetachImage();
    EXPECT_EQ(COIPImage().BitBlt(&dc, 0, 0), 0);
    std::unique_ptr<CBitmap> ddb(image.CreateDDB());
    EXPECT_TRUE(ddb);
}

}  // namespace image_test

namespace image_test {

TEST(ImageTest, PixelsLiveInADibSectionThatDeviceContextsDraw)
{
    qm::platform::ui::EnsureApplication();
    COIPImage image;
    ASSERT_TRUE(image.Create(3, 2, 8));
    auto* grey = new RGBQUAD[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
    image.SetPalette(256, grey);
    DIBSECTION record{};
    // For a DIB section GetObject fills a whole DIBSECTION; an ordinary bitmap would give only the
    // smaller BITMAP, and the size returned would differ.
    ASSERT_EQ(GetObject(image.GetBitmapHandle(), sizeof record, &record), static_cast<int>(sizeof record));
    // The same address, not a copy: this is what lets GDI drawing and pixel access share one
    // buffer.
    EXPECT_EQ(record.dsBm.bmBits, image.GetPixels());
    EXPECT_EQ(record.dsBmih.biHeight, 2);  // bottom-up
    EXPECT_EQ(record.dsBm.bmWidthBytes, static_cast<LONG>(image.GetStride()));

    // Drawing into the section through a memory context changes the
    // image's own pixels: the nearest palette entry, bottom-up rows.
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(memory.GetSafeHdc(), image.GetBitmapHandle());
    ASSERT_NE(previous, nullptr);
    // The rectangle is x = 1, y = 0, 2 wide and 1 high, so it covers pixels (1, 0) and (2, 0). The
    // grey palette maps the value 90 to index 90.
    memory.FillSolidRect(1, 0, 2, 1, RGB(90, 90, 90));
    // The old bitmap is selected back first, since GDI does not allow a bitmap to be selected into
    // two device contexts at once.
    SelectObject(memory.GetSafeHdc(), previous);
    BYTE index = 0;
    ASSERT_TRUE(image.GetPixelIndex(2, 0, &index));
    EXPECT_EQ(index, 90);
    EXPECT_EQ(image.GetBufferRow(1)[1], 90);

    // A new palette reaches the section's colour table and the next drawing.
    auto* red = new RGBQUAD[256]();
    // The parentheses zero the array, so every entry but this one is black. Pixel (1, 0) has index
    // 90 and turns red, while (1, 1) still has the fill index 255 and turns black.
    red[90] = {0, 0, 255, 0};
    image.SetPalette(256, red);
    QImage target(3, 2, QImage::Format_RGB32);
    target.fill(Qt::black);
    CDC dc;
    dc.AttachImage(&target);
    EXPECT_TRUE(image.BitBlt(&dc, 0, 0));
    EXPECT_EQ(QColor(target.pixel(1, 0)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(target.pixel(1, 1)), QColor(0, 0, 0));
    dc.DetachImage();

    // Taken over with its section; the handle moves, it is not copied.
    HBITMAP handle = image.GetBitmapHandle();
    COIPImage other;
    // FALSE leaves the source object alone, which it must, as image is a local variable. Its
    // handle becomes null, so the section has one owner and is released once.
    other.TakeOver(&image, FALSE);
    EXPECT_EQ(other.GetBitmapHandle(), handle);
    EXPECT_EQ(image.GetBitmapHandle(), nullptr);
}

}  // namespace image_test
