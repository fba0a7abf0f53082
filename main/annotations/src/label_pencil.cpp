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
    m_type = LabelPencilRecord{kLabelPencilSignature, kLabelRecordVersion, DefaultType().hollow,
                               DefaultType().fillColor, DefaultType().closed, 0, 1.0, 1.0, 0, {}, 0};
    InitFromDefaults(kLabelKindPencil, DefaultCommon());
}

int64_t CLabelPencil::RecordBytesFor(uint64_t count, int64_t available)
{
    if (available < kLabelPencilHeader)
        return -1;
    if (count > static_cast<uint64_t>((available - kLabelPencilHeader) / 8))
        return -1;
    return kLabelPencilHeader + static_cast<int64_t>(count) * 8;
}

LabelRecordBuffer CLabelPencil::GetRecord(int& size) const
{
    const uint64_t n = m_dx.size();
    const uint64_t total = kLabelPencilHeader + n * 8;
    if (total > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return nullptr;
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[total]);
    if (!buffer)
        return nullptr;
    LabelPencilRecord type = m_type;
    type.alignment1 = 0;
    std::memset(type.pointArrays, 0, sizeof type.pointArrays);
    type.alignment2 = 0;
    type.count = static_cast<uint32_t>(n);
    BYTE* out = buffer.get();
    std::memcpy(out, &m_record, sizeof m_record);
    std::memcpy(out + sizeof m_record, &type, sizeof type);
    if (n != 0) {
        std::memcpy(out + kLabelPencilHeader, m_dx.data(), n * 4);
        std::memcpy(out + kLabelPencilHeader + n * 4, m_dy.data(), n * 4);
    }
    size = static_cast<int>(total);
    return buffer;
}

int CLabelPencil::SetRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < kLabelPencilHeader)
        return -1;
    LabelPencilRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    if (type.signature != kLabelPencilSignature || type.version != kLabelRecordVersion)
        return -1;
    const int64_t total = RecordBytesFor(type.count, size);
    if (total < 0)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    m_type = type;
    try {
        m_dx.assign(type.count, 0);
        m_dy.assign(type.count, 0);
    } catch (const std::bad_alloc&) {
        m_dx.clear();
        m_dy.clear();
        m_type.count = 0;
        UpdateHandles();
        return static_cast<int>(total);
    }
    if (type.count != 0) {
        std::memcpy(m_dx.data(), data + kLabelPencilHeader, size_t(type.count) * 4);
        std::memcpy(m_dy.data(), data + kLabelPencilHeader + size_t(type.count) * 4, size_t(type.count) * 4);
    }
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
    copy->m_dx = m_dx;
    copy->m_dy = m_dy;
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

BOOL CLabelPencil::AddPoint(int x, int y)
{
    try {
        if (m_dx.size() == m_dx.capacity()) {
            m_dx.reserve(m_dx.size() + 100);
            m_dy.reserve(m_dy.size() + 100);
        }
        m_dx.push_back(static_cast<int32_t>(int64_t(x) - m_record.x));
        m_dy.push_back(static_cast<int32_t>(int64_t(y) - m_record.y));
    } catch (const std::bad_alloc&) {
        m_dy.resize(m_dx.size() > m_dy.size() ? m_dy.size() : m_dx.size());
        m_dx.resize(m_dy.size());
        return FALSE;
    }
    m_type.count = static_cast<uint32_t>(m_dx.size());
    return TRUE;
}

void CLabelPencil::NormalizeOrigin()
{
    if (m_dx.empty())
        return;
    const int32_t minX = *std::min_element(m_dx.begin(), m_dx.end());
    const int32_t minY = *std::min_element(m_dy.begin(), m_dy.end());
    m_record.x += minX;
    m_record.y += minY;
    for (int32_t& v : m_dx)
        v -= minX;
    for (int32_t& v : m_dy)
        v -= minY;
    UpdateHandles();
}

int CLabelPencil::GetViewPoints(std::vector<POINT>& points, int dx, int dy, double scale) const
{
    points.clear();
    const size_t n = m_dx.size();
    if (n == 0)
        return 0;
    try {
        points.resize(n);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (size_t i = 0; i < n; ++i) {
        points[i].x = LabelPencilClampInt(scale * (m_type.sx * m_dx[i] + double(m_record.x) + dx));
        points[i].y = LabelPencilClampInt(scale * (m_type.sy * m_dy[i] + double(m_record.y) + dy));
    }
    return static_cast<int>(n);
}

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
    if (GetViewPoints(points, 0, 0, 1.0) == 0)
        return CRect(m_record.x, m_record.y, m_record.x, m_record.y);
    CRect bounds(points[0].x, points[0].y, points[0].x, points[0].y);
    for (const POINT& p : points)
        ExtendRect(bounds, p.x, p.y);
    return bounds;
}

void CLabelPencil::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = LabelPencilClampInt(sx * m_record.x);
    m_record.y = LabelPencilClampInt(sy * m_record.y);
    m_record.penSize = static_cast<uint32_t>(std::round(sx * m_record.penSize));
    for (int32_t& v : m_dx)
        v = LabelPencilClampInt(v * sx);
    for (int32_t& v : m_dy)
        v = LabelPencilClampInt(v * sy);
    UpdateHandles();
}

void CLabelPencil::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    if (m_dx.empty())
        return;
    const CRect b = DragCorner(GetBounds(), handle, x, y);
    const int32_t minX = *std::min_element(m_dx.begin(), m_dx.end());
    const int32_t maxX = *std::max_element(m_dx.begin(), m_dx.end());
    const int32_t minY = *std::min_element(m_dy.begin(), m_dy.end());
    const int32_t maxY = *std::max_element(m_dy.begin(), m_dy.end());
    // The recorded points start at the origin (NormalizeOrigin), so the
    // factors follow from the extents. An axis whose points all share one
    // value keeps its factor.
    if (maxX != minX)
        m_type.sx = double(b.right - b.left) / double(int64_t(maxX) - minX);
    if (maxY != minY)
        m_type.sy = double(b.bottom - b.top) / double(int64_t(maxY) - minY);
    m_record.x = static_cast<int>(b.left - std::trunc(m_type.sx * minX));
    m_record.y = static_cast<int>(b.top - std::trunc(m_type.sy * minY));
    UpdateHandles();
}

void CLabelPencil::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    const CPoint origin = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    for (size_t i = 0; i < m_dx.size(); ++i) {
        const CPoint p = FlipPoint(image, horizontal, CPoint(m_record.x + m_dx[i], m_record.y + m_dy[i]));
        m_dx[i] = p.x - origin.x;
        m_dy[i] = p.y - origin.y;
    }
    m_record.x = origin.x;
    m_record.y = origin.y;
    UpdateHandles();
}

void CLabelPencil::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    const CPoint origin = RotatePoint(source, rotated, degrees, CPoint(m_record.x, m_record.y));
    for (size_t i = 0; i < m_dx.size(); ++i) {
        const CPoint p = RotatePoint(source, rotated, degrees, CPoint(m_record.x + m_dx[i], m_record.y + m_dy[i]));
        m_dx[i] = p.x - origin.x;
        m_dy[i] = p.y - origin.y;
    }
    m_record.x = origin.x;
    m_record.y = origin.y;
    UpdateHandles();
}

BOOL CLabelPencil::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    m_creating = TRUE;
    if (view != nullptr)
        view->SetCapture();
    m_record.x = x;
    m_record.y = y;
    return AddPoint(x, y);
}

BOOL CLabelPencil::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    if ((flags & MK_LBUTTON) == 0)
        return FALSE;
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

void CLabelPencil::DrawPoints(CDC* dc, const std::vector<POINT>& points) const
{
    if (m_type.closed != 0)
        dc->Polygon(points.data(), static_cast<int>(points.size()));
    else
        dc->Polyline(points.data(), static_cast<int>(points.size()));
}

void CLabelPencil::Draw(CDC* dc, int dx, int dy, double zoom)
{
    if (m_dx.size() < 2)
        return;
    CLabelSchemePen pen(dc, m_record, zoom, m_type.hollow != 0, m_type.fillColor);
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
    if (dc == nullptr || m_dx.size() < 2)
        return;
    std::vector<POINT> points;
    if (GetViewPoints(points, 0, 0, zoom) == 0)
        return;
    OffsetPoints(points, dx, dy);
    if (m_creating) {
        // While recording the stroke stays drawn in its own colours.
        LabelCommonRecord shown = m_record;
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
