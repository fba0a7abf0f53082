/*
 * Checks the tile list that the other layout classes build on. A COLPLayout hands out identifiers,
 * keeps its tiles in list order and tracks a selection, partly through a cached index that edits
 * have to keep valid. Indices change when tiles are moved or deleted, identifiers do not. The
 * tests cover geometry, copying, reordering, selection, neighbour moves and the search for tiles
 * by modality, keys and teeth.
 */
#include <gtest/gtest.h>

#include <vector>

#include "layouts/layout.h"

namespace {

// A 3 × 2 grid of 10 × 10 tiles with gaps of 5, left to right, top to bottom.
void MakeGrid(COLPLayout& layout)
{
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            layout.AddTile(column * 15, row * 15, 10, 10);
}

}  // namespace

TEST(Layout, AddingHandsOutIdentifiersAndClearingStartsThemAgain)
{
    COLPLayout layout;
    // AddTile takes position and size, AddTileRect takes two corners, so this one reaches 3 + 10 =
    // 13 and 4 + 20 = 24.
    COLPLayoutTile* a = layout.AddTile(3, 4, 10, 20);
    COLPLayoutTile* b = layout.AddTileRect(0, 0, 5, 5);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->GetID(), 1u);
    EXPECT_EQ(b->GetID(), 2u);
    EXPECT_EQ(a->Rect, CRect(3, 4, 13, 24));
    EXPECT_EQ(layout.FindTileByID(2), b);
    EXPECT_EQ(layout.FindTileIndex(b), 1);
    EXPECT_EQ(layout.GetTileAt(2), nullptr);
    EXPECT_EQ(layout.GetTileAt(-1), nullptr);
    EXPECT_FALSE(layout.RemoveTileAt(5));
    layout.Text1 = "x";
    // Deletes the tiles, so a and b must not be used afterwards. The layout's own texts and the
    // identifier counter are reset as well.
    layout.RemoveAllTiles();
    EXPECT_EQ(layout.GetTileCount(), 0);
    EXPECT_TRUE(layout.Text1.IsEmpty());
    EXPECT_EQ(layout.AddTile(0, 0, 1, 1)->GetID(), 1u);
}

TEST(Layout, NormalizeMovesTheBoundsToTheOrigin)
{
    COLPLayout layout;
    layout.Normalize();  // empty: nothing to do
    EXPECT_EQ(layout.GetBounds(), CRect(0, 0, 0, 0));
    // The bounds start at (3, -2), so normalizing moves both tiles by -3 and +2: the second goes
    // from (20, 5) to (17, 7). Distances between tiles are kept.
    layout.AddTile(3, -2, 10, 10);
    layout.AddTile(20, 5, 4, 4);
    layout.Normalize();
    EXPECT_EQ(layout.GetTileAt(0)->Rect, CRect(0, 0, 10, 10));
    EXPECT_EQ(layout.GetTileAt(1)->Rect, CRect(17, 7, 21, 11));
    EXPECT_EQ(layout.GetExtent(), CSize(21, 11));
}

TEST(Layout, CopiesTakeEverythingButIdentifierRectangleAndViewMarks)
{
    COLPLayout layout;
    // A copy is placed one unit right of the bounds. With zero bounds it starts at x = 1, and the
    // duplicate below starts at 5 + 1 = 6.
    COLPLayoutTile* extra = layout.AddTileLikeAtRight(COLPLayoutTile(9), 4, 6);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra->Rect, CRect(1, 0, 5, 6));  // an empty layout's bounds are all zero

    COLPLayoutTile* source = layout.GetTileAt(0);
    source->Modality = "IO";
    source->AdultTeeth = 0x7;
    source->MatchKey1 = 4;
    source->Text1 = "first";
    source->UserValue3 = 77;
    source->Flags = 1;
    // Both marks are set on purpose, to show that the copy starts without them.
    source->Selected = TRUE;
    source->IsExtraCopy = TRUE;
    COLPLayoutTile* copy = layout.DuplicateTile(*source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetID(), 2u);
    EXPECT_EQ(copy->Rect, CRect(6, 0, 10, 6));
    EXPECT_EQ(copy->Modality, CString("IO"));
    EXPECT_EQ(copy->AdultTeeth, 0x7u);
    EXPECT_EQ(copy->MatchKey1, 4);
    EXPECT_EQ(copy->Text1, CString("first"));
    EXPECT_EQ(copy->UserValue3, 77u);
    EXPECT_EQ(copy->Flags, 1u);
    EXPECT_FALSE(copy->IsSelected());
    EXPECT_FALSE(copy->IsExtraCopy);
}

TEST(Layout, TileGeometry)
{
    COLPLayoutTile tile(1);
    EXPECT_EQ(tile.Rect, CRect(0, 0, 10, 10));
    // Touching edges count as inside, but the whole tile has to fit: moving the left side of the
    // rectangle to 1 is enough to fail.
    EXPECT_TRUE(tile.IsInsideRect(0, 0, 10, 10));
    EXPECT_TRUE(tile.IsInsideRect(-5, -5, 20, 20));
    EXPECT_FALSE(tile.IsInsideRect(1, 0, 20, 20));
    EXPECT_FALSE(tile.IsInsideRect(20, 20, 30, 30));
    tile.CenterAt(50, 50);
    EXPECT_EQ(tile.Rect, CRect(45, 45, 55, 55));
    // Moving the left edge by 20 would take it from 45 to 65, beyond the right edge at 55. It
    // stops at 54, which leaves a width of 1.
    tile.ResizeByHandle(20, 0, 0);  // the left edge cannot pass the right
    EXPECT_EQ(tile.Rect, CRect(54, 45, 55, 55));
    // Handle 7 moves the right and bottom edges together: 55 + 5 = 60 and 55 + 7 = 62.
    tile.ResizeByHandle(5, 7, 7);
    EXPECT_EQ(tile.Rect, CRect(54, 45, 60, 62));
}

TEST(Layout, MovingTilesInTheList)
{
    struct Case {
        int from;
        int to;
        std::vector<uint64_t> order;
    };
    // A target beyond the end means the last place, so moving index 0 to 99 gives 2, 3, 1. An
    // invalid source index changes nothing.
    const Case cases[] = {
        {0, 99, {2, 3, 1}},
        {2, 0, {3, 1, 2}},
        {1, 1, {1, 2, 3}},
        {5, 0, {1, 2, 3}},
        {-1, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        COLPLayout layout;
        for (int i = 0; i < 3; ++i)
            layout.AddTile(i * 10, 0, 10, 10);
        layout.MoveTileIndex(c.from, c.to);
        std::vector<uint64_t> order;
        for (int i = 0; i < layout.GetTileCount(); ++i)
            order.push_back(layout.GetTileAt(i)->GetID());
        EXPECT_EQ(order, c.order) << c.from << " -> " << c.to;
    }
}

TEST(Layout, SelectionAndItsCache)
{
    COLPLayout empty;
    empty.SelectAll();
    EXPECT_EQ(empty.GetFirstSelectedIndex(), -1);
    EXPECT_FALSE(empty.SelectFirstTile());
    EXPECT_FALSE(empty.SelectLastTile());

    COLPLayout layout;
    MakeGrid(layout);
    EXPECT_EQ(layout.SelectTileAt(4, TRUE), 4);
    // FALSE adds to the selection, so tiles 1 and 4 are now both selected.
    EXPECT_EQ(layout.SelectTileAt(1, FALSE), 1);
    EXPECT_EQ(layout.GetFirstSelectedIndex(), 4);  // the cache keeps the first one selected
    // Unlike the index, the tile is looked up in list order, so the two calls may name different
    // tiles while several are selected.
    EXPECT_EQ(layout.GetFirstSelectedTile(), layout.GetTileAt(1));
    // Deselecting the cached tile forces a new search, which finds tile 1.
    layout.ToggleTileAt(4);
    EXPECT_EQ(layout.GetFirstSelectedIndex(), 1);
    EXPECT_EQ(layout.GetSelectedCount(), 1);
    layout.SelectTileAt(9, TRUE);  // invalid, still clears
    EXPECT_EQ(layout.GetSelectedCount(), 0);

    // Tiles 0, 1, 3 and 4 lie fully within 25 by 25; the third column starts at 30.
    layout.SelectTilesInRect(CRect(0, 0, 25, 25), TRUE);
    COLPLayoutTileArray selected;
    EXPECT_EQ(layout.GetSelectedTiles(selected), 4);
    EXPECT_EQ(selected[3], layout.GetTileAt(4));
    // Tiles 0 and 3 were selected and are switched off, which leaves 1 and 4.
    layout.ToggleTilesInRect(CRect(0, 0, 10, 25));
    EXPECT_EQ(layout.GetSelectedCount(), 2);
    EXPECT_EQ(layout.GetFirstSelectedIndex(), 1);
}

TEST(Layout, DeletingTheSelectionNormalizes)
{
    COLPLayout layout;
    for (int i = 0; i < 3; ++i)
        layout.AddTile(i * 10, 0, 10, 10);
    layout.SelectTileAt(0, TRUE);
    layout.SelectTileAt(2, FALSE);
    // Removing index 0 shifts the later ones, yet the tile originally at index 2 has to go too.
    // The survivor, at x = 10, is then moved to the origin, and the cached index must not point at
    // a deleted tile.
    layout.DeleteSelectedTiles();
    ASSERT_EQ(layout.GetTileCount(), 1);
    EXPECT_EQ(layout.GetTileAt(0)->GetID(), 2u);
    EXPECT_EQ(layout.GetTileAt(0)->Rect, CRect(0, 0, 10, 10));
    EXPECT_EQ(layout.GetFirstSelectedIndex(), -1);
}

TEST(Layout, MatchingAndBestTile)
{
    COLPLayout layout;
    struct Tile {
        const char* modality;
        int32_t key1;
        int32_t key2;
        uint64_t adult;
    };
    const Tile tiles[] = {{"IO", 0, 0, 0x7}, {"io", 5, 0, 0x18}, {"PX", 5, 9, 0}, {"IO", 0, 0, 0xE000}};
    for (const Tile& t : tiles) {
        COLPLayoutTile* tile = layout.AddTile(0, 0, 10, 10);
        tile->Modality = t.modality;
        tile->MatchKey1 = t.key1;
        tile->MatchKey2 = t.key2;
        tile->AdultTeeth = t.adult;
    }
    struct Case {
        const char* what;
        const char* modality;
        int32_t key2;
        int32_t key1;
        uint64_t adult;
        int exact;  // FindTile's index, -1 none
        int count;  // FindTiles
        int best;   // FindBestTile's index at 0.25, -1 none
    };
    // A null or empty modality and a zero key or mask ask for nothing in FindTile, so the first
    // row matches all four tiles. This differs from the builder's FindCell, which compares zero
    // masks too. FindBestTile gives way step by step: 77 matches no second key, but modality and
    // first key still lead to tile 2. Mask 0x6000 shares two of the three teeth in 0xE000, enough
    // for 0.25.
    const Case cases[] = {
        {"no criteria", nullptr, 0, 0, 0, 0, 4, 0},
        {"modality in any case", "IO", 0, 0, 0, 0, 3, 0},
        {"only a missing modality scores nothing", "CR", 0, 0, 0, -1, 0, -1},
        {"mask", "", 0, 0, 0x18, 1, 1, 1},
        {"key 2 dropped first", "PX", 77, 5, 0, -1, 0, 2},
        {"keys dropped for the teeth", "IO", 3, 4, 0x7, -1, 0, 0},
        {"overlap reaching the threshold", "", 0, 0, 0x6000, -1, 0, 3},
        {"key 1 scores where no teeth overlap", "", 0, 5, 0x100, -1, 0, 1},
    };
    for (const Case& c : cases) {
        // The second key is passed before the first, the reverse of their order in the Tile
        // struct.
        COLPLayoutTile* exact = layout.FindTile(c.modality, c.key2, c.key1, c.adult, 0);
        EXPECT_EQ(exact ? layout.FindTileIndex(exact) : -1, c.exact) << c.what;
        COLPLayoutTileArray found;
        found.Add(nullptr);  // emptied first
        EXPECT_EQ(layout.FindTiles(c.modality, c.key2, c.key1, c.adult, 0, found), c.count) << c.what;
        COLPLayoutTile* best = layout.FindBestTile(c.modality, c.key2, c.key1, c.adult, 0, 0.25);
        EXPECT_EQ(best ? layout.FindTileIndex(best) : -1, c.best) << c.what;
    }
    COLPLayout empty;
    EXPECT_EQ(empty.FindBestTile("IO", 0, 0, 0, 0, 0.25), nullptr);
}

TEST(Layout, NeighbourSelection)
{
    COLPLayout layout;
    MakeGrid(layout);  // 0 1 2 / 3 4 5
    struct Case {
        const char* what;
        int from;  // -1: no selection
        char direction;
        BOOL moved;
        int selected;
    };
    const Case cases[] = {
        {"down with nothing selected takes the last", -1, 'D', TRUE, 5},
        {"right", 0, 'R', TRUE, 1},
        {"down", 1, 'D', TRUE, 4},
        {"up", 4, 'U', TRUE, 1},
        {"left", 5, 'L', TRUE, 4},
        {"nothing above the top row", 1, 'U', FALSE, 1},
        {"nothing right of the last column", 2, 'R', FALSE, 2},
    };
    for (const Case& c : cases) {
        // The layout is shared by all cases, so the selection left by the previous one has to be
        // cleared.
        layout.ClearSelection();
        if (c.from >= 0)
            layout.SelectTileAt(c.from, TRUE);
        BOOL moved = FALSE;
        switch (c.direction) {
        case 'U': moved = layout.MoveSelectionUp(); break;
        case 'D': moved = layout.MoveSelectionDown(); break;
        case 'L': moved = layout.MoveSelectionLeft(); break;
        default: moved = layout.MoveSelectionRight(); break;
        }
        EXPECT_EQ(moved, c.moved) << c.what;
        // A move that finds no neighbour returns FALSE and leaves the old tile selected.
        EXPECT_EQ(layout.GetFirstSelectedIndex(), c.selected) << c.what;
        EXPECT_EQ(layout.GetSelectedCount(), 1) << c.what;
    }
}
