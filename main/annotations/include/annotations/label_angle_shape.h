// What the angle and the bisecting line labels share: three points placed
// by clicks (end of the first arm, vertex, end of the second arm, the last
// by a double click), a 100-byte type record with the arms, the text's
// font, colours and decimal places, the angle between the arms written
// beside the second arm, the arc at the vertex and three handles. The
// kinds differ in the lines they draw and report.
#pragma once

#include "annotations/label_object.h"
#include "platform/ui/gdi_types.h"

#pragma pack(push, 1)
struct LabelAngleRecord {
    uint32_t signature;
    uint32_t version;
    LOGFONTA font;  // at scale 1
    uint32_t textColor;
    uint32_t transparent;  // nonzero: no box behind the text
    uint32_t backgroundColor;
    int32_t arm1X;  // end of the first arm minus the vertex
    int32_t arm1Y;
    int32_t arm2X;
    int32_t arm2Y;
    int32_t decimalPlaces;
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(LabelAngleRecord) == 100);
static_assert(offsetof(LabelAngleRecord, textColor) == 68);
static_assert(offsetof(LabelAngleRecord, arm1X) == 80);
static_assert(offsetof(LabelAngleRecord, decimalPlaces) == 96);

// The built-in type defaults: the font of the angle texts, black on white,
// two decimals; signature 0 until a confirmed dialog copies a record over.
LabelAngleRecord MakeBuiltInAngleDefaults();
// The angle between two arms in degrees: lengths in single precision, 90
// when one is 0, 0 when rounding puts the cosine outside [-1, 1].
double LabelAngleDegrees(int32_t ax, int32_t ay, int32_t bx, int32_t by);
// " 90.00° " with the places (more than 9 give two), the degree sign in UTF-8.
CString LabelAngleText(double degrees, int32_t decimalPlaces);

class CLabelAngleShape : public CLabelObject {
public:
    LabelRecordBuffer GetRecord(int& size) const override;
    int SetRecord(const BYTE* data, int size) override;
    BOOL LoadDefaults(int fd) override;
    BOOL SaveDefaults(int fd) override;
    void UpdateHandles() override;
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
    CRect GetDrawnBounds() const override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    void DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    virtual void SetPoints(CPoint vertex, CPoint end1, CPoint end2);
    virtual void SetFont(const LOGFONTA* font);
    virtual void SetTextColor(COLORREF color);
    virtual void SetTextBackground(BOOL transparent, COLORREF color);
    virtual void SetDecimalPlaces(int places);
    // Whether (x, y) is at least as near the first line as the second
    // (their infinite lines).
    virtual BOOL IsNearerFirstLine(int x, int y) const;
    virtual int GetFirstLine(POINT* a, POINT* b) const = 0;
    virtual int GetSecondLine(POINT* a, POINT* b) const = 0;
    virtual void GetFirstLineMidpoint(POINT* out) const;
    virtual void GetSecondLineMidpoint(POINT* out) const;

    double GetAngle() const;
    CString GetAngleText() const;
    BOOL IsUnderConstruction() const { return m_constructing; }
    int GetPhase() const { return m_phase; }
    const LabelAngleRecord& Type() const { return m_type; }
    LabelAngleRecord& Type() { return m_type; }

protected:
    CLabelAngleShape(uint32_t kind, uint32_t signature, LabelCommonRecord& commonDefaults,
                     LabelAngleRecord& typeDefaults);
    // The lines of the kind through the vertex, device points, in the pen
    // already selected.
    virtual void DrawLines(CDC* dc, CPoint vertex, CPoint end1, CPoint end2, int dx, int dy, double zoom) = 0;
    // The arc's radius as a part of the shorter arm.
    virtual double ArcRadiusFactor() const { return 0.25; }
    // Where the angle text is centred, in device pixels: the middle of the
    // second arm.
    virtual CPoint GetTextAnchor(double zoom, int dx, int dy) const;
    void CopyAngleFrom(const CLabelAngleShape& other);
    CPoint Vertex() const { return CPoint(m_record.x, m_record.y); }
    CPoint End1() const;
    CPoint End2() const;
    static CPoint Mirrored(CPoint vertex, CPoint end);
    static CPoint Device(CPoint p, double zoom, int dx, int dy);

    LabelAngleRecord m_type{};

private:
    void DrawArc(CDC* dc, int dx, int dy, double zoom) const;

protected:
    void SetArm1(CPoint end);
    void SetArm2(CPoint end);
    void TrackOnView(CWnd* view);

private:
    uint32_t m_signature;
    LabelCommonRecord& m_commonDefaults;
    LabelAngleRecord& m_typeDefaults;
    int m_phase = 0;
    BOOL m_constructing = FALSE;
};

// The distance of P from the infinite line through A and B.
double LabelDistanceFromLine(const POINT& a, const POINT& b, const POINT& p);
