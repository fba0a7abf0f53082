// Tile layout, nearest cells, real rectangles, snapping, handle resizing and
// the rectangle tracker.
#include "utility/tile_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/crt_file.h"
#include "testsupport/isolated_folders.h"
#include "utility/buffered_file.h"
#include "utility/real_geometry.h"
#include "utility/rect_trackers.h"

namespace tile_layout_test {

TEST(GridLayoutTest, AutomaticGridsFollowTheRectangleShape)
{
    COSPGridLayout grid;
    // Five items in 400 by 300 take three columns and two rows, so a cell is 133.33 wide and 150
    // high. Edges are rounded from the real position: the third cell starts at 266.67, stored as
    // 267.
    grid.Layout(CRect(0, 0, 400, 300), 5);
    EXPECT_EQ(grid.GetColumns(), 3);
    EXPECT_EQ(grid.GetRows(), 2);
    ASSERT_EQ(grid.GetCellCount(), 5);
    EXPECT_EQ(grid.GetCell(0), CRect(0, 0, 133, 150));
    EXPECT_EQ(grid.GetCell(2), CRect(267, 0, 400, 150));
    // The last row's two cells are shifted right by half a cell: (400 - 2 * 133.33) / 2 = 66.
    EXPECT_EQ(grid.GetCell(3), CRect(66, 150, 199, 300));
    // The shift is already the whole number 66 when the column offset is added: 66 + 133.33 gives
    // 199 and 66 + 266.67 gives 333. Neighbours therefore share an edge without a gap.
    EXPECT_EQ(grid.GetCell(4), CRect(199, 150, 333, 300));
    // An index past the last cell yields an empty rectangle.
    EXPECT_EQ(grid.GetCell(5), CRect());

    // Cells are placed relative to the rectangle's own corner, not to the origin.
    grid.Layout(CRect(10, 20, 110, 70), 1);
    ASSERT_EQ(grid.GetCellCount(), 1);
    EXPECT_EQ(grid.GetCell(0), CRect(10, 20, 110, 70));

    grid.Layout(CRect(0, 0, 3000, 100), 3);
    EXPECT_EQ(grid.GetColumns(), 3);
    EXPECT_EQ(grid.GetRows(), 1);
    EXPECT_EQ(grid.GetCell(2), CRect(2000, 0, 3000, 100));

    // A rectangle without width, or no items, discards the cells of the previous layout.
    grid.Layout(CRect(0, 0, 0, 100), 3);
    EXPECT_EQ(grid.GetCellCount(), 0);
    grid.Layout(CRect(0, 0, 100, 100), 0);
    EXPECT_EQ(grid.GetCellCount(), 0);
}

TEST(GridLayoutTest, CellWidthSetsTheColumns)
{
    COSPGridLayout grid;
    // A wanted width of 100 in 350 pixels gives 3.5, which becomes four columns of 87.5.
    grid.SetCellWidth(100);
    int columns = 0, rows = 0;
    // Rows are rounded up, so nine items need three rows of four. Two items still get four
    // columns, but a single item gets the full width.
    const struct {
        int count, columns, rows;
    } cases[] = {{5, 4, 2}, {8, 4, 2}, {9, 4, 3}, {2, 4, 1}, {1, 1, 1}};
    for (const auto& c : cases) {
        grid.ComputeGrid(350, 300, c.count, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.count;
        EXPECT_EQ(rows, c.rows) << c.count;
    }
    // Two items in a row of four columns sit in the middle: (350 - 2 * 87.5) / 2 = 87.
    grid.Layout(CRect(0, 0, 350, 100), 2);
    EXPECT_EQ(grid.GetCell(0), CRect(87, 0, 175, 100));
    grid.SetCellWidthForColumns(CRect(0, 0, 350, 10), 7);
    EXPECT_EQ(grid.GetCellWidth(), 50);
    // Zero columns gives the full width instead of a division by zero.
    grid.SetCellWidthForColumns(CRect(0, 0, 350, 10), 0);
    EXPECT_EQ(grid.GetCellWidth(), 350);
}

TEST(GridLayoutTest, NearestCellsInEachDirection)
{
    COSPGridLayout grid;
    // Nine square cells are numbered row by row, so index 4 is the centre, with 1 above it and 7
    // below.
    grid.Layout(CRect(0, 0, 300, 300), 9);
    ASSERT_EQ(grid.GetColumns(), 3);
    CRect found;
    int index = -1;
    ASSERT_TRUE(grid.FindCellBelow(grid.GetCell(4), found, index));
    EXPECT_EQ(index, 7);
    EXPECT_EQ(found, grid.GetCell(7));
    EXPECT_FALSE(grid.FindCellBelow(grid.GetCell(7), found, index));
    ASSERT_TRUE(grid.FindCellAbove(grid.GetCell(4), found, index));
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(grid.FindCellRight(grid.GetCell(3), found, index));
    EXPECT_EQ(index, 4);
    ASSERT_TRUE(grid.FindCellLeft(grid.GetCell(5), found, index));
    EXPECT_EQ(index, 4);
    EXPECT_FALSE(grid.FindCellLeft(grid.GetCell(3), found, index));

    // One pixel of overlap does not count in the first pass: the cell that
    // only lies below wins on horizontal distance in the second.
    COSPGridLayout cells;
    cells.AddCell(CRect(0, 0, 100, 100));
    cells.AddCell(CRect(99, 200, 199, 300));   // overlaps by one pixel, nearer
    cells.AddCell(CRect(150, 110, 250, 210));  // no overlap, centre 100 to the side
    cells.AddCell(CRect(-60, 400, 40, 500));   // overlaps by 40 pixels, far below
    // Cell 3 wins although it starts at 400, the farthest down, because its 40 pixels of overlap
    // count in the first pass.
    ASSERT_TRUE(cells.FindCellBelow(cells.GetCell(0), found, index));
    EXPECT_EQ(index, 3);
    cells.AddCell(CRect(250, 100, 150, 0));  // stored normalised
    EXPECT_EQ(cells.GetCell(4), CRect(150, 0, 250, 100));
    // Without the cell that overlaps by 40 pixels, the first pass finds nothing. Cell 1 then wins
    // although cell 2 starts higher, at 110 against 200.
    COSPGridLayout second;
    second.AddCell(CRect(0, 0, 100, 100));
    second.AddCell(CRect(99, 200, 199, 300));
    second.AddCell(CRect(150, 110, 250, 210));
    ASSERT_TRUE(second.FindCellBelow(second.GetCell(0), found, index));
    EXPECT_EQ(index, 1);  // horizontal centre distance 99 against 150
}

TEST(RealGeometryTest, UnionIntersectAndDistance)
{
    COSPRealRect r;
    // The arguments run left, right, top, bottom, unlike CRect, which takes left, top, right,
    // bottom. Swapping them compiles without complaint.
    EXPECT_TRUE(r.Union(COSPRealRect(0, 1, 0, 1), COSPRealRect(2, 3, -1, 0.5)));
    EXPECT_DOUBLE_EQ(r.left, 0);
    EXPECT_DOUBLE_EQ(r.right, 3);
    EXPECT_DOUBLE_EQ(r.top, -1);
    EXPECT_DOUBLE_EQ(r.bottom, 1);
    // Both rectangles have left equal to right, so the union has no width and counts as empty.
    EXPECT_FALSE(r.Union(COSPRealRect(0, 0, 0, 5), COSPRealRect(0, 0, 1, 2)));

    EXPECT_TRUE(r.Intersect(COSPRealRect(0, 2, 0, 2), COSPRealRect(1, 3, 1, 3)));
    EXPECT_DOUBLE_EQ(r.left, 1);
    EXPECT_DOUBLE_EQ(r.bottom, 2);
    EXPECT_FALSE(r.Intersect(COSPRealRect(0, 1, 0, 1), COSPRealRect(1, 2, 0, 1)));  // touching: degenerate
    // A touching pair reports FALSE but still stores the shared edge at 1, while the separated
    // pair below resets the result to zeros.
    EXPECT_DOUBLE_EQ(r.left, 1);
    EXPECT_FALSE(r.Intersect(COSPRealRect(0, 1, 0, 1), COSPRealRect(2, 3, 0, 1)));
    EXPECT_DOUBLE_EQ(r.left, 0);
    EXPECT_DOUBLE_EQ(r.right, 0);

    // The centres are (1, 1) and (4, 5), a 3-4-5 triangle.
    EXPECT_DOUBLE_EQ(OSPRectCenterDistance(CRect(0, 0, 2, 2), CRect(3, 4, 5, 6)), 5.0);
    EXPECT_EQ(COSPRealRect(CRect(1, 2, 3, 4)).GetCenter(), COSPRealPoint(2, 3));
    COSPRealPoint p(POINT{4, 5});
    p.Clear();
    EXPECT_EQ(p, COSPRealPoint());
}

TEST(SnapGridTest, MovementInWholeSteps)
{
    COSPSnapGrid grid;
    EXPECT_EQ(grid.GetGridSize(), 5);
    EXPECT_EQ(grid.GetAnchorX(), -1);
    grid.SetAnchor(10, 10);
    // Offsets of 7 and -7 both shrink towards zero, to 5 and -5. With FALSE the anchor is not
    // moved.
    EXPECT_EQ(grid.Snap(17, 3, FALSE), CSize(5, -5));
    // Offsets of 4 and 2 are less than a step, so the anchor stays even though moving it is
    // allowed. Small movements can thus add up to a step.
    EXPECT_EQ(grid.Snap(14, 12, TRUE), CSize(0, 0));
    EXPECT_EQ(grid.GetAnchorX(), 10);
    EXPECT_EQ(grid.Snap(21, 13, TRUE), CSize(10, 0));
    EXPECT_EQ(grid.GetAnchorX(), 21);  // the remainder is dropped
    // The axes move separately: y was off by 3, less than a step, so its anchor remains.
    EXPECT_EQ(grid.GetAnchorY(), 10);
}

TEST(ResizeByHandleTest, EdgesAndCornersKeepTheMinimum)
{
    const CRect rect(0, 0, 50, 20);
    // Handles 0 to 3 move the left, right, top and bottom edge; 4 to 7 move left-top, right-top,
    // left-bottom and right-bottom. The opposite edge stays fixed, and the moving one stops 10
    // short of it: left plus 45 ends at 40. Other handle numbers return the rectangle unchanged.
    const struct {
        int handle, dx, dy;
        CRect expected;
    } cases[] = {
        {2, 0, 15, CRect(0, 10, 50, 20)},   // top down by 15: height stays 10
        {0, 5, 0, CRect(5, 0, 50, 20)},     {0, 45, 0, CRect(40, 0, 50, 20)},
        {1, -45, 0, CRect(0, 0, 10, 20)},   {3, 0, 7, CRect(0, 0, 50, 27)},
        {4, -3, -4, CRect(-3, -4, 50, 20)}, {5, 2, 30, CRect(0, 10, 52, 20)},
        {6, 1, -15, CRect(1, 0, 50, 10)},   {7, -60, -60, CRect(0, 0, 10, 10)},
        {8, 9, 9, rect},                    {-1, 9, 9, rect},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OSPResizeRectByHandle(rect, c.handle, c.dx, c.dy, 10, 10), c.expected) << c.handle;
}

TEST(RectangleTrackerTest, ValuesHitTestsAndStoredEntries)
{
    COSPRectangleTracker tracker;
    tracker.AddOrUpdate(CRect(0, 0, 10, 10), 1, 2, 3);
    tracker.AddOrUpdate(CRect(5, 5, 20, 20), 4, 5, 6);
    // The rectangle is the key: the same coordinates replace the values of entry 0 and keep its
    // place.
    tracker.AddOrUpdate(CRect(0, 0, 10, 10), 7, 8, 9);
    ASSERT_EQ(tracker.GetCount(), 2);
    EXPECT_EQ(tracker.GetAt(0).values[0], 7);
    EXPECT_EQ(tracker.Find(CRect(5, 5, 20, 20)), 1);
    // Find compares the four coordinates exactly, so one pixel of difference is a miss.
    EXPECT_EQ(tracker.Find(CRect(5, 5, 20, 21)), -1);
    ASSERT_NE(tracker.HitTest({5, 5}), nullptr);
    EXPECT_EQ(tracker.HitTest({5, 5})->values[2], 9);  // first in order
    EXPECT_EQ(tracker.HitTest({10, 10})->values[0], 4);  // right and bottom exclusive
    EXPECT_EQ(tracker.HitTest({20, 5}), nullptr);

    qm::test::TempFolder folder{"qm-tracker"};
    const std::string path = (folder / "tracker.bin").string();
    {
        // The inner scope ends the write, which denies sharing to others, before the file is
        // opened again for reading.
        COSPBufferedFile file(51200);
        ASSERT_TRUE(file.OpenWrite(path.c_str(), _SH_DENYRW, TRUE));
        ASSERT_TRUE(tracker.Write(file));
        ASSERT_TRUE(file.Close());
    }
    // The file is 68 bytes long: 4 in front and 32 per entry. A change to the stored entry would
    // show here.
    EXPECT_EQ(std::filesystem::file_size(path), 4u + 2 * 32);
    COSPRectangleTracker loaded;
    COSPBufferedFile file(51200);
    ASSERT_TRUE(file.OpenRead(path.c_str(), _SH_DENYNO));
    ASSERT_TRUE(loaded.Read(file));
    // Entries come back in the order they were written, so index 1 is again the second rectangle.
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetAt(1).right, 20);
    EXPECT_EQ(loaded.GetAt(1).values[1], 5);
    EXPECT_EQ(loaded.GetAt(1).spare, 0);
}

}  // namespace tile_layout_test
