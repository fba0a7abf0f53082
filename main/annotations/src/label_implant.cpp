/*
 * Places the outline of an implant on an image at its true size, worked out from the image's
 * resolution, a calibration and a factor. The stored outline is kept apart from its placement:
 * BuildOutline makes a sized and turned copy each time the label is drawn or measured, and
 * m_record.x and y are the point that copy is placed around. The size depends on the image shown
 * in m_view, which the mouse, key and tracking methods supply. Dragging a handle turns the implant
 * instead of resizing it, starting from the angle that HitTest saved.
 */
#include "annotations/label_implant.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "annotations/label_pen.h"
#include "annotations/label_properties.h"
#include "imaging/image.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/wnd.h"

namespace {

// Smallest valid record. The implant's own block follows it and may be absent.
constexpr int kImplantRecordHead = sizeof(LabelCommonRecord) + sizeof(LabelImplantRecord);
constexpr double kTwoPi = 6.283185307179586;

int32_t LabelImplantSaturated(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// trunc(v) as a device coordinate within the drawing layer's range; NaN is 0.
LONG DeviceValue(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<LONG>(std::clamp(std::trunc(v), double(-kLabelDeviceLimit), double(kLabelDeviceLimit)));
}

// A non-negative extent in whole pixels, held within 32 bits.
int64_t Extent(double v)
{
    // Positive infinity becomes the largest extent, while NaN, zero and negative values give 0.
    // Fractions are dropped, so 12.9 gives 12.
    if (!std::isfinite(v) || v <= 0)
        return std::isinf(v) && v > 0 ? INT32_MAX : 0;
    return static_cast<int64_t>(std::min(std::trunc(v), double(INT32_MAX)));
}

}  // namespace

// Converts a length using the horizontal resolution and rounds it. At 4000 pixels per metre, 25 mm
// with calibration 1 is 25 * 4 = 100 pixels; calibration 2 halves that to 50. A calibration of 0
// gives a value that is not finite, reported as no result rather than cast to int.
std::optional<int> MillimetresToPixels(const COIPImage* image, double calibration, double millimetres)
{
    if (image == nullptr)
        return std::nullopt;
    LONG perMetre = 0;
    image->GetResolutionPPM(&perMetre, nullptr);
    const double pixels = std::trunc(millimetres * (double(perMetre) / 1000.0 / calibration) + 0.5);
    if (!std::isfinite(pixels) || pixels < double(INT32_MIN) || pixels > double(INT32_MAX))
        return std::nullopt;
    return static_cast<int>(pixels);
}

LabelCommonRecord& CLabelImplant::DefaultCommon()
{
    static LabelCommonRecord defaults{kLabelCommonSignature, kLabelRecordVersion, 0, 0, kLabelKindImplant,
                                      kLabelSchemeColor, -25, 0x00FFFFFFu, 1, 0, 0};
    return defaults;
}

// The signature starts as 0 and is filled in by SaveClassDefaults before writing.
LabelImplantRecord& CLabelImplant::DefaultType()
{
    static LabelImplantRecord defaults{0, kLabelRecordVersion, 1, 0x00FFFFFFu, 1.0, 0.0, 1.0, {}};
    return defaults;
}

// Reads in the order SaveClassDefaults writes: common record, then implant record. Only the fill
// settings are taken from the second; its other fields describe one placed implant and are no
// defaults.
BOOL CLabelImplant::LoadClassDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, DefaultCommon()))
        return FALSE;
    LabelImplantRecord read{};
    if (!ReadFully(fd, &read, sizeof read))
        return FALSE;
    DefaultType().noFill = read.noFill;
    DefaultType().fillColor = read.fillColor;
    return TRUE;
}

BOOL CLabelImplant::SaveClassDefaults(int fd)
{
    DefaultType().signature = kLabelImplantSignature;
    return WriteLabelDefaultsRecord(fd, DefaultCommon()) && WriteFully(fd, &DefaultType(), sizeof(LabelImplantRecord));
}

// The fill comes from the shared defaults, while the remaining values start fresh, so a new
// implant does not inherit the turn of an earlier one.
CLabelImplant::CLabelImplant() : CLabelObject(kLabelKindImplant)
{
    m_type = LabelImplantRecord{kLabelImplantSignature, kLabelRecordVersion, DefaultType().noFill,
                                DefaultType().fillColor, 1.0, 0.0, 1.0, {}};
    InitFromDefaults(kLabelKindImplant, DefaultCommon());
}

CLabelImplant::~CLabelImplant() = default;

// A label without an implant is still written, as the two head records alone. If an implant is
// present but cannot be serialized, the whole call fails and size is left untouched.
LabelRecordBuffer CLabelImplant::GetRecord(int& size) const
{
    int blockSize = 0;
    std::unique_ptr<BYTE[]> block;
    if (m_implant) {
        block.reset(m_implant->SaveToMemory(&blockSize));
        if (!block)
            return nullptr;
    }
    const int total = kImplantRecordHead + blockSize;
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[size_t(total)]);
    if (!buffer)
        return nullptr;
    std::memcpy(buffer.get(), &m_record, sizeof m_record);
    std::memcpy(buffer.get() + sizeof m_record, &m_type, sizeof m_type);
    if (blockSize > 0)
        std::memcpy(buffer.get() + kImplantRecordHead, block.get(), size_t(blockSize));
    size = total;
    return buffer;
}

// Drops the current implant before any check, so a rejected record leaves the label without one.
// The type record is checked before the common one is applied, so a wrong signature or version
// leaves m_record as it was.
int CLabelImplant::SetRecord(const BYTE* data, int size)
{
    m_implant.reset();
    if (data == nullptr || size < kImplantRecordHead)
        return -1;
    LabelImplantRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    if (type.signature != kLabelImplantSignature || type.version != kLabelRecordVersion)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    m_type = type;
    int used = 0;
    m_implant.reset(LoadImplantFromMemory(data + kImplantRecordHead, size - kImplantRecordHead, &used));
    // An implant block that cannot be read does not fail the record. The label keeps its position
    // and style, and just the head's length is reported as consumed.
    if (!m_implant)
        used = 0;
    UpdateHandles();
    return kImplantRecordHead + used;
}

// The implant is copied, so the two labels can be flipped independently. The view is not carried
// over; the copy receives one through its own mouse, key or tracking calls.
CLabelObject* CLabelImplant::Clone() const
{
    auto* copy = new (std::nothrow) CLabelImplant;
    if (copy == nullptr)
        return nullptr;
    copy->m_record = m_record;
    copy->m_type = m_type;
    if (m_implant) {
        copy->m_implant = std::make_unique<CImplantObject>();
        copy->m_implant->CopyFrom(*m_implant);
    }
    copy->UpdateHandles();
    return copy;
}

BOOL CLabelImplant::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelImplant::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

void CLabelImplant::Scale(double, double)
{
    // The implant keeps its true size whatever the image's scale.
}

// Takes ownership on TRUE only; after FALSE the caller still owns the implant. The negated
// comparison also refuses a NaN factor, which factor <= 0 would let through.
BOOL CLabelImplant::SetImplant(CImplantObject* implant, double factor)
{
    if (implant == nullptr || !(factor > 0))
        return FALSE;
    m_implant.reset(implant);
    m_type.factor = factor;
    UpdateHandles();
    return TRUE;
}

// The calibration divides the pixel size, so the handles have to be worked out again.
void CLabelImplant::SetCalibration(double calibration)
{
    m_type.calibration = calibration;
    UpdateHandles();
}

// Gives the size in pixels before turning, or nothing when the view, its image, the outline or a
// usable size is missing. The view is needed because the resolution is that of the image it shows.
std::optional<CSize> CLabelImplant::PixelSizeOf() const
{
    if (m_view == nullptr || !m_implant || !m_implant->outline)
        return std::nullopt;
    double sx = 0, sy = 0;
    m_implant->GetSizeInMillimetres(sx, sy);
    const COIPImage* image = GetViewImage(m_view);
    if ((sx == 0 && sy == 0) || image == nullptr)
        return std::nullopt;
    const auto w = MillimetresToPixels(image, m_type.calibration, m_type.factor * sx);
    const auto h = MillimetresToPixels(image, m_type.calibration, m_type.factor * sy);
    if (!w || !h)
        return std::nullopt;
    return CSize(*w, *h);
}

// Falls back to 50 by 50 when the size is unknown or both sides round to 0. A size with just one
// zero side is returned as it is.
CSize CLabelImplant::GetPixelSize() const
{
    const auto size = PixelSizeOf();
    if (size && (size->cx != 0 || size->cy != 0))
        return *size;
    return CSize(50, 50);
}

CString CLabelImplant::GetDescription() const
{
    if (!m_implant || !m_implant->outline)
        return CString();
    return m_implant->GetDescription();
}

// The order matters: fitting comes before the rotation because the pixel size belongs to the
// unturned outline, and y is negated last, after the turn. Without a view image the outline is
// returned as stored, neither sized nor turned; with an image but no known size it is still
// turned.
void CLabelImplant::BuildOutline(COSPVectorObjectList& list) const
{
    list.RemoveAll();
    if (!m_implant || !m_implant->outline)
        return;
    list.Copy(*m_implant->outline);
    if (GetViewImage(m_view) == nullptr)
        return;
    if (const auto size = PixelSizeOf())
        list.FitToSize(size->cx, size->cy);
    list.Rotate(m_type.angle);
    list.NegateY();
}

// Centres the box on the label's position using the turned outline's extent. At (100, 100), an
// outline 41 wide and 20 high gives left 100 - 20 = 80, right 121, top 90 and bottom 110. With no
// points to measure, the box is empty and sits at the position.
CRect CLabelImplant::GetBounds() const
{
    COSPVectorObjectList list;
    BuildOutline(list);
    bool any = false;
    for (int i = 0; i < list.GetCount() && !any; ++i)
        any = !list.GetAt(i)->IsEmpty();
    if (!any)
        return CRect(m_record.x, m_record.y, m_record.x, m_record.y);
    const OSPShapeBounds b = list.GetBounds();
    const int64_t width = Extent(b.maxX - b.minX);
    const int64_t height = Extent(b.maxY - b.minY + 0.5);
    const int64_t left = int64_t(m_record.x) - width / 2;
    const int64_t top = int64_t(m_record.y) - height / 2;
    return CRect(LabelImplantSaturated(left), LabelImplantSaturated(top), LabelImplantSaturated(left + width), LabelImplantSaturated(top + height));
}

// Turns the implant by the angle between the lines from the centre to the press point and to the
// mouse. The whole turn is subtracted from m_angleAtPress on each call, so moves do not add up and
// rounding does not build up during a drag.
void CLabelImplant::ResizeByHandle(uint32_t, int pressX, int pressY, int x, int y)
{
    const CRect bounds = GetBounds();
    const double cx = double((int64_t(bounds.left) + bounds.right) / 2);
    const double cy = double((int64_t(bounds.top) + bounds.bottom) / 2);
    const double ux = x - cx, uy = y - cy;
    const double vx = pressX - cx, vy = pressY - cy;
    const double lengthU = std::sqrt(ux * ux + uy * uy);
    const double lengthV = std::sqrt(vx * vx + vy * vy);
    double theta = 0;
    // A press or mouse position exactly on the centre has no direction and would divide by zero,
    // so a quarter turn is used.
    if (lengthU == 0 || lengthV == 0) {
        theta = kTwoPi / 4;
    } else {
        const double product = static_cast<float>(lengthU * lengthV);
        const double cosine = (ux * vx + uy * vy) / product;
        // acos returns NaN outside -1 to 1, which rounding can reach, so such a cosine counts as
        // no turn.
        theta = cosine >= -1 && cosine <= 1 ? std::acos(cosine) : 0.0;
    }
    // acos cannot tell the two directions apart, but the cross product's sign can. With the press
    // at (10, 0) from the centre, a mouse at (0, 10) gives -100 and theta stays a quarter turn; at
    // (0, -10) it gives 100 and theta becomes three quarters.
    if (ux * vy - uy * vx > 0)
        theta = kTwoPi - theta;
    m_type.angle = m_angleAtPress - theta;
    UpdateHandles();
}

void CLabelImplant::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    const CPoint p = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    m_record.x = p.x;
    m_record.y = p.y;
    // The stored outline itself is mirrored, so each later BuildOutline copy shows the flip.
    if (m_implant && m_implant->outline) {
        if (horizontal)
            m_implant->outline->NegateX();
        else
            m_implant->outline->NegateY();
    }
    UpdateHandles();
}

void CLabelImplant::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    const CPoint p = RotatePoint(source, rotated, degrees, CPoint(m_record.x, m_record.y));
    m_record.x = p.x;
    m_record.y = p.y;
    // The angle is kept in radians but adjusted in degrees, then brought into 0 to 360. An angle
    // of 0 with a 90 degree rotation gives 270; a 450 degree rotation gives -90, which also ends
    // as 270. fmod is skipped for an infinite value, for which it would give NaN.
    double turned = m_type.angle * 180.0 / M_PI + (360.0 - degrees);
    if (std::isfinite(turned))
        turned = std::fmod(turned, 360.0);
    if (turned < 0)
        turned += 360.0;
    m_type.angle = turned * M_PI / 180.0;
    UpdateHandles();
}

BOOL CLabelImplant::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    // Each mouse and key handler stores its view, because without one PixelSizeOf has no image to
    // take the resolution from. The press point becomes the label's position; no box is dragged
    // out, since the implant brings its own size.
    m_view = view;
    if (view != nullptr)
        view->SetCapture();
    m_record.x = x;
    m_record.y = y;
    return TRUE;
}

BOOL CLabelImplant::OnLButtonUp(CWnd* view, UINT, int, int)
{
    m_view = view;
    ReleaseCapture();
    return TRUE;
}

BOOL CLabelImplant::OnLButtonDblClk(CWnd* view, UINT, int x, int y)
{
    m_view = view;
    if (!HitTest(CPoint(x, y), nullptr))
        return FALSE;
    return EditProperties(GetViewImage(view));
}

BOOL CLabelImplant::OnMouseMove(CWnd* view, UINT, int, int)
{
    m_view = view;
    return FALSE;
}

BOOL CLabelImplant::OnKeyDown(CWnd* view, UINT, UINT, UINT)
{
    m_view = view;
    return FALSE;
}

BOOL CLabelImplant::SetCursorAt(CPoint point)
{
    if (!HitTestHandles(point))
        return FALSE;
    ::SetCursor(::LoadCursor(nullptr, IDC_CROSS));
    return TRUE;
}

BOOL CLabelImplant::ShowProperties(const COIPImage* image)
{
    return RunImplantProperties(*this, image);
}

// Besides testing, this saves the angle that ResizeByHandle starts from, so it has to run before a
// handle drag. Running it again during the drag would move the base and count the turn so far
// twice.
BOOL CLabelImplant::HitTest(CPoint point, uint32_t* handle)
{
    m_angleAtPress = m_type.angle;
    if (handle != nullptr)
        *handle = 0;
    // Handles are tried before the body so that a handle lying over the box wins. A hit on the
    // body leaves the code at 0.
    if (m_selected && handle != nullptr) {
        // Listed in the order of m_handles; the loop pairs the two arrays by index.
        static const uint32_t codes[4] = {kLabelHandleTopLeft, kLabelHandleTopRight, kLabelHandleBottomRight,
                                          kLabelHandleBottomLeft};
        for (int i = 0; i < 4; ++i) {
            if (CRect(m_handles[i]).PtInRect(point)) {
                *handle = codes[i];
                return TRUE;
            }
        }
    }
    return GetBounds().PtInRect(point);
}

// The outline's points are relative to the label's position, so they are scaled by the zoom and
// then shifted: x = 10 at zoom 2 with ox = 100 lands on 120. Each shape is drawn as its own closed
// polygon with the pen and brush currently selected in dc.
void CLabelImplant::DrawOutline(CDC* dc, int dx, int dy, double zoom)
{
    COSPVectorObjectList list;
    BuildOutline(list);
    const double ox = LabelDeviceCoordinate(m_record.x, zoom, dx);
    const double oy = LabelDeviceCoordinate(m_record.y, zoom, dy);
    std::vector<POINT> points;
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto& shape = list.GetAt(i)->GetPoints();
        if (shape.empty())
            continue;
        points.clear();
        for (const COSPRealPoint& p : shape)
            points.push_back(POINT{DeviceValue(p.x * zoom + ox), DeviceValue(p.y * zoom + oy)});
        dc->Polygon(points.data(), static_cast<int>(points.size()));
    }
}

void CLabelImplant::Draw(CDC* dc, int dx, int dy, double zoom)
{
    if (dc == nullptr || !m_implant || !m_implant->outline)
        return;
    CLabelSchemePen pen(dc, m_record, zoom, m_type.noFill != 0, m_type.fillColor);
    if (!pen.Draws())
        return;
    DrawOutline(dc, dx, dy, zoom);
}

void CLabelImplant::DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy)
{
    // Set before drawing, because BuildOutline needs a view to size and turn the outline. A view
    // that is already known is kept.
    if (m_view == nullptr)
        m_view = view;
    if (dc == nullptr)
        return;
    // Inverting drawing means the same call repeated erases the outline, provided position, angle
    // and zoom have not changed in between.
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    DrawOutline(dc, dx, dy, zoom);
    dc->SelectObject(brush);
    dc->SetROP2(previous);
}

// Fits the stored outline to the rectangle without going through BuildOutline, so the angle,
// factor, calibration and view have no effect here.
void CLabelImplant::DrawInRect(CDC* dc, int left, int top, int right, int bottom)
{
    if (dc == nullptr || !m_implant || !m_implant->outline)
        return;
    CLabelSchemePen pen(dc, m_record, 1.0, m_type.noFill != 0, m_type.fillColor);
    if (!pen.Draws())
        return;
    const CRect rect(left, top, right, bottom);
    m_implant->outline->DrawFitted(dc, rect, FALSE);
}

// Copies the whole implant record, but new labels take just its fill settings.
void CLabelImplant::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
}
