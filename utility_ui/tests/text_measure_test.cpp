/*
 * Tests the font size conversions and the text measuring, fitting, wrapping and drawing built on
 * them. Sizes are given in tenths of a point, so 120 means 12 points, and a LOGFONT carries such a
 * size in lfWidth until a conversion turns it into a negative pixel height in lfHeight. Most
 * expected values are computed from other measurements of the same font, so the tests don't depend
 * on exact glyph sizes. Drawing is checked by the bounding box of the pixels that are no longer
 * white.
 */
#include "utility_ui/text_measure.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/gdi_qt.h"
#include "utility_ui/font_sizes.h"

namespace text_measure_test {

// A white memory context of the size, at 96 dots per inch.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    Canvas(int w, int h)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        // Text must leave the white ground alone, so that only the glyphs count as ink.
        dc.SetBkMode(TRANSPARENT);
    }
    CRect Ink() const
    {
        const QImage& img = *qm::ui::BitmapImage(bitmap);
        // Starts inside out, so the first ink pixel sets all four sides, and a blank canvas gives
        // a rectangle that IsRectEmpty reports as empty. Right and bottom lie one past the last
        // ink pixel, as usual for a CRect.
        CRect box(img.width(), img.height(), -1, -1);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
};

// The size is in tenths of a point and still has to be converted, or lfHeight set by hand, before
// the font is used at that size. The escapement is in tenths of a degree, counterclockwise: 900
// reads upward, 2700 downward.
LOGFONT Face(int size, LONG escapement = 0)
{
    LOGFONT lf = OSPMakeLogFont("DejaVu Sans", size, FALSE, FALSE, DEFAULT_QUALITY);
    lf.lfEscapement = escapement;
    return lf;
}

int HeightOf(const CFont& font)
{
    LOGFONT lf{};
    font.GetLogFont(&lf);
    return lf.lfHeight;
}

TEST(FontSizesTest, TenthsOfAPointAndDeviceHeights)
{
    Canvas c(1, 1);
    LOGFONT lf{};
    lf.lfWidth = 120;
    OSPFontPointsToHeight(lf, &c.dc);
    // 120 tenths at 96 dots per inch: 120 * 96 / 720 = 16. The size moves from one field to the
    // other and the source is cleared; an lfWidth left in place would be taken as the character
    // width and stretch the glyphs.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWidth, 0);
    OSPFontHeightToPoints(lf, &c.dc);
    EXPECT_EQ(lf.lfWidth, 120);
    EXPECT_EQ(lf.lfHeight, 0);

    LOGFONT same = lf;
    OSPFontPointsToHeight(same, nullptr);
    OSPFontPointsToHeightAtDpi(same, 0);
    OSPFontPointsToHeightScaled(same, 96, 0);
    EXPECT_EQ(std::memcmp(&same, &lf, sizeof lf), 0);  // nothing without a resolution

    struct Case {
        int size, dpi, units, height;
    };
    // The height is size * dpi / (10 * units), with the fraction dropped: 100 * 300 / 720 = 41.67
    // gives 41, and 95 * 96 / 720 = 12.67 gives 12. With 1440 units to the inch, 120 * 600 / 14400
    // = 5.
    for (Case k : {Case{120, 96, 72, -16}, Case{100, 300, 72, -41}, Case{95, 96, 72, -12}, Case{120, 600, 1440, -5}}) {
        LOGFONT f{};
        f.lfWidth = k.size;
        OSPFontPointsToHeightScaled(f, k.dpi, k.units);
        EXPECT_EQ(f.lfHeight, k.height) << k.size << "/" << k.dpi << "/" << k.units;
        if (k.units == 72) {
            LOGFONT g{};
            g.lfWidth = k.size;
            OSPFontPointsToHeightAtDpi(g, k.dpi);
            EXPECT_EQ(g.lfHeight, k.height);
        }
    }
    LOGFONT d{};
    d.lfWidth = 120;
    OSPFontPointsToHeightForDisplay(d);
    EXPECT_EQ(d.lfHeight, -16);
    OSPFontHeightToPointsForDisplay(d);
    EXPECT_EQ(d.lfWidth, 120);

    EXPECT_EQ(OSPInchesToPixels(1.0, &c.dc, TRUE), 96);
    // Unlike font heights, inches are rounded: 0.26 * 96 = 24.96 becomes 25.
    EXPECT_EQ(OSPInchesToPixels(0.26, &c.dc, FALSE), 25);
    EXPECT_EQ(OSPInchesToPixels(1.0, static_cast<CDC*>(nullptr), TRUE), 0);
}

TEST(FontSizesTest, FontsFromAFaceName)
{
    // Three points, 30, is the smallest size accepted here; 29 yields no font. At 96 dots per inch
    // 30 becomes a height of 30 * 96 / 720 = 4.
    EXPECT_EQ(OSPCreateFont("DejaVu Sans", 29, FALSE, FALSE, 0), nullptr);
    auto font = OSPCreateFont("A face whose name is longer than thirty-one", 30, TRUE, TRUE, ANTIALIASED_QUALITY);
    ASSERT_NE(font, nullptr);
    LOGFONT lf{};
    font->GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -4);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfWeight, 800);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
    EXPECT_EQ(lf.lfPitchAndFamily, 4);
    // lfFaceName holds 32 characters with the terminator, so a longer name has to be cut to 31.
    EXPECT_EQ(std::strlen(lf.lfFaceName), 31u);
    EXPECT_EQ(OSPMakeLogFont("x", 100, FALSE, FALSE, 0).lfWeight, 400);
    EXPECT_NE(OSPCreateFontFromLogFont(lf), nullptr);
}

TEST(TextMeasureTest, ExtentsAndLayout)
{
    Canvas c(1, 1);
    auto font = OSPCreateFontFromLogFont([] {
        LOGFONT lf = Face(120);
        OSPFontPointsToHeightAtDpi(lf, 96);
        return lf;
    }());
    CFont* before = c.dc.GetCurrentFont();
    CSize one = OSPMeasureTextExtent(&c.dc, font.get(), "alpha beta");
    EXPECT_EQ(c.dc.GetCurrentFont(), before);  // put back
    EXPECT_GT(one.cx, 0);
    CSize two = OSPMeasureTextExtent(&c.dc, font.get(), "alpha\nbeta");
    EXPECT_EQ(two.cy, 2 * one.cy);
    EXPECT_LT(two.cx, one.cx);
    EXPECT_EQ(OSPGetTextWidth(&c.dc, font.get(), "alpha beta"), one.cx);
    EXPECT_EQ(OSPGetTextHeight(&c.dc, font.get(), "alpha beta"), one.cy);
    EXPECT_EQ(OSPMeasureTextExtentOnScreen(font.get(), "alpha beta"), one);
    EXPECT_EQ(OSPMeasureTextExtent(nullptr, font.get(), "x"), CSize(0, 0));
    // "&" is text, not a prefix.
    EXPECT_GT(OSPGetTextWidth(&c.dc, font.get(), "&File"), OSPGetTextWidth(&c.dc, font.get(), "File"));

    const int alphaWidth = OSPGetTextWidth(&c.dc, font.get(), "alpha");
    // Wide enough for "alpha" but not for "alpha beta": with wrapping on, the text takes two
    // lines. With wrapping off the width is ignored and the plain extent comes back.
    CRect narrow(0, 0, alphaWidth + 4, 100);
    EXPECT_EQ(OSPMeasureText(&c.dc, font.get(), narrow, "alpha beta", TRUE).cy, 2 * one.cy);
    EXPECT_EQ(OSPMeasureText(&c.dc, font.get(), narrow, "alpha beta", FALSE), one);
    EXPECT_EQ(OSPMeasureText(&c.dc, font.get(), narrow, "", TRUE), CSize(0, 0));
    EXPECT_EQ(OSPMeasureTextOnScreen(font.get(), narrow, "alpha beta", TRUE).cy, 2 * one.cy);
    EXPECT_EQ(OSPMeasureTextHeight(&c.dc, font.get(), narrow, "alpha beta", TRUE), 2 * one.cy);
    // The offsets are distances from the top of the rectangle, for the wrapped text: two lines in
    // a height of 100 leave 100 - 2 * one.cy above bottom-aligned text and half of that above
    // centred text.
    EXPECT_EQ(OSPTextBottomOffset(&c.dc, font.get(), narrow, "alpha beta"), 100 - 2 * one.cy);
    EXPECT_EQ(OSPTextCenterOffset(&c.dc, font.get(), narrow, "alpha beta"), (100 - 2 * one.cy) / 2);
    EXPECT_TRUE(OSPTextFitsHeight(&c.dc, narrow, "alpha beta", font.get()));
    EXPECT_FALSE(OSPTextFitsHeight(&c.dc, CRect(0, 0, alphaWidth + 4, one.cy), "alpha beta", font.get()));
    EXPECT_FALSE(OSPTextFitsHeight(&c.dc, narrow, "alpha beta", nullptr));
}

TEST(TextMeasureTest, FitFontToRectStepsDownOnePointAtATime)
{
    Canvas c(1, 1);
    const LOGFONT lf = Face(0);
    const CRect tiny(0, 0, 2, 2);
    struct Case {
        int start, ends;
    };
    // The size falls by 10 as long as it does not go below 20: 120 ends at 20, 115 at 25 because
    // 15 would be too small. Starts of 15 and 10 are already below and stay. A font comes back
    // even though the text still doesn't fit, so a caller who must know has to measure again.
    for (Case k : {Case{120, 20}, Case{115, 25}, Case{15, 15}, Case{10, 10}}) {
        int used = -1;
        auto font = OSPFitFontToRect(&c.dc, tiny, "never fits", &lf, k.start, &used);
        ASSERT_NE(font, nullptr) << k.start;
        EXPECT_EQ(used, k.ends) << k.start;
        EXPECT_EQ(HeightOf(*font), -96 * k.ends / 720) << k.start;
    }
    int used = -1;
    auto roomy = OSPFitFontToRect(&c.dc, CRect(0, 0, 2000, 2000), "fits", &lf, 120, &used);
    ASSERT_NE(roomy, nullptr);
    EXPECT_EQ(used, 120);
    EXPECT_EQ(HeightOf(*roomy), -16);

    // Fits at some size in between: the result fits and one point more would not.
    auto mid = OSPFitFontToRect(&c.dc, CRect(0, 0, 60, 40), "Fit me in", &lf, 400, &used);
    ASSERT_NE(mid, nullptr);
    EXPECT_LT(used, 400);
    CSize wrapped = OSPMeasureText(&c.dc, mid.get(), CRect(0, 0, 60, 40), "Fit me in", TRUE);
    EXPECT_LE(wrapped.cx, 60);
    EXPECT_LE(wrapped.cy, 40);

    // No font at all comes back for a start below one point, an empty text, a rectangle without
    // width, or a missing context or font description.
    EXPECT_EQ(OSPFitFontToRect(&c.dc, tiny, "x", &lf, 9, &used), nullptr);
    EXPECT_EQ(OSPFitFontToRect(&c.dc, tiny, "", &lf, 120, &used), nullptr);
    EXPECT_EQ(OSPFitFontToRect(&c.dc, CRect(0, 0, 0, 10), "x", &lf, 120, &used), nullptr);
    EXPECT_EQ(OSPFitFontToRect(nullptr, tiny, "x", &lf, 120, &used), nullptr);
    EXPECT_EQ(OSPFitFontToRect(&c.dc, tiny, "x", nullptr, 120, &used), nullptr);

    CFont base;
    base.CreateFontIndirect(&lf);
    auto from = OSPFitFontToRectFromFont(&c.dc, tiny, "never fits", &base, 60, &used);
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(used, 20);
    EXPECT_EQ(OSPFitFontToRectFromFont(&c.dc, tiny, "x", nullptr, 60, &used), nullptr);
    auto byFace = OSPFitFontToRectByFace(&c.dc, tiny, "never fits", 50, "DejaVu Sans", TRUE, FALSE, 0, &used);
    ASSERT_NE(byFace, nullptr);
    EXPECT_EQ(used, 20);
    LOGFONT got{};
    byFace->GetLogFont(&got);
    EXPECT_EQ(got.lfWeight, 800);

    // Vertical text has higher bounds: a start of 39 is refused, and stepping down stops at 30
    // instead of 20.
    EXPECT_EQ(OSPFitVerticalFontToRect(&c.dc, tiny, "x", &lf, 39, &used), nullptr);
    auto vertical = OSPFitVerticalFontToRect(&c.dc, tiny, "never fits", &lf, 120, &used);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(used, 30);
    // Tall and narrow holds a long text only when turned.
    OSPFitVerticalFontToRect(&c.dc, CRect(0, 0, 30, 400), "A longer label", &lf, 160, &used);
    EXPECT_EQ(used, 160);
}

TEST(TextMeasureTest, FittingFontSize)
{
    Canvas c(1, 1);
    const CRect small(0, 0, 100, 40), large(0, 0, 400, 160);
    int a = OSPComputeFittingFontSize(&c.dc, small, "Label", FALSE, "DejaVu Sans", FALSE, 0, 10, 2000, FALSE);
    int b = OSPComputeFittingFontSize(&c.dc, large, "Label", FALSE, "DejaVu Sans", FALSE, 0, 10, 2000, FALSE);
    EXPECT_GT(a, 10);
    // Both sides of the large rectangle are four times those of the small one and the size grows
    // about in step; 3 leaves room for rounding and hinting.
    EXPECT_GT(b, 3 * a);
    // The size found makes the text fit the narrowed rectangle, roughly filling it.
    auto font = OSPCreateFontFromLogFont([&] {
        LOGFONT lf = Face(a);
        OSPFontPointsToHeight(lf, &c.dc);
        return lf;
    }());
    CSize extent = OSPMeasureText(&c.dc, font.get(), small, "Label", FALSE);
    // The text may use only 90 of the 100 pixels of width, while the full height of 40 counts. The
    // 2 extra pixels allow for rounding.
    EXPECT_LE(extent.cx, 90 + 2);
    EXPECT_LE(extent.cy, 40 + 2);
    // The result stays within the limits passed in: a lower limit of 500 is returned although the
    // label is then too big, and an upper limit of 50 although there is room for more. Without a
    // context the answer is 0, below any limit used here.
    EXPECT_EQ(OSPComputeFittingFontSize(&c.dc, small, "Label", FALSE, "DejaVu Sans", FALSE, 0, 500, 2000, FALSE), 500);
    EXPECT_EQ(OSPComputeFittingFontSize(&c.dc, large, "Label", FALSE, "DejaVu Sans", FALSE, 0, 10, 50, FALSE), 50);
    EXPECT_EQ(OSPComputeFittingFontSize(nullptr, small, "Label", FALSE, "DejaVu Sans", FALSE, 0, 10, 50, FALSE), 0);

    // The longest line decides the size, so both lines together give the same result as the longer
    // one alone.
    int lines = OSPComputeFittingFontSizeLines(&c.dc, large, "Label\nA much longer line", FALSE, "DejaVu Sans", FALSE,
                                               0, 10, 2000);
    EXPECT_EQ(lines, OSPComputeFittingFontSize(&c.dc, large, "A much longer line", FALSE, "DejaVu Sans", FALSE, 0, 10,
                                               2000, FALSE));
}

TEST(TextMeasureTest, WrapTextLines)
{
    Canvas c(1, 1);
    auto font = OSPCreateFont("DejaVu Sans", 120, FALSE, FALSE, 0);
    const int one = OSPGetTextWidth(&c.dc, font.get(), "words");
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    // With one + 2 pixels a line holds "words" but not "two words". A trailing space adds no empty
    // line, a word wider than the limit gets a line of its own unbroken, and a newline breaks even
    // where there is room. Empty text gives no lines.
    const Case cases[] = {
        {"two words", one + 2, {"two", "words"}},
        {"two words ", one + 2, {"two", "words"}},
        {"two words", 10 * one, {"two words"}},
        {"extraordinarily long first", one, {"extraordinarily", "long", "first"}},
        {"one\ntwo three", 10 * one, {"one", "two three"}},
        {"lead  doubled", 10 * one, {"lead  doubled"}},  // a doubled space: the rest as it stands
        {"", 10 * one, {}},
    };
    for (const Case& k : cases) {
        CStringArray lines;
        int n = OSPWrapTextLines(&c.dc, font.get(), k.width, k.text, lines, TRUE);
        ASSERT_EQ(n, static_cast<int>(k.lines.size())) << k.text;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(std::string(lines[i].GetString()), k.lines[static_cast<size_t>(i)]) << k.text;
    }
    CStringArray kept;
    kept.Add("earlier");
    // The last argument says whether the array is emptied first. Without that the new line goes
    // behind "earlier", and the result is the size of the whole array, 2, not the number of lines
    // added.
    EXPECT_EQ(OSPWrapTextLines(&c.dc, font.get(), 10 * one, "more", kept, FALSE), 2);
    EXPECT_EQ(OSPWrapTextLines(&c.dc, font.get(), 10 * one, "more", kept, TRUE), 1);
}

TEST(TextMeasureTest, RepeatTextToWidth)
{
    Canvas c(1, 1);
    auto font = OSPCreateFont("DejaVu Sans", 120, FALSE, FALSE, 0);
    const int w = OSPGetTextWidth(&c.dc, font.get(), "ab");
    EXPECT_EQ(OSPRepeatTextToWidth(&c.dc, font.get(), 3 * w, "ab"), CString("ababab"));
    EXPECT_EQ(OSPRepeatTextToWidth(&c.dc, font.get(), w, "ab"), CString("ab"));
    EXPECT_EQ(OSPRepeatTextToWidth(&c.dc, font.get(), 1000, ""), CString(""));
    // Without a context or a font nothing can be measured, and the text comes back once,
    // unrepeated.
    EXPECT_EQ(OSPRepeatTextToWidth(nullptr, font.get(), 1000, "ab"), CString("ab"));
    EXPECT_EQ(OSPRepeatTextToWidth(&c.dc, nullptr, 1000, "ab"), CString("ab"));
    // The cap counts the copies added to the text itself, so 1001 times two characters remain.
    // Without it this width would ask for millions of copies.
    EXPECT_EQ(OSPRepeatTextToWidth(&c.dc, font.get(), 1 << 30, "ab").GetLength(), 2 * 1001);  // at most 1000 copies
}

TEST(TextMeasureTest, DrawTextAlignedCentres)
{
    Canvas c(200, 100);
    auto font = OSPCreateFont("DejaVu Sans", 120, FALSE, FALSE, 0);
    OSPDrawTextAligned(&c.dc, font.get(), CRect(0, 0, 200, 100), "Centre", TRUE, TRUE);
    CRect ink = c.Ink();
    ASSERT_FALSE(ink.IsRectEmpty());
    // The line is centred by its measured cell, and the ink doesn't fill that cell evenly above
    // and below, hence a few pixels of tolerance.
    EXPECT_NEAR(ink.CenterPoint().x, 100, 4);
    EXPECT_NEAR(ink.CenterPoint().y, 50, 5);

    // A canvas of its own, because Ink() covers everything drawn on a canvas so far.
    Canvas l(200, 100);
    OSPDrawTextAligned(&l.dc, font.get(), CRect(0, 0, 200, 100), "Left", FALSE, FALSE);
    EXPECT_LT(l.Ink().left, 4);
    EXPECT_LT(l.Ink().top, 8);
}

TEST(TextMeasureTest, VerticalText)
{
    Canvas c(200, 300);
    LOGFONT up = Face(0, 900);
    up.lfHeight = -16;
    CFont upward;
    upward.CreateFontIndirect(&up);
    // The extent is measured along the baseline even for a turned font: cx is the length of the
    // text and cy the line height. On the canvas they change places, so the box is cx tall and cy
    // wide.
    const CSize extent = OSPMeasureTextExtent(&c.dc, &upward, "Vertical");
    CRect box;
    const CRect rect(10, 50, 110, 250);
    OSPDrawVerticalText(box, &c.dc, "Vertical", rect, &upward, kOSPVertBottom | kOSPVertCenterH);
    EXPECT_EQ(box.bottom, 250);
    EXPECT_EQ(box.Height(), extent.cx);
    EXPECT_EQ(box.Width(), extent.cy);
    EXPECT_EQ(box.left, 10 + (100 - extent.cy) / 2);
    CRect ink = c.Ink();
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GT(ink.Height(), ink.Width());
    EXPECT_GE(ink.left, box.left - 1);
    EXPECT_LE(ink.right, box.right + 1);
    EXPECT_GE(ink.top, box.top - 1);
    EXPECT_LE(ink.bottom, box.bottom + 1);

    // Downward text from the top-right, right-aligned and centred vertically.
    Canvas d(200, 300);
    LOGFONT down = up;
    down.lfEscapement = 2700;
    CFont downward;
    downward.CreateFontIndirect(&down);
    OSPDrawVerticalText(box, &d.dc, "Vertical", rect, &downward, kOSPVertRight | kOSPVertCenterV | kOSPVertCenterH);
    // Right alignment wins when it is combined with horizontal centring: the box ends at the right
    // side, 110. The extent of the upward font still applies, since only the direction differs.
    EXPECT_EQ(box.right, 110);
    EXPECT_EQ(box.top, 50 + (200 - extent.cx) / 2);
    ink = d.Ink();
    EXPECT_GE(ink.left, box.left - 1);
    EXPECT_LE(ink.right, box.right + 1);

    // With nothing to draw the box is reset, so the caller doesn't go on with the one from the
    // previous call.
    OSPDrawVerticalText(box, &c.dc, "", rect, &upward, 0);
    EXPECT_TRUE(box.IsRectNull());
    OSPDrawVerticalText(box, &c.dc, "x", rect, nullptr, 0);
    EXPECT_TRUE(box.IsRectNull());

    // Several lines lie side by side, one line height apart.
    Canvas m(300, 300);
    // Here the height of the rectangle limits the length of a line. It has room for "first" and 4
    // pixels, so no two words fit together and each gets its own line.
    const CRect column(0, 0, 300, OSPGetTextWidth(&m.dc, &upward, "first") + 4);
    OSPDrawVerticalTextLines(box, &m.dc, "first second third", column, &upward, 0);
    const int lineHeight = OSPGetTextHeight(&m.dc, &upward, "Wg");
    EXPECT_EQ(box.Width(), 3 * lineHeight);
    EXPECT_EQ(box.Height(), OSPGetTextWidth(&m.dc, &upward, "second"));
    ink = m.Ink();
    EXPECT_GE(ink.left, box.left - 1);
    EXPECT_LE(ink.right, box.right + 1);
    // More than two line heights of ink shows that the third line was really drawn beside the
    // others and not over them.
    EXPECT_GT(ink.Width(), 2 * lineHeight);
    OSPDrawVerticalTextLines(box, &m.dc, "one", column, &upward, 0);
    EXPECT_EQ(box.Width(), OSPGetTextHeight(&m.dc, &upward, "one"));
    OSPDrawVerticalTextLines(box, &m.dc, "one", column, nullptr, 0);
    EXPECT_TRUE(box.IsRectNull());
}

}  // namespace text_measure_test
