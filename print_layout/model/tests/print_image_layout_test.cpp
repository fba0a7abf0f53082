// The layout model: geometry, selection, lookups, image matching and drawing.
#include <QImage>

#include <memory>

#include <gtest/gtest.h>

#include "print_layout/print_image_layout.h"

namespace print_image_layout_test {

// The defaults give a general tile: no modality, the first instance of group 1 and no teeth. The
// matching tests override just what they need.
COPPPrintImageLayoutImageTile* AddImage(COPPPrintImageLayout& layout, CRect rect, const char* modality = "",
                                        UINT instance = 1, UINT group = 1, uint64_t teeth = 0)
{
    auto* tile = new COPPPrintImageLayoutImageTile();
    tile->m_rect = rect;
    tile->SetModalities(modality, "");
    tile->m_instance = instance;
    tile->m_group = group;
    tile->m_teeth.adultTeeth = teeth;
    layout.m_tiles.Add(tile);
    return tile;
}

// The reference is the identifier of the image tile that the text belongs to.
COPPPrintImageLayoutTextTile* AddText(COPPPrintImageLayout& layout, CRect rect, ULONGLONG reference)
{
    auto* tile = new COPPPrintImageLayoutTextTile();
    tile->m_rect = rect;
    tile->m_reference = reference;
    layout.m_tiles.Add(tile);
    return tile;
}

// A white 500 × 300 drawing surface for looking at the pixels Draw produces. The image is declared
// before the context attached to it, so it is created first and destroyed last.
struct Canvas {
    QImage image{500, 300, QImage::Format_RGB32};
    CDC dc;
    Canvas()
    {
        image.fill(0xFFFFFFFF);
        dc.AttachImage(&image, 96);
    }
    int CountNotWhite() const
    {
        int n = 0;
        // The mask drops the alpha byte, so only the colour decides whether a pixel counts.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    int CountColour(QRgb colour) const
    {
        // The alpha byte is masked on both sides, since qRgb sets it to 0xFF.
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
        return n;
    }
};

tagOSPTeethSelection Teeth(uint64_t adult)
{
    tagOSPTeethSelection teeth;
    teeth.adultTeeth = adult;
    return teeth;
}

// Follows the scale through Draw. The 25 × 25 unit layout in 500 × 300 pixels gets min(500 / 25,
// 300 / 25) = 12, so it is 300 pixels wide and centred with (500 - 300) / 2 = 100 pixels on the
// left.
TEST(PrintImageLayout, FitsTheBoundsIntoTheTarget)
{
    COPPPrintImageLayout layout;
    Canvas canvas;
    EXPECT_FALSE(layout.Draw(&canvas.dc, CRect(0, 0, 500, 300), 0));  // no tiles
    AddImage(layout, CRect(10, 10, 35, 35));
    EXPECT_FALSE(layout.Draw(nullptr, CRect(0, 0, 500, 300), 0));
    EXPECT_FALSE(layout.Draw(&canvas.dc, CRect(0, 0, 0, 300), 0));
    ASSERT_TRUE(layout.Draw(&canvas.dc, CRect(0, 0, 500, 300), 0));
    EXPECT_EQ(layout.m_tiles[0]->m_rect, CRect(0, 0, 25, 25));  // normalised
    EXPECT_DOUBLE_EQ(layout.m_scale, 12.0);
    EXPECT_EQ(layout.m_drawnRect, CRect(100, 0, 400, 300));
    EXPECT_EQ(layout.m_tiles[0]->m_drawnRect, CRect(100, 0, 400, 300));
    // The conversions use the scale and position of the last drawing: (160 - 100) / 12 = 5 and 24
    // / 12 = 2. They mean nothing until Draw has succeeded once.
    EXPECT_EQ(layout.DeviceToLayout(160, 24), CPoint(5, 2));
    EXPECT_EQ(layout.LayoutToDevice(5, 2), CPoint(160, 24));

    // Minimum bounds of 50 units, and the previous scale kept.
    ASSERT_TRUE(layout.Draw(&canvas.dc, CRect(0, 0, 500, 300), COPPPrintImageLayout::DrawMinimumBounds));
    // With bounds of at least 50 × 50 the scale is min(500 / 50, 300 / 50) = 6. The drawn
    // rectangle covers these enlarged bounds, so it is the same as before although the tile is
    // half the size.
    EXPECT_DOUBLE_EQ(layout.m_scale, 6.0);
    EXPECT_EQ(layout.m_drawnRect, CRect(100, 0, 400, 300));
    ASSERT_TRUE(layout.Draw(&canvas.dc, CRect(0, 0, 100, 100), COPPPrintImageLayout::DrawKeepScale));
    // Fitting 25 units into 100 pixels would give 4; the flag keeps the 6 of the previous drawing
    // instead.
    EXPECT_DOUBLE_EQ(layout.m_scale, 6.0);
}

TEST(PrintImageLayout, EditingGeometry)
{
    COPPPrintImageLayout layout;
    // The first tile goes to the origin; later ones are placed at the right edge of the existing
    // bounds, here 50, with their top at 0.
    EXPECT_EQ(layout.GetNewTileRect(20, 10), CRect(0, 0, 20, 10));
    auto* a = AddImage(layout, CRect(0, 5, 10, 25));
    auto* b = AddImage(layout, CRect(30, 0, 50, 20));
    EXPECT_EQ(layout.GetNewTileRect(20, 10), CRect(50, 0, 70, 10));
    // Rectangles include their left and top edges: x = 9 is the last column of the tile and y = 5
    // its first row.
    EXPECT_EQ(layout.HitTest(CPoint(9, 5)), a);
    EXPECT_EQ(layout.HitTest(CPoint(10, 5)), nullptr);  // right edge excluded

    layout.SelectAtPoint(CPoint(1, 6), FALSE, TRUE);
    EXPECT_EQ(layout.CountSelected(), 1);
    // The tile is 10 × 20, so both changes would make its size negative; each side stops at 5. The
    // next resize starts from that size and gives 5 + 3 = 8.
    layout.ResizeSelected(-20, -40);
    EXPECT_EQ(a->m_rect, CRect(0, 5, 5, 10));  // never narrower than 5 units
    EXPECT_EQ(layout.m_modified, 1u);
    layout.ResizeSelected(3, 3);
    EXPECT_EQ(a->m_rect, CRect(0, 5, 8, 13));

    layout.MoveSelected(-4, -10);  // the layout is shifted back to 0, 0
    // The move takes the tile to (-4, -5, 4, 3). Shifting everything by 4 and 5 brings the layout
    // back to the origin, which is why the unselected tile also moves, from (30, 0) to (34, 5).
    EXPECT_EQ(a->m_rect, CRect(0, 0, 8, 8));
    EXPECT_EQ(b->m_rect, CRect(34, 5, 54, 25));

    layout.SelectInRect(CRect(0, 0, 100, 100), TRUE, TRUE);  // toggles both
    EXPECT_FALSE(a->m_selected);
    EXPECT_TRUE(b->m_selected);
    EXPECT_EQ(layout.GetFirstSelectedImageTile(), b);
    layout.SelectAll();
    EXPECT_EQ(layout.CountSelectedImageTiles(), 2);
    layout.DeselectAll();
    EXPECT_EQ(layout.GetFirstSelected(), nullptr);

    Canvas canvas;
    b->m_selected = 1;
    // The layout is now 54 × 25 units, which fits 540 × 250 exactly at a scale of 10. Drawing is
    // needed first, because the handle is tested against the drawn rectangle.
    ASSERT_TRUE(layout.Draw(&canvas.dc, CRect(0, 0, 540, 250), 0));
    COPPPrintImageLayoutTileBase* hit = nullptr;
    // The handle reaches 8 pixels beyond the corner with its right edge excluded, so right + 7
    // still hits and right + 8 does not.
    EXPECT_TRUE(layout.HitTestResizeHandle(CPoint(b->m_drawnRect.right + 7, b->m_drawnRect.bottom), &hit));
    EXPECT_EQ(hit, b);
    EXPECT_FALSE(layout.HitTestResizeHandle(CPoint(b->m_drawnRect.right + 8, b->m_drawnRect.bottom), &hit));
}

TEST(PrintImageLayout, SetModalitiesAndTheirTexts)
{
    // Other modalities may be separated by commas or semicolons; spaces around them and empty
    // entries are dropped. Without a primary modality the others are ignored and the tile counts
    // as general, as the second row shows.
    struct Case {
        const char* primary;
        const char* others;
        const char* text;
        const char* otherText;
    } cases[] = {
        {"IO", "PX, DX;;CR ", "IO; PX; DX; CR", "PX; DX; CR"},
        {"", "PX", "General", ""},
        {"ES", "ES", "ES; ES", "ES"},  // duplicates kept
        {"XC", "", "XC", ""},
    };
    for (const Case& c : cases) {
        COPPPrintImageLayoutImageTile tile;
        tile.SetModalities(c.primary, c.others);
        EXPECT_STREQ(tile.GetModalitiesText().GetString(), c.text) << c.primary << "|" << c.others;
        EXPECT_STREQ(tile.GetOtherModalitiesText().GetString(), c.otherText);
        EXPECT_STREQ(tile.GetPrimaryModality().GetString(), c.primary);
    }
    COPPPrintImageLayoutImageTile any;
    // A tile without modalities matches only the empty modality. Once it has any, the empty one no
    // longer matches, and names are compared regardless of case.
    EXPECT_TRUE(any.HasModality(""));
    EXPECT_FALSE(any.HasModality("IO"));
    any.SetModalities("IO", "px");
    EXPECT_TRUE(any.HasModality("PX"));
    EXPECT_FALSE(any.HasModality(""));
}

TEST(PrintImageLayout, InstanceNumbersAndMatching)
{
    COPPPrintImageLayout layout;
    // The result is one above the highest number in use, but at least 2, even where no tile
    // matches.
    EXPECT_EQ(layout.GetNextInstanceNumber("IO", 1), 2u);
    auto* io1 = AddImage(layout, CRect(0, 0, 10, 10), "IO", 1, 1, 0x3);
    auto* io2 = AddImage(layout, CRect(10, 0, 20, 10), "IO", 2, 1, 0xC);
    auto* px = AddImage(layout, CRect(20, 0, 30, 10), "PX", 4, 2);
    auto* any = AddImage(layout, CRect(30, 0, 40, 10), "", 1, 1);
    EXPECT_EQ(layout.GetNextInstanceNumber("IO", 1), 3u);
    // A group of -1 looks at all groups and finds the PX tile with instance 4. In group 1 there is
    // no PX tile, so the line below gets 2.
    EXPECT_EQ(layout.GetNextInstanceNumber("PX", -1), 5u);
    EXPECT_EQ(layout.GetNextInstanceNumber("PX", 1), 2u);

    // An exact match needs the same teeth, while the best match is content with common ones: 0x4
    // shares a bit with the 0xC of the second IO tile, but 0x10 shares none with either. -1 leaves
    // group or instance open. A tile without a modality is taken only by the best match, when no
    // tile of the wanted modality fits.
    struct Case {
        const char* what;
        COPPPrintImageLayoutImageTile* exact;
        COPPPrintImageLayoutImageTile* best;
        const char* modality;
        uint64_t teeth;
        int group, instance;
    } cases[] = {
        {"exact teeth", io1, io1, "IO", 0x3, 1, 1},
        {"other teeth: best by common teeth", nullptr, io2, "IO", 0x4, -1, -1},
        {"no common teeth", nullptr, nullptr, "IO", 0x10, 1, 2},
        {"any instance", io1, io1, "io", 0x3, -1, -1},
        {"group 2", px, px, "PX", 0, 2, 4},
        {"wrong group", nullptr, nullptr, "PX", 0, 1, 4},
        {"general tile takes other modalities", nullptr, any, "CR", 0, 1, 1},
    };
    for (const Case& c : cases) {
        const tagOSPTeethSelection teeth = Teeth(c.teeth);
        // TRUE asks for free tiles only. None has an image yet, so it makes no difference until
        // one is set further down.
        EXPECT_EQ(layout.FindExactImageTile(c.modality, teeth, c.group, c.instance, TRUE), c.exact) << c.what;
        EXPECT_EQ(layout.FindBestImageTile(c.modality, teeth, c.group, c.instance, TRUE), c.best) << c.what;
    }
    // Relaxed: the group, then the instance, then both are let go.
    EXPECT_EQ(layout.FindBestImageTileRelaxed("PX", Teeth(0), 1, 4, TRUE), px);
    // Group 2 exists but has no instance 9, so the tile is found by giving up the instance.
    EXPECT_EQ(layout.FindBestImageTileRelaxed("PX", Teeth(0), 2, 9, TRUE), px);
    EXPECT_EQ(layout.FindExactImageTileAnyNumber("IO", Teeth(0xC), TRUE), io2);
    // Taken tiles are passed over when only free ones are asked for.
    COIPImage image;
    io1->SetImage(&image, FALSE);
    EXPECT_EQ(layout.FindExactImageTile("IO", Teeth(0x3), -1, -1, TRUE), nullptr);
    EXPECT_EQ(layout.FindExactImageTile("IO", Teeth(0x3), -1, -1, FALSE), io1);
    // Also detaches the local image, which is declared after the layout and would otherwise be
    // gone before the layout is destroyed.
    layout.ClearAllContents();
    EXPECT_FALSE(io1->HasContent());
}

TEST(PrintImageLayout, DeletionTakesTheReferencingTextTiles)
{
    COPPPrintImageLayout layout;
    auto* image = AddImage(layout, CRect(0, 0, 10, 10));
    auto* keep = AddImage(layout, CRect(20, 0, 30, 10));
    AddText(layout, CRect(0, 10, 10, 20), image->m_id);
    AddText(layout, CRect(0, 20, 10, 30), image->m_id);
    auto* other = AddText(layout, CRect(20, 10, 30, 20), keep->m_id);
    EXPECT_EQ(layout.FindTextTileForImageTile(keep), other);
    image->m_selected = 1;
    // Only the image tile is selected; its two text tiles go with it because they refer to its
    // identifier, and the text of the other image tile stays.
    layout.DeleteSelected();
    ASSERT_EQ(layout.m_tiles.GetSize(), 2);
    EXPECT_EQ(layout.m_tiles[0], keep);
    EXPECT_EQ(layout.m_tiles[1], other);
    // With the left tiles gone the rest is shifted back to the origin, from x = 20 to 0.
    EXPECT_EQ(keep->m_rect, CRect(0, 0, 10, 10));
    EXPECT_EQ(layout.m_modified, 1u);
    EXPECT_EQ(layout.CountTiles(COPPPrintImageLayoutTileBase::TypeText), 1);
}

TEST(PrintImageLayout, CopiesKeepIdentifiersAndNeverOwnImages)
{
    COPPPrintImageLayout layout;
    layout.m_name = "Bitewings";
    layout.m_associationWidth = 0.5;
    auto* image = AddImage(layout, CRect(0, 0, 10, 10), "IO", 3, 2, 0x5);
    // TRUE gives the image to the tile, so the test does not delete it.
    image->SetImage(new COIPImage(), TRUE);
    auto* text = AddText(layout, CRect(0, 10, 10, 20), image->m_id);
    text->m_template = "<TEETH>";
    COPPPrintImageLayout copy;
    copy.CopyFrom(layout);
    ASSERT_EQ(copy.m_tiles.GetSize(), 2);
    auto* imageCopy = static_cast<COPPPrintImageLayoutImageTile*>(copy.m_tiles[0]);
    auto* textCopy = static_cast<COPPPrintImageLayoutTextTile*>(copy.m_tiles[1]);
    EXPECT_EQ(imageCopy->m_id, image->m_id);
    // The identifiers are copied, so the copied text tile leads to the copied image tile, not to
    // the one in the source layout.
    EXPECT_EQ(copy.FindImageTileForTextTile(textCopy), imageCopy);
    EXPECT_EQ(imageCopy->m_image, image->m_image);
    // Both tiles point to the same image but only the original owns it, which avoids a double
    // delete. The copy must therefore not use the image once the original has released it.
    EXPECT_EQ(imageCopy->m_ownsImage, 0u);
    EXPECT_EQ(imageCopy->m_teeth.adultTeeth, 0x5u);
    EXPECT_STREQ(textCopy->m_template.GetString(), "<TEETH>");
    EXPECT_STREQ(copy.m_name.GetString(), "Bitewings");
    EXPECT_DOUBLE_EQ(copy.m_associationWidth, 0.5);
    // Only copying and loading repeat an identifier; two newly made tiles get different ones.
    EXPECT_NE(COPPPrintImageLayoutImageTile().m_id, COPPPrintImageLayoutImageTile().m_id);
}

TEST(PrintImageLayout, AssociationLinesAndTheContentView)
{
    // A line needs a reference that leads to an image tile. In the content view it also needs
    // filled text, unless the flag for the designs of empty tiles is set too.
    struct Case {
        const char* what;
        bool knownReference;
        const char* filled;
        UINT flags;
        bool line;
    } cases[] = {
        {"design view", true, "", 0, true},
        {"unknown image tile", false, "", 0, false},
        {"content view, empty text", true, "", COPPPrintImageLayout::DrawContentView, false},
        {"content view, empty text, designs of empty tiles", true, "",
         COPPPrintImageLayout::DrawContentView | COPPPrintImageLayout::DrawEmptyDesign, true},
        {"content view, filled text", true, "Jane", COPPPrintImageLayout::DrawContentView, true},
    };
    for (const Case& c : cases) {
        COPPPrintImageLayout layout;
        layout.m_associationColor = RGB(255, 0, 0);
        auto* image = AddImage(layout, CRect(0, 0, 20, 20));
        // The layout has a single image tile, so its identifier plus one belongs to no image tile.
        auto* text = AddText(layout, CRect(60, 0, 80, 20), c.knownReference ? image->m_id : image->m_id + 1);
        text->m_filledText = c.filled;
        Canvas canvas;
        ASSERT_TRUE(layout.Draw(&canvas.dc, CRect(0, 0, 500, 300), c.flags));
        // Pure red is used only for the association line, so a single red pixel shows that the
        // line was drawn.
        EXPECT_EQ(canvas.CountColour(qRgb(255, 0, 0)) > 0, c.line) << c.what;
    }
    // Nothing at all for a content view of an empty layout page.
    COPPPrintImageLayout layout;
    AddImage(layout, CRect(0, 0, 20, 20));
    AddText(layout, CRect(60, 0, 80, 20), 0);
    Canvas canvas;
    // Draw reports success although nothing becomes visible: the tiles exist, they are just empty.
    ASSERT_TRUE(layout.Draw(&canvas.dc, CRect(0, 0, 500, 300), COPPPrintImageLayout::DrawContentView));
    EXPECT_EQ(canvas.CountNotWhite(), 0);
}

TEST(PrintImageLayout, ImagesAreCentredInTheirTiles)
{
    COPPPrintImageLayout layout;
    // A COLORREF keeps blue in its high byte and a QRgb in its low byte, so this blue is read back
    // below as 0x0000FF.
    layout.m_background = RGB(0, 0, 255);
    auto* tile = AddImage(layout, CRect(0, 0, 40, 20));
    COIPImage image;
    ASSERT_TRUE(image.Create(10, 10, 24));
    for (DWORD y = 0; y < 10; ++y) {
        // Every row gets the same green, so the order of the rows in the buffer does not matter
        // here.
        BYTE* row = image.GetBufferRow(y);
        for (int x = 0; x < 10; ++x) {
            row[3 * x] = 0;  // blue, green, red
            row[3 * x + 1] = 255;
            row[3 * x + 2] = 0;
        }
    }
    tile->SetImage(&image, FALSE);
    Canvas canvas;
    ASSERT_TRUE(layout.Draw(&canvas.dc, CRect(0, 0, 400, 200), COPPPrintImageLayout::DrawContentView));
    // Tile 400 × 200, image 200 × 200 centred: x 100 to 300.
    EXPECT_EQ(canvas.image.pixel(99, 100) & 0xFFFFFF, static_cast<QRgb>(0x0000FF));
    // 100 and 299 are the first and last image columns and 99 and 300 the background next to them,
    // so an image off by one pixel or stretched to the tile would be noticed.
    EXPECT_EQ(canvas.image.pixel(100, 100) & 0xFFFFFF, static_cast<QRgb>(0x00FF00));
    EXPECT_EQ(canvas.image.pixel(299, 199) & 0xFFFFFF, static_cast<QRgb>(0x00FF00));
    EXPECT_EQ(canvas.image.pixel(300, 100) & 0xFFFFFF, static_cast<QRgb>(0x0000FF));
    // The image is on the stack and is destroyed before the layout, so the tile must not keep its
    // pointer.
    tile->SetImage(nullptr, FALSE);
}

}  // namespace print_image_layout_test
