#include <gtest/gtest.h>

#include <functional>

#include "gdi_test_support.h"

namespace dc_blit_test {

struct RopCase {
    const char* name;
    DWORD rop;
    COLORREF expected;  // for dest 0x0F0F0F, source 0x335577, pattern 0x00FF00
};

TEST(BitBltTest, RasterOperationsOnKnownPixels)
{
    const COLORREF dest = RGB(0x0F, 0x0F, 0x0F);
    const COLORREF source = RGB(0x33, 0x55, 0x77);
    const COLORREF pattern = RGB(0x00, 0xFF, 0x00);
    const RopCase cases[] = {
        {"SRCCOPY", SRCCOPY, source},
        {"SRCAND", SRCAND, RGB(0x33 & 0x0F, 0x55 & 0x0F, 0x77 & 0x0F)},
        {"SRCPAINT", SRCPAINT, RGB(0x33 | 0x0F, 0x55 | 0x0F, 0x77 | 0x0F)},
        {"SRCINVERT", SRCINVERT, RGB(0x33 ^ 0x0F, 0x55 ^ 0x0F, 0x77 ^ 0x0F)},
        {"NOTSRCCOPY", NOTSRCCOPY, RGB(0xFF - 0x33, 0xFF - 0x55, 0xFF - 0x77)},
        {"SRCERASE", SRCERASE, RGB(0x33 & 0xF0, 0x55 & 0xF0, 0x77 & 0xF0)},
        {"PATCOPY", PATCOPY, pattern},
        {"PATINVERT", PATINVERT, RGB(0x0F, 0xF0, 0x0F)},
        {"MERGECOPY", MERGECOPY, RGB(0, 0x55, 0)},
        {"DSTINVERT", DSTINVERT, RGB(0xF0, 0xF0, 0xF0)},
        {"BLACKNESS", BLACKNESS, RGB(0, 0, 0)},
        {"WHITENESS", WHITENESS, RGB(255, 255, 255)},
    };
    for (const RopCase& c : cases) {
        TestCanvas src(4, 4, source);
        TestCanvas dst(8, 8, dest);
        CBrush brush(pattern);
        dst.dc.SelectObject(&brush);
        ASSERT_TRUE(dst.dc.BitBlt(2, 2, 4, 4, &src.dc, 0, 0, c.rop)) << c.name;
        EXPECT_EQ(dst.At(3, 3), c.expected) << c.name;
        EXPECT_EQ(dst.At(1, 1), dest) << c.name << ": outside the target";
        EXPECT_EQ(dst.At(6, 6), dest) << c.name << ": right and bottom excluded";
    }
}

TEST(BitBltTest, SourceOffsetAndPartlyOutsideTheImage)
{
    TestCanvas src(4, 4, RGB(0, 0, 0));
    src.dc.SetPixel(1, 2, RGB(255, 0, 0));
    TestCanvas dst(4, 4);
    // Shifted copy; pixels that fall outside the destination are dropped.
    ASSERT_TRUE(dst.dc.BitBlt(2, 1, 4, 4, &src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.At(3, 3), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(1, 1), RGB(255, 255, 255));
}

TEST(BitBltTest, TransparentDrawingThroughAMonochromeMask)
{
    // The classic mask technique: the key colour leaves the background visible.
    const COLORREF key = RGB(255, 0, 255);
    TestCanvas image(4, 1, key);
    image.dc.SetPixel(0, 0, RGB(10, 20, 30));
    image.dc.SetPixel(2, 0, RGB(200, 100, 50));
    TestCanvas screen(4, 1, RGB(0, 128, 0));

    CDC maskDC;
    maskDC.CreateCompatibleDC(&screen.dc);
    CBitmap mask;
    ASSERT_TRUE(mask.CreateBitmap(4, 1, 1, 1, nullptr));
    maskDC.SelectObject(&mask);
    image.dc.SetBkColor(key);
    maskDC.BitBlt(0, 0, 4, 1, &image.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(maskDC.GetPixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(maskDC.GetPixel(1, 0), RGB(255, 255, 255));

    // Black where the mask is white in the image, so SRCPAINT adds nothing there.
    screen.dc.SetTextColor(RGB(0, 0, 0));
    screen.dc.SetBkColor(RGB(255, 255, 255));
    screen.dc.BitBlt(0, 0, 4, 1, &maskDC, 0, 0, SRCAND);
    image.dc.SetTextColor(RGB(255, 255, 255));
    image.dc.SetBkColor(RGB(0, 0, 0));
    image.dc.BitBlt(0, 0, 4, 1, &maskDC, 0, 0, SRCAND);  // key pixels become black
    screen.dc.BitBlt(0, 0, 4, 1, &image.dc, 0, 0, SRCPAINT);

    EXPECT_EQ(screen.At(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(screen.At(1, 0), RGB(0, 128, 0));
    EXPECT_EQ(screen.At(2, 0), RGB(200, 100, 50));
    EXPECT_EQ(screen.At(3, 0), RGB(0, 128, 0));
}

TEST(BitBltTest, StretchDoublesPixelsAndPatBltUsesTheBrush)
{
    TestCanvas src(2, 1);
    src.dc.SetPixel(0, 0, RGB(255, 0, 0));
    src.dc.SetPixel(1, 0, RGB(0, 0, 255));
    TestCanvas dst(4, 2);
    dst.dc.SetStretchBltMode(COLORONCOLOR);
    ASSERT_TRUE(dst.dc.StretchBlt(0, 0, 4, 2, &src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(1, 1), RGB(255, 0, 0));
    EXPECT_EQ(dst.At(2, 0), RGB(0, 0, 255));

    CBrush brush(RGB(1, 2, 3));
    dst.dc.SelectObject(&brush);
    ASSERT_TRUE(dst.dc.PatBlt(0, 0, 2, 2, PATCOPY));
    EXPECT_EQ(dst.At(1, 1), RGB(1, 2, 3));
    EXPECT_EQ(dst.At(2, 1), RGB(0, 0, 255));
    EXPECT_FALSE(dst.dc.PatBlt(0, 0, 2, 2, SRCCOPY));  // a pattern blit has no source
}

TEST(BitBltTest, MirroredStretch)
{
    TestCanvas src(2, 1);
    src.dc.SetPixel(0, 0, RGB(255, 0, 0));
    src.dc.SetPixel(1, 0, RGB(0, 0, 255));
    TestCanvas dst(2, 1);
    ASSERT_TRUE(dst.dc.StretchBlt(1, 0, -2, 1, &src.dc, 0, 0, 2, 1, SRCCOPY));
    EXPECT_EQ(dst.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(dst.At(1, 0), RGB(255, 0, 0));
}

}  // namespace dc_blit_test

namespace dc_blit_test {

// A context lends its own pixels only where a SRCCOPY of the same pixels
// would be a plain copy: the rows it hands out are the rectangle's (with
// the viewport's offset), and a clip that cuts the rectangle, a rectangle
// past the surface or a scaling mapping mode refuse without writing.
// Pixels in device coordinates [l, r) x [t, b) that are not the colour.
int DeviceCountNot(const TestCanvas& canvas, COLORREF color, int l, int t, int r, int b)
{
    int n = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            n += canvas.Device(x, y) != color;
    return n;
}

TEST(WriteOwnPixelsTest, RowsOfTheRectangleOrARefusal)
{
    const auto writeRed = [](int width, int height) {
        return [width, height](uint8_t* first, size_t rowBytes) {
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    reinterpret_cast<uint32_t*>(first + static_cast<size_t>(y) * rowBytes)[x] = 0xFFFF0000u;
        };
    };
    {
        TestCanvas canvas(10, 8);
        canvas.dc.SetViewportOrg(1, 2);
        ASSERT_TRUE(canvas.dc.WriteOwnPixels(2, 1, 3, 2, writeRed(3, 2)));
        EXPECT_EQ(DeviceCountNot(canvas, RGB(255, 0, 0), 3, 3, 6, 5), 0);
        EXPECT_EQ(DeviceCountNot(canvas, RGB(255, 255, 255), 0, 0, 10, 8), 6);
        EXPECT_TRUE(canvas.dc.HasDrawn());
    }
    struct Refusal {
        const char* name;
        std::function<void(CDC&)> setUp;
        CRect rect;
    };
    const Refusal refusals[] = {
        {"a clip cutting the rectangle",
         [](CDC& dc) {
             CRgn clip;
             clip.CreateRectRgn(0, 0, 4, 4);
             dc.SelectClipRgn(&clip);
         },
         CRect(2, 2, 6, 6)},
        {"past the surface", [](CDC&) {}, CRect(8, 6, 12, 9)},
        {"a scaling mapping mode", [](CDC& dc) { dc.SetMapMode(MM_LOMETRIC); }, CRect(0, 0, 3, 3)},
        {"an empty rectangle", [](CDC&) {}, CRect(2, 2, 2, 5)},
    };
    for (const Refusal& r : refusals) {
        TestCanvas canvas(10, 8);
        r.setUp(canvas.dc);
        bool called = false;
        EXPECT_FALSE(canvas.dc.WriteOwnPixels(r.rect.left, r.rect.top, r.rect.Width(), r.rect.Height(),
                                              [&](uint8_t*, size_t) { called = true; }))
            << r.name;
        EXPECT_FALSE(called) << r.name;
        EXPECT_EQ(DeviceCountNot(canvas, RGB(255, 255, 255), 0, 0, 10, 8), 0) << r.name;
    }
    {
        // A clip that holds the whole rectangle lends it.
        TestCanvas canvas(10, 8);
        CRgn clip;
        clip.CreateRectRgn(1, 1, 9, 7);
        canvas.dc.SelectClipRgn(&clip);
        EXPECT_TRUE(canvas.dc.WriteOwnPixels(2, 2, 4, 4, writeRed(4, 4)));
        EXPECT_EQ(DeviceCountNot(canvas, RGB(255, 0, 0), 2, 2, 6, 6), 0);
    }
}

}  // namespace dc_blit_test
