/*
 * These tests check that CDrawnSpans, which keeps one 64-bit mask of marked blocks for each row,
 * covers whatever a device context draws. Draw runs a drawing function on an empty image with
 * spans attached, then compares the changed pixels with the marks. A drawn pixel outside the marks
 * is an error; marks without drawn pixels are allowed, but hollow shapes have an upper bound so
 * that marking everything would not pass. The last test works on CDrawnSpans alone, for block
 * widths and segments.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/drawn_spans.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_pen.h"

namespace drawn_spans_test {

// With blocks 16 pixels wide, a row of this surface has 25 blocks and the whole surface 7500.
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// The outcome of one drawing, returned by value. Image and spans must have the same size, as
// pixels are looked up in the marks by their own coordinates.
struct Drawing {
    QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
    CDrawnSpans spans{kWidth, kHeight};
    int markedBlocks = 0;
    int allBlocks = 0;
    // Drawn pixels outside every marked block, and the first of them.
    int unmarked = 0;
    std::string firstUnmarked;
};

// Draws on a clear surface through a context keeping spans, as a burn
// does, and compares what changed with what was marked.
Drawing Draw(const std::function<void(CDC&)>& draw)
{
    Drawing d;
    // Zero is the sign for "not drawn" in the scan below. Opaque black still counts as drawn,
    // being 0xFF000000 in this format.
    d.image.fill(0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dc.AttachImage(&d.image);
    dc.SetDrawnSpans(&d.spans);
    draw(dc);
    // The context holds pointers to members of the local result, so both are taken away from it
    // before the result is returned.
    dc.SetDrawnSpans(nullptr);
    dc.DetachImage();
    const int block = d.spans.BlockWidth();
    for (int y = 0; y < kHeight; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(d.image.constScanLine(y));
        // Bit b stands for the pixels from b * block up to the next block. With blocks of 16,
        // pixel 37 belongs to bit 2, which covers 32 to 47.
        const uint64_t marks = d.spans.Row(y);
        // Starting a block before the right edge is enough to count it, so a narrower last block
        // is included.
        for (int b = 0; b * block < kWidth; ++b) {
            ++d.allBlocks;
            d.markedBlocks += int((marks >> b) & 1u);
        }
        for (int x = 0; x < kWidth; ++x) {
            if (row[x] == 0 || ((marks >> (x / block)) & 1u) != 0)
                continue;
            // The increment comes after the comparison, so the position is stored for the first
            // missed pixel only, while the count goes on.
            if (d.unmarked++ == 0)
                d.firstUnmarked = std::to_string(x) + "," + std::to_string(y);
        }
    }
    return d;
}

struct PenCase {
    const char* name;
    int style;
    int width;
};

// Width, joins and caps all paint beyond the bare path, and the marks have to allow for each: a
// square cap on the 9 pixel pen reaches 4.5 pixels past the end of a line, and a mitre can stick
// out much further at a sharp corner.
const PenCase kPens[] = {
    {"cosmetic one pixel", PS_SOLID, 1},
    {"round five", PS_SOLID, 5},
    {"round twelve", PS_SOLID, 12},
    {"dashed one pixel", PS_DASH, 1},
    {"miter flat ten", PS_GEOMETRIC | PS_SOLID | PS_JOIN_MITER | PS_ENDCAP_FLAT, 10},
    {"bevel square nine", PS_GEOMETRIC | PS_SOLID | PS_JOIN_BEVEL | PS_ENDCAP_SQUARE, 9},
};

// The pen belongs to the caller and has to outlive its selection. Geometric styles go through the
// overload that takes a LOGBRUSH, the others through the one with a plain colour.
void SelectPen(CDC& dc, CPen& pen, const PenCase& p)
{
    if ((p.style & PS_GEOMETRIC) != 0) {
        LOGBRUSH brush{BS_SOLID, RGB(0, 0, 255), 0};
        pen.CreatePen(p.style, p.width, &brush);
    } else {
        pen.CreatePen(p.style, p.width, RGB(0, 0, 255));
    }
    dc.SelectObject(&pen);
}

// A zigzag as a pencil label makes, its turns sharp enough for mitres.
std::vector<POINT> Zigzag()
{
    // Makes 31 points with x from 30 to 360. Even points stay at y 40 while odd ones go ever
    // deeper, from (41, 47) to (349, 243), so the turns sharpen along the way and all points stay
    // on the surface.
    std::vector<POINT> points;
    for (int k = 0; k <= 30; ++k)
        points.push_back(POINT{30 + 11 * k, k % 2 == 0 ? 40 : 40 + 7 * k});
    return points;
}

// Filled shapes are excused from the upper bound on marked blocks, since their inside is drawn as
// well.
struct ShapeCase {
    const char* name;
    bool filled;
    std::function<void(CDC&)> draw;
};

std::vector<ShapeCase> Shapes()
{
    // Captured by value in the lambdas below, because they are called after this local vector is
    // gone.
    const std::vector<POINT> zigzag = Zigzag();
    return {
        {"line down right", false, [](CDC& dc) { dc.MoveTo(20, 30); dc.LineTo(370, 260); }},
        {"line up left", false, [](CDC& dc) { dc.MoveTo(370, 260); dc.LineTo(20, 30); }},
        {"level line", false, [](CDC& dc) { dc.MoveTo(10, 150); dc.LineTo(390, 150); }},
        {"upright line", false, [](CDC& dc) { dc.MoveTo(200, 5); dc.LineTo(200, 295); }},
        {"polyline", false, [zigzag](CDC& dc) { dc.Polyline(zigzag.data(), int(zigzag.size())); }},
        {"hollow polygon", false,
         [zigzag](CDC& dc) {
             dc.SelectStockObject(NULL_BRUSH);
             dc.Polygon(zigzag.data(), int(zigzag.size()));
         }},
        {"hollow ellipse", false,
         [](CDC& dc) {
             dc.SelectStockObject(NULL_BRUSH);
             dc.Ellipse(40, 30, 360, 270);
         }},
        {"flat hollow ellipse", false,
         [](CDC& dc) {
             dc.SelectStockObject(NULL_BRUSH);
             dc.Ellipse(20, 140, 380, 160);
         }},
        {"hollow rectangle", false,
         [](CDC& dc) {
             dc.SelectStockObject(NULL_BRUSH);
             dc.Rectangle(50, 40, 350, 260);
         }},
        {"filled polygon", true,
         [zigzag](CDC& dc) {
             CBrush brush(RGB(0, 255, 0));
             dc.SelectObject(&brush);
             dc.Polygon(zigzag.data(), int(zigzag.size()));
             // The brush is local to the lambda, so a stock brush replaces it in the context
             // before it is destroyed.
             dc.SelectStockObject(NULL_BRUSH);
         }},
        {"filled ellipse", true,
         [](CDC& dc) {
             CBrush brush(RGB(0, 255, 0));
             dc.SelectObject(&brush);
             dc.Ellipse(60, 50, 340, 250);
             dc.SelectStockObject(NULL_BRUSH);
         }},
    };
}

TEST(DrawnSpansTest, EveryPixelAShapeDrawsIsMarkedAndAHollowShapeMarksLessThanTheSurface)
{
    for (const PenCase& pen : kPens) {
        for (const ShapeCase& shape : Shapes()) {
            SCOPED_TRACE(std::string(shape.name) + " with " + pen.name);
            const Drawing d = Draw([&](CDC& dc) {
                CPen selected;
                SelectPen(dc, selected, pen);
                shape.draw(dc);
                // Takes the local pen out of the context before its destructor runs.
                dc.SelectStockObject(BLACK_PEN);
            });
            EXPECT_EQ(d.unmarked, 0) << "first at " << d.firstUnmarked;
            if (!shape.filled) {
                // Of 7500 blocks fewer than 5625 may be marked. Without this limit, marks over the
                // whole surface would satisfy the check above.
                EXPECT_LT(d.markedBlocks, d.allBlocks * 3 / 4);
            }
        }
    }
}

// For these calls the marks are not narrowed to the place drawn: even a single pixel must mark
// every block, which is why the counts are compared for equality.
TEST(DrawnSpansTest, DrawingOtherThanShapesMarksTheWholeSurface)
{
    const std::vector<std::pair<const char*, std::function<void(CDC&)>>> others = {
        {"text", [](CDC& dc) { dc.TextOut(100, 100, "Caries"); }},
        {"filled rectangle", [](CDC& dc) { dc.FillSolidRect(10, 10, 20, 20, RGB(255, 0, 0)); }},
        {"pixel", [](CDC& dc) { dc.SetPixel(5, 5, RGB(255, 0, 0)); }},
    };
    for (const auto& [name, draw] : others) {
        SCOPED_TRACE(name);
        const Drawing d = Draw(draw);
        EXPECT_EQ(d.unmarked, 0);
        EXPECT_EQ(d.markedBlocks, d.allBlocks);
    }
    // Nothing drawn marks nothing.
    const Drawing none = Draw([](CDC&) {});
    EXPECT_EQ(none.markedBlocks, 0);
}

TEST(DrawnSpansTest, BlocksCoverWideSurfacesInAtMostSixtyFourToARow)
{
    // The block width starts at 16 and doubles until a row fits into 64 bits. At 1024 pixels 16
    // gives exactly 64 blocks; 1025 would need 65, so it takes 32 and has 33. At 4000, 32 would
    // give 125, so 64 is used and 62.5 rounds up to 63.
    const struct {
        int width, block, blocks;
    } cases[] = {{1, 16, 1}, {16, 16, 1}, {17, 16, 2}, {1024, 16, 64}, {1025, 32, 33}, {4000, 64, 63}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CDrawnSpans spans(c.width, 2);
        EXPECT_EQ(spans.BlockWidth(), c.block);
        spans.MarkAll();
        const uint64_t all = spans.Row(1);
        // Shifting a 64-bit value by 64 is undefined in C++, so a full row is compared with all
        // ones instead. For fewer blocks the bits above the last block must be zero; with the
        // count below, that means the low bits are all set.
        EXPECT_EQ(c.blocks == 64 ? all : all >> c.blocks, c.blocks == 64 ? ~uint64_t(0) : 0u);
        EXPECT_EQ(__builtin_popcountll(all), c.blocks);
        // A segment far outside marks nothing; one across marks its row's blocks.
        CDrawnSpans segment(c.width, 10);
        // Coordinates this far out must not be pulled in to the edge and mark blocks there.
        segment.MarkSegment(-1e6, -1e6, -1e6 + 5, -1e6 + 5, 3);
        EXPECT_EQ(segment.Row(5), 0u);
        segment.MarkSegment(0, 5, c.width, 5, 0);
        EXPECT_EQ(segment.Row(5), all);
        EXPECT_EQ(segment.Row(0), 0u);
    }
}

}  // namespace drawn_spans_test
