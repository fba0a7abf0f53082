// The viewer's picture at zooms other than 1: area averages when shrinking,
// centre-aligned bilinear blends when enlarging, for every depth the viewer
// reads itself, and close to what the context's own smooth stretch draws.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "imaging_ui/image_viewer_control.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_bitmap.h"
#include "platform/ui/ui_application.h"
#include "viewer_test_support.h"

namespace image_viewer_scaling_test {

using namespace viewer_test;

// Ramps in both directions, different in each channel, with ripples a few
// pixels long so that the filters' differences show.
struct Ramp {
    // Doubles, so that x / width below is a fraction and not an integer division that would give 0
    // for every pixel.
    double width, height;
    BYTE Red(int x, int y) const { return Level(0.7 * x / width + 0.3 * y / height, x); }
    BYTE Green(int x, int y) const { return Level(0.2 * x / width + 0.8 * y / height, y); }
    BYTE Blue(int x, int y) const { return Level(1.0 - 0.5 * (x / width + y / height), x + y); }
    // The weights in the callers keep the fraction between 0 and 1, so the result lies between 5
    // and 235 and never wraps in a BYTE. The ripple repeats about every 7 pixels (2 pi / 0.9).
    static BYTE Level(double fraction, int ripple)
    {
        return BYTE(std::lround(20 + 200 * fraction + 15 * std::sin(ripple * 0.9)));
    }
};

// Makes a test picture of the given depth. With 8 bits the red ramp serves as the index and the
// colour comes from the table; with other depths the three ramps are written directly.
std::unique_ptr<COIPImage> Smooth(DWORD width, DWORD height, DWORD bits)
{
    auto image = std::make_unique<COIPImage>();
    if (bits == 8) {
        // An 8-bit picture of grey levels through a colour table that is not grey.
        auto* palette = new RGBQUAD[256];
        // RGBQUAD lists blue, green, red: index 40 becomes blue 215, green 40, red 20. As the
        // channels differ, code that took the index for a grey level would draw visibly wrong
        // colours.
        for (int i = 0; i < 256; ++i)
            palette[i] = {BYTE(255 - i), BYTE(i), BYTE(i / 2), 0};
        image->SetPalette(256, palette);
    }
    EXPECT_TRUE(image->Create(width, height, bits));
    const Ramp ramp{double(width), double(height)};
    for (DWORD y = 0; y < height; ++y)
        for (DWORD x = 0; x < width; ++x) {
            const int ix = int(x), iy = int(y);
            if (bits == 8)
                image->SetPixelIndex(x, y, ramp.Red(ix, iy));
            else
                image->SetPixelRGB(x, y, ramp.Red(ix, iy), ramp.Green(ix, iy), ramp.Blue(ix, iy));
        }
    return image;
}

// A memory context of the size, its picture readable.
struct Canvas {
    CDC dc;
    CBitmap bitmap;
    CBitmap* previous = nullptr;
    Canvas(int width, int height)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, width, height);
        previous = dc.SelectObject(&bitmap);
    }
    // Members are destroyed in reverse order, the bitmap before the context. Putting the previous
    // bitmap back first means that the bitmap is no longer selected when it is deleted.
    ~Canvas() { dc.SelectObject(previous); }
    QRgb At(int x, int y) { return dc.GetImage()->pixel(x, y); }
};

// The largest gap in any one channel, ignoring alpha, so a tolerance holds for red, green and blue
// separately.
int Difference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

// The viewer is a member declared after its owner and so is destroyed before it; TearDown has
// closed its window by then. Tests replace the image in this one viewer and draw into a Canvas of
// the client's size, so no window paint is involved.
class ViewerScaling : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        owner = std::make_unique<Owner>();
        ASSERT_TRUE(viewer.Create(CRect(0, 0, 400, 300), owner.get(), 1, WS_CHILD | WS_VISIBLE));
        viewer.SetToolbarOptions(FALSE, TRUE, 0, 0);
    }
    void TearDown() override { viewer.DestroyWindow(); }
    std::unique_ptr<Owner> owner;
    COIPImageViewerControl viewer;
};

TEST_F(ViewerScaling, ShrinkingByWholeFactorsAveragesEachBlock)
{
    // 480 x 320 divides evenly by 2 and by 4, so each drawn pixel covers a whole block of source
    // pixels and the average can be demanded exactly.
    const struct {
        DWORD bits;
        double zoom;
        int factor;
    } cases[] = {{24, 0.5, 2}, {24, 0.25, 4}, {8, 0.5, 2}, {8, 0.25, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, zoom " << c.zoom);
        auto image = Smooth(480, 320, c.bits);
        const COIPImage* shown = image.get();
        viewer.SetImage(image.release(), nullptr, TRUE, TRUE);
        viewer.SetZoom(c.zoom, FALSE);
        const CRect placed = viewer.GetImageClientRect();
        ASSERT_EQ(placed.Width(), 480 / c.factor);
        Canvas canvas(400, 300);
        viewer.DrawImage(&canvas.dc, nullptr);
        int wrong = 0;
        for (int oy = 0; oy < placed.Height(); oy += 7)
            for (int ox = 0; ox < placed.Width(); ox += 5) {
                int sum[3] = {0, 0, 0};
                for (int dy = 0; dy < c.factor; ++dy)
                    for (int dx = 0; dx < c.factor; ++dx) {
                        RGBQUAD p{};
                        // Reads colours through the table, so for 8 bits the average is taken over
                        // colours and not over indices.
                        shown->GetPixelColor(DWORD(ox * c.factor + dx), DWORD(oy * c.factor + dy), &p);
                        sum[0] += p.rgbRed;
                        sum[1] += p.rgbGreen;
                        sum[2] += p.rgbBlue;
                    }
                const int area = c.factor * c.factor;
                // Adding half the area rounds to the nearest level: a sum of 10 over a 2 x 2 block
                // gives (10 + 2) / 4 = 3, where plain division would give 2.
                const QRgb expected =
                    qRgb((sum[0] + area / 2) / area, (sum[1] + area / 2) / area, (sum[2] + area / 2) / area);
                wrong += canvas.At(placed.left + ox, placed.top + oy) != expected;
            }
        EXPECT_EQ(wrong, 0);
        // Around the picture the background stays.
        EXPECT_EQ(canvas.At(placed.left - 1, placed.top + 3), canvas.At(0, 0));
    }
}

TEST_F(ViewerScaling, EnlargingBlendsTheNearestPixelsCentresAligned)
{
    for (const DWORD bits : {24u, 8u}) {
        SCOPED_TRACE(bits);
        auto image = Smooth(60, 40, bits);
        const COIPImage* shown = image.get();
        viewer.SetImage(image.release(), nullptr, TRUE, TRUE);
        viewer.SetZoom(4.0, FALSE);  // 240 x 160, centred
        const CRect placed = viewer.GetImageClientRect();
        ASSERT_EQ(placed.Size(), CSize(240, 160));
        Canvas canvas(400, 300);
        viewer.DrawImage(&canvas.dc, nullptr);
        const auto colour = [&](int x, int y, int channel) {
            RGBQUAD p{};
            // Held to the picture's edge, so the outermost pixels blend with themselves where a
            // neighbour is missing.
            shown->GetPixelColor(DWORD(std::clamp(x, 0, 59)), DWORD(std::clamp(y, 0, 39)), &p);
            return channel == 0 ? p.rgbRed : channel == 1 ? p.rgbGreen : p.rgbBlue;
        };
        int worst = 0;
        // A step of 3 against a zoom of 4 visits all four positions within an enlarged pixel.
        for (int oy = 0; oy < 160; oy += 3)
            for (int ox = 0; ox < 240; ox += 3) {
                // Maps the centre of a drawn pixel back to the source: ox = 6 gives 6.5 / 4 - 0.5
                // = 1.125, so pixel 1 counts 7/8 and pixel 2 counts 1/8. ox = 0 gives -0.375 and
                // is held at 0.
                const double sx = std::max(0.0, (ox + 0.5) / 4 - 0.5), sy = std::max(0.0, (oy + 0.5) / 4 - 0.5);
                const int x0 = int(sx), y0 = int(sy);
                const double fx = sx - x0, fy = sy - y0;
                int expected[3];
                for (int ch = 0; ch < 3; ++ch) {
                    const double top = colour(x0, y0, ch) * (1 - fx) + colour(x0 + 1, y0, ch) * fx;
                    const double bottom = colour(x0, y0 + 1, ch) * (1 - fx) + colour(x0 + 1, y0 + 1, ch) * fx;
                    expected[ch] = int(std::lround(top * (1 - fy) + bottom * fy));
                }
                worst = std::max(worst, Difference(canvas.At(placed.left + ox, placed.top + oy),
                                                   qRgb(expected[0], expected[1], expected[2])));
            }
        // One level is left for rounding in the viewer's own arithmetic.
        EXPECT_LE(worst, 1);
    }
}

TEST_F(ViewerScaling, CloseToTheContextsOwnSmoothStretch)
{
    // The image's section stretched by the context in HALFTONE mode (the
    // context first halves by whole factors, then smooths the rest: a few
    // levels apart from one area average at odd zooms).
    const struct {
        DWORD bits;
        double zoom;
        int tolerance;
    } cases[] = {{24, 0.5, 0}, {24, 0.37, 6}, {8, 0.61, 2}, {24, 1.0, 0}, {8, 1.0, 0}, {24, 3.0, 3}, {8, 2.5, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, zoom " << c.zoom);
        auto image = Smooth(360, 240, c.bits);
        const COIPImage* shown = image.get();
        viewer.SetImage(image.release(), nullptr, TRUE, TRUE);
        viewer.SetZoom(c.zoom, FALSE);
        const CRect client(0, 0, 400, 300);
        CRect imageRect = viewer.ClientRectToImage(client, TRUE);
        // The flag made the far edges the indices of the last visible pixels; adding 1 turns them
        // into the exclusive edges that the width, the height and StretchBlt need.
        imageRect.right += 1;
        imageRect.bottom += 1;
        const CRect target = viewer.ImageRectToClient(imageRect);
        Canvas ours(400, 300), theirs(400, 300);
        viewer.DrawImage(&ours.dc, &client);
        theirs.dc.SetStretchBltMode(HALFTONE);
        shown->StretchBlt(&theirs.dc, target.left, target.top, target.Width(), target.Height(), imageRect.left,
                          imageRect.top, imageRect.Width(), imageRect.Height());
        CRect inside = target;
        // At zoom 3 the picture is 1080 x 720 and reaches beyond the canvas, so the comparison is
        // cut to what both contexts hold.
        inside.IntersectRect(&inside, &client);
        inside.DeflateRect(int(std::ceil(c.zoom)), int(std::ceil(c.zoom)));  // edges: each clamps its own way
        int worst = 0;
        for (int y = inside.top; y < inside.bottom; y += 2)
            for (int x = inside.left; x < inside.right; x += 2)
                worst = std::max(worst, Difference(ours.At(x, y), theirs.At(x, y)));
        EXPECT_LE(worst, c.tolerance);
    }
}

TEST_F(ViewerScaling, EightBitPicturesShowTheColourTableBeingDrawn)
{
    // The enhance spot swaps the drawing colour table for one paint.
    auto image = Smooth(200, 100, 8);
    COIPImage* shown = image.get();
    viewer.SetImage(image.release(), nullptr, TRUE, TRUE);
    RGBQUAD swapped[256];
    // Index i becomes red 255 - i, blue i and no green. The picture's own table has green equal to
    // the index, which is at least 5 here, so green alone tells which table was used.
    for (int i = 0; i < 256; ++i)
        swapped[i] = {BYTE(i), 0, BYTE(255 - i), 0};
    for (const double zoom : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(zoom);
        viewer.SetZoom(zoom, FALSE);
        const CRect placed = viewer.GetImageClientRect();
        const CPoint middle = placed.CenterPoint();
        // Finds the source pixel under the middle of the drawn picture, so the expected colour
        // follows from its index at every zoom.
        const CPoint source = viewer.ClientToImage(middle.x, middle.y, TRUE, 0);
        BYTE index = 0;
        ASSERT_TRUE(shown->GetPixelIndex(DWORD(source.x), DWORD(source.y), &index));
        Canvas canvas(400, 300);
        shown->SetDrawColorTable(256, swapped);
        viewer.DrawImage(&canvas.dc, nullptr);
        // Put back before the second draw, which has to show the picture's own table again: the
        // viewer must read the table at each draw and not keep colours from the last one.
        shown->RestoreDrawColorTable();
        const QRgb drawn = canvas.At(middle.x, middle.y);
        EXPECT_EQ(qGreen(drawn), 0);
        EXPECT_LE(std::abs(qRed(drawn) - (255 - index)), 12);  // the neighbours ripple a little
        EXPECT_LE(std::abs(qBlue(drawn) - index), 12);
        viewer.DrawImage(&canvas.dc, nullptr);
        EXPECT_NE(qGreen(canvas.At(middle.x, middle.y)), 0);  // the palette's own colours again
    }
}

TEST_F(ViewerScaling, APartDrawsTheSamePixelsAsTheWhole)
{
    // A paint of a part (a spot, an uncovered strip) works out only that part.
    for (const double zoom : {0.37, 1.0, 2.5, 7.0}) {
        SCOPED_TRACE(zoom);
        viewer.SetImage(Smooth(300, 200, 24).release(), nullptr, TRUE, TRUE);
        viewer.SetZoom(zoom, FALSE);
        Canvas whole(400, 300), part(400, 300);
        viewer.DrawImage(&whole.dc, nullptr);
        // The value of a fresh canvas, taken before anything is drawn; a pixel that still has it
        // counts as not painted.
        const QRgb untouched = part.At(0, 0);
        const CRect clip(37, 51, 180, 133);
        viewer.DrawImage(&part.dc, &clip);
        const CRect placed = viewer.GetImageClientRect();
        int wrong = 0, spilled = 0;
        for (int y = 0; y < 300; ++y)
            for (int x = 0; x < 400; ++x) {
                // Inside the clip the two draws must agree exactly, so the filter may not depend
                // on where the part begins. Outside it, pixels off the picture or beyond x = 260
                // must be untouched; those on the picture nearer the clip are not compared.
                if (clip.PtInRect(CPoint(x, y)))
                    wrong += part.At(x, y) != whole.At(x, y);
                else if (!placed.PtInRect(CPoint(x, y)) || y < clip.top - 80 || x > clip.right + 80)
                    spilled += part.At(x, y) != untouched;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(spilled, 0);
    }
}

}  // namespace image_viewer_scaling_test

namespace image_viewer_scaling_test {

// The viewer scales straight into the context's bitmap where it can, and
// through a picture it copies in where a clip cuts the part it works out:
// both give the same pixels, for either depth, odd sizes and every zoom.
TEST_F(ViewerScaling, PixelsWrittenInPlaceEqualThoseCopiedIn)
{
    struct Size {
        DWORD width, height;
    };
    // The sizes include a single pixel, which has no neighbour to blend with, and a picture one
    // pixel wider than the canvas.
    for (const DWORD bits : {24u, 8u})
        for (const Size size : {Size{1, 1}, Size{3, 5}, Size{401, 7}, Size{300, 200}})
            for (const double zoom : {0.37, 1.0, 2.5, 7.0}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, " << size.width << " x " << size.height
                                                << ", zoom " << zoom);
                viewer.SetImage(Smooth(size.width, size.height, bits).release(), nullptr, TRUE, TRUE);
                viewer.SetZoom(zoom, FALSE);
                // Fresh canvases for each combination, so no pixel from an earlier zoom or size
                // can hide a difference.
                Canvas direct(400, 300), copied(400, 300);
                viewer.DrawImage(&direct.dc, nullptr);
                // A clip of two separate strips: no rectangle of the paint lies inside it.
                CRgn left, right;
                left.CreateRectRgn(0, 0, 150, 300);
                right.CreateRectRgn(160, 0, 400, 300);
                // The result goes into the first region, which then holds both strips with a gap
                // of ten columns, 150 to 159. The comparison below leaves the gap out, since the
                // clip keeps it unpainted in one canvas.
                left.CombineRgn(&left, &right, RGN_OR);
                copied.dc.SelectClipRgn(&left);
                viewer.DrawImage(&copied.dc, nullptr);
                int wrong = 0;
                for (int y = 0; y < 300; ++y)
                    for (int x = 0; x < 400; ++x)
                        if (x < 150 || x >= 160)
                            wrong += direct.At(x, y) != copied.At(x, y);
                EXPECT_EQ(wrong, 0);
            }
}

}  // namespace image_viewer_scaling_test
