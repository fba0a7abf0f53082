// The pencil label: a freehand polyline (or closed, optionally filled
// polygon) of every mouse position recorded while the left button is held.
// The recorded offsets are kept; corner drags change only the origin and
// the two factors applied when drawing.
#pragma once

#include <vector>

#include "annotations/label_object.h"
#include "annotations/label_point_list.h"

constexpr uint32_t kLabelPencilSignature = 0xAEBEEC00u;

#pragma pack(push, 1)
struct LabelPencilRecord {
    uint32_t signature;
    uint32_t version;
    uint32_t hollow;
    uint32_t fillColor;
    uint32_t closed;
    uint32_t alignment1;
    double sx;
    double sy;
    uint32_t count;
    uint8_t pointArrays[8];
    uint32_t alignment2;
};
#pragma pack(pop)
static_assert(sizeof(LabelPencilRecord) == 56);

class CLabelPencil : public CLabelObject {
public:
    CLabelPencil();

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
    bool DrawsOnlyItsOwnColours() const override { return true; }
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    virtual void NormalizeOrigin();
    // Point i at ((int)(scale * (sx * dx[i] + x + dx)), (int)(scale * (sy * dy[i] + y + dy))).
    virtual int GetViewPoints(std::vector<POINT>& points, int dx, int dy, double scale) const;
    virtual int OffsetPoints(std::vector<POINT>& points, int dx, int dy) const;
    BOOL AddPoint(int x, int y);

    int GetPointCount() const { return static_cast<int>(m_points.Size()); }
    const std::vector<int32_t>& OffsetsX() const { return m_points.OffsetsX(); }
    const std::vector<int32_t>& OffsetsY() const { return m_points.OffsetsY(); }
    const LabelPencilRecord& Type() const { return m_type; }
    LabelPencilRecord& Type() { return m_type; }

    // Bytes a record of this many points needs, or -1 when the size cannot
    // hold them (worked in 64 bits, so a huge count cannot wrap).
    static int64_t RecordBytesFor(uint64_t count, int64_t available);

    static LabelCommonRecord& DefaultCommon();
    static LabelPencilRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

private:
    void DrawPoints(CDC* dc, const std::vector<POINT>& points) const;

    LabelPencilRecord m_type{};
    CLabelPointList m_points;
    BOOL m_creating = FALSE;
};
