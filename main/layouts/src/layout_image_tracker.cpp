/*
 * Keeps, for each tile identifier, an ordered list of items (images, icons, text) and answers what
 * a tile shows, with index 0 as the front item. The tracker holds associations, an association
 * holds items, and both are heap objects kept by pointer, so moving an item between tiles moves a
 * pointer and copies no image. Additions go through AddItem, which creates the tile's association
 * on demand. Lookups are linear scans that give -1 or null on a miss, and the index-based
 * accessors accept that -1. The layout is consulted just to find the selected tile or to turn an
 * identifier into a tile.
 */
#include "layouts/layout_image_tracker.h"

#include <memory>
#include <new>

#include "imaging/image.h"
#include "imaging/reduced_copy.h"
#include "platform/ui/icon.h"
#include "layouts/layout.h"
#include "utility_ui/icon_file.h"
#include "utility_ui/image_list.h"

namespace {

// A null image or null name matches nothing, so callers can pass items that carry no image. The
// comparison ignores case.
bool SameName(const COIPImage* image, const char* name)
{
    return image && name && image->GetName().CompareNoCase(name) == 0;
}

}  // namespace

// Returns the item to an empty state that can be filled again. The image is deleted only when
// Owned is set; a borrowed one is just forgotten. The icon handle is destroyed in either case, so
// a handle obtained from GetIcon must not be used after this.
void COLPLayoutImageTrackerItem::Reset()
{
    // Has to run before Owned is cleared below, or an owned image would leak.
    if (Owned)
        delete Image;
    Image = nullptr;
    Owned = FALSE;
    if (Icon)
        DestroyIcon(Icon);
    Icon = nullptr;
    Kind = OLP_ITEM_NONE;
    IconPath.Empty();
    Text.Empty();
    TextColour = 0;
    FillColour = 0xC0C0C0;
    Caption.Empty();
}

// Loads the icon on first request and keeps the handle for later calls. The item still owns the
// handle, since Reset destroys it, so callers must not destroy it themselves. While Icon stays
// null and a path is set, each call tries the load again.
HICON COLPLayoutImageTrackerItem::GetIcon()
{
    if (!Icon && !IconPath.IsEmpty())
        OSPLoadIconFile(IconPath, &Icon, nullptr);
    return Icon;
}

COLPLayoutImageTrackerItem* COLPLayoutImageTrackerAssociation::GetItemAt(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return Items[index];
}

int COLPLayoutImageTrackerAssociation::FindItemByImage(const COIPImage* image) const
{
    // Items without an image hold null here, so without this check a null argument would match the
    // first of them.
    if (!image)
        return -1;
    for (int i = 0; i < GetItemCount(); ++i)
        if (Items[i]->Image == image)
            return i;
    return -1;
}

int COLPLayoutImageTrackerAssociation::FindItemByImageName(const char* name) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (SameName(Items[i]->Image, name))
            return i;
    return -1;
}

int COLPLayoutImageTrackerAssociation::GetImageCount() const
{
    int count = 0;
    for (int i = 0; i < GetItemCount(); ++i)
        count += Items[i]->Image ? 1 : 0;
    return count;
}

// Appends to whatever the array already holds and returns the array's new size, not the number
// added: with 2 entries on entry and 3 images here, the result is 5. The pointers are shared, and
// ownership stays with the items.
int COLPLayoutImageTrackerAssociation::CollectImages(COLPImageArray& images) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (Items[i]->Image)
            images.Add(Items[i]->Image);
    return static_cast<int>(images.GetSize());
}

// Detaches the front item without deleting it, so the caller becomes responsible for it. If the
// front item is of another kind, nothing is taken, even when an image sits further back.
COLPLayoutImageTrackerItem* COLPLayoutImageTrackerAssociation::TakeFirstImageItem()
{
    COLPLayoutImageTrackerItem* first = GetFirstItem();
    if (!first || first->Kind != OLP_ITEM_IMAGE)
        return nullptr;
    Items.RemoveAt(0);
    return first;
}

void COLPLayoutImageTrackerAssociation::InsertItemAtFront(COLPLayoutImageTrackerItem* item)
{
    if (item)
        Items.InsertAt(0, item);
}

void COLPLayoutImageTrackerAssociation::RemoveItemsByImageName(const char* name)
{
    // The index advances only when nothing was removed, because RemoveAt shifts the next item into
    // the current slot. With A, B, B and the name of B, both removals happen at index 1.
    for (int i = 0; i < GetItemCount();) {
        if (SameName(Items[i]->Image, name)) {
            delete Items[i];
            Items.RemoveAt(i);
        } else {
            ++i;
        }
    }
}

void COLPLayoutImageTrackerAssociation::RemoveAllItems()
{
    for (int i = 0; i < GetItemCount(); ++i)
        delete Items[i];
    Items.RemoveAll();
}

COLPLayoutImageTrackerAssociation* COLPLayoutImageTracker::AddImage(uint64_t id, BOOL replaceAll, COIPImage* image,
                                                                    BOOL owned, const char* caption, BOOL atFront)
{
    auto* item = new (std::nothrow) COLPLayoutImageTrackerItem;
    if (!item)
        return nullptr;
    item->Kind = OLP_ITEM_IMAGE;
    item->Image = image;
    item->Owned = owned;
    if (caption)
        item->Caption = caption;
    return AddItem(id, replaceAll, item, atFront);
}

// Takes ownership of the item, including when it fails. A null item is allowed and just makes sure
// the association exists, which MoveFirstImage and GatherTextItems rely on. With replaceAll the
// tile's old association is deleted, so pointers to it become invalid, and the new one goes to the
// end of the list.
COLPLayoutImageTrackerAssociation* COLPLayoutImageTracker::AddItem(uint64_t id, BOOL replaceAll,
                                                                   COLPLayoutImageTrackerItem* item, BOOL atFront)
{
    // Holds the item so that the early return below frees it; release() hands it over once there
    // is a list to put it in.
    std::unique_ptr<COLPLayoutImageTrackerItem> held(item);
    COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    if (replaceAll || !association) {
        RemoveAssociation(id);
        association = new (std::nothrow) COLPLayoutImageTrackerAssociation(id);
        if (!association)
            return nullptr;
        m_associations.Add(association);
    }
    if (!held)
        return association;
    if (atFront && association->GetItemCount() > 0)
        association->InsertItemAtFront(held.release());
    else
        association->Items.Add(held.release());
    return association;
}

int COLPLayoutImageTracker::FindAssociation(uint64_t id) const
{
    for (int i = 0; i < GetAssociationCount(); ++i)
        if (m_associations[i]->ID == id)
            return i;
    return -1;
}

COLPLayoutImageTrackerAssociation* COLPLayoutImageTracker::GetAssociation(uint64_t id) const
{
    return GetAssociationAt(FindAssociation(id));
}

// Accepts the -1 of a failed FindAssociation and turns it into null, which lets GetAssociation
// chain the two calls unchecked.
COLPLayoutImageTrackerAssociation* COLPLayoutImageTracker::GetAssociationAt(int index) const
{
    if (index < 0 || index >= GetAssociationCount())
        return nullptr;
    return m_associations[index];
}

void COLPLayoutImageTracker::RemoveAssociation(uint64_t id)
{
    const int index = FindAssociation(id);
    if (index < 0)
        return;
    delete m_associations[index];
    m_associations.RemoveAt(index);
}

void COLPLayoutImageTracker::RemoveAll()
{
    for (int i = 0; i < GetAssociationCount(); ++i)
        delete m_associations[i];
    m_associations.RemoveAll();
}

int COLPLayoutImageTracker::GetItemCount(uint64_t id) const
{
    const COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    return association ? association->GetItemCount() : 0;
}

// With firstOnly the front item alone decides, so the result is null if it carries no image.
// Otherwise the first image in list order is returned: for a text item without an image followed
// by image A, firstOnly gives null and the full search gives A.
COIPImage* COLPLayoutImageTracker::GetTileImage(uint64_t id, BOOL firstOnly) const
{
    const COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    if (!association || association->GetItemCount() == 0)
        return nullptr;
    if (firstOnly)
        return association->GetFirstItem()->Image;
    for (int i = 0; i < association->GetItemCount(); ++i)
        if (association->Items[i]->Image)
            return association->Items[i]->Image;
    return nullptr;
}

COIPImage* COLPLayoutImageTracker::GetSelectedTileImage(const COLPLayout* layout, BOOL firstOnly) const
{
    const COLPLayoutTile* tile = layout ? layout->GetFirstSelectedTile() : nullptr;
    return tile ? GetTileImage(tile->ID, firstOnly) : nullptr;
}

// Stricter than FirstItemIsImage, which tests the kind alone: AddImage accepts a null image, so an
// item can be of image kind with nothing to show.
BOOL COLPLayoutImageTracker::TileHasImage(uint64_t id) const
{
    const COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    const COLPLayoutImageTrackerItem* first = association ? association->GetFirstItem() : nullptr;
    return first && first->Kind == OLP_ITEM_IMAGE && first->Image;
}

BOOL COLPLayoutImageTracker::SelectedTileHasImage(const COLPLayout* layout) const
{
    const COLPLayoutTile* tile = layout ? layout->GetFirstSelectedTile() : nullptr;
    return tile && TileHasImage(tile->ID);
}

BOOL COLPLayoutImageTracker::FirstItemIsImage(uint64_t id) const
{
    const COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    const COLPLayoutImageTrackerItem* first = association ? association->GetFirstItem() : nullptr;
    return first && first->Kind == OLP_ITEM_IMAGE;
}

// Changes the front item whatever its kind; null text clears the caption, and a tile without items
// is left alone.
void COLPLayoutImageTracker::SetCaption(uint64_t id, const char* text)
{
    const COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    if (COLPLayoutImageTrackerItem* first = association ? association->GetFirstItem() : nullptr)
        first->Caption = text ? text : "";
}

int COLPLayoutImageTracker::CollectTileImages(uint64_t id, COLPImageArray& images) const
{
    const COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    return association ? association->CollectImages(images) : 0;
}

int COLPLayoutImageTracker::CollectAllImages(COLPImageArray& images) const
{
    for (int i = 0; i < GetAssociationCount(); ++i)
        m_associations[i]->CollectImages(images);
    return static_cast<int>(images.GetSize());
}

int COLPLayoutImageTracker::GetTotalImageCount() const
{
    int count = 0;
    for (int i = 0; i < GetAssociationCount(); ++i)
        count += m_associations[i]->GetImageCount();
    return count;
}

// Moves the front image item of one tile to the front of another, creating the target's
// association if needed. The source association stays in the tracker even when this empties it.
// Moving a tile's image onto itself succeeds and changes nothing.
BOOL COLPLayoutImageTracker::MoveFirstImage(uint64_t fromId, uint64_t toId)
{
    COLPLayoutImageTrackerAssociation* from = GetAssociation(fromId);
    if (!from || !FirstItemIsImage(fromId))
        return FALSE;
    if (fromId == toId)
        return TRUE;
    COLPLayoutImageTrackerItem* item = from->TakeFirstImageItem();
    COLPLayoutImageTrackerAssociation* to = GetAssociation(toId);
    if (!to) {
        to = AddItem(toId, FALSE, nullptr, FALSE);
        if (!to) {
            // Puts the item back where it came from, so a failed move leaves the source as it was
            // and the detached item is not lost.
            from->InsertItemAtFront(item);
            return FALSE;
        }
    }
    to->InsertItemAtFront(item);
    return TRUE;
}

BOOL COLPLayoutImageTracker::BringImageToFront(uint64_t id, const COIPImage* image)
{
    COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    const int index = association ? association->FindItemByImage(image) : -1;
    if (index < 0)
        return FALSE;
    if (index > 0) {
        COLPLayoutImageTrackerItem* item = association->Items[index];
        association->Items.RemoveAt(index);
        association->InsertItemAtFront(item);
    }
    return TRUE;
}

// Swaps the image in the first item found holding oldImage and stops there; other items with the
// same pointer keep it. The item's kind, caption and position are unchanged. The optional output
// is null unless a replacement took place, and a null oldImage matches nothing.
BOOL COLPLayoutImageTracker::ReplaceImage(const COIPImage* oldImage, COIPImage* newImage, BOOL owned,
                                          COLPLayoutImageTrackerAssociation** association)
{
    if (association)
        *association = nullptr;
    for (int i = 0; i < GetAssociationCount(); ++i) {
        const int index = m_associations[i]->FindItemByImage(oldImage);
        if (index < 0)
            continue;
        COLPLayoutImageTrackerItem* item = m_associations[i]->Items[index];
        // Passing the same image again only updates the ownership flag; deleting it here would
        // leave the item with a dangling pointer.
        if (item->Owned && item->Image != newImage)
            delete item->Image;
        item->Image = newImage;
        item->Owned = owned;
        if (association)
            *association = m_associations[i];
        return TRUE;
    }
    return FALSE;
}

uint64_t COLPLayoutImageTracker::FindTileIDByImageName(const char* name) const
{
    for (int i = 0; i < GetAssociationCount(); ++i)
        if (m_associations[i]->FindItemByImageName(name) >= 0)
            return m_associations[i]->ID;
    return OLP_NO_TILE_ID;
}

// Keeps searching when a matching association's identifier has no tile in this layout, whereas
// FindTileIDByImageName stops at the first match.
COLPLayoutTile* COLPLayoutImageTracker::FindTileByImageName(const COLPLayout* layout, const char* name) const
{
    if (!layout)
        return nullptr;
    // An identifier of all ones is no tile's, so a miss finds nothing.
    for (int i = 0; i < GetAssociationCount(); ++i)
        if (m_associations[i]->FindItemByImageName(name) >= 0)
            if (COLPLayoutTile* tile = layout->FindTileByID(m_associations[i]->ID))
                return tile;
    return nullptr;
}

// Builds a one-image list from a reduced copy of the front item's image; the caller owns the
// result. The hot spot is written only on success and is the centre of the copy, so a 128 by 96
// copy gives (64, 48).
COSPImageList* COLPLayoutImageTracker::CreateDragImageList(uint64_t id, CPoint* hotSpot) const
{
    const COLPLayoutImageTrackerAssociation* association = GetAssociation(id);
    const COLPLayoutImageTrackerItem* first = association ? association->GetFirstItem() : nullptr;
    if (!first || !first->Image)
        return nullptr;
    std::unique_ptr<COIPImage> copy(OIPCreateReducedCopy(first->Image, 128));
    if (!copy || !copy->IsValid())
        return nullptr;
    const int width = static_cast<int>(copy->GetWidth());
    const int height = static_cast<int>(copy->GetHeight());
    auto list = std::make_unique<COSPImageList>();
    if (!list->Create(width, height, copy->GetBitsPerPixel() == 24 ? OSP_ILC_COLOR24 : OSP_ILC_COLOR8, 1, 1))
        return nullptr;
    // FromHandle gives a temporary wrapper that does not own the bitmap, so it must not be deleted
    // here.
    CBitmap* bitmap = CBitmap::FromHandle(copy->GetBitmapHandle());
    if (!bitmap || list->Add(bitmap, CLR_NONE) < 0)
        return nullptr;
    if (hotSpot)
        *hotSpot = CPoint(width / 2, height / 2);
    return list.release();
}

// Moves the text items of all other tiles to the first selected tile; their other items stay put.
// Each one is inserted at the front, so the order is reversed: T1, T2 on one tile and T3 on a
// later one end up as T3, T2, T1 ahead of what the target already held.
void COLPLayoutImageTracker::GatherTextItems(const COLPLayout* layout)
{
    const COLPLayoutTile* target = layout ? layout->GetFirstSelectedTile() : nullptr;
    if (!target)
        return;
    COLPLayoutImageTrackerAssociation* destination = GetAssociation(target->ID);
    for (int i = 0; i < GetAssociationCount(); ++i) {
        COLPLayoutImageTrackerAssociation* source = m_associations[i];
        if (source->ID == target->ID)
            continue;
        for (int j = 0; j < source->GetItemCount();) {
            if (source->Items[j]->Kind != OLP_ITEM_TEXT) {
                ++j;
                continue;
            }
            // Created only once a text item turns up, so a layout without text gains no empty
            // association.
            if (!destination) {
                destination = AddItem(target->ID, FALSE, nullptr, FALSE);
                if (!destination)
                    return;
                // The new association went to the end; the walk still reaches it and skips it.
            }
            COLPLayoutImageTrackerItem* item = source->Items[j];
            // The index j stays where it is, since the next item has moved into this slot.
            source->Items.RemoveAt(j);
            destination->InsertItemAtFront(item);
        }
    }
}
