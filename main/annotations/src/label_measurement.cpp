/*
 * Implements a polyline measurement label: clicks add vertices, and the lengths between them are
 * drawn as text. Vertices are stored as offsets from the origin in m_record, while m_type holds
 * unit, resolution, calibration and look, and its count has to follow the size of m_points.
 * Drawing scales the points through GetViewPoints, but lengths come from the unscaled points, so
 * zoom does not alter them. During creation the mouse handlers show an inverted figure through
 * DrawTracking and must erase it before they change the origin, a vertex or the tracking offset.
 */
#include "annotations/label_measurement.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include <QImage>

#include "annotations/measurement_properties.h"
#include "imaging/image.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_brush.h"
#include "annotations/label_pen.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/gdi_pen.h"
#include "platform/ui/wnd.h"

namespace {

// The point data starts right after these two records, so this size is part of the stored format;
// a struct change that altered it would misplace the points of existing records.
constexpr int kLabelMeasurementHeader = sizeof(LabelCommonRecord) + sizeof(LabelMeasurementRecord);
static_assert(kLabelMeasurementHeader == 316);

// Truncates toward zero and saturates, because converting an out-of-range double to int is
// undefined. 2.9 gives 2, -2.9 gives -2 and 1e12 gives INT_MAX, but NaN and both infinities give 0
// rather than a limit.
int LabelMeasurementClampInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

int ClampInt64(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
}

uint32_t RoundedUnsigned(double v)
{
    const double r = std::trunc(v + 0.5);
    if (!std::isfinite(r))
        return 0;
    return static_cast<uint32_t>(std::clamp(r, 0.0, 4294967295.0));
}

LOGFONTA MeasurementFont(LONG height)
{
    LOGFONTA font{};
    font.lfHeight = height;
    font.lfWeight = 400;
    font.lfQuality = 5;
    std::strcpy(font.lfFaceName, "MS Shell Dlg");
    return font;
}

LabelMeasurementRecord BuiltInMeasurementDefaults()
{
    LabelMeasurementRecord record{};
    record.signature = kLabelMeasurementSignature;
    record.version = kLabelRecordVersion;
    record.calibration = 1.0;
    record.unit = kMeasureMillimeters;
    record.lineColor1 = 0x00FF0000u;
    record.lineColor2 = 0x00FFFFFFu;
    record.showTotal = 1;
    record.totalFont = MeasurementFont(-19);
    record.totalBoxColor = 0x00FFFFFFu;
    record.totalPosition = kMeasurePositionCenterLine;
    record.showSegments = 1;
    record.segmentFont = MeasurementFont(14);
    record.segmentNoBox = 1;
    return record;
}

// Dots per centimetre in hundredths, as the lengths in centimetres use them.
double DotsPerCentimeterHundredths(uint32_t dpi)
{
    // At 96 dpi, 96 / 2.54 * 100 is 3779.53, which becomes 3780, that is 37.80 dots per
    // centimetre. This rounding is why centimetres are not exactly 2.54 times the inches.
    return std::trunc(dpi / 2.54 * 100 + 0.5);
}

// The half step is truncated toward a, so argument order matters for odd distances: from 10 to 15
// gives 12, from 15 to 10 gives 13.
CPoint Middle(const POINT& a, const POINT& b)
{
    return CPoint(ClampInt64(a.x + (int64_t(b.x) - a.x) / 2), ClampInt64(a.y + (int64_t(b.y) - a.y) / 2));
}

// The look of each element in a colour scheme; false for schemes that draw nothing.
struct SchemeLook {
    int rop;
    COLORREF dot;
    COLORREF dash;
    COLORREF gap;
};

bool LookOf(const LabelCommonRecord& common, const LabelMeasurementRecord& type, SchemeLook& look)
{
    switch (common.colorScheme) {
    case kLabelSchemeColor:
        look = {R2_COPYPEN, common.color, type.lineColor1, type.lineColor2};
        return true;
    case kLabelSchemeXor:
        look = {R2_NOT, 0x000000u, 0x000000u, 0xFFFFFFu};
        return true;
    case kLabelSchemeWatermark:
        // R2_MERGEPEN ORs the colour into the image: a pixel of 0x202020 becomes 0xE0E0E0 and a
        // white one stays white. The black gap adds nothing, so the image shows through between
        // the dashes.
        look = {R2_MERGEPEN, 0xE0E0E0u, 0xE0E0E0u, 0x000000u};
        return true;
    default:
        return false;
    }
}

}  // namespace

// A face name copied from a record may fill the whole array without a terminator; writing one in
// the last slot keeps later string reads inside the array.
void TerminateMeasurementFonts(LabelMeasurementRecord& record)
{
    record.totalFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    record.segmentFont.lfFaceName[LF_FACESIZE - 1] = '\0';
}

LabelCommonRecord& CLabelMeasurement::DefaultCommon()
{
    static LabelCommonRecord defaults{kLabelCommonSignature, kLabelRecordVersion, 0, 0, kLabelKindMeasurement,
                                      kLabelSchemeColor, -25, 0, 1, 0, 0};
    return defaults;
}

LabelMeasurementRecord& CLabelMeasurement::DefaultType()
{
    static LabelMeasurementRecord defaults = BuiltInMeasurementDefaults();
    return defaults;
}

void CLabelMeasurement::PrepareClassDefaults()
{
    DefaultCommon().penSize = 2;
}

BOOL CLabelMeasurement::LoadClassDefaults(int fd)
{
    if (!ReadLabelDefaultsRecord(fd, DefaultCommon()))
        return FALSE;
    LabelMeasurementRecord read;
    if (!ReadFully(fd, &read, sizeof read))
        return FALSE;
    TerminateMeasurementFonts(read);
    auto* bytes = reinterpret_cast<BYTE*>(&DefaultType());
    const auto* from = reinterpret_cast<const BYTE*>(&read);
    // Only bytes 24 to 191 and 256 to 259 are taken from the stored record; the other defaults
    // stay as they are. The offsets are tied to the struct layout, so moving a field means
    // revisiting them.
    std::memcpy(bytes + 24, from + 24, 192 - 24);
    std::memcpy(bytes + 256, from + 256, 4);
    return TRUE;
}

BOOL CLabelMeasurement::SaveClassDefaults(int fd)
{
    return WriteLabelDefaultsRecord(fd, DefaultCommon()) &&
           WriteFully(fd, &DefaultType(), sizeof(LabelMeasurementRecord));
}

// Copies the look field by field and leaves out calibration, resolutions and count, since those
// belong to one image and one line, not to the defaults.
CLabelMeasurement::CLabelMeasurement() : CLabelObject(kLabelKindMeasurement)
{
    const LabelMeasurementRecord& d = DefaultType();
    m_type.signature = kLabelMeasurementSignature;
    m_type.version = kLabelRecordVersion;
    // Calibration and resolutions come from the view at the first click.
    m_type.unit = d.unit;
    m_type.lineColor1 = d.lineColor1;
    m_type.lineColor2 = d.lineColor2;
    m_type.showTotal = d.showTotal;
    m_type.totalFont = d.totalFont;
    m_type.totalTextColor = d.totalTextColor;
    m_type.totalNoBox = d.totalNoBox;
    m_type.totalBoxColor = d.totalBoxColor;
    m_type.totalPosition = d.totalPosition;
    m_type.showSegments = d.showSegments;
    m_type.segmentFont = d.segmentFont;
    m_type.segmentTextColor = d.segmentTextColor;
    m_type.segmentNoBox = d.segmentNoBox;
    m_type.segmentBoxColor = d.segmentBoxColor;
    InitFromDefaults(kLabelKindMeasurement, DefaultCommon());
}

int64_t CLabelMeasurement::RecordBytesFor(uint64_t count, int64_t available)
{
    return CLabelPointList::RecordBytesFor(kLabelMeasurementHeader, count, available);
}

// Writes the common record, the type record and then the points into one buffer that the caller
// owns. Null means the total would not fit in an int or memory ran out; size is then untouched, so
// the pointer has to be checked first.
LabelRecordBuffer CLabelMeasurement::GetRecord(int& size) const
{
    const uint64_t n = m_points.Size();
    const uint64_t total = kLabelMeasurementHeader + m_points.StoredBytes();
    if (total > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return nullptr;
    LabelRecordBuffer buffer(new (std::nothrow) BYTE[total]);
    if (!buffer)
        return nullptr;
    LabelMeasurementRecord type = m_type;
    std::memset(type.reserved, 0, sizeof type.reserved);
    std::memset(type.pointArrays, 0, sizeof type.pointArrays);
    type.count = static_cast<uint32_t>(n);
    BYTE* out = buffer.get();
    std::memcpy(out, &m_record, sizeof m_record);
    std::memcpy(out + sizeof m_record, &type, sizeof type);
    m_points.Store(out + kLabelMeasurementHeader);
    size = static_cast<int>(total);
    return buffer;
}

// Returns the number of bytes the record takes, or -1. Signature, version and count are checked
// before anything is assigned, so a record that fails one of those checks leaves the label
// unchanged.
int CLabelMeasurement::SetRecord(const BYTE* data, int size)
{
    if (data == nullptr || size < kLabelMeasurementHeader)
        return -1;
    LabelMeasurementRecord type;
    std::memcpy(&type, data + sizeof(LabelCommonRecord), sizeof type);
    if (type.signature != kLabelMeasurementSignature || type.version != kLabelRecordVersion)
        return -1;
    const int64_t total = RecordBytesFor(type.count, size);
    if (total < 0)
        return -1;
    if (SetCommonRecord(data, size) < 0)
        return -1;
    TerminateMeasurementFonts(type);
    m_type = type;
    // If the points cannot be loaded, the label keeps its settings with a count of 0, and the full
    // record length is still returned.
    if (!m_points.Load(data + kLabelMeasurementHeader, type.count))
        m_type.count = 0;
    UpdateHandles();
    return static_cast<int>(total);
}

// Copies the points first, as that step can throw, and deletes the half-built copy if it does.
// Creation, tracking and selection state are not carried over. The caller owns the result and must
// handle null.
CLabelObject* CLabelMeasurement::Clone() const
{
    auto* copy = new (std::nothrow) CLabelMeasurement;
    if (copy == nullptr)
        return nullptr;
    try {
        copy->m_points = m_points;
    } catch (const std::bad_alloc&) {
        delete copy;
        return nullptr;
    }
    copy->m_record = m_record;
    copy->m_type = m_type;
    copy->UpdateHandles();
    return copy;
}

BOOL CLabelMeasurement::LoadDefaults(int fd)
{
    return LoadClassDefaults(fd);
}

BOOL CLabelMeasurement::SaveDefaults(int fd)
{
    return SaveClassDefaults(fd);
}

BOOL CLabelMeasurement::SupportsInvertedDrawing() const
{
    return TRUE;
}

void CLabelMeasurement::CopyToDefaults() const
{
    DefaultCommon() = m_record;
    DefaultType() = m_type;
    DefaultType().count = 0;
}

void CLabelMeasurement::SetPoints(CPoint origin, const std::vector<int32_t>& dx, const std::vector<int32_t>& dy)
{
    m_record.x = origin.x;
    m_record.y = origin.y;
    m_points.Assign(dx, dy);
    m_type.count = static_cast<uint32_t>(m_points.Size());
    UpdateHandles();
}

BOOL CLabelMeasurement::AddPoint(int x, int y)
{
    return InsertPoint(m_points.Size(), x, y);
}

// Inserts behind index, limited to the end: with 3 points, index 0 puts the new one at 1, and
// index 3, as AddPoint passes it, at 3. Handles are not refreshed here, so callers do that once
// the line is complete.
BOOL CLabelMeasurement::InsertPoint(size_t index, int x, int y)
{
    const size_t at = m_points.IsEmpty() ? 0 : std::min(index + 1, m_points.Size());
    if (!m_points.Insert(at, static_cast<int32_t>(ClampInt64(int64_t(x) - m_record.x)),
                         static_cast<int32_t>(ClampInt64(int64_t(y) - m_record.y))))
        return FALSE;
    m_type.count = static_cast<uint32_t>(m_points.Size());
    return TRUE;
}

// Moves the origin to the top left of the bounds without moving a point. With origin 100 and
// offsets 0 and -30 the left edge is 70, so the shift is -30, the offsets become 30 and 0, and the
// origin becomes 70.
CPoint CLabelMeasurement::NormalizeOrigin()
{
    const CRect bounds = GetBounds();
    if (m_points.IsEmpty())
        return CPoint(m_record.x, m_record.y);
    const int64_t shiftX = int64_t(bounds.left) - m_record.x;
    const int64_t shiftY = int64_t(bounds.top) - m_record.y;
    m_points.ForEach([shiftX, shiftY](int32_t& dx, int32_t& dy) {
        dx = static_cast<int32_t>(ClampInt64(dx - shiftX));
        dy = static_cast<int32_t>(ClampInt64(dy - shiftY));
    });
    m_record.x = bounds.left;
    m_record.y = bounds.top;
    UpdateHandles();
    return CPoint(m_record.x, m_record.y);
}

// dx and dy are added before scaling, so they are in image units, and the product is truncated
// toward zero. Returns 0 with an empty vector when there are no points or memory runs out.
int CLabelMeasurement::GetViewPoints(std::vector<POINT>& points, int dx, int dy, double scale) const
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
        points[i].x = LabelMeasurementClampInt(scale * (double(m_record.x) + m_points.X(i) + dx));
        points[i].y = LabelMeasurementClampInt(scale * (double(m_record.y) + m_points.Y(i) + dy));
    }
    return static_cast<int>(n);
}

int CLabelMeasurement::GetViewPointsWithTracking(std::vector<POINT>& points, int dx, int dy, double scale, int tx,
                                                 int ty) const
{
    GetViewPoints(points, dx, dy, scale);
    try {
        points.push_back(POINT{LabelMeasurementClampInt(scale * (double(m_record.x) + tx + dx)),
                               LabelMeasurementClampInt(scale * (double(m_record.y) + ty + dy))});
    } catch (const std::bad_alloc&) {
        points.clear();
        return 0;
    }
    return static_cast<int>(points.size());
}

// Expects points that are already scaled, so dx and dy are view units here. The clamp bounds what
// reaches the drawing calls when a high zoom pushes points far outside the window.
int CLabelMeasurement::OffsetPoints(std::vector<POINT>& points, int dx, int dy) const
{
    for (POINT& p : points) {
        p.x = static_cast<int>(std::clamp<int64_t>(int64_t(p.x) + dx, -kLabelDeviceLimit, kLabelDeviceLimit));
        p.y = static_cast<int>(std::clamp<int64_t>(int64_t(p.y) + dy, -kLabelDeviceLimit, kLabelDeviceLimit));
    }
    return static_cast<int>(points.size());
}

// Each axis is divided by its own resolution before the root is taken, so the two may differ. At
// 96 by 96 dpi and calibration 1, a step of 96 across gives 1 inch and 96 / 3780 * 100, about
// 2.5397 cm. A zero resolution on either axis gives 0 for both units.
void CLabelMeasurement::GetSegmentLength(CPoint a, CPoint b, double& inches, double& centimeters) const
{
    const uint32_t rx = m_type.xResolution;
    const uint32_t ry = m_type.yResolution;
    if (rx == 0 || ry == 0) {
        inches = centimeters = 0;
        return;
    }
    const double dx = double(b.x) - a.x;
    const double dy = double(b.y) - a.y;
    const double k = m_type.calibration;
    inches = std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry)) * k;
    const double cx = DotsPerCentimeterHundredths(rx);
    const double cy = DotsPerCentimeterHundredths(ry);
    const double ux = dx / cx * 100;
    const double uy = dy / cy * 100;
    centimeters = std::sqrt(ux * ux + uy * uy) * k;
}

// Sums the segments and, with withTracking, adds the piece from the last point to the pointer, so
// one point is then enough. A tracking offset of 0, 0 stands for no pointer position.
MeasureLengths CLabelMeasurement::GetTotalLength(bool withTracking) const
{
    MeasureLengths total;
    const size_t n = m_points.Size();
    if (n == 0 || (!withTracking && n < 2))
        return total;
    for (size_t i = 1; i < n; ++i) {
        double in = 0, cm = 0;
        GetSegmentLength(GetPoint(int(i - 1)), GetPoint(int(i)), in, cm);
        total.inches += in;
        total.centimeters += cm;
    }
    if (withTracking && (m_trackX != 0 || m_trackY != 0)) {
        double in = 0, cm = 0;
        GetSegmentLength(GetPoint(int(n - 1)), CPoint(ClampInt64(int64_t(m_record.x) + m_trackX),
                                                      ClampInt64(int64_t(m_record.y) + m_trackY)),
                         in, cm);
        total.inches += in;
        total.centimeters += cm;
    }
    total.millimeters = total.centimeters * 10;
    return total;
}

// Calibration is a plain factor on each segment, so dividing the sums by it gives the lengths at
// factor 1.
MeasureLengths CLabelMeasurement::GetUncalibratedTotalLength() const
{
    MeasureLengths total = GetTotalLength(false);
    const double k = m_type.calibration;
    if (k != 0) {
        total.inches /= k;
        total.centimeters /= k;
        total.millimeters /= k;
    }
    return total;
}

// The arrays get one entry per point, not per segment: 4 points give segments = 3 and four
// entries, the last of which stays 0. Either array may be null. FALSE means an allocation failed;
// the totals are set by then.
BOOL CLabelMeasurement::GetLengths(double& inches, double& centimeters, int& segments,
                                   std::vector<double>* inchArray, std::vector<double>* centimeterArray) const
{
    const MeasureLengths total = GetTotalLength(false);
    inches = total.inches;
    centimeters = total.centimeters;
    const size_t n = m_points.Size();
    segments = n == 0 ? 0 : static_cast<int>(n - 1);
    try {
        if (inchArray != nullptr)
            inchArray->assign(n, 0.0);
        if (centimeterArray != nullptr)
            centimeterArray->assign(n, 0.0);
    } catch (const std::bad_alloc&) {
        if (inchArray != nullptr)
            inchArray->clear();
        return FALSE;
    }
    for (size_t i = 0; i + 1 < n; ++i) {
        double in = 0, cm = 0;
        GetSegmentLength(GetPoint(int(i)), GetPoint(int(i + 1)), in, cm);
        if (inchArray != nullptr)
            (*inchArray)[i] = in;
        if (centimeterArray != nullptr)
            (*centimeterArray)[i] = cm;
    }
    return TRUE;
}

double CLabelMeasurement::DisplayValue(double inches, double centimeters) const
{
    if (m_type.unit == kMeasureInches)
        return inches;
    if (m_type.unit == kMeasureMillimeters)
        return centimeters * 10;
    return centimeters;
}

// Has to choose its unit by the same rule as DisplayValue, or the total and the segment texts
// would disagree.
CString CLabelMeasurement::FormatTotal(const MeasureLengths& lengths) const
{
    CString text;
    if (m_type.unit == kMeasureInches)
        text.Format("%.2lf in", lengths.inches);
    else if (m_type.unit == kMeasureMillimeters)
        text.Format("%.2lf mm", lengths.centimeters * 10);
    else
        text.Format("%.2lf cm", lengths.centimeters);
    return text;
}

// Without points the rectangle is inverted, with left and top at the maximum, so HitTest finds
// nothing in it. Otherwise right and bottom are the largest point coordinates themselves, not one
// past them.
CRect CLabelMeasurement::GetBounds() const
{
    if (m_points.IsEmpty())
        return CRect(0x7FFFFFFF, 0x7FFFFFFF, 0, 0);
    CRect bounds(GetPoint(0), GetPoint(0));
    for (int i = 1; i < GetPointCount(); ++i) {
        const CPoint p = GetPoint(i);
        bounds.left = std::min(bounds.left, p.x);
        bounds.top = std::min(bounds.top, p.y);
        bounds.right = std::max(bounds.right, p.x);
        bounds.bottom = std::max(bounds.bottom, p.y);
    }
    return bounds;
}

CRect CLabelMeasurement::GetDrawnBounds() const
{
    // The bounds hold only the points, as picking wants; a burn into the
    // image must also reach the length texts and their boxes, or a printed
    // or exported measurement keeps only the rows its line crosses.
    CRect bounds = GetBounds();
    std::vector<POINT> points;
    if (m_points.IsEmpty() || GetViewPoints(points, 0, 0, 1.0) < 2)
        return bounds;
    CDC dc;
    // The texts are drawn onto a single pixel just to get their rectangles back; a scale of 1.0
    // keeps those in image units like the bounds.
    QImage scratch(1, 1, QImage::Format_RGB32);
    if (!dc.CreateCompatibleDC(nullptr))
        return bounds;
    dc.AttachImage(&scratch);
    auto take = [&bounds](const CRect& text) {
        if (text.right <= text.left || text.bottom <= text.top)
            return;
        bounds.left = std::min(bounds.left, text.left);
        bounds.top = std::min(bounds.top, text.top);
        bounds.right = std::max(bounds.right, text.right);
        bounds.bottom = std::max(bounds.bottom, text.bottom);
    };
    if (m_type.showTotal != 0) {
        CRect total;
        DrawTotalLength(&dc, 1.0, points, false, &total);
        take(total);
    }
    if (m_type.showSegments != 0 && points.size() > 2)
        for (const auto& [text, anchor] : SegmentTexts(points)) {
            CRect box;
            DrawCenteredText(&dc, 1.0, text, anchor, m_type.segmentFont, m_type.segmentTextColor,
                             m_type.segmentNoBox != 0, m_type.segmentBoxColor, &box);
            take(box);
        }
    // scratch is declared after dc and so destroyed first; detaching here keeps dc from holding an
    // image that is gone.
    dc.DetachImage();
    return bounds;
}

// Values come from the stored image points and only the anchors from points, so the texts read the
// same at any zoom. Entry i of points must be vertex i of the label, or a length lands on the
// wrong segment.
std::vector<std::pair<CString, CPoint>> CLabelMeasurement::SegmentTexts(const std::vector<POINT>& points) const
{
    std::vector<std::pair<CString, CPoint>> texts;
    std::vector<double> inches, centimeters;
    double totalIn = 0, totalCm = 0;
    int segments = 0;
    if (points.size() < 2 || !GetLengths(totalIn, totalCm, segments, &inches, &centimeters))
        return texts;
    for (size_t i = 0; i + 1 < points.size() && i < inches.size(); ++i) {
        CString text;
        text.Format("%.2lf", DisplayValue(inches[i], centimeters[i]));
        texts.emplace_back(text, Middle(points[i], points[i + 1]));
    }
    return texts;
}

// Resolution is scaled along with the points so that the length holds: at factor 2 a 96-pixel step
// at 96 dpi becomes 192 pixels at 192 dpi, still 1 inch. Negative factors are refused.
void CLabelMeasurement::Scale(double sx, double sy)
{
    if (sx < 0 || sy < 0)
        return;
    m_record.x = LabelMeasurementClampInt(sx * m_record.x);
    m_record.y = LabelMeasurementClampInt(sy * m_record.y);
    m_record.penSize = RoundedUnsigned(sx * m_record.penSize);
    // The floor of 1 keeps a strong reduction from rounding the resolution to 0, which
    // GetSegmentLength takes as no length at all.
    m_type.xResolution = std::max(1u, RoundedUnsigned(sx * m_type.xResolution));
    m_type.yResolution = std::max(1u, RoundedUnsigned(sy * m_type.yResolution));
    for (LOGFONTA* font : {&m_type.totalFont, &m_type.segmentFont}) {
        font->lfWidth = LabelMeasurementClampInt(sx * font->lfWidth);
        font->lfHeight = LabelMeasurementClampInt(sy * font->lfHeight);
    }
    m_points.ForEach([sx, sy](int32_t& dx, int32_t& dy) {
        dx = LabelMeasurementClampInt(sx * dx);
        dy = LabelMeasurementClampInt(sy * dy);
    });
    UpdateHandles();
}

// The high half of handle names the kind and the low half the point index, so kMeasurePointHandle
// | 2 moves the third point. The origin stays where it is, even if the point goes left of or above
// it, so offsets may become negative.
void CLabelMeasurement::ResizeByHandle(uint32_t handle, int, int, int x, int y)
{
    if ((handle & 0xFFFF0000u) != kMeasurePointHandle)
        return;
    const size_t i = handle & 0xFFFFu;
    if (i >= m_points.Size())
        return;
    m_points.Set(i, static_cast<int32_t>(ClampInt64(int64_t(x) - m_record.x)),
                 static_cast<int32_t>(ClampInt64(int64_t(y) - m_record.y)));
    UpdateHandles();
}

// Each offset is rebuilt as mirrored point minus mirrored origin: if FlipPoint takes an origin of
// 10 to 89 and a point at 30 to 69, the offset goes from 20 to -20.
void CLabelMeasurement::Flip(const COIPImage* image, BOOL horizontal)
{
    if (image == nullptr)
        return;
    const CPoint origin = FlipPoint(image, horizontal, CPoint(m_record.x, m_record.y));
    for (size_t i = 0; i < m_points.Size(); ++i) {
        const CPoint p = FlipPoint(image, horizontal, GetPoint(int(i)));
        m_points.Set(i, static_cast<int32_t>(ClampInt64(int64_t(p.x) - origin.x)),
                     static_cast<int32_t>(ClampInt64(int64_t(p.y) - origin.y)));
    }
    // Stored only after the loop, because GetPoint adds the old origin to each offset it reads.
    m_record.x = origin.x;
    m_record.y = origin.y;
    UpdateHandles();
}

void CLabelMeasurement::Rotate(const COIPImage* source, const COIPImage* rotated, double degrees)
{
    if (source == nullptr || rotated == nullptr)
        return;
    // Held in a local until the loop is over, for the same reason as in Flip: GetPoint still needs
    // the old origin.
    const CPoint origin = RotatePoint(source, rotated, degrees, CPoint(m_record.x, m_record.y));
    for (size_t i = 0; i < m_points.Size(); ++i) {
        const CPoint p = RotatePoint(source, rotated, degrees, GetPoint(int(i)));
        m_points.Set(i, static_cast<int32_t>(ClampInt64(int64_t(p.x) - origin.x)),
                     static_cast<int32_t>(ClampInt64(int64_t(p.y) - origin.y)));
    }
    m_record.x = origin.x;
    m_record.y = origin.y;
    UpdateHandles();
}

namespace {

// The box is half open and 12 units wide: for p.x = 50 it takes 44 up to 55.
bool InPointBox(CPoint p, CPoint point)
{
    return int64_t(point.x) >= int64_t(p.x) - 6 && int64_t(point.x) < int64_t(p.x) + 6 &&
           int64_t(point.y) >= int64_t(p.y) - 6 && int64_t(point.y) < int64_t(p.y) + 6;
}

}  // namespace

// Returns the first segment whose line passes within 3 units of point, or -1. The distances to
// both ends may not exceed the segment length, which stops hits beyond them. From (0,0) to (10,0),
// the point (5,3) gives cross -30 and 900 / 100 = 9, a hit; (5,4) gives 16, and (11,0) is 11 from
// the start, both misses.
int CLabelMeasurement::HitTestSegment(CPoint point) const
{
    const int n = GetPointCount();
    if (n < 2)
        return -1;
    for (int i = 0; i + 1 < n; ++i) {
        const CPoint a = GetPoint(i);
        const CPoint b = GetPoint(i + 1);
        const double ex = double(b.x) - a.x;
        const double ey = double(b.y) - a.y;
        const double l2 = ex * ex + ey * ey;
        // Two equal points have no direction, and dividing by their zero length would give NaN.
        if (l2 == 0)
            continue;
        const double px = double(point.x) - a.x;
        const double py = double(point.y) - a.y;
        const double cross = px * ey - py * ex;
        const double lineDistance2 = cross * cross / l2;
        const double qx = double(point.x) - b.x;
        const double qy = double(point.y) - b.y;
        if (lineDistance2 <= 9 && px * px + py * py <= l2 && qx * qx + qy * qy <= l2)
            return i;
    }
    return -1;
}

BOOL CLabelMeasurement::HitTestHandles(CPoint point) const
{
    if (!m_selected)
        return FALSE;
    for (int i = 0; i < GetPointCount(); ++i)
        if (InPointBox(GetPoint(i), point))
            return TRUE;
    return HitTestSegment(point) >= 0;
}

// Can change the label: when it is selected and handle is not null, a hit on a segment inserts a
// point there and returns its handle, ready to be dragged. Callers that only want to ask pass null
// or use HitTestHandles. TRUE with a handle of 0 means the bounds were hit, not a point.
BOOL CLabelMeasurement::HitTest(CPoint point, uint32_t* handle)
{
    if (handle != nullptr)
        *handle = 0;
    if (m_selected && handle != nullptr) {
        for (int i = 0; i < GetPointCount() && i < 65536; ++i) {
            if (InPointBox(GetPoint(i), point)) {
                *handle = kMeasurePointHandle | uint32_t(i);
                return TRUE;
            }
        }
        const int segment = HitTestSegment(point);
        if (segment >= 0) {
            m_hitSegment = segment;
            if (InsertPoint(size_t(segment), point.x, point.y)) {
                *handle = kMeasurePointHandle | (uint32_t(segment + 1) & 0xFFFFu);
                UpdateHandles();
                return TRUE;
            }
        }
    }
    const CRect bounds = GetBounds();
    return point.x >= bounds.left && point.x < bounds.right && point.y >= bounds.top && point.y < bounds.bottom;
}

BOOL CLabelMeasurement::SetCursorAt(CPoint point)
{
    if (!m_selected)
        return FALSE;
    if (CLabelObject::SetCursorAt(point))
        return TRUE;
    for (int i = 0; i < GetPointCount(); ++i) {
        if (InPointBox(GetPoint(i), point)) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
            return TRUE;
        }
    }
    // The up arrow marks the places where HitTest would insert a new point.
    if (HitTestSegment(point) >= 0) {
        ::SetCursor(::LoadCursor(nullptr, IDC_UPARROW));
        return TRUE;
    }
    return FALSE;
}

// The figure is drawn by inversion, so a second call with unchanged state removes it; the mouse
// handlers therefore put a call before and after each change.
void CLabelMeasurement::TrackOnView(CWnd* view)
{
    DrawTrackingOnView(view, GetViewScale(view), GetViewOrigin(view));
}

// The first press starts the line with the origin at the pointer, so the first offset is 0, and
// reads calibration and resolution from the view once. Later presses erase the figure, add a
// vertex and draw it again.
BOOL CLabelMeasurement::OnLButtonDown(CWnd* view, UINT, int x, int y)
{
    if (!m_creating) {
        if (view != nullptr)
            view->SetCapture();
        m_creating = TRUE;
        m_trackX = m_trackY = 0;
        m_record.x = x;
        m_record.y = y;
        if (!AddPoint(x, y)) {
            m_creating = FALSE;
            ReleaseCapture();
            return FALSE;
        }
        m_type.calibration = GetViewCalibration(view);
        if (const COIPImage* image = GetViewImage(view)) {
            LONG rx = 0, ry = 0;
            image->GetResolution(&rx, &ry);
            m_type.xResolution = static_cast<uint32_t>(std::max<LONG>(rx, 0));
            m_type.yResolution = static_cast<uint32_t>(std::max<LONG>(ry, 0));
        }
        // No total has been drawn yet, so DrawTracking must find no old text to invalidate.
        m_trackText.SetRectEmpty();
        TrackOnView(view);
        return TRUE;
    }
    TrackOnView(view);
    if (m_points.IsEmpty()) {
        m_record.x = x;
        m_record.y = y;
    }
    AddPoint(x, y);
    m_trackX = m_trackY = 0;
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelMeasurement::OnLButtonUp(CWnd*, UINT, int, int)
{
    return TRUE;
}

// Ends the creation, or opens the properties of a finished label when the click falls within its
// bounds; HitTest gets null so that asking adds no point.
BOOL CLabelMeasurement::OnLButtonDblClk(CWnd* view, UINT flags, int x, int y)
{
    if (!m_creating) {
        if (HitTest(CPoint(x, y), nullptr))
            return EditProperties(GetViewImage(view));
        return FALSE;
    }
    (void)flags;
    ReleaseCapture();
    // The figure on screen was drawn with the origin and tracking point of
    // the creation; erase it with those before they change.
    TrackOnView(view);
    m_creating = FALSE;
    m_trackX = m_trackY = 0;
    NormalizeOrigin();
    if (m_points.IsEmpty())
        return FALSE;
    // Drawing needs two points, so a lone one is joined by another at the pointer. AddPoint
    // measures it from the origin NormalizeOrigin has just set and leaves the handles to the call
    // below.
    if (m_points.Size() == 1)
        AddPoint(x, y);
    UpdateHandles();
    return TRUE;
}

BOOL CLabelMeasurement::OnMouseMove(CWnd* view, UINT flags, int x, int y)
{
    // While the line is being placed the temporary segment and the total
    // follow the pointer whether or not the button is held, so a press that
    // is dragged shows the length it reaches; only presses add points.
    const bool leftDown = (flags & MK_LBUTTON) != 0;
    if (!m_creating && !leftDown)
        return FALSE;
    TrackOnView(view);
    // Relative to the origin, not to the last vertex, since GetViewPointsWithTracking adds the
    // origin back.
    m_trackX = ClampInt64(int64_t(x) - m_record.x);
    m_trackY = ClampInt64(int64_t(y) - m_record.y);
    TrackOnView(view);
    return TRUE;
}

BOOL CLabelMeasurement::OnRButtonDown(CWnd*, UINT, int, int)
{
    return TRUE;
}

BOOL CLabelMeasurement::ShowProperties(const COIPImage* image)
{
    return RunMeasurementProperties(*this, image);
}

void CLabelMeasurement::DrawPointMarkers(CDC* dc, double, const std::vector<POINT>& points) const
{
    SchemeLook look{};
    if (!LookOf(m_record, m_type, look))
        return;
    CPen pen(PS_SOLID, 0, look.dot);
    CBrush brush(look.dot);
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    const int previous = dc->SetROP2(look.rop);
    // penSize serves as the radius: a value of 2 draws from 2 before the point to 2 after it.
    const int r = static_cast<int>(std::min<uint32_t>(m_record.penSize, 32767));
    for (const POINT& p : points)
        dc->Ellipse(p.x - r, p.y - r, p.x + r, p.y + r);
    dc->SetROP2(previous);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
}

void CLabelMeasurement::DrawPolyline(CDC* dc, double, const std::vector<POINT>& points) const
{
    SchemeLook look{};
    if (!LookOf(m_record, m_type, look) || points.size() < 2)
        return;
    CPen pen(PS_DOT, 0, look.dash);
    CPen* oldPen = dc->SelectObject(&pen);
    const int previous = dc->SetROP2(look.rop);
    // Opaque mode fills the gaps of the dotted pen with look.gap, which gives the two-coloured
    // line.
    const int mode = dc->SetBkMode(OPAQUE);
    const COLORREF background = dc->SetBkColor(look.gap);
    dc->Polyline(points.data(), static_cast<int>(points.size()));
    dc->SetBkColor(background);
    dc->SetBkMode(mode);
    dc->SetROP2(previous);
    dc->SelectObject(oldPen);
}

void CLabelMeasurement::DrawCenteredText(CDC* dc, double scale, const CString& text, CPoint anchor,
                                         const LOGFONTA& font, COLORREF textColor, BOOL noBox, COLORREF boxColor,
                                         CRect* textRect) const
{
    DrawLabelCenteredText(dc, m_record.colorScheme, scale, text, anchor, font, textColor, noBox, boxColor, textRect);
}

void CLabelMeasurement::DrawSegmentLengths(CDC* dc, double scale, const std::vector<POINT>& points) const
{
    if (m_type.showSegments == 0 || points.size() < 2)
        return;
    for (const auto& [text, anchor] : SegmentTexts(points))
        DrawCenteredText(dc, scale, text, anchor, m_type.segmentFont, m_type.segmentTextColor,
                         m_type.segmentNoBox != 0, m_type.segmentBoxColor, nullptr);
}

// While tracking, the text sits at the first vertex, which does not move with the pointer.
// textRect hands back the text's rectangle and may be null.
void CLabelMeasurement::DrawTotalLength(CDC* dc, double scale, const std::vector<POINT>& points, bool tracking,
                                        CRect* textRect) const
{
    if (m_type.showTotal == 0 || points.size() < 2)
        return;
    const size_t n = points.size();
    CPoint anchor(points[0]);
    if (!tracking) {
        switch (m_type.totalPosition) {
        case kMeasurePositionEnd:
            anchor = CPoint(points[n - 1]);
            break;
        case kMeasurePositionCenterLine:
            // The middle of the middle segment: 4 points use points 1 and 2, and 3 points use 0
            // and 1. The check for two points above keeps n / 2 - 1 from going below 0.
            anchor = Middle(points[n / 2 - 1], points[n / 2]);
            break;
        case kMeasurePositionCenterOfObject: {
            CRect box(points[0].x, points[0].y, points[0].x, points[0].y);
            for (const POINT& p : points) {
                box.left = std::min<LONG>(box.left, p.x);
                box.top = std::min<LONG>(box.top, p.y);
                box.right = std::max<LONG>(box.right, p.x);
                box.bottom = std::max<LONG>(box.bottom, p.y);
            }
            anchor = Middle(POINT{box.left, box.top}, POINT{box.right, box.bottom});
            break;
        }
        default:
            break;
        }
    }
    DrawCenteredText(dc, scale, FormatTotal(GetTotalLength(tracking)), anchor, m_type.totalFont,
                     m_type.totalTextColor, m_type.totalNoBox != 0, m_type.totalBoxColor, textRect);
}

// Scales first and adds dx and dy afterwards, so they are device offsets that zoom does not touch.
// The texts come last so that the line and markers do not cover them.
void CLabelMeasurement::Draw(CDC* dc, int dx, int dy, double zoom)
{
    if (dc == nullptr)
        return;
    std::vector<POINT> points;
    if (GetViewPoints(points, 0, 0, zoom) == 0)
        return;
    OffsetPoints(points, dx, dy);
    if (m_record.penSize != 0)
        DrawPointMarkers(dc, zoom, points);
    DrawPolyline(dc, zoom, points);
    if (m_type.showSegments != 0 && points.size() > 2)
        DrawSegmentLengths(dc, zoom, points);
    if (m_type.showTotal != 0)
        DrawTotalLength(dc, zoom, points, false, nullptr);
}

// Boxes and line are inverted, so drawing them twice restores the pixels beneath. While m_moving
// is set it stops there, because painted text could not be undone that way.
void CLabelMeasurement::DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy)
{
    if (dc == nullptr)
        return;
    std::vector<POINT> points;
    const bool withTracking = m_trackX != 0 || m_trackY != 0;
    if (withTracking)
        GetViewPointsWithTracking(points, 0, 0, zoom, m_trackX, m_trackY);
    else
        GetViewPoints(points, 0, 0, zoom);
    OffsetPoints(points, dx, dy);
    if (points.size() < 2)
        return;
    const int previous = dc->SetROP2(R2_NOT);
    CGdiObject* brush = dc->SelectStockObject(NULL_BRUSH);
    // The tracking point is the last entry and gets no box, as it is not a vertex yet.
    const size_t real = withTracking ? points.size() - 1 : points.size();
    for (size_t i = 0; i < real; ++i)
        dc->Rectangle(points[i].x - 3, points[i].y - 3, points[i].x + 3, points[i].y + 3);
    dc->Polyline(points.data(), static_cast<int>(points.size()));
    dc->SelectObject(brush);
    dc->SetROP2(previous);
    if (m_moving)
        return;
    CRect text;
    const uint32_t scheme = m_record.colorScheme;
    // The text is painted, not inverted: drawn in the label's own colours.
    m_record.colorScheme = kLabelSchemeColor;
    DrawTotalLength(dc, zoom, points, true, &text);
    // Put back at once, since the label would otherwise be drawn and stored with the wrong scheme.
    m_record.colorScheme = scheme;
    // A shorter text would leave the ends of the longer one behind.
    if (view != nullptr && view->GetSafeHwnd() != nullptr && !m_trackText.IsRectEmpty() &&
        (text.left > m_trackText.left || text.right < m_trackText.right || text.top > m_trackText.top ||
         text.bottom < m_trackText.bottom))
        view->InvalidateRect(&m_trackText, FALSE);
    m_trackText = text;
}

// Callers keep index within the point count. The sum is formed in 64 bits and clamped, so an
// origin and offset near the int limits do not wrap.
CPoint CLabelMeasurement::GetPoint(int index) const
{
    return CPoint(ClampInt64(int64_t(m_record.x) + m_points.X(size_t(index))),
                  ClampInt64(int64_t(m_record.y) + m_points.Y(size_t(index))));
}
