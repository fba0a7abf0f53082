#include <gtest/gtest.h>

#include "gdi_test_support.h"

namespace {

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

}  // namespace
