/*
 * Draws the same shapes through a CDC twice, once painted into a picture and once with a span sink
 * attached, and compares the results pixel by pixel. PaintingSink writes the runs it receives into
 * a picture of its own and asserts their order on the way. Differences lays what the second
 * drawing still painted over what the sink took, since painting after a sunk shape must cover it.
 * The tests use it on random sequences the sink should take and on drawings it should not,
 * counting the shapes handed over.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/span_sink.h"

namespace span_sink_test {

constexpr int kWidth = 300;
constexpr int kHeight = 200;

// Paints the runs it is handed into a picture of its own, in the shape's colour.
class PaintingSink : public CSpanSink {
public:
    // The picture is held by reference and must outlive the sink.
    explicit PaintingSink(QImage& picture, bool takes = true) : m_picture(picture), m_takes(takes) {}

    bool Takes(QRgb) const override
    {
        ++asked;
        return m_takes;
    }
    // Sets lastY back to -1, because a new shape may begin above the last row of the one before,
    // which Row would otherwise reject.
    void BeginShape(QRgb colour) override
    {
        ++shapes;
        m_colour = colour;
        lastY = -1;
    }
    // Takes count pairs, so 2 * count numbers, each pair a run from left up to but not including
    // right. With pairs {3, 5, 8, 9} and count 2 it colours pixels 3, 4 and 8. A failed ASSERT
    // leaves just this call: the test is marked as failed while the drawing goes on.
    void Row(int y, const int* pairs, size_t count) override
    {
        ASSERT_GE(y, 0);
        ASSERT_LT(y, m_picture.height());
        ASSERT_GT(y, lastY) << "a row handed over twice, or rows out of order";
        ASSERT_GT(count, 0u);
        lastY = y;
        int lastRight = -1;
        auto* row = reinterpret_cast<QRgb*>(m_picture.scanLine(y));
        for (size_t i = 0; i < count; ++i) {
            const int left = pairs[2 * i];
            const int right = pairs[2 * i + 1];
            ASSERT_GE(left, 0);
            ASSERT_LT(left, right);
            ASSERT_LE(right, m_picture.width());
            // Strictly greater, so neighbouring runs must arrive merged: 3 to 5 followed by 5 to 8
            // fails. Starting lastRight at -1 lets the first run begin at column 0.
            ASSERT_GT(left, lastRight) << "runs of a row touch or overlap";
            lastRight = right;
            for (int x = left; x < right; ++x)
                row[x] = m_colour;
            ++runs;
        }
    }
    mutable int asked = 0;
    int shapes = 0;
    int runs = 0;
    int lastY = -1;

private:
    QImage& m_picture;
    bool m_takes;
    QRgb m_colour = 0;
};

struct PenCase {
    int style;
    int width;
};

using Drawing = std::function<void(CDC&)>;

// A new QImage holds undefined pixels, so it is filled with 0, transparent. Differences relies on
// this to tell untouched pixels from painted ones: opaque black has its alpha bits set and is not
// 0.
QImage Blank()
{
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

// Draws once as painted by Qt and once through a sink; answers how many
// pixels differ, and how many shapes the sink took.
int Differences(const PenCase& pen, COLORREF colour, const Drawing& draw, int* taken = nullptr)
{
    QImage painted = Blank();
    {
        CDC dc;
        dc.AttachImage(&painted);
        CPen gdi(pen.style, pen.width, colour);
        dc.SelectObject(&gdi);
        dc.SelectStockObject(NULL_BRUSH);
        draw(dc);
        dc.DetachImage();
    }
    QImage surface = Blank();
    QImage sunk = Blank();
    PaintingSink sink(sunk);
    {
        CDC dc;
        dc.AttachImage(&surface);
        dc.SetSpanSink(&sink);
        CPen gdi(pen.style, pen.width, colour);
        dc.SelectObject(&gdi);
        dc.SelectStockObject(NULL_BRUSH);
        draw(dc);
        dc.DetachImage();
    }
    if (taken != nullptr)
        *taken = sink.shapes;
    // What the sink took is not painted onto the surface as well.
    int differences = 0;
    // A pixel painted on the surface wins over the sink's. Where the sink left red and a later
    // fill left blue, blue is compared with the first drawing; where both are empty, a pixel the
    // first drawing painted counts as a difference.
    for (int y = 0; y < kHeight; ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(sunk.constScanLine(y));
        const auto* s = reinterpret_cast<const QRgb*>(surface.constScanLine(y));
        for (int x = 0; x < kWidth; ++x)
            differences += a[x] != (s[x] != 0 ? s[x] : b[x]);
    }
    return differences;
}

// The same seed gives the same numbers again. The multiplication wraps at 32 bits, which is
// defined for unsigned numbers, and the low 8 bits, the least random ones, are dropped. Both
// bounds are included, and high must not be below low. From seed 2024 the first step gives
// 131874305, shifted 515134, so random(0, 3) answers 515134 % 4 = 2.
struct Random {
    uint32_t seed;
    int operator()(int low, int high)
    {
        seed = seed * 1103515245u + 12345u;
        return low + static_cast<int>((seed >> 8) % uint32_t(high - low + 1));
    }
};

// Solid pens at least two pixels wide and without mitred joins; one-pixel, dashed and mitred pens
// are left to the painter, as the second test checks.
const PenCase kPens[] = {
    {PS_SOLID, 2},
    {PS_SOLID, 3},
    {PS_SOLID, 5},
    {PS_SOLID, 8},
    {PS_SOLID, 13},
    {PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 6},
    {PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_SQUARE | PS_JOIN_ROUND, 7},
    {PS_SOLID | PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_BEVEL, 4},
};

// Gives n + 1 points, so n must not be 0. Even points lie on y0 and odd ones swing out by h * k /
// n, further each time. Zigzag(10, 20, 250, 150, 30) starts (10, 20), (18, 25) and ends (251,
// 165), (260, 20).
std::vector<POINT> Zigzag(int x0, int y0, int w, int h, int n)
{
    std::vector<POINT> points;
    for (int k = 0; k <= n; ++k)
        points.push_back({x0 + w * k / n, y0 + (k % 2 == 0 ? 0 : h) * k / n});
    return points;
}

std::vector<POINT> Walk(Random& random, int count, int step, int reach)
{
    std::vector<POINT> walk{{random(-20, kWidth + 20), random(-20, kHeight + 20)}};
    for (int k = 1; k < count; ++k) {
        // A copy, not a reference, because push_back may move the vector's storage.
        const POINT last = walk.back();
        if (k % 7 == 0) {
            walk.push_back(last);  // a point recorded twice
            continue;
        }
        walk.push_back({std::clamp<int>(last.x + random(-step, step), -reach, reach),
                        std::clamp<int>(last.y + random(-step, step), -reach, reach)});
    }
    return walk;
}

// Draws 8 pens * 80 sequences * 3 shapes and predicts, without asking the sink, how many it takes.
// The count is needed because a painter doing everything itself would show no differences either.
TEST(SpanSinkTest, RunsAreThePixelsQtPaintsForEveryShapeAndPen)
{
    Random random{2024};
    int cases = 0;
    int expected = 0;
    // A single line's flat or square ends are left to Qt (a point repeated
    // adds no line), and so is every shape after one that was painted.
    bool painted = false;
    // Counts a shape as expected at the sink and answers whether it is. With the flat pen, the
    // points (5, 5), (9, 5), (9, 5) hold one line, so painted becomes true and this shape and the
    // rest of the sequence add nothing. With a round pen even a line of no length is expected.
    const auto offer = [&](const PenCase& pen, const std::vector<POINT>& points) {
        size_t lines = 0;
        for (size_t k = 1; k < points.size(); ++k)
            lines += points[k].x != points[k - 1].x || points[k].y != points[k - 1].y;
        painted = painted || (lines <= 1 && (pen.style & PS_ENDCAP_MASK) != PS_ENDCAP_ROUND);
        expected += !painted;
        return !painted;
    };
    for (const PenCase& pen : kPens) {
        for (int i = 0; i < 80; ++i) {
            // Any of the shapes, partly or far outside the surface, as a
            // sequence in changing colours (each later shape over the ones before).
            const int kind = i % 8;
            // Closures with their numbers copied in, since Differences draws them twice and after
            // the variables of the loop below are gone.
            std::vector<Drawing> shapes;
            painted = false;
            for (int n = 0; n < 3; ++n) {
                if (kind == 0) {
                    const int reach = i % 12 == 0 ? 9000 : 60;
                    const int x0 = random(-reach, kWidth + reach), y0 = random(-reach, kHeight + reach);
                    // Some lines of no length, some flat or steep.
                    const int x1 = n == 0 && i % 5 == 0 ? x0 : random(-reach, kWidth + reach);
                    const int y1 = n == 1 && i % 4 == 0 ? y0 + random(-1, 1) : random(-reach, kHeight + reach);
                    // A line so long and so near to flat that Qt's fixed-point
                    // slope of it would overflow is left to Qt too.
                    offer(pen, {{x0, y0}, {x1, y1}});
                    shapes.push_back([=](CDC& dc) {
                        dc.MoveTo(x0, y0);
                        dc.LineTo(x1, y1);
                    });
                } else if (kind == 1 || kind == 2) {
                    const std::vector<POINT> points
                        = kind == 1 ? Walk(random, random(2, 14), 40, 12000) : Walk(random, random(16, 120), 25, 500);
                    offer(pen, points);
                    shapes.push_back(
                        [=](CDC& dc) { dc.Polyline(points.data(), static_cast<int>(points.size())); });
                } else if (kind == 3) {
                    const std::vector<POINT> points
                        = Zigzag(random(-40, 100), random(-40, 100), random(20, 400), random(-200, 200), random(2, 64));
                    offer(pen, points);
                    shapes.push_back(
                        [=](CDC& dc) { dc.Polyline(points.data(), static_cast<int>(points.size())); });
                } else if (kind == 4) {
                    const std::vector<POINT> points = Walk(random, random(3, 40), 50, 400);
                    // Polygon draws the closing edge itself, but offer counts neighbouring points,
                    // so the first point is repeated for it.
                    std::vector<POINT> closed = points;
                    closed.push_back(points.front());
                    offer(pen, closed);
                    shapes.push_back(
                        [=](CDC& dc) { dc.Polygon(points.data(), static_cast<int>(points.size())); });
                } else if (kind == 6) {
                    // Filled in either mode with a brush of its own colour.
                    const std::vector<POINT> points = Walk(random, random(3, 40), 80, 400);
                    std::vector<POINT> closed = points;
                    closed.push_back(points.front());
                    // The inside is a shape of its own.
                    expected += offer(pen, closed) ? 1 : 0;
                    const COLORREF inside = COLORREF(random(0, 0xFFFFFF));
                    const int mode = random(0, 1) == 0 ? ALTERNATE : WINDING;
                    shapes.push_back([=](CDC& dc) {
                        CBrush brush(inside);
                        CBrush* before = dc.SelectObject(&brush);
                        dc.SetPolyFillMode(mode);
                        dc.Polygon(points.data(), static_cast<int>(points.size()));
                        dc.SelectObject(before);
                    });
                } else if (kind == 7) {
                    // Hollow or filled, down to a pixel or two.
                    const int left = random(-60, kWidth), top = random(-60, kHeight);
                    const int w = i % 3 == 0 ? random(0, 3) : random(4, 400);
                    const int h = i % 5 == 0 ? random(0, 3) : random(4, 300);
                    const bool filled = random(0, 1) == 1;
                    const COLORREF inside = COLORREF(random(0, 0xFFFFFF));
                    // A rectangle has no open ends, so the pen's caps do not matter and offer is
                    // not asked. A box 3 by 50 counts 2 when filled and 1 when hollow; one of
                    // width 0 counts nothing.
                    expected += !painted && w > 0 && h > 0 ? (filled ? 2 : 1) : 0;
                    shapes.push_back([=](CDC& dc) {
                        CBrush brush(inside);
                        CBrush* before = filled ? dc.SelectObject(&brush) : nullptr;
                        dc.Rectangle(left, top, left + w, top + h);
                        if (before != nullptr)
                            dc.SelectObject(before);
                    });
                } else {
                    const int left = random(-60, kWidth), top = random(-60, kHeight);
                    // Boxes down to a pixel or two, and far larger than the surface.
                    const int w = i % 7 == 0 ? random(0, 3) : i % 11 == 0 ? random(500, 3000) : random(4, 260);
                    const int h = i % 9 == 0 ? random(0, 3) : random(4, 220);
                    // A box of no width or height draws nothing.
                    expected += !painted && w > 0 && h > 0;
                    shapes.push_back([=](CDC& dc) { dc.Ellipse(left, top, left + w, top + h); });
                }
            }
            const COLORREF colours[] = {RGB(200, 40, 90), RGB(10, 250, 1), RGB(255, 255, 254)};
            const Drawing draw = [&](CDC& dc) {
                for (size_t n = 0; n < shapes.size(); ++n) {
                    CPen gdi(pen.style, pen.width, colours[n]);
                    CPen* before = dc.SelectObject(&gdi);
                    shapes[n](dc);
                    dc.SelectObject(before);
                }
            };
            int taken = 0;
            ASSERT_EQ(Differences(pen, 0, draw, &taken), 0)
                << "pen style " << pen.style << " width " << pen.width << " case " << i << " kind " << kind;
            cases += taken;

        }
    }
    // Every other shape above is one the sink takes (a filled one as two,
    // its inside and its outline).
    EXPECT_EQ(cases, expected);
    // At least 8 * 80 * 3 * 9 / 10 = 1728 shapes must be expected at the sink, so two equal but
    // tiny counts above would still fail here.
    EXPECT_GT(expected, static_cast<int>(std::size(kPens)) * 80 * 3 * 9 / 10);
}

// Each case has to give 0 taken shapes besides 0 differences, as a correct picture alone would not
// show who drew it.
TEST(SpanSinkTest, ShapesTheSinkCannotTakeArePaintedAsBefore)
{
    const PenCase wide{PS_SOLID, 5};
    const std::vector<POINT> stroke = Zigzag(10, 20, 250, 150, 30);
    struct Case {
        std::string what;
        PenCase pen;
        Drawing draw;
    };
    // The drawings select these and do not select them out again, so they live out here, beyond
    // the CDCs of Differences.
    CBrush fill(RGB(30, 160, 60));
    CBrush hatched(HS_DIAGCROSS, RGB(30, 160, 60));
    const Case cases[] = {
        {"one-pixel pen", {PS_SOLID, 1}, [&](CDC& dc) { dc.Polyline(stroke.data(), int(stroke.size())); }},
        {"dashed pen", {PS_DASH | PS_GEOMETRIC, 4}, [&](CDC& dc) { dc.Polyline(stroke.data(), int(stroke.size())); }},
        {"mitred joins",
         {PS_SOLID | PS_GEOMETRIC | PS_JOIN_MITER, 6},
         [&](CDC& dc) { dc.Polyline(stroke.data(), int(stroke.size())); }},
        {"inverting pen", wide,
         [&](CDC& dc) {
             // The result depends on the pixel underneath, while a sink is told just one colour
             // and the runs.
             dc.SetROP2(R2_NOT);
             dc.Polyline(stroke.data(), int(stroke.size()));
         }},
        {"filled ellipse", wide,
         [&](CDC& dc) {
             dc.SelectObject(&fill);
             dc.Ellipse(20, 20, 200, 150);
         }},
        {"hatched polygon", wide,
         [&](CDC& dc) {
             dc.SelectObject(&hatched);
             dc.Polygon(stroke.data(), int(stroke.size()));
         }},

        {"clip region", wide,
         [&](CDC& dc) {
             dc.IntersectClipRect(30, 30, 150, 120);
             dc.Polyline(stroke.data(), int(stroke.size()));
         }},
    };
    for (const Case& c : cases) {
        int taken = -1;
        EXPECT_EQ(Differences(c.pen, RGB(200, 40, 90), c.draw, &taken), 0) << c.what;
        EXPECT_EQ(taken, 0) << c.what;
    }

    // Once anything was painted, later shapes are painted too, so that they
    // stay over it.
    int taken = -1;
    // Had the polyline gone to the sink, Differences would lay the rectangle over it and the
    // pixels where they cross would differ.
    EXPECT_EQ(Differences(wide, RGB(200, 40, 90),
                          [&](CDC& dc) {
                              dc.FillSolidRect(40, 40, 100, 60, RGB(1, 2, 3));
                              dc.Polyline(stroke.data(), int(stroke.size()));
                              dc.Ellipse(10, 10, 120, 90);
                          },
                          &taken),
              0);
    EXPECT_EQ(taken, 0);
    // Before it, they went to the sink; the painting goes over them.
    EXPECT_EQ(Differences(wide, RGB(200, 40, 90),
                          [&](CDC& dc) {
                              dc.Ellipse(10, 10, 120, 90);
                              dc.FillSolidRect(40, 40, 100, 60, RGB(1, 2, 3));
                          },
                          &taken),
              0);
    // The ellipse alone; the rectangle goes to the surface, which Differences lays on top,
    // matching the order of drawing.
    EXPECT_EQ(taken, 1);
}

TEST(SpanSinkTest, ARefusedShapeIsPainted)
{
    QImage surface = Blank();
    QImage sunk = Blank();
    PaintingSink sink(sunk, false);
    CDC dc;
    dc.AttachImage(&surface);
    dc.SetSpanSink(&sink);
    CPen pen(PS_SOLID, 5, RGB(200, 40, 90));
    dc.SelectObject(&pen);
    dc.MoveTo(10, 10);
    dc.LineTo(200, 150);
    dc.DetachImage();
    EXPECT_EQ(sink.asked, 1);
    EXPECT_EQ(sink.shapes, 0);
    EXPECT_EQ(sink.runs, 0);
    // The middle of the line: (10 + 200) / 2 = 105 and (10 + 150) / 2 = 80.
    EXPECT_EQ(surface.pixel(105, 80), qRgb(200, 40, 90));
}

}  // namespace span_sink_test
