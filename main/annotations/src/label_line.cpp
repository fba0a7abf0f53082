/*
 * Models a straight line as a start point in m_record plus a displacement in m_type, so moving the
 * start carries the end along. A press fixes the start, pointer moves update the displacement, and
 * the release decides whether anything was drawn. UpdateHandles turns the geometry into the handle
 * rectangles that hit testing and handle drawing read. GetRecord and SetRecord pass the same two
 * structures through bytes, while class-wide defaults seed each new line.
 */
#include <algorithm>
#include "annotations/label_line.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "annotations/label_pen.h"
#include "annotations/label_properties.h"
#include "imaging/image.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

// Built on first use and returned by reference, so LoadClassDefaults and CopyToDefaults change the
// one record that the constructor reads.
LabelCommonRecord& CLabelLine::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindLine);
    return defaults;
}

LabelLineRecord& CLabelLine::DefaultType()
{
    static LabelLineRecord defaults{0, kLabelRecordVersion, 0, 0};
    return defaults;
}

// The line record is read only to move fd past it, which keeps the file position right for
// whatever follows. The order, common part first, has to match SaveClassDefaults.
BOOL CLabelLine::LoadClassDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, DefaultCommon()))
        return FALSE;
    LabelLineRecord discarded;
    return ReadFully(fd, &discarded, sizeof discarded);
}

BOOL CLabelLine::SaveClassDefaults(int fd)
{
    return WriteLabelDefaultsRecord(fd, DefaultCommon()) && WriteFully(fd, &DefaultType(), sizeof(LabelLineRecord));
}

CLabelLine::CLabelLine() : CLabelObject(kLabelKindLine)
{
    m_type = LabelLineRecord{kLabelLineSignature, kLabelRecordVersion, 0, 0};
    InitFromDefaults(kLabelKindLine, DefaultCommon());
}

// The buffer holds the common record followed directly by the line record, the layout SetRecord
// expects. On a failed allocation it returns null and leaves size untouched.
LabelRecordBuffer CLabelLine::GetRecord(int& size) const
{
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[sizeof(LabelCommonRecord) + sizeof(LabelLineRecord)]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    size = sizeof(LabelCommonRecord) + sizeof(LabelLineRecord);
    return buffer;
}

int CLabelLine::SetRecord(const BYTE* data, int size)
{
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelLineRecord);
    if (data == nullptr || size < kTotal)
        return -1;
    LabelLineRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    // The line part is checked before SetCommonRecord runs, so a record of another kind or version
    // is refused while this label is still unchanged.
    if (type.signature != kLabelLineSignature || type.version != kLabelRecordVersion)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    m_type.dx = type.dx;
    m_type.dy = type.dy;
    UpdateHandles();
    return kTotal;
}

CLabelObject* CLabelLine::Clone() const
{
    auto* copy = new (std::nothrow) CLabelLine;
    if (copy == nullptr)
        return nullptr;
    // Only the two records are copied; m_selected stays as the constructor left it, and the
    // handles are rebuilt to suit the copy.
    copy->m_record = m_record;
    copy->m_type = m_type;
    copy->UpdateHandles();
    return copy;
}

BOOL CLabelLine::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelLine::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

CPoint CLabelLine::GetEndPoint() const
{
    return CPoint(static_cast<int>(int64_t(m_record.x) + m_type.dx), static_cast<int>(int64_t(m_record.y) + m_type.dy));
}

CPoint CLabelLine::GetMidPoint() const
{
    const CPoint end = GetEndPoint();
    const double x = m_record.x + 0.5 * (double(end.x) - m_record.x);
    const double y = m_record.y + 0.5 * (double(end.y) - m_record.y);
    // Adding 0.5 before truncating takes a half up for positive coordinates: ends at 10 and 15
    // give 12.5, then 13.
    return CPoint(static_cast<int>(std::trunc(x + 0.5)), static_cast<int>(std::trunc(y + 0.5)));
}

int CLabelLine::GetEndPoints(CPoint& start, CPoint& end) const
{
    start = CPoint(m_record.x, m_record.y);
    end = GetEndPoint();
    return 1;
}

void CLabelLine::SetPoints(int x1, int y1, int x2, int y2)
{
    m_record.x = x1;
    m_record.y = y1;
    UpdateHandles();
    m_type.dx = x2 - x1;
    m_type.dy = y2 - y1;
}

void CLabelLine::UpdateHandles()
{
    ClearHandles();
    if (!m_selected)
        return;
    const CPoint end = GetEndPoint();
    m_handles[0] = HandleAround(m_record.x, m_record.y);
    m_handles[1] = HandleAround(end.x, end.y);
}

void CLabelLine::TrackEndPoint(int x, int y)
{
    const int sx = m_record.x;
    const int sy = m_record.y;
    int ex = x;
    int ey = y;
    const int64_t ax = std::llabs(int64_t(x) - sx);
    const int64_t ay = std::llabs(int64_t(y) - sy);
    // Shift locks the line to level or upright, whichever axis the pointer has moved further
    // along, with a tie going upright. From (10,10) to (40,25) the distances are 30 and 15, so the
    // end becomes (40,10). A negative result of GetKeyState means the key is down.
    if (GetKeyState(VK_SHIFT) < 0) {
        if (ay >= ax)
            ex = sx;
        else
            ey = sy;
    } else if (GetKeyState(VK_CONTROL) < 0) {
        // Ctrl holds the line at 45 degrees by giving both axes the larger distance, each with the
        // pointer's own sign: the same drag to (40,25) ends at (40,40).
        const int64_t m = std::max(ax, ay);
        ex = static_cast<int>(sx + (x < sx ? -m : m));
        ey = static_cast<int>(sy + (y < sy ? -m : m));
    }
    m_type.dx = ex - sx;
    m_type.dy = ey - sy;
}

// Start and displacement are truncated separately: x=3 and dx=3 at 0.5 become 1 and 1, putting the
// end at 2. The pen width follows sx alone, and a negative factor changes nothing.
void CLabelLine::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = static_cast<int>(std::trunc(m_record.x * sx));
    m_record.y = static_cast<int>(std::trunc(m_record.y * sy));
    m_type.dx = static_cast<int>(std::trunc(m_type.dx * sx));
    m_type.dy = static_cast<int>(std::trunc(m_type.dy * sy));
    m_record.penSize = static_cast<uint32_t>(std::trunc(static_cast<double>(m_record.penSize) * sx + 0.5));
    UpdateHandles();
}

void CLabelLine::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    // Only one handle needs serving, because HitTest swaps the ends when the start is grabbed and
    // then reports this same handle.
    if (handle == kLabelHandleTopRight)
        TrackEndPoint(x, y);
    UpdateHandles();
}

void CLabelLine::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    const CPoint start = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    // Both points are worked out before m_record changes, since GetEndPoint adds the displacement
    // to the current start.
    const CPoint end = FlipPoint(image, horizontal, GetEndPoint());
    m_record.x = start.x;
    m_record.y = start.y;
    m_type.dx = end.x - start.x;
    m_type.dy = end.y - start.y;
    UpdateHandles();
}

void CLabelLine::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    const CPoint start = RotatePoint(source, rotated, degrees, CPoint(m_record.x, m_record.y));
    const CPoint end = RotatePoint(source, rotated, degrees, GetEndPoint());
    m_record.x = start.x;
    m_record.y = start.y;
    m_type.dx = end.x - start.x;
    m_type.dy = end.y - start.y;
    UpdateHandles();
}

BOOL CLabelLine::HitTestHandles(CPoint point) const
{
    return m_selected && (CRect(m_handles[0]).PtInRect(point) || CRect(m_handles[1]).PtInRect(point));
}

void CLabelLine::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

BOOL CLabelLine::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (view != nullptr)
        view->SetCapture();
    m_record.x = x;
    m_record.y = y;
    // A zero displacement marks a line with no outline on screen yet; the move and release
    // handlers test it before erasing.
    m_type.dx = m_type.dy = 0;
    return TRUE;
}

BOOL CLabelLine::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    ReleaseCapture();
    if (m_type.dx != 0 || m_type.dy != 0)
        TrackOnView(view);
    TrackEndPoint(x, y);
    return m_type.dx != 0 || m_type.dy != 0;
}

BOOL CLabelLine::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    // Erase, update, redraw: the outline inverts pixels, so the first call must use exactly the
    // geometry it was last drawn with.
    if (m_type.dx != 0 || m_type.dy != 0)
        TrackOnView(view);
    TrackEndPoint(x, y);
    if (m_type.dx != 0 || m_type.dy != 0)
        TrackOnView(view);
    return TRUE;
}

BOOL CLabelLine::SetCursorAt(CPoint point)
{
    if (!HitTestHandles(point))
        return FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_UPARROW));
    return TRUE;
}

CRect CLabelLine::GetBounds() const
{
    CRect bounds(CPoint(m_record.x, m_record.y), GetEndPoint());
    bounds.NormalizeRect();
    return bounds;
}

BOOL CLabelLine::ShowProperties(const COIPImage* image)
{
    return RunLineProperties(*this, image);
}

// A null handle asks for a plain hit and leaves the label unchanged, whereas a non-null one may
// reverse the line's ends. A 0 left in handle means the body was hit, which the manager takes as a
// move.
BOOL CLabelLine::HitTest(CPoint point, uint32_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    if (m_selected && handle != nullptr) {
        if (CRect(m_handles[0]).PtInRect(point)) {
            // The dragged handle is always the end point.
            const CPoint end = GetEndPoint();
            // The line stays where it is while its direction turns round: start (10,10) with
            // displacement (20,5) becomes start (30,15) with (-20,-5).
            m_record.x = end.x;
            m_record.y = end.y;
            m_type.dx = -m_type.dx;
            m_type.dy = -m_type.dy;
            UpdateHandles();
            *handle = kLabelHandleTopRight;
            return TRUE;
        }
        if (CRect(m_handles[1]).PtInRect(point)) {
            *handle = kLabelHandleTopRight;
            return TRUE;
        }
    }
    if (GetBounds().PtInRect(point))
        return TRUE;
    // A level or upright line has an empty box, so the box alone would never
    // let it be picked: a point close to the segment itself hits as well.
    return IsNearSegment(point);
}

BOOL CLabelLine::IsNearSegment(CPoint point) const
{
    constexpr double kPickTolerance = 3.0;
    const CPoint end = GetEndPoint();
    const double ax = m_record.x, ay = m_record.y;
    const double vx = double(end.x) - ax, vy = double(end.y) - ay;
    const double wx = double(point.x) - ax, wy = double(point.y) - ay;
    const double lengthSquared = vx * vx + vy * vy;
    // t is the place along the segment nearest the point, 0 at the start and 1 at the end; a
    // zero-length line uses the start. For (0,0) to (10,0) and point (12,2), t is 1.2, clamped to
    // 1, leaving offsets 2 and 2; their squares sum to 8, within 9, so it hits.
    double t = lengthSquared > 0 ? (wx * vx + wy * vy) / lengthSquared : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const double dx = wx - t * vx, dy = wy - t * vy;
    return dx * dx + dy * dy <= kPickTolerance * kPickTolerance;
}

void CLabelLine::Draw(CDC* dc, int dx, int dy, double zoom)
{
    CLabelSchemePen pen(dc, m_record, zoom, TRUE, 0);
    if (!pen.Draws())
        return;
    dc->MoveTo(LabelDeviceCoordinate(m_record.x, zoom, dx), LabelDeviceCoordinate(m_record.y, zoom, dy));
    dc->LineTo(LabelDeviceCoordinate(double(m_record.x) + m_type.dx, zoom, dx),
               LabelDeviceCoordinate(double(m_record.y) + m_type.dy, zoom, dy));
}

void CLabelLine::DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom)
{
    if (!m_selected || dc == nullptr)
        return;
    for (int i = 0; i < 2; ++i) {
        const RECT& h = m_handles[i];
        CRect r(RoundedDevice(h.left, zoom, dx), RoundedDevice(h.top, zoom, dy), RoundedDevice(h.right, zoom, dx),
                RoundedDevice(h.bottom, zoom, dy));
        dc->InvertRect(&r);
    }
}

void CLabelLine::DrawTracking(CWnd*, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr || (m_type.dx == 0 && m_type.dy == 0))
        return;
    // R2_NOT inverts whatever is underneath, so a second identical call restores the screen. The
    // old mode is put back afterwards because the DC belongs to the caller.
    const int previous = dc->SetROP2(R2_NOT);
    dc->MoveTo(LabelDeviceCoordinate(m_record.x, zoom, dx), LabelDeviceCoordinate(m_record.y, zoom, dy));
    dc->LineTo(LabelDeviceCoordinate(double(m_record.x) + m_type.dx, zoom, dx),
               LabelDeviceCoordinate(double(m_record.y) + m_type.dy, zoom, dy));
    dc->SetROP2(previous);
}

void CLabelLine::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
}
