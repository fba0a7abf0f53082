/*
 * Fills a scrolling notes pane with text, spaces, lines, pictures and owner-drawn blocks, and
 * checks its layout, scrolling and painting. The fixture puts a 200 by 150 pane in a popup owner,
 * and many expected numbers follow from that size. Scrolling is driven by mouse events and scroll
 * messages and read back as a position, while painting is checked by rendering the pane into an
 * image and looking at single pixels. A separate test covers the conversion of a colour table into
 * a palette.
 */
#include "controls/white_page_notes.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <cstdlib>

#include "platform/ui/dc.h"
#include "testsupport/event_loop.h"
#include "tooth_chart_test_support.h"

namespace white_page_notes_test {

class WhitePageNotes : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(owner.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
        ASSERT_TRUE(pane.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 150), &owner, 5));
    }
    // Destroying the owner takes the pane's window with it, since the pane is its child.
    void TearDown() override { owner.DestroyWindow(); }
    static QImage Shot(CWnd& window)
    {
        CRect r;
        window.GetClientRect(r);
        QImage image(r.Width(), r.Height(), QImage::Format_RGB32);
        // Renders the widget straight into an image of the client size, so image coordinates equal
        // client coordinates and nothing has to be visible on screen.
        window.GetWidget()->render(&image);
        return image;
    }
    static CBitmap* Solid(int w, int h, COLORREF colour)
    {
        // The bitmap is allocated here and returned as a bare pointer, so the caller has to pass
        // it on or delete it.
        auto* bitmap = new CBitmap;
        CDC dc;
        dc.CreateCompatibleDC(nullptr);
        bitmap->CreateCompatibleBitmap(&dc, w, h);
        CBitmap* old = dc.SelectObject(bitmap);
        dc.FillSolidRect(0, 0, w, h, colour);
        // The bitmap is taken out of the context before the context is destroyed, so it is free to
        // be selected elsewhere.
        dc.SelectObject(old);
        return bitmap;
    }
    // Space entries of a known height make the content exactly as tall as asked.
    void FillTo(int height) { pane.InsertSpace(-1, height); }
    CWnd owner;
    COCTRLPWhitePageNotes pane;
};

TEST_F(WhitePageNotes, ScrollBarOnlyWhenTheContentIsTaller)
{
    pane.InsertText(-1, "A short note.", COCTRLPWhitePageNotesEntry::kLeft, 0, nullptr, 0);
    EXPECT_EQ(pane.GetScrollBar(), nullptr);
    EXPECT_EQ(pane.GetViewRect(), CRect(0, 0, 200, 150));

    // A space of 400 exceeds the 150-pixel pane, so the bar must appear; the short note alone did
    // not need one.
    FillTo(400);
    ASSERT_NE(pane.GetScrollBar(), nullptr);
    CRect bar;
    pane.GetScrollBar()->GetWindowRect(bar);
    // The bar's rectangle arrives in screen coordinates and has to be converted before it is
    // compared with the pane's 200-pixel width.
    pane.ScreenToClient(bar);
    EXPECT_EQ(bar.right, 200) << "the bar sits at the right edge";
    EXPECT_GT(bar.Width(), 0);
    EXPECT_EQ(pane.GetViewRect(), CRect(0, 0, 200 - bar.Width(), 150));
}

TEST_F(WhitePageNotes, InsertPositionsAndRemoval)
{
    EXPECT_EQ(pane.InsertText(-1, "first", 0, 0, nullptr, 0), 0);
    EXPECT_EQ(pane.InsertText(-1, "second", 0, 0, nullptr, 0), 1);
    EXPECT_EQ(pane.InsertText(0, "zeroth", 0, 0, nullptr, 0), 0);
    // Any position past the end appends, and the result is the index actually used: 3, not 99.
    EXPECT_EQ(pane.InsertText(99, "last", 0, 0, nullptr, 0), 3);
    const char* expected[] = {"zeroth", "first", "second", "last"};
    ASSERT_EQ(pane.GetEntryCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pane.GetEntry(i).text, CString(expected[i])) << i;
    // Valid indexes run from 0 to count - 1, so both 4 and -1 are ignored.
    pane.RemoveEntry(pane.GetEntryCount());
    pane.RemoveEntry(-1);
    EXPECT_EQ(pane.GetEntryCount(), 4);
    // Removing "first" moves the later entries down by one, which puts "second" at index 1.
    pane.RemoveEntry(1);
    EXPECT_EQ(pane.GetEntry(1).text, CString("second"));
    pane.RemoveAll();
    EXPECT_EQ(pane.GetEntryCount(), 0);
}

TEST_F(WhitePageNotes, DraggingScrollsByTheDistanceWithinTheRange)
{
    FillTo(500);
    ASSERT_NE(pane.GetScrollBar(), nullptr);
    // The range is taken from the pane because its content height includes one line of text beyond
    // the entries, so it is more than 500 - 150.
    const int range = pane.GetContentHeight() - pane.GetViewRect().Height();
    // Makes sure the 30-pixel drag below is not cut short by the end of the range.
    ASSERT_GT(range, 100);
    EXPECT_EQ(pane.GetScrollPosition(), 0);

    qm::test::SendMouse(pane, QEvent::MouseButtonPress, CPoint(50, 100));
    EXPECT_TRUE(pane.dragging);
    qm::test::SendMouse(pane, QEvent::MouseMove, CPoint(50, 70));
    EXPECT_EQ(pane.GetScrollPosition(), 30) << "dragged up 30, scrolled down 30";
    // The position follows the net distance from the press: 100 - 80 gives 20, so moving back down
    // scrolls back.
    qm::test::SendMouse(pane, QEvent::MouseMove, CPoint(50, 80));
    EXPECT_EQ(pane.GetScrollPosition(), 20);
    // The distance would be 2100, far more than the range, so the position stops at its end.
    qm::test::SendMouse(pane, QEvent::MouseMove, CPoint(50, -2000));
    EXPECT_EQ(pane.GetScrollPosition(), range) << "never beyond the range";
    qm::test::SendMouse(pane, QEvent::MouseButtonRelease, CPoint(50, -2000));
    EXPECT_FALSE(pane.dragging);
    qm::test::SendMouse(pane, QEvent::MouseMove, CPoint(50, 100));
    EXPECT_EQ(pane.GetScrollPosition(), range) << "a move without the button scrolls nothing";
}

TEST_F(WhitePageNotes, ScrollCodes)
{
    FillTo(500);
    ASSERT_NE(pane.GetScrollBar(), nullptr);
    const int range = pane.GetContentHeight() - pane.GetViewRect().Height();
    const int view = pane.GetViewRect().Height();
    struct Step {
        UINT code;
        int position;
        int expected;
    };
    // The steps run in order and each starts where the last one ended: a line moves 10, a page
    // moves one view height, and both ends stop further movement. With a view of 150, the page
    // down goes from 10 to 160 and the page up returns to 10.
    const Step steps[] = {
        {SB_LINEDOWN, 0, 10},       {SB_LINEDOWN, 0, 20},  {SB_LINEUP, 0, 10},      {SB_ENDSCROLL, 0, 10},
        {SB_PAGEDOWN, 0, 10 + view}, {SB_PAGEUP, 0, 10},    {SB_PAGEUP, 0, 0},       {SB_LINEUP, 0, 0},
        {SB_THUMBTRACK, 77, 77},    {SB_THUMBPOSITION, 5, 5}, {SB_BOTTOM, 0, range}, {SB_LINEDOWN, 0, range},
        {SB_TOP, 0, 0},
    };
    for (const Step& s : steps) {
        // The high word carries a position that matters for the two thumb codes only; the other
        // steps pass 0.
        pane.SendMessage(WM_VSCROLL, MAKELONG(s.code, s.position),
                         reinterpret_cast<LPARAM>(pane.GetScrollBar()->GetSafeHwnd()));
        EXPECT_EQ(pane.GetScrollPosition(), s.expected) << "code " << s.code;
    }
}

TEST_F(WhitePageNotes, PicturesFollowAlignmentAndIndent)
{
    struct Case {
        UINT alignment;
        int indent;
        int left;
    };
    // A 20-pixel picture on the 200-pixel page: the indent counts twice.
    const Case cases[] = {{COCTRLPWhitePageNotesEntry::kLeft, 0, 0},
                          {COCTRLPWhitePageNotesEntry::kLeft, 5, 10},
                          {COCTRLPWhitePageNotesEntry::kCentred, 0, 90},
                          {COCTRLPWhitePageNotesEntry::kRight, 0, 180}};
    // The centred picture starts at (200 - 20) / 2 = 90 and the right-aligned one at 200 - 20 =
    // 180. The content stays below 150 pixels, so no scroll bar narrows the page.
    for (const Case& c : cases) {
        pane.RemoveAll();
        pane.InsertBitmap(-1, Solid(20, 20, RGB(255, 0, 0)), c.alignment, c.indent, TRUE);
        const QImage shot = Shot(pane);
        EXPECT_EQ(QColor(shot.pixel(c.left, 10)), QColor(255, 0, 0)) << c.alignment << "/" << c.indent;
        EXPECT_EQ(QColor(shot.pixel(c.left + 19, 10)), QColor(255, 0, 0)) << c.alignment << "/" << c.indent;
        // A picture at column 0 has no pixel to its left to look at.
        if (c.left > 0) {
            EXPECT_EQ(QColor(shot.pixel(c.left - 1, 10)), QColor(255, 255, 255)) << c.alignment;
        }
        EXPECT_EQ(QColor(shot.pixel(c.left, 20)), QColor(255, 255, 255)) << "the picture is 20 high";
    }
}

// Fills a 25-pixel block and returns its height, logging the top of each call in the data array.
// Slot 0 holds the count, which stops at 6, so the highest slot written is 7 and the array needs
// eight ints.
int DrawBlock(CDC* dc, int top, int width, int, void* data, DWORD)
{
    auto* tops = static_cast<int*>(data);
    tops[tops[0] + 1] = top;
    tops[0] = tops[0] < 6 ? tops[0] + 1 : tops[0];
    dc->FillSolidRect(0, top, width, 25, RGB(0, 0, 255));
    return 25;
}

TEST_F(WhitePageNotes, OwnerDrawnBlocksAndLinesAreMeasuredAndDrawn)
{
    // The pane stays frozen while the entries go in and is released before its height is read.
    pane.Freeze(TRUE);
    pane.InsertSpace(-1, 10);
    pane.InsertLine(-1, 4, RGB(0, 128, 0), 20);
    COCTRLPWhitePageNotesEntry block;
    block.kind = COCTRLPWhitePageNotesEntry::kOwnerDrawn;
    block.drawCallback = DrawBlock;
    // Zero-filled memory makes the logged count start at 0. The raw pointer is kept for reading
    // the log later, which works while the entry is still in the pane.
    auto* tops = static_cast<int*>(std::calloc(8, sizeof(int)));
    block.data = tops;
    block.dataOwned = TRUE;
    pane.InsertEntry(-1, std::move(block));
    EXPECT_FALSE(block.dataOwned) << "a moved entry gives its data away";
    pane.Unfreeze();
    // Measured in a lambda so that the device context is released before the pane is rendered.
    const int lineHeight = [&] {
        CClientDC dc(&pane);
        return dc.GetTextExtent(CString(" ")).cy;
    }();
    // The three entries take 39 pixels, and the pane adds the height of one text line below them.
    EXPECT_EQ(pane.GetContentHeight(), 10 + 4 + 25 + lineHeight);

    const QImage shot = Shot(pane);
    // The line fills rows 10 to 13. Its indent of 20 counts once, unlike a picture's: counted
    // twice, the line would start at 40 and pixel 30 would be white.
    EXPECT_EQ(QColor(shot.pixel(30, 12)), QColor(0, 128, 0)) << "the line at its middle row";
    EXPECT_EQ(QColor(shot.pixel(10, 12)), QColor(255, 255, 255)) << "the line starts at the indent";
    EXPECT_EQ(QColor(shot.pixel(100, 14)), QColor(0, 0, 255)) << "the block below the line";
    EXPECT_EQ(QColor(shot.pixel(100, 38)), QColor(0, 0, 255));
    // The block covers rows 14 to 38, so row 39 is the first white one.
    EXPECT_EQ(QColor(shot.pixel(100, 39)), QColor(255, 255, 255));
    // The same callback serves for measuring, where the top is 0, and for drawing, where it is 14,
    // so both values must appear in the log.
    bool measuredAtZero = false, drawnAt14 = false;
    for (int i = 1; i <= tops[0]; ++i) {
        measuredAtZero |= tops[i] == 0;
        drawnAt14 |= tops[i] == 14;
    }
    EXPECT_TRUE(measuredAtZero);
    EXPECT_TRUE(drawnAt14);
}

TEST_F(WhitePageNotes, DisabledPaneShowsOnlyItsBackground)
{
    pane.SetBackgroundColor(RGB(250, 240, 200));
    pane.InsertText(-1, "Text that would show", 0, RGB(0, 0, 0), nullptr, 0);
    pane.InsertBitmap(-1, Solid(30, 30, RGB(255, 0, 0)), 0, 0, TRUE);
    QImage shot = Shot(pane);
    int other = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            other += QColor(shot.pixel(x, y)) != QColor(250, 240, 200) ? 1 : 0;
    // Proves that the text and picture are visible while the pane is enabled; otherwise the check
    // on the disabled pane could pass with nothing to hide.
    EXPECT_GT(other, 0);
    pane.EnableWindow(FALSE);
    shot = Shot(pane);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            ASSERT_EQ(QColor(shot.pixel(x, y)), QColor(250, 240, 200)) << x << "," << y;
}

TEST(WhitePageNotesPalette, EntriesInRedGreenBlueOrder)
{
    RGBQUAD table[256]{};
    // The three values differ so that a swap shows: RGBQUAD stores blue first but PALETTEENTRY
    // stores red first, so a plain byte copy would give red 10 instead of 30.
    table[7] = {10, 20, 30, 0};  // blue, green, red
    const auto palette = OCTRLPCreateNotesPalette(table);
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->GetEntryCount(), 256);
    PALETTEENTRY entry{};
    ASSERT_EQ(palette->GetPaletteEntries(7, 1, &entry), 1u);
    EXPECT_EQ(entry.peRed, 30);
    EXPECT_EQ(entry.peGreen, 20);
    EXPECT_EQ(entry.peBlue, 10);
}

}  // namespace white_page_notes_test
