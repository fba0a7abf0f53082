/*
 * Keeps an arrow as a tip position plus a vector (dx, dy) to its tail, and turns both into a
 * seven-point polygon. BuildOutline derives that polygon, relative to the tip, from vector and
 * width; drawing, tracking and bounds read its result, so a changed vector or width needs
 * BuildOutline afterwards. UpdateHandles refreshes the second derived state, the handle
 * rectangles. During a drag the outline is inverted on the view, and the old one is inverted again
 * before the shape changes. Records carry the outline along, so a loaded arrow appears as stored.
 */
#include "annotations/label_arrow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "annotations/label_pen.h"
#include "annotations/label_properties.h"
#include "imaging/image.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

namespace {

// The turn constant of the outline is this value, not 2 pi exactly: the
// stored outlines of existing images were worked out with it.
constexpr double kFullTurn = 6.2831853;

// (int)(v + 0.5), truncated toward zero; a value beyond 32 bits (a record
// from elsewhere may hold any width or vector) is held at the limit.
int32_t RoundedHalfUp(double v)
{
    // Adding the half before cutting moves negative whole numbers one step towards zero: 7.0
    // becomes 7.5 and then 7, but -7.0 becomes -6.5 and then -6. Outlines are therefore not
    // exactly symmetric about the shaft.
    v = std::trunc(v + 0.5);
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// Positions and vectors are added in 64 bits and narrowed here, so a sum past the 32-bit range
// stops at the limit instead of wrapping to the other side.
int32_t LabelArrowSaturated(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Drops the fraction without rounding, so 7.9 gives 7 and -7.9 gives -7. NaN and infinity give 0,
// since converting them to an integer is undefined.
int32_t LabelArrowTruncated(double v)
{
    v = std::trunc(v);
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

}  // namespace

// The static is built on the first call and then shared: loading and CopyToDefaults write through
// this reference, and the constructor reads it for each new arrow.
LabelCommonRecord& CLabelArrow::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindArrow);
    return defaults;
}

LabelArrowRecord& CLabelArrow::DefaultType()
{
    // Until something is loaded or copied in, a new arrow has width 5, is hollow, and has fill
    // colour 0 and a zero vector.
    static LabelArrowRecord defaults{kLabelArrowSignature, kLabelRecordVersion, 5, 0, 0, 1, 0, {}, {}};
    return defaults;
}

BOOL CLabelArrow::LoadClassDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, DefaultCommon()))
        return FALSE;
    // Read into a local first, so a short read leaves the type defaults as they were. Just the
    // three style fields are taken over; vector and outline in the stored record belong to one
    // particular arrow.
    LabelArrowRecord read;
    if (!ReadFully(fd, &read, sizeof read))
        return FALSE;
    DefaultType().width = read.width;
    DefaultType().hollow = read.hollow;
    DefaultType().fillColor = read.fillColor;
    return TRUE;
}

BOOL CLabelArrow::SaveClassDefaults(int fd)
{
    return WriteLabelDefaultsRecord(fd, DefaultCommon()) && WriteFully(fd, &DefaultType(), sizeof(LabelArrowRecord));
}

CLabelArrow::CLabelArrow() : CLabelObject(kLabelKindArrow)
{
    // Vector and outline start at zero, whatever geometry CopyToDefaults left in the defaults.
    m_type = LabelArrowRecord{kLabelArrowSignature, kLabelRecordVersion, DefaultType().width, 0, 0,
                              DefaultType().hollow, DefaultType().fillColor, {}, {}};
    InitFromDefaults(kLabelKindArrow, DefaultCommon());
}

LabelRecordBuffer CLabelArrow::GetRecord(int& size) const
{
    // The layout is the common record followed directly by the arrow record, and SetRecord reads
    // it back at the same offsets. On a failed allocation size is left untouched.
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelArrowRecord);
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[kTotal]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    size = kTotal;
    return buffer;
}

int CLabelArrow::SetRecord(const BYTE* data, int size)
{
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelArrowRecord);
    if (data == nullptr || size < kTotal)
        return -1;
    LabelArrowRecord type;
    // Copied out rather than read through a cast pointer, because the bytes need not be aligned
    // for the record.
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    if (type.signature != kLabelArrowSignature || type.version != kLabelRecordVersion)
        return -1;
    // Signature and version are checked before this call, so a record of another kind is refused
    // before anything in the object changes.
    if (SetCommonRecord(data, size) < 0)
        return -1;
    m_type = type;
    // The handles are not part of the record and must be worked out again; the outline is part of
    // it and is kept as read.
    UpdateHandles();
    return kTotal;
}

CLabelObject* CLabelArrow::Clone() const
{
    auto* copy = new (std::nothrow) CLabelArrow;
    if (copy == nullptr)
        return nullptr;
    copy->m_record = m_record;
    copy->m_type = m_type;
    // The selection state is not copied here, so the handles are computed from the copy's own
    // state instead of being taken from this object.
    copy->UpdateHandles();
    return copy;
}

BOOL CLabelArrow::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelArrow::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

CPoint CLabelArrow::TailEnd() const
{
    // With x = 2147483000 and dx = 1000 the 64-bit sum is 2147484000, which is held at 2147483647.
    return CPoint(LabelArrowSaturated(int64_t(m_record.x) + m_type.dx), LabelArrowSaturated(int64_t(m_record.y) + m_type.dy));
}

// Stores the tail relative to the current tip, so the tip has to be in place before the call.
// Outline and handles are left stale; the callers rebuild what they need.
void CLabelArrow::SetTail(CPoint tail)
{
    m_type.dx = LabelArrowSaturated(int64_t(tail.x) - m_record.x);
    m_type.dy = LabelArrowSaturated(int64_t(tail.y) - m_record.y);
}

void CLabelArrow::SetPoints(int tipX, int tipY, int tailX, int tailY)
{
    m_record.x = tipX;
    m_record.y = tipY;
    SetTail(CPoint(tailX, tailY));
    BuildOutline();
    UpdateHandles();
}

void CLabelArrow::BuildOutline()
{
    const double e = m_type.width;
    const double dx = m_type.dx;
    const double dy = m_type.dy;
    const double len = std::sqrt(dx * dx + dy * dy);
    // acos gives an angle from 0 to pi and can't tell up from down, so a negative dy is reflected
    // below: (0, -40) gives 1.5708 first and then 4.7124. The clamp keeps a rounding error from
    // pushing the quotient outside acos's domain, and a zero vector counts as pointing along x.
    double phi = len == 0 ? 0.0 : std::acos(std::clamp(dx / len, -1.0, 1.0));
    if (dy < 0)
        phi = kFullTurn - phi;
    // Length and half thickness are rounded to whole units before the rotation. Width 5 gives half
    // = 7 (7.07 + 0.5, cut) and head = 15.
    int64_t shaft = static_cast<int64_t>(len + 0.5);
    const int64_t half = static_cast<int64_t>(e * 1.4142136 + 0.5);
    const int64_t head = 3 * static_cast<int64_t>(m_type.width);
    // A shaft shorter than the head would turn the polygon inside out, so it is stretched to the
    // head's length. With width 5 and a vector of length 10 it becomes 15, and the outline then
    // reaches past the tail point.
    if (shaft < head)
        shaft = head;
    // The arrow lying along the positive x axis with its tip at the origin: one barb, along the
    // shaft to the tail, across it, and back to the other barb. Polygon closes the last edge to
    // the tip.
    const double frame[7][2] = {{0, 0},
                                {double(head), double(head)},
                                {double(head), double(half)},
                                {double(shaft), double(half)},
                                {double(shaft), -double(half)},
                                {double(head), -double(half)},
                                {double(head), -double(head)}};
    m_type.outlineX[0] = m_type.outlineY[0] = 0;
    for (int i = 1; i < 7; ++i) {
        const double px = frame[i][0];
        const double py = frame[i][1];
        // Each corner is taken to polar form so that turning it is just adding phi. For width 5
        // and vector (100, 0), corner (100, 7) stays (100, 7), while (100, -7) ends as (100, -6)
        // through the rounding.
        const double r = std::sqrt(px * px + py * py);
        double theta = r == 0 ? 0.0 : std::acos(std::clamp(px / r, -1.0, 1.0));
        if (py < 0)
            theta = kFullTurn - theta;
        m_type.outlineX[i] = RoundedHalfUp(std::cos(theta + phi) * r);
        m_type.outlineY[i] = RoundedHalfUp(std::sin(theta + phi) * r);
    }
}

void CLabelArrow::GetOutlinePoints(POINT out[7], int ox, int oy, double scale) const
{
    for (int i = 0; i < 7; ++i) {
        // Summed as double, so a far-off position plus an outline point can't overflow before it
        // is scaled.
        out[i].x = LabelDeviceCoordinate(double(ox) + m_record.x + m_type.outlineX[i], scale, 0);
        out[i].y = LabelDeviceCoordinate(double(oy) + m_record.y + m_type.outlineY[i], scale, 0);
    }
}

void CLabelArrow::OffsetOutline(POINT points[7], int dx, int dy)
{
    for (int i = 0; i < 7; ++i) {
        // This shift is in device units, after zooming, and the result is held within the device
        // limit again because the addition may leave it.
        points[i].x = static_cast<LONG>(
            std::clamp<int64_t>(int64_t(points[i].x) + dx, -kLabelDeviceLimit, kLabelDeviceLimit));
        points[i].y = static_cast<LONG>(
            std::clamp<int64_t>(int64_t(points[i].y) + dy, -kLabelDeviceLimit, kLabelDeviceLimit));
    }
}

void CLabelArrow::UpdateHandles()
{
    // Cleared first, so an unselected arrow has empty rectangles, which no point can hit. The
    // arrow fills two of the four: 0 at the tip and 1 at the tail.
    for (int i = 0; i < 4; ++i)
        m_handles[i] = RECT{0, 0, 0, 0};
    if (!m_selected)
        return;
    const CPoint tail = TailEnd();
    m_handles[0] = HandleAround(m_record.x, m_record.y);
    m_handles[1] = HandleAround(tail.x, tail.y);
}

void CLabelArrow::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = LabelArrowTruncated(sx * m_record.x);
    m_record.y = LabelArrowTruncated(sy * m_record.y);
    m_record.penSize = static_cast<uint32_t>(std::min(std::trunc(sx * m_record.penSize + 0.5), 4294967295.0));
    // Thickness follows the horizontal factor alone and never falls below 1: width 5 at 0.5 gives
    // 3, and at 0.05 it gives 0.75, cut to 0 and raised to 1.
    const double width = std::trunc(sx * m_type.width + 0.5);
    m_type.width = width < 1 ? 1u : static_cast<uint32_t>(std::min(width, 4294967295.0));
    m_type.dx = LabelArrowTruncated(sx * m_type.dx);
    m_type.dy = LabelArrowTruncated(sy * m_type.dy);
    // Rebuilt from the scaled vector and width rather than scaled point by point, which keeps the
    // head's proportions when sx and sy differ.
    BuildOutline();
    UpdateHandles();
}

void CLabelArrow::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    if (handle == kLabelHandleTopLeft) {
        // The tail is read before the tip moves, since it is stored relative to the tip. With the
        // tip at (10, 10) and vector (40, 0), dragging the tip to (20, 10) leaves the tail at (50,
        // 10) and makes the vector (30, 0).
        const CPoint tail = TailEnd();
        m_record.x = x;
        m_record.y = y;
        SetTail(tail);
    } else if (handle == kLabelHandleTopRight) {
        SetTail(CPoint(x, y));
    }
    BuildOutline();
    UpdateHandles();
}

void CLabelArrow::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    const CPoint tip = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    // Both ends are converted to absolute points before SetPoints moves the tip; Rotate follows
    // the same order.
    const CPoint tail = FlipPoint(image, horizontal, TailEnd());
    SetPoints(tip.x, tip.y, tail.x, tail.y);
}

void CLabelArrow::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    const CPoint tip = RotatePoint(source, rotated, degrees, CPoint(m_record.x, m_record.y));
    const CPoint tail = RotatePoint(source, rotated, degrees, TailEnd());
    SetPoints(tip.x, tip.y, tail.x, tail.y);
}

BOOL CLabelArrow::HitTestHandles(CPoint point) const
{
    return m_selected && (CRect(m_handles[0]).PtInRect(point) || CRect(m_handles[1]).PtInRect(point));
}

void CLabelArrow::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

BOOL CLabelArrow::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (view != nullptr)
        view->SetCapture();
    m_record.x = x;
    m_record.y = y;
    m_press = CPoint(x, y);
    // A zero vector marks that nothing has been tracked yet, so the first mouse move has no old
    // outline to remove.
    m_type.dx = m_type.dy = 0;
    BuildOutline();
    return TRUE;
}

BOOL CLabelArrow::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    ReleaseCapture();
    // Inverts the last tracked outline a second time, which removes it; this must come before
    // SetTail changes the shape. The test matches the one in DrawTracking, so no outline is
    // removed that was never drawn.
    if (m_type.dx != 0 || m_type.dy != 0)
        TrackOnView(view);
    SetTail(CPoint(x, y));
    BuildOutline();
    // A press and release at the same point gives FALSE, as the arrow has no length.
    return m_type.dx != 0 || m_type.dy != 0;
}

BOOL CLabelArrow::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    if (m_type.dx != 0 || m_type.dy != 0)
        TrackOnView(view);
    SetTail(CPoint(x, y));
    BuildOutline();
    if (m_type.dx != 0 || m_type.dy != 0)
        TrackOnView(view);
    return TRUE;
}

BOOL CLabelArrow::SetCursorAt(CPoint point)
{
    if (!HitTestHandles(point))
        return FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_UPARROW));
    return TRUE;
}

CRect CLabelArrow::GetBounds() const
{
    // The extremes start inverted, so the first outline point sets all four sides. The pen's
    // thickness is not included.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (int i = 0; i < 7; ++i) {
        const int64_t x = int64_t(m_record.x) + m_type.outlineX[i];
        const int64_t y = int64_t(m_record.y) + m_type.outlineY[i];
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    return CRect(LabelArrowSaturated(left), LabelArrowSaturated(top), LabelArrowSaturated(right), LabelArrowSaturated(bottom));
}

BOOL CLabelArrow::ShowProperties(const COIPImage* image)
{
    return RunArrowProperties(*this, image);
}

BOOL CLabelArrow::HitTest(CPoint point, uint32_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    // Without a handle pointer the handles are skipped and just the bounds count. TRUE with
    // *handle still 0 means the body was hit, and for a slanted arrow that includes the empty
    // corners of its bounding box.
    if (m_selected && handle != nullptr) {
        if (CRect(m_handles[0]).PtInRect(point)) {
            *handle = kLabelHandleTopLeft;
            return TRUE;
        }
        if (CRect(m_handles[1]).PtInRect(point)) {
            *handle = kLabelHandleTopRight;
            return TRUE;
        }
    }
    return GetBounds().PtInRect(point);
}

void CLabelArrow::Draw(CDC* dc, int dx, int dy, double zoom)
{
    CLabelSchemePen pen(dc, m_record, zoom, m_type.hollow != 0, m_type.fillColor);
    if (!pen.Draws())
        return;
    POINT points[7];
    GetOutlinePoints(points, 0, 0, zoom);
    // The view offset is already in device units, so it is added after zooming and not passed as
    // ox and oy.
    OffsetOutline(points, dx, dy);
    dc->Polygon(points, 7);
}

void CLabelArrow::DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom)
{
    if (!m_selected || dc == nullptr)
        return;
    for (int i = 0; i < 2; ++i) {
        const RECT& h = m_handles[i];
        CRect r(RoundedDevice(h.left, zoom, dx), RoundedDevice(h.top, zoom, dy), RoundedDevice(h.right, zoom, dx),
                RoundedDevice(h.bottom, zoom, dy));
        // Inverting the same rectangles again restores the picture, so a second call with the same
        // arguments removes the handles.
        dc->InvertRect(&r);
    }
}

void CLabelArrow::DrawTracking(CWnd*, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr || (m_type.dx == 0 && m_type.dy == 0))
        return;
    POINT points[7];
    GetOutlinePoints(points, 0, 0, zoom);
    OffsetOutline(points, dx, dy);
    // R2_NOT flips the pixels under the pen whatever its colour, and the null brush leaves the
    // interior alone, so drawing the same polygon twice leaves no trace. Both settings are put
    // back for the next user of the dc.
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    dc->Polygon(points, 7);
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}

void CLabelArrow::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
}
