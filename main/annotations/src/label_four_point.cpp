/*
 * Models a label of four picked points and draws the line through the midpoints of two pairs of
 * them, with an optional second line at right angles. P1 is held as a position and P2 to P4 as
 * offsets from it; Point and SetPoint convert between the two. Drawing, tracking and the getters
 * take their lines from Construct, which scales the points, calls BuildFourPointBisection and then
 * shifts the result. While the mouse places points m_constructing is set and m_step runs from 1 to
 * 4; 5 means complete.
 */
#include "annotations/label_four_point.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <utility>

#include "annotations/label_angle_shape.h"
#include "annotations/label_properties.h"
#include "imaging/image.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/message_box.h"
#include "platform/ui/wnd.h"
#include "utility/plane_geometry.h"

namespace {

// Indexed by point, P1 first. HitTest hands these codes out and ResizeByHandle looks them up
// again.
constexpr uint32_t kHandleCodes[4] = {kLabelHandleTopLeft, 0x100000u, kLabelHandleTopRight, 0x1000u};
// Ends of the bisection line further out than this are refused, so that
// turning them about the centre stays within 32 bits.
constexpr double kConstructionLimit = double(1 << 29);

// Sums and differences of coordinates are formed in 64 bits and brought back here, so 2147483647 +
// 10 stays 2147483647 instead of wrapping to a negative.
int32_t Saturated(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Drops the fraction toward zero. NaN and infinities give 0 and larger values stop at the 32-bit
// limits, because converting an out-of-range double to an integer is undefined.
int32_t Truncated(double v)
{
    v = std::trunc(v);
    if (!std::isfinite(v))
        return 0;
    return static_cast<int32_t>(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

bool Coincide(const POINT& a, const POINT& b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

// Joins the midpoints of the two pairs and stretches the join at both ends. With midpoints
// (110,50) and (100,50) and extension 2 the line runs from (120,50) to (90,50), 2 * extension - 1
// = 3 times the distance between them. On FALSE, line holds a single point twice and perpendicular
// is untouched, so the caller must fill that beforehand.
BOOL BuildFourPointBisection(const POINT in[4], double extension, POINT line[2], POINT perpendicular[2])
{
    POINT p[4] = {in[0], in[1], in[2], in[3]};
    const auto degenerate = [&] {
        line[0] = line[1] = p[0];
        return FALSE;
    };
    // Equal points are refused before any pairing is tried. This also covers a new label still
    // being placed, whose remaining points sit on P1.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (Coincide(p[i], p[j]))
                return degenerate();
    if (!std::isfinite(extension))
        return degenerate();
    // Arrangements tried in turn: as given, P3 and P4 exchanged, then P2
    // and P3, then P1 and P2, each of the arrangement before.
    const std::pair<int, int> exchanges[3] = {{2, 3}, {1, 2}, {0, 1}};
    // Crossed pairs can share a midpoint and then give no direction. For P1 (0,0), P2 (10,10), P3
    // (10,0), P4 (0,10) both midpoints are (5,5); after two exchanges the pairs are P1 with P4 and
    // P2 with P3, whose midpoints (0,5) and (10,5) are 10 apart and are used.
    for (int attempt = 0;; ++attempt) {
        const double m1x = p[0].x + 0.5 * (double(p[1].x) - p[0].x);
        const double m1y = p[0].y + 0.5 * (double(p[1].y) - p[0].y);
        const double m2x = p[2].x + 0.5 * (double(p[3].x) - p[2].x);
        const double m2y = p[2].y + 0.5 * (double(p[3].y) - p[2].y);
        const double dx = m1x - m2x;
        const double dy = m1y - m2y;
        if (std::sqrt(dx * dx + dy * dy) >= 0.5) {
            const double sx = m2x + extension * (m1x - m2x);
            const double sy = m2y + extension * (m1y - m2y);
            const double ex = m1x + extension * (m2x - m1x);
            const double ey = m1y + extension * (m2y - m1y);
            for (double v : {sx, sy, ex, ey})
                if (!std::isfinite(v) || std::fabs(v) > kConstructionLimit)
                    return degenerate();
            line[0] = POINT{Truncated(sx + 0.5), Truncated(sy + 0.5)};
            line[1] = POINT{Truncated(ex + 0.5), Truncated(ey + 0.5)};
            // Taken from the unrounded ends, so the rounding of line does not carry into the
            // centre. The quarter turn about it makes the second line cross the first in the
            // middle.
            const POINT centre{Truncated((sx + ex) / 2 + 0.5), Truncated((sy + ey) / 2 + 0.5)};
            perpendicular[0] = line[0];
            perpendicular[1] = line[1];
            OSPRotatePoint(1.5707963267948966, perpendicular[0], centre);
            OSPRotatePoint(1.5707963267948966, perpendicular[1], centre);
            return TRUE;
        }
        if (attempt == 3)
            return degenerate();
        std::swap(p[exchanges[attempt].first], p[exchanges[attempt].second]);
    }
}

LabelCommonRecord& CLabelFourPointBisection::DefaultCommon()
{
    static LabelCommonRecord defaults = MakeBuiltInCommonDefaults(kLabelKindFourPointBisection);
    return defaults;
}

// The signature starts as 0: SaveClassDefaults stamps it before writing, and the constructor sets
// its own. Built in, the second line is hidden.
LabelFourPointRecord& CLabelFourPointBisection::DefaultType()
{
    static LabelFourPointRecord defaults{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2.0, 2.0, 4, 0x00800000u};
    return defaults;
}

BOOL CLabelFourPointBisection::LoadClassDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, DefaultCommon()))
        return FALSE;
    // Read into a local first, so a short file leaves the type defaults as they were. The common
    // defaults have already been read by then and are not put back.
    LabelFourPointRecord read;
    if (!ReadFully(fd, &read, sizeof read))
        return FALSE;
    DefaultType() = read;
    return TRUE;
}

BOOL CLabelFourPointBisection::SaveClassDefaults(int fd)
{
    DefaultType().signature = kLabelFourPointSignature;
    return WriteLabelDefaultsRecord(fd, DefaultCommon()) &&
           WriteFully(fd, &DefaultType(), sizeof(LabelFourPointRecord));
}

CLabelFourPointBisection::CLabelFourPointBisection() : CLabelObject(kLabelKindFourPointBisection)
{
    const LabelFourPointRecord& d = DefaultType();
    // Offsets of 0 put P2, P3 and P4 on P1 until they are placed; just the settings come from the
    // defaults.
    m_type = LabelFourPointRecord{kLabelFourPointSignature, kLabelRecordVersion, 0, 0, 0, 0, 0, 0,
                                  d.showPerpendicular, 0, d.extension, d.secondFactor, d.dotSize,
                                  d.perpendicularColor};
    InitFromDefaults(kLabelKindFourPointBisection, DefaultCommon());
}

// Gives the common record followed directly by the type record as raw bytes, the layout SetRecord
// expects. If allocation fails the result is null and size is left unchanged, so test the pointer
// first.
LabelRecordBuffer CLabelFourPointBisection::GetRecord(int& size) const
{
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelFourPointRecord);
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[kTotal]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    size = kTotal;
    return buffer;
}

int CLabelFourPointBisection::SetRecord(const BYTE* data, int size)
{
    constexpr int kTotal = sizeof(LabelCommonRecord) + sizeof(LabelFourPointRecord);
    if (data == nullptr || size < kTotal)
        return -1;
    // The type part is copied out and checked before SetCommonRecord runs, so a wrong signature or
    // version is turned away with the label unchanged.
    LabelFourPointRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    if (type.signature != kLabelFourPointSignature || type.version != kLabelRecordVersion)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    m_type = type;
    m_step = 5;
    UpdateHandles();
    return kTotal;
}

CLabelObject* CLabelFourPointBisection::Clone() const
{
    auto* copy = new (std::nothrow) CLabelFourPointBisection;
    if (copy == nullptr)
        return nullptr;
    copy->m_record = m_record;
    copy->m_type = m_type;
    copy->m_step = m_step;
    // The selection is not copied, so the handles follow the copy's own m_selected.
    copy->UpdateHandles();
    return copy;
}

BOOL CLabelFourPointBisection::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelFourPointBisection::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

// An index outside 1 to 3 gives P1. For the others the offset is added: P1 x 100 with p3x -60
// gives 40.
CPoint CLabelFourPointBisection::Point(int index) const
{
    const int32_t* offsets[4][2] = {{nullptr, nullptr}, {&m_type.p2x, &m_type.p2y}, {&m_type.p3x, &m_type.p3y},
                                    {&m_type.p4x, &m_type.p4y}};
    if (index <= 0 || index > 3)
        return CPoint(m_record.x, m_record.y);
    return CPoint(Saturated(int64_t(m_record.x) + *offsets[index][0]),
                  Saturated(int64_t(m_record.y) + *offsets[index][1]));
}

// Setting P1 alone carries the other three along, since their offsets stay the same. The others
// are stored relative to the current P1, so P1 has to be set before them.
void CLabelFourPointBisection::SetPoint(int index, CPoint point)
{
    int32_t* offsets[4][2] = {{nullptr, nullptr}, {&m_type.p2x, &m_type.p2y}, {&m_type.p3x, &m_type.p3y},
                              {&m_type.p4x, &m_type.p4y}};
    if (index <= 0 || index > 3) {
        m_record.x = point.x;
        m_record.y = point.y;
        return;
    }
    *offsets[index][0] = Saturated(int64_t(point.x) - m_record.x);
    *offsets[index][1] = Saturated(int64_t(point.y) - m_record.y);
}

void CLabelFourPointBisection::SetPoints(CPoint p1, CPoint p2, CPoint p3, CPoint p4)
{
    m_record.x = p1.x;
    m_record.y = p1.y;
    SetPoint(1, p2);
    SetPoint(2, p3);
    SetPoint(3, p4);
}

// Like the two setters after it, this also changes the shared default, so labels created later
// start with the same choice.
void CLabelFourPointBisection::SetShowPerpendicular(BOOL show)
{
    m_type.showPerpendicular = show ? 1u : 0u;
    DefaultType().showPerpendicular = m_type.showPerpendicular;
}

void CLabelFourPointBisection::SetDotSize(uint32_t size)
{
    m_type.dotSize = size;
    DefaultType().dotSize = size;
}

void CLabelFourPointBisection::SetPerpendicularColor(COLORREF color)
{
    m_type.perpendicularColor = color;
    DefaultType().perpendicularColor = color;
}

// Builds at offset 0 and shifts at the end, so rounding and the construction limit depend on the
// scale but not on dx and dy.
void CLabelFourPointBisection::Construct(double scale, int dx, int dy, POINT points[4], POINT line[2],
                                         POINT perpendicular[2]) const
{
    for (int i = 0; i < 4; ++i) {
        const CPoint p = Point(i);
        points[i] = POINT{LabelDeviceCoordinate(p.x, scale, 0), LabelDeviceCoordinate(p.y, scale, 0)};
    }
    // BuildFourPointBisection leaves these alone when it fails, and its result is not tested here:
    // a failure gives lines of no length, which can still be shifted and drawn.
    perpendicular[0] = perpendicular[1] = POINT{0, 0};
    BuildFourPointBisection(points, m_type.extension, line, perpendicular);
    const auto shift = [dx, dy](POINT& p) {
        p.x = static_cast<LONG>(std::clamp<int64_t>(int64_t(p.x) + dx, -kLabelDeviceLimit, kLabelDeviceLimit));
        p.y = static_cast<LONG>(std::clamp<int64_t>(int64_t(p.y) + dy, -kLabelDeviceLimit, kLabelDeviceLimit));
    };
    for (int i = 0; i < 4; ++i)
        shift(points[i]);
    for (int i = 0; i < 2; ++i) {
        shift(line[i]);
        shift(perpendicular[i]);
    }
}

// Scale 1 without a shift gives the ends in the label's own coordinates. The result is 1 even when
// the construction fails, and both ends are then the same point.
int CLabelFourPointBisection::GetBisector(POINT* a, POINT* b) const
{
    POINT points[4], line[2], perpendicular[2];
    Construct(1.0, 0, 0, points, line, perpendicular);
    *a = line[0];
    *b = line[1];
    return 1;
}

int CLabelFourPointBisection::GetPerpendicular(POINT* a, POINT* b) const
{
    POINT points[4], line[2], perpendicular[2];
    Construct(1.0, 0, 0, points, line, perpendicular);
    *a = perpendicular[0];
    *b = perpendicular[1];
    return 1;
}

void CLabelFourPointBisection::GetBisectorMidpoint(POINT* out) const
{
    if (out == nullptr)
        return;
    POINT a, b;
    GetBisector(&a, &b);
    // Subtracting in double keeps ends that lie far apart from overflowing. Ends 10 and 15 meet at
    // 12.5, which becomes 13.
    out->x = Truncated(a.x + 0.5 * (double(b.x) - a.x) + 0.5);
    out->y = Truncated(a.y + 0.5 * (double(b.y) - a.y) + 0.5);
}

// A hidden second line cannot be chosen, and equal distances go to the first line.
BOOL CLabelFourPointBisection::IsNearerFirstLine(int x, int y) const
{
    if (m_type.showPerpendicular == 0)
        return TRUE;
    POINT a1, b1, a2, b2;
    GetBisector(&a1, &b1);
    GetPerpendicular(&a2, &b2);
    const POINT p{x, y};
    return LabelDistanceFromLine(a2, b2, p) >= LabelDistanceFromLine(a1, b1, p);
}

void CLabelFourPointBisection::UpdateHandles()
{
    // Cleared first, so an unselected label keeps empty rectangles, which PtInRect never matches.
    for (int i = 0; i < 4; ++i)
        m_handles[i] = RECT{0, 0, 0, 0};
    if (!m_selected)
        return;
    for (int i = 0; i < 4; ++i) {
        const CPoint p = Point(i);
        m_handles[i] = HandleAround(p.x, p.y);
    }
}

void CLabelFourPointBisection::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = Truncated(sx * m_record.x);
    m_record.y = Truncated(sy * m_record.y);
    // The pen follows sx alone and rounds to the nearest size, 3 at 1.5 giving 5, while
    // coordinates drop their fraction.
    m_record.penSize = static_cast<uint32_t>(std::min(std::trunc(sx * m_record.penSize + 0.5), 4294967295.0));
    for (int32_t* v : {&m_type.p2x, &m_type.p3x, &m_type.p4x})
        *v = Truncated(sx * *v);
    for (int32_t* v : {&m_type.p2y, &m_type.p3y, &m_type.p4y})
        *v = Truncated(sy * *v);
    UpdateHandles();
}

void CLabelFourPointBisection::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    for (int i = 0; i < 4; ++i) {
        if (handle != kHandleCodes[i])
            continue;
        if (i == 0) {
            // The other three are read before P1 moves and stored again after it, so dragging P1
            // leaves them in place.
            const CPoint p2 = Point(1), p3 = Point(2), p4 = Point(3);
            SetPoints(CPoint(x, y), p2, p3, p4);
        } else {
            SetPoint(i, CPoint(x, y));
        }
    }
    UpdateHandles();
}

void CLabelFourPointBisection::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    SetPoints(FlipPoint(image, horizontal, Point(0)), FlipPoint(image, horizontal, Point(1)),
              FlipPoint(image, horizontal, Point(2)), FlipPoint(image, horizontal, Point(3)));
    UpdateHandles();
}

void CLabelFourPointBisection::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    SetPoints(RotatePoint(source, rotated, degrees, Point(0)), RotatePoint(source, rotated, degrees, Point(1)),
              RotatePoint(source, rotated, degrees, Point(2)), RotatePoint(source, rotated, degrees, Point(3)));
    UpdateHandles();
}

// Tracking inverts pixels, so a second call with the same points takes the outline off again.
// Handlers that move a point during construction therefore call this before the change, and again
// after it if construction goes on.
void CLabelFourPointBisection::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

// The outline is on the view when this is called, so the single TrackOnView removes it.
void CLabelFourPointBisection::EndConstruction(CWnd* view)
{
    ReleaseCapture();
    m_constructing = FALSE;
    TrackOnView(view);
}

// Presses during construction change nothing, as a point is fixed when the button comes up.
BOOL CLabelFourPointBisection::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (m_constructing)
        return TRUE;
    if (view != nullptr)
        view->SetCapture();
    m_constructing = TRUE;
    m_step = 1;
    m_record.x = x;
    m_record.y = y;
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelFourPointBisection::OnLButtonUp(CWnd* view, UINT, int x, int y)
{
    if (!m_constructing)
        return TRUE;
    TrackOnView(view);
    // The index is m_step - 1: the first release fixes P1, the fourth fixes P4 and takes m_step to
    // 5.
    SetPoint(m_step - 1, CPoint(x, y));
    ++m_step;
    if (m_step > 4) {
        ReleaseCapture();
        m_constructing = FALSE;
        UpdateHandles();
        return TRUE;
    }
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelFourPointBisection::OnLButtonDblClk(CWnd* view, UINT, int x, int y)
{
    if (!m_constructing) {
        // Without a handle pointer HitTest looks at the bounds alone.
        if (!HitTest(CPoint(x, y), nullptr))
            return FALSE;
        return EditProperties(GetViewImage(view));
    }
    // Windows sends a double click in place of the second press, after a release that has already
    // fixed a point. At step 4 it supplies P4, and the release that follows finds m_constructing
    // clear; at an earlier step too few points exist and the construction is dropped.
    if (m_step == 4) {
        TrackOnView(view);
        SetPoint(3, CPoint(x, y));
        m_step = 5;
        ReleaseCapture();
        m_constructing = FALSE;
        UpdateHandles();
        return TRUE;
    }
    EndConstruction(view);
    ::MessageBeep(MB_ICONASTERISK);
    return FALSE;
}

BOOL CLabelFourPointBisection::OnMouseMove(CWnd* view, UINT, int x, int y)
{
    if (!m_constructing)
        return FALSE;
    TrackOnView(view);
    SetPoint(m_step - 1, CPoint(x, y));
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelFourPointBisection::OnRButtonDown(CWnd* view, UINT, int, int)
{
    if (!m_constructing)
        return TRUE;
    EndConstruction(view);
    ::MessageBeep(MB_ICONASTERISK);
    return FALSE;
}

BOOL CLabelFourPointBisection::SetCursorAt(CPoint point)
{
    if (!HitTestHandles(point))
        return FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_UPARROW));
    return TRUE;
}

// Joins the rectangles spanned by P1 and each other point, leaving out those without width or
// height. For (0,0), (10,0), (10,20), (0,20) just the one to P3 counts and gives 0,0,10,20; four
// points on one horizontal or vertical line give an empty result.
CRect CLabelFourPointBisection::GetBounds() const
{
    CRect bounds(0, 0, 0, 0);
    bool any = false;
    for (int i = 1; i < 4; ++i) {
        CRect part(Point(0), Point(i));
        part.NormalizeRect();
        // Sides are compared rather than subtracted: a stored record may hold
        // points at opposite ends of the coordinate range.
        if (part.left == part.right || part.top == part.bottom)
            continue;
        if (!any) {
            bounds = part;
            any = true;
        } else {
            bounds = CRect(std::min(bounds.left, part.left), std::min(bounds.top, part.top),
                           std::max(bounds.right, part.right), std::max(bounds.bottom, part.bottom));
        }
    }
    return bounds;
}

BOOL CLabelFourPointBisection::ShowProperties(const COIPImage* image)
{
    return RunFourPointProperties(*this, image);
}

// Handles are tried first, and only on a selected label when the caller asks for a code. TRUE with
// a code of 0 means the body was hit.
BOOL CLabelFourPointBisection::HitTest(CPoint point, uint32_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    if (m_selected && handle != nullptr) {
        for (int i = 0; i < 4; ++i) {
            if (CRect(m_handles[i]).PtInRect(point)) {
                *handle = kHandleCodes[i];
                return TRUE;
            }
        }
    }
    return GetBounds().PtInRect(point);
}

void CLabelFourPointBisection::DrawDot(CDC* dc, int x, int y, double scale, BOOL invert) const
{
    const double half = std::trunc(double(m_type.dotSize) * scale);
    // Half the side of the square, at least 1 so the dot stays visible when zoomed out: size 4 at
    // zoom 0.5 gives 2, at 0.1 it gives 1.
    const int r = half < 1 ? 1 : static_cast<int>(std::min(half, 32767.0));
    CRect dot(Saturated(int64_t(x) - r), Saturated(int64_t(y) - r), Saturated(int64_t(x) + r),
              Saturated(int64_t(y) + r));
    if (invert)
        dc->InvertRect(&dot);
    else
        dc->FillSolidRect(&dot, m_record.colorScheme == kLabelSchemeColor ? m_record.color
                                : m_record.colorScheme == kLabelSchemeXor ? 0x000000u
                                                                          : 0x00E0E0E0u);
}

void CLabelFourPointBisection::Draw(CDC* dc, int dx, int dy, double zoom)
{
    if (dc == nullptr)
        return;
    COLORREF main = 0, second = 0;
    int rop = 0;
    switch (m_record.colorScheme) {
    case kLabelSchemeColor:
        rop = R2_COPYPEN;
        main = m_record.color;
        second = m_type.perpendicularColor;
        break;
    case kLabelSchemeXor:
        // R2_NOT inverts the screen whatever the pen colour, so both colours can stay 0.
        rop = R2_NOT;
        break;
    case kLabelSchemeWatermark:
        // Merging ORs the pen with the screen, which lifts each colour channel to at least 0xE0
        // and leaves a pale line.
        rop = R2_MERGEPEN;
        main = second = 0x00E0E0E0u;
        break;
    default:
        return;
    }
    POINT points[4], line[2], perpendicular[2];
    Construct(zoom, dx, dy, points, line, perpendicular);
    const int width = LabelPenWidth(zoom, m_record.penSize);
    CPen mainPen(PS_SOLID, width, main);
    CPen secondPen(PS_SOLID, width, second);
    const int previousRop = dc->SetROP2(rop);
    CPen* previousPen = dc->SelectObject(&mainPen);
    for (const POINT& p : points)
        DrawDot(dc, p.x, p.y, zoom, rop == R2_NOT);
    dc->MoveTo(line[0].x, line[0].y);
    dc->LineTo(line[1].x, line[1].y);
    if (m_type.showPerpendicular != 0) {
        dc->SelectObject(&secondPen);
        dc->MoveTo(perpendicular[0].x, perpendicular[0].y);
        dc->LineTo(perpendicular[1].x, perpendicular[1].y);
    }
    // The old pen goes back before the two local pens are destroyed, since a pen must not be
    // deleted while selected.
    dc->SelectObject(previousPen);
    dc->SetROP2(previousRop);
}

void CLabelFourPointBisection::DrawTracking(CWnd*, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr)
        return;
    POINT points[4], line[2], perpendicular[2];
    Construct(zoom, dx, dy, points, line, perpendicular);
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    DrawDot(dc, points[0].x, points[0].y, zoom, TRUE);
    // A dot on top of P1 would invert the same pixels a second time and wipe it out, so points not
    // yet placed are skipped.
    for (int i = 1; i < 4; ++i)
        if (!Coincide(points[i], points[0]))
            DrawDot(dc, points[i].x, points[i].y, zoom, TRUE);
    dc->MoveTo(line[0].x, line[0].y);
    dc->LineTo(line[1].x, line[1].y);
    if (m_type.showPerpendicular != 0) {
        dc->MoveTo(perpendicular[0].x, perpendicular[0].y);
        dc->LineTo(perpendicular[1].x, perpendicular[1].y);
    }
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}

// The type record is stored with its offsets, but the constructor resets those to 0, so a new
// label takes over the settings and not the shape.
void CLabelFourPointBisection::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
}
