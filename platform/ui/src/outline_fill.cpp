#include "outline_fill.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/ui/span_sink.h"

namespace {

// Points further out than this from the surface's origin are left to Qt:
// its sums are of 16.16 fixed-point numbers in 32 bits.
constexpr double kReach = 16384.0;
constexpr int64_t kOne = 65536;
constexpr int64_t kHalf = kOne / 2;

// One cubic piece of a curve: start, two controls, end.
struct Cubic {
    double x1, y1, x2, y2, x3, y3, x4, y4;
};

void Halve(const Cubic& b, Cubic& first, Cubic& second)
{
    const double cx = (b.x2 + b.x3) * .5;
    const double cy = (b.y2 + b.y3) * .5;
    first.x1 = b.x1;
    first.y1 = b.y1;
    first.x2 = (b.x1 + b.x2) * .5;
    first.y2 = (b.y1 + b.y2) * .5;
    second.x4 = b.x4;
    second.y4 = b.y4;
    second.x3 = (b.x3 + b.x4) * .5;
    second.y3 = (b.y3 + b.y4) * .5;
    first.x3 = (first.x2 + cx) * .5;
    first.y3 = (first.y2 + cy) * .5;
    second.x2 = (second.x3 + cx) * .5;
    second.y2 = (second.y3 + cy) * .5;
    first.x4 = second.x1 = (first.x3 + second.x2) * .5;
    first.y4 = second.y1 = (first.y3 + second.y2) * .5;
}

// The curve as the end points of its lines: halved until its controls lie
// within a quarter pixel (measured against the chord) of it, at most nine
// times, which is how finely Qt's raster engine cuts the curves it fills.
void Flatten(const Cubic& curve, std::vector<QPointF>& points)
{
    constexpr double kFlatness = 0.25;
    Cubic stack[10];
    int levels[10];
    stack[0] = curve;
    levels[0] = 9;
    int top = 0;
    while (top >= 0) {
        const Cubic& b = stack[top];
        const double dy = b.y4 - b.y1;
        const double dx = b.x4 - b.x1;
        double length = std::abs(dx) + std::abs(dy);
        double distance = 0;
        if (length > 1.) {
            distance = std::abs(dx * (b.y1 - b.y2) - dy * (b.x1 - b.x2))
                       + std::abs(dx * (b.y1 - b.y3) - dy * (b.x1 - b.x3));
        } else {
            distance = std::abs(b.x1 - b.x2) + std::abs(b.y1 - b.y2) + std::abs(b.x1 - b.x3) + std::abs(b.y1 - b.y3);
            length = 1.;
        }
        if (distance < kFlatness * length || levels[top] == 0) {
            points.emplace_back(b.x4, b.y4);
            --top;
            continue;
        }
        Cubic first{};
        Cubic second{};
        Halve(b, first, second);
        stack[top] = second;
        stack[top + 1] = first;
        levels[top + 1] = --levels[top];
        ++top;
    }
}

// To the nearest 1/64 pixel, halves away from zero (as llround, without
// its call), then as 16.16 fixed point.
int64_t Fixed(double v)
{
    const double sixtyfourths = v * 64.0;
    auto whole = static_cast<int64_t>(sixtyfourths);  // toward zero, exact within the reach
    const double rest = sixtyfourths - static_cast<double>(whole);
    whole += rest >= 0.5 ? 1 : rest <= -0.5 ? -1 : 0;
    return whole * 1024;
}

}  // namespace

bool COutlineFill::Prepare(const QPainterPath& path, Qt::FillRule rule, int width, int height)
{
    m_edges.clear();
    m_points.clear();
    m_rule = rule;
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    const QRectF bounds = path.controlPointRect();
    if (!(bounds.left() >= -kReach && bounds.top() >= -kReach && bounds.right() <= kReach
          && bounds.bottom() <= kReach))
        return false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        if (e.isMoveTo()) {
            if (!AddSubpath(m_points))
                return false;
            m_points.clear();
            m_points.emplace_back(e.x, e.y);
        } else if (e.isLineTo()) {
            if (m_points.empty())
                m_points.emplace_back(0.0, 0.0);
            m_points.emplace_back(e.x, e.y);
        } else if (e.isCurveTo()) {
            if (i + 2 >= path.elementCount())
                return false;
            if (m_points.empty())
                m_points.emplace_back(0.0, 0.0);
            const QPointF start = m_points.back();
            const QPainterPath::Element& c2 = path.elementAt(i + 1);
            const QPainterPath::Element& end = path.elementAt(i + 2);
            Flatten({start.x(), start.y(), e.x, e.y, c2.x, c2.y, end.x, end.y}, m_points);
            i += 2;
        }
    }
    return AddSubpath(m_points);
}

bool COutlineFill::AddSubpath(const std::vector<QPointF>& points)
{
    // A subpath is filled as closed, its last point joined to its first.
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (!AddEdge(points[i], points[i + 1]))
            return false;
    return points.size() < 2 || AddEdge(points.back(), points.front());
}

bool COutlineFill::AddEdge(QPointF from, QPointF to)
{
    int64_t x0 = Fixed(from.x());
    int64_t y0 = Fixed(from.y());
    int64_t x1 = Fixed(to.x());
    int64_t y1 = Fixed(to.y());
    if (y0 == y1)
        return true;
    int winding = 1;
    if (y1 < y0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
        winding = -1;
    }
    const int64_t slope = (x1 - x0) * kOne / (y1 - y0);
    if (slope > std::numeric_limits<int32_t>::max() || slope < std::numeric_limits<int32_t>::min())
        return false;
    // The rows whose centre lies in (y0, y1].
    int64_t first = ((y0 - kHalf) >> 16) + 1;
    int64_t last = (y1 - kHalf) >> 16;
    if (first > last || last < 0 || first >= m_height)
        return true;
    int64_t x = x0 + ((((first << 16) + kHalf - y0) * slope) >> 16);
    if (first < 0) {
        x += slope * -first;
        first = 0;
    }
    last = std::min<int64_t>(last, m_height - 1);
    // Within the reach every x and slope fits 32 bits.
    m_edges.push_back({static_cast<int32_t>(x), static_cast<int32_t>(slope), static_cast<int32_t>(last), winding,
                       static_cast<int32_t>(first)});
    return true;
}

namespace {

// The runs of one row from its crossings (in order of x), each edge moved
// on to the next row as it is passed, those that end on this row dropped:
// the count of edges kept. `disordered` is set when the moved edges are no
// longer in order of x.
template <bool kWinding, class Active>
size_t EmitRow(CSpanSink& sink, int y, int width, Active* active, size_t count, bool& disordered, int* runs)
{
    const auto pixel = [width](int32_t x) {
        // The first pixel whose centre lies right of x (x within the reach,
        // so that this stays within 32 bits).
        return std::clamp(((x - static_cast<int32_t>(kHalf)) >> 16) + 1, 0, width);
    };
    // Each stretch inside the shape covers the pixels whose centre lies in
    // (where it is entered, where it is left]; stretches whose pixels touch
    // make one run.
    // runs holds room for a pair for every two crossings.
    size_t pairs = 0;
    int runLeft = 0;
    int runRight = -1;
    int turns = 0;
    int32_t enter = 0;
    size_t kept = 0;
    int32_t lastX = std::numeric_limits<int32_t>::min();
    for (size_t i = 0; i < count; ++i) {
        const Active e = active[i];
        if (e.last != y) {
            // Moved in place until an edge has left; after that, moved down.
            const int32_t moved = e.x + e.slope;
            disordered |= moved < lastX;
            lastX = moved;
            if (kept != i)
                active[kept] = e;
            active[kept].x = moved;
            ++kept;
        }
        bool entering = false;
        bool leaving = false;
        if constexpr (kWinding) {
            entering = turns == 0;
            turns += e.winding;
            leaving = turns == 0;
        } else {
            entering = (i & 1) == 0;
            leaving = !entering;
        }
        if (entering) {
            enter = e.x;
            continue;
        }
        if (!leaving)
            continue;
        const int left = pixel(enter);
        const int right = pixel(e.x);
        if (left >= right)
            continue;
        if (left == runRight) {
            runRight = right;
            continue;
        }
        if (runRight > runLeft) {
            runs[2 * pairs] = runLeft;
            runs[2 * pairs + 1] = runRight;
            ++pairs;
        }
        runLeft = left;
        runRight = right;
    }
    if (runRight > runLeft) {
        runs[2 * pairs] = runLeft;
        runs[2 * pairs + 1] = runRight;
        ++pairs;
    }
    if (pairs > 0)
        sink.Row(y, runs, pairs);
    return kept;
}

}  // namespace

void COutlineFill::Emit(CSpanSink& sink)
{
    if (m_edges.empty() || m_width <= 0)
        return;
    std::sort(m_edges.begin(), m_edges.end(), [](const Edge& a, const Edge& b) { return a.first < b.first; });
    // The edges crossing the row, kept in order of x: from one row to the
    // next few change places, and only then are they sorted again.
    m_active.clear();
    size_t next = 0;
    int y = m_edges.front().first;
    bool disordered = false;
    while (next < m_edges.size() || !m_active.empty()) {
        if (m_active.empty())
            y = m_edges[next].first;
        if (disordered) {
            Active* const active = m_active.data();
            const size_t count = m_active.size();
            for (size_t i = 1; i < count; ++i) {
                if (active[i - 1].x <= active[i].x)
                    continue;
                const Active e = active[i];
                size_t k = i;
                for (; k > 0 && active[k - 1].x > e.x; --k)
                    active[k] = active[k - 1];
                active[k] = e;
            }
            disordered = false;
        }
        // An edge that begins goes straight to its place: sorted in from
        // the end, it would be moved past half the row's edges one by one.
        for (; next < m_edges.size() && m_edges[next].first == y; ++next) {
            const Edge& e = m_edges[next];
            const auto at = std::upper_bound(m_active.begin(), m_active.end(), e.x,
                                             [](int32_t x, const Active& a) { return x < a.x; });
            m_active.insert(at, {e.x, e.slope, e.last, e.winding});
        }
        Active* const active = m_active.data();
        const size_t count = m_active.size();
        if (m_runs.size() < count + 2)
            m_runs.resize(count + 2);
        int* const runs = m_runs.data();
        m_active.resize(m_rule == Qt::WindingFill ? EmitRow<true>(sink, y, m_width, active, count, disordered, runs)
                                                  : EmitRow<false>(sink, y, m_width, active, count, disordered, runs));
        ++y;
    }
}
