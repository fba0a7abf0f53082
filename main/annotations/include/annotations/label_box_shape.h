// The shapes drawn in a dragged box: the ellipse and the rectangle. They
// share the stored box (the common record's position and a 24-byte type
// record), the drag (Ctrl: square box, Shift: centred on the press point),
// the four corner handles, scaling, flipping and turning; each kind draws
// its own outline and has its own signature, defaults and dialog.
#pragma once

#include "annotations/label_object.h"

#pragma pack(push, 1)
struct LabelBoxRecord {
    uint32_t signature;
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t hollow;  // nonzero: outline only
    uint32_t fillColor;
};
#pragma pack(pop)
static_assert(sizeof(LabelBoxRecord) == 24);
static_assert(offsetof(LabelBoxRecord, hollow) == 16);

class CLabelBoxShape : public CLabelObject {
public:
    LabelRecordBuffer GetRecord(int& size) const override;
    int SetRecord(const BYTE* data, int size) override;
    void Scale(double sx, double sy) override;
    void ResizeByHandle(uint32_t handle, int startX, int startY, int x, int y) override;
    void Flip(const COIPImage* image, BOOL horizontal) override;
    void Rotate(const COIPImage* source, const COIPImage* rotated, double degrees) override;
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    CRect GetBounds() const override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    bool DrawsOnlyItsOwnColours() const override { return true; }
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;

    // Sets the box from the anchor and a pointer position.
    virtual void TrackCorner(int x, int y);
    void SetBox(int x, int y, uint32_t width, uint32_t height);
    const LabelBoxRecord& Type() const { return m_type; }
    LabelBoxRecord& Type() { return m_type; }

protected:
    CLabelBoxShape(uint32_t kind, uint32_t signature, const LabelCommonRecord& commonDefaults,
                   const LabelBoxRecord& typeDefaults);
    // One GDI call of the shape inside the device box, with the DC's
    // current pen and brush.
    virtual void DrawShape(CDC* dc, const CRect& box) = 0;
    void CopyBoxFrom(const CLabelBoxShape& other);

    // A kind's defaults block: the common record, then 24 bytes of which
    // only hollow and fill colour are kept.
    static BOOL LoadBoxDefaults(int fd, LabelCommonRecord& common, LabelBoxRecord& type);
    static BOOL SaveBoxDefaults(int fd, const LabelCommonRecord& common, const LabelBoxRecord& type);

    LabelBoxRecord m_type{};

private:
    void TrackOnView(CWnd* view);
    CRect DeviceBox(double zoom, int dx, int dy) const;

    uint32_t m_signature;
    CPoint m_anchor;
};
