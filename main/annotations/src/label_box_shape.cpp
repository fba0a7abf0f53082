/*
 * Holds what box-like labels share: a position with width and height, its record, mouse dragging
 * and drawing up to the final call of DrawShape, which receives the box in device coordinates. A
 * press sets the anchor, TrackCorner derives the box from anchor and pointer on every move, and
 * the tracked shape is inverted once to show it and again to remove it. The signature given to the
 * constructor tells the derived kinds apart when a record is read.
 */
#include "annotations/label_box_shape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "annotations/label_pen.h"
#include "imaging/image.h"
#include "platform/ui/async_key_state.h"
#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

namespace {

uint32_t ScaledExtent(uint32_t extent, double factor)
{
    // Held between 1 and the 32-bit maximum, so shrinking never makes a box vanish: 3 at a factor
    // of 0.1 rounds to 0 and becomes 1.
    const double v = std::round(factor * extent);
    return v < 1 ? 1u : static_cast<uint32_t>(std::min(v, 4294967295.0));
}

}  // namespace

CLabelBoxShape::CLabelBoxShape(uint32_t kind, uint32_t signature, const LabelCommonRecord& commonDefaults,
                               const LabelBoxRecord& typeDefaults)
    : CLabelObject(kind), m_signature(signature)
{
    // Style comes from the defaults, while the size starts at zero until a drag, SetBox or a
    // record supplies one.
    m_type = LabelBoxRecord{signature, kLabelRecordVersion, 0, 0, typeDefaults.hollow, typeDefaults.fillColor};
    InitFromDefaults(kind, commonDefaults);
}

BOOL CLabelBoxShape::LoadBoxDefaults(int fd, LabelCommonRecord& common, LabelBoxRecord& type)
{
    if (!ReadLabelDefaultsRecord(fd, common))
        return FALSE;
    // A separate buffer keeps the size in the stored record out of the defaults and leaves them
    // unchanged when the read falls short.
    LabelBoxRecord read;
    if (!ReadFully(fd, &read, sizeof read))
        return FALSE;
    type.hollow = read.hollow;
    type.fillColor = read.fillColor;
    return TRUE;
}

BOOL CLabelBoxShape::SaveBoxDefaults(int fd, const LabelCommonRecord& common, const LabelBoxRecord& type)
{
    return WriteLabelDefaultsRecord(fd, common) && WriteFully(fd, &type, sizeof type);
}

LabelRecordBuffer CLabelBoxShape::GetRecord(int& size) const
{
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelBoxRecord);
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[kTotal]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    size = kTotal;
    return buffer;
}

int CLabelBoxShape::SetRecord(const BYTE* data, int size)
{
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelBoxRecord);
    if (data == nullptr || size < kTotal)
        return -1;
    LabelBoxRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    // Compared with the signature of this object's kind, so one box kind refuses another's record
    // although both have the same layout. Nothing has been changed at this point.
    if (type.signature != m_signature || type.version != kLabelRecordVersion)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    m_type = type;
    UpdateHandles();
    return kTotal;
}

void CLabelBoxShape::CopyBoxFrom(const CLabelBoxShape& other)
{
    m_record = other.m_record;
    m_type = other.m_type;
    UpdateHandles();
}

void CLabelBoxShape::SetBox(int x, int y, uint32_t width, uint32_t height)
{
    m_record.x = x;
    m_record.y = y;
    m_type.width = width;
    m_type.height = height;
    UpdateHandles();
}

void CLabelBoxShape::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = static_cast<int>(sx * m_record.x);
    m_record.y = static_cast<int>(sy * m_record.y);
    // The pen scales with the horizontal factor alone and, unlike the sides, may round down to 0.
    m_record.penSize = static_cast<uint32_t>(std::round(sx * m_record.penSize));
    m_type.width = ScaledExtent(m_type.width, sx);
    m_type.height = ScaledExtent(m_type.height, sy);
    UpdateHandles();
}

void CLabelBoxShape::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    // DragCorner returns the box for the moved corner, and SetBox then stores position and size
    // together and refreshes the handles.
    const CRect box = DragCorner(GetBounds(), handle, x, y);
    SetBox(box.left, box.top, static_cast<uint32_t>(box.Width()), static_cast<uint32_t>(box.Height()));
}

void CLabelBoxShape::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    // The mirrored top-left corner is the new box's right or bottom corner, so the extent is taken
    // off to get back to the top left. A mirrored x of 80 with width 30 gives x = 50. The other
    // coordinate stays as it was.
    const CPoint mirrored = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    if (horizontal)
        m_record.x = static_cast<int>(int64_t(mirrored.x) - m_type.width);
    else
        m_record.y = static_cast<int>(int64_t(mirrored.y) - m_type.height);
    UpdateHandles();
}

void CLabelBoxShape::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    const CRect box = RotateRect(source, rotated, degrees, GetBounds());
    SetBox(box.left, box.top, static_cast<uint32_t>(box.Width()), static_cast<uint32_t>(box.Height()));
}

void CLabelBoxShape::TrackCorner(int x, int y)
{
    int64_t px = x;
    int64_t py = y;
    const int64_t cx = m_anchor.x;
    const int64_t cy = m_anchor.y;
    // The sign bit means the key is down. Ctrl forces a square with the shorter of the two
    // distances, keeping the direction of each: anchor (100, 100) and pointer (130, 80) give the
    // corner (120, 80).
    if (GetKeyState(VK_CONTROL) < 0) {
        const int64_t dx = px - cx;
        const int64_t dy = py - cy;
        const int64_t m = std::llabs(dx) < std::llabs(dy) ? std::llabs(dx) : std::llabs(dy);
        px = cx + (dx < 0 ? -m : m);
        py = cy + (dy < 0 ? -m : m);
    }
    int64_t ox = cx;
    int64_t oy = cy;
    // Shift makes the anchor the centre by reflecting the corner through it. This comes after the
    // Ctrl step so that both can combine: corner (120, 80) has its opposite at (80, 120), a 40 by
    // 40 box at (80, 80).
    if (GetKeyState(VK_SHIFT) < 0) {
        ox = 2 * cx - px;
        oy = 2 * cy - py;
    }
    // Taking the smaller coordinate as origin lets the drag run in any direction while the extents
    // stay unsigned.
    m_record.x = static_cast<int>(std::min(px, ox));
    m_record.y = static_cast<int>(std::min(py, oy));
    m_type.width = static_cast<uint32_t>(std::llabs(px - ox));
    m_type.height = static_cast<uint32_t>(std::llabs(py - oy));
}

void CLabelBoxShape::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

BOOL CLabelBoxShape::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (view != nullptr)
        view->SetCapture();
    m_anchor = CPoint(x, y);
    m_record.x = x;
    m_record.y = y;
    m_type.width = m_type.height = 0;
    return TRUE;
}

BOOL CLabelBoxShape::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    ReleaseCapture();
    // Removes the last tracked shape while the old size is still stored. The condition is the one
    // DrawTracking uses; if they differed, a shape could be inverted once and stay on the view.
    if (m_type.width != 0 && m_type.height != 0)
        TrackOnView(view);
    TrackCorner(x, y);
    // A box without area gives FALSE, for instance after a click without a drag.
    return m_type.width != 0 && m_type.height != 0;
}

BOOL CLabelBoxShape::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
    if (m_type.width != 0 && m_type.height != 0)
        TrackOnView(view);
    TrackCorner(x, y);
    if (m_type.width != 0 && m_type.height != 0)
        TrackOnView(view);
    return TRUE;
}

CRect CLabelBoxShape::GetBounds() const
{
    const auto clampInt = [](int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // The far sides are summed in 64 bits and held at the 32-bit limits, because a width may be
    // larger than an int can hold.
    return CRect(m_record.x, m_record.y, clampInt(int64_t(m_record.x) + m_type.width),
                 clampInt(int64_t(m_record.y) + m_type.height));
}

BOOL CLabelBoxShape::HitTest(CPoint point, uint32_t* handle)
{
    return HitTestBox(point, handle);
}

CRect CLabelBoxShape::DeviceBox(double zoom, int dx, int dy) const
{
    // Each edge is scaled from its own image coordinate instead of adding a scaled width, so boxes
    // that touch in the image share the same device edge at any zoom.
    return CRect(LabelDeviceCoordinate(m_record.x, zoom, dx), LabelDeviceCoordinate(m_record.y, zoom, dy),
                 LabelDeviceCoordinate(double(m_record.x) + m_type.width, zoom, dx),
                 LabelDeviceCoordinate(double(m_record.y) + m_type.height, zoom, dy));
}

void CLabelBoxShape::Draw(CDC* dc, int dx, int dy, double zoom)
{
    CLabelSchemePen pen(dc, m_record, zoom, m_type.hollow != 0, m_type.fillColor);
    if (!pen.Draws())
        return;
    DrawShape(dc, DeviceBox(zoom, dx, dy));
}

void CLabelBoxShape::DrawTracking(CWnd*, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr || m_type.width == 0 || m_type.height == 0)
        return;
    // Inversion with a null brush touches just the line of the shape, and repeating the call with
    // unchanged values restores the pixels.
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    DrawShape(dc, DeviceBox(zoom, dx, dy));
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}
