/*
 * Groups images by key into entries and gives each entry its own cell builder, layout and image
 * tracker. Work runs in two passes: AddImage counts the expected images as builder cells and
 * BuildAll turns the cells into tiles, then PlaceImage or PlaceImages looks up a tile and attaches
 * the real image to its ID in the tracker. Placing looks only at tiles already in the layout, so
 * it has to follow the build. The selection and search methods walk the entries in their current
 * order, which SortByDate can change. The organizer owns its entries and deletes them in
 * RemoveAll.
 */
#include "layouts/layout_organizer.h"

#include <new>

#include "layouts/layout_drawer.h"

COLPLayoutOrganizerEntry::~COLPLayoutOrganizerEntry()
{
    Layout.RemoveAllTiles();
    Tracker.RemoveAll();
}

// Only registers a cell; no image is stored. Three calls with the same modality, keys and teeth
// leave one cell whose Count has been raised twice. The orientation is not part of the lookup, so
// a repeat with another portrait value keeps that of the first call.
void COLPLayoutOrganizerEntry::AddImage(BOOL portrait, const char* modality, int32_t key1, int32_t key2,
                                        uint64_t adultTeeth, uint64_t deciduousTeeth)
{
    if (COLPLayoutBuilderCell* cell = Builder.FindCell(modality, key1, key2, adultTeeth, deciduousTeeth)) {
        ++cell->Count;
        return;
    }
    // The cell count before the insertion serves as the new cell's number: 0 for the first, 1 for
    // the second. Repeats add no cell and so use up no number.
    Builder.AddCell(static_cast<uint64_t>(Builder.GetCellCount()), portrait, 0, modality, key1, key2, adultTeeth,
                    deciduousTeeth, "", "");
}

BOOL COLPLayoutOrganizerEntry::Build(BOOL addMirrorCells, BOOL allowGrid, int tilesPerRow)
{
    return Builder.Build(&Layout, addMirrorCells, allowGrid, tilesPerRow);
}

COIPImage* COLPLayoutOrganizerEntry::RenderImage(int width, int height, COLORREF background)
{
    return COLPLayoutDrawer::RenderLayoutImage(&Layout, &Tracker, width, height, background);
}

// Key 2 comes before key 1 here, the reverse of AddImage. Both are int32_t, so the compiler does
// not notice a swap. Returns the tile that took the image, or null if none fits.
COLPLayoutTile* COLPLayoutOrganizerEntry::PlaceImage(COIPImage* image, BOOL owned, const char* caption,
                                                     const char* modality, int32_t tileKey2, int32_t tileKey1,
                                                     uint64_t adultTeeth, uint64_t deciduousTeeth, BOOL atFront)
{
    COLPLayoutTileArray matches;
    Layout.FindTiles(modality, tileKey2, tileKey1, adultTeeth, deciduousTeeth, matches);
    COLPLayoutTile* tile = nullptr;
    if (matches.GetSize() == 0) {
        tile = Layout.FindBestTile(modality, tileKey2, tileKey1, adultTeeth, deciduousTeeth, 0.25);
    } else {
        // Empty matching tiles are filled first, in the order found. Once all are occupied,
        // further images pile up on the last match: with three matching tiles, images one to three
        // get a tile each and the fourth joins the third.
        for (INT_PTR i = 0; i < matches.GetSize() && !tile; ++i)
            if (Tracker.GetItemCount(matches[i]->ID) == 0)
                tile = matches[i];
        if (!tile)
            tile = matches[matches.GetSize() - 1];
    }
    // With no tile the tracker never sees the image, so even with owned set it stays with the
    // caller.
    if (tile)
        Tracker.AddImage(tile->ID, FALSE, image, owned, caption, atFront);
    return tile;
}

// Unlike PlaceImage, this puts the whole array on a single tile and has no fallback to a best
// match. A null result means that none of the images was taken.
COLPLayoutTile* COLPLayoutOrganizerEntry::PlaceImages(const COLPImageArray& images, BOOL owned, const char* caption,
                                                      const char* modality, int32_t tileKey2, int32_t tileKey1,
                                                      uint64_t adultTeeth, uint64_t deciduousTeeth, BOOL atFront)
{
    COLPLayoutTile* tile = Layout.FindTile(modality, tileKey2, tileKey1, adultTeeth, deciduousTeeth);
    if (!tile)
        return nullptr;
    for (INT_PTR i = 0; i < images.GetSize(); ++i)
        Tracker.AddImage(tile->ID, FALSE, images[i], owned, caption, atFront);
    return tile;
}

// The date and description count only when the key is new; later calls with the same key just add
// to the existing entry. Returns null only when a new entry cannot be allocated.
COLPLayoutOrganizerEntry* COLPLayoutOrganizer::AddImage(const char* key, double date, const char* description,
                                                        BOOL portrait, const char* modality, int32_t key1,
                                                        int32_t key2, uint64_t adultTeeth, uint64_t deciduousTeeth)
{
    COLPLayoutOrganizerEntry* entry = FindEntry(key);
    if (!entry) {
        entry = new (std::nothrow) COLPLayoutOrganizerEntry;
        if (!entry)
            return nullptr;
        entry->Key = key ? key : "";
        entry->Date = date;
        entry->Description = description ? description : "";
        m_entries.Add(entry);
    }
    entry->AddImage(portrait, modality, key1, key2, adultTeeth, deciduousTeeth);
    return entry;
}

COLPLayoutOrganizerEntry* COLPLayoutOrganizer::GetEntryAt(int index) const
{
    if (index < 0 || index >= GetEntryCount())
        return nullptr;
    return m_entries[index];
}

// A null key is looked up as the empty string, matching how AddImage stores it, so images added
// without a key share one entry.
int COLPLayoutOrganizer::FindEntryIndex(const char* key) const
{
    const char* wanted = key ? key : "";
    for (int i = 0; i < GetEntryCount(); ++i)
        if (m_entries[i]->Key.Compare(wanted) == 0)
            return i;
    return -1;
}

COLPLayoutOrganizerEntry* COLPLayoutOrganizer::FindEntryByTile(const COLPLayoutTile* tile) const
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (m_entries[i]->ContainsTile(tile))
            return m_entries[i];
    return nullptr;
}

// Swaps neighbours until a pass changes nothing. The comparison is strict, so entries with equal
// dates keep their order, and equal dates cannot keep the loop running. Indexes obtained earlier
// may point to other entries afterwards.
void COLPLayoutOrganizer::SortByDate(BOOL ascending)
{
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (int i = 0; i + 1 < GetEntryCount(); ++i) {
            const double a = m_entries[i]->Date;
            const double b = m_entries[i + 1]->Date;
            if (ascending ? a > b : a < b) {
                std::swap(m_entries[i], m_entries[i + 1]);
                exchanged = true;
            }
        }
    }
}

void COLPLayoutOrganizer::BuildAll(BOOL addMirrorCells, BOOL allowGrid, int tilesPerRow, BOOL skipFixed)
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (!(skipFixed && m_entries[i]->IsFixed))
            m_entries[i]->Build(addMirrorCells, allowGrid, tilesPerRow);
}

// A non-null result says that the key has an entry, not that a tile accepted the image.
COLPLayoutOrganizerEntry* COLPLayoutOrganizer::PlaceImage(const char* key, COIPImage* image, BOOL owned,
                                                          const char* caption, const char* modality,
                                                          int32_t tileKey2, int32_t tileKey1, uint64_t adultTeeth,
                                                          uint64_t deciduousTeeth, BOOL atFront)
{
    COLPLayoutOrganizerEntry* entry = FindEntry(key);
    if (entry)
        entry->PlaceImage(image, owned, caption, modality, tileKey2, tileKey1, adultTeeth, deciduousTeeth, atFront);
    return entry;
}

COLPLayoutOrganizerEntry* COLPLayoutOrganizer::PlaceImages(const char* key, const COLPImageArray& images,
                                                           BOOL owned, const char* caption, const char* modality,
                                                           int32_t tileKey2, int32_t tileKey1, uint64_t adultTeeth,
                                                           uint64_t deciduousTeeth, BOOL atFront)
{
    COLPLayoutOrganizerEntry* entry = FindEntry(key);
    if (entry)
        entry->PlaceImages(images, owned, caption, modality, tileKey2, tileKey1, adultTeeth, deciduousTeeth,
                           atFront);
    return entry;
}

int COLPLayoutOrganizer::GetSelectedCount() const
{
    int count = 0;
    for (int i = 0; i < GetEntryCount(); ++i)
        count += m_entries[i]->Layout.GetSelectedCount();
    return count;
}

void COLPLayoutOrganizer::ClearSelection()
{
    for (int i = 0; i < GetEntryCount(); ++i)
        m_entries[i]->Layout.ClearSelection();
}

COLPLayoutTile* COLPLayoutOrganizer::GetFirstSelectedTile(COLPLayoutOrganizerEntry** entry) const
{
    if (entry)
        *entry = nullptr;
    for (int i = 0; i < GetEntryCount(); ++i)
        if (COLPLayoutTile* tile = m_entries[i]->Layout.GetFirstSelectedTile()) {
            if (entry)
                *entry = m_entries[i];
            return tile;
        }
    return nullptr;
}

int COLPLayoutOrganizer::GetSelectedTiles(COLPLayoutTileArray& tiles) const
{
    // Cleared once here, then the same array goes through every layout, so the total relies on the
    // layouts appending to it.
    tiles.RemoveAll();
    for (int i = 0; i < GetEntryCount(); ++i)
        m_entries[i]->Layout.GetSelectedTiles(tiles);
    return static_cast<int>(tiles.GetSize());
}

COLPLayoutTile* COLPLayoutOrganizer::FindTileByImageName(const char* name) const
{
    for (int i = 0; i < GetEntryCount(); ++i)
        if (COLPLayoutTile* tile = m_entries[i]->Tracker.FindTileByImageName(&m_entries[i]->Layout, name))
            return tile;
    return nullptr;
}

// With exclusive set, entries that lack the image are cleared too, so no selection survives in
// another layout. Without it they are left as they are.
void COLPLayoutOrganizer::SelectImageByName(const char* name, BOOL exclusive)
{
    for (int i = 0; i < GetEntryCount(); ++i) {
        COLPLayoutOrganizerEntry& entry = *m_entries[i];
        if (COLPLayoutTile* tile = entry.Tracker.FindTileByImageName(&entry.Layout, name))
            entry.Layout.SelectTile(tile, exclusive);
        else if (exclusive)
            entry.Layout.ClearSelection();
    }
}

// The organizer takes ownership, so the entry must come from new and be added only once, or
// RemoveAll would delete it twice.
COLPLayoutOrganizerEntry* COLPLayoutOrganizer::AddEntry(COLPLayoutOrganizerEntry* entry)
{
    if (entry)
        m_entries.Add(entry);
    return entry;
}

void COLPLayoutOrganizer::RemoveAll()
{
    for (int i = 0; i < GetEntryCount(); ++i)
        delete m_entries[i];
    m_entries.RemoveAll();
}
