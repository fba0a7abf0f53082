// The arrow label: a closed seven-point outline (a right-angled head and a
// shaft) with its tip where the button went down and its tail where it
// came up, hollow or filled. The outline is worked out from the head size
// and the vector and stored with the record; a record read back is drawn
// with the outline it holds.
#pragma once

#include "annotations/label_object.h"

constexpr uint32_t kLabelArrowSignature = 0xAEBEA000u;

#pragma pack(push, 1)
struct LabelArrowRecord {
    uint32_t signature;
    uint32_t version;
    uint32_t width;  // head size in image pixels
    int32_t dx;      // tail end minus tip
    int32_t dy;
    uint32_t hollow;
    uint32_t fillColor;
    int32_t outlineX[7];  // relative to the tip
    int32_t outlineY[7];
};
#pragma pack(pop)
static_assert(sizeof(LabelArrowRecord) == 84);
static_assert(offsetof(LabelArrowRecord, outlineX) == 28);
static_assert(offsetof(LabelArrowRecord, outlineY) == 56);

class CLabelArrow : public CLabelObject {
public:
    CLabelArrow();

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
    void DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    // Recomputes the seven outline points from the width and the vector.
    virtual void BuildOutline();
    // Point i = (trunc(scale * (ox + x + outline x[i])), likewise y).
    virtual void GetOutlinePoints(POINT out[7], int ox, int oy, double scale) const;
    static void OffsetOutline(POINT points[7], int dx, int dy);

    // Tip and tail end in image pixels; the outline is rebuilt.
    void SetPoints(int tipX, int tipY, int tailX, int tailY);
    const LabelArrowRecord& Type() const { return m_type; }
    LabelArrowRecord& Type() { return m_type; }

    static LabelCommonRecord& DefaultCommon();
    static LabelArrowRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

private:
    CPoint TailEnd() const;
    void SetTail(CPoint tail);
    void TrackOnView(CWnd* view);

    LabelArrowRecord m_type{};
    CPoint m_press;
};
