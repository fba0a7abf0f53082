// Measuring and painting of the tree, read back from its painted pixels.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>

#include "controls/tree_control.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "tree_test_support.h"
#include "utility_ui/image_list.h"

namespace tree_paint_test {

using qm::test::PixelAt;

// Checks how the tree measures its rows and what it paints, by comparing widths, heights and
// single pixels with numbers worked out beforehand. Each test fills a tree in a 300 by 200 window,
// takes a picture of it with Paint and reads colours at fixed points. RowTop turns a row into the
// y coordinate for such a reading. A picture does not change with the tree, so a test paints again
// after each change it wants to see. Brightness adds the three channels, from 0 for black to 765
// for white.
int Brightness(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c); }

class TreePaint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, because Qt does not allow a widget to be built before the application
        // object exists.
        qm::platform::ui::EnsureApplication();
        ASSERT_TRUE(parent.CreateEx(0, "", "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent));
    }
    // Also runs when an ASSERT in SetUp failed. The child window goes before its parent.
    void TearDown() override
    {
        tree.DestroyWindow();
        parent.DestroyWindow();
    }
    // The top of a shown row in client coordinates.
    int RowTop(HTREEITEM handle)
    {
        // The loop below adds up stored row heights, so these must be current before it starts.
        tree.EnsureLayout();
        int top = 0;
        // Starts behind the root, which is not a shown row itself. With three rows of height h the
        // third one gives 2h; a row that is not in the chain gives -1, which is no usable pixel
        // position.
        for (COCTRLPTreeItem* row = tree.GetRoot()->nextDisplay; row; row = COCTRLPTreeCtrl::NextShown(row)) {
            if (row->handle == handle)
                return top;
            top += row->rowHeight;
        }
        return -1;
    }
    qm::test::TreeParent parent;
    COCTRLPTreeCtrl tree;
};

TEST_F(TreePaint, PrefixWidthsBeforeTheLabel)
{
    COSPImageList images;
    ASSERT_TRUE(images.Create(16, 20, OSP_ILC_COLOR8, 0, 1));
    CBitmap strip;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    ASSERT_TRUE(strip.CreateCompatibleBitmap(&dc, 16, 20));
    ASSERT_EQ(images.Add(&strip, 0xFF00FF), 0);
    ASSERT_TRUE(tree.SetImageList(&images));
    struct Case {
        bool check, image;
        int prefix;
    };
    // The prefixes come to 4, 19, 24 and 38. The gap of 3 appears just where a check box and an
    // image stand side by side.
    for (const Case& c : {Case{false, false, 4}, Case{true, false, 4 + 11 + 4}, Case{false, true, 4 + 4 + 16},
                          Case{true, true, 4 + 11 + 4 + 3 + 16}}) {
        tree.DeleteAllItems();
        // The same tree serves all four cases, so the check box style has to be removed as well as
        // added: the second case turns it on and the third must not inherit it.
        tree.SetStyle(c.check ? OCTRLP_TVS_CHECKBOXES : 0, c.check ? 0 : OCTRLP_TVS_CHECKBOXES);
        HTREEITEM handle = tree.InsertItem("Label");
        if (c.image)
            tree.SetItemImage(handle, 0, -1, -1);
        tree.EnsureLayout();
        COCTRLPTreeItem* row = tree.Find(handle);
        EXPECT_EQ(row->prefixWidth, c.prefix) << c.check << c.image;
        EXPECT_EQ(row->labelRect.left, c.prefix) << c.check << c.image;
        EXPECT_EQ(row->width, c.prefix + row->labelRect.Width() + 8);
        // The tallest part decides, plus 6 pixels. With the 20-pixel image a row is at least 26
        // high, and the 11-pixel box no longer matters beside it.
        EXPECT_EQ(row->rowHeight, std::max(tree.GetTextHeight(), c.image ? 20 : c.check ? 11 : 0) + 6);
    }
    // Without either, the text's first ink lies just right of 4 pixels.
    tree.DeleteAllItems();
    tree.SetStyle(0, OCTRLP_TVS_CHECKBOXES);
    HTREEITEM handle = tree.InsertItem("Label");
    tree.EnsureLayout();
    const QImage shot = qm::test::Paint(tree);
    const int mid = tree.Find(handle)->rowHeight / 2;
    int firstInk = -1;
    // Goes column by column from the left, so the first dark pixel found is the leftmost one. The
    // break leaves just the inner loop; the outer one stops because firstInk is no longer
    // negative. If nothing is found, -1 fails the check for at least 4.
    for (int x = 0; x < 60 && firstInk < 0; ++x)
        for (int y = 0; y < tree.Find(handle)->rowHeight; ++y)
            if (Brightness(PixelAt(shot, x, y)) < 600) {
                firstInk = x;
                break;
            }
    EXPECT_GE(firstInk, 4);
    EXPECT_LE(firstInk, 6);
    (void)mid;
}

TEST_F(TreePaint, AlternateRowsStartWithRowZero)
{
    tree.SetStyle(OCTRLP_TVS_ALTERNATEROWS, 0);
    HTREEITEM rows[3] = {tree.InsertItem("zero"), tree.InsertItem("one"), tree.InsertItem("two")};
    const QImage shot = qm::test::Paint(tree);
    // COLORREF holds blue in the high byte and red in the low one, so 0xFFF5F5 is a pale blue: red
    // 245, green 245, blue 255.
    const COLORREF expected[3] = {0xFFF5F5, 0xFFFFFF, 0xFFF5F5};
    for (int i = 0; i < 3; ++i) {
        // Two pixels below the row's top lies above the letters. x = 250 is right of the short
        // texts and x = 1 is inside the 4-pixel prefix, so both read plain row background.
        const int y = RowTop(rows[i]) + 2;
        EXPECT_EQ(PixelAt(shot, 250, y), expected[i]) << i;
        EXPECT_EQ(PixelAt(shot, 1, y), expected[i]) << i;
    }
    EXPECT_EQ(PixelAt(shot, 250, 190), 0xFFFFFFu);  // below the rows: the background
    // A selected row shows the highlight from its label on.
    tree.SelectOnly(rows[1]);
    const QImage selected = qm::test::Paint(tree);
    const COCTRLPTreeItem* row = tree.Find(rows[1]);
    EXPECT_EQ(PixelAt(selected, row->labelRect.left + 1, RowTop(rows[1]) + 1), GetSysColor(COLOR_HIGHLIGHT));
}

TEST_F(TreePaint, ADisabledTreePaintsOnlyButtonFaceAndGrayText)
{
    HTREEITEM parentRow = tree.InsertItem("A parent row with some text");
    tree.SetItemTextColor(tree.InsertItem("Black text", parentRow), 0, 0);
    tree.Expand(parentRow, FALSE);
    tree.SelectOnly(parentRow);
    // Selection, black text, striped rows and lines together give the enabled tree many colours,
    // which the disabled one must all drop.
    tree.SetStyle(OCTRLP_TVS_ALTERNATEROWS | OCTRLP_TVS_HASLINES, 0);
    const QImage enabled = qm::test::Paint(tree);
    int darkest = 765;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            darkest = std::min(darkest, Brightness(PixelAt(enabled, x, y)));
    // Proves that the enabled picture holds something darker than gray text; otherwise the check
    // of the disabled picture could pass without any change.
    EXPECT_LT(darkest, Brightness(GetSysColor(COLOR_GRAYTEXT)));

    tree.EnableWindow(FALSE);
    const QImage disabled = qm::test::Paint(tree);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), gray = GetSysColor(COLOR_GRAYTEXT);
    // Smoothed letter edges mix face and gray, so a channel may lie anywhere between the two, with
    // 2 levels to spare for rounding. min and max are needed because either colour may be the
    // brighter one.
    auto between = [](int v, int a, int b) { return v >= std::min(a, b) - 2 && v <= std::max(a, b) + 2; };
    int grayPixels = 0;
    for (int y = 0; y < disabled.height(); ++y) {
        for (int x = 0; x < disabled.width(); ++x) {
            const COLORREF c = PixelAt(disabled, x, y);
            // ASSERT stops at the first wrong pixel instead of reporting thousands of them.
            ASSERT_TRUE(between(GetRValue(c), GetRValue(face), GetRValue(gray)) &&
                        between(GetGValue(c), GetGValue(face), GetGValue(gray)) &&
                        between(GetBValue(c), GetBValue(face), GetBValue(gray)))
                << x << "," << y << " " << std::hex << c;
            if (c == gray)
                ++grayPixels;
        }
    }
    // A picture of bare button face would pass the range check too, so some pure gray must be
    // there as proof that text was painted.
    EXPECT_GT(grayPixels, 0);
}

TEST_F(TreePaint, NoLinesOrButtonAtTheRootWithoutTheSwitch)
{
    tree.SetStyle(OCTRLP_TVS_HASLINES | OCTRLP_TVS_HASBUTTONS, 0);
    HTREEITEM top = tree.InsertItem("top");
    HTREEITEM child = tree.InsertItem("child", top);
    tree.Expand(top, FALSE);
    // Both middles are taken before the second SetStyle and used after it, so the test counts on
    // that style moving things sideways but not up or down.
    const int topMid = RowTop(top) + tree.Find(top)->rowHeight / 2;
    const int childMid = RowTop(child) + tree.Find(child)->rowHeight / 2;
    QImage shot = qm::test::Paint(tree);
    for (int x = 0; x < 4; ++x)
        for (int y = RowTop(top); y < RowTop(child); ++y)
            ASSERT_EQ(PixelAt(shot, x, y), 0xFFFFFFu) << x << "," << y;
    // The nested row still has its line through the middle of its step.
    EXPECT_EQ(PixelAt(shot, 12, childMid), tree.lineColor);
    // The child's step covers x = 0 to 16 and its middle is 8. The pixel at 12 lies on the branch
    // that runs from there towards the label.
    EXPECT_EQ(PixelAt(shot, 8, childMid), tree.lineColor);

    tree.SetStyle(OCTRLP_TVS_LINESATROOT, 0);
    shot = qm::test::Paint(tree);
    // The button's outline left of the top row, its red arrow inside.
    bool red = false;
    // An 11 by 11 square around the button's middle at x = 8. In COLORREF order 0x0000FF is pure
    // red.
    for (int x = 3; x < 14; ++x)
        for (int y = topMid - 5; y <= topMid + 5; ++y)
            red = red || PixelAt(shot, x, y) == 0x0000FFu;
    EXPECT_TRUE(red);
    EXPECT_EQ(PixelAt(shot, 17 + 12, childMid), tree.lineColor);  // the child moved one step right
}

TEST_F(TreePaint, ResetStylesGoesBackToTheDefaultFont)
{
    const int normal = tree.GetTextHeight();
    HTREEITEM row = tree.InsertItem("row");
    tree.EnsureLayout();
    const int normalRow = tree.Find(row)->rowHeight;
    LOGFONT big{};
    // A negative height asks for the size of the characters without the font's internal leading,
    // here 30 pixels.
    big.lfHeight = -30;
    ASSERT_TRUE(tree.SetFont(&big));
    EXPECT_GT(tree.GetTextHeight(), normal + 10);
    // Read without a call to EnsureLayout, so the new font must have reached the measured rows by
    // now.
    EXPECT_GT(tree.Find(row)->rowHeight, normalRow + 10);
    EXPECT_FALSE(tree.SetFont(nullptr));
    tree.ResetStyles(TRUE);
    EXPECT_EQ(tree.GetTextHeight(), normal);
    EXPECT_EQ(tree.Find(row)->rowHeight, normalRow);
    EXPECT_EQ(tree.GetTreeStyle(), 0u);
}

TEST_F(TreePaint, ColumnsAndFullRowSelection)
{
    // Styles first: a restyle measures every row again, column widths included.
    tree.SetStyle(OCTRLP_TVS_COLUMNLINES, 0);
    HTREEITEM owner = tree.InsertItem("owner");
    HTREEITEM cells = tree.InsertCell(owner, 0, 0);
    tree.ChangeItemText(cells, 0, "Name");
    tree.SetItemText(cells, 1, "Size");
    // Column 0 covers x = 0 to 99 and column 1 covers 100 to 159. That is why the lines are
    // expected at 99 and 159, and why 90 and 130 stand for the first and second column.
    tree.SetColumnWidth(cells, 0, 100);
    tree.SetColumnWidth(cells, 1, 60);
    HTREEITEM row = tree.InsertItem("file", owner);
    tree.SetItemText(row, 1, "1 kB");
    // The rows below the owner must be shown before RowTop is asked for them, or it returns -1.
    tree.Expand(owner, FALSE);
    tree.SelectOnly(row);
    const int y = RowTop(row) + 1;
    QImage shot = qm::test::Paint(tree);
    // The text "file" ends well before x = 90, so the highlight reaches past the label through the
    // first column.
    EXPECT_EQ(PixelAt(shot, 90, y), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(PixelAt(shot, 130, y), 0xFFFFFFu);  // the cell is not selected without full-row selection
    EXPECT_EQ(PixelAt(shot, 99, y), tree.lineColor);
    EXPECT_EQ(PixelAt(shot, 159, y), tree.lineColor);
    tree.SetStyle(OCTRLP_TVS_FULLROWSELECT, 0);
    tree.SetColumnWidth(cells, 0, 100);
    tree.SetColumnWidth(cells, 1, 60);
    tree.SelectOnly(row);
    shot = qm::test::Paint(tree);
    EXPECT_EQ(PixelAt(shot, 130, y), GetSysColor(COLOR_HIGHLIGHT));
    // The column-cell row is painted in the header colour.
    EXPECT_EQ(PixelAt(shot, 40, RowTop(cells) + 2), tree.headerColor);
}

}  // namespace tree_paint_test
