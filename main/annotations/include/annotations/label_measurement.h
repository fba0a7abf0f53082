// The measurement label: a polyline of points on the image whose physical
// length (pixels through the image's resolution, times a calibration
// factor) is written in inches, millimetres or centimetres, in total and
// per segment. The calibration tool draws one too, only to measure a known
// distance.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "annotations/label_object.h"
#include "annotations/label_point_list.h"
#include "platform/ui/gdi_types.h"

constexpr uint32_t kLabelMeasurementSignature = 0xAEBEEAEEu;
enum : uint32_t { kMeasureInches = 0, kMeasureMillimeters = 1, kMeasureCentimeters = 2 };
enum : uint32_t {
    kMeasurePositionBeginning = 0,
    kMeasurePositionEnd = 1,
    kMeasurePositionCenterOfObject = 2,
    kMeasurePositionCenterLine = 3,
};
constexpr uint32_t kMeasurePointHandle = 0xFF000000u;

#pragma pack(push, 1)
struct LabelMeasurementRecord {
    uint32_t signature;
    uint32_t version;
    double calibration;
    uint32_t xResolution;  // dots per inch
    uint32_t yResolution;
    uint32_t unit;
    uint32_t lineColor1;
    uint32_t lineColor2;
    uint32_t showTotal;
    LOGFONTA totalFont;
    uint32_t totalTextColor;
    uint32_t totalNoBox;
    uint32_t totalBoxColor;
    uint32_t totalPosition;
    uint32_t showSegments;
    LOGFONTA segmentFont;
    uint32_t segmentTextColor;
    uint32_t segmentNoBox;
    uint32_t segmentBoxColor;
    uint8_t reserved[64];
    uint32_t reserved2;
    uint32_t count;
    uint8_t pointArrays[8];
};
#pragma pack(pop)
static_assert(sizeof(LabelMeasurementRecord) == 272);
static_assert(offsetof(LabelMeasurementRecord, xResolution) == 16);
static_assert(offsetof(LabelMeasurementRecord, totalFont) == 40);
static_assert(offsetof(LabelMeasurementRecord, totalTextColor) == 100);
static_assert(offsetof(LabelMeasurementRecord, showSegments) == 116);
static_assert(offsetof(LabelMeasurementRecord, segmentFont) == 120);
static_assert(offsetof(LabelMeasurementRecord, segmentBoxColor) == 188);
static_assert(offsetof(LabelMeasurementRecord, reserved2) == 256);
static_assert(offsetof(LabelMeasurementRecord, count) == 260);

struct MeasureLengths {
    double inches = 0;
    double centimeters = 0;
    double millimeters = 0;
};

class CLabelMeasurement : public CLabelObject {
public:
    CLabelMeasurement();

    LabelRecordBuffer GetRecord(int& size) const override;
    int SetRecord(const BYTE* data, int size) override;
    CLabelObject* Clone() const override;
    BOOL LoadDefaults(int fd) override;
    BOOL SaveDefaults(int fd) override;
    BOOL SupportsInvertedDrawing() const override;
    void Scale(double sx, double sy) override;
    void ResizeByHandle(uint32_t handle, int startX, int startY, int x, int y) override;
    void Flip(const COIPImage* image, BOOL horizontal) override;
    void Rotate(const COIPImage* source, const COIPImage* rotated, double degrees) override;
    BOOL HitTestHandles(CPoint point) const override;
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnRButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL SetCursorAt(CPoint point) override;
    CRect GetBounds() const override;
    // The points and, as drawn at zoom 1, the length texts with their boxes.
    CRect GetDrawnBounds() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    virtual CPoint NormalizeOrigin();
    // Points at ((int)(scale * (x + dx[i] + dx)), (int)(scale * (y + dy[i] + dy))),
    // then the tracking point (tx, ty from the origin) the same way.
    virtual int GetViewPointsWithTracking(std::vector<POINT>& points, int dx, int dy, double scale, int tx,
                                          int ty) const;
    virtual int GetViewPoints(std::vector<POINT>& points, int dx, int dy, double scale) const;
    virtual int OffsetPoints(std::vector<POINT>& points, int dx, int dy) const;
    virtual void GetSegmentLength(CPoint a, CPoint b, double& inches, double& centimeters) const;
    virtual MeasureLengths GetTotalLength(bool withTracking) const;
    virtual void DrawPointMarkers(CDC* dc, double scale, const std::vector<POINT>& points) const;
    virtual void DrawPolyline(CDC* dc, double scale, const std::vector<POINT>& points) const;
    virtual void DrawSegmentLengths(CDC* dc, double scale, const std::vector<POINT>& points) const;
    virtual void DrawTotalLength(CDC* dc, double scale, const std::vector<POINT>& points, bool tracking,
                                 CRect* textRect) const;
    // Totals without tracking, the segment count and each segment's length.
    virtual BOOL GetLengths(double& inches, double& centimeters, int& segments, std::vector<double>* inchArray,
                            std::vector<double>* centimeterArray) const;
    virtual MeasureLengths GetUncalibratedTotalLength() const;
    // Each segment's length text and the middle of its segment.
    std::vector<std::pair<CString, CPoint>> SegmentTexts(const std::vector<POINT>& points) const;
    virtual BOOL IsInInches() const { return m_type.unit == kMeasureInches; }
    virtual BOOL IsInMillimeters() const { return m_type.unit == kMeasureMillimeters; }
    virtual BOOL IsInCentimeters() const { return m_type.unit == kMeasureCentimeters; }

    BOOL AddPoint(int x, int y);
    // Inserts right after point `index`; appends past the last point.
    BOOL InsertPoint(size_t index, int x, int y);
    // The first segment within 3 pixels of the point, or -1.
    int HitTestSegment(CPoint point) const;
    // The length in the display unit: inches, or centimetres (x 10 for mm).
    double DisplayValue(double inches, double centimeters) const;
    // "%.2lf in" / "%.2lf mm" / "%.2lf cm" of a total.
    CString FormatTotal(const MeasureLengths& lengths) const;

    void SetCalibration(double factor) { m_type.calibration = factor; }
    void SetResolution(uint32_t x, uint32_t y)
    {
        m_type.xResolution = x;
        m_type.yResolution = y;
    }
    void SetPoints(CPoint origin, const std::vector<int32_t>& dx, const std::vector<int32_t>& dy);
    int GetPointCount() const { return static_cast<int>(m_points.Size()); }
    CPoint GetPoint(int index) const;
    const std::vector<int32_t>& OffsetsX() const { return m_points.OffsetsX(); }
    const std::vector<int32_t>& OffsetsY() const { return m_points.OffsetsY(); }
    BOOL IsCreating() const { return m_creating; }
    const LabelMeasurementRecord& Type() const { return m_type; }
    LabelMeasurementRecord& Type() { return m_type; }

    // Bytes a record of this many points needs (316 + 8N), or -1 when the
    // size given cannot hold them; worked in 64 bits so no count wraps.
    static int64_t RecordBytesFor(uint64_t count, int64_t available);

    static LabelCommonRecord& DefaultCommon();
    static LabelMeasurementRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);
    // Before the defaults file is read: dots of 2 when the file is missing.
    static void PrepareClassDefaults();

private:
    void TrackOnView(CWnd* view);
    void DrawCenteredText(CDC* dc, double scale, const CString& text, CPoint anchor, const LOGFONTA& font,
                          COLORREF textColor, BOOL noBox, COLORREF boxColor, CRect* textRect) const;

    LabelMeasurementRecord m_type{};
    CLabelPointList m_points;
    int m_hitSegment = -1;
    int m_trackX = 0;
    int m_trackY = 0;
    BOOL m_creating = FALSE;
    CRect m_trackText;
};

// Closes the face names of an outside record, so drawing never runs past them.
void TerminateMeasurementFonts(LabelMeasurementRecord& record);
