// Rendering a filled layout into one grey image, as sent to film printers.
#include <memory>

#include <gtest/gtest.h>

#include "print_layout/print_image_layout.h"
#include "utility/last_error.h"

namespace print_image_layout_render_test {

// Returns the added tile so that a test can give it an image afterwards.
COPPPrintImageLayoutImageTile* AddImageTile(COPPPrintImageLayout& layout, CRect rect)
{
    auto* tile = new COPPPrintImageLayoutImageTile();
    tile->m_rect = rect;
    layout.m_tiles.Add(tile);
    return tile;
}

// The rendered images have a grey palette, so the index read here is the grey value. A position
// that cannot be read fails the test and yields 0.
BYTE Pixel(const COIPImage& image, DWORD x, DWORD y)
{
    BYTE value = 0;
    EXPECT_TRUE(image.GetPixelIndex(x, y, &value));
    return value;
}

TEST(PrintImageLayoutRender, SizeKeepsTheLayoutProportions)
{
    // The limiting side decides the scale. In the last row it is 1 / 200 = 0.005, so the height is
    // 100 × 0.005 + 0.5 = 1, just enough for an image of one pixel.
    struct Case {
        CRect tiles;
        int width, height;
        DWORD expectedWidth, expectedHeight;
    } const cases[] = {
        {CRect(0, 0, 200, 100), 1000, 1000, 1000, 500},
        {CRect(0, 0, 200, 100), 2500, 2500, 2500, 1250},
        {CRect(0, 0, 200, 100), 300, 100, 200, 100},   // the height limits
        {CRect(10, 20, 110, 320), 1000, 1000, 333, 1000},  // 100 × 300: 333.8 truncated
        {CRect(0, 0, 200, 100), 1, 1, 1, 1},           // 0.5 rounds up
    };
    for (const Case& c : cases) {
        COPPPrintImageLayout layout;
        AddImageTile(layout, c.tiles);
        // RenderToImage hands over ownership, so the unique_ptr deletes the image at the end of
        // each round.
        std::unique_ptr<COIPImage> image(layout.RenderToImage(c.width, c.height, COPPPrintImageLayout::DrawContentView));
        ASSERT_NE(image, nullptr) << c.width << " x " << c.height << ": " << OSPLastError.GetString();
        EXPECT_EQ(image->GetWidth(), c.expectedWidth);
        EXPECT_EQ(image->GetHeight(), c.expectedHeight);
        EXPECT_EQ(image->GetBitsPerPixel(), 8u);
        EXPECT_TRUE(image->HasGrayscalePalette());
        EXPECT_EQ(image->GetXResolution(), 150);
        EXPECT_EQ(image->GetYResolution(), 150);
    }
}

TEST(PrintImageLayoutRender, FailuresNameTheirReason)
{
    // The rows cover the checks in the order RenderToImage makes them: target size, layout bounds,
    // scaled rectangle. A tile without height counts as an empty layout, while the 1000 × 1 tile
    // passes that check and fails only after scaling.
    struct Case {
        bool withTile;
        CRect tile;
        int width, height;
        const char* message;
    } const cases[] = {
        {false, CRect(), 1000, 1000, "The layout was an empty definition."},
        {true, CRect(0, 0, 200, 100), 0, 500, "An empty target image size was specified."},
        {true, CRect(0, 0, 200, 100), 500, 0, "An empty target image size was specified."},
        {true, CRect(0, 0, 200, 100), -5, 500, "An empty target image size was specified."},
        {true, CRect(0, 0, 200, 0), 500, 500, "The layout was an empty definition."},
        {true, CRect(0, 0, 1000, 1), 1, 1, "An empty target rectangle was specified."},
    };
    for (const Case& c : cases) {
        COPPPrintImageLayout layout;
        if (c.withTile)
            AddImageTile(layout, c.tile);
        // Cleared so that the message compared below must come from this call.
        OSPLastError = "";
        std::unique_ptr<COIPImage> image(layout.RenderToImage(c.width, c.height, 0));
        EXPECT_EQ(image, nullptr) << c.message;
        EXPECT_STREQ(OSPLastError.GetString(), c.message);
    }
}

TEST(PrintImageLayoutRender, DrawsTheFilledTilesInGrey)
{
    COPPPrintImageLayout layout;
    layout.m_associationLines = 0;
    // Two tiles side by side, the layout away from the origin.
    auto* left = AddImageTile(layout, CRect(50, 40, 150, 140));
    // Together the tiles span 200 × 100 units, so the 400 × 400 target gives a scale of 2 and an
    // image of 400 × 200 with the tiles meeting at x = 200.
    AddImageTile(layout, CRect(150, 40, 250, 140));
    COIPImage picture;
    ASSERT_TRUE(picture.Create(10, 10, 24));
    for (DWORD y = 0; y < 10; ++y)
        for (DWORD x = 0; x < 10; ++x)
            picture.SetPixelRGB(x, y, 90, 120, 150);  // grey 120
    // FALSE leaves the picture with the test, which keeps it on the stack.
    left->SetImage(&picture, FALSE);

    std::unique_ptr<COIPImage> image(layout.RenderToImage(400, 400, COPPPrintImageLayout::DrawContentView));
    ASSERT_NE(image, nullptr) << OSPLastError.GetString();
    ASSERT_EQ(image->GetWidth(), 400u);
    ASSERT_EQ(image->GetHeight(), 200u);
    // These two points lie near opposite corners of the left tile, so its image must fill the
    // whole tile. The grey is (90 + 120 + 150 + 1) / 3 = 120.
    EXPECT_EQ(Pixel(*image, 10, 10), 120);
    EXPECT_EQ(Pixel(*image, 190, 190), 120);
    EXPECT_EQ(Pixel(*image, 210, 100), 255);  // the empty tile draws nothing in the content view
    EXPECT_EQ(Pixel(*image, 390, 10), 255);
    // The tiles were moved to start at the origin and stay there.
    EXPECT_EQ(layout.m_tiles[0]->m_rect, CRect(0, 0, 100, 100));
    EXPECT_EQ(layout.m_tiles[1]->m_rect, CRect(100, 0, 200, 100));
    // The picture is declared after the layout and is destroyed first, so the tile must let go of
    // it here.
    left->SetImage(nullptr, FALSE);
}

TEST(PrintImageLayoutRender, BackgroundAndTextBecomeGrey)
{
    COPPPrintImageLayout layout;
    // Keeps association lines out of the picture, leaving the background and the text as the
    // things drawn.
    layout.m_associationLines = 0;
    layout.m_background = RGB(255, 0, 0);
    AddImageTile(layout, CRect(0, 0, 100, 50));
    auto* text = new COPPPrintImageLayoutTextTile();
    text->m_rect = CRect(0, 50, 100, 100);
    text->m_filledText = "WWWWWWWW";
    text->m_color = RGB(0, 0, 0);
    layout.m_tiles.Add(text);

    std::unique_ptr<COIPImage> image(layout.RenderToImage(500, 500, COPPPrintImageLayout::DrawContentView));
    ASSERT_NE(image, nullptr) << OSPLastError.GetString();
    // The point is inside the empty image tile, where the background shows: (255 + 0 + 0 + 1) / 3
    // = 85.
    EXPECT_EQ(Pixel(*image, 5, 5), 85);  // red's mean
    int dark = 0;
    // At a scale of 5 the text tile covers rows 250 to 499. The background's 85 is above the
    // threshold of 40, so only pixels darkened by the black text are counted.
    for (DWORD y = 250; y < 500; ++y)
        for (DWORD x = 0; x < 500; ++x)
            dark += Pixel(*image, x, y) < 40;
    EXPECT_GT(dark, 50) << "the text tile's text is drawn";
}

}  // namespace print_image_layout_render_test
