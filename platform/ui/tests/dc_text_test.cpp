/*
 * Checks text measuring and drawing through a device context by drawing on a small in-memory
 * canvas and reading its pixels back. Tests build a font, select it into the canvas's DC, and
 * compare either the extents and metrics the DC reports or the box of pixels that changed.
 * Measured sizes serve as the yardstick for drawn ones, so the extent test underpins the
 * alignment, wrapping and clipping tests. Expected values are mostly relations or tolerances
 * rather than exact pixels, because glyph shapes and antialiasing vary. The font has to be
 * selected before anything is measured or drawn.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_test_support.h"

namespace dc_text_test {

// Untouched canvas pixels are expected to have this colour, so whatever differs from it counts as
// drawn.
const COLORREF kWhite = RGB(255, 255, 255);

// Creates the font in the caller's object and hands the same object back, so the call can sit
// inside SelectObject. The negative lfHeight asks for a character height, the cell without its
// internal leading; a positive one would ask for the whole cell.
CFont& FontOfHeight(CFont& font, int height, LONG weight = FW_NORMAL)
{
    LOGFONT lf{};
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    font.CreateFontIndirect(&lf);
    return font;
}

// Bounding box of the non-white pixels.
CRect Ink(const TestCanvas& c, int w, int h)
{
    // The box starts inside out, so the first inked pixel sets all four sides. With no ink it
    // stays that way and IsRectEmpty is true. Right and bottom are exclusive: a lone pixel at (3,
    // 4) gives (3, 4, 4, 5).
    CRect box(w, h, -1, -1);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (c.Device(x, y) != kWhite) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

TEST(DcTextTest, ExtentGrowsWithFontHeightAndWeight)
{
    TestCanvas c(10, 10);
    // Starting from zero makes the first pass check that the smallest font has a positive extent;
    // later passes must be strictly larger than the one before.
    CSize previous(0, 0);
    for (int height : {8, 12, 16, 24, 36}) {
        CFont font;
        c.dc.SelectObject(&FontOfHeight(font, height));
        CSize size = c.dc.GetTextExtent("Measure me");
        EXPECT_GT(size.cx, previous.cx) << height;
        EXPECT_GT(size.cy, previous.cy) << height;
        EXPECT_GE(size.cy, height) << height;
        TEXTMETRIC tm{};
        ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
        EXPECT_EQ(tm.tmHeight, size.cy);
        EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
        // Holds because the font was asked for by character height: cell height less internal
        // leading gives back the requested number.
        EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, height);
        previous = size;
    }
    CFont regular, bold;
    c.dc.SelectObject(&FontOfHeight(regular, 16));
    int normal = c.dc.GetTextExtent("Weight").cx;
    c.dc.SelectObject(&FontOfHeight(bold, 16, FW_BOLD));
    EXPECT_GT(c.dc.GetTextExtent("Weight").cx, normal);
    EXPECT_EQ(c.dc.GetTextExtent("").cx, 0);
}

TEST(DcTextTest, PointFontsFollowTheResolution)
{
    TestCanvas c(10, 10);
    CFont font;
    // The size is in tenths of a point: 120 is 12 points, and 12 * 96 / 72 = 16 pixels, stored
    // negative as a character height.
    ASSERT_TRUE(font.CreatePointFont(120, "DejaVu Sans", &c.dc));
    LOGFONT lf{};
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -16);  // 12 points at 96 dots per inch
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
}

TEST(DcTextTest, TextOutDrawsInsideItsExtentWithAlignment)
{
    TestCanvas c(200, 60);
    CFont font;
    c.dc.SelectObject(&FontOfHeight(font, 20));
    c.dc.SetTextColor(RGB(0, 0, 0));
    c.dc.SetBkMode(TRANSPARENT);
    CSize size = c.dc.GetTextExtent("Hello");
    ASSERT_TRUE(c.dc.TextOut(10, 10, "Hello"));
    CRect ink = Ink(c, 200, 60);
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.right, 10 + size.cx);
    EXPECT_LE(ink.bottom, 10 + size.cy);
    // The upper bounds alone would also pass for a stray dot, so the ink must fill more than half
    // of the measured width.
    EXPECT_GT(ink.Width(), size.cx / 2);

    TestCanvas r(200, 60);
    r.dc.SelectObject(&font);
    r.dc.SetBkMode(TRANSPARENT);
    // The point given to TextOut now names the right end of the baseline instead of the top left
    // corner of the cell. The ink may stop a few pixels short of 190 because a glyph has some
    // blank space at its side.
    r.dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    r.dc.TextOut(190, 40, "Hello");
    CRect right = Ink(r, 200, 60);
    EXPECT_LE(right.right, 190);
    EXPECT_GE(right.right, 185);
    EXPECT_LE(right.bottom, 41);  // no descenders in "Hello"

    // Opaque mode paints the background of the whole text cell.
    TestCanvas o(200, 60);
    o.dc.SelectObject(&font);
    o.dc.SetBkColor(RGB(0, 0, 255));
    // No SetBkMode call here: a new DC starts in opaque mode. The size measured on the first
    // canvas still applies, as the same font is selected.
    o.dc.TextOut(0, 0, "Hello");
    EXPECT_EQ(o.Device(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(o.Device(size.cx - 1, size.cy - 1), RGB(0, 0, 255));
    EXPECT_EQ(o.Device(size.cx + 1, 0), kWhite);
}

TEST(DcTextTest, ExtTextOutOpaqueAndClipped)
{
    TestCanvas c(100, 40);
    CFont font;
    c.dc.SelectObject(&FontOfHeight(font, 30));
    c.dc.SetBkColor(RGB(0, 255, 0));
    c.dc.SetBkMode(TRANSPARENT);
    RECT r{0, 0, 20, 40};
    // ETO_OPAQUE fills the rectangle with the background colour even though the background mode is
    // transparent. Pixel (19, 39) is the last one inside, since right and bottom are exclusive,
    // and the text is far wider than 20 pixels, so it would spill over without ETO_CLIPPED.
    ASSERT_TRUE(c.dc.ExtTextOut(0, 0, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWWWW"));
    EXPECT_EQ(c.Device(19, 39), RGB(0, 255, 0));
    EXPECT_EQ(c.CountNot(kWhite, 20, 0, 100, 40), 0);
}

TEST(DcTextTest, DrawTextMeasuresWithCalcRect)
{
    TestCanvas c(10, 10);
    CFont font;
    c.dc.SelectObject(&FontOfHeight(font, 14));
    const CSize one = c.dc.GetTextExtent("alpha beta gamma");

    // Measuring keeps the left and top corner and replaces right and bottom, so the 1 by 1
    // starting size must not matter.
    CRect single(5, 5, 6, 6);
    int h = c.dc.DrawText("alpha beta gamma", &single, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(h, one.cy);
    EXPECT_EQ(single, CRect(5, 5, 5 + one.cx, 5 + one.cy));

    const int word = c.dc.GetTextExtent("gamma").cx;
    // Room for one word but not for two, so the three words land on three lines.
    CRect wrapped(0, 0, word + 2, 0);
    h = c.dc.DrawText("alpha beta gamma", &wrapped, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(h, 3 * one.cy);
    EXPECT_LE(wrapped.Width(), word + 2);

    // A word wider than the rectangle stays whole and widens the result.
    CRect narrow(0, 0, 5, 0);
    c.dc.DrawText("alphabet", &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(narrow.Width(), c.dc.GetTextExtent("alphabet").cx);
    EXPECT_EQ(narrow.Height(), one.cy);

    // Line breaks count without DT_SINGLELINE only.
    CRect lines(0, 0, 500, 0);
    // The pair "\r\n" is one break, not two, which makes three lines here.
    EXPECT_EQ(c.dc.DrawText("one\ntwo\r\nthree", &lines, DT_CALCRECT), 3 * one.cy);
    CRect flat(0, 0, 500, 0);
    EXPECT_EQ(c.dc.DrawText("one\ntwo", &flat, DT_CALCRECT | DT_SINGLELINE), one.cy);

    // '&' is a prefix unless DT_NOPREFIX says otherwise.
    CRect prefix(0, 0, 500, 0), plain(0, 0, 500, 0);
    c.dc.DrawText("&File", &prefix, DT_CALCRECT | DT_SINGLELINE);
    c.dc.DrawText("&File", &plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(prefix.Width(), c.dc.GetTextExtent("File").cx);
    EXPECT_EQ(plain.Width(), c.dc.GetTextExtent("&File").cx);

    CRect tabs(0, 0, 500, 0);
    TEXTMETRIC tm{};
    c.dc.GetTextMetrics(&tm);
    c.dc.DrawText("a\tb", &tabs, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
    // Default tab stops are eight average character widths apart. "a" ends before the first stop,
    // so "b" starts exactly there.
    EXPECT_EQ(tabs.Width(), 8 * tm.tmAveCharWidth + c.dc.GetTextExtent("b").cx);
}

TEST(DcTextTest, DrawTextEllipses)
{
    TestCanvas c(10, 10);
    CFont font;
    c.dc.SelectObject(&FontOfHeight(font, 14));
    const char* path = "/home/user/some/long/folder/report.txt";
    // The rectangle is based on the shortened path, so the full path cannot fit while the file
    // name behind an ellipsis can. The path has no spaces, so it counts as a single word for
    // DT_WORD_ELLIPSIS too.
    const int fileWidth = c.dc.GetTextExtent(".../report.txt").cx;
    struct Case {
        const char* name;
        UINT flag;
    };
    for (const Case& k : {Case{"end", DT_END_ELLIPSIS}, Case{"path", DT_PATH_ELLIPSIS}, Case{"word", DT_WORD_ELLIPSIS}}) {
        CRect r(0, 0, fileWidth + 10, 0);
        c.dc.DrawText(path, &r, DT_CALCRECT | DT_SINGLELINE | k.flag);
        EXPECT_LE(r.Width(), fileWidth + 10) << k.name;
        EXPECT_GT(r.Width(), 0) << k.name;
    }
    // Text that fits is left alone.
    CRect fits(0, 0, 500, 0);
    c.dc.DrawText("short", &fits, DT_CALCRECT | DT_SINGLELINE | DT_END_ELLIPSIS);
    EXPECT_EQ(fits.Width(), c.dc.GetTextExtent("short").cx);
}

TEST(DcTextTest, DrawTextAlignsAndClips)
{
    CFont font;
    struct Case {
        const char* name;
        UINT format;
        bool right, middle, bottom;
    };
    const Case cases[] = {
        {"left top", DT_SINGLELINE, false, false, false},
        {"right", DT_SINGLELINE | DT_RIGHT, true, false, false},
        {"centre", DT_SINGLELINE | DT_CENTER | DT_VCENTER, false, true, false},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, false, false, true},
    };
    for (const Case& k : cases) {
        // A new canvas for each case keeps the ink of one alignment out of the next one's box.
        TestCanvas c(200, 100);
        c.dc.SelectObject(&FontOfHeight(font, 16));
        c.dc.SetBkMode(TRANSPARENT);
        CSize size = c.dc.GetTextExtent("Text");
        CRect r(0, 0, 200, 100);
        int h = c.dc.DrawText("Text", &r, k.format);
        CRect ink = Ink(c, 200, 100);
        // Without this check a blank canvas would pass some of the bounds below: its box has left
        // 200 and bottom -1.
        ASSERT_FALSE(ink.IsRectEmpty()) << k.name;
        if (k.right)
            EXPECT_GE(ink.left, 200 - size.cx - 1) << k.name;  // antialiased edges may bleed a pixel
        else if (k.middle)
            EXPECT_NEAR(ink.CenterPoint().x, 100, 4) << k.name;
        else
            EXPECT_LT(ink.left, 4) << k.name;
        if (k.middle) {
            EXPECT_NEAR(ink.CenterPoint().y, 50, 5) << k.name;
            // With DT_VCENTER or DT_BOTTOM the result is the distance from the top of the
            // rectangle to the bottom of the text, not the text height. A 20 pixel line centred in
            // 100 gives 40 + 20 = 60.
            EXPECT_EQ(h, (100 - size.cy) / 2 + size.cy) << k.name;
        } else if (k.bottom) {
            EXPECT_GE(ink.top, 100 - size.cy) << k.name;
            EXPECT_EQ(h, 100) << k.name;
        } else {
            EXPECT_LT(ink.bottom, size.cy + 1) << k.name;
            EXPECT_EQ(h, size.cy) << k.name;
        }
    }
    // Clipped to the rectangle unless DT_NOCLIP.
    TestCanvas c(200, 40);
    c.dc.SelectObject(&FontOfHeight(font, 20));
    c.dc.SetBkMode(TRANSPARENT);
    CRect small(0, 0, 10, 40);
    // The clipped drawing has to come first: both use one canvas, and the spill of the unclipped
    // one would spoil the zero count.
    c.dc.DrawText("WWWW", &small, DT_SINGLELINE);
    EXPECT_EQ(c.CountNot(kWhite, 10, 0, 200, 40), 0);
    c.dc.DrawText("WWWW", &small, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(c.CountNot(kWhite, 10, 0, 200, 40), 0);
}

TEST(DcTextTest, TextScalesWithTheMappingMode)
{
    TestCanvas c(10, 10);
    CFont font;
    c.dc.SelectObject(&FontOfHeight(font, 10));
    CSize logical = c.dc.GetTextExtent("Scale");
    // The extents set next take effect only in a mode that allows scaling, so this comes first.
    // One logical unit then covers two device pixels.
    c.dc.SetMapMode(MM_ANISOTROPIC);
    c.dc.SetWindowExt(1, 1);
    c.dc.SetViewportExt(2, 2);
    // The font doubles on the device, so its logical size stays about the same.
    CSize mapped = c.dc.GetTextExtent("Scale");
    EXPECT_NEAR(mapped.cx, logical.cx, 2);
    EXPECT_NEAR(mapped.cy, logical.cy, 1);
}

TEST(DcTextTest, EscapementTurnsTheText)
{
    TestCanvas c(60, 120);
    LOGFONT lf{};
    lf.lfHeight = -16;
    // In tenths of a degree, counterclockwise. The text runs up from (10, 110), and the cell's
    // height extends to the right of that point.
    lf.lfEscapement = 900;  // upward
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    CFont font;
    font.CreateFontIndirect(&lf);
    c.dc.SelectObject(&font);
    c.dc.SetBkMode(TRANSPARENT);
    c.dc.TextOut(10, 110, "Upward");
    CRect ink = Ink(c, 60, 120);
    EXPECT_GT(ink.Height(), ink.Width());
    EXPECT_LE(ink.bottom, 111);
    EXPECT_GE(ink.left, 10);
}

// A stored font can ask for any size: GDI draws nothing larger than its
// rasteriser handles and neither may we. A thin face stretched forty times
// wide at about fifty pixels made the glyph rasteriser fail, and Qt then
// copied the glyph from a null bitmap; a cell of tens of thousands of pixels
// wraps Qt's metrics round to negative heights.
TEST(DcTextTest, AbsurdFontSizesAreClampedAndStillDraw)
{
    struct Case {
        // A negative height is a character height and a positive one a cell height, which is why
        // the positive row below has a tighter cell limit. Width 0 means no stretching, hence its
        // ratio of 1.0.
        LONG height, width, weight;
        LONG cellAtMost;   // tmHeight
        double widerAtMost;  // tmAveCharWidth over that of the same font unstretched
    };
    const Case cases[] = {
        {-47, 327685, FW_THIN, 60, 10.5},  // a label's font zoomed 2.5 times
        {-64, 131074, FW_EXTRALIGHT, 80, 10.5},
        {-6291456, 0, FW_NORMAL, 20000, 1.0},  // a cell height from a damaged record
        {6291456, 0, FW_NORMAL, 16384, 1.0},
        {-2000, 2000000, FW_NORMAL, 2400, 8.3},  // the stretched em stays below the same limit
    };
    for (const Case& k : cases) {
        LOGFONT lf{};
        lf.lfHeight = k.height;
        lf.lfWeight = k.weight;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        TestCanvas c(64, 48);
        CFont plain;
        plain.CreateFontIndirect(&lf);
        c.dc.SelectObject(&plain);
        TEXTMETRIC unstretched{};
        ASSERT_TRUE(c.dc.GetTextMetrics(&unstretched));
        // Set only after the plain font is made, so the two fonts differ in width alone and their
        // averages can be compared.
        lf.lfWidth = k.width;
        CFont font;
        font.CreateFontIndirect(&lf);
        c.dc.SelectObject(&font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
        EXPECT_GT(tm.tmHeight, 0) << k.height;
        EXPECT_LE(tm.tmHeight, k.cellAtMost) << k.height;
        EXPECT_GT(tm.tmAveCharWidth, 0) << k.height;
        // The extra 1 allows for rounding to whole pixels: an unstretched average of 20 with a
        // ratio of 10.5 permits 211.
        EXPECT_LE(tm.tmAveCharWidth, k.widerAtMost * unstretched.tmAveCharWidth + 1) << k.height << " " << k.width;
        c.dc.SetBkMode(TRANSPARENT);
        c.dc.SetTextColor(RGB(0, 0, 0));
        // An empty rectangle at the canvas centre acts as an anchor point. DT_NOCLIP is needed, as
        // clipping to it would hide all the text.
        CRect at(30, 24, 30, 24);
        c.dc.DrawText("0.00 in Pmm", &at, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        // Ink is required only of the rows at -47 and -64. Strokes of the huge fonts may miss a 64
        // by 48 canvas, so there the drawing just has to finish.
        if (k.height > -100 && k.height < 0) {
            EXPECT_GT(c.CountNot(kWhite, 0, 0, 64, 48), 0) << "ink of " << k.height;
        }
    }
}

// Widths a person picks keep drawing as they did: the average character
// comes out as wide as asked.
TEST(DcTextTest, WidthStretchesTheFaceToTheAverageAsked)
{
    for (LONG width : {4, 8, 20, 60}) {
        TestCanvas c(10, 10);
        LOGFONT lf{};
        lf.lfHeight = -16;
        lf.lfWidth = width;
        std::strcpy(lf.lfFaceName, "DejaVu Sans");
        CFont font;
        font.CreateFontIndirect(&lf);
        c.dc.SelectObject(&font);
        TEXTMETRIC tm{};
        ASSERT_TRUE(c.dc.GetTextMetrics(&tm));
        // The tolerance grows with the width by integer division: 1 for widths 4 and 8, 3 for 20
        // and 7 for 60.
        EXPECT_NEAR(tm.tmAveCharWidth, width, 1 + width / 10) << width;
    }
}

}  // namespace dc_text_test
