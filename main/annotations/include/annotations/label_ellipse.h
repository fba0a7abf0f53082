// The ellipse label: an ellipse inscribed in a dragged box (Ctrl: a
// circle, Shift: centred on the starting point), outlined and optionally
// filled.
#pragma once

#include "annotations/label_object.h"

constexpr uint32_t kLabelEllipseSignature = 0xAEBEEE00u;

#pragma pack(push, 1)
struct LabelEllipseRecord {
    uint32_t signature;
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t hollow;
    uint32_t fillColor;
};
#pragma pack(pop)
static_assert(sizeof(LabelEllipseRecord) == 24);

class CLabelEllipse : public CLabelObject {
public:
    CLabelEllipse();

    LabelRecordBuffer GetRecord(int& size) const override;
    int SetRecord(const BYTE* data, int size) override;
    CLabelObject* Clone() const override;
    BOOL LoadDefaults(int fd) override;
    BOOL SaveDefaults(int fd) override;
    void Scale(double sx, double sy) override;
    void ResizeByHandle(uint32_t handle, int startX, int startY, int x, int y) override;
    void Flip(const COIPImage* image, BOOL horizontal) override;
    void Rotate(const COIPImage* source, const COIPImage* rotated, double degrees) override;
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    CRect GetBounds() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    // Sets the box from the anchor and a pointer position.
    virtual void TrackCorner(int x, int y);
    void SetBox(int x, int y, uint32_t width, uint32_t height);
    const LabelEllipseRecord& Type() const { return m_type; }
    LabelEllipseRecord& Type() { return m_type; }

    static LabelCommonRecord& DefaultCommon();
    static LabelEllipseRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

private:
    void TrackOnView(CWnd* view);
    CRect DeviceBox(double zoom, int dx, int dy) const;

    LabelEllipseRecord m_type{};
    CPoint m_anchor;
};
