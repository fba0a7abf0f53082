/*
 * Implements regions on top of QRegion, translating between GDI rectangles, which exclude their
 * right and bottom edges, and QRect, which includes its last pixel. The Create methods install new
 * data through SetData, while combining, moving and resetting change the existing data in place,
 * so the handle stays the same and everyone sharing it sees the change. Methods that return an int
 * report the resulting region type, or RGN_ERROR.
 */
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>

#include "gdi_object_data.h"
#include "platform/ui/gdi_region.h"

using qm::ui::GdiKind;
using qm::ui::GdiObjectData;

namespace {

// Accepts corners in either order. For 10 and 30 the point constructor gives a width of 21, since
// both ends count; taking off 1 leaves 20, the pixels 10 to 29. Equal edges give an empty box.
QRect Box(int left, int top, int right, int bottom)
{
    QRect r(QPoint(std::min(left, right), std::min(top, bottom)), QPoint(std::max(left, right), std::max(top, bottom)));
    return QRect(r.left(), r.top(), r.width() - 1, r.height() - 1);  // right and bottom excluded
}

int TypeOf(const QRegion& region)
{
    if (region.isEmpty())
        return NULLREGION;
    return region.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

namespace qm::ui {
int RegionType(const QRegion& region)
{
    return TypeOf(region);
}
}  // namespace qm::ui

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    auto d = std::make_shared<GdiObjectData>(GdiKind::Region);
    d->region = QRegion(Box(left, top, right, bottom));
    SetData(std::move(d));
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT rect)
{
    return rect && CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    QRect box = Box(left, top, right, bottom);
    QPainterPath path;
    // GDI passes the full width and height of the corner ellipse, Qt wants radii, hence the
    // halves.
    path.addRoundedRect(QRectF(box.left(), box.top(), box.width(), box.height()), ellipseWidth / 2.0,
                        ellipseHeight / 2.0);
    auto d = std::make_shared<GdiObjectData>(GdiKind::Region);
    // The curve is flattened and rounded to whole pixels, because QRegion takes an integer
    // polygon.
    d->region = QRegion(path.toFillPolygon().toPolygon());
    SetData(std::move(d));
    return TRUE;
}

BOOL CRgn::CreateEllipticRgn(int left, int top, int right, int bottom)
{
    QRect box = Box(left, top, right, bottom);
    auto d = std::make_shared<GdiObjectData>(GdiKind::Region);
    d->region = QRegion(box, QRegion::Ellipse);
    SetData(std::move(d));
    return TRUE;
}

BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT rect)
{
    return rect && CreateEllipticRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 2)
        return FALSE;
    QPolygon polygon;
    for (int i = 0; i < count; ++i)
        polygon << QPoint(points[i].x, points[i].y);
    auto d = std::make_shared<GdiObjectData>(GdiKind::Region);
    // Any mode other than WINDING is treated as alternate filling.
    d->region = QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    SetData(std::move(d));
    return TRUE;
}

int CRgn::CombineRgn(const CRgn* src1, const CRgn* src2, int mode)
{
    const auto& d = Data();
    // The target must already have data, as GDI needs an existing region to write to. The second
    // source may be missing only for RGN_COPY.
    if (!d || !src1 || !src1->Data() || (mode != RGN_COPY && (!src2 || !src2->Data())))
        return RGN_ERROR;
    // May refer to the target's own region; that works because each operation builds a new region
    // before it is assigned.
    const QRegion& a = src1->Data()->region;
    switch (mode) {
    case RGN_AND: d->region = a.intersected(src2->Data()->region); break;
    case RGN_OR: d->region = a.united(src2->Data()->region); break;
    case RGN_XOR: d->region = a.xored(src2->Data()->region); break;
    case RGN_DIFF: d->region = a.subtracted(src2->Data()->region); break;
    case RGN_COPY: d->region = a; break;
    default: return RGN_ERROR;
    }
    return TypeOf(d->region);
}

int CRgn::CopyRgn(const CRgn* src)
{
    return CombineRgn(src, nullptr, RGN_COPY);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    // Only a region without data needs a new object; otherwise the handle is kept.
    if (!Data())
        CreateRectRgn(left, top, right, bottom);
    else
        Data()->region = QRegion(Box(left, top, right, bottom));
}

void CRgn::SetRectRgn(LPCRECT rect)
{
    if (rect)
        SetRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return Data() && Data()->region.contains(QPoint(x, y));
}

BOOL CRgn::PtInRegion(POINT point) const
{
    return PtInRegion(point.x, point.y);
}

BOOL CRgn::RectInRegion(LPCRECT rect) const
{
    return rect && Data() && Data()->region.intersects(Box(rect->left, rect->top, rect->right, rect->bottom));
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    // Two regions without data do not count as equal.
    return other && Data() && other->Data() && Data()->region == other->Data()->region;
}

int CRgn::OffsetRgn(int dx, int dy)
{
    if (!Data())
        return RGN_ERROR;
    Data()->region.translate(dx, dy);
    return TypeOf(Data()->region);
}

int CRgn::OffsetRgn(POINT offset)
{
    return OffsetRgn(offset.x, offset.y);
}

int CRgn::GetRgnBox(LPRECT rect) const
{
    if (!Data() || !rect)
        return RGN_ERROR;
    // QRect's right and bottom are the last pixels inside, so 1 is added below: pixels 10 to 29
    // are reported as 10 and 30.
    QRect b = Data()->region.boundingRect();
    if (Data()->region.isEmpty())
        *rect = RECT{0, 0, 0, 0};
    else
        *rect = RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return TypeOf(Data()->region);
}

CRgn* CRgn::FromHandle(HRGN handle)
{
    return dynamic_cast<CRgn*>(CGdiObject::FromHandle(handle));
}
