// The four-point bisection label: four clicked points read as two segments
// P1-P2 and P3-P4, marked by square dots, with the line through the
// segments' midpoints lengthened beyond both and, optionally, the
// perpendicular to it through its centre.
#pragma once

#include "annotations/label_object.h"

constexpr uint32_t kLabelFourPointSignature = 0xFBEC0000u;

#pragma pack(push, 1)
struct LabelFourPointRecord {
    uint32_t signature;
    uint32_t version;
    int32_t p2x;  // offsets from P1
    int32_t p2y;
    int32_t p3x;
    int32_t p3y;
    int32_t p4x;
    int32_t p4y;
    uint32_t showPerpendicular;
    uint32_t reserved;
    double extension;  // the lengthening factor of the construction
    double secondFactor;
    uint32_t dotSize;  // half side of the dots
    uint32_t perpendicularColor;
};
#pragma pack(pop)
static_assert(sizeof(LabelFourPointRecord) == 64);
static_assert(offsetof(LabelFourPointRecord, extension) == 40);
static_assert(offsetof(LabelFourPointRecord, dotSize) == 56);

// The construction on four points: the bisection line S-E and the
// perpendicular through its centre. Degenerate (FALSE: both ends of the
// line at the first point of the arrangement tried, the perpendicular
// left as given) when two points coincide, when no arrangement parts the
// midpoints, or when the factor is not finite or puts the line beyond
// 2^29 from the origin.
BOOL BuildFourPointBisection(const POINT in[4], double extension, POINT line[2], POINT perpendicular[2]);

class CLabelFourPointBisection : public CLabelObject {
public:
    CLabelFourPointBisection();

    LabelRecordBuffer GetRecord(int& size) const override;
    int SetRecord(const BYTE* data, int size) override;
    CLabelObject* Clone() const override;
    BOOL LoadDefaults(int fd) override;
    BOOL SaveDefaults(int fd) override;
    void UpdateHandles() override;
    void Scale(double sx, double sy) override;
    void ResizeByHandle(uint32_t handle, int startX, int startY, int x, int y) override;
    void Flip(const COIPImage* image, BOOL horizontal) override;
    void Rotate(const COIPImage* source, const COIPImage* rotated, double degrees) override;
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonDblClk(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnRButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL SetCursorAt(CPoint point) override;
    CRect GetBounds() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    virtual void SetPoints(CPoint p1, CPoint p2, CPoint p3, CPoint p4);
    // These three also set the kind's defaults.
    virtual void SetShowPerpendicular(BOOL show);
    virtual void SetDotSize(uint32_t size);
    virtual void SetPerpendicularColor(COLORREF color);
    virtual BOOL IsComplete() const { return m_step > 4; }
    // Whether (x, y) is at least as near the bisection line as the
    // perpendicular; always when the perpendicular is hidden.
    virtual BOOL IsNearerFirstLine(int x, int y) const;
    virtual void GetBisectorMidpoint(POINT* out) const;
    virtual int GetBisector(POINT* a, POINT* b) const;
    virtual int GetPerpendicular(POINT* a, POINT* b) const;
    virtual void DrawDot(CDC* dc, int x, int y, double scale, BOOL invert) const;

    CPoint Point(int index) const;
    int GetStep() const { return m_step; }
    const LabelFourPointRecord& Type() const { return m_type; }
    LabelFourPointRecord& Type() { return m_type; }

    static LabelCommonRecord& DefaultCommon();
    static LabelFourPointRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

private:
    void SetPoint(int index, CPoint point);
    void Construct(double scale, int dx, int dy, POINT points[4], POINT line[2], POINT perpendicular[2]) const;
    void TrackOnView(CWnd* view);
    void EndConstruction(CWnd* view);

    LabelFourPointRecord m_type{};
    int m_step = 1;
    BOOL m_constructing = FALSE;
};
