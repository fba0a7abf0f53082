/*
 * Checks the drawing objects one kind at a time: regions, bitmaps, stock objects and system
 * colours, then the handles of pens and fonts. Most checks make an object, use it through a device
 * context or a region call, and compare single pixels or the fields of the record read back.
 * Bitmaps are also checked through QImage, whose pixels keep red in the high byte where COLORREF
 * keeps it in the low one, so the same colour has two spellings here. Each test builds its own
 * objects and relies on no other test.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <cstring>

#include "gdi_test_support.h"
#include "testsupport/isolated_folders.h"

namespace gdi_objects_test {

TEST(GdiRegionTest, CombineHitTestAndBox)
{
    CRgn a, b, c;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(5, 5, 15, 15);
    // The target of CombineRgn must already exist, so an empty rectangle is made for it to
    // overwrite.
    c.CreateRectRgn(0, 0, 0, 0);
    struct Case {
        int mode;
        int type;
        POINT in, out;
    };
    // The squares overlap in (5, 5) to (10, 10). AND leaves just that rectangle, so it is simple,
    // while OR, XOR and DIFF leave shapes that are no single rectangle. COPY takes the first
    // square alone, and (10, 10) is outside it because right and bottom edges are exclusive.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, {2, 2}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, {9, 9}, {10, 10}},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.CombineRgn(&a, &b, k.mode), k.type) << k.mode;
        EXPECT_TRUE(c.PtInRegion(k.in)) << k.mode;
        EXPECT_FALSE(c.PtInRegion(k.out)) << k.mode;
    }
    CRgn empty;
    EXPECT_EQ(empty.CombineRgn(&a, &b, RGN_AND), RGN_ERROR);  // never created
    CRect box;
    // The loop ended with RGN_COPY, so the union is built again before its box is read.
    c.CombineRgn(&a, &b, RGN_OR);
    EXPECT_EQ(c.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, CRect(0, 0, 15, 15));
    EXPECT_EQ(c.OffsetRgn(5, 0), COMPLEXREGION);
    // Moved right by 5, the union spans (5, 0) to (20, 15), so (19, 14) is its last pixel.
    EXPECT_TRUE(c.PtInRegion(19, 14));
    CRgn d;
    // The corners are sorted to (1, 1) and (3, 3); the first is inside, the second is on the
    // exclusive edge.
    d.CreateRectRgn(3, 3, 1, 1);  // corners in any order
    EXPECT_TRUE(d.PtInRegion(1, 1));
    EXPECT_FALSE(d.PtInRegion(3, 3));

    CRgn ellipse, round, poly;
    ellipse.CreateEllipticRgn(0, 0, 20, 20);
    EXPECT_TRUE(ellipse.PtInRegion(10, 10));
    // Inside the bounding box but outside the circle: (1, 1) is over 12 pixels from the centre and
    // the radius is 10.
    EXPECT_FALSE(ellipse.PtInRegion(1, 1));
    round.CreateRoundRectRgn(0, 0, 20, 20, 10, 10);
    EXPECT_TRUE(round.PtInRegion(10, 1));
    EXPECT_FALSE(round.PtInRegion(0, 0));
    // The long side runs along x + y = 20. (2, 2) adds up to 4 and is inside, (18, 18) to 36 and
    // is outside; the probe rectangle begins at 30 and does not touch the triangle.
    POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
    poly.CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(poly.PtInRegion(2, 2));
    EXPECT_FALSE(poly.PtInRegion(18, 18));
    RECT probe{15, 15, 19, 19};
    EXPECT_FALSE(poly.RectInRegion(&probe));
}

TEST(GdiRegionTest, FillAndFrameRegions)
{
    TestCanvas c(20, 20);
    CRgn rgn;
    rgn.CreateRectRgn(2, 2, 12, 12);
    CBrush red(RGB(255, 0, 0));
    ASSERT_TRUE(c.dc.FillRgn(&rgn, &red));
    EXPECT_EQ(c.At(2, 2), RGB(255, 0, 0));
    EXPECT_EQ(c.At(12, 12), RGB(255, 255, 255));
    CBrush black(RGB(0, 0, 0));
    // The frame is drawn inside the region, one pixel thick: (2, 5) on the left edge turns black
    // and (5, 5) keeps the red fill.
    ASSERT_TRUE(c.dc.FrameRgn(&rgn, &black, 1, 1));
    EXPECT_EQ(c.At(2, 5), RGB(0, 0, 0));
    EXPECT_EQ(c.At(5, 5), RGB(255, 0, 0));
}

TEST(GdiBitmapTest, BitsInAndOut)
{
    // The bits hold red in the high byte, so 0x00112233 reads back as RGB(0x11, 0x22, 0x33). Two
    // pixels of 4 bytes make the row width of 8.
    const DWORD pixels[2 * 2] = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
    CBitmap colour;
    ASSERT_TRUE(colour.CreateBitmap(2, 2, 1, 32, pixels));
    BITMAP info{};
    ASSERT_EQ(colour.GetBitmap(&info), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 2);
    EXPECT_EQ(info.bmHeight, 2);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(info.bmWidthBytes, 8);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&colour);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(0xAA, 0xBB, 0xCC));
    DWORD back[4] = {};
    EXPECT_EQ(colour.GetBitmapBits(sizeof back, back), sizeof back);
    EXPECT_EQ(std::memcmp(back, pixels, sizeof back), 0);

    // Monochrome rows are padded to 16 bits; set bits are white.
    const unsigned char mono[2 * 2] = {0x80, 0x00, 0x40, 0x00};
    CBitmap m;
    // The highest bit is the leftmost pixel: 0x80 sets pixel 0 of the first row and 0x40 sets
    // pixel 1 of the second. Three pixels need one byte, padded to two.
    ASSERT_TRUE(m.CreateBitmap(3, 2, 1, 1, mono));
    m.GetBitmap(&info);
    EXPECT_EQ(info.bmBitsPixel, 1);
    EXPECT_EQ(info.bmWidthBytes, 2);
    // Replaces the colour bitmap in the same context, and BITSPIXEL then follows the bitmap
    // selected.
    dc.SelectObject(&m);
    EXPECT_EQ(dc.GetPixel(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetPixel(1, 1), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetDeviceCaps(BITSPIXEL), 1);
    // Drawing on a monochrome bitmap keeps it black and white.
    dc.SetPixel(2, 1, RGB(200, 200, 200));
    EXPECT_EQ(dc.GetPixel(2, 1), RGB(255, 255, 255));

    CBitmap bad;
    // A zero width, an unsupported depth and an unknown resource number each fail with FALSE.
    EXPECT_FALSE(bad.CreateBitmap(0, 2, 1, 32, nullptr));
    EXPECT_FALSE(bad.CreateBitmap(2, 2, 1, 7, nullptr));
    EXPECT_FALSE(bad.LoadBitmap(4711));  // not compiled in
}

TEST(GdiBitmapTest, ResourceBytesWithAndWithoutFileHeader)
{
    QImage source(3, 2, QImage::Format_RGB32);
    source.fill(qRgb(10, 20, 30));
    source.setPixel(2, 1, qRgb(200, 0, 0));
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(source.save(&buffer, "BMP"));
    // The file header is 14 bytes long. Bitmap resources are stored without it, so the decoder has
    // to take the data in both forms.
    for (int skip : {0, 14}) {  // file, bare DIB
        const auto* data = reinterpret_cast<const unsigned char*>(bmp.constData()) + skip;
        QImage image = qm::ui::DecodeBitmapResource(data, static_cast<size_t>(bmp.size() - skip));
        ASSERT_FALSE(image.isNull()) << skip;
        EXPECT_EQ(image.size(), source.size());
        // Masks off the top byte, so only the colour is compared and not the alpha value.
        EXPECT_EQ(image.pixel(2, 1) & 0xFFFFFFu, qRgb(200, 0, 0) & 0xFFFFFFu) << skip;
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFFu, qRgb(10, 20, 30) & 0xFFFFFFu) << skip;
    }
    const unsigned char junk[50] = {};
    EXPECT_TRUE(qm::ui::DecodeBitmapResource(junk, sizeof junk).isNull());
}

TEST(GdiBitmapTest, ImageBridgeAndPng)
{
    QImage source(4, 3, QImage::Format_ARGB32);
    source.fill(qRgb(1, 2, 3));
    CBitmap bitmap;
    ASSERT_TRUE(qm::ui::CreateBitmapFromImage(bitmap, source));
    EXPECT_EQ(bitmap.GetBitmapDimension(), CSize(4, 3));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.SelectObject(&bitmap);
    // Drawn through the context and read through the image, which shows that both work on the same
    // pixels.
    dc.SetPixel(3, 2, RGB(250, 0, 0));
    EXPECT_EQ(qm::ui::BitmapImage(bitmap)->pixel(3, 2) & 0xFFFFFFu, 0xFA0000u);

    qm::test::TempFolder dir;
    std::string path = (dir / "dc.png").string();
    ASSERT_TRUE(SaveDCToPng(dc, path.c_str()));
    QImage back(QString::fromStdString(path));
    ASSERT_EQ(back.size(), QSize(4, 3));
    EXPECT_EQ(back.pixel(3, 2) & 0xFFFFFFu, 0xFA0000u);
    EXPECT_EQ(back.pixel(0, 0) & 0xFFFFFFu, 0x010203u);
    // A context that was never created has nothing to save.
    CDC none;
    EXPECT_FALSE(SaveDCToPng(none, path.c_str()));

    // A context attached to an outside image draws into it.
    QImage page(10, 10, QImage::Format_RGB32);
    page.fill(Qt::white);
    CDC attached;
    // The context draws into the caller's image, which must outlive it; page is declared first and
    // so is destroyed last. The second argument comes back as LOGPIXELSY.
    attached.AttachImage(&page, 300);
    EXPECT_EQ(attached.GetDeviceCaps(LOGPIXELSY), 300);
    attached.FillSolidRect(0, 0, 2, 2, RGB(0, 0, 255));
    EXPECT_EQ(page.pixel(1, 1) & 0xFFFFFFu, 0x0000FFu);
    EXPECT_EQ(CDC::FromHandle(attached.GetSafeHdc()), &attached);
}

TEST(GdiStockTest, StockObjectsAndSystemColours)
{
    struct Brush {
        int index;
        COLORREF color;
    };
    for (Brush b : {Brush{WHITE_BRUSH, RGB(255, 255, 255)}, Brush{LTGRAY_BRUSH, RGB(192, 192, 192)},
                    Brush{GRAY_BRUSH, RGB(128, 128, 128)}, Brush{DKGRAY_BRUSH, RGB(64, 64, 64)},
                    Brush{BLACK_BRUSH, RGB(0, 0, 0)}}) {
        CBrush* brush = CBrush::FromHandle(GetStockObject(b.index));
        ASSERT_NE(brush, nullptr) << b.index;
        LOGBRUSH lb{};
        brush->GetLogBrush(&lb);
        EXPECT_EQ(lb.lbStyle, BS_SOLID);
        EXPECT_EQ(lb.lbColor, b.color) << b.index;
    }
    EXPECT_EQ(GetStockObject(NULL_BRUSH), GetStockObject(HOLLOW_BRUSH));
    // Index 9 lies between the stock pens and the stock fonts and names no object.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(CGdiObject::FromHandle(GetStockObject(DEFAULT_GUI_FONT))->GetObjectType(), OBJ_FONT);
    EXPECT_EQ(CGdiObject::FromHandle(GetStockObject(BLACK_PEN))->GetObjectType(), OBJ_PEN);
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));  // stock objects stay
    EXPECT_NE(CPen::FromHandle(GetStockObject(BLACK_PEN)), nullptr);

    EXPECT_EQ(COLOR_BTNFACE, 15);
    EXPECT_EQ(COLOR_3DFACE, COLOR_BTNFACE);
    EXPECT_EQ(COLOR_WINDOW, 5);
    EXPECT_EQ(COLOR_HIGHLIGHT, 13);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));
    // An index out of range gives colour 0 and a null brush.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    ASSERT_NE(face, nullptr);
    // Both names are the same index, and asking twice gives the same brush handle.
    EXPECT_EQ(face, GetSysColorBrush(COLOR_3DFACE));
    TestCanvas c(4, 4);
    RECT all{0, 0, 4, 4};
    c.dc.FillRect(&all, CBrush::FromHandle(face));
    EXPECT_EQ(c.At(3, 3), GetSysColor(COLOR_BTNFACE));
}

TEST(GdiObjectTest, HandlesDetachAttachAndDelete)
{
    CPen pen(PS_DASH, 2, RGB(1, 2, 3));
    EXPECT_EQ(pen.GetObjectType(), OBJ_PEN);
    // While pen holds the handle, FromHandle finds pen itself and makes no second wrapper.
    EXPECT_EQ(CPen::FromHandle(pen.m_hObject), &pen);
    // Detach gives up the handle without deleting it, so the pen can still be read through another
    // wrapper and attached to a new owner.
    HGDIOBJ h = pen.Detach();
    EXPECT_EQ(pen.m_hObject, nullptr);
    CPen* temp = CPen::FromHandle(h);
    ASSERT_NE(temp, nullptr);
    LOGPEN lp{};
    temp->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, 2);
    CPen again;
    ASSERT_TRUE(again.Attach(h));
    EXPECT_EQ(again.m_hObject, h);
    EXPECT_TRUE(again.DeleteObject());
    // The first delete cleared the handle, so the second has nothing to delete and the type reads
    // as 0.
    EXPECT_FALSE(again.DeleteObject());
    EXPECT_EQ(again.GetObjectType(), 0u);

    CFont font;
    EXPECT_FALSE(font.CreateFontIndirect(nullptr));
    // The name is cut to 31 characters, since the 32 of lfFaceName include the terminator.
    ASSERT_TRUE(font.CreateFont(-20, 0, 0, 0, FW_BOLD, TRUE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                                "A face name longer than thirty-one characters"));
    LOGFONT lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -20);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfItalic, TRUE);
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
    EXPECT_EQ(MulDiv(120, 96, 720), 16);
    // Halves round away from zero, so -2.5 becomes -3; a zero divisor gives -1.
    EXPECT_EQ(MulDiv(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

}  // namespace gdi_objects_test
