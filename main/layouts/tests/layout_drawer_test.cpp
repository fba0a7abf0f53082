/*
 * Checks how a layout is scaled into a pixel rectangle and painted. COLPLayoutDrawer takes a
 * COLPLayout through SetLayout, and Layout then computes a uniform scale and one entry per tile
 * with its image, text and badge areas. Conversions, hit tests and edits of the selected tile rely
 * on that scale, so Layout has to run before them. RenderLayoutImage joins a layout with the items
 * a COLPLayoutImageTracker holds per tile identifier and returns a new picture that the caller
 * owns. The drawing tests look at pixels and, in one case, compare with a stored picture.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "imaging/image.h"
#include "imaging/qimage_bridge.h"
#include "platform/ui/dc.h"
#include "platform/ui/ui_application.h"
#include "layouts/layout.h"
#include "layouts/layout_drawer.h"
#include "layouts/layout_image_tracker.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace {

// A picture of four coloured quarters, so that placement and scaling show.
std::unique_ptr<COIPImage> Quarters(DWORD width, DWORD height)
{
    auto image = std::make_unique<COIPImage>();
    image->Create(width, height, 24);
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image->SetPixelRGB(x, y, right ? 220 : 30, bottom ? 200 : 60, right == bottom ? 40 : 180);
        }
    return image;
}

QColor PixelAt(const QImage& picture, int x, int y) { return QColor(picture.pixel(x, y)); }

}  // namespace

TEST(LayoutDrawer, ScalesTheLayoutUniformlyAndCentresIt)
{
    struct Case {
        const char* what;
        CRect tile;    // layout units
        CRect target;  // pixels
        double scale;
        CRect expected;
    };
    // The scale is the smaller of the two side ratios, and the spare space is halved. For 2 x 1
    // into 100 x 100 it is min(50, 100) = 50, so the tile is 50 high and starts at (100 - 50) / 2
    // = 25.
    const Case cases[] = {
        {"2 x 1 into 100 x 100", {0, 0, 2, 1}, {0, 0, 100, 100}, 50.0, {0, 25, 100, 75}},
        {"the rectangle's origin counts", {0, 0, 2, 1}, {10, 20, 110, 120}, 50.0, {10, 45, 110, 95}},
        {"1 x 2 into 90 x 60", {0, 0, 1, 2}, {0, 0, 90, 60}, 30.0, {30, 0, 60, 60}},
    };
    for (const Case& c : cases) {
        COLPLayout layout;
        layout.AddTileRect(c.tile.left, c.tile.top, c.tile.right, c.tile.bottom);
        COLPLayoutDrawer drawer;
        drawer.SetLayout(&layout);
        drawer.Layout(c.target);
        ASSERT_EQ(drawer.GetEntryCount(), 1) << c.what;
        EXPECT_DOUBLE_EQ(drawer.GetScale(), c.scale) << c.what;
        EXPECT_EQ(drawer.GetEntryAt(0)->TileRect, c.expected) << c.what;
    }
    // A layout without tiles has no extent to divide by; Layout has to accept it and leave no
    // entries.
    COLPLayoutDrawer drawer;
    COLPLayout empty;
    drawer.SetLayout(&empty);
    drawer.Layout(CRect(0, 0, 100, 100));
    EXPECT_EQ(drawer.GetEntryCount(), 0);
}

TEST(LayoutDrawer, SubAreasConversionsAndHitTests)
{
    COLPLayout layout;
    layout.AddTileRect(0, 0, 10, 10);
    layout.AddTileRect(5, 5, 15, 15);  // over the first
    COLPLayoutDrawer drawer;
    drawer.SetLayout(&layout);
    drawer.Layout(CRect(0, 0, 150, 150));  // scale 10
    const COLPLayoutDrawerTileEntry& entry = *drawer.GetEntryAt(0);
    // Of a tile 100 pixels high, the upper 80 are image area and the lower 20 text area. The
    // badge, 12 by 10, stands on the bottom of the image area, 2 pixels from its right edge.
    EXPECT_EQ(entry.ImageArea, CRect(0, 0, 100, 80));
    EXPECT_EQ(entry.TextArea, CRect(0, 80, 100, 100));
    EXPECT_EQ(entry.Badge, CRect(86, 70, 98, 80));

    EXPECT_EQ(drawer.ScreenToLayoutDelta(15, -15), CSize(2, -2));  // halves away from zero
    // Points go to the nearest unit: 4.4 becomes 4 and 4.6 becomes 5.
    EXPECT_EQ(drawer.ScreenToLayout(44, 46), CPoint(4, 5));
    // The upper left corner is taken down, 1.9 to 1, while the lower right one goes to the nearest
    // unit, 4.4 to 4 and 4.6 to 5.
    EXPECT_EQ(drawer.ScreenRectToLayout(CRect(19, 19, 44, 46)), CRect(1, 1, 4, 5));
    // Snapping rounds to whole units as well but answers in pixels.
    EXPECT_EQ(drawer.SnapToGrid(44, 46), CPoint(40, 50));

    EXPECT_EQ(drawer.HitTestTile(60, 60), layout.GetTileAt(1));  // the later tile is on top
    EXPECT_EQ(drawer.HitTestTile(20, 20), layout.GetTileAt(0));
    // The second tile covers x = 50 to 150 but starts at y = 50, so nothing lies under this point.
    EXPECT_EQ(drawer.HitTestTile(140, 20), nullptr);
    // Both image areas contain the point, and unlike HitTestTile this search returns the earlier
    // tile.
    EXPECT_EQ(drawer.HitTestImageArea(60, 60)->Tile, layout.GetTileAt(0));  // in list order
    EXPECT_EQ(drawer.HitTestHandle(100, 100), -1);  // nothing selected
    // Handles belong to the selected tile, which now covers (50, 50) to (150, 150) in pixels.
    // Handle 7 is its lower right corner, 6 the lower left and 5 the upper right. A hit needs only
    // to be near: (150, 45) lies 5 pixels above the tile.
    layout.SelectTileAt(1, TRUE);
    EXPECT_EQ(drawer.HitTestHandle(147, 147), 7);
    EXPECT_EQ(drawer.HitTestHandle(53, 146), 6);
    EXPECT_EQ(drawer.HitTestHandle(150, 45), 5);
    EXPECT_TRUE(drawer.IsPointInSelectedTile(60, 60));
    EXPECT_FALSE(drawer.IsPointInSelectedTile(20, 20));

    // Pixel distances are turned into whole units before the tile changes, so 12 pixels at scale
    // 10 move it by 1.
    drawer.MoveSelected(-30, 12);  // 3 units left, 1 down
    EXPECT_EQ(layout.GetTileAt(1)->Rect, CRect(2, 6, 12, 16));
    // Handle 1 is the right edge. The distance -2.5 is rounded away from zero to -3, which takes
    // the edge from 12 to 9.
    drawer.ResizeSelected(-25, 0, 1);
    EXPECT_EQ(layout.GetTileAt(1)->Rect, CRect(2, 6, 9, 16));
}

TEST(LayoutDrawer, TileNumbersAndBadges)
{
    // The first argument counts from 0, so 4 is shown as 5. A second argument of 1 adds the star,
    // 2 does not.
    EXPECT_EQ(COLPLayoutDrawer::TileNumberText(4, 1), CString("5*"));
    EXPECT_EQ(COLPLayoutDrawer::TileNumberText(4, 2), CString("5"));
    EXPECT_EQ(COLPLayoutDrawer::BadgeText(3), CString("3"));
    // A single image needs no count, so its text is empty and the loop below expects no box for
    // it.
    EXPECT_EQ(COLPLayoutDrawer::BadgeText(1), CString(""));

    // A badge is a blue box with white text in the corner of the image area.
    qm::platform::ui::EnsureApplication();
    for (int count : {1, 3}) {
        COLPLayout layout;
        layout.AddTileRect(0, 0, 10, 10);
        COLPLayoutImageTracker tracker;
        // The images stay with these pointers; the tracker is told with FALSE that it does not own
        // them.
        std::unique_ptr<COIPImage> images[3] = {Quarters(8, 8), Quarters(8, 8), Quarters(8, 8)};
        for (int i = 0; i < count; ++i)
            tracker.AddImage(layout.GetTileAt(0)->GetID(), FALSE, images[i].get(), FALSE, "", FALSE);
        std::unique_ptr<COIPImage> rendered(COLPLayoutDrawer::RenderLayoutImage(&layout, &tracker, 200, 200, 0));
        ASSERT_NE(rendered, nullptr);
        const QImage picture = OIPImageToQImage(*rendered);
        // The renderer returns nothing but pixels, so a second drawer, laid out over the picture's
        // size, supplies the badge rectangle to search.
        COLPLayoutDrawer drawer;
        drawer.SetLayout(&layout);
        drawer.Layout(CRect(0, 0, picture.width(), picture.height()));
        const CRect badge = drawer.GetEntryAt(0)->Badge;
        // The quarters' blue is at most 180, so no blend of them can be counted as badge blue.
        // White is tested with a threshold because smoothed letters are rarely pure white.
        int blue = 0;
        int white = 0;
        for (int y = badge.top + 2; y < badge.bottom - 2; ++y)
            for (int x = badge.left + 2; x < badge.right - 2; ++x) {
                const QColor c = PixelAt(picture, x, y);
                blue += c == QColor(0, 0, 255);
                white += c.red() > 200 && c.green() > 200 && c.blue() > 200;
            }
        if (count == 1) {
            EXPECT_EQ(blue, 0);
        } else {
            EXPECT_GT(blue, 20);
            EXPECT_GT(white, 3);
        }
    }
}

TEST(LayoutDrawer, RenderingMatchesTheGoldenPicture)
{
    // Qt needs an application object before text can be drawn.
    qm::platform::ui::EnsureApplication();
    COLPLayout layout;  // extent 3 x 2
    COLPLayoutTile* picture = layout.AddTileRect(0, 0, 1, 2);
    COLPLayoutTile* text = layout.AddTileRect(1, 0, 2, 1);
    COLPLayoutTile* empty = layout.AddTileRect(2, 1, 3, 2);
    empty->Modality = "IO";
    empty->AdultTeeth = 0x7;
    COLPLayoutImageTracker tracker;
    std::unique_ptr<COIPImage> image = Quarters(60, 90);
    tracker.AddImage(picture->GetID(), FALSE, image.get(), FALSE, "Caption", FALSE);
    // Handed over to the tracker by AddItem; the test does not delete it.
    auto* note = new COLPLayoutImageTrackerItem;
    note->Kind = OLP_ITEM_TEXT;
    note->Text = "Note";
    note->TextColour = 0x0000FF;
    tracker.AddItem(text->GetID(), FALSE, note, FALSE);

    std::unique_ptr<COIPImage> rendered(COLPLayoutDrawer::RenderLayoutImage(&layout, &tracker, 255, 255, 0));
    ASSERT_NE(rendered, nullptr);
    // The scale is min(255 / 3, 255 / 2) = 85, so the content is 255 by 170. The border adds 10 in
    // each direction, giving 265 by 180.
    EXPECT_EQ(rendered->GetWidth(), 265u);
    EXPECT_EQ(rendered->GetHeight(), 180u);
    EXPECT_EQ(rendered->GetBitsPerPixel(), 24u);
    const QImage shot = OIPImageToQImage(*rendered);
    // The image fills its tile's width, centred in the image area: its quarters in place.
    EXPECT_EQ(PixelAt(shot, 20, 40), QColor(30, 60, 40));
    EXPECT_EQ(PixelAt(shot, 70, 110), QColor(220, 200, 40));
    EXPECT_EQ(PixelAt(shot, 2, 2), QColor(0, 0, 0));  // the background

    const std::string ours = (std::filesystem::temp_directory_path() / "layout-render.png").string();
    ASSERT_TRUE(shot.save(QString::fromStdString(ours)));
    const std::string golden = std::string(QM_TEST_DATA_DIR) + "/layout-render-golden.png";
    // With the variable set, the fresh picture replaces the golden one first, so the comparison
    // below then compares it with itself.
    if (std::getenv("QM_UPDATE_GOLDEN"))
        std::filesystem::copy_file(ours, golden, std::filesystem::copy_options::overwrite_existing);
    // Comes after the size and pixel checks so that those do not depend on ImageMagick.
    QM_REQUIRE_PEER(qm::test::HavePeer("compare"), "ImageMagick (compare)");
    // Text edges may differ by a few pixels between font renderers.
    const qm::test::CommandResult result =
        qm::test::RunCommand({"compare", "-metric", "AE", "-fuzz", "10%", ours, golden, "null:"});
    // compare exits with 1 when the pictures merely differ and with 2 on an error. This has to be
    // checked before the number is read, because atof turns an error message into 0, which would
    // pass.
    ASSERT_NE(result.exitCode, 2) << result.output;
    // The AE metric counts differing pixels; 150 of 265 * 180 = 47700 is about 0.3 percent.
    EXPECT_LE(std::atof(result.output.c_str()), 150.0) << result.output;
    std::filesystem::remove(ours);
}

TEST(LayoutDrawer, NoImageWithoutLayoutTrackerSizeOrTiles)
{
    COLPLayout layout;
    COLPLayoutImageTracker tracker;
    EXPECT_EQ(COLPLayoutDrawer::RenderLayoutImage(nullptr, &tracker, 100, 100, 0), nullptr);
    EXPECT_EQ(COLPLayoutDrawer::RenderLayoutImage(&layout, nullptr, 100, 100, 0), nullptr);
    // Has to come before the tile is added, while there is still nothing to scale.
    EXPECT_EQ(COLPLayoutDrawer::RenderLayoutImage(&layout, &tracker, 100, 100, 0), nullptr);  // extent 0 x 0
    layout.AddTileRect(0, 0, 2, 2);
    EXPECT_EQ(COLPLayoutDrawer::RenderLayoutImage(&layout, &tracker, 0, 0, 0), nullptr);
    std::unique_ptr<COIPImage> tall(COLPLayoutDrawer::RenderLayoutImage(&layout, &tracker, 0, 50, 0));
    ASSERT_NE(tall, nullptr);  // one side 0: the scale is 0, only the border remains
    EXPECT_EQ(tall->GetWidth(), 10u);
}

TEST(LayoutDrawer, IconItemsAreLoadedOnceAndDrawnAtTheirSizeCentred)
{
    qm::platform::ui::EnsureApplication();
    const std::string path = (std::filesystem::temp_directory_path() / "layout-icon.png").string();
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 200, 0, 255));
    ASSERT_TRUE(picture.save(QString::fromStdString(path)));

    // The same steps run with a readable file and with a missing one. The pointer comparison
    // further down tells them apart, which works because path is not changed in between.
    for (const char* file : {path.c_str(), "/nonexistent/icon.png"}) {
        COLPLayout layout;
        layout.AddTileRect(0, 0, 10, 10);
        COLPLayoutImageTracker tracker;
        auto* item = new COLPLayoutImageTrackerItem;
        item->Kind = OLP_ITEM_ICON;
        item->IconPath = file;
        tracker.AddItem(layout.GetTileAt(0)->GetID(), FALSE, item, FALSE);
        std::unique_ptr<COIPImage> rendered(COLPLayoutDrawer::RenderLayoutImage(&layout, &tracker, 100, 100, 0));
        ASSERT_NE(rendered, nullptr);
        const QImage shot = OIPImageToQImage(*rendered);
        COLPLayoutDrawer drawer;
        drawer.SetLayout(&layout);
        drawer.Layout(CRect(0, 0, shot.width(), shot.height()));
        const CRect area = drawer.GetEntryAt(0)->ImageArea;
        const int cx = (area.left + area.right) / 2;
        const int cy = (area.top + area.bottom) / 2;
        int green = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                green += PixelAt(shot, x, y) == QColor(0, 200, 0);
        if (file == path.c_str()) {
            // Exactly 256 pixels of the pure colour can only remain if the icon is neither scaled
            // nor blended.
            EXPECT_EQ(green, 16 * 16);
            EXPECT_EQ(PixelAt(shot, cx, cy), QColor(0, 200, 0));
            // The item belongs to the tracker, which lives until the end of this round, so it can
            // still be read after rendering.
            EXPECT_NE(item->Icon, nullptr);  // kept in the item
        } else {
            EXPECT_EQ(green, 0);  // "?" instead
            EXPECT_EQ(item->Icon, nullptr);
        }
    }
    std::filesystem::remove(path);
}
