/*
 * Keeps an owned, ordered array of rectangular tiles and handles adding, copying, reordering,
 * selecting, searching and deleting them. A tile's place in the array is its index, and the
 * pointer versions of remove, move, select and toggle turn the pointer into an index with
 * FindTileIndex and hand over to the index version. Selection lives in each tile's Selected flag,
 * while m_selectionCache remembers the index of one selected tile, or -1 when none is known, so
 * code that shifts indices has to correct or reset it. Searches treat empty criteria as wildcards,
 * and FindBestTile falls back to looser criteria and then to a score.
 */
#include "layouts/layout.h"

#include <new>

#include "controls/teeth_selection_functions.h"
#include "utility/tile_layout.h"

COLPLayout::~COLPLayout() { RemoveAllTiles(); }

// The layout owns its tiles as heap objects, so they are deleted before the pointer array is
// cleared. NextTileID goes back to 1, which means IDs handed out before this call are given out
// again afterwards.
void COLPLayout::RemoveAllTiles()
{
    for (INT_PTR i = 0; i < m_tiles.GetSize(); ++i)
        delete m_tiles[i];
    m_tiles.RemoveAll();
    Text1.Empty();
    Text2.Empty();
    Text3.Empty();
    Text4.Empty();
    Text5.Empty();
    Value1 = 0;
    Value2 = 0;
    Rect.SetRectEmpty();
    NextTileID = 1;
    m_selectionCache = -1;
}

COLPLayoutTile* COLPLayout::GetTileAt(int index) const
{
    if (index < 0 || index >= GetTileCount())
        return nullptr;
    return m_tiles[index];
}

// Compares addresses, not contents. The -1 for an unknown tile is passed straight on by
// RemoveTile, MoveTile, SelectTile and ToggleTile, whose index versions reject it in their range
// checks.
int COLPLayout::FindTileIndex(const COLPLayoutTile* tile) const
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[i] == tile)
            return i;
    return -1;
}

COLPLayoutTile* COLPLayout::FindTileByID(uint64_t id) const
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[i]->ID == id)
            return m_tiles[i];
    return nullptr;
}

COLPLayoutTile* COLPLayout::AddTile(int x, int y, int width, int height)
{
    auto* tile = new (std::nothrow) COLPLayoutTile(NextTileID);
    if (!tile)
        return nullptr;
    // Counted up after the allocation has succeeded, so a failed call uses up no ID.
    ++NextTileID;
    tile->Rect.SetRect(x, y, x + width, y + height);
    m_tiles.Add(tile);
    return tile;
}

COLPLayoutTile* COLPLayout::AddTileRect(int left, int top, int right, int bottom)
{
    return AddTile(left, top, right - left, bottom - top);
}

// The new tile's ID and rectangle are saved before CopyFrom and put back after it, so the result
// keeps a fresh ID and the requested place whatever the copy brings over. The source may belong to
// this layout, because growing the array moves pointers and not the tiles themselves.
COLPLayoutTile* COLPLayout::AddTileLike(const COLPLayoutTile& source, int x, int y, int width, int height)
{
    COLPLayoutTile* tile = AddTile(x, y, width, height);
    if (!tile)
        return nullptr;
    const uint64_t id = tile->ID;
    const CRect rect = tile->Rect;
    tile->CopyFrom(source);
    tile->ID = id;
    tile->Rect = rect;
    return tile;
}

// The copy starts one unit past the right edge of the bounds and level with their top: with bounds
// of 0..10 across it begins at 11. An empty layout has zero bounds, so the copy then begins at x =
// 1.
COLPLayoutTile* COLPLayout::AddTileLikeAtRight(const COLPLayoutTile& source, int width, int height)
{
    const CRect bounds = GetBounds();
    return AddTileLike(source, bounds.right + 1, bounds.top, width, height);
}

COLPLayoutTile* COLPLayout::DuplicateTile(const COLPLayoutTile& source)
{
    return AddTileLikeAtRight(source, source.Width(), source.Height());
}

BOOL COLPLayout::RemoveTileAt(int index)
{
    if (index < 0 || index >= GetTileCount())
        return FALSE;
    delete m_tiles[index];
    m_tiles.RemoveAt(index);
    // Removing a tile lowers the indices behind it by one, so a cached 4 becomes 3 when tile 2
    // goes. The cache is dropped if it named the removed tile.
    if (m_selectionCache == index)
        m_selectionCache = -1;
    else if (m_selectionCache > index)
        --m_selectionCache;
    return TRUE;
}

BOOL COLPLayout::RemoveTile(COLPLayoutTile* tile) { return RemoveTileAt(FindTileIndex(tile)); }

void COLPLayout::MoveTileIndex(int from, int to)
{
    if (from < 0 || from >= GetTileCount() || from == to)
        return;
    COLPLayoutTile* tile = m_tiles[from];
    m_tiles.RemoveAt(from);
    // The target is a position in the array after the removal. Moving tile 1 of five to 3 gives
    // the order 0, 2, 3, 1, 4. A target of 4 equals the remaining count and appends, as does a
    // negative one.
    if (to < 0 || to >= GetTileCount())
        m_tiles.Add(tile);
    else
        m_tiles.InsertAt(to, tile);
    // The flags travel with their tiles but the indices have shifted, so the cache is left for
    // GetFirstSelectedIndex to rebuild.
    m_selectionCache = -1;
}

void COLPLayout::MoveTile(COLPLayoutTile* tile, int to) { MoveTileIndex(FindTileIndex(tile), to); }

CRect COLPLayout::GetBounds() const
{
    if (GetTileCount() == 0)
        return CRect(0, 0, 0, 0);
    CRect bounds = m_tiles[0]->Rect;
    for (int i = 1; i < GetTileCount(); ++i) {
        const CRect& r = m_tiles[i]->Rect;
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
    return bounds;
}

CSize COLPLayout::GetExtent() const
{
    const CRect bounds = GetBounds();
    return CSize(bounds.Width(), bounds.Height());
}

// Shifts all tiles together so that the bounds start at (0, 0) and the tiles keep their places
// relative to each other. With bounds starting at (-3, 5), each tile moves by (3, -5). An empty
// layout has zero bounds and returns early.
void COLPLayout::Normalize()
{
    const CRect bounds = GetBounds();
    if (bounds.left == 0 && bounds.top == 0)
        return;
    for (int i = 0; i < GetTileCount(); ++i)
        m_tiles[i]->Offset(-bounds.left, -bounds.top);
}

void COLPLayout::ClearSelection()
{
    for (int i = 0; i < GetTileCount(); ++i)
        m_tiles[i]->Selected = FALSE;
    m_selectionCache = -1;
}

void COLPLayout::SelectAll()
{
    for (int i = 0; i < GetTileCount(); ++i)
        m_tiles[i]->Selected = TRUE;
    // An existing cache entry can stay, since the tile it names is now selected too.
    if (m_selectionCache < 0)
        m_selectionCache = GetTileCount() > 0 ? 0 : -1;
}

// With exclusive set, the old selection is cleared before the index is checked, so an index out of
// range leaves nothing selected. The index comes back unchanged either way, so the return value
// alone does not confirm that a tile was selected.
int COLPLayout::SelectTileAt(int index, BOOL exclusive)
{
    if (exclusive)
        ClearSelection();
    if (index < 0 || index >= GetTileCount())
        return index;
    m_tiles[index]->Selected = TRUE;
    // A cache entry that already names a selected tile is kept, so it need not be the lowest
    // selected index.
    if (m_selectionCache < 0)
        m_selectionCache = index;
    return index;
}

int COLPLayout::SelectTile(COLPLayoutTile* tile, BOOL exclusive) { return SelectTileAt(FindTileIndex(tile), exclusive); }

void COLPLayout::RecomputeCache()
{
    m_selectionCache = -1;
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[i]->Selected) {
            m_selectionCache = i;
            break;
        }
}

void COLPLayout::ToggleTileAt(int index)
{
    if (index < 0 || index >= GetTileCount())
        return;
    m_tiles[index]->Selected = !m_tiles[index]->Selected;
    // Toggling another tile cannot make the cache wrong. A new scan is needed when the cached tile
    // itself changed or no selected tile was known.
    if (m_selectionCache == index || m_selectionCache < 0)
        RecomputeCache();
}

void COLPLayout::ToggleTile(COLPLayoutTile* tile) { ToggleTileAt(FindTileIndex(tile)); }

void COLPLayout::SelectTilesInRect(const RECT& rect, BOOL exclusive)
{
    if (exclusive)
        ClearSelection();
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[i]->IsInsideRect(rect.left, rect.top, rect.right, rect.bottom))
            SelectTileAt(i, FALSE);
}

void COLPLayout::ToggleTilesInRect(const RECT& rect)
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[i]->IsInsideRect(rect.left, rect.top, rect.right, rect.bottom))
            ToggleTileAt(i);
}

int COLPLayout::GetSelectedCount() const
{
    int count = 0;
    for (int i = 0; i < GetTileCount(); ++i)
        count += m_tiles[i]->Selected ? 1 : 0;
    return count;
}

COLPLayoutTile* COLPLayout::GetFirstSelectedTile() const
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[i]->Selected)
            return m_tiles[i];
    return nullptr;
}

// Appends to the array without emptying it, and returns the size of the whole array, including
// entries the caller had put in before. FindTiles, by contrast, clears its array first.
int COLPLayout::GetSelectedTiles(COLPLayoutTileArray& tiles) const
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (m_tiles[i]->Selected)
            tiles.Add(m_tiles[i]);
    return static_cast<int>(tiles.GetSize());
}

// Checks the cached index against the range and the tile's own flag, because the cache does not
// follow a flag that is changed directly on a tile. Starting with no selection, SelectTileAt(3)
// and then a non-exclusive SelectTileAt(1) give 3 here, while GetFirstSelectedTile returns tile 1.
int COLPLayout::GetFirstSelectedIndex()
{
    if (m_selectionCache >= 0 && m_selectionCache < GetTileCount() && m_tiles[m_selectionCache]->Selected)
        return m_selectionCache;
    RecomputeCache();
    return m_selectionCache;
}

BOOL COLPLayout::SelectFirstTile()
{
    if (GetTileCount() == 0)
        return FALSE;
    SelectTileAt(0, TRUE);
    return TRUE;
}

BOOL COLPLayout::SelectLastTile()
{
    if (GetTileCount() == 0)
        return FALSE;
    SelectTileAt(GetTileCount() - 1, TRUE);
    return TRUE;
}

void COLPLayout::DeleteSelectedTiles()
{
    // Runs backwards because RemoveAt pulls later tiles down by one, and a forward loop would skip
    // the tile after each deleted one.
    for (int i = GetTileCount() - 1; i >= 0; --i)
        if (m_tiles[i]->Selected) {
            delete m_tiles[i];
            m_tiles.RemoveAt(i);
        }
    m_selectionCache = -1;
    Normalize();
}

// A null or empty modality and a zero key or mask match any tile, while a given mask must equal
// the tile's mask exactly and not just overlap it. key2 stands before key1 in the parameter list,
// and as both have the same type the compiler does not notice a swap.
bool COLPLayout::Matches(const COLPLayoutTile& tile, const char* modality, int32_t key2, int32_t key1,
                         uint64_t adultTeeth, uint64_t deciduousTeeth) const
{
    if (modality && *modality && tile.Modality.CompareNoCase(modality) != 0)
        return false;
    if (key1 != 0 && tile.MatchKey1 != key1)
        return false;
    if (key2 != 0 && tile.MatchKey2 != key2)
        return false;
    if (adultTeeth != 0 && tile.AdultTeeth != adultTeeth)
        return false;
    if (deciduousTeeth != 0 && tile.DeciduousTeeth != deciduousTeeth)
        return false;
    return true;
}

COLPLayoutTile* COLPLayout::FindTile(const char* modality, int32_t key2, int32_t key1, uint64_t adultTeeth,
                                     uint64_t deciduousTeeth) const
{
    for (int i = 0; i < GetTileCount(); ++i)
        if (Matches(*m_tiles[i], modality, key2, key1, adultTeeth, deciduousTeeth))
            return m_tiles[i];
    return nullptr;
}

int COLPLayout::FindTiles(const char* modality, int32_t key2, int32_t key1, uint64_t adultTeeth,
                          uint64_t deciduousTeeth, COLPLayoutTileArray& tiles) const
{
    tiles.RemoveAll();
    for (int i = 0; i < GetTileCount(); ++i)
        if (Matches(*m_tiles[i], modality, key2, key1, adultTeeth, deciduousTeeth))
            tiles.Add(m_tiles[i]);
    return static_cast<int>(tiles.GetSize());
}

// Loosens the search in steps: all criteria, then without key2, then without key1, then without
// both. If that finds nothing, tiles are scored with one point each for modality, key1, key2 and
// similar teeth, so a tile matching modality and key1 gets 2 and beats one matching just the
// modality. With no criteria given, the first tile is returned at once.
COLPLayoutTile* COLPLayout::FindBestTile(const char* modality, int32_t key2, int32_t key1, uint64_t adultTeeth,
                                         uint64_t deciduousTeeth, double threshold) const
{
    if (GetTileCount() == 0)
        return nullptr;
    if (COLPLayoutTile* tile = FindTile(modality, key2, key1, adultTeeth, deciduousTeeth))
        return tile;
    if (COLPLayoutTile* tile = FindTile(modality, 0, key1, adultTeeth, deciduousTeeth))
        return tile;
    if (COLPLayoutTile* tile = FindTile(modality, key2, 0, adultTeeth, deciduousTeeth))
        return tile;
    if (COLPLayoutTile* tile = FindTile(modality, 0, 0, adultTeeth, deciduousTeeth))
        return tile;

    tagOSPTeethSelection query;
    OSPTeethSelectionSetFromMasks(&query, adultTeeth, deciduousTeeth, 0, 0);
    const bool hasModality = modality && *modality;
    const bool hasTeeth = adultTeeth != 0 || deciduousTeeth != 0;
    COLPLayoutTile* best = nullptr;
    int bestScore = 0;
    for (int i = 0; i < GetTileCount(); ++i) {
        const COLPLayoutTile& tile = *m_tiles[i];
        int score = 0;
        if (hasModality && tile.Modality.CompareNoCase(modality) == 0)
            ++score;
        if (key1 != 0 && tile.MatchKey1 == key1)
            ++score;
        if (key2 != 0 && tile.MatchKey2 == key2)
            ++score;
        // Like the other criteria, the teeth count only when given: two
        // tooth-less records would otherwise overlap fully.
        if (hasTeeth) {
            tagOSPTeethSelection teeth;
            OSPTeethSelectionSetFromMasks(&teeth, tile.AdultTeeth, tile.DeciduousTeeth, 0, 0);
            if (OSPTeethSelectionSimilarity(&query, &teeth) >= threshold)
                ++score;
        }
        // The strict comparison lets the earliest of equal scores win. A tile that scores 0 is not
        // taken, so the result can still be null.
        if (score > bestScore) {
            best = m_tiles[i];
            bestScore = score;
        }
    }
    return best;
}

BOOL COLPLayout::SelectNeighbour(const COLPLayoutTile* tile, Direction direction)
{
    if (GetTileCount() == 0)
        return FALSE;
    // Without a starting tile the last tile is selected, whatever the direction.
    if (!tile)
        return SelectLastTile();
    COSPGridLayout grid;
    // Cells are added in tile order, because the index the grid reports is used directly as a tile
    // index below.
    for (int i = 0; i < GetTileCount(); ++i)
        grid.AddCell(m_tiles[i]->Rect);
    CRect found;
    int index = -1;
    BOOL ok = FALSE;
    switch (direction) {
    case Direction::Above:
        ok = grid.FindCellAbove(tile->Rect, found, index);
        break;
    case Direction::Below:
        ok = grid.FindCellBelow(tile->Rect, found, index);
        break;
    case Direction::Left:
        ok = grid.FindCellLeft(tile->Rect, found, index);
        break;
    case Direction::Right:
        ok = grid.FindCellRight(tile->Rect, found, index);
        break;
    }
    if (!ok)
        return FALSE;
    SelectTileAt(index, TRUE);
    return TRUE;
}

BOOL COLPLayout::SelectTileAbove(const COLPLayoutTile* tile) { return SelectNeighbour(tile, Direction::Above); }
BOOL COLPLayout::SelectTileBelow(const COLPLayoutTile* tile) { return SelectNeighbour(tile, Direction::Below); }
BOOL COLPLayout::SelectTileLeft(const COLPLayoutTile* tile) { return SelectNeighbour(tile, Direction::Left); }
BOOL COLPLayout::SelectTileRight(const COLPLayoutTile* tile) { return SelectNeighbour(tile, Direction::Right); }
