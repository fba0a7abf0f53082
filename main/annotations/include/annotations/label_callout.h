// The callout label: a text box with a leader line to a point on the
// image. The button goes down on the point, the box follows the pointer
// and the property dialog opens on release; the box takes the size of its
// text, may be filled and framed (a bar on the side facing the point, or a
// full frame) and its text justified.
#pragma once

#include <cstddef>
#include <string_view>

#include "annotations/label_object.h"
#include "platform/ui/gdi_types.h"

constexpr uint32_t kLabelCalloutSignature = 0xAEBECA00u;
constexpr int kLabelCalloutTextBytes = 4048;

// Frame styles and the side of the box that faces the target.
enum : uint32_t { kCalloutFrameNone = 0, kCalloutFrameBar = 1, kCalloutFrameFull = 2 };
enum : int { kCalloutInside = 0, kCalloutAbove = 1, kCalloutBelow = 2, kCalloutLeft = 3, kCalloutRight = 4 };
// The handle code of the target point.
constexpr uint32_t kCalloutTargetHandle = 0xFFFFFFFFu;

#pragma pack(push, 1)
struct LabelCalloutRecord {
    uint32_t signature;
    uint32_t version;
    int32_t targetX;  // absolute, image pixels
    int32_t targetY;
    uint32_t width;  // the text's extent, set at every drawing
    uint32_t height;
    char text[kLabelCalloutTextBytes];  // UTF-8, CR LF line breaks, NUL-terminated
    uint32_t justify;
    LOGFONTA font;  // at zoom 1
    uint32_t textColor;
    uint32_t noFill;
    uint32_t fillColor;
    uint32_t frameStyle;
    uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(LabelCalloutRecord) == 4156);
static_assert(offsetof(LabelCalloutRecord, text) == 24);
static_assert(offsetof(LabelCalloutRecord, justify) == 4072);
static_assert(offsetof(LabelCalloutRecord, font) == 4076);
static_assert(offsetof(LabelCalloutRecord, textColor) == 4136);
static_assert(offsetof(LabelCalloutRecord, reserved) == 4152);

class CLabelCallout : public CLabelObject {
public:
    CLabelCallout();

    LabelRecordBuffer GetRecord(int& size) const override;
    int SetRecord(const BYTE* data, int size) override;
    CLabelObject* Clone() const override;
    BOOL LoadDefaults(int fd) override;
    BOOL SaveDefaults(int fd) override;
    BOOL SupportsInvertedDrawing() const override;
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
    BOOL SetCursorAt(CPoint point) override;
    CRect GetBounds() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    void DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    // An empty text becomes " ", each TAB five spaces; cut to what the
    // field holds, never inside a character.
    void SetText(std::string_view text);
    // Copies the text as it is, cut to the field.
    void StoreText(std::string_view text);
    const char* GetText() const { return m_type.text; }
    // Which side of the box faces the target (kCalloutAbove ...).
    int GetTargetSide() const;
    // The box takes the extent of the text in the unscaled font; an empty
    // text keeps the box as it is.
    void MeasureText(CDC* dc);
    void SetTarget(CPoint target);
    CPoint GetTarget() const { return CPoint(m_type.targetX, m_type.targetY); }
    const LabelCalloutRecord& Type() const { return m_type; }
    LabelCalloutRecord& Type() { return m_type; }

    static LabelCommonRecord& DefaultCommon();
    static LabelCalloutRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

private:
    void TrackOnView(CWnd* view);

    LabelCalloutRecord m_type{};
};

// Closes the fixed text fields of an outside record, so drawing never runs
// past them.
void TerminateCalloutFields(LabelCalloutRecord& record);
