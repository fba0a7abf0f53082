/*
 * Draws lines, shapes and fills through device contexts onto small bitmaps and compares the
 * resulting pixels with GDI's rules, or in the last test with Qt's own painter. A test selects
 * pens and brushes, sets modes, draws, then reads pixels back through the canvas. Many of those
 * pens and brushes are locals declared after their canvas, so they are destroyed while still
 * selected; one test pins down that this works for a pen. Expected colours are COLORREF values,
 * with red in the low byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include <QPainter>
#include <QPolygon>

#include "gdi_test_support.h"

namespace dc_shapes_test {

const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);
const COLORREF kRed = RGB(255, 0, 0);

TEST(DcShapesTest, RectangleLeavesOutRightAndBottomEdges)
{
    TestCanvas c(12, 12);
    CBrush brush(kRed);
    c.dc.SelectObject(&brush);
    // The box spans pixels 2 to 7: the pen takes 2 and 7 on both axes, the brush 3 to 6.
    ASSERT_TRUE(c.dc.Rectangle(2, 2, 8, 8));
    EXPECT_EQ(c.At(2, 2), kBlack);  // the stock black pen outlines
    EXPECT_EQ(c.At(7, 7), kBlack);
    EXPECT_EQ(c.At(8, 8), kWhite);
    EXPECT_EQ(c.At(3, 3), kRed);
    EXPECT_EQ(c.At(6, 6), kRed);

    // With the null pen the filled area is one pixel smaller.
    TestCanvas n(12, 12);
    n.dc.SelectStockObject(NULL_PEN);
    n.dc.SelectObject(&brush);
    // Without a pen the fill covers 2 to 6, so pixel 7, where the outline would have been, stays
    // white.
    n.dc.Rectangle(2, 2, 8, 8);
    EXPECT_EQ(n.At(2, 2), kRed);
    EXPECT_EQ(n.At(6, 6), kRed);
    EXPECT_EQ(n.At(7, 7), kWhite);
}

TEST(DcShapesTest, LineToLeavesOutTheEndPointAndMovesThePosition)
{
    TestCanvas c(10, 10);
    c.dc.MoveTo(1, 5);
    ASSERT_TRUE(c.dc.LineTo(6, 5));
    EXPECT_EQ(c.At(1, 5), kBlack);
    EXPECT_EQ(c.At(5, 5), kBlack);
    EXPECT_EQ(c.At(6, 5), kWhite);
    EXPECT_EQ(c.dc.GetCurrentPosition(), CPoint(6, 5));
    // Starts at (6, 5), where the last line stopped, so column 6 is inked from row 5 to row 8.
    c.dc.LineTo(6, 9);
    EXPECT_EQ(c.At(6, 8), kBlack);
    EXPECT_EQ(c.At(6, 9), kWhite);
}

TEST(DcShapesTest, LinesRunningUpOrLeftAlsoLeaveOutOnlyTheEndPoint)
{
    struct Case {
        // The line runs between the first two points; the next two must be inked and the last must
        // not. Going up from (5, 8) to (5, 2), ink ends at (5, 3).
        POINT from, to, first, last, left_out;
    };
    const Case cases[] = {
        {{5, 8}, {5, 2}, {5, 8}, {5, 3}, {5, 2}},  // up
        {{8, 4}, {2, 4}, {8, 4}, {3, 4}, {2, 4}},  // left
        {{8, 8}, {3, 3}, {8, 8}, {4, 4}, {3, 3}},  // up and left
    };
    for (const Case& k : cases) {
        TestCanvas c(10, 10);
        c.dc.MoveTo(k.from.x, k.from.y);
        c.dc.LineTo(k.to.x, k.to.y);
        EXPECT_EQ(c.At(k.first.x, k.first.y), kBlack) << k.from.x << "," << k.from.y;
        EXPECT_EQ(c.At(k.last.x, k.last.y), kBlack) << k.from.x << "," << k.from.y;
        EXPECT_EQ(c.At(k.left_out.x, k.left_out.y), kWhite) << k.from.x << "," << k.from.y;
    }
}

TEST(DcShapesTest, PenStylesAndWidths)
{
    struct Case {
        const char* name;
        int style;
        int width;
        // Solid and null pens have exact counts; styled pens get a range, so the test doesn't
        // depend on exact dash lengths. The wide pen may add up to four pixels for its round caps.
        int minInk, maxInk;  // inked pixels on row 5 of a 40-pixel line
        int rowsInked;
    };
    const Case cases[] = {
        {"solid", PS_SOLID, 1, 40, 40, 1},
        {"dash", PS_DASH, 1, 20, 36, 1},
        {"dot", PS_DOT, 1, 15, 25, 1},
        {"null", PS_NULL, 1, 0, 0, 0},
        {"wide", PS_SOLID, 3, 40, 44, 3},
    };
    for (const Case& k : cases) {
        TestCanvas c(60, 11);
        // Gaps are left unpainted, so the count below sees the pen's own pixels.
        c.dc.SetBkMode(TRANSPARENT);
        CPen pen(k.style, k.width, kRed);
        c.dc.SelectObject(&pen);
        c.dc.MoveTo(10, 5);
        c.dc.LineTo(50, 5);
        // The subtractions cancel out: ink is the number of pixels on row 5 that are not white.
        int ink = 60 - (60 - c.CountNot(kWhite, 0, 5, 60, 6));
        EXPECT_GE(ink, k.minInk) << k.name;
        EXPECT_LE(ink, k.maxInk) << k.name;
        int rows = 0;
        // Counts rows holding any ink, so a 3-pixel pen centred on row 5 must touch three of them.
        for (int y = 0; y < 11; ++y)
            rows += c.CountNot(kWhite, 0, y, 60, y + 1) > 0;
        EXPECT_EQ(rows, k.rowsInked) << k.name;
    }
}

TEST(DcShapesTest, OpaqueBackgroundFillsTheGapsOfStyledLines)
{
    TestCanvas c(40, 3);
    CPen pen(PS_DOT, 1, kRed);
    c.dc.SelectObject(&pen);
    c.dc.SetBkColor(RGB(0, 0, 255));
    c.dc.SetBkMode(OPAQUE);
    c.dc.MoveTo(0, 1);
    c.dc.LineTo(40, 1);
    // Dots are red and gaps blue, so no pixel of the row may stay white; the next check asks that
    // some are blue, which a solid line would fail.
    EXPECT_EQ(c.CountNot(kWhite, 0, 1, 40, 2), 40);
    EXPECT_GT(40 - c.CountNot(RGB(0, 0, 255), 0, 1, 40, 2), 0);
}

TEST(DcShapesTest, InvertingPenDrawnTwiceLeavesNoTrace)
{
    TestCanvas c(20, 20, RGB(10, 200, 30));
    int old = c.dc.SetROP2(R2_NOT);
    EXPECT_EQ(old, R2_COPYPEN);
    c.dc.SelectStockObject(NULL_BRUSH);
    c.dc.Rectangle(2, 2, 15, 15);
    // Each channel is inverted: 255 - 10, 255 - 200 and 255 - 30. Checking a corner also shows
    // that the two edges meeting there don't invert it twice and cancel out.
    EXPECT_EQ(c.At(2, 2), RGB(245, 55, 225));
    EXPECT_EQ(c.At(8, 8), RGB(10, 200, 30));  // hollow brush
    // Inverting is its own undo, so the same outline drawn again must restore the whole canvas.
    c.dc.Rectangle(2, 2, 15, 15);
    EXPECT_EQ(c.CountNot(RGB(10, 200, 30), 0, 0, 20, 20), 0);

    c.dc.SetROP2(R2_XORPEN);
    CPen pen(PS_SOLID, 1, RGB(0xFF, 0, 0));
    c.dc.SelectObject(&pen);
    c.dc.MoveTo(0, 0);
    c.dc.LineTo(5, 0);
    // The pen has red bits only, so green and blue are XORed with zero and keep their values.
    EXPECT_EQ(c.At(1, 0), RGB(10 ^ 0xFF, 200, 30));
}

// Each of the sixteen binary raster operations gives, on a line drawn over
// a coloured canvas, the bits GDI defines for it from the pen's and the
// canvas's bits.
TEST(DcShapesTest, EveryBinaryRasterOperationGivesItsTruthTable)
{
    // In the red and green bytes these two colours pair every combination of pen bit and canvas
    // bit, so two operations with different truth tables can't give the same result. For
    // R2_MASKPEN the red byte is 0x3C & 0x5A = 0x18.
    const COLORREF ground = RGB(0x5A, 0xC3, 0x0F);
    const COLORREF ink = RGB(0x3C, 0x96, 0xF0);
    struct Case {
        int rop;
        // Arguments are pen first, then canvas; swapping them would exchange pairs such as
        // R2_MASKNOTPEN and R2_MASKPENNOT.
        uint32_t (*expected)(uint32_t pen, uint32_t dest);
    };
    const Case cases[] = {
        {R2_BLACK, [](uint32_t, uint32_t) { return 0u; }},
        {R2_NOTMERGEPEN, [](uint32_t p, uint32_t d) { return ~(p | d); }},
        {R2_MASKNOTPEN, [](uint32_t p, uint32_t d) { return ~p & d; }},
        {R2_NOTCOPYPEN, [](uint32_t p, uint32_t) { return ~p; }},
        {R2_MASKPENNOT, [](uint32_t p, uint32_t d) { return p & ~d; }},
        {R2_NOT, [](uint32_t, uint32_t d) { return ~d; }},
        {R2_XORPEN, [](uint32_t p, uint32_t d) { return p ^ d; }},
        {R2_NOTMASKPEN, [](uint32_t p, uint32_t d) { return ~(p & d); }},
        {R2_MASKPEN, [](uint32_t p, uint32_t d) { return p & d; }},
        {R2_NOTXORPEN, [](uint32_t p, uint32_t d) { return ~(p ^ d); }},
        {R2_NOP, [](uint32_t, uint32_t d) { return d; }},
        {R2_MERGENOTPEN, [](uint32_t p, uint32_t d) { return ~p | d; }},
        {R2_COPYPEN, [](uint32_t p, uint32_t) { return p; }},
        {R2_MERGEPENNOT, [](uint32_t p, uint32_t d) { return p | ~d; }},
        {R2_MERGEPEN, [](uint32_t p, uint32_t d) { return p | d; }},
        {R2_WHITE, [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }},
    };
    for (const Case& c : cases) {
        TestCanvas canvas(30, 10, ground);
        CPen pen(PS_SOLID, 1, ink);
        canvas.dc.SelectObject(&pen);
        canvas.dc.SetROP2(c.rop);
        canvas.dc.MoveTo(2, 4);
        canvas.dc.LineTo(25, 4);
        // Complementing also sets the top byte, which an RGB colour leaves at zero, so the result
        // is cut to 24 bits.
        const COLORREF want = c.expected(ink, ground) & 0xFFFFFFu;
        EXPECT_EQ(canvas.At(10, 4), want) << "raster operation " << c.rop;
        EXPECT_EQ(canvas.At(10, 6), ground) << "raster operation " << c.rop;
    }
}

// Merging onto black leaves the pen's and brush's own colours: shapes
// drawn with R2_MERGEPEN onto a black canvas (thick pens over no brush, a
// brush under no pen, apart from each other) give, pixel for pixel, what
// R2_COPYPEN draws there, so the raster operations' layer neither loses
// nor alters a drawn pixel.
TEST(DcShapesTest, MergingOntoBlackDrawsAsCopying)
{
    // Draws one fixed scene under the given operation. The shapes of different colours are kept
    // apart because merging would mix colours where they overlapped, while copying would replace
    // them.
    const auto draw = [](int rop) {
        auto canvas = std::make_unique<TestCanvas>(90, 70, RGB(0, 0, 0));
        CDC& dc = canvas->dc;
        dc.SetROP2(rop);
        CPen thick(PS_SOLID, 5, RGB(200, 60, 30));
        CBrush solid(RGB(90, 90, 250));
        dc.SelectObject(&thick);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Ellipse(5, 5, 60, 45);
        const POINT points[] = {{2, 60}, {30, 20}, {55, 40}, {88, 3}};
        dc.Polyline(points, 4);
        dc.MoveTo(0, 0);
        dc.LineTo(40, 69);
        dc.SelectStockObject(NULL_PEN);
        dc.SelectObject(&solid);
        dc.Rectangle(62, 48, 88, 68);
        return canvas;
    };
    const auto merged = draw(R2_MERGEPEN);
    const auto copied = draw(R2_COPYPEN);
    int drawn = 0;
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
            ASSERT_EQ(merged->At(x, y), copied->At(x, y)) << x << ", " << y;
            drawn += copied->At(x, y) != RGB(0, 0, 0);
        }
    // Guards against two equally empty canvases. The rectangle covers at most 26 by 20 pixels, 520
    // in all, so passing 1000 needs the thick strokes as well.
    EXPECT_GT(drawn, 1000);
}

TEST(DcShapesTest, EllipsePolygonAndBrushes)
{
    TestCanvas c(40, 40);
    CBrush red(kRed);
    c.dc.SelectObject(&red);
    c.dc.SelectStockObject(NULL_PEN);
    // The centre of the bounding box is filled, while (1, 1) near its corner lies outside the
    // curve.
    c.dc.Ellipse(0, 0, 20, 20);
    EXPECT_EQ(c.At(10, 10), kRed);
    EXPECT_EQ(c.At(1, 1), kWhite);

    // The long side runs along x + y = 59, so (22, 22) with sum 44 is inside and (37, 37) with sum
    // 74 is outside.
    POINT tri[] = {{20, 20}, {39, 20}, {20, 39}};
    c.dc.Polygon(tri, 3);
    EXPECT_EQ(c.At(22, 22), kRed);
    EXPECT_EQ(c.At(37, 37), kWhite);

    TestCanvas h(16, 16);
    CBrush hatch(HS_HORIZONTAL, kBlack);
    h.dc.SetBkMode(TRANSPARENT);
    RECT all{0, 0, 16, 16};
    h.dc.FillRect(&all, &hatch);
    int rows = 0;
    for (int y = 0; y < 16; ++y)
        rows += h.CountNot(kWhite, 0, y, 16, y + 1) == 16;
    EXPECT_EQ(rows, 2);  // one line every 8 pixels
    // Two full rows of 16 make 32, so no stray ink lies between the hatch lines.
    EXPECT_EQ(h.CountNot(kWhite, 0, 0, 16, 16), 32);

    // A pattern brush tiles its bitmap.
    CBitmap tile;
    // Bitmap pixels hold red in the high colour byte, the reverse of a COLORREF: 0x00FF0000 is red
    // here, while kRed is 0x000000FF.
    const DWORD bits[4] = {0x00FF0000, 0x000000FF, 0x000000FF, 0x00FF0000};  // red, blue / blue, red
    ASSERT_TRUE(tile.CreateBitmap(2, 2, 1, 32, bits));
    CBrush pattern(&tile);
    TestCanvas p(6, 6);
    // The rectangle is larger than this 6 by 6 canvas, so the fill is cut at its edge. The tile
    // repeats every two pixels: (4, 4) falls on tile pixel (0, 0), red, and (5, 4) on (1, 0),
    // blue.
    p.dc.FillRect(&all, &pattern);
    EXPECT_EQ(p.At(0, 0), kRed);
    EXPECT_EQ(p.At(1, 0), RGB(0, 0, 255));
    EXPECT_EQ(p.At(4, 4), kRed);
    EXPECT_EQ(p.At(5, 4), RGB(0, 0, 255));
}

TEST(DcShapesTest, FrameDraw3dAndSolidRects)
{
    TestCanvas c(10, 10);
    CBrush red(kRed);
    RECT r{1, 1, 9, 9};
    // The frame is one pixel thick and drawn with the brush; right and bottom are excluded, so it
    // lies on 1 and 8 and leaves 2 and 9 white.
    c.dc.FrameRect(&r, &red);
    EXPECT_EQ(c.At(1, 1), kRed);
    EXPECT_EQ(c.At(8, 8), kRed);
    EXPECT_EQ(c.At(2, 2), kWhite);
    EXPECT_EQ(c.At(9, 9), kWhite);

    TestCanvas d(10, 10);
    // The last two numbers before the colours are width and height, so the box spans 1 to 8. The
    // second colour owns both shared corners, (8, 1) and (1, 8), so the red top edge stops at 7.
    d.dc.Draw3dRect(1, 1, 8, 8, kRed, RGB(0, 0, 255));
    EXPECT_EQ(d.At(1, 1), kRed);
    EXPECT_EQ(d.At(7, 1), kRed);
    EXPECT_EQ(d.At(8, 1), RGB(0, 0, 255));
    EXPECT_EQ(d.At(1, 8), RGB(0, 0, 255));
    EXPECT_EQ(d.At(8, 8), RGB(0, 0, 255));
    EXPECT_EQ(d.At(4, 4), kWhite);
    // Filling with a solid colour leaves it as the background colour, as in MFC.
    EXPECT_EQ(d.dc.GetBkColor(), RGB(0, 0, 255));

    // One row of two white pixels, which inverting turns black.
    RECT inv{0, 0, 2, 1};
    d.dc.InvertRect(&inv);
    EXPECT_EQ(d.At(0, 0), kBlack);
    EXPECT_EQ(d.At(1, 0), kBlack);

    // A focus rectangle is drawn by XOR, so the second call erases the first and the red edge from
    // Draw3dRect shows again.
    d.dc.DrawFocusRect(&r);
    d.dc.DrawFocusRect(&r);
    EXPECT_EQ(d.At(1, 1), kRed);
}

TEST(DcShapesTest, SelectObjectHandsBackThePreviousObject)
{
    TestCanvas c(4, 4);
    CPen first(PS_SOLID, 1, kRed);
    CPen second(PS_SOLID, 1, kBlack);
    // The returned pointer is kept because selecting it again later is how the context gets its
    // stock pen back.
    CPen* stock = c.dc.SelectObject(&first);
    ASSERT_NE(stock, nullptr);
    LOGPEN lp{};
    stock->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, kBlack);
    EXPECT_EQ(c.dc.SelectObject(&second), &first);
    EXPECT_EQ(c.dc.SelectObject(stock), &second);
    EXPECT_EQ(c.dc.GetCurrentPen(), stock);

    // An object deleted while selected keeps drawing until replaced.
    {
        CPen temp(PS_SOLID, 1, kRed);
        // The pen's scope ends right after it is selected, yet the line below must still come out
        // red.
        c.dc.SelectObject(&temp);
    }
    c.dc.MoveTo(0, 0);
    c.dc.LineTo(3, 0);
    EXPECT_EQ(c.At(0, 0), kRed);
    // This has to point at a live object, since GetLogPen is called through it after temp is gone.
    CPen* orphan = c.dc.SelectObject(&first);
    ASSERT_NE(orphan, nullptr);
    orphan->GetLogPen(&lp);
    EXPECT_EQ(lp.lopnColor, kRed);

    CBitmap other;
    other.CreateCompatibleBitmap(&c.dc, 2, 2);
    EXPECT_EQ(c.dc.SelectObject(&other), &c.bitmap);
    // Selecting the earlier bitmap takes other out of the context before other is destroyed, which
    // happens ahead of the canvas.
    EXPECT_EQ(c.dc.SelectObject(c.previous), &other);
}

TEST(DcShapesTest, SaveAndRestoreState)
{
    TestCanvas c(4, 4);
    CPen red(PS_SOLID, 1, kRed);
    c.dc.SetTextColor(kRed);
    // This level holds red text, the stock pen, MM_TEXT and a zero origin; everything changed
    // below must return to it.
    int first = c.dc.SaveDC();
    c.dc.SelectObject(&red);
    c.dc.SetTextColor(kBlack);
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetViewportOrg(5, 5);
    int second = c.dc.SaveDC();
    EXPECT_EQ(second, first + 1);
    c.dc.SetBkMode(TRANSPARENT);
    // Minus one means the latest save, so the transparent mode is undone while the origin (5, 5),
    // set before that save, stays.
    ASSERT_TRUE(c.dc.RestoreDC(-1));
    EXPECT_EQ(c.dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(c.dc.GetViewportOrg(), CPoint(5, 5));
    // Adds a level again, so that restoring by number has to discard one above it too.
    c.dc.SaveDC();
    ASSERT_TRUE(c.dc.RestoreDC(first));
    EXPECT_EQ(c.dc.GetTextColor(), kRed);
    EXPECT_EQ(c.dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(c.dc.GetViewportOrg(), CPoint(0, 0));
    EXPECT_NE(c.dc.GetCurrentPen(), &red);
    EXPECT_FALSE(c.dc.RestoreDC(first));  // popped with everything above it
}

TEST(DcShapesTest, ClippingByRectanglesAndRegions)
{
    TestCanvas c(20, 20);
    EXPECT_EQ(c.dc.IntersectClipRect(5, 5, 15, 15), SIMPLEREGION);
    // Cutting a hole out of the rectangle makes the clip complex; the hole covers pixels 8 and 9
    // on both axes.
    EXPECT_EQ(c.dc.ExcludeClipRect(8, 8, 10, 10), COMPLEXREGION);
    // Asks for the whole canvas, so whatever remains white was kept so by the clip.
    c.dc.FillSolidRect(0, 0, 20, 20, kRed);
    EXPECT_EQ(c.dc.GetPixel(4, 4), CLR_INVALID);  // outside the clip region
    RECT box{};
    EXPECT_EQ(c.dc.GetClipBox(&box), COMPLEXREGION);
    // The box is the clip's outer bound, so the hole doesn't shrink it.
    EXPECT_EQ(CRect(box), CRect(5, 5, 15, 15));
    // The clip comes off before pixels outside it are checked, because reading there through the
    // context gives CLR_INVALID.
    c.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(c.At(4, 4), kWhite);
    EXPECT_EQ(c.At(5, 5), kRed);
    EXPECT_EQ(c.At(14, 14), kRed);
    EXPECT_EQ(c.At(15, 15), kWhite);
    EXPECT_EQ(c.At(8, 8), kWhite);
    EXPECT_EQ(c.At(9, 9), kWhite);
    EXPECT_EQ(c.At(10, 10), kRed);

    TestCanvas e(20, 20);
    CRgn round;
    round.CreateEllipticRgn(0, 0, 20, 20);
    EXPECT_EQ(e.dc.SelectClipRgn(&round), COMPLEXREGION);
    CBrush red(kRed);
    e.dc.SelectObject(&red);
    e.dc.SelectStockObject(NULL_PEN);
    // Without a pen the fill is one pixel smaller, so 21 is needed to reach pixel 19, the last on
    // the canvas.
    e.dc.Rectangle(0, 0, 21, 21);
    e.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(e.At(10, 10), kRed);
    EXPECT_EQ(e.At(0, 0), kWhite);
    EXPECT_EQ(e.At(19, 19), kWhite);
    // Blits honour the clip too.
    TestCanvas b(20, 20);
    b.dc.SelectClipRgn(&round);
    b.dc.PatBlt(0, 0, 20, 20, BLACKNESS);
    EXPECT_EQ(b.dc.GetPixel(10, 10), kBlack);
    b.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(b.At(0, 0), kWhite);
}

TEST(DcShapesTest, MappingModes)
{
    TestCanvas c(200, 200);
    // The mode is set first, since MM_TEXT ignores extents.
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowExt(100, 100);
    c.dc.SetViewportExt(200, -200);  // y counts upward
    c.dc.SetViewportOrg(0, 200);
    POINT p{50, 25};
    // x is 50 * 200 / 100 = 100; y is 25 * -200 / 100 + 200 = 150. DPtoLP must then undo this
    // exactly.
    c.dc.LPtoDP(&p);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 150);
    c.dc.DPtoLP(&p);
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 25);
    // On the device this is x from 20 to 40 and y from 160 to 180, because y is flipped; the four
    // checks sit just inside and just outside those edges.
    c.dc.FillSolidRect(10, 10, 10, 10, kRed);  // logical (10,10)-(20,20)
    EXPECT_EQ(c.Device(21, 161), kRed);
    EXPECT_EQ(c.Device(39, 179), kRed);
    EXPECT_EQ(c.Device(41, 170), kWhite);
    EXPECT_EQ(c.Device(21, 159), kWhite);
    EXPECT_EQ(c.dc.GetPixel(15, 15), kRed);
    SIZE s{10, 10};
    // A size has no direction: both sides double to 20, and the negative y extent doesn't make the
    // height negative.
    c.dc.LPtoDP(&s);
    EXPECT_EQ(s.cx, 20);
    EXPECT_EQ(s.cy, 20);

    TestCanvas iso(200, 100);
    iso.dc.SetMapMode(MM_ISOTROPIC);
    iso.dc.SetWindowExt(100, 100);
    iso.dc.SetViewportExt(200, 100);  // units stay square: the x scale shrinks to 1
    // The scales asked for are 2 across and 1 down; the smaller applies to both, so the viewport
    // extent is cut from 200 to 100.
    EXPECT_EQ(iso.dc.GetViewportExt(), CSize(100, 100));
    POINT q{30, 40};
    iso.dc.LPtoDP(&q);
    EXPECT_EQ(q.x, 30);
    EXPECT_EQ(q.y, 40);

    TestCanvas t(50, 50);
    // Logical (10, 10) now lands on device (0, 0); setting the origin back below lets the same
    // pixel be read as (0, 0).
    t.dc.SetWindowOrg(10, 10);  // origins count in MM_TEXT too
    t.dc.SetPixel(10, 10, kRed);
    EXPECT_EQ(t.dc.GetPixel(10, 10), kRed);
    t.dc.SetWindowOrg(0, 0);
    EXPECT_EQ(t.At(0, 0), kRed);
    t.dc.SetWindowExt(5, 5);  // ignored in MM_TEXT
    EXPECT_EQ(t.dc.GetWindowExt(), CSize(1, 1));
}

// A long polyline or polygon under a wide pen (a pencil label's stroke,
// open or closed) draws, pixel for pixel, what Qt's own drawing with the
// same pen and brush draws, for every cap and join and for strokes that
// zigzag, double back, repeat points, close on their start or run off the
// bitmap.
TEST(DcShapesTest, LongWidePolylinesDrawAsQtsOwnStroke)
{
    // The first two fields build the GDI pen, the other two the Qt pen to compare with, so a row
    // must describe the same stroke both ways. Plain PS_SOLID rows pair with round caps and joins.
    struct Pen {
        int style;
        int width;
        Qt::PenCapStyle cap;
        Qt::PenJoinStyle join;
    };
    const Pen pens[] = {
        {PS_SOLID, 5, Qt::RoundCap, Qt::RoundJoin},
        {PS_SOLID, 2, Qt::RoundCap, Qt::RoundJoin},
        {PS_SOLID, 12, Qt::RoundCap, Qt::RoundJoin},
        {PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, Qt::FlatCap, Qt::MiterJoin},
        {PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 7, Qt::SquareCap, Qt::BevelJoin},
    };
    // Gives n + 1 points whose odd ones swing away from y0 by a growing part of h. In the first
    // stroke k = 1 gives (17, 14) and k = 39 gives (283, 185).
    const auto zigzag = [](int x0, int y0, int w, int h, int n) {
        std::vector<POINT> points;
        for (int k = 0; k <= n; ++k)
            points.push_back({x0 + w * k / n, y0 + (k % 2 == 0 ? 0 : h) * k / n});
        return points;
    };
    // A fixed seed makes the walks the same on each run, so a mismatch can be reproduced; the
    // unsigned arithmetic wraps without undefined behaviour.
    uint32_t seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        // The lowest eight bits are dropped because they repeat after short cycles in this kind of
        // generator.
        return static_cast<int>((seed >> 8) % uint32_t(range));
    };
    // The second zigzag runs from x = -30 to 330 and rises above row 0, so it crosses three edges
    // of the 300 by 200 bitmap.
    std::vector<std::vector<POINT>> strokes{zigzag(10, 10, 280, 180, 40), zigzag(-30, 150, 360, -170, 64)};
    for (int s = 0; s < 4; ++s) {
        std::vector<POINT> walk{{150, 100}};
        for (int k = 0; k < 120; ++k) {
            const POINT last = walk.back();
            const int step = s == 3 ? 90 : 25;
            // next(51) - 25 gives a move from -25 to 25 on either axis; the last walk uses 90
            // instead, for long segments that can leave the bitmap.
            walk.push_back({last.x + next(2 * step + 1) - step, last.y + next(2 * step + 1) - step});
            if (k % 17 == 0)
                walk.push_back(walk.back());  // a point recorded twice
        }
        if (s == 1)
            walk.push_back(walk.front());  // closes on its start
        strokes.push_back(walk);
    }
    // Closed: Polygon fills the inside (in either fill mode, or not at all
    // under the null brush) and strokes the outline back to the first point.
    enum class Shape { Polyline, Hollow, Alternate, Winding };
    for (const Pen& pen : pens) {
        // One index covers six strokes in four shapes: the remainder picks the stroke and the
        // quotient the Shape. With i = 13 that is stroke 1 as Alternate, so the order of the enum
        // matters.
        for (size_t i = 0; i < strokes.size() * 4; ++i) {
            const std::vector<POINT>& points = strokes[i % strokes.size()];
            const auto shape = static_cast<Shape>(i / strokes.size());
            TestCanvas ours(300, 200);
            CPen gdi(pen.style, pen.width, RGB(200, 40, 90));
            CBrush fill(RGB(30, 160, 60));
            ours.dc.SelectObject(&gdi);
            if (shape == Shape::Hollow)
                ours.dc.SelectStockObject(NULL_BRUSH);
            else
                ours.dc.SelectObject(&fill);
            ours.dc.SetPolyFillMode(shape == Shape::Winding ? WINDING : ALTERNATE);
            // The fill brush is selected here as well, so a polyline that filled its inside would
            // be caught.
            if (shape == Shape::Polyline)
                ASSERT_TRUE(ours.dc.Polyline(points.data(), static_cast<int>(points.size())));
            else
                ASSERT_TRUE(ours.dc.Polygon(points.data(), static_cast<int>(points.size())));

            // Uses the pixel format of the canvas's own bitmap, so a difference can't come from
            // the format.
            QImage expected(300, 200, qm::ui::BitmapImage(ours.bitmap)->format());
            expected.fill(Qt::white);
            {
                // The block ends the painter before the image is read.
                QPainter painter(&expected);
                painter.setPen(QPen(QColor(200, 40, 90), pen.width, Qt::SolidLine, pen.cap, pen.join));
                QPolygon polygon;
                for (const POINT& point : points)
                    polygon << QPoint(point.x, point.y);
                if (shape == Shape::Polyline) {
                    painter.drawPolyline(polygon);
                } else {
                    painter.setBrush(shape == Shape::Hollow ? QBrush(Qt::NoBrush) : QBrush(QColor(30, 160, 60)));
                    painter.drawPolygon(polygon, shape == Shape::Winding ? Qt::WindingFill : Qt::OddEvenFill);
                }
            }
            int drawn = 0;
            for (int y = 0; y < 200; ++y)
                for (int x = 0; x < 300; ++x) {
                    const QRgb want = expected.pixel(x, y);
                    // A QRgb keeps red in the high colour byte, so the colour is rebuilt as a
                    // COLORREF before comparing.
                    ASSERT_EQ(ours.Device(x, y), RGB(qRed(want), qGreen(want), qBlue(want)))
                        << "pen " << pen.width << ", shape " << i << " at " << x << ", " << y;
                    drawn += want != qRgb(255, 255, 255);
                }
            // Two blank images would match as well, so a minimum of ink is required.
            EXPECT_GT(drawn, 500) << "pen " << pen.width << ", shape " << i;
        }
    }
}

}  // namespace dc_shapes_test
