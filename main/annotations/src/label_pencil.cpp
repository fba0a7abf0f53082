/*
 * Records a freehand stroke and handles its storage, geometry and drawing. Points are kept as
 * offsets from the record's origin, with a separate scale factor per axis, and GetViewPoints
 * combines these into the coordinates used for both bounds and drawing. Button-down sets the
 * origin, moves append points, and button-up shifts the origin to the stroke's top-left corner.
 * Records consist of a fixed header followed by the points, and new strokes take their style from
 * defaults shared by the class.
 */
#include "annotations/label_pencil.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "annotations/label_pen.h"
#include "annotations/label_properties.h"
#include "imaging/image.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_brush.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/wnd.h"

namespace {

// Offset of the point data within a stored record; reading and writing both rely on it.
constexpr int kLabelPencilHeader = sizeof(LabelCommonRecord) + sizeof(LabelPencilRecord);

int LabelPencilClampInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

}  // namespace

LabelCommonRecord& CLabelPencil::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindPencil);
    return defaults;
}

LabelPencilRecord& CLabelPencil::DefaultType()
{
    static LabelPencilRecord defaults{kLabelPencilSignature, kLabelRecordVersion, 1, 0, 0, 0, 1.0, 1.0, 0, {}, 0};
    return defaults;
}

BOOL CLabelPencil::LoadClassDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, DefaultCommon()))
        return FALSE;
    LabelPencilRecord read;
    if (!ReadFully(fd, &read, sizeof read))
        return FALSE;
    // Just the style fields are taken over; the count and scale factors in the file describe a
    // particular stroke and are ignored.
    DefaultType().hollow = read.hollow;
    DefaultType().fillColor = read.fillColor;
    DefaultType().closed = read.closed;
    return TRUE;
}

BOOL CLabelPencil::SaveClassDefaults(int fd)
{
    return WriteLabelDefaultsRecord(fd, DefaultCommon()) && WriteFully(fd, &DefaultType(), sizeof(LabelPencilRecord));
}

CLabelPencil::CLabelPencil() : CLabelObject(kLabelKindPencil)
{
    // The count starts at zero and the factors at 1.0 whatever the defaults hold, since
    // CopyToDefaults stores those fields from an existing stroke too.
    m_type = LabelPencilRecord{kLabelPencilSignature, kLabelRecordVersion, DefaultType().hollow,
                               DefaultType().fillColor, DefaultType().closed, 0, 1.0, 1.0, 0, {}, 0};
    InitFromDefaults(kLabelKindPencil, DefaultCommon());
}

int64_t CLabelPencil::RecordBytesFor(uint64_t count, int64_t available)
{
    return CLabelPointList::RecordBytesFor(kLabelPencilHeader, count, available);
}

// Returns null, leaving size unchanged, when the record would exceed the int range or memory runs
// out.
LabelRecordBuffer CLabelPencil::GetRecord(int& size) const
{
    const uint64_t n = m_points.Size();
    const uint64_t total = kLabelPencilHeader + m_points.StoredBytes();
    if (total > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return nullptr;
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[total]);
    if (!buffer)
        return nullptr;
    LabelPencilRecord type = m_type;
    // SetRecord keeps these fields as it read them, so they are cleared in a copy to stop old
    // padding or pointer values from reaching the output.
    type.alignment1 = 0;
    std::memset(type.pointArrays, 0, sizeof type.pointArrays);
    type.alignment2 = 0;
    type.count = static_cast<uint32_t>(n);
    BYTE* out = buffer.get();
    std::memcpy(out, &m_record, sizeof m_record);
    std::memcpy(out + sizeof m_record, &type, sizeof type);
    m_points.Store(out + kLabelPencilHeader);
    size = static_cast<int>(total);
    return buffer;
}

// Returns the number of bytes the record occupies, or -1 if it is rejected. The header and total
// length are checked before m_type or the points change, so a record refused there leaves them as
// they were.
int CLabelPencil::SetRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < kLabelPencilHeader)
        return -1;
    LabelPencilRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    if (type.signature != kLabelPencilSignature || type.version != kLabelRecordVersion)
        return -1;
    // The stored count comes from the input, so it is measured against the available size before
    // Load reads that many points.
    const int64_t total = RecordBytesFor(type.count, size);
    if (total < 0)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    m_type = type;
    if (!m_points.Load(data + kLabelPencilHeader, type.count))
        m_type.count = 0;
    UpdateHandles();
    return static_cast<int>(total);
}

CLabelObject* CLabelPencil::Clone() const
{
    auto* copy = new (std::nothrow) CLabelPencil;
    if (copy == nullptr)
        return nullptr;
    copy->m_record = m_record;
    copy->m_type = m_type;
    copy->m_points = m_points;
    copy->UpdateHandles();
    return copy;
}

BOOL CLabelPencil::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelPencil::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

// Stores the point relative to the current origin: x 130 with origin 100 becomes 30. The
// subtraction is done in 64 bits because the difference of two ints can overflow.
BOOL CLabelPencil::AddPoint(int x, int y)
{
    if (!m_points.Append(static_cast<int32_t>(int64_t(x) - m_record.x), static_cast<int32_t>(int64_t(y) - m_record.y)))
        return FALSE;
    m_type.count = static_cast<uint32_t>(m_points.Size());
    return TRUE;
}

// Moves the origin to the smallest offsets and shifts the points back by the same amount, so at
// factor 1 nothing moves on screen. Origin 100 with smallest offset -20 becomes origin 80 with
// smallest offset 0.
void CLabelPencil::NormalizeOrigin()
{
    if (m_points.IsEmpty())
        return;
    // The minima are read once up front, because the loop below changes the values they are
    // computed from.
    const int32_t minX = m_points.MinX();
    const int32_t minY = m_points.MinY();
    m_record.x += minX;
    m_record.y += minY;
    m_points.ForEach([minX, minY](int32_t& dx, int32_t& dy) {
        dx -= minX;
        dy -= minY;
    });
    UpdateHandles();
}

// Applies the axis factor to the offset first, then adds origin and shift, then scales the sum.
// Offset 10, factor 1.5, origin 100, no shift and scale 2 give 230. A return of 0 means no points
// or a failed allocation, and callers treat both as nothing to draw.
int CLabelPencil::GetViewPoints(std::vector<POINT>& points, int dx, int dy, double scale) const
{
    points.clear();
    const size_t n = m_points.Size();
    if (n == 0)
        return 0;
    try {
        points.resize(n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        points[i].x = LabelPencilClampInt(scale * (m_type.sx * m_points.X(i) + double(m_record.x) + dx));
        points[i].y = LabelPencilClampInt(scale * (m_type.sy * m_points.Y(i) + double(m_record.y) + dy));
    }
    return static_cast<int>(n);
}

// Shifts points that are already zoomed, so dx and dy are in device units, unlike the shift in
// GetViewPoints, which is scaled.
int CLabelPencil::OffsetPoints(std::vector<POINT>& points, int dx, int dy) const
{
    for (POINT& p : points) {
        // Drawn points stay within the device limit.
        p.x = static_cast<int>(std::clamp<int64_t>(int64_t(p.x) + dx, -kLabelDeviceLimit, kLabelDeviceLimit));
        p.y = static_cast<int>(std::clamp<int64_t>(int64_t(p.y) + dy, -kLabelDeviceLimit, kLabelDeviceLimit));
    }
    return static_cast<int>(points.size());
}

CRect CLabelPencil::GetBounds() const
{
    std::vector<POINT> points;
    // Scale 1.0 without a shift gives the bounds in the record's own coordinates; a stroke without
    // points yields an empty rectangle at its origin.
    if (GetViewPoints(points, 0, 0, 1.0) == 0)
        return CRect(m_record.x, m_record.y, m_record.x, m_record.y);
    CRect bounds(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const POINT& p : points)
        ExtendRect(bounds, p.x, p.y);
    return bounds;
}

// Rewrites the origin and offsets themselves and leaves the axis factors alone. Negative factors
// are ignored.
void CLabelPencil::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = LabelPencilClampInt(sx * m_record.x);
    m_record.y = LabelPencilClampInt(sy * m_record.y);
    // Pen width follows the horizontal factor only and is rounded, whereas coordinates are
    // truncated: at 1.5 a width of 3 becomes 5, but an offset of 7 becomes 10.
    m_record.penSize = static_cast<uint32_t>(std::round(sx * m_record.penSize));
    m_points.ForEach([sx, sy](int32_t& dx, int32_t& dy) {
        dx = LabelPencilClampInt(dx * sx);
        dy = LabelPencilClampInt(dy * sy);
    });
    UpdateHandles();
}

// Changes only the factors and the origin, never the recorded offsets, so repeated drags do not
// pile up rounding errors. Offsets spanning 0 to 50 in a box dragged to width 100 give a factor of
// 2.
void CLabelPencil::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    if (m_points.IsEmpty())
        return;
    const CRect b = DragCorner(GetBounds(), handle, x, y);
    const int32_t minX = m_points.MinX();
    const int32_t maxX = m_points.MaxX();
    const int32_t minY = m_points.MinY();
    const int32_t maxY = m_points.MaxY();
    // The recorded points start at the origin (NormalizeOrigin), so the
    // factors follow from the extents. An axis whose points all share one
    // value keeps its factor.
    if (maxX != minX)
        m_type.sx = double(b.right - b.left) / double(int64_t(maxX) - minX);
    if (maxY != minY)
        m_type.sy = double(b.bottom - b.top) / double(int64_t(maxY) - minY);
    // Subtracting the scaled minimum puts the leftmost point on the box edge even when the
    // smallest offset is not zero, as can happen after a flip or rotation.
    m_record.x = static_cast<int>(b.left - std::trunc(m_type.sx * minX));
    m_record.y = static_cast<int>(b.top - std::trunc(m_type.sy * minY));
    UpdateHandles();
}

void CLabelPencil::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    const CPoint origin = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    m_points.ForEach([&](int32_t& dx, int32_t& dy) {
        // The lambda needs the old origin to rebuild absolute positions, so m_record is updated
        // only after the loop.
        const CPoint p = FlipPoint(image, horizontal, CPoint(m_record.x + dx, m_record.y + dy));
        dx = p.x - origin.x;
        dy = p.y - origin.y;
    });
    m_record.x = origin.x;
    m_record.y = origin.y;
    UpdateHandles();
}

void CLabelPencil::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    // Follows the same order as Flip: transform the origin, re-express the points against it, then
    // store it.
    const CPoint origin = RotatePoint(source, rotated, degrees, CPoint(m_record.x, m_record.y));
    m_points.ForEach([&](int32_t& dx, int32_t& dy) {
        const CPoint p = RotatePoint(source, rotated, degrees, CPoint(m_record.x + dx, m_record.y + dy));
        dx = p.x - origin.x;
        dy = p.y - origin.y;
    });
    m_record.x = origin.x;
    m_record.y = origin.y;
    UpdateHandles();
}

BOOL CLabelPencil::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    m_creating = TRUE;
    if (view != nullptr)
        view->SetCapture();
    // The origin must be set before AddPoint, which makes the first offset (0, 0).
    m_record.x = x;
    m_record.y = y;
    return AddPoint(x, y);
}

BOOL CLabelPencil::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    // Tracking is drawn both before and after the new point is added; with a single point so far,
    // the first call draws nothing.
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
    AddPoint(x, y);
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
    return TRUE;
}

BOOL CLabelPencil::OnLButtonUp(CWnd*, UINT, int x, int y)
{
    m_creating = FALSE;
    ReleaseCapture();
    AddPoint(x, y);
    // Runs after the final point is added, because that point may still extend the stroke to the
    // left or upwards.
    NormalizeOrigin();
    return TRUE;
}

BOOL CLabelPencil::ShowProperties(const COIPImage* image)
{
    return RunPencilProperties(*this, image);
}

BOOL CLabelPencil::HitTest(CPoint point, uint32_t* handle)
{
    return HitTestBox(point, handle);
}

// Polygon joins the last point to the first and fills the interior with the selected brush;
// Polyline does neither.
void CLabelPencil::DrawPoints(CDC* dc, const std::vector<POINT>& points) const
{
    if (m_type.closed != 0)
        dc->Polygon(points.data(), static_cast<int>(points.size()));
    else
        dc->Polyline(points.data(), static_cast<int>(points.size()));
}

void CLabelPencil::Draw(CDC* dc, int dx, int dy, double zoom)
{
    if (m_points.Size() < 2)
        return;
    CLabelSchemePen pen(dc, m_record, zoom, m_type.hollow != 0, m_type.fillColor);
    // An unknown scheme or null context ends here; on the later returns the pen's destructor
    // restores the context.
    if (!pen.Draws())
        return;
    std::vector<POINT> points;
    if (GetViewPoints(points, 0, 0, zoom) == 0)
        return;
    OffsetPoints(points, dx, dy);
    DrawPoints(dc, points);
}

void CLabelPencil::DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr || m_points.Size() < 2)
        return;
    std::vector<POINT> points;
    if (GetViewPoints(points, 0, 0, zoom) == 0)
        return;
    OffsetPoints(points, dx, dy);
    if (m_creating) {
        // While recording the stroke stays drawn in its own colours.
        LabelCommonRecord shown = m_record;
        // The scheme is overridden in a local copy, so the stored record keeps its own.
        shown.colorScheme = kLabelSchemeColor;
        CLabelSchemePen pen(dc, shown, zoom, m_type.hollow != 0, m_type.fillColor);
        if (view != nullptr) {
            CRect client;
            view->GetClientRect(&client);
            dc->IntersectClipRect(&client);
        }
        DrawPoints(dc, points);
        return;
    }
    // Inverting pixels means that drawing the same outline a second time restores them. The null
    // brush keeps the interior of a closed stroke from being inverted as well.
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    DrawPoints(dc, points);
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}

void CLabelPencil::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
}
