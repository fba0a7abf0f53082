// A study layout: an ordered list of tiles. The order is the painting order
// (later tiles on top), the hit-test order (from the last back) and the
// number shown to the operator (index + 1). The layout owns its tiles.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "layouts/layout_tile.h"

class COLPLayout {
public:
    COLPLayout() = default;
    ~COLPLayout();
    COLPLayout(const COLPLayout&) = delete;
    COLPLayout& operator=(const COLPLayout&) = delete;

    // Deletes every tile, empties the texts and values; identifiers start at 1 again.
    void RemoveAllTiles();
    int GetTileCount() const { return static_cast<int>(m_tiles.GetSize()); }
    COLPLayoutTile* GetTileAt(int index) const;
    int FindTileIndex(const COLPLayoutTile* tile) const;
    BOOL ContainsTile(const COLPLayoutTile* tile) const { return FindTileIndex(tile) >= 0; }
    COLPLayoutTile* FindTileByID(uint64_t id) const;

    // New tiles take NextTileID; null when memory runs out.
    COLPLayoutTile* AddTile(int x, int y, int width, int height);
    COLPLayoutTile* AddTileRect(int left, int top, int right, int bottom);
    COLPLayoutTile* AddTileLike(const COLPLayoutTile& source, int x, int y, int width, int height);
    COLPLayoutTile* AddTileLikeAtRight(const COLPLayoutTile& source, int width, int height);
    COLPLayoutTile* DuplicateTile(const COLPLayoutTile& source);
    BOOL RemoveTileAt(int index);
    BOOL RemoveTile(COLPLayoutTile* tile);
    void MoveTileIndex(int from, int to);
    void MoveTile(COLPLayoutTile* tile, int to);

    CRect GetBounds() const;
    CSize GetExtent() const;
    // Moves the tiles so that the bounds start at 0, 0.
    void Normalize();

    void ClearSelection();
    void SelectAll();
    int SelectTileAt(int index, BOOL exclusive);
    int SelectTile(COLPLayoutTile* tile, BOOL exclusive);
    void ToggleTileAt(int index);
    void ToggleTile(COLPLayoutTile* tile);
    void SelectTilesInRect(const RECT& rect, BOOL exclusive);
    void ToggleTilesInRect(const RECT& rect);
    int GetSelectedCount() const;
    COLPLayoutTile* GetFirstSelectedTile() const;
    int GetSelectedTiles(COLPLayoutTileArray& tiles) const;
    int GetFirstSelectedIndex();
    BOOL SelectFirstTile();
    BOOL SelectLastTile();
    void DeleteSelectedTiles();

    // A criterion counts only when given: a non-empty modality (any case),
    // non-zero keys and non-zero masks (exact).
    COLPLayoutTile* FindTile(const char* modality, int32_t key2, int32_t key1, uint64_t adultTeeth,
                             uint64_t deciduousTeeth) const;
    int FindTiles(const char* modality, int32_t key2, int32_t key1, uint64_t adultTeeth, uint64_t deciduousTeeth,
                  COLPLayoutTileArray& tiles) const;
    // An exact match with fewer and fewer keys, else the tile that scores
    // most on modality, keys and a teeth overlap of at least the threshold.
    COLPLayoutTile* FindBestTile(const char* modality, int32_t key2, int32_t key1, uint64_t adultTeeth,
                                 uint64_t deciduousTeeth, double threshold) const;

    // Exclusive selection of the nearest tile in that direction; a null
    // start selects the last tile.
    BOOL SelectTileAbove(const COLPLayoutTile* tile);
    BOOL SelectTileBelow(const COLPLayoutTile* tile);
    BOOL SelectTileLeft(const COLPLayoutTile* tile);
    BOOL SelectTileRight(const COLPLayoutTile* tile);
    BOOL MoveSelectionUp() { return SelectTileAbove(GetFirstSelectedTile()); }
    BOOL MoveSelectionDown() { return SelectTileBelow(GetFirstSelectedTile()); }
    BOOL MoveSelectionLeft() { return SelectTileLeft(GetFirstSelectedTile()); }
    BOOL MoveSelectionRight() { return SelectTileRight(GetFirstSelectedTile()); }

    CString Text1;
    CString Text2;
    uint32_t Value1 = 0;
    COLORREF BackgroundColour = 0;
    uint64_t NextTileID = 1;
    CString Text3;
    CString Text4;
    CRect Rect;
    CString Text5;
    uint32_t Value2 = 0;

private:
    enum class Direction { Above, Below, Left, Right };
    BOOL SelectNeighbour(const COLPLayoutTile* tile, Direction direction);
    bool Matches(const COLPLayoutTile& tile, const char* modality, int32_t key2, int32_t key1, uint64_t adultTeeth,
                 uint64_t deciduousTeeth) const;
    void RecomputeCache();

    COLPLayoutTileArray m_tiles;
    int m_selectionCache = -1;
};
