/*
 * Checks which images and texts belong to which tile. COLPLayoutImageTracker keeps one association
 * per tile identifier, and each association holds an ordered list of items whose first one is what
 * the tile shows in front. The tracker knows tiles by identifier alone, so calls concerning
 * selection or tile pointers are given a COLPLayout as well. An image is deleted with its item
 * only if it was added as owned; the tests otherwise keep it in a unique_ptr.
 */
#include <gtest/gtest.h>

#include <memory>

#include "imaging/image.h"
#include "layouts/layout.h"
#include "layouts/layout_image_tracker.h"
#include "utility_ui/image_list.h"

namespace {

// Returns a raw pointer so that the caller can choose the owner, either a unique_ptr or the
// tracker.
COIPImage* NewImage(const char* name, DWORD width = 40, DWORD height = 30)
{
    auto* image = new COIPImage;
    image->Create(width, height, 24);
    image->SetName(name);
    return image;
}

COLPLayoutImageTrackerItem* TextItem(const char* text)
{
    auto* item = new COLPLayoutImageTrackerItem;
    item->Kind = OLP_ITEM_TEXT;
    item->Text = text;
    return item;
}

}  // namespace

TEST(LayoutImageTracker, AddingReplacingAndFront)
{
    COLPLayoutImageTracker tracker;
    std::unique_ptr<COIPImage> a(NewImage("a")), b(NewImage("b")), c(NewImage("c"));
    tracker.AddImage(1, FALSE, a.get(), FALSE, "first", TRUE);  // front on an empty tile appends
    tracker.AddImage(1, FALSE, b.get(), FALSE, nullptr, FALSE);
    // The order is now c, a, b: the first image went to an empty tile, b was appended and c was
    // put in front. That is why the caption "first" is found at index 1.
    tracker.AddImage(1, FALSE, c.get(), FALSE, nullptr, TRUE);
    EXPECT_EQ(tracker.GetItemCount(1), 3);
    EXPECT_EQ(tracker.GetTileImage(1, TRUE), c.get());
    EXPECT_EQ(tracker.GetAssociation(1)->Items[1]->Caption, CString("first"));
    // TRUE as second argument replaces all three items in the same association instead of adding a
    // fourth.
    tracker.AddImage(1, TRUE, a.get(), FALSE, nullptr, FALSE);
    EXPECT_EQ(tracker.GetItemCount(1), 1);
    EXPECT_EQ(tracker.GetAssociationCount(), 1);
    EXPECT_EQ(tracker.GetItemCount(99), 0);
    EXPECT_EQ(tracker.GetTileImage(99, FALSE), nullptr);
}

TEST(LayoutImageTracker, OwnedImagesGoWithTheirItems)
{
    // An owned image is deleted by the tracker; the sanitizer builds see a leak or a double free otherwise.
    COLPLayoutImageTracker tracker;
    COIPImage* owned = NewImage("owned");
    tracker.AddImage(1, FALSE, owned, TRUE, nullptr, FALSE);
    COIPImage* replacement = NewImage("new");
    COLPLayoutImageTrackerAssociation* where = nullptr;
    // Deletes the old image and takes over the new one. From here on owned is just an address to
    // compare with.
    EXPECT_TRUE(tracker.ReplaceImage(owned, replacement, TRUE, &where));
    EXPECT_EQ(where, tracker.GetAssociation(1));
    EXPECT_EQ(tracker.GetTileImage(1, TRUE), replacement);
    // The old address is no longer held, so the call fails and clears where. It must leave
    // replacement alone, since tile 1 still owns it.
    EXPECT_FALSE(tracker.ReplaceImage(owned, replacement, TRUE, &where));
    EXPECT_EQ(where, nullptr);
    tracker.RemoveAssociation(1);
    EXPECT_EQ(tracker.GetAssociation(1), nullptr);
}

TEST(LayoutImageTracker, MovingBringingAndFindingImages)
{
    COLPLayoutImageTracker tracker;
    std::unique_ptr<COIPImage> a(NewImage("1.2.3")), b(NewImage("1.2.4"));
    tracker.AddItem(1, FALSE, TextItem("note"), FALSE);
    tracker.AddImage(1, FALSE, a.get(), FALSE, nullptr, FALSE);
    tracker.AddImage(2, FALSE, b.get(), FALSE, nullptr, FALSE);

    EXPECT_FALSE(tracker.MoveFirstImage(1, 2));  // its first item is a text
    EXPECT_EQ(tracker.GetItemCount(1), 2);
    EXPECT_FALSE(tracker.MoveFirstImage(7, 2));
    // With TRUE only the first item is considered, and that is the note.
    EXPECT_EQ(tracker.GetTileImage(1, TRUE), nullptr);
    EXPECT_EQ(tracker.GetTileImage(1, FALSE), a.get());  // leading items without image are skipped
    EXPECT_FALSE(tracker.TileHasImage(1));

    EXPECT_FALSE(tracker.BringImageToFront(1, b.get()));
    EXPECT_TRUE(tracker.BringImageToFront(1, a.get()));
    // Asking again for an image already in front still succeeds.
    EXPECT_TRUE(tracker.BringImageToFront(1, a.get()));
    EXPECT_TRUE(tracker.FirstItemIsImage(1));

    EXPECT_TRUE(tracker.MoveFirstImage(1, 5));  // the target's association is made
    EXPECT_EQ(tracker.GetTileImage(5, TRUE), a.get());
    EXPECT_EQ(tracker.GetItemCount(1), 1);
    // A moved image goes in front of what the target holds, so tile 5 now has b, then a, and tile
    // 2 has none.
    EXPECT_TRUE(tracker.MoveFirstImage(2, 5));
    EXPECT_EQ(tracker.GetTileImage(5, TRUE), b.get());
    EXPECT_EQ(tracker.GetTotalImageCount(), 2);

    EXPECT_EQ(tracker.FindTileIDByImageName("1.2.3"), 5u);
    EXPECT_EQ(tracker.FindTileIDByImageName("9.9"), OLP_NO_TILE_ID);
    COLPLayout layout;
    layout.AddTile(0, 0, 10, 10);
    COLPLayoutTile* five = layout.AddTile(10, 0, 10, 10);
    // Layouts number their tiles 1 and 2, so the second one is renumbered to match the
    // association.
    five->SetID(5);
    EXPECT_EQ(tracker.FindTileByImageName(&layout, "1.2.4"), five);
    EXPECT_EQ(tracker.FindTileByImageName(&layout, "9.9"), nullptr);

    COLPImageArray images;
    EXPECT_EQ(tracker.CollectTileImages(5, images), 2);
    EXPECT_EQ(tracker.CollectTileImages(8, images), 0);  // no association: 0, whatever the array holds
    // Collecting appends, and this call returns the size of the array: the 2 images from tile 5
    // are still in it and 2 more are added.
    EXPECT_EQ(tracker.CollectAllImages(images), 4);

    layout.SelectTile(five, TRUE);
    EXPECT_EQ(tracker.GetSelectedTileImage(&layout, TRUE), b.get());
    EXPECT_TRUE(tracker.SelectedTileHasImage(&layout));
    tracker.SetCaption(5, "cap");
    EXPECT_EQ(tracker.GetAssociation(5)->GetFirstItem()->Caption, CString("cap"));
}

TEST(LayoutImageTracker, RemovingByNameAndGatheringTexts)
{
    COLPLayoutImageTrackerAssociation association(3);
    std::unique_ptr<COIPImage> a(NewImage("X")), b(NewImage("y"));
    auto addImage = [&](COIPImage* image) {
        auto* item = new COLPLayoutImageTrackerItem;
        item->Kind = OLP_ITEM_IMAGE;
        // Ownership is left at the item's default. The image a goes into two items and later into
        // the tracker, while its unique_ptr remains the one to delete it.
        item->Image = image;
        association.Items.Add(item);
    };
    addImage(a.get());
    association.Items.Add(TextItem("t"));
    addImage(b.get());
    addImage(a.get());
    // Names are compared without regard to case. Both items showing "X" go, at the start and at
    // the end of the list, and the text item between them, which has no image, stays.
    association.RemoveItemsByImageName("x");
    ASSERT_EQ(association.GetItemCount(), 2);
    EXPECT_EQ(association.Items[0]->Kind, OLP_ITEM_TEXT);
    EXPECT_EQ(association.Items[1]->Image, b.get());

    COLPLayoutImageTracker tracker;
    tracker.AddItem(1, FALSE, TextItem("one"), FALSE);
    tracker.AddImage(1, FALSE, a.get(), FALSE, nullptr, FALSE);
    tracker.AddItem(2, FALSE, TextItem("two"), FALSE);
    COLPLayout layout;
    layout.AddTile(0, 0, 1, 1);
    layout.AddTile(0, 0, 1, 1);
    COLPLayoutTile* target = layout.AddTile(0, 0, 1, 1);
    layout.SelectTile(target, TRUE);
    // Texts from the other tiles move to the selected tile 3, each put in front. Tile 1 is taken
    // first and tile 2 next, so "two" ends up before "one". The image on tile 1 stays where it is.
    tracker.GatherTextItems(&layout);
    EXPECT_EQ(tracker.GetItemCount(1), 1);
    EXPECT_EQ(tracker.GetItemCount(2), 0);
    ASSERT_EQ(tracker.GetItemCount(3), 2);
    EXPECT_EQ(tracker.GetAssociation(3)->Items[0]->Text, CString("two"));
}

TEST(LayoutImageTracker, DragImageFitsTheSquareWithItsCentreHeld)
{
    COLPLayoutImageTracker tracker;
    std::unique_ptr<COIPImage> wide(NewImage("w", 400, 100));
    tracker.AddImage(1, FALSE, wide.get(), FALSE, nullptr, FALSE);
    tracker.AddItem(2, FALSE, TextItem("t"), FALSE);
    CPoint hot;
    std::unique_ptr<COSPImageList> list(tracker.CreateDragImageList(1, &hot));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetImageCount(), 1);
    // The longer side is brought to 128, a factor of 128 / 400 = 0.32, so the height becomes 32.
    // The hot point is half of each side.
    EXPECT_EQ(list->GetImageSize(), CSize(128, 32));
    EXPECT_EQ(list->GetFlags() & OSP_ILC_COLOR24, OSP_ILC_COLOR24);
    EXPECT_EQ(hot, CPoint(64, 16));
    // Neither a tile with a text alone nor one without an association has anything to drag.
    EXPECT_EQ(tracker.CreateDragImageList(2, &hot), nullptr);
    EXPECT_EQ(tracker.CreateDragImageList(3, &hot), nullptr);
}
