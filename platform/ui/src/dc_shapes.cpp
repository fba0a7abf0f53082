#include <QPaintEngine>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "dc_impl.h"
#include "gdi_raster_ops.h"
#include "outline_fill.h"
#include "platform/ui/drawn_spans.h"
#include "platform/ui/span_sink.h"

using qm::ui::GdiObjectData;
using qm::ui::kBrush;
using qm::ui::kPen;
using qm::ui::ToQColor;

namespace {

QColor ForSurface(const CDC::Impl& impl, COLORREF color)
{
    if (impl.SurfaceIsMono())
        return qGray(qm::ui::ToQRgb(color)) >= 128 ? QColor(Qt::white) : QColor(Qt::black);
    return ToQColor(color);
}

Qt::BrushStyle HatchStyle(int hatch)
{
    switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

void PrepareBackground(const CDC::Impl& impl, QPainter& p)
{
    p.setBrushOrigin(impl.s.brushOrg.x, impl.s.brushOrg.y);
    p.setBackground(ForSurface(impl, impl.s.bk));
    p.setBackgroundMode(impl.s.bkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
}

// The layer a raster operation is drawn on. Its memory is kept for the
// thread's next shape (up to a bound): a shape drawn with one, as every
// label burnt as a watermark is, would otherwise spend much of its time
// having fresh pages mapped for the layer.
class RopLayer {
public:
    explicit RopLayer(QSize size)
    {
        const size_t pixels = size_t(size.width()) * size_t(size.height());
        Kept& kept = KeptMemory();
        if (pixels <= kKeptPixels && !kept.busy) {
            if (!kept.pixels) {
                kept.pixels.reset(new (std::nothrow) QRgb[kKeptPixels]);
                if (!kept.pixels)
                    return;
            }
            kept.busy = true;
            m_kept = true;
            m_pixels = kept.pixels.get();
        } else {
            m_own.reset(new (std::nothrow) QRgb[pixels]);
            m_pixels = m_own.get();
        }
        if (m_pixels)
            image = QImage(reinterpret_cast<uchar*>(m_pixels), size.width(), size.height(),
                           qsizetype(size.width()) * qsizetype(sizeof(QRgb)), QImage::Format_ARGB32_Premultiplied);
    }
    ~RopLayer()
    {
        image = QImage();
        if (m_kept)
            KeptMemory().busy = false;
    }
    RopLayer(const RopLayer&) = delete;
    RopLayer& operator=(const RopLayer&) = delete;

    QImage image;

private:
    static constexpr size_t kKeptPixels = size_t(1) << 20;
    struct Kept {
        std::unique_ptr<QRgb[]> pixels;
        bool busy = false;
    };
    static Kept& KeptMemory()
    {
        thread_local Kept kept;
        return kept;
    }
    bool m_kept = false;
    QRgb* m_pixels = nullptr;
    std::unique_ptr<QRgb[]> m_own;
};

// The first column from x on (before end) that the layer's drawing reached,
// or end; the untouched runs are passed over a cache line at a time.
int NextDrawn(const QRgb* layer, int x, int end)
{
    constexpr int kBlock = 16;
    for (; x + kBlock <= end; x += kBlock) {
        uint64_t any = 0;
        for (int k = 0; k < kBlock; k += 2) {
            uint64_t pair = 0;
            std::memcpy(&pair, layer + x + k, sizeof pair);
            any |= pair;
        }
        if ((any & 0xFF000000FF000000ull) != 0)
            break;
    }
    for (; x < end; ++x)
        if (qAlpha(layer[x]) != 0)
            return x;
    return end;
}

// Qt's scan converter gathers each pixel row's edge crossings in a search
// tree, in the order the outline hands it the edges. A wide pen's outline
// along a zigzag stroke (a pencil label) brings them in the order of x on
// every row, so each row's tree is one long chain and a stroke of a few
// hundred points costs more than all the rest of a burn. The same outline
// is filled instead with its edges in another order: it is cut into runs of
// edges, each run its own subpath (closed by the chord back to the run's
// start), handed over so that each row's tree comes out shallow (the runs
// in order of x, the middle one first, then the middles of either half),
// and one more subpath walks the chords forward. Every chord is met once
// each way, at the same crossings, so the crossings, and the pixels, are
// those of Qt's own stroke.
constexpr int kBalancedFromPoints = 16;
constexpr int kRunElements = 16;

// One element of an outline: a line to `to`, or a curve through c1, c2 to `to`.
struct OutlineStep {
    bool curve;
    QPointF c1, c2, to;
};

void AddRun(QPainterPath& balanced, const QPointF& start, const OutlineStep* steps, int count)
{
    balanced.moveTo(start);
    for (int i = 0; i < count; ++i) {
        if (steps[i].curve)
            balanced.cubicTo(steps[i].c1, steps[i].c2, steps[i].to);
        else
            balanced.lineTo(steps[i].to);
    }
}

// Adds one closed subpath of the outline, cut into runs.
void AddBalancedSubpath(QPainterPath& balanced, const QPointF& start, std::vector<OutlineStep>& steps)
{
    if (steps.empty())
        return;
    // The subpath's closing edge, explicit, so that the last run ends where
    // the subpath started.
    if (steps.back().to != start)
        steps.push_back({false, {}, {}, start});
    const int count = static_cast<int>(steps.size());
    // Each run ends near kRunElements steps on, where the outline comes
    // closest to the height the run began at: a chord crosses rows, and
    // every row it crosses holds one more crossing.
    std::vector<int> firsts{0};
    std::vector<QPointF> starts{start};
    while (firsts.back() + kRunElements < count) {
        const int aim = firsts.back() + kRunElements;
        int cut = aim;
        double nearest = std::numeric_limits<double>::infinity();
        const int from = std::max(firsts.back() + 1, aim - kRunElements / 2);
        const int to = std::min(count - 1, aim + kRunElements / 2);
        for (int c = from; c <= to; ++c) {
            const double rise = std::abs(steps[size_t(c - 1)].to.y() - starts.back().y());
            if (rise < nearest) {
                nearest = rise;
                cut = c;
            }
        }
        firsts.push_back(cut);
        starts.push_back(steps[size_t(cut - 1)].to);
    }
    const int runs = static_cast<int>(firsts.size());
    firsts.push_back(count);
    // Runs in order of their middle x, handed over middle first.
    std::vector<std::pair<double, int>> byX(static_cast<size_t>(runs));
    for (int r = 0; r < runs; ++r)
        byX[size_t(r)] = {starts[size_t(r)].x() + steps[size_t(firsts[size_t(r + 1)] - 1)].to.x(), r};
    std::sort(byX.begin(), byX.end());
    std::vector<std::pair<int, int>> ranges{{0, runs}};
    for (size_t q = 0; q < ranges.size(); ++q) {
        const auto [lo, hi] = ranges[q];
        if (lo >= hi)
            continue;
        const int mid = lo + (hi - lo) / 2;
        const int r = byX[size_t(mid)].second;
        const int first = firsts[size_t(r)];
        AddRun(balanced, starts[size_t(r)], steps.data() + first, firsts[size_t(r + 1)] - first);
        ranges.push_back({lo, mid});
        ranges.push_back({mid + 1, hi});
    }
    // The chords forward: run r closed itself from starts[r + 1] (the last
    // run from `start`) back to starts[r].
    balanced.moveTo(starts[0]);
    for (int r = 1; r < runs; ++r)
        balanced.lineTo(starts[size_t(r)]);
    steps.clear();
}

QPainterPath BalancedOutline(const QPainterPath& outline)
{
    QPainterPath balanced;
    balanced.setFillRule(Qt::WindingFill);
    std::vector<OutlineStep> steps;
    QPointF start;
    for (int i = 0; i < outline.elementCount(); ++i) {
        const QPainterPath::Element& e = outline.elementAt(i);
        if (e.isMoveTo()) {
            AddBalancedSubpath(balanced, start, steps);
            start = QPointF(e);
        } else if (e.isLineTo()) {
            steps.push_back({false, {}, {}, QPointF(e)});
        } else if (e.isCurveTo() && i + 2 < outline.elementCount()) {
            steps.push_back({true, QPointF(e), QPointF(outline.elementAt(i + 1)), QPointF(outline.elementAt(i + 2))});
            i += 2;
        }
    }
    AddBalancedSubpath(balanced, start, steps);
    return balanced;
}

// Whether a long polyline under the painter's pen is stroked through the
// balanced outline; not where Qt's own stroke must draw it (a short line, a
// thin, cosmetic or styled pen, antialiasing, another engine or a turned or
// scaled painter, and coordinates far enough out that Qt clips them).
// Mitred joins are left to Qt too: the painter's stroke of them is not the
// path stroker's.
bool StrokesBalanced(const QPainter& p, const QPolygon& poly)
{
    const QPen pen = p.pen();
    if (poly.size() < kBalancedFromPoints || pen.style() != Qt::SolidLine || pen.isCosmetic() || pen.widthF() <= 1
        || pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin
        || p.renderHints().testFlag(QPainter::Antialiasing) || p.paintEngine() == nullptr
        || p.paintEngine()->type() != QPaintEngine::Raster || p.transform().type() > QTransform::TxTranslate)
        return false;
    const QRect bounds = poly.boundingRect().translated(p.transform().map(QPoint(0, 0)));
    constexpr int kReach = 1 << 20;
    return bounds.left() >= -kReach && bounds.top() >= -kReach && bounds.right() <= kReach
           && bounds.bottom() <= kReach && pen.widthF() <= kReach;
}

// The stroke of the polyline, back to its first point when closed, as
// Qt's pen would draw it.
void StrokeBalanced(QPainter& p, const QPolygon& poly, bool closed)
{
    QPainterPath line;
    line.moveTo(poly.first());
    for (int i = 1; i < poly.size(); ++i)
        line.lineTo(poly.at(i));
    if (closed)
        line.lineTo(poly.first());
    const QPainterPath outline = QPainterPathStroker(p.pen()).createStroke(line);
    p.fillPath(BalancedOutline(outline), p.pen().brush());
}

}  // namespace

QPen CDC::Impl::MakePen() const
{
    const GdiObjectData* d = s.objects[kPen].get();
    const int style = static_cast<int>(d->penStyle) & PS_STYLE_MASK;
    if (style == PS_NULL)
        return QPen(Qt::NoPen);
    QPen pen(ForSurface(*this, d->penColor));
    const int width = static_cast<int>(std::lround(d->penWidth * std::abs(ScaleX())));
    const bool geometric = (d->penStyle & PS_GEOMETRIC) != 0;
    if (width <= 1) {
        // Cosmetic one-pixel pens leave out the last pixel of a line, as GDI does.
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setWidth(width);
        switch (d->penStyle & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: pen.setCapStyle(Qt::SquareCap); break;
        case PS_ENDCAP_FLAT: pen.setCapStyle(Qt::FlatCap); break;
        default: pen.setCapStyle(Qt::RoundCap); break;
        }
        switch (d->penStyle & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: pen.setJoinStyle(Qt::BevelJoin); break;
        case PS_JOIN_MITER: pen.setJoinStyle(Qt::MiterJoin); break;
        default: pen.setJoinStyle(Qt::RoundJoin); break;
        }
    }
    // Styled cosmetic pens wider than one pixel draw solid.
    if (width <= 1 || geometric) {
        switch (style) {
        case PS_DASH: pen.setDashPattern({18, 6}); break;
        case PS_DOT: pen.setDashPattern({3, 3}); break;
        case PS_DASHDOT: pen.setDashPattern({9, 6, 3, 6}); break;
        case PS_DASHDOTDOT: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
        default: break;
        }
    }
    return pen;
}

QBrush CDC::Impl::MakeBrush(const GdiObjectData* d) const
{
    if (!d)
        return QBrush(Qt::NoBrush);
    switch (d->brushStyle) {
    case BS_SOLID: return QBrush(ForSurface(*this, d->brushColor));
    case BS_HATCHED: return QBrush(ForSurface(*this, d->brushColor), HatchStyle(d->hatch));
    case BS_PATTERN: return QBrush(d->pattern);
    default: return QBrush(Qt::NoBrush);
    }
}

bool CDC::Impl::PaintDirect(const std::function<void(QPainter&)>& draw) const
{
    qm::ui::DibAccess section(SelectedBitmap(), true);
    if (QPainter* page = PagePainter()) {
        page->save();
        page->setClipRegion(Visible());
        draw(*page);
        page->restore();
        NoteDrawn();
        return true;
    }
    QImage* img = Surface();
    if (!img)
        return false;
    QPainter p(img);
    if (s.clip)
        p.setClipRegion(*s.clip);
    draw(p);
    NoteDrawn();
    return true;
}

bool CDC::Impl::Paint(const QRect& bounds, const std::function<void(QPainter&)>& draw) const
{
    qm::ui::DibAccess section(SelectedBitmap(), true);
    QImage* img = Surface();
    if (!img && !PagePainter())
        return false;
    const QPen pen = MakePen();
    const QBrush brush = MakeBrush(s.objects[kBrush].get());
    auto run = [&](QPainter& p) {
        PrepareBackground(*this, p);
        if (s.bkMode == OPAQUE && pen.style() == Qt::CustomDashLine) {
            // The gaps of styled lines take the background colour.
            QPen gaps = pen;
            gaps.setStyle(Qt::SolidLine);
            gaps.setColor(ForSurface(*this, s.bk));
            p.setPen(gaps);
            p.setBrush(Qt::NoBrush);
            draw(p);
        }
        p.setPen(pen);
        p.setBrush(brush);
        draw(p);
    };
    if (s.rop2 == R2_NOP)
        return true;
    NoteDrawn();
    if (QPainter* page = PagePainter()) {
        // Paper takes no raster operations: every pen draws as a copy.
        page->save();
        page->setClipRegion(Visible());
        run(*page);
        page->restore();
        return true;
    }
    if (s.rop2 == R2_COPYPEN) {
        QPainter p(img);
        if (s.clip)
            p.setClipRegion(*s.clip);
        run(p);
        return true;
    }
    // Other raster operations: draw into a layer, then mix its pixels in.
    const int margin = pen.width() + 2;
    QRect area = bounds.normalized().adjusted(-margin, -margin, margin, margin) & img->rect();
    if (area.isEmpty())
        return true;
    RopLayer kept(area.size());
    if (kept.image.isNull())
        return true;
    QImage& layer = kept.image;
    layer.fill(0);
    {
        QPainter p(&layer);
        p.translate(-area.topLeft());
        run(p);
    }
    const qm::ui::Rop2Mixer mix(s.rop2);
    for (const QRect& r : Visible().intersected(area)) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img->scanLine(y));
            const auto* src = reinterpret_cast<const QRgb*>(layer.constScanLine(y - area.top()));
            for (int x = NextDrawn(src, r.left() - area.left(), r.right() + 1 - area.left()) + area.left();
                 x <= r.right(); x = NextDrawn(src, x + 1 - area.left(), r.right() + 1 - area.left()) + area.left()) {
                QRgb l = src[x - area.left()];
                if (qAlpha(l) != 255)
                    l = qUnpremultiply(l);
                line[x] = 0xFF000000u | mix(l & 0xFFFFFFu, line[x] & 0xFFFFFFu);
            }
        }
    }
    return true;
}

void CDC::Impl::FillDevice(const QRegion& area, const GdiObjectData* brush, bool opaqueHatch) const
{
    qm::ui::DibAccess section(SelectedBitmap(), true);
    QImage* img = Surface();
    if ((!img && !PagePainter()) || !brush || brush->brushStyle == BS_NULL)
        return;
    QRegion clip = Visible().intersected(area);
    if (clip.isEmpty())
        return;
    NoteDrawn();
    if (QPainter* page = PagePainter()) {
        page->save();
        page->setClipRegion(clip);
        page->setBrushOrigin(s.brushOrg.x, s.brushOrg.y);
        if (brush->brushStyle == BS_HATCHED && opaqueHatch)
            page->fillRect(clip.boundingRect(), ForSurface(*this, s.bk));
        page->fillRect(clip.boundingRect(), MakeBrush(brush));
        page->restore();
        return;
    }
    QPainter p(img);
    p.setClipRegion(clip);
    p.setBrushOrigin(s.brushOrg.x, s.brushOrg.y);
    if (brush->brushStyle == BS_HATCHED && opaqueHatch)
        p.fillRect(clip.boundingRect(), ForSurface(*this, s.bk));
    p.fillRect(clip.boundingRect(), MakeBrush(brush));
}

// ---- lines ----

namespace {

// Marks in the context's spans the pixels one shape may change: within
// the pen's reach of its outline (twice the pen's width covers round caps
// and joins and mitres up to Qt's limit), and its box when the brush
// fills it. While it lives, the painting marks nothing more.
class ShapeMark {
public:
    explicit ShapeMark(const CDC::Impl& impl) : m_impl(impl)
    {
        if (impl.spans == nullptr || impl.PagePainter() != nullptr)
            return;
        m_spans = impl.spans;
        m_reach = 2.0 * std::max(impl.MakePen().widthF(), 1.0) + 2.0;
        m_fills = impl.MakeBrush(impl.s.objects[kBrush].get()).style() != Qt::NoBrush;
        impl.shapeMarked = true;
    }
    ~ShapeMark()
    {
        if (m_spans != nullptr)
            m_impl.shapeMarked = false;
    }
    ShapeMark(const ShapeMark&) = delete;
    ShapeMark& operator=(const ShapeMark&) = delete;

    void Segment(QPointF a, QPointF b) const
    {
        if (m_spans != nullptr)
            m_spans->MarkSegment(a.x(), a.y(), b.x(), b.y(), m_reach);
    }
    void Outline(const QPolygonF& points, bool closed) const
    {
        if (m_spans == nullptr || points.isEmpty())
            return;
        for (qsizetype i = 1; i < points.size(); ++i)
            Segment(points[i - 1], points[i]);
        if (closed || points.size() == 1)
            Segment(points.last(), points.first());
        if (m_fills)
            Box(points.boundingRect());
    }
    void Box(const QRectF& box) const
    {
        if (m_spans != nullptr)
            m_spans->MarkRect(box.left() - 1.0, box.top() - 1.0, box.right() + 2.0, box.bottom() + 2.0);
    }
    // The ellipse inside box, as chords within two pixels of it.
    void Ellipse(const QRectF& box) const
    {
        if (m_spans == nullptr)
            return;
        const QPointF c = box.center();
        const double a = box.width() / 2.0;
        const double b = box.height() / 2.0;
        const double radius = std::max({a, b, 1.0});
        const double step = std::sqrt(16.0 / radius);
        const int chords = std::clamp(static_cast<int>(std::ceil(2.0 * std::numbers::pi / step)), 16, 1 << 16);
        QPolygonF points;
        points.reserve(chords);
        for (int i = 0; i < chords; ++i) {
            const double t = 2.0 * std::numbers::pi * i / chords;
            points << QPointF(c.x() + a * std::cos(t), c.y() + b * std::sin(t));
        }
        for (qsizetype i = 0; i < points.size(); ++i)
            m_spans->MarkSegment(points[i].x(), points[i].y(), points[(i + 1) % points.size()].x(),
                                 points[(i + 1) % points.size()].y(), m_reach + 2.5);
        if (m_fills)
            Box(box);
    }

private:
    const CDC::Impl& m_impl;
    CDrawnSpans* m_spans = nullptr;
    double m_reach = 0;
    bool m_fills = false;
};

}  // namespace

namespace {

// The inside of a shape a span sink is to fill with the brush before the
// pen strokes the outline (none: the shape is not filled).
struct SinkFill {
    QPainterPath inside;
    Qt::FillRule rule = Qt::WindingFill;
};

// Hands the shape whose outline is the centre line (device pixels) to the
// context's span sink instead of painting it, where the sink's runs are
// what the painting would set: a wide solid opaque pen copied onto a
// surface no one else has drawn on, with no clip region, and for a filled
// shape a solid opaque brush, the inside filled first. Qt strokes such a
// pen by filling the outline its path stroker makes, which the outline
// fill follows. Mitred joins are left to Qt: the painter's stroke of them
// is not the path stroker's, nor is its stroke of a single line with flat
// or square ends. The caller says which shapes Qt fills as their path.
bool SpanSinkTakes(const CDC::Impl& impl, const QPainterPath& centre, const SinkFill* fill, bool fillable)
{
    const bool segment = centre.elementCount() == 2 && centre.elementAt(1).isLineTo();
    if (impl.spanSink == nullptr || impl.drawn || impl.lent || impl.s.clip || impl.s.rop2 != R2_COPYPEN
        || impl.PagePainter() != nullptr)
        return false;
    const QImage* surface = impl.Surface();
    if (surface == nullptr || impl.SurfaceIsMono())
        return false;
    const QPen pen = impl.MakePen();
    if (pen.style() != Qt::SolidLine || pen.isCosmetic() || pen.widthF() <= 1 || pen.joinStyle() == Qt::MiterJoin
        || pen.joinStyle() == Qt::SvgMiterJoin || (segment && pen.capStyle() != Qt::RoundCap)
        || pen.color().alpha() != 255 || !impl.spanSink->Takes(pen.color().rgb()))
        return false;
    const QBrush brush = impl.MakeBrush(impl.s.objects[kBrush].get());
    const bool filled = brush.style() != Qt::NoBrush;
    if (filled
        && (!fillable || fill == nullptr || brush.style() != Qt::SolidPattern || brush.color().alpha() != 255
            || !impl.spanSink->Takes(brush.color().rgb())))
        return false;
    thread_local COutlineFill inside;
    thread_local COutlineFill stroke;
    if (filled && !inside.Prepare(fill->inside, fill->rule, surface->width(), surface->height()))
        return false;
    if (!stroke.Prepare(QPainterPathStroker(pen).createStroke(centre), Qt::WindingFill, surface->width(),
                        surface->height()))
        return false;
    if (filled) {
        impl.spanSink->BeginShape(brush.color().rgb());
        inside.Emit(*impl.spanSink);
    }
    impl.spanSink->BeginShape(pen.color().rgb());
    stroke.Emit(*impl.spanSink);
    return true;
}

QPainterPath CentreLine(const QPolygon& poly, bool closed)
{
    QPainterPath line;
    line.moveTo(poly.first());
    for (int i = 1; i < poly.size(); ++i)
        line.lineTo(poly.at(i));
    if (closed)
        line.lineTo(poly.first());
    return line;
}

}  // namespace

CPoint CDC::MoveTo(int x, int y)
{
    CPoint old(m_impl->s.position);
    m_impl->s.position = POINT{x, y};
    return old;
}

CPoint CDC::GetCurrentPosition() const
{
    return CPoint(m_impl->s.position);
}

BOOL CDC::LineTo(int x, int y)
{
    QPoint a = m_impl->ToDevice(m_impl->s.position.x, m_impl->s.position.y);
    QPoint b = m_impl->ToDevice(x, y);
    m_impl->s.position = POINT{x, y};
    // Qt's flat-capped line covers the pixels from the smaller coordinate up
    // to the larger one whichever way it runs, while GDI leaves out the end
    // point: a line running up or to the left moves one pixel on.
    if (b.x() < a.x()) {
        a.rx() += 1;
        b.rx() += 1;
    }
    if (b.y() < a.y()) {
        a.ry() += 1;
        b.ry() += 1;
    }
    if (m_impl->spanSink != nullptr) {
        QPainterPath line;
        line.moveTo(a);
        line.lineTo(b);
        if (SpanSinkTakes(*m_impl, line, nullptr, false))
            return TRUE;
    }
    const ShapeMark mark(*m_impl);
    mark.Segment(a, b);
    return m_impl->Paint(QRect(a, b).normalized(), [&](QPainter& p) { p.drawLine(a, b); });
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << m_impl->ToDevice(points[i].x, points[i].y);
    if (m_impl->spanSink != nullptr && SpanSinkTakes(*m_impl, CentreLine(poly, false), nullptr, false))
        return TRUE;
    const ShapeMark mark(*m_impl);
    mark.Outline(QPolygonF(poly), false);
    return m_impl->Paint(poly.boundingRect(), [&](QPainter& p) {
        if (StrokesBalanced(p, poly))
            StrokeBalanced(p, poly, false);
        else
            p.drawPolyline(poly);
    });
}

BOOL CDC::PolylineTo(const POINT* points, int count)
{
    if (!points || count < 1)
        return FALSE;
    std::vector<POINT> all{m_impl->s.position};
    all.insert(all.end(), points, points + count);
    m_impl->s.position = points[count - 1];
    return Polyline(all.data(), static_cast<int>(all.size()));
}

BOOL CDC::PolyPolyline(const POINT* points, const DWORD* counts, int polylines)
{
    if (!points || !counts)
        return FALSE;
    for (int i = 0; i < polylines; ++i) {
        Polyline(points, static_cast<int>(counts[i]));
        points += counts[i];
    }
    return TRUE;
}

// ---- shapes ----

namespace {

// The rectangle QPainter outlines so that GDI's right and bottom edges are left out.
QRect OutlineRect(const QRect& device)
{
    return QRect(device.x(), device.y(), device.width() - 1, device.height() - 1);
}

}  // namespace

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << m_impl->ToDevice(points[i].x, points[i].y);
    Qt::FillRule rule = m_impl->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    if (m_impl->spanSink != nullptr) {
        // Qt fills a polygon as its path.
        SinkFill inside{QPainterPath(), rule};
        inside.inside.addPolygon(QPolygonF(poly));
        inside.inside.closeSubpath();
        if (SpanSinkTakes(*m_impl, CentreLine(poly, true), &inside, true))
            return TRUE;
    }
    const ShapeMark mark(*m_impl);
    mark.Outline(QPolygonF(poly), true);
    return m_impl->Paint(poly.boundingRect(), [&](QPainter& p) {
        if (!StrokesBalanced(p, poly)) {
            p.drawPolygon(poly, rule);
            return;
        }
        // Qt fills the inside, then strokes the outline over it.
        const QPen pen = p.pen();
        p.setPen(Qt::NoPen);
        p.drawPolygon(poly, rule);
        p.setPen(pen);
        StrokeBalanced(p, poly, true);
    });
}

BOOL CDC::PolyPolygon(const POINT* points, const INT* counts, int polygons)
{
    if (!points || !counts)
        return FALSE;
    QPainterPath path;
    path.setFillRule(m_impl->s.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    for (int i = 0; i < polygons; ++i) {
        QPolygonF poly;
        for (int k = 0; k < counts[i]; ++k)
            poly << QPointF(m_impl->ToDevice(points[k].x, points[k].y));
        if (!poly.isEmpty())
            poly << poly.first();
        path.addPolygon(poly);
        points += counts[i];
    }
    return m_impl->Paint(path.boundingRect().toAlignedRect(), [&](QPainter& p) { p.drawPath(path); });
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom)
{
    QRect r = m_impl->DeviceRect(left, top, right, bottom);
    if (r.width() <= 0 || r.height() <= 0)
        return TRUE;
    if (m_impl->spanSink != nullptr) {
        // Qt fills and strokes a rectangle as its path.
        SinkFill inside;
        inside.inside.addRect(QRectF(OutlineRect(r)));
        if (SpanSinkTakes(*m_impl, inside.inside, &inside, true))
            return TRUE;
    }
    const ShapeMark mark(*m_impl);
    mark.Outline(QPolygonF(QRectF(OutlineRect(r))), true);
    return m_impl->Paint(r, [&](QPainter& p) { p.drawRect(OutlineRect(r)); });
}

BOOL CDC::Rectangle(LPCRECT rect)
{
    return rect && Rectangle(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CDC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    QRect r = m_impl->DeviceRect(left, top, right, bottom);
    if (r.width() <= 0 || r.height() <= 0)
        return TRUE;
    double rx = std::abs(ellipseWidth * m_impl->ScaleX()) / 2.0;
    double ry = std::abs(ellipseHeight * m_impl->ScaleY()) / 2.0;
    return m_impl->Paint(r, [&](QPainter& p) { p.drawRoundedRect(OutlineRect(r), rx, ry, Qt::AbsoluteSize); });
}

BOOL CDC::RoundRect(LPCRECT rect, POINT ellipse)
{
    return rect && RoundRect(rect->left, rect->top, rect->right, rect->bottom, ellipse.x, ellipse.y);
}

BOOL CDC::Ellipse(int left, int top, int right, int bottom)
{
    QRect r = m_impl->DeviceRect(left, top, right, bottom);
    if (r.width() <= 0 || r.height() <= 0)
        return TRUE;
    if (m_impl->spanSink != nullptr) {
        QPainterPath ellipse;
        ellipse.addEllipse(QRectF(OutlineRect(r)));
        // Qt fills an ellipse by a way of its own, not as its path.
        if (SpanSinkTakes(*m_impl, ellipse, nullptr, false))
            return TRUE;
    }
    const ShapeMark mark(*m_impl);
    mark.Ellipse(QRectF(OutlineRect(r)));
    return m_impl->Paint(r, [&](QPainter& p) { p.drawEllipse(OutlineRect(r)); });
}

BOOL CDC::Ellipse(LPCRECT rect)
{
    return rect && Ellipse(rect->left, rect->top, rect->right, rect->bottom);
}

namespace {

// Angles (degrees, counter-clockwise as seen) of the radials through two points.
void ArcAngles(const QRect& box, QPoint start, QPoint end, double& startDeg, double& spanDeg)
{
    QPointF c = QRectF(box).center();
    auto angle = [&](QPoint p) { return std::atan2(-(p.y() - c.y()), p.x() - c.x()) * 180.0 / std::numbers::pi; };
    startDeg = angle(start);
    spanDeg = angle(end) - startDeg;
    while (spanDeg <= 0)
        spanDeg += 360.0;
}

}  // namespace

BOOL CDC::Arc(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    QRect r = m_impl->DeviceRect(left, top, right, bottom);
    double a, span;
    ArcAngles(r, m_impl->ToDevice(x3, y3), m_impl->ToDevice(x4, y4), a, span);
    return m_impl->Paint(r, [&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.drawArc(OutlineRect(r), static_cast<int>(a * 16), static_cast<int>(span * 16));
    });
}

BOOL CDC::Pie(int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    QRect r = m_impl->DeviceRect(left, top, right, bottom);
    double a, span;
    ArcAngles(r, m_impl->ToDevice(x3, y3), m_impl->ToDevice(x4, y4), a, span);
    return m_impl->Paint(r, [&](QPainter& p) {
        p.drawPie(OutlineRect(r), static_cast<int>(a * 16), static_cast<int>(span * 16));
    });
}

// ---- rectangles with brushes ----

void CDC::FillRect(LPCRECT rect, CBrush* brush)
{
    if (!rect || !brush || !brush->Data())
        return;
    QRect r = m_impl->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    m_impl->FillDevice(QRegion(r), brush->Data().get(), m_impl->s.bkMode == OPAQUE);
}

void CDC::FrameRect(LPCRECT rect, CBrush* brush)
{
    if (!rect || !brush || !brush->Data())
        return;
    QRect r = m_impl->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    int bx = std::max(1, static_cast<int>(std::lround(std::abs(m_impl->ScaleX()))));
    int by = std::max(1, static_cast<int>(std::lround(std::abs(m_impl->ScaleY()))));
    QRegion frame = QRegion(r).subtracted(QRegion(r.adjusted(bx, by, -bx, -by)));
    m_impl->FillDevice(frame, brush->Data().get(), m_impl->s.bkMode == OPAQUE);
}

void CDC::InvertRect(LPCRECT rect)
{
    if (!rect)
        return;
    m_impl->Blend(m_impl->DeviceRect(rect->left, rect->top, rect->right, rect->bottom), nullptr, nullptr, DSTINVERT);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF color)
{
    if (!rect)
        return;
    SetBkColor(color);
    QRect r = m_impl->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    QColor c = ForSurface(*m_impl, color);
    m_impl->PaintDirect([&](QPainter& p) { p.fillRect(r, c); });
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF color)
{
    RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, color);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight)
{
    if (rect)
        Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight)
{
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx, y, -1, cy, bottomRight);
    FillSolidRect(x, y + cy, cx, -1, bottomRight);
}

void CDC::DrawFocusRect(LPCRECT rect)
{
    qm::ui::DibAccess section(m_impl->SelectedBitmap(), true);
    QImage* img = m_impl->Surface();
    if (!rect || !img)
        return;
    QRect r = m_impl->DeviceRect(rect->left, rect->top, rect->right, rect->bottom);
    if (r.isEmpty())
        return;
    // A dotted frame drawn by inverting every other pixel, so a second call removes it.
    QRegion visible = m_impl->Visible();
    m_impl->NoteDrawn();
    auto flip = [&](int x, int y) {
        if (visible.contains(QPoint(x, y)))
            img->setPixel(x, y, img->pixel(x, y) ^ 0x00FFFFFFu);
    };
    for (int x = r.left(); x <= r.right(); x += 2) {
        flip(x, r.top());
        if (r.bottom() != r.top())
            flip(x, r.bottom());
    }
    for (int y = r.top() + 2; y < r.bottom(); y += 2) {
        flip(r.left(), y);
        if (r.right() != r.left())
            flip(r.right(), y);
    }
}

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    if (!region || !region->Data() || !brush || !brush->Data())
        return FALSE;
    m_impl->FillDevice(region->Data()->region, brush->Data().get(), m_impl->s.bkMode == OPAQUE);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* region)
{
    if (!region || !region->Data())
        return FALSE;
    m_impl->FillDevice(region->Data()->region, m_impl->s.objects[kBrush].get(), m_impl->s.bkMode == OPAQUE);
    return TRUE;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    if (!region || !region->Data() || !brush || !brush->Data() || width <= 0 || height <= 0)
        return FALSE;
    const QRegion& all = region->Data()->region;
    QRegion inner = all.intersected(all.translated(width, 0))
                        .intersected(all.translated(-width, 0))
                        .intersected(all.translated(0, height))
                        .intersected(all.translated(0, -height));
    m_impl->FillDevice(all.subtracted(inner), brush->Data().get(), m_impl->s.bkMode == OPAQUE);
    return TRUE;
}
