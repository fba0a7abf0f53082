/*
 * Paints backgrounds into small in-memory canvases and checks single pixels, tile origins and
 * bitmap rectangles for solid, tiled, positioned, stretched and gradient drawing. The fixture
 * registers four tiny bitmaps as resources and makes a top-level window; tests put child windows
 * into it, because origins and sizes depend on a window's place and client area. Most canvases
 * start in a colour that is never drawn, so an untouched pixel gives itself away. Bitmaps are
 * loaded through a shared manager, and no test relies on a fixed index in it.
 */
#include "utility_ui/background.h"

#include <gtest/gtest.h>

#include "background_test_support.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/background_bitmaps.h"
#include "utility_ui/background_drawing.h"
#include "utility_ui/background_set.h"
#include "utility/colour_helpers.h"

namespace background_test {

using namespace drawing_test;

// No drawing call here is given this colour, and no test bitmap contains it, so a pixel that still
// has it was not painted.
constexpr COLORREF kPaper = RGB(1, 2, 3);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// 16 by 16: column x has the colour (x * 16, 0, 0), so a pixel tells the
// bitmap column it came from.
constexpr UINT kColumnsBitmap = 7001;
// 4 by 4 with a red top-left pixel, else green: mirroring moves the red.
constexpr UINT kCornerBitmap = 7002;
// 2 by 2: red, green / blue, white.
constexpr UINT kQuadBitmap = 7003;
// 3 by 1: magenta (the transparent colour), blue, magenta.
constexpr UINT kKeyedBitmap = 7004;
// Never added to the fixture's resources, so the manager's Load answers -1 for it.
constexpr UINT kMissingBitmap = 7999;

QImage Columns()
{
    QImage image(16, 16, QImage::Format_RGB32);
    // The largest value is 15 * 16 = 240, so every column has a red value of its own that still
    // fits in a byte.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y)
            image.setPixel(x, y, qRgb(x * 16, 0, 0));
    return image;
}

QImage Corner()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Rgb(kGreen));
    image.setPixel(0, 0, Rgb(kRed));
    return image;
}

QImage Quad()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, Rgb(kRed));
    image.setPixel(1, 0, Rgb(kGreen));
    image.setPixel(0, 1, Rgb(kBlue));
    image.setPixel(1, 1, Rgb(kWhite));
    return image;
}

QImage Keyed()
{
    QImage image(3, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, Rgb(kMagenta));
    image.setPixel(1, 0, Rgb(kBlue));
    image.setPixel(2, 0, Rgb(kMagenta));
    return image;
}

class Backgrounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources.Add(kColumnsBitmap, Columns());
        resources.Add(kCornerBitmap, Corner());
        resources.Add(kQuadBitmap, Quad());
        resources.Add(kKeyedBitmap, Keyed());
        // Activate builds the resource table from what has been added so far, so it must follow
        // the last Add.
        resources.Activate();
        // MakeTopLevel also makes sure the application exists, so this fixture needs no separate
        // step for that.
        top = MakeTopLevel(CRect(0, 0, 300, 200));
        ASSERT_TRUE(::IsWindow(top->GetSafeHwnd()));
    }

    // Loads the bitmap by resource id and returns a pointer that the manager's record still owns,
    // so callers must not delete it. A failed load gives index -1, for which GetAt returns null,
    // and the result is then null as well.
    CBitmap* Bitmap(UINT id)
    {
        const int index = OSPGetBitmapManager().Load(id);
        const _OSPBackgroundBitmapManagerBitmap* record = OSPGetBitmapManager().GetAt(index);
        return record != nullptr ? record->m_bitmap.get() : nullptr;
    }

    // Declared before the window and therefore destroyed after it: the table stays current until
    // the window is gone.
    BitmapResources resources;
    std::unique_ptr<CWnd> top;
};

TEST_F(Backgrounds, NewBackgroundPaintsButtonFaceOnlyInItsRectangle)
{
    auto child = MakeChild(top.get(), CRect(0, 0, 50, 40));
    Canvas canvas(50, 40, kPaper);
    COSPBackground background;
    EXPECT_TRUE(background.Draw(child.get(), &canvas.dc, CRect(10, 10, 20, 20)));
    EXPECT_EQ(canvas.At(10, 10), ::GetSysColor(COLOR_BTNFACE));
    // Right and bottom edges are exclusive: a rectangle from 10 to 20 paints pixels 10 through 19.
    EXPECT_EQ(canvas.At(19, 19), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(canvas.At(20, 20), kPaper);
    EXPECT_EQ(canvas.At(9, 10), kPaper);
}

TEST_F(Backgrounds, NoColourInSolidModePaintsNothingAndMissingPartsFail)
{
    auto child = MakeChild(top.get(), CRect(0, 0, 50, 40));
    Canvas canvas(50, 40, kPaper);
    COSPBackground background;
    background.SetSolid();
    background.SetColor(OSP_NO_COLOR);
    // Having no colour to paint still counts as success, in contrast to the missing window or
    // context further down.
    EXPECT_TRUE(background.DrawClient(child.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(5, 5), kPaper);

    // With a real colour set, the unpainted pixel at the end can only come from the refused calls,
    // not from a missing colour.
    background.SetColor(kRed);
    EXPECT_FALSE(background.Draw(nullptr, &canvas.dc, CRect(0, 0, 10, 10)));
    EXPECT_FALSE(background.Draw(child.get(), nullptr, CRect(0, 0, 10, 10)));
    // A valid object for which no window was ever created; Draw has to refuse it just as it
    // refuses null.
    CWnd never;
    EXPECT_FALSE(background.Draw(&never, &canvas.dc, CRect(0, 0, 10, 10)));
    EXPECT_EQ(canvas.At(5, 5), kPaper);
}

TEST_F(Backgrounds, TilesAnchoredToTheParentContinueItsGrid)
{
    // The control's left edge lies 40 pixels inside its parent: 40 mod 16
    // leaves the tiles starting at x = -8.
    auto parent = MakeChild(top.get(), CRect(5, 5, 205, 105));
    auto control = MakeChild(parent.get(), CRect(40, 0, 140, 50), 2);
    COSPBackground background;
    background.SetBitmap(kColumnsBitmap);
    background.SetAnchor(OSP_ANCHOR_PARENT);
    EXPECT_EQ(background.GetTileOrigin(control.get()), CPoint(-8, 0));

    Canvas canvas(100, 50, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(0, 0), RGB(8 * 16, 0, 0));  // column 8 of the first tile
    EXPECT_EQ(canvas.At(8, 3), RGB(0, 0, 0));       // the second tile starts here
    // Tiles start at -8, 8 and 24, so this is the first column of the third one.
    EXPECT_EQ(canvas.At(24, 49), RGB(0, 0, 0));
    // Column (99 + 8) mod 16 = 11, which gives a red value of 11 * 16 = 176.
    EXPECT_EQ(canvas.At(99, 0), RGB(((99 + 8) % 16) * 16, 0, 0));

    // Anchored to the top-level window the grandparent's offset counts too:
    // 5 + 40 = 45, 45 mod 16 = 13.
    background.SetAnchor(OSP_ANCHOR_TOP_LEVEL);
    // Vertically only the parent's 5 counts, because the control sits at y = 0 inside it.
    EXPECT_EQ(background.GetTileOrigin(control.get()), CPoint(-13, -5));
    // Anchored to itself the grid starts at the control's corner.
    background.SetAnchor(OSP_ANCHOR_SELF);
    Canvas own(100, 50, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &own.dc));
    EXPECT_EQ(own.At(0, 0), RGB(0, 0, 0));
    // 17 mod 16 = 1, the second column of the second tile, whose red value is 16.
    EXPECT_EQ(own.At(17, 0), RGB(16, 0, 0));
}

TEST_F(Backgrounds, FramedWindowsAndOtherModesTakeTheirOwnOrigin)
{
    auto framed = MakeTopLevel(CRect(30, 30, 230, 130), WS_OVERLAPPEDWINDOW);
    COSPBackground background;
    background.SetBitmap(kColumnsBitmap);
    background.SetAnchor(OSP_ANCHOR_TOP_LEVEL);
    EXPECT_TRUE(OSPIsFramedWindow(framed.get()));
    // The window stands at (30, 30), yet the grid of a framed window begins at its own corner, so
    // no remainder of 30 shows up here.
    EXPECT_EQ(background.GetTileOrigin(framed.get()), CPoint(0, 0));

    // Positioned bitmaps take the whole offset, not its remainder.
    auto control = MakeChild(top.get(), CRect(40, 20, 140, 70));
    EXPECT_FALSE(OSPIsFramedWindow(control.get()));
    // Tiled, the same control would give the remainders 40 mod 16 = 8 and 20 mod 16 = 4; a
    // positioned bitmap is drawn once, so it needs the full distance.
    background.SetPositioned(0);
    EXPECT_EQ(background.GetTileOrigin(control.get()), CPoint(-40, -20));
}

TEST_F(Backgrounds, MirroredTilesAlternateColumnsAndRows)
{
    // An 8 by 8 client holds exactly two 4 by 4 tiles each way, so plain, mirrored across,
    // mirrored down and mirrored both ways each appear once.
    auto control = MakeChild(top.get(), CRect(0, 0, 8, 8));
    COSPBackground background;
    background.SetBitmap(kCornerBitmap);
    background.m_mirror = TRUE;
    Canvas canvas(8, 8, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &canvas.dc));
    // The red corner pixel: top-left in the plain tile, top-right in the
    // second column, bottom-left in the second row, bottom-right in both.
    EXPECT_EQ(canvas.At(0, 0), kRed);
    EXPECT_EQ(canvas.At(3, 0), kGreen);
    EXPECT_EQ(canvas.At(7, 0), kRed);
    EXPECT_EQ(canvas.At(4, 0), kGreen);
    EXPECT_EQ(canvas.At(0, 7), kRed);
    EXPECT_EQ(canvas.At(0, 4), kGreen);
    EXPECT_EQ(canvas.At(7, 7), kRed);

    // Without mirroring every tile is the same.
    background.m_mirror = FALSE;
    Canvas plain(8, 8, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &plain.dc));
    // (4, 4) is the top-left pixel of the fourth tile: red in an unmirrored copy, green in a
    // mirrored one.
    EXPECT_EQ(plain.At(4, 4), kRed);
    EXPECT_EQ(plain.At(7, 7), kGreen);
}

TEST_F(Backgrounds, TilingStopsAtTheRectangle)
{
    Canvas canvas(40, 40, kPaper);
    // The last two arguments are the tile origin, which lies outside the rectangle here. The tile
    // starting at 1 is cut at its left and top, and the one starting at 13 would reach 16 but is
    // cut at 15.
    OSPTileBitmap(&canvas.dc, Bitmap(kCornerBitmap), CRect(5, 5, 15, 15), 1, 1);
    EXPECT_EQ(canvas.At(4, 4), kPaper);
    EXPECT_EQ(canvas.At(5, 5), kRed);  // tiles at 1, 5, 9, 13 from origin 1
    EXPECT_EQ(canvas.At(13, 13), kRed);
    EXPECT_EQ(canvas.At(14, 14), kGreen);
    EXPECT_EQ(canvas.At(15, 15), kPaper);
    // The next tile would start at 13 + 4 = 17 and show its red corner here if tiling ran on past
    // the rectangle.
    EXPECT_EQ(canvas.At(17, 17), kPaper);
}

TEST_F(Backgrounds, PositionedBitmapSitsInTheCornerInsideTheMargins)
{
    auto control = MakeChild(top.get(), CRect(0, 0, 60, 40));
    COSPBackground background;
    background.SetBitmap(kQuadBitmap);
    background.SetPositioned(OSP_ALIGN_RIGHT | OSP_ALIGN_BOTTOM);
    background.SetColor(kMagenta);
    background.m_marginRight = 10;
    background.m_marginBottom = 5;
    // The right edge is 60 - 10 = 50 and the bottom edge 40 - 5 = 35; the 2 by 2 bitmap ends
    // there, so it starts at (48, 33).
    EXPECT_EQ(background.GetBitmapRect(control.get()), CRect(48, 33, 50, 35));

    Canvas canvas(60, 40, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(48, 33), kRed);
    EXPECT_EQ(canvas.At(49, 33), kGreen);
    EXPECT_EQ(canvas.At(48, 34), kBlue);
    EXPECT_EQ(canvas.At(49, 34), kWhite);
    EXPECT_EQ(canvas.At(50, 35), kMagenta);  // the colour fills the rest
    EXPECT_EQ(canvas.At(0, 0), kMagenta);

    // Centred without flags: (0 + 50) / 2 - 1, (0 + 35) / 2 - 1.
    background.SetPositioned(0);
    // The division is integral: 35 / 2 gives 17, so the top is 16.
    EXPECT_EQ(background.GetBitmapRect(control.get()), CRect(24, 16, 26, 18));
    background.SetPositioned(OSP_ALIGN_LEFT | OSP_ALIGN_TOP);
    // The right and bottom margins are still set but have no effect on this corner, and the left
    // and top margins are zero.
    EXPECT_EQ(background.GetBitmapRect(control.get()), CRect(0, 0, 2, 2));
}

TEST_F(Backgrounds, StretchedBitmapFillsThePercentArea)
{
    auto control = MakeChild(top.get(), CRect(0, 0, 200, 100));
    COSPBackground background;
    background.SetBitmap(kQuadBitmap);
    background.m_mode = OSP_BACKGROUND_STRETCHED;
    // Margins now count as percentages of the client size: 10 percent of 200 is 20 and 10 percent
    // of 100 is 10, so the area runs from (20, 10) to (180, 90).
    background.m_percentMargins = TRUE;
    background.m_marginLeft = background.m_marginRight = background.m_marginTop = background.m_marginBottom = 10;
    EXPECT_EQ(background.GetBitmapRect(control.get()), CRect(20, 10, 180, 90));

    Canvas canvas(200, 100, kPaper);
    // Without a fill colour the margins keep the canvas colour, which shows where the stretched
    // bitmap begins and ends.
    background.SetColor(OSP_NO_COLOR);
    ASSERT_TRUE(background.DrawClient(control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(19, 50), kPaper);
    // Each of the four source pixels is blown up to 80 by 40, with the seams at x = 100 and y =
    // 50. The samples lie well away from those seams, so blending along them would not matter.
    EXPECT_EQ(canvas.At(30, 20), kRed);
    EXPECT_EQ(canvas.At(170, 20), kGreen);
    EXPECT_EQ(canvas.At(30, 80), kBlue);
    EXPECT_EQ(canvas.At(170, 80), kWhite);
    EXPECT_EQ(canvas.At(180, 50), kPaper);

    // Without the stretch flag the stretched mode draws no bitmap.
    background.SetStretch(FALSE);
    EXPECT_TRUE(background.GetBitmapRect(control.get()).IsRectEmpty());
    // Margins larger than the area cross over and are swapped back.
    background.SetStretch(TRUE);
    background.m_percentMargins = FALSE;
    background.m_marginLeft = 150;
    background.m_marginRight = 100;
    // In plain pixels the left edge is 150 and the right edge 200 - 100 = 100; put in order they
    // give 100 to 150. The top and bottom margins of 10 now mean pixels too, which for a height of
    // 100 comes to the same 10 and 90.
    EXPECT_EQ(background.GetBitmapRect(control.get()), CRect(100, 10, 150, 90));
}

TEST_F(Backgrounds, TransparentColourLeavesTheBackground)
{
    auto control = MakeChild(top.get(), CRect(0, 0, 12, 4));
    COSPBackground background;
    background.SetBitmap(kKeyedBitmap);
    background.SetPositioned(OSP_ALIGN_LEFT | OSP_ALIGN_TOP);
    // With a fill colour the magenta pixels would show that fill, and the test could not tell
    // whether they had been skipped.
    background.SetColor(OSP_NO_COLOR);
    background.m_transparentColor = kMagenta;
    Canvas canvas(12, 4, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(0, 0), kPaper);
    EXPECT_EQ(canvas.At(1, 0), kBlue);
    EXPECT_EQ(canvas.At(2, 0), kPaper);

    Canvas plain(4, 2, kWhite);
    // Calls the drawing function directly, without a background object. The bitmap is one row high
    // and lands on row 1, so row 0 must stay white as well.
    OSPDrawTransparentBitmap(&plain.dc, Bitmap(kKeyedBitmap), 1, 1, kMagenta);
    EXPECT_EQ(plain.At(1, 1), kWhite);
    EXPECT_EQ(plain.At(2, 1), kBlue);
    EXPECT_EQ(plain.At(3, 1), kWhite);
    EXPECT_EQ(plain.At(2, 0), kWhite);
}

TEST_F(Backgrounds, EmbossPaintsDarkPixelsTwice)
{
    // Every pixel that is not white counts as dark: in the quad bitmap red,
    // green and blue are dark, white stays clear.
    Canvas canvas(6, 6, kPaper);
    // The first colour goes one pixel right and down, the second exactly at the given point. With
    // dark pixels (0, 0), (1, 0) and (0, 1), red lands on (3, 3), (4, 3) and (3, 4), and blue on
    // (2, 2), (3, 2) and (2, 3).
    OSPEmbossBitmap(&canvas.dc, Bitmap(kQuadBitmap), 2, 2, kRed, kBlue);
    EXPECT_EQ(canvas.At(2, 2), kBlue);   // second colour at (x, y)
    EXPECT_EQ(canvas.At(3, 3), kRed);    // white there: the first layer shows
    // The white pixel (1, 1) moved by one would land here, but white leaves no mark in either
    // layer.
    EXPECT_EQ(canvas.At(4, 4), kPaper);  // beyond the bitmap
    EXPECT_EQ(canvas.At(4, 3), kRed);    // dark pixel (1, 0) moved by one
    EXPECT_EQ(canvas.At(1, 1), kPaper);
}

TEST_F(Backgrounds, GradientRunsFromFirstToSecondColourOverTheClient)
{
    auto control = MakeChild(top.get(), CRect(0, 0, 100, 20));
    COSPBackground background;
    background.SetGradient(kRed, kBlue, COIPGradientImage::kHorizontal);
    Canvas canvas(100, 20, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(0, 10), kRed);
    // The blend factor is column / width, here 99 / 100, so the last column stops just short of
    // pure blue.
    EXPECT_EQ(canvas.At(99, 10), OSPInterpolateColor(kRed, kBlue, 0.99));
    const COLORREF middle = canvas.At(50, 10);
    // Halfway, red and blue are each near 127; the loose bound avoids depending on exact rounding.
    EXPECT_GT(GetRValue(middle), 100);
    EXPECT_GT(GetBValue(middle), 100);
    ASSERT_NE(background.m_gradient, nullptr);
    // The gradient image is as wide as the client area after drawing.
    EXPECT_EQ(background.m_gradient->GetWidth(), 100);

    // Clipped to the rectangle unless no clip is set.
    Canvas clipped(100, 20, kPaper);
    ASSERT_TRUE(background.Draw(control.get(), &clipped.dc, CRect(10, 0, 20, 20)));
    EXPECT_EQ(clipped.At(9, 5), kPaper);
    EXPECT_NE(clipped.At(10, 5), kPaper);
    EXPECT_EQ(clipped.At(20, 5), kPaper);
    background.SetNoClip(TRUE);
    // Draws onto the same canvas again. Column 0 lies outside the rectangle, so red there shows
    // that the limit was lifted.
    ASSERT_TRUE(background.Draw(control.get(), &clipped.dc, CRect(10, 0, 20, 20)));
    EXPECT_EQ(clipped.At(0, 5), kRed);
}

TEST_F(Backgrounds, GradientTypesAreTheImageLibrarys)
{
    // Type 4 runs from the centre, as the image library's gradient image does.
    auto control = MakeChild(top.get(), CRect(0, 0, 41, 21));
    COSPBackground background;
    background.SetGradient(kRed, kBlue, COIPGradientImage::kRadialFromCentre);
    Canvas canvas(41, 21, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(20, 10), kRed);
    EXPECT_EQ(canvas.At(0, 0), kBlue);
    EXPECT_EQ(canvas.At(40, 20), kBlue);  // as far from the centre as (0, 0)
    ASSERT_NE(background.m_gradient->GetImage(), nullptr);
    EXPECT_EQ(background.m_gradient->GetType(), DWORD(COIPGradientImage::kRadialFromCentre));
}

TEST_F(Backgrounds, BitmapManagerLoadsEachResourceOnce)
{
    COSPBitmapManager& manager = OSPGetBitmapManager();
    const int index = manager.Load(kCornerBitmap);
    // Has to stop the test on failure, because GetAt returns null for -1 and its result is
    // dereferenced below.
    ASSERT_GE(index, 0);
    EXPECT_EQ(manager.Load(kCornerBitmap), index);
    EXPECT_EQ(manager.Find(kCornerBitmap), index);
    EXPECT_EQ(manager.GetAt(index)->m_info.bmWidth, 4);
    EXPECT_EQ(manager.GetAt(index)->m_resourceId, kCornerBitmap);
    EXPECT_EQ(manager.Load(kMissingBitmap), -1);
    // The failed load must leave no entry behind that a later Find could hit.
    EXPECT_EQ(manager.Find(kMissingBitmap), -1);
    EXPECT_EQ(manager.GetAt(-1), nullptr);
    // Valid indices end at the count minus one, so the count itself is already out of range.
    EXPECT_EQ(manager.GetAt(manager.GetCount()), nullptr);

    // A background with a missing bitmap keeps its colour when tiled.
    auto control = MakeChild(top.get(), CRect(0, 0, 10, 10));
    COSPBackground background;
    background.SetBitmap(kMissingBitmap);
    EXPECT_EQ(background.m_bitmap, -1);
    background.SetColor(kGreen);
    Canvas canvas(10, 10, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(5, 5), kGreen);
    // ... and positioned draws nothing at all.
    background.SetPositioned(0);
    Canvas positioned(10, 10, kPaper);
    ASSERT_TRUE(background.DrawClient(control.get(), &positioned.dc));
    EXPECT_EQ(positioned.At(5, 5), kPaper);
}

TEST_F(Backgrounds, AssignCopiesLooksButNotIdentity)
{
    COSPBackground source;
    source.SetGradient(kRed, kBlue, COIPGradientImage::kVertical);
    source.m_id1 = 4;
    source.m_noClip = TRUE;
    source.m_marginTop = 7;
    source.m_default = TRUE;
    COSPBackground copy;
    copy.CopyFrom(&source);
    // Copying from null must change nothing, so everything checked below still stems from the
    // first copy.
    copy.CopyFrom(nullptr);
    EXPECT_EQ(copy.m_mode, OSP_BACKGROUND_GRADIENT);
    ASSERT_NE(copy.m_gradient, nullptr);
    // The copy gets a gradient object of its own, so changing or destroying one background leaves
    // the other's image alone.
    EXPECT_NE(copy.m_gradient.get(), source.m_gradient.get());
    EXPECT_EQ(copy.m_gradient->GetType(), DWORD(COIPGradientImage::kVertical));
    EXPECT_EQ(copy.m_marginTop, 7);
    EXPECT_TRUE(copy.m_default);
    // The identifier and the no-clip flag keep the values of a new background, although the source
    // had set both.
    EXPECT_EQ(copy.m_id1, 0);
    EXPECT_FALSE(copy.m_noClip);

    copy.SetColorFromWindow(nullptr);
    // Without a window there is no context to ask, and the system's button face colour is the
    // fallback.
    EXPECT_EQ(copy.m_color, ::GetSysColor(COLOR_BTNFACE));
    copy.SetColorFromWindow(top.get());
    EXPECT_EQ(copy.m_color, kWhite);  // a new context's background colour
}

TEST_F(Backgrounds, SetFindsByIdentifiersOrTheDefault)
{
    COSPBackgroundSet set;
    EXPECT_EQ(set.Find(OSP_BACKGROUND_DEFAULT_ID1, OSP_BACKGROUND_DEFAULT_ID2), nullptr);
    COSPBackground* first = set.AddColor(1, 2, kRed);
    COSPBackground* second = set.AddColor(3, 4, kBlue);
    EXPECT_EQ(first->m_color, kRed);
    // While no background is marked as default, the first one added serves as such; a marked one
    // takes precedence whatever its position.
    EXPECT_EQ(set.Find(OSP_BACKGROUND_DEFAULT_ID1, OSP_BACKGROUND_DEFAULT_ID2), first);
    second->m_default = TRUE;
    EXPECT_EQ(set.Find(OSP_BACKGROUND_DEFAULT_ID1, OSP_BACKGROUND_DEFAULT_ID2), second);
    EXPECT_EQ(set.Find(3, 4), second);
    // Both identifiers must belong to the same entry: 1 comes from the first background and 4 from
    // the second.
    EXPECT_EQ(set.Find(1, 4), nullptr);

    auto control = MakeChild(top.get(), CRect(0, 0, 10, 10));
    Canvas canvas(10, 10, kPaper);
    // The set's Draw takes no rectangle, so the context's clip region is what keeps the paint
    // within pixels 2 to 4.
    canvas.dc.IntersectClipRect(2, 2, 5, 5);
    EXPECT_TRUE(set.Draw(1, 2, control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(3, 3), kRed);
    EXPECT_EQ(canvas.At(6, 6), kPaper);
    EXPECT_TRUE(set.DrawDefault(control.get(), &canvas.dc));
    EXPECT_EQ(canvas.At(4, 4), kBlue);
    // An unknown pair of identifiers fails and does not fall back to the default background.
    EXPECT_FALSE(set.Draw(9, 9, control.get(), &canvas.dc));
    set.RemoveAll();
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_FALSE(set.DrawDefault(control.get(), &canvas.dc));
}

TEST(BackgroundGeometry, CentringTruncatesTowardZero)
{
    // (10 - 3) / 2 = 3.5 is cut to 3, leaving one pixel more on the right and bottom.
    EXPECT_EQ(OSPCenterRect(3, 3, CRect(0, 0, 10, 10)), CRect(3, 3, 6, 6));
    // Something wider than the rectangle hangs over equally on both sides: (10 - 20) / 2 = -5,
    // which runs to 15.
    EXPECT_EQ(OSPCenterRect(20, 4, CRect(0, 0, 10, 10)), CRect(-5, 3, 15, 7));
    EXPECT_EQ(OSPCenterSizeInRect(CSize(2, 2), CRect(10, 10, 15, 15)), CRect(11, 11, 13, 13));
    EXPECT_FALSE(OSPIsFramedWindow(nullptr));
}

}  // namespace background_test
