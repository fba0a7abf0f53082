// Groups images into mounts: one entry per group key (the image pages use
// one per image series), each with its own builder, layout and image
// tracker. Callers declare every image with its teeth and orientation, sort
// the entries by date, build every mount, place the images and find an
// image's tile again.
//
// Also the install point through which the pages make the organizers and
// views they show studies with: the program installs the real factory at
// start-up (qm::printing::InstallPrinting); with nothing installed the pages
// get none and show no mounts.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/afx.h"
#include "layouts/layout.h"
#include "layouts/layout_builder.h"
#include "layouts/layout_image_tracker.h"
#include "layouts/layout_view.h"

class COLPLayoutOrganizerEntry {
public:
    COLPLayoutOrganizerEntry() = default;
    ~COLPLayoutOrganizerEntry();
    COLPLayoutOrganizerEntry(const COLPLayoutOrganizerEntry&) = delete;
    COLPLayoutOrganizerEntry& operator=(const COLPLayoutOrganizerEntry&) = delete;

    // A further image of a kind already declared raises its cell's count.
    void AddImage(BOOL portrait, const char* modality, int32_t key1, int32_t key2, uint64_t adultTeeth,
                  uint64_t deciduousTeeth);
    BOOL Build(BOOL addMirrorCells, BOOL allowGrid, int tilesPerRow);
    // The mount with its images in a new image, the caller's; null when there is none.
    COIPImage* RenderImage(int width, int height, COLORREF background);
    // The tile the image went to, null when no tile fits.
    COLPLayoutTile* PlaceImage(COIPImage* image, BOOL owned, const char* caption, const char* modality,
                               int32_t tileKey2, int32_t tileKey1, uint64_t adultTeeth, uint64_t deciduousTeeth,
                               BOOL atFront);
    COLPLayoutTile* PlaceImages(const COLPImageArray& images, BOOL owned, const char* caption, const char* modality,
                                int32_t tileKey2, int32_t tileKey1, uint64_t adultTeeth, uint64_t deciduousTeeth,
                                BOOL atFront);
    BOOL ContainsTile(const COLPLayoutTile* tile) const { return Layout.ContainsTile(tile); }

    CString Key;
    double Date = 0.0;
    CString Description;
    COLPLayoutBuilder Builder;
    COLPLayout Layout;
    COLPLayoutImageTracker Tracker;
    // The caller made the layout; BuildAll can leave it alone.
    BOOL IsFixed = FALSE;
    CString Text;
    uint32_t Value1 = 0;
    uint32_t Value2 = 0;
};

class COLPLayoutOrganizer {
public:
    COLPLayoutOrganizer() = default;
    ~COLPLayoutOrganizer() { RemoveAll(); }
    COLPLayoutOrganizer(const COLPLayoutOrganizer&) = delete;
    COLPLayoutOrganizer& operator=(const COLPLayoutOrganizer&) = delete;

    // An existing entry keeps its date and description. Null when memory runs out.
    COLPLayoutOrganizerEntry* AddImage(const char* key, double date, const char* description, BOOL portrait,
                                       const char* modality, int32_t key1, int32_t key2, uint64_t adultTeeth,
                                       uint64_t deciduousTeeth);
    // Appends an entry the caller made (a predefined layout); the organizer
    // owns it. Null for a null entry.
    COLPLayoutOrganizerEntry* AddEntry(COLPLayoutOrganizerEntry* entry);
    int GetEntryCount() const { return static_cast<int>(m_entries.GetSize()); }
    COLPLayoutOrganizerEntry* GetEntryAt(int index) const;
    int FindEntryIndex(const char* key) const;
    COLPLayoutOrganizerEntry* FindEntry(const char* key) const { return GetEntryAt(FindEntryIndex(key)); }
    COLPLayoutOrganizerEntry* FindEntryByTile(const COLPLayoutTile* tile) const;
    // Stable: entries of equal dates keep their order.
    void SortByDate(BOOL ascending);
    void BuildAll(BOOL addMirrorCells, BOOL allowGrid, int tilesPerRow, BOOL skipFixed);
    COLPLayoutOrganizerEntry* PlaceImage(const char* key, COIPImage* image, BOOL owned, const char* caption,
                                         const char* modality, int32_t tileKey2, int32_t tileKey1,
                                         uint64_t adultTeeth, uint64_t deciduousTeeth, BOOL atFront);
    COLPLayoutOrganizerEntry* PlaceImages(const char* key, const COLPImageArray& images, BOOL owned,
                                          const char* caption, const char* modality, int32_t tileKey2,
                                          int32_t tileKey1, uint64_t adultTeeth, uint64_t deciduousTeeth,
                                          BOOL atFront);
    int GetSelectedCount() const;
    void ClearSelection();
    COLPLayoutTile* GetFirstSelectedTile(COLPLayoutOrganizerEntry** entry) const;
    int GetSelectedTiles(COLPLayoutTileArray& tiles) const;
    COLPLayoutTile* FindTileByImageName(const char* name) const;
    void SelectImageByName(const char* name, BOOL exclusive);
    void RemoveAll();

private:
    CArray<COLPLayoutOrganizerEntry*, COLPLayoutOrganizerEntry*> m_entries;
};

namespace qm::printing {

// What the pages make their study mounts with.
struct LayoutFactory {
    std::unique_ptr<COLPLayoutOrganizer> (*newOrganizer)() = nullptr;
    std::unique_ptr<COLPLayoutView> (*newView)() = nullptr;
};

// Replaces the installed factory; an empty one puts "nothing installed" back.
void InstallLayoutFactory(const LayoutFactory& factory);
// Null while nothing is installed.
std::unique_ptr<COLPLayoutOrganizer> NewLayoutOrganizer();
std::unique_ptr<COLPLayoutView> NewLayoutView();

}  // namespace qm::printing
