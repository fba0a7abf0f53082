#include "annotations/label_angle_shape.h"

#include <QImage>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "annotations/label_pen.h"
#include "imaging/image.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"

namespace {

int32_t LabelAngleShapeSaturated(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

int32_t LabelAngleShapeTruncated(double v)
{
    v = std::trunc(v);
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

float ArmLength(int32_t x, int32_t y)
{
    return static_cast<float>(std::sqrt(double(x) * x + double(y) * y));
}

}  // namespace

LabelAngleRecord MakeBuiltInAngleDefaults()
{
    LabelAngleRecord defaults{};
    defaults.font.lfHeight = -19;
    defaults.font.lfWeight = 400;
    defaults.font.lfQuality = 5;
    std::strncpy(defaults.font.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
    defaults.textColor = 0;
    defaults.transparent = 0;
    defaults.backgroundColor = 0x00FFFFFFu;
    defaults.decimalPlaces = 2;
    return defaults;
}

double LabelAngleDegrees(int32_t ax, int32_t ay, int32_t bx, int32_t by)
{
    const double product = double(ArmLength(ax, ay)) * double(ArmLength(bx, by));
    double cosine = 0;
    if (product != 0) {
        cosine = (double(ax) * bx + double(ay) * by) / product;
        if (cosine < -1 || cosine > 1)
            return 0;
    }
    return std::acos(cosine) * 180 / 3.141592653589793;
}

CString LabelAngleText(double degrees, int32_t decimalPlaces)
{
    CString text;
    if (static_cast<uint32_t>(decimalPlaces) > 9)
        text.Format(" %.02lf\xC2\xB0 ", degrees);
    else
        text.Format(" %.*lf\xC2\xB0 ", static_cast<int>(decimalPlaces), degrees);
    return text;
}

double LabelDistanceFromLine(const POINT& a, const POINT& b, const POINT& p)
{
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double px = double(p.x) - a.x;
    const double py = double(p.y) - a.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A line of one point: the distance from that point.
    if (length == 0)
        return std::sqrt(px * px + py * py);
    return std::fabs(px * dy - py * dx) / length;
}

CLabelAngleShape::CLabelAngleShape(uint32_t kind, uint32_t signature, LabelCommonRecord& commonDefaults,
                                   LabelAngleRecord& typeDefaults)
    : CLabelObject(kind), m_signature(signature), m_commonDefaults(commonDefaults), m_typeDefaults(typeDefaults)
{
    m_type = MakeBuiltInAngleDefaults();
    m_type.signature = signature;
    m_type.version = kLabelRecordVersion;
    m_type.font = typeDefaults.font;
    m_type.font.lfFaceName[LF_FACESIZE - 1] = '\0';
    InitFromDefaults(kind, commonDefaults);
}

void CLabelAngleShape::CopyAngleFrom(const CLabelAngleShape& other)
{
    m_record = other.m_record;
    m_type = other.m_type;
    UpdateHandles();
}

LabelRecordBuffer CLabelAngleShape::GetRecord(int& size) const
{
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelAngleRecord);
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[kTotal]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    size = kTotal;
    return buffer;
}

int CLabelAngleShape::SetRecord(const BYTE* data, int size)
{
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelAngleRecord);
    if (data == nullptr || size < kTotal)
        return -1;
    LabelAngleRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    if (type.signature != m_signature || type.version != kLabelRecordVersion)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    m_type = type;
    m_type.font.lfFaceName[LF_FACESIZE - 1] = '\0';
    UpdateHandles();
    return kTotal;
}

BOOL CLabelAngleShape::LoadDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, m_commonDefaults))
        return FALSE;
    LabelAngleRecord read;
    if (!ReadFully(fd, &read, sizeof read))
        return FALSE;
    read.font.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_typeDefaults = read;
    return TRUE;
}

BOOL CLabelAngleShape::SaveDefaults(int fd)
{
    return WriteLabelDefaultsRecord(fd, m_commonDefaults) && WriteFully(fd, &m_typeDefaults, sizeof m_typeDefaults);
}

void CLabelAngleShape::CopyToDefaults() const
{
    m_commonDefaults = m_record;
    m_typeDefaults = m_type;
}

CPoint CLabelAngleShape::End1() const
{
    return CPoint(LabelAngleShapeSaturated(int64_t(m_record.x) + m_type.arm1X), LabelAngleShapeSaturated(int64_t(m_record.y) + m_type.arm1Y));
}

CPoint CLabelAngleShape::End2() const
{
    return CPoint(LabelAngleShapeSaturated(int64_t(m_record.x) + m_type.arm2X), LabelAngleShapeSaturated(int64_t(m_record.y) + m_type.arm2Y));
}

CPoint CLabelAngleShape::Mirrored(CPoint vertex, CPoint end)
{
    return CPoint(LabelAngleShapeSaturated(2 * int64_t(vertex.x) - end.x), LabelAngleShapeSaturated(2 * int64_t(vertex.y) - end.y));
}

CPoint CLabelAngleShape::Device(CPoint p, double zoom, int dx, int dy)
{
    return CPoint(LabelDeviceCoordinate(p.x, zoom, dx), LabelDeviceCoordinate(p.y, zoom, dy));
}

void CLabelAngleShape::SetArm1(CPoint end)
{
    m_type.arm1X = LabelAngleShapeSaturated(int64_t(end.x) - m_record.x);
    m_type.arm1Y = LabelAngleShapeSaturated(int64_t(end.y) - m_record.y);
}

void CLabelAngleShape::SetArm2(CPoint end)
{
    m_type.arm2X = LabelAngleShapeSaturated(int64_t(end.x) - m_record.x);
    m_type.arm2Y = LabelAngleShapeSaturated(int64_t(end.y) - m_record.y);
}

void CLabelAngleShape::SetPoints(CPoint vertex, CPoint end1, CPoint end2)
{
    m_record.x = vertex.x;
    m_record.y = vertex.y;
    SetArm1(end1);
    SetArm2(end2);
}

void CLabelAngleShape::SetFont(const LOGFONTA* font)
{
    if (font == nullptr)
        return;
    m_type.font = *font;
    m_type.font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

void CLabelAngleShape::SetTextColor(COLORREF color)
{
    m_type.textColor = color;
}

void CLabelAngleShape::SetTextBackground(BOOL transparent, COLORREF color)
{
    m_type.transparent = transparent ? 1u : 0u;
    m_type.backgroundColor = color;
}

void CLabelAngleShape::SetDecimalPlaces(int places)
{
    m_type.decimalPlaces = places;
}

BOOL CLabelAngleShape::IsNearerFirstLine(int x, int y) const
{
    POINT a1, b1, a2, b2;
    GetFirstLine(&a1, &b1);
    GetSecondLine(&a2, &b2);
    const POINT p{x, y};
    return LabelDistanceFromLine(a2, b2, p) >= LabelDistanceFromLine(a1, b1, p);
}

namespace {

void Midpoint(const POINT& a, const POINT& b, POINT* out)
{
    const double x = a.x + 0.5 * (double(b.x) - a.x);
    const double y = a.y + 0.5 * (double(b.y) - a.y);
    out->x = LabelAngleShapeTruncated(x + 0.5);
    out->y = LabelAngleShapeTruncated(y + 0.5);
}

}  // namespace

void CLabelAngleShape::GetFirstLineMidpoint(POINT* out) const
{
    if (out == nullptr)
        return;
    POINT a, b;
    GetFirstLine(&a, &b);
    Midpoint(a, b, out);
}

void CLabelAngleShape::GetSecondLineMidpoint(POINT* out) const
{
    if (out == nullptr)
        return;
    POINT a, b;
    GetSecondLine(&a, &b);
    Midpoint(a, b, out);
}

double CLabelAngleShape::GetAngle() const
{
    return LabelAngleDegrees(m_type.arm1X, m_type.arm1Y, m_type.arm2X, m_type.arm2Y);
}

CString CLabelAngleShape::GetAngleText() const
{
    return LabelAngleText(GetAngle(), m_type.decimalPlaces);
}

void CLabelAngleShape::UpdateHandles()
{
    for (int i = 0; i < 4; ++i)
        m_handles[i] = RECT{0, 0, 0, 0};
    if (!m_selected)
        return;
    const CPoint e1 = End1();
    const CPoint e2 = End2();
    m_handles[0] = HandleAround(m_record.x, m_record.y);
    m_handles[1] = HandleAround(e1.x, e1.y);
    m_handles[2] = HandleAround(e2.x, e2.y);
}

void CLabelAngleShape::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = LabelAngleShapeTruncated(sx * m_record.x);
    m_record.y = LabelAngleShapeTruncated(sy * m_record.y);
    m_type.arm1X = LabelAngleShapeTruncated(sx * m_type.arm1X);
    m_type.arm1Y = LabelAngleShapeTruncated(sy * m_type.arm1Y);
    m_type.arm2X = LabelAngleShapeTruncated(sx * m_type.arm2X);
    m_type.arm2Y = LabelAngleShapeTruncated(sy * m_type.arm2Y);
    m_record.penSize = static_cast<uint32_t>(std::min(std::trunc(sx * m_record.penSize + 0.5), 4294967295.0));
    UpdateHandles();
}

void CLabelAngleShape::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    if (handle == kLabelHandleTopLeft) {
        const CPoint e1 = End1();
        const CPoint e2 = End2();
        SetPoints(CPoint(x, y), e1, e2);
    } else if (handle == 0x100000u) {
        SetArm1(CPoint(x, y));
    } else if (handle == kLabelHandleTopRight) {
        SetArm2(CPoint(x, y));
    }
    UpdateHandles();
}

void CLabelAngleShape::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    SetPoints(FlipPoint(image, horizontal, Vertex()), FlipPoint(image, horizontal, End1()),
              FlipPoint(image, horizontal, End2()));
    UpdateHandles();
}

void CLabelAngleShape::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    SetPoints(RotatePoint(source, rotated, degrees, Vertex()), RotatePoint(source, rotated, degrees, End1()),
              RotatePoint(source, rotated, degrees, End2()));
    UpdateHandles();
}

BOOL CLabelAngleShape::HitTestHandles(CPoint point) const
{
    if (!m_selected)
        return FALSE;
    for (int i = 0; i < 3; ++i)
        if (CRect(m_handles[i]).PtInRect(point))
            return TRUE;
    return FALSE;
}

void CLabelAngleShape::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

BOOL CLabelAngleShape::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (!m_constructing) {
        if (view != nullptr)
            view->SetCapture();
        m_record.x = x;
        m_record.y = y;
        m_type.arm1X = m_type.arm1Y = m_type.arm2X = m_type.arm2Y = 0;
        m_phase = 0;
        m_constructing = TRUE;
        TrackOnView(view);
        return TRUE;
    }
    TrackOnView(view);
    if (m_phase == 0) {
        const CPoint first = Vertex();
        m_record.x = x;
        m_record.y = y;
        SetArm1(first);
        m_phase = 1;
    } else if (m_phase == 1) {
        SetArm2(CPoint(x, y));
        m_phase = 2;
    } else {
        ::MessageBeep(MB_ICONASTERISK);
    }
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelAngleShape::OnLButtonUp(CWnd*, UINT, int, int)
{
    return TRUE;
}

BOOL CLabelAngleShape::OnLButtonDblClk(CWnd* view, UINT, int x, int y)
{
    if (!m_constructing) {
        if (!HitTest(CPoint(x, y), nullptr))
            return FALSE;
        return EditProperties(GetViewImage(view));
    }
    ReleaseCapture();
    m_constructing = FALSE;
    TrackOnView(view);
    if (m_phase == 0)
        return FALSE;
    if (m_phase == 1)
        SetArm2(CPoint(x, y));
    UpdateHandles();
    return TRUE;
}

BOOL CLabelAngleShape::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    const bool held = (flags & MK_LBUTTON) != 0;
    if (m_constructing == held)
        return FALSE;
    TrackOnView(view);
    if (m_phase == 0) {
        m_type.arm1X = LabelAngleShapeSaturated(int64_t(x) - m_record.x);
        m_type.arm1Y = LabelAngleShapeSaturated(int64_t(y) - m_record.y);
    } else if (m_phase == 1) {
        SetArm2(CPoint(x, y));
    }
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelAngleShape::OnRButtonDown(CWnd*, UINT, int, int)
{
    return TRUE;
}

BOOL CLabelAngleShape::SetCursorAt(CPoint point)
{
    if (!HitTestHandles(point))
        return FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_UPARROW));
    return TRUE;
}

CRect CLabelAngleShape::GetBounds() const
{
    CRect first(Vertex(), End1());
    first.NormalizeRect();
    CRect second(Vertex(), End2());
    second.NormalizeRect();
    // Sides are compared rather than subtracted: a stored record may hold
    // points at opposite ends of the coordinate range.
    const bool firstEmpty = first.left == first.right || first.top == first.bottom;
    const bool secondEmpty = second.left == second.right || second.top == second.bottom;
    if (firstEmpty && secondEmpty)
        return CRect(0, 0, 0, 0);
    if (firstEmpty)
        return second;
    if (secondEmpty)
        return first;
    return CRect(std::min(first.left, second.left), std::min(first.top, second.top),
                 std::max(first.right, second.right), std::max(first.bottom, second.bottom));
}

CRect CLabelAngleShape::GetDrawnBounds() const
{
    // The bounds leave out an arm that lies along an axis, as picking with
    // the mouse wants; a burn into the image must reach both arms, the arc
    // and the angle's text, or a right angle drawn square to the image
    // would be printed and exported without any of them.
    POINT first[2], second[2];
    const int firstDrawn = GetFirstLine(&first[0], &first[1]);
    const int secondDrawn = GetSecondLine(&second[0], &second[1]);
    const CPoint vertex = Vertex();
    int64_t left = vertex.x, top = vertex.y, right = vertex.x, bottom = vertex.y;
    auto take = [&](int64_t l, int64_t t, int64_t r, int64_t b) {
        left = std::min(left, l);
        top = std::min(top, t);
        right = std::max(right, r);
        bottom = std::max(bottom, b);
    };
    // The lines as the kind draws them (a bisecting line runs on through
    // the vertex), and the arms' ends.
    for (const CPoint& p : {End1(), End2()})
        take(p.x, p.y, p.x, p.y);
    for (int i = 0; i < 2; ++i) {
        if (firstDrawn != 0)
            take(first[i].x, first[i].y, first[i].x, first[i].y);
        if (secondDrawn != 0)
            take(second[i].x, second[i].y, second[i].x, second[i].y);
    }
    // The arc as DrawArc lays it out at zoom 1.
    const float shorter = std::min(ArmLength(m_type.arm1X, m_type.arm1Y), ArmLength(m_type.arm2X, m_type.arm2Y));
    const double radius = std::clamp(std::trunc(double(shorter) * ArcRadiusFactor() + 0.5), 1.0,
                                     double(kLabelDeviceLimit / 2));
    const int64_t r = static_cast<int64_t>(radius);
    take(int64_t(vertex.x) - r, int64_t(vertex.y) - r, int64_t(vertex.x) + r, int64_t(vertex.y) + r);
    // The text, centred on its anchor with its box a pixel wider each side.
    CDC dc;
    QImage scratch(1, 1, QImage::Format_RGB32);
    if (dc.CreateCompatibleDC(nullptr)) {
        dc.AttachImage(&scratch);
        LOGFONTA font = m_type.font;
        font.lfFaceName[LF_FACESIZE - 1] = '\0';
        CFont created;
        if (created.CreateFontIndirect(&font)) {
            CFont* previous = dc.SelectObject(&created);
            CRect measured(0, 0, 10000, 10000);
            dc.DrawText(GetAngleText(), &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
            dc.SelectObject(previous);
            const CPoint anchor = GetTextAnchor(1.0, 0, 0);
            const int64_t halfWidth = measured.Width() / 2 + 2;
            const int64_t halfHeight = measured.Height() / 2 + 2;
            take(anchor.x - halfWidth, anchor.y - halfHeight, anchor.x + halfWidth, anchor.y + halfHeight);
        }
        dc.DetachImage();
    }
    auto fit = [](int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX)); };
    return CRect(fit(left), fit(top), fit(right), fit(bottom));
}

BOOL CLabelAngleShape::HitTest(CPoint point, uint32_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    if (m_selected && handle != nullptr) {
        const uint32_t codes[3] = {kLabelHandleTopLeft, 0x100000u, kLabelHandleTopRight};
        for (int i = 0; i < 3; ++i) {
            if (CRect(m_handles[i]).PtInRect(point)) {
                *handle = codes[i];
                return TRUE;
            }
        }
    }
    return GetBounds().PtInRect(point);
}

void CLabelAngleShape::DrawArc(CDC* dc, int dx, int dy, double zoom) const
{
    const float shorter = std::min(ArmLength(m_type.arm1X, m_type.arm1Y), ArmLength(m_type.arm2X, m_type.arm2Y));
    double radius = double(shorter) * zoom * ArcRadiusFactor();
    if (!(radius >= 1))
        radius = 1;
    // Half the device range: the vertex may sit at its end, and the arc's
    // box (vertex +- radius, widened by the pen) must still fit in an int.
    const int r = static_cast<int>(std::min(std::trunc(radius + 0.5), double(kLabelDeviceLimit / 2)));
    const CPoint v = Device(Vertex(), zoom, dx, dy);
    CPoint start = Device(End1(), zoom, dx, dy);
    CPoint end = Device(End2(), zoom, dx, dy);
    double u1x = double(start.x) - v.x, u1y = double(start.y) - v.y;
    double u2x = double(end.x) - v.x, u2y = double(end.y) - v.y;
    const double l1 = std::sqrt(u1x * u1x + u1y * u1y);
    const double l2 = std::sqrt(u2x * u2x + u2y * u2y);
    if (l1 != 0) {
        u1x /= l1;
        u1y /= l1;
    }
    if (l2 != 0) {
        u2x /= l2;
        u2y /= l2;
    }
    if (u1x * u2y - u1y * u2x > 0)
        std::swap(start, end);
    dc->Arc(v.x - r, v.y - r, v.x + r, v.y + r, start.x, start.y, end.x, end.y);
}

void CLabelAngleShape::Draw(CDC* dc, int dx, int dy, double zoom)
{
    {
        CLabelSchemePen pen(dc, m_record, zoom, TRUE, 0);
        if (!pen.Draws())
            return;
        DrawLines(dc, Vertex(), End1(), End2(), dx, dy, zoom);
        DrawArc(dc, dx, dy, zoom);
    }
    DrawLabelCenteredText(dc, m_record.colorScheme, zoom, GetAngleText(), GetTextAnchor(zoom, dx, dy), m_type.font, m_type.textColor,
                          m_type.transparent != 0, m_type.backgroundColor, nullptr, true);
}

CPoint CLabelAngleShape::GetTextAnchor(double zoom, int dx, int dy) const
{
    return CPoint(LabelDeviceCoordinate(m_record.x + 0.5 * m_type.arm2X, zoom, dx),
                  LabelDeviceCoordinate(m_record.y + 0.5 * m_type.arm2Y, zoom, dy));
}

void CLabelAngleShape::DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom)
{
    if (!m_selected || dc == nullptr)
        return;
    for (int i = 0; i < 3; ++i) {
        const RECT& h = m_handles[i];
        CRect r(RoundedDevice(h.left, zoom, dx), RoundedDevice(h.top, zoom, dy), RoundedDevice(h.right, zoom, dx),
                RoundedDevice(h.bottom, zoom, dy));
        dc->InvertRect(&r);
    }
}

void CLabelAngleShape::DrawTracking(CWnd*, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr)
        return;
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    DrawLines(dc, Vertex(), End1(), End2(), dx, dy, zoom);
    DrawArc(dc, dx, dy, zoom);
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}
