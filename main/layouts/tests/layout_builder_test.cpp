/*
 * Checks how cells described by tooth masks become placed tiles. COLPLayoutBuilder sorts added
 * cells into lists 0 (maxillary), 1 (both arches), 2 (mandibular) and 3 (whole dentition or no
 * teeth), where they hold coarse one-unit positions until Build runs. Build then gives them their
 * real size, closes empty columns and writes the tiles into a COLPLayout, replacing what it held.
 * It also changes the builder's own lists, so the tests start a fresh builder for another
 * scenario.
 */
#include <gtest/gtest.h>

#include <vector>

#include "layouts/layout.h"
#include "layouts/layout_builder.h"

namespace {

// One film of the series. Its index in kFullMouth later serves as cell identifier, so reordering
// the table also reorders the rectangles to expect.
struct Film {
    const char* name;
    BOOL portrait;
    uint64_t adult;
};

// A full-mouth series in Universal numbering (bit n is tooth n + 1): seven
// maxillary periapicals, four bitewings, seven mandibular periapicals.
const Film kFullMouth[] = {
    {"UR molars 1-3", TRUE, 0x7},
    {"UR premolars 4-5", TRUE, 0x18},
    {"UR canine 6", TRUE, 0x20},
    {"upper incisors 7-10", TRUE, 0x3C0},
    {"UL canine 11", TRUE, 0x400},
    {"UL premolars 12-13", TRUE, 0x1800},
    {"UL molars 14-16", TRUE, 0xE000},
    {"right molar bitewing 2,3,30,31", FALSE, 0x60000006},
    {"right premolar bitewing 4,5,28,29", FALSE, 0x18000018},
    {"left premolar bitewing 12,13,20,21", FALSE, 0x181800},
    {"left molar bitewing 14,15,18,19", FALSE, 0x66000},
    {"LR molars 30-32", TRUE, 0xE0000000},
    {"LR premolars 28-29", TRUE, 0x18000000},
    {"LR canine 27", TRUE, 0x4000000},
    {"lower incisors 23-26", TRUE, 0x3C00000},
    {"LL canine 22", TRUE, 0x200000},
    {"LL premolars 20-21", TRUE, 0x180000},
    {"LL molars 17-19", TRUE, 0x70000},
};

// Keeps list order, so one comparison with an expected vector checks number, order and position of
// the tiles together.
std::vector<CRect> RectsOf(const COLPLayout& layout)
{
    std::vector<CRect> rects;
    for (int i = 0; i < layout.GetTileCount(); ++i)
        rects.push_back(layout.GetTileAt(i)->Rect);
    return rects;
}

}  // namespace

TEST(LayoutBuilder, CellsGoToTheRowOfTheirTeeth)
{
    struct Case {
        const char* what;
        uint64_t adult;
        uint64_t deciduous;
        int list;
        int left;  // first position
    };
    // Ten units stand for one tooth column. In the upper jaw bit 7 gives 70. In the lower jaw the
    // count runs backwards: adult bit 30 gives (31 - 30) * 10 = 10, and deciduous bit 17 gives (19
    // - 17) * 10 = 20. When both masks are set, 0x4 against 0x1, the result 20 comes from the
    // adult one.
    const Case cases[] = {
        {"whole adult dentition", 0xFFFFFFFF, 0, 3, 0},
        {"whole deciduous dentition", 0, 0xFFFFF, 3, 0},
        {"both arches", 0x60000006, 0, 1, 10},
        {"maxillary", 0x80, 0, 0, 70},
        {"mandibular counts from tooth 32", 0x40000000, 0, 2, 10},
        {"deciduous maxillary", 0, 0x4, 0, 20},
        {"deciduous mandibular", 0, 0x20000, 2, 20},
        {"adult mask decides over deciduous", 0x4, 0x1, 0, 20},
        {"no teeth", 0, 0, 3, 0},
    };
    for (const Case& c : cases) {
        COLPLayoutBuilder builder;
        // The static function and AddCell have to agree on the list. The ASSERT on the count
        // protects the GetAt(0) that follows.
        EXPECT_EQ(COLPLayoutBuilder::ListForTeeth(c.adult, c.deciduous), c.list) << c.what;
        builder.AddCell(3, TRUE, 0, "IO", 0, 0, c.adult, c.deciduous, "", "");
        ASSERT_EQ(builder.GetList(c.list).GetCount(), 1) << c.what;
        EXPECT_EQ(builder.GetList(c.list).GetAt(0)->Rect, CRect(c.left, 0, c.left + 1, 1)) << c.what;
    }
    COLPLayoutBuilder builder;
    builder.AddCell(0, TRUE, 0, "", 0, 0, 0, 0, "", "");
    builder.AddCell(1, TRUE, 0, "", 0, 0, 0, 0, "", "");
    EXPECT_EQ(builder.GetList(3).GetAt(1)->Rect.left, 2);  // tooth-less cells line up by count
}

// Modality is compared without regard to case and skipped when null or empty, and a key of 0 is
// skipped as well. The tooth masks have no such wildcard value.
TEST(LayoutBuilder, FindCellComparesMasksAlwaysAndTheRestWhenGiven)
{
    COLPLayoutBuilder builder;
    builder.AddCell(0, TRUE, 0, "IO", 4, 0, 0x7, 0, "", "");
    builder.AddCell(1, TRUE, 0, "PX", 0, 0, 0, 0, "", "");
    EXPECT_NE(builder.FindCell("io", 4, 0, 0x7, 0), nullptr);
    // Found although the cell has key 4, because the 0 passed here asks for no particular key.
    EXPECT_NE(builder.FindCell(nullptr, 0, 0, 0x7, 0), nullptr);
    EXPECT_EQ(builder.FindCell("IO", 5, 0, 0x7, 0), nullptr);
    // Everything agrees but the deciduous mask, which is enough to reject the cell.
    EXPECT_EQ(builder.FindCell("IO", 4, 0, 0x7, 0x1), nullptr);
    EXPECT_EQ(builder.FindCell("", 0, 0, 0, 0)->ID, 1u);  // zero masks are compared too
    EXPECT_EQ(builder.GetCellCount(), 2);
    EXPECT_EQ(builder.GetMaxCellID(), 1u);
}

TEST(LayoutBuilder, FullMouthSeriesMakesThreeRowsInIdentifierOrder)
{
    COLPLayoutBuilder builder;
    // Identifiers start at 0 and follow the table, so below tile i can be compared with film i
    // directly.
    for (size_t i = 0; i < std::size(kFullMouth); ++i)
        builder.AddCell(i, kFullMouth[i].portrait, 0, "IO", 0, 0, kFullMouth[i].adult, 0, kFullMouth[i].name, "",
                        static_cast<uint32_t>(i * 10));
    COLPLayout layout;
    // The flags after the layout ask for mirror placeholders and allow grids; the last number is
    // the count of tiles per grid row.
    ASSERT_TRUE(builder.Build(&layout, TRUE, TRUE, 4));
    ASSERT_EQ(layout.GetTileCount(), 18);  // every mirror exists: no placeholder

    // Maxillary row on top (portraits 10 × 15), bitewings between
    // (landscapes 15 × 10, centred), mandibular row below; empty tooth
    // columns are gone and left-side portraits stand one column right.
    const std::vector<CRect> expected = {
        {0, 0, 10, 15},   {25, 0, 35, 15},  {40, 0, 50, 15},  {50, 0, 60, 15},  {60, 0, 70, 15},
        {75, 0, 85, 15},  {90, 0, 100, 15}, {5, 15, 20, 25},  {20, 15, 35, 25}, {65, 15, 80, 25},
        {80, 15, 95, 25}, {0, 25, 10, 40},  {25, 25, 35, 40}, {40, 25, 50, 40}, {50, 25, 60, 40},
        {60, 25, 70, 40}, {75, 25, 85, 40}, {90, 25, 100, 40},
    };
    // Row heights add up as 15 + 10 + 15 = 40. The four bitewings span x = 5 to 95, which leaves 5
    // units free on both sides of the 100-unit width.
    EXPECT_EQ(RectsOf(layout), expected);
    // The cell's data has to travel to the tile with the same identifier, whichever row it was
    // sorted into.
    for (int i = 0; i < 18; ++i) {
        const COLPLayoutTile& tile = *layout.GetTileAt(i);
        EXPECT_EQ(tile.GetID(), static_cast<uint64_t>(i));
        EXPECT_EQ(tile.Modality, CString("IO"));
        EXPECT_EQ(tile.AdultTeeth, kFullMouth[i].adult);
        EXPECT_EQ(tile.Text1, CString(kFullMouth[i].name));
        EXPECT_EQ(tile.UserValue1, static_cast<uint32_t>(i * 10));
    }
    EXPECT_EQ(layout.GetBounds(), CRect(0, 0, 100, 40));
}

TEST(LayoutBuilder, NeighbouringLandscapesCloseTheEmptyColumns)
{
    // Teeth 8 and 9 sit one coarse column apart, at 70 and 80, but a landscape is 15 wide. Build
    // has to spread them to 0 and 15 so that they touch without overlapping.
    COLPLayoutBuilder builder;
    builder.AddCell(0, FALSE, 0, "IO", 0, 0, 1ull << 7, 0, "", "");
    builder.AddCell(1, FALSE, 0, "IO", 0, 0, 1ull << 8, 0, "", "");
    EXPECT_EQ(builder.GetList(0).GetAt(0)->Rect.left, 70);
    EXPECT_EQ(builder.GetList(0).GetAt(1)->Rect.left, 80);
    COLPLayout layout;
    ASSERT_TRUE(builder.Build(&layout, FALSE, TRUE, 4));
    EXPECT_EQ(RectsOf(layout), (std::vector<CRect>{{0, 0, 15, 10}, {15, 0, 30, 10}}));
}

TEST(LayoutBuilder, MirrorPlaceholderReservesItsColumnWithoutATile)
{
    COLPLayoutBuilder builder;
    builder.AddCell(0, TRUE, 0, "IO", 0, 0, 0x1, 0, "", "");  // tooth 1, its mirror is tooth 16
    COLPLayout layout;
    ASSERT_TRUE(builder.Build(&layout, TRUE, FALSE, 4));
    // The placeholder is added by Build: AddCell made one cell, and the list holds two afterwards.
    // It takes up width in the list but yields no tile.
    EXPECT_EQ(builder.GetList(0).GetCount(), 2);
    EXPECT_EQ(builder.GetList(0).GetAt(1)->ID, OLP_PLACEHOLDER_CELL_ID);
    ASSERT_EQ(layout.GetTileCount(), 1);
    EXPECT_EQ(layout.GetTileAt(0)->Rect, CRect(0, 0, 10, 15));
    // The empty columns between them are gone: side by side, four wide.
    EXPECT_EQ(builder.GetList(0).GetBounds(), CRect(0, 0, 4, 3));

    // A new builder is needed because the first one's list already contains the placeholder.
    COLPLayoutBuilder alone;
    alone.AddCell(0, TRUE, 0, "IO", 0, 0, 0x1, 0, "", "");
    COLPLayout without;
    ASSERT_TRUE(alone.Build(&without, FALSE, FALSE, 4));
    EXPECT_EQ(alone.GetList(0).GetCount(), 1);
}

// A cell with Count 5 becomes five tiles in a grid. Grid tiles keep the small size, 2 by 3 or 3 by
// 2, while a tile outside a grid is five times as large, 10 by 15.
TEST(LayoutBuilder, GridOfOneCellStandingForSeveralImages)
{
    struct Case {
        const char* what;
        BOOL allowGrid;
        BOOL portrait;
        int perRow;
        std::vector<CRect> rects;
    };
    // With four a row, the fifth tile wraps to x = 0 and y = 3, one portrait height down.
    const Case cases[] = {
        {"four a row", TRUE, TRUE, 4, {{0, 0, 2, 3}, {2, 0, 4, 3}, {4, 0, 6, 3}, {6, 0, 8, 3}, {0, 3, 2, 6}}},
        {"no count per row: a column", TRUE, FALSE, 0,
         {{0, 0, 3, 2}, {0, 2, 3, 4}, {0, 4, 3, 6}, {0, 6, 3, 8}, {0, 8, 3, 10}}},
        {"no grid: one tile", FALSE, TRUE, 4, {{0, 0, 10, 15}}},
    };
    for (const Case& c : cases) {
        COLPLayoutBuilder builder;
        COLPLayoutBuilderCell* cell = builder.AddCell(40, c.portrait, 1, "IO", 0, 0, 0x7, 0, "t", "");
        // The cell is still held by the builder, so the count set here is what Build reads.
        cell->Count = 5;
        COLPLayout layout;
        ASSERT_TRUE(builder.Build(&layout, TRUE, c.allowGrid, c.perRow)) << c.what;
        EXPECT_EQ(RectsOf(layout), c.rects) << c.what;
        for (int i = 0; i < layout.GetTileCount(); ++i) {
            // Grid tiles get consecutive identifiers from the cell's own, here 40 to 44, and share
            // its flags.
            EXPECT_EQ(layout.GetTileAt(i)->GetID(), 40u + i) << c.what;
            EXPECT_EQ(layout.GetTileAt(i)->Flags, 1u) << c.what;
        }
    }
}

TEST(LayoutBuilder, EmptyBuilderAndIdentifiersBeyondTheSignedRange)
{
    COLPLayoutBuilder empty;
    COLPLayout layout;
    // Put there beforehand to show that a failing Build still empties the target layout.
    layout.AddTile(0, 0, 5, 5);
    EXPECT_FALSE(empty.Build(&layout, TRUE, TRUE, 4));
    EXPECT_EQ(layout.GetTileCount(), 0);

    // The largest identifier read as a signed 32-bit number is negative:
    // no identifier is admitted, and the build does not count up to it.
    COLPLayoutBuilder large;
    large.AddCell(0, TRUE, 0, "IO", 0, 0, 0x7, 0, "", "");
    // Read as signed this is -1, so even the cell with identifier 0 is left out and Build reports
    // failure.
    large.AddCell(0xFFFFFFFFull, TRUE, 0, "IO", 0, 0, 0x18, 0, "", "");
    EXPECT_FALSE(large.Build(&layout, FALSE, FALSE, 4));

    COLPLayoutBuilder wide;
    wide.AddCell(5, TRUE, 0, "IO", 0, 0, 0x7, 0, "", "");
    // One below the largest signed 32-bit value, so it is admitted. The two tiles are still stored
    // at indices 0 and 1, in identifier order, despite the gap of about two billion between them.
    wide.AddCell(0x7FFFFFFEull, TRUE, 0, "IO", 0, 0, 0x18, 0, "", "");
    ASSERT_TRUE(wide.Build(&layout, FALSE, FALSE, 4));
    ASSERT_EQ(layout.GetTileCount(), 2);
    EXPECT_EQ(layout.GetTileAt(0)->GetID(), 5u);
    EXPECT_EQ(layout.GetTileAt(1)->GetID(), 0x7FFFFFFEull);
}
