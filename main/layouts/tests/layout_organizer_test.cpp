/*
 * Checks the collection of keyed entries, each joining a builder, a layout and an image tracker.
 * AddImage only registers what kind of image is expected, Build or BuildAll turns these kinds into
 * tiles, and PlaceImage then puts real images on the tiles. That order matters, because placing
 * needs tiles to search. Selection and lookup by image name run across all entries of an
 * organizer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "imaging/image.h"
#include "layouts/layout_organizer.h"

namespace layout_organizer_test {
namespace {

std::unique_ptr<COIPImage> NewImage(const char* name)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(30, 40, 24);
    image->SetName(name);
    return image;
}

TEST(LayoutOrganizer, SameKindOfImageMakesOneCellAndAGrid)
{
    COLPLayoutOrganizer organizer;
    COLPLayoutOrganizerEntry* entry = organizer.AddImage("s1", 10.0, "first", TRUE, "IO", 0, 0, 0x7, 0);
    // The key finds the existing entry, whose date and description stay as first given. The kind
    // matches too, apart from case, so the cell's count rises to 2 instead of a second cell being
    // made.
    EXPECT_EQ(organizer.AddImage("s1", 99.0, "other", TRUE, "io", 0, 0, 0x7, 0), entry);
    EXPECT_EQ(entry->Date, 10.0);
    EXPECT_EQ(entry->Description, CString("first"));
    EXPECT_EQ(entry->Builder.GetCellCount(), 1);
    EXPECT_EQ(entry->Builder.GetMaxImageCount(), 2u);
    organizer.BuildAll(TRUE, TRUE, 4, TRUE);
    ASSERT_EQ(entry->Layout.GetTileCount(), 2);
    // Two images in one cell make a grid of tiles 2 wide and 3 high, so the second starts at x =
    // 2.
    EXPECT_EQ(entry->Layout.GetTileAt(1)->Rect, CRect(2, 0, 4, 3));
    EXPECT_TRUE(entry->ContainsTile(entry->Layout.GetTileAt(1)));
    EXPECT_EQ(organizer.FindEntryByTile(entry->Layout.GetTileAt(1)), entry);
    EXPECT_EQ(organizer.FindEntry("S1"), nullptr);  // keys are case-sensitive
}

// Among tiles that match exactly, the first one without an image is taken. Once both are filled,
// the last of them receives the next image on top of the others.
TEST(LayoutOrganizer, PlacingFillsEmptyTilesThenStacksOnTheLast)
{
    COLPLayoutOrganizerEntry entry;
    COLPLayoutTile* first = entry.Layout.AddTile(0, 0, 10, 15);
    COLPLayoutTile* second = entry.Layout.AddTile(10, 0, 10, 15);
    for (COLPLayoutTile* tile : {first, second}) {
        tile->Modality = "IO";
        tile->AdultTeeth = 0x18;
    }
    // Holding the images by pointer keeps their addresses stable while the vector grows, as the
    // tracker stores those addresses.
    std::vector<std::unique_ptr<COIPImage>> images;
    std::vector<COLPLayoutTile*> placed;
    for (const char* name : {"a", "b", "c"}) {
        images.push_back(NewImage(name));
        placed.push_back(entry.PlaceImage(images.back().get(), FALSE, name, "IO", 0, 0, 0x18, 0, FALSE));
    }
    EXPECT_EQ(placed, (std::vector<COLPLayoutTile*>{first, second, second}));
    EXPECT_EQ(entry.Tracker.GetItemCount(second->GetID()), 2);

    // No exact tile: the best one by overlap; none at all: not placed.
    auto near = NewImage("near");
    // Tooth mask 0x8 is half of the tiles' 0x18, so there is overlap but no exact match. Both
    // tiles score the same and the first wins, although it already has an image.
    EXPECT_EQ(entry.PlaceImage(near.get(), FALSE, "", "IO", 0, 0, 0x8, 0, FALSE), first);
    auto far = NewImage("far");
    EXPECT_EQ(entry.PlaceImage(far.get(), FALSE, "", "", 0, 0, 0x80000000, 0, FALSE), nullptr);

    COLPImageArray all;
    all.Add(images[0].get());
    all.Add(images[1].get());
    // The whole array goes to a single tile. The first one held a and near, so it has 4 items
    // afterwards.
    EXPECT_EQ(entry.PlaceImages(all, FALSE, "", "IO", 0, 0, 0x18, 0, FALSE), first);
    EXPECT_EQ(entry.Tracker.GetItemCount(first->GetID()), 4);
    // The teeth agree but the modality does not, and here that is enough to place nothing.
    EXPECT_EQ(entry.PlaceImages(all, FALSE, "", "PX", 0, 0, 0x18, 0, FALSE), nullptr);
}

TEST(LayoutOrganizer, SortingBuildingAndSelectingOverEntries)
{
    COLPLayoutOrganizer organizer;
    const struct {
        const char* key;
        double date;
    } series[] = {{"a", 2.0}, {"b", 5.0}, {"c", 2.0}, {"d", 1.0}};
    for (const auto& s : series)
        organizer.AddImage(s.key, s.date, "", TRUE, "IO", 0, 0, 0x7, 0);
    // Marks the entry as one that BuildAll must not touch.
    organizer.FindEntry("d")->IsFixed = TRUE;

    organizer.SortByDate(FALSE);
    std::vector<CString> keys;
    for (int i = 0; i < organizer.GetEntryCount(); ++i)
        keys.push_back(organizer.GetEntryAt(i)->Key);
    EXPECT_EQ(keys, (std::vector<CString>{"b", "a", "c", "d"}));  // equal dates keep their order
    // Ascending order is d, a, c, b; a stays before c as their dates are equal.
    organizer.SortByDate(TRUE);
    EXPECT_EQ(organizer.GetEntryAt(0)->Key, CString("d"));
    EXPECT_EQ(organizer.GetEntryAt(1)->Key, CString("a"));

    organizer.BuildAll(TRUE, TRUE, 4, TRUE);
    EXPECT_EQ(organizer.FindEntry("d")->Layout.GetTileCount(), 0);  // fixed: left alone
    EXPECT_EQ(organizer.FindEntry("a")->Layout.GetTileCount(), 1);

    auto image = NewImage("1.2.840.5");
    // An unknown key is refused; no entry is made for it and the image does not land elsewhere.
    EXPECT_EQ(organizer.PlaceImage("zz", image.get(), FALSE, "", "IO", 0, 0, 0x7, 0, FALSE), nullptr);
    EXPECT_EQ(organizer.FindEntry("c")->Tracker.GetAssociationCount(), 0);
    ASSERT_EQ(organizer.PlaceImage("c", image.get(), FALSE, "", "IO", 0, 0, 0x7, 0, FALSE), organizer.FindEntry("c"));

    // Each entry's layout has its own selection, so two tiles can be selected at once and the
    // organizer adds them up.
    organizer.FindEntry("a")->Layout.SelectTileAt(0, TRUE);
    organizer.FindEntry("b")->Layout.SelectTileAt(0, TRUE);
    EXPECT_EQ(organizer.GetSelectedCount(), 2);
    // TRUE clears the selection in the other entries first, which takes the count from 2 to 1.
    organizer.SelectImageByName("1.2.840.5", TRUE);
    EXPECT_EQ(organizer.GetSelectedCount(), 1);
    COLPLayoutOrganizerEntry* where = nullptr;
    COLPLayoutTile* tile = organizer.GetFirstSelectedTile(&where);
    EXPECT_EQ(where, organizer.FindEntry("c"));
    EXPECT_EQ(tile, organizer.FindTileByImageName("1.2.840.5"));
    COLPLayoutTileArray tiles;
    EXPECT_EQ(organizer.GetSelectedTiles(tiles), 1);
    organizer.ClearSelection();
    EXPECT_EQ(organizer.GetSelectedCount(), 0);
    EXPECT_EQ(organizer.FindTileByImageName("nothing"), nullptr);
    organizer.RemoveAll();
    EXPECT_EQ(organizer.GetEntryCount(), 0);
}

TEST(LayoutOrganizer, RenderingAMountWithoutTilesGivesNoImage)
{
    COLPLayoutOrganizerEntry entry;
    // A build that made no tiles has extent 0 × 0: no scale exists.
    EXPECT_EQ(entry.RenderImage(255, 255, 0), nullptr);
    entry.AddImage(TRUE, "IO", 0, 0, 0x7, 0);
    entry.Build(TRUE, TRUE, 4);
    std::unique_ptr<COIPImage> image(entry.RenderImage(255, 255, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBitsPerPixel(), 24u);
    // One portrait tile of 10 by 15 is limited by its height: 255 / 15 = 17, so it is 255 high,
    // and the border adds 10.
    EXPECT_EQ(image->GetHeight(), 265u);
}

}  // namespace
}  // namespace layout_organizer_test
