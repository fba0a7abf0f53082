// What each tile of a layout shows: per tile identifier an ordered list of
// items (an image, an icon from a file or a text). The first item is what
// the tile paints; the count is its badge. Kept apart from the layout so a
// mount can be rebuilt while its images stay keyed by tile identifier.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "platform/ui/win_messages.h"

class COIPImage;
class COLPLayout;
class COLPLayoutTile;
class COSPImageList;

constexpr int OLP_ITEM_NONE = 0;
constexpr int OLP_ITEM_IMAGE = 1;
constexpr int OLP_ITEM_ICON = 2;
constexpr int OLP_ITEM_TEXT = 3;

// The identifier answered when no tile holds an image of a name.
constexpr uint64_t OLP_NO_TILE_ID = ~uint64_t{0};

using COLPImageArray = CArray<COIPImage*, COIPImage*>;

class COLPLayoutImageTrackerItem {
public:
    COLPLayoutImageTrackerItem() = default;
    ~COLPLayoutImageTrackerItem() { Reset(); }
    COLPLayoutImageTrackerItem(const COLPLayoutImageTrackerItem&) = delete;
    COLPLayoutImageTrackerItem& operator=(const COLPLayoutImageTrackerItem&) = delete;

    // Deletes an owned image and the icon; every field as constructed.
    void Reset();
    // The icon of a kind-2 item, loaded from its path on first use; null
    // when it cannot be loaded.
    HICON GetIcon();

    int Kind = OLP_ITEM_NONE;
    COIPImage* Image = nullptr;
    BOOL Owned = FALSE;
    CString IconPath;
    HICON Icon = nullptr;
    CString Text;
    COLORREF TextColour = 0;
    COLORREF FillColour = 0xC0C0C0;
    CString Caption;
};

class COLPLayoutImageTrackerAssociation {
public:
    explicit COLPLayoutImageTrackerAssociation(uint64_t id) : ID(id) {}
    ~COLPLayoutImageTrackerAssociation() { RemoveAllItems(); }
    COLPLayoutImageTrackerAssociation(const COLPLayoutImageTrackerAssociation&) = delete;
    COLPLayoutImageTrackerAssociation& operator=(const COLPLayoutImageTrackerAssociation&) = delete;

    int GetItemCount() const { return static_cast<int>(Items.GetSize()); }
    COLPLayoutImageTrackerItem* GetItemAt(int index) const;
    COLPLayoutImageTrackerItem* GetFirstItem() const { return GetItemAt(0); }
    BOOL ContainsImage(const COIPImage* image) const { return FindItemByImage(image) >= 0; }
    int FindItemByImage(const COIPImage* image) const;
    int FindItemByImageName(const char* name) const;
    int GetImageCount() const;
    int CollectImages(COLPImageArray& images) const;
    // The first item when it is an image, taken out (not destroyed); else null.
    COLPLayoutImageTrackerItem* TakeFirstImageItem();
    void InsertItemAtFront(COLPLayoutImageTrackerItem* item);
    void RemoveItemsByImageName(const char* name);
    void RemoveAllItems();

    uint64_t ID;
    CArray<COLPLayoutImageTrackerItem*, COLPLayoutImageTrackerItem*> Items;
};

class COLPLayoutImageTracker {
public:
    COLPLayoutImageTracker() = default;
    ~COLPLayoutImageTracker() { RemoveAll(); }
    COLPLayoutImageTracker(const COLPLayoutImageTracker&) = delete;
    COLPLayoutImageTracker& operator=(const COLPLayoutImageTracker&) = delete;

    COLPLayoutImageTrackerAssociation* AddImage(uint64_t id, BOOL replaceAll, COIPImage* image, BOOL owned,
                                                const char* caption, BOOL atFront);
    // Takes the item over.
    COLPLayoutImageTrackerAssociation* AddItem(uint64_t id, BOOL replaceAll, COLPLayoutImageTrackerItem* item,
                                               BOOL atFront);
    int FindAssociation(uint64_t id) const;
    COLPLayoutImageTrackerAssociation* GetAssociation(uint64_t id) const;
    int GetAssociationCount() const { return static_cast<int>(m_associations.GetSize()); }
    COLPLayoutImageTrackerAssociation* GetAssociationAt(int index) const;
    void RemoveAssociation(uint64_t id);
    void RemoveAll();
    int GetItemCount(uint64_t id) const;
    COIPImage* GetTileImage(uint64_t id, BOOL firstOnly) const;
    COIPImage* GetSelectedTileImage(const COLPLayout* layout, BOOL firstOnly) const;
    BOOL TileHasImage(uint64_t id) const;
    BOOL SelectedTileHasImage(const COLPLayout* layout) const;
    BOOL FirstItemIsImage(uint64_t id) const;
    void SetCaption(uint64_t id, const char* text);
    int CollectTileImages(uint64_t id, COLPImageArray& images) const;
    int CollectAllImages(COLPImageArray& images) const;
    int GetTotalImageCount() const;
    BOOL MoveFirstImage(uint64_t fromId, uint64_t toId);
    BOOL BringImageToFront(uint64_t id, const COIPImage* image);
    // The old image is deleted when its item owned it.
    BOOL ReplaceImage(const COIPImage* oldImage, COIPImage* newImage, BOOL owned,
                      COLPLayoutImageTrackerAssociation** association);
    uint64_t FindTileIDByImageName(const char* name) const;
    COLPLayoutTile* FindTileByImageName(const COLPLayout* layout, const char* name) const;
    // A new list holding a copy of the tile's first image that fits 128 × 128,
    // the hot spot at its centre; the caller owns it. Null without an image.
    COSPImageList* CreateDragImageList(uint64_t id, CPoint* hotSpot) const;
    // Every text item of the other tiles goes to the front of the first
    // selected tile's list.
    void GatherTextItems(const COLPLayout* layout);

private:
    CArray<COLPLayoutImageTrackerAssociation*, COLPLayoutImageTrackerAssociation*> m_associations;
};
