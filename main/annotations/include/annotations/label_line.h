// The straight-line label: a segment from the anchor to anchor + (dx, dy),
// dragged out with the mouse (Shift: horizontal or vertical, Ctrl: 45
// degrees) and edited through its two end handles.
#pragma once

#include "annotations/label_object.h"

constexpr uint32_t kLabelLineSignature = 0xAEBEB000u;

#pragma pack(push, 1)
struct LabelLineRecord {
    uint32_t signature;
    uint32_t version;
    int32_t dx;
    int32_t dy;
};
#pragma pack(pop)
static_assert(sizeof(LabelLineRecord) == 16);

class CLabelLine : public CLabelObject {
public:
    CLabelLine();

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
    BOOL HitTestHandles(CPoint point) const override;
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    BOOL SetCursorAt(CPoint point) override;
    CRect GetBounds() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    bool DrawsOnlyItsOwnColours() const override { return true; }
    void DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    virtual CPoint GetEndPoint() const;
    virtual CPoint GetMidPoint() const;
    virtual int GetEndPoints(CPoint& start, CPoint& end) const;
    void SetPoints(int x1, int y1, int x2, int y2);
    // Moves the end point, Shift and Ctrl read at the moment of the call.
    void TrackEndPoint(int x, int y);
    const LabelLineRecord& Type() const { return m_type; }

    // The kind's defaults, one pair per process.
    static LabelCommonRecord& DefaultCommon();
    static LabelLineRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

private:
    void TrackOnView(CWnd* view);
    BOOL IsNearSegment(CPoint point) const;

    LabelLineRecord m_type{};
};
