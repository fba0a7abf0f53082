// The information box: where bitmap and texts go, centring of a lone title,
// the body fitted from 10 points down, the disabled look and the setters.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "controls/information_box.h"
#include "dialog_test_support.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/text_measure.h"

namespace information_box_test {

constexpr UINT kGridCellBitmap = 180;  // 38 x 38 in the tests' resources

// Gives each test a hidden host window to parent its boxes. Boxes are local to the tests, and some
// are used without Make, because the area, picture and font functions work before a window is
// created.
class InformationBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(host.CreateEx(0, "", "Host", WS_POPUP, CRect(0, 0, 600, 400), nullptr, 0));
    }
    void TearDown() override { host.DestroyWindow(); }

    // A white box with black texts, so that text pixels are easy to find.
    void Make(COCTRLPInformationBox& box, const CRect& rect, const char* title, const char* body)
    {
        // A failed assertion leaves Make but not the calling test, which then carries on with a
        // box that has no window.
        ASSERT_TRUE(box.Create(title, WS_CHILD | WS_VISIBLE, rect, &host, 1001));
        box.background.SetColor(0xFFFFFF);
        box.background.SetSolid();
        box.SetColors(0x000000, 0x000000, 0);
        box.SetTexts(title, body);
    }
    CWnd host;
};

// Columns and rows that hold pixels darker than mid grey.
struct Ink {
    // Edges are inclusive pixel positions, and -1 in all four means that no ink was found.
    int left = -1, right = -1, top = -1, bottom = -1;
};

// Left and top need the test for a negative start, since the minimum with -1 would stay -1; right
// and bottom simply grow from it. QRect's right and bottom are inclusive, hence the <= in both
// loops.
Ink FindInk(const QImage& image, const QRect& within)
{
    Ink ink;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = ink.top < 0 ? y : std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// One row of the area table: the box settings, the bitmap area they should give and the left edge
// of the text. The other three text edges are the same in every row.
struct AreaCase {
    const char* name;
    bool withBitmap;
    int flags;
    int minimumWidth, minimumHeight;
    CRect expectedArea;
    int expectedTextLeft;
};

// The client area is inset by 8 pixels, leaving rows 8 to 72, and the text starts 10 pixels right
// of the bitmap area. With flags 2 the area takes the full height. With flags 0 the 38-pixel
// bitmap is centred: 8 + (64 - 38) / 2 = 21, down to 59. With flags 1 the minimum sizes apply, so
// 60 by 50 gives 8 to 68 across and 15 to 65 down.
TEST_F(InformationBoxTest, TheBitmapAreaAndTheTextRectangleFollowTheFlags)
{
    const CRect client(0, 0, 300, 80);
    const AreaCase cases[] = {
        {"no bitmap", false, 2, 0, 0, CRect(8, 8, 8, 72), 18},
        {"bitmap, full height", true, 2, 0, 0, CRect(8, 8, 46, 72), 56},
        {"bitmap, own size", true, 0, 0, 0, CRect(8, 21, 46, 59), 56},
        {"bitmap, raised to a minimum", true, 1, 60, 50, CRect(8, 15, 68, 65), 78},
        {"bitmap, one minimum only", true, 1, 0, 50, CRect(8, 15, 46, 65), 56},
        {"no bitmap, minimum area", false, 1, 30, 20, CRect(8, 30, 38, 50), 48},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        COCTRLPInformationBox box;
        if (c.withBitmap) {
            ASSERT_TRUE(box.SetIcon(kGridCellBitmap, OSP_NO_COLOR));
        }
        box.bitmapAreaFlags = c.flags;
        // A minimum of 0 leaves that direction at the bitmap's own size: in the row with only a
        // height of 50, the width stays 38 and the text starts at 46 + 10 = 56.
        box.minimumAreaWidth = c.minimumWidth;
        box.minimumAreaHeight = c.minimumHeight;
        CRect area, text;
        box.ComputeAreas(client, area, text);
        EXPECT_EQ(area, c.expectedArea);
        EXPECT_EQ(text, CRect(c.expectedTextLeft, 8, 292, 72));
    }
}

TEST_F(InformationBoxTest, WithoutABitmapTheTextStartsAtEighteenPixelsAndNoSeparatorIsDrawn)
{
    COCTRLPInformationBox box;
    Make(box, CRect(0, 0, 300, 80), "Title", "Body text");
    const QImage shown = qm::test::Snapshot(box);
    const Ink ink = FindInk(shown, shown.rect());
    ASSERT_GE(ink.left, 0);
    // With no bitmap the area has zero width at x 8, and the 10-pixel gap still applies, which
    // gives 18.
    EXPECT_GE(ink.left, 18);
    EXPECT_LE(ink.left, 21);  // the first glyph's own side bearing
    // Nothing but white left of the text: no separator line of either colour.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < 18; ++x)
            ASSERT_EQ(shown.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST_F(InformationBoxTest, TheSeparatorStandsHalfAGapRightOfTheBitmap)
{
    COCTRLPInformationBox box;
    Make(box, CRect(0, 0, 300, 80), "Title", "Body");
    // Colours are in COLORREF order, with blue in the high byte: 0x00FF00 is green and 0xFF0000 is
    // blue, as the pixel checks below expect.
    box.SetSeparatorColors(0x00FF00, 0xFF0000);
    ASSERT_TRUE(box.SetIcon(kGridCellBitmap, OSP_NO_COLOR));
    const QImage shown = qm::test::Snapshot(box);
    // Area 8..46 wide and 8..72 high, frame width 2: light at x 51, dark at 52.
    EXPECT_EQ(shown.pixel(51, 40), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(52, 40), qRgb(0, 0, 255));
    // The line is shorter than the bitmap area by the frame width: the area starts at row 8, and
    // with a frame of 2 the first coloured row is 10, so row 9 must still be free.
    EXPECT_EQ(shown.pixel(51, 10), qRgb(0, 255, 0));
    EXPECT_NE(shown.pixel(51, 9), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(52, 70), qRgb(0, 0, 255));
}

TEST_F(InformationBoxTest, ALoneTitleIsCentredInTheTextRectangleAlsoWhenItWraps)
{
    struct Case {
        const char* name;
        CRect rect;
        const char* title;
        BOOL wrap;
        bool twoLines;
    };
    for (const Case& c : {Case{"one line", CRect(0, 0, 300, 100), "Title", TRUE, false},
                          Case{"single-line form", CRect(0, 0, 300, 100), "Title", FALSE, false},
                          Case{"two lines", CRect(0, 0, 140, 120), "Wrapped title words", TRUE, true}}) {
        SCOPED_TRACE(c.name);
        COCTRLPInformationBox box;
        Make(box, c.rect, c.title, "");
        // Wrapping is set after Make and before the snapshot, since the title is laid out when the
        // box paints.
        box.titleWordWrap = static_cast<BYTE>(c.wrap);
        const QImage shown = qm::test::Snapshot(box);
        const Ink ink = FindInk(shown, shown.rect());
        ASSERT_GE(ink.top, 0);
        const double inkCentre = (ink.top + ink.bottom) / 2.0;
        // The 8-pixel margins cancel out, so the expected centre is half the box height: 50 for a
        // height of 100 and 60 for 120. The tolerance of 4 allows for glyphs that do not fill
        // their line evenly above and below.
        const double textCentre = (8 + (c.rect.Height() - 8)) / 2.0;
        EXPECT_NEAR(inkCentre, textCentre, 4.0);
        if (c.twoLines) {
            // Ink taller than 20 rows shows that the title really wrapped; otherwise the last case
            // would only repeat the first.
            EXPECT_GT(ink.bottom - ink.top, 20);
        }
    }
}

// The chosen size is read back from the box after painting and then checked by measuring
// independently: the body must fit at that size and must not fit one point larger. Sizes are in
// tenths of a point, so one point is 10.
TEST_F(InformationBoxTest, ABodyThatDoesNotFitIsDrawnAtTheLargestWholePointSizeThatFits)
{
    COCTRLPInformationBox box;
    const char* body =
        "A long explanation of what this page does and why, with enough words to need several lines in a box "
        "as narrow and as low as this one is.";
    Make(box, CRect(0, 0, 200, 60), "Title", body);
    // The fitted size is worked out while painting, so a snapshot has to come before it is read.
    qm::test::Snapshot(box);
    const int size = box.fittedBodySize;
    ASSERT_GT(size, 0);
    EXPECT_EQ(size % 10, 0);
    EXPECT_LT(size, 80);  // it did not fit in the 8-point text font
    // Checked on its own: the body rectangle under the measured title.
    CRect area, text;
    box.ComputeAreas(CRect(0, 0, 200, 60), area, text);
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    const int titleHeight = OSPMeasureTextHeight(&screen, box.titleFont.get(), text, "Title", TRUE);
    // The body starts 2 pixels below the measured title. The title must be measured with wrapping
    // on, as here, or the height left for the body would come out differently.
    const CRect bodyRect(text.left, text.top + titleHeight + 2, text.right, text.bottom);
    // Builds the font from the same face, quality and height conversion as the expected fonts
    // elsewhere in these tests. Width is checked as well as height, because a single word too wide
    // for the rectangle cannot be helped by wrapping.
    auto fits = [&](int tenths) {
        LOGFONT lf = OSPMakeLogFont("MS Shell Dlg", tenths, FALSE, FALSE, CLEARTYPE_QUALITY);
        lf.lfCharSet = ANSI_CHARSET;
        OSPFontPointsToHeightForDisplay(lf);
        auto font = OSPCreateFontFromLogFont(lf);
        const CSize extent = OSPMeasureText(&screen, font.get(), bodyRect, body, TRUE);
        return extent.cx <= bodyRect.Width() && extent.cy <= bodyRect.Height();
    };
    // Two points is accepted even when the text still does not fit, as the smallest size the box
    // may settle on.
    EXPECT_TRUE(fits(size) || size == 20);
    EXPECT_FALSE(fits(size + 10));

    box.SetText("Short.");
    // Paints again so that the stored size is renewed for the shorter text; 0 means no reduced
    // font was needed.
    qm::test::Snapshot(box);
    EXPECT_EQ(box.fittedBodySize, 0);  // fits in the text font
}

TEST_F(InformationBoxTest, DisabledTheFrameIsAtHalfIntensityAndTheTextsEmbossed)
{
    COCTRLPInformationBox box;
    Make(box, CRect(0, 0, 300, 80), "Title", "Body");
    box.SetFrame(TRUE, 2);
    box.SetFrameColor(0x0000FF);
    EXPECT_EQ(qm::test::Snapshot(box).pixel(0, 40), qRgb(255, 0, 0));
    EXPECT_FALSE(box.EnableControl(FALSE));  // it was enabled
    const QImage disabled = qm::test::Snapshot(box);
    // Half of 255 in whole numbers is 127. Both columns of the 2-pixel frame are checked.
    EXPECT_EQ(disabled.pixel(0, 40), qRgb(127, 0, 0));
    EXPECT_EQ(disabled.pixel(1, 40), qRgb(127, 0, 0));
    const QRgb shadow = qm::test::ColourRgb(GetSysColor(COLOR_BTNSHADOW));
    int shadowPixels = 0, blackPixels = 0;
    // The scan covers the columns where text can stand, from 18 to 8 before the right edge.
    // Embossed text must leave shadow-coloured pixels there and none of the black set in Make.
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 18; x < disabled.width() - 8; ++x) {
            shadowPixels += disabled.pixel(x, y) == shadow;
            blackPixels += disabled.pixel(x, y) == qRgb(0, 0, 0);
        }
    EXPECT_GT(shadowPixels, 20);
    EXPECT_EQ(blackPixels, 0);
    EXPECT_TRUE(box.EnableControl(TRUE));  // it was disabled
    EXPECT_EQ(qm::test::Snapshot(box).pixel(0, 40), qRgb(255, 0, 0));
}

TEST_F(InformationBoxTest, ARoundedFillLeavesTheCornersInTheOutsideColour)
{
    COCTRLPInformationBox box;
    Make(box, CRect(0, 0, 300, 90), "Title", "Body");
    box.SetRoundedFill(TRUE, 0x00FF00);
    const QImage shown = qm::test::Snapshot(box);
    EXPECT_EQ(shown.pixel(0, 0), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(299, 89), qRgb(0, 255, 0));
    // The middle of the top edge is away from the rounded corners, so it already shows the white
    // fill. The outside colour belongs to the corners alone.
    EXPECT_EQ(shown.pixel(150, 2), qRgb(255, 255, 255));
}

TEST_F(InformationBoxTest, PicturesByNumberOrNameAndClearing)
{
    COCTRLPInformationBox box;
    Make(box, CRect(0, 0, 300, 80), "Title", "Body");
    EXPECT_TRUE(box.SetIcon(kGridCellBitmap, 0xFF00FF));
    EXPECT_EQ(box.imageInfo.bmWidth, 38);
    EXPECT_EQ(box.transparentColor, 0xFF00FFu);
    // A failed load does not keep the earlier picture: the bitmap and its stored dimensions are
    // reset, so the box falls back to its layout without a bitmap.
    EXPECT_FALSE(box.SetIcon(4242u, 0));
    EXPECT_EQ(box.bitmap, nullptr);
    EXPECT_EQ(box.imageInfo.bmWidth, 0);
    EXPECT_TRUE(box.SetIcon("test_button_picture", OSP_NO_COLOR));
    EXPECT_EQ(box.imageInfo.bmHeight, 38);
    EXPECT_FALSE(box.SetIcon("NO_SUCH_PICTURE", OSP_NO_COLOR));
    // Loaded again with a real transparent colour, so that the checks after Clear see values that
    // had to change.
    ASSERT_TRUE(box.SetIcon(kGridCellBitmap, 0xFF00FF));
    box.Clear();
    EXPECT_EQ(box.bitmap, nullptr);
    EXPECT_EQ(box.transparentColor, OSP_NO_COLOR);
    CString title;
    box.GetWindowText(title);
    EXPECT_TRUE(title.IsEmpty());
    EXPECT_TRUE(box.bodyText.IsEmpty());
    // Nothing is drawn without a title.
    const QImage shown = qm::test::Snapshot(box);
    // -1 means the scan of the whole box met no dark pixel. The background stays white after
    // Clear, so leftover text would show.
    EXPECT_EQ(FindInk(shown, shown.rect()).left, -1);
}

// The first argument sets the title font and the second the text font. The expected height comes
// from the same conversion for the display, so the test holds at any screen resolution.
TEST_F(InformationBoxTest, FontSizesAreTenthsOfAPointTitleBold)
{
    COCTRLPInformationBox box;
    box.SetFontSizes(140, 80);
    LOGFONT title{}, text{};
    ASSERT_TRUE(box.titleFont->GetLogFont(&title));
    ASSERT_TRUE(box.textFont->GetLogFont(&text));
    EXPECT_EQ(title.lfWeight, 800);
    EXPECT_EQ(text.lfWeight, 400);
    LOGFONT expected = OSPMakeLogFont("MS Shell Dlg", 140, TRUE, FALSE, CLEARTYPE_QUALITY);
    OSPFontPointsToHeightForDisplay(expected);
    EXPECT_EQ(title.lfHeight, expected.lfHeight);
    EXPECT_LT(text.lfHeight, 0);
    EXPECT_GT(text.lfHeight, title.lfHeight);  // smaller (heights are negative)
}

}  // namespace information_box_test
