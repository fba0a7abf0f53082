/*
 * Checks the overlay by drawing into a white image and measuring where the ink lands. The fixture
 * supplies what drawing needs: a real window, a device context attached to the image, and a fresh
 * overlay for each test. Expected positions are mostly derived from the height of a line in the
 * overlay's own font, so they do not depend on which font the machine provides. Where placement
 * has to be exact, the image is compared pixel by pixel with a second drawing at a computed
 * position.
 */
#include "controls/text_overlay.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>

#include "platform/ui/gdi.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"

namespace text_overlay_test {

constexpr COLORREF kRed = RGB(255, 0, 0);

// The smallest rectangle holding every pixel that is not white; empty when none.
CRect InkBounds(const QImage& image)
{
    // The box starts inside out so that the first inked pixel sets all four sides. Right and
    // bottom are one past the last pixel, as CRect expects, which makes Width and Height the size
    // of the ink. The mask in the test drops the alpha byte.
    CRect box(INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    // A left side that was never lowered means no ink; without this the caller would get the
    // inside-out start values.
    if (box.left == INT_MAX)
        box.SetRectEmpty();
    return box;
}

class TextOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application object has to exist before a window is created.
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(window.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 300, 200), nullptr, 0));
        Fresh(300, 200);
    }
    void TearDown() override
    {
        dc.DetachImage();
        window.DestroyWindow();
    }
    // Starts a blank drawing, also in the middle of a test. The context is detached first because
    // it points at the image being replaced, and the fill is needed because a new QImage has
    // undefined pixels.
    void Fresh(int width, int height)
    {
        dc.DetachImage();
        image = QImage(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        dc.AttachImage(&image);
    }
    // One line of the overlay's font, as DrawText advances it.
    int LineHeight()
    {
        // The overlay's font is selected only for the measurement and the old one put back, so the
        // context reaches the test unchanged.
        CFont* old = dc.SelectObject(overlay.GetFont());
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        dc.SelectObject(old);
        return tm.tmHeight;
    }

    CWnd window;
    COCTRLPTextOverlay overlay;
    QImage image;
    CDC dc;
};

TEST_F(TextOverlay, StartsWithTheDefaultDescriptionAndMakesTheFontForTheDisplay)
{
    // The description uses lfWidth for the size in tenths of a point, so 100 means 10 points, and
    // leaves lfHeight at 0. The real font gets its height only when it is made.
    const LOGFONT& lf = overlay.m_logFont;
    EXPECT_EQ(lf.lfHeight, 0);
    EXPECT_EQ(lf.lfWidth, 100);
    EXPECT_EQ(lf.lfEscapement, 0);
    EXPECT_EQ(lf.lfOrientation, 0);
    EXPECT_EQ(lf.lfWeight, 800);
    // Joining the fields with OR gives 0 only if each of them is 0.
    EXPECT_EQ(lf.lfItalic | lf.lfUnderline | lf.lfStrikeOut | lf.lfCharSet, 0);
    EXPECT_EQ(lf.lfOutPrecision | lf.lfClipPrecision | lf.lfPitchAndFamily, 0);
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(overlay.m_textColor, 0u);
    EXPECT_EQ(overlay.m_horizontalMargin, 10);
    EXPECT_EQ(overlay.m_verticalMargin, 10);
    EXPECT_TRUE(overlay.m_topLeft.IsEmpty() && overlay.m_bottomCenter.IsEmpty());

    CFont* font = overlay.GetFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(overlay.GetFont(), font);  // kept, not made again
    LOGFONT made{};
    font->GetLogFont(&made);
    CDC display;
    display.CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    // A point is 1/72 inch and the size is in tenths, hence 720. At 96 pixels per inch this is
    // -9600 / 720 = -13; the negative sign asks for character height rather than cell height.
    EXPECT_EQ(made.lfHeight, -display.GetDeviceCaps(LOGPIXELSY) * 100 / 720);
    // The size in lfWidth must not reach the real font, where it would be taken as an average
    // character width; 0 keeps the natural proportions.
    EXPECT_EQ(made.lfWidth, 0);
    EXPECT_EQ(made.lfWeight, 800);
    EXPECT_EQ(overlay.m_logFont.lfWidth, 100);  // the description keeps the size in points
    EXPECT_EQ(overlay.m_logFont.lfHeight, 0);

    overlay.m_topLeft = "a";
    overlay.m_bottomRight = "b";
    overlay.m_textColor = kRed;
    // Clearing empties the texts and also takes the colour back to 0.
    overlay.Clear();
    EXPECT_TRUE(overlay.m_topLeft.IsEmpty());
    EXPECT_TRUE(overlay.m_bottomRight.IsEmpty());
    EXPECT_EQ(overlay.m_textColor, 0u);
}

// Each place draws its text into its own corner or edge centre, inside the margins.
TEST_F(TextOverlay, EachTextGoesToItsPlaceInsideTheMargins)
{
    enum Column { Left, Centre, Right };
    struct Case {
        // A pointer to member lets one loop body fill a different text in each round.
        CString COCTRLPTextOverlay::*field;
        Column column;
        bool bottom;
    };
    const Case cases[] = {
        {&COCTRLPTextOverlay::m_topLeft, Left, false},       {&COCTRLPTextOverlay::m_topRight, Right, false},
        {&COCTRLPTextOverlay::m_topCenter, Centre, false},   {&COCTRLPTextOverlay::m_bottomLeft, Left, true},
        {&COCTRLPTextOverlay::m_bottomRight, Right, true},   {&COCTRLPTextOverlay::m_bottomCenter, Centre, true},
    };
    // The two margins differ so that a mix-up would show. In the 300 by 200 area they put the
    // limits at 20 and 280 across, 15 and 185 down.
    overlay.m_horizontalMargin = 20;
    overlay.m_verticalMargin = 15;
    const CRect area(0, 0, 300, 200);
    const int line = LineHeight();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(&c - cases));
        Fresh(300, 200);
        // Removes the text of the round before, whose ink would otherwise widen the measured box.
        overlay.Clear();
        overlay.*c.field = "HH";
        overlay.DrawAll(&window, &dc, area);
        const CRect ink = InkBounds(image);
        ASSERT_FALSE(ink.IsRectEmpty());
        switch (c.column) {
        case Left:
            // Glyphs rarely begin exactly at their origin, so the ink may sit up to 4 pixels
            // inside the margin but not outside it.
            EXPECT_GE(ink.left, 20);
            EXPECT_LE(ink.left, 24);
            break;
        case Right:
            EXPECT_LE(ink.right, 280);
            EXPECT_GE(ink.right, 276);
            break;
        case Centre:
            // The middle between 20 and 280 is 150.
            EXPECT_NEAR((ink.left + ink.right) / 2.0, 150.0, 2.0);
            break;
        }
        if (c.bottom) {
            EXPECT_LE(ink.bottom, 185);
            EXPECT_GE(ink.top, 185 - line);
        } else {
            EXPECT_GE(ink.top, 15);
            EXPECT_LE(ink.bottom, 15 + line);
        }
    }
}

TEST_F(TextOverlay, BottomTextOfThreeWrappedLinesEndsAtTheBottomMargin)
{
    const CString text = "Patient Doe John 1960 Study of the upper jaw left side";
    const CRect area(0, 0, 200, 300);
    Fresh(200, 300);
    // The area less the default margins of 10 on each side.
    const CRect inner(10, 10, 190, 290);
    const int line = LineHeight();
    // The text wraps into exactly three lines in the inner width.
    ASSERT_EQ(overlay.MeasureTextHeight(&dc, text, inner), 3 * line);

    overlay.m_bottomLeft = text;
    overlay.DrawAll(&window, &dc, area);
    // Kept for the comparison below, since Fresh replaces the image.
    const QImage drawn = image.copy();
    const CRect ink = InkBounds(drawn);
    EXPECT_GE(ink.top, 290 - 3 * line);
    EXPECT_LE(ink.bottom, 290);
    // Without this, text placed too high could still pass the two checks above by a few pixels.
    EXPECT_GT(ink.bottom, 290 - line / 2);  // the last line sits on the margin

    // Exactly what a top-aligned draw of the three lines ending at the margin gives.
    Fresh(200, 300);
    // With a line of 16 pixels, for example, the block would start at 290 - 48 = 242.
    overlay.DrawTextAt(&dc, text, 10, 290 - 3 * line, 190, 290, DT_WORDBREAK | DT_NOCLIP);
    EXPECT_EQ(drawn, image);
}

TEST_F(TextOverlay, LongBottomTextStartsAtTheTopAndRunsOutUnclipped)
{
    const CString text = "one two three four five six seven eight nine ten";
    const int line = LineHeight();
    // A rectangle one and a half lines high and narrow enough for several lines.
    const CRect rect(10, 20, 90, 20 + line * 3 / 2);
    // The text has to be taller than the rectangle. With a line of 16 the rectangle is 24 high and
    // the text more than 48, so aligning its end to the bottom would push the first lines above
    // the top.
    ASSERT_GT(overlay.MeasureTextHeight(&dc, text, rect), 3 * line);
    overlay.DrawTextAt(&dc, text, rect.left, rect.top, rect.right, rect.bottom,
                       DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK | DT_BOTTOM);
    const CRect ink = InkBounds(image);
    ASSERT_FALSE(ink.IsRectEmpty());
    EXPECT_GE(ink.top, rect.top);
    EXPECT_LT(ink.top, rect.top + line / 2);    // the first line at the top
    EXPECT_GT(ink.bottom, rect.bottom + line);  // the rest below the rectangle

    // Without DT_NOCLIP the same text is cut at the rectangle.
    Fresh(300, 200);
    // Only the flag differs in effect here: the text starts at the same place but stops at the
    // rectangle's bottom.
    overlay.DrawTextAt(&dc, text, rect.left, rect.top, rect.right, rect.bottom, DT_WORDBREAK | DT_BOTTOM);
    EXPECT_LE(InkBounds(image).bottom, rect.bottom);
}

TEST_F(TextOverlay, WrappedTextIsCentredVertically)
{
    const CString text = "one two three four five six";
    const CRect rect(10, 10, 110, 190);
    // Win32 DrawText honours DT_VCENTER only for single lines, so wrapped text has to be placed by
    // its measured height.
    const int height = overlay.MeasureTextHeight(&dc, text, rect);
    ASSERT_GE(height, 2 * LineHeight());
    overlay.DrawTextAt(&dc, text, rect.left, rect.top, rect.right, rect.bottom, DT_WORDBREAK | DT_VCENTER);
    const QImage centred = image.copy();
    Fresh(300, 200);
    // Half the free height goes above the text. A block of 32 in this rectangle of 180 would start
    // at 10 + 148 / 2 = 84.
    const int top = rect.top + (rect.Height() - height) / 2;
    overlay.DrawTextAt(&dc, text, rect.left, top, rect.right, top + height, DT_WORDBREAK);
    EXPECT_EQ(centred, image);
    // Rules out that both drawings simply began at the top.
    EXPECT_GT(InkBounds(image).top, rect.top + LineHeight());
}

TEST_F(TextOverlay, ChangingTheDescriptionKeepsTheOldFontUntilReset)
{
    overlay.m_textColor = kRed;
    // The first drawing makes the font from the description, here at 10 points, and the overlay
    // keeps it.
    overlay.DrawTextAt(&dc, "WWW", 10, 10, 290, 190, 0);
    const CRect small = InkBounds(image);
    ASSERT_FALSE(small.IsRectEmpty());
    // The colour is the overlay's.
    bool red = false;
    // One pixel of the pure colour is enough; smoothed glyph edges are blends of red and white.
    for (int y = small.top; y < small.bottom && !red; ++y)
        for (int x = small.left; x < small.right && !red; ++x)
            red = dc.GetPixel(x, y) == kRed;
    EXPECT_TRUE(red);

    overlay.m_logFont.lfWidth = 300;  // 30 points
    Fresh(300, 200);
    overlay.DrawTextAt(&dc, "WWW", 10, 10, 290, 190, 0);
    // The changed description has no effect yet because the kept font is still in use.
    EXPECT_EQ(InkBounds(image), small);

    overlay.ResetFont();
    Fresh(300, 200);
    overlay.DrawTextAt(&dc, "WWW", 10, 10, 290, 190, 0);
    const CRect large = InkBounds(image);
    // The size is three times the old one; asking only for more than double leaves room for
    // rounding and glyph spacing.
    EXPECT_GT(large.Width(), small.Width() * 2);
    EXPECT_GT(large.Height(), small.Height() * 2);
}

TEST_F(TextOverlay, PutsTheContextsFontBackAndDrawsNothingWithoutItsPeers)
{
    CFont* before = dc.GetCurrentFont();
    overlay.m_topLeft = "Left";
    overlay.DrawAllInClient(&window, &dc);
    EXPECT_FALSE(InkBounds(image).IsRectEmpty());
    EXPECT_EQ(dc.GetCurrentFont(), before);
    // Empty text and a null context both measure 0, so callers need no test of their own.
    EXPECT_EQ(overlay.MeasureTextHeight(&dc, "", CRect(0, 0, 100, 100)), 0);
    EXPECT_EQ(overlay.MeasureTextHeight(nullptr, "x", CRect(0, 0, 100, 100)), 0);

    Fresh(300, 200);
    // None of the calls from here to the check may leave ink: empty text, no context, no window.
    overlay.DrawTextAt(&dc, "", 0, 0, 300, 200, 0);
    overlay.DrawTextAt(nullptr, "x", 0, 0, 300, 200, 0);
    overlay.DrawTextFor("x", nullptr, &dc, CRect(0, 0, 300, 200), 0);
    overlay.DrawAll(nullptr, &dc, CRect(0, 0, 300, 200));
    overlay.DrawAll(&window, nullptr, CRect(0, 0, 300, 200));
    overlay.DrawAllInClient(nullptr, &dc);
    // The CWnd object outlives its window here, so a pointer that is not null is not enough for
    // drawing; the window must still exist.
    CWnd gone;
    ASSERT_TRUE(gone.CreateEx(0, "", "", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    gone.DestroyWindow();
    overlay.DrawTextFor("x", &gone, &dc, CRect(0, 0, 300, 200), 0);
    overlay.DrawAll(&gone, &dc, CRect(0, 0, 300, 200));
    EXPECT_TRUE(InkBounds(image).IsRectEmpty());

    // The same call with a live window does draw, so the blank image above comes from the missing
    // window and not from the text or the rectangle.
    overlay.DrawTextFor("x", &window, &dc, CRect(0, 0, 300, 200), 0);
    EXPECT_FALSE(InkBounds(image).IsRectEmpty());
}

}  // namespace text_overlay_test
