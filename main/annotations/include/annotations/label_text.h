// The text label: lines of text in a chosen font, colour and alignment,
// optionally on an opaque box, the box drawn by the user or fitted to the
// text. The time and date and the predefined text labels derive from it.
#pragma once

#include <cstddef>
#include <string_view>

#include "annotations/label_object.h"
#include "platform/ui/gdi_types.h"

constexpr uint32_t kLabelTextSignature = 0xAEBEE000u;
constexpr int kLabelTextBytes = 4048;
enum : uint32_t { kLabelJustifyLeft = 0, kLabelJustifyCenter = 1, kLabelJustifyRight = 2 };

#pragma pack(push, 1)
struct LabelTextRecord {
    uint32_t signature;
    uint32_t version;
    int32_t width;
    int32_t height;
    char text[kLabelTextBytes];  // UTF-8, CR LF line breaks, NUL-terminated
    uint32_t justify;
    LOGFONTA font;  // sizes in image pixels at zoom 1
    uint32_t transparent;
    uint32_t background;
    uint32_t dynamicEdges;
};
#pragma pack(pop)
static_assert(sizeof(LabelTextRecord) == 4140);
static_assert(offsetof(LabelTextRecord, justify) == 4064);
static_assert(offsetof(LabelTextRecord, font) == 4068);
static_assert(offsetof(LabelTextRecord, transparent) == 4128);

class CLabelText : public CLabelObject {
public:
    CLabelText();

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
    BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    CRect GetBounds() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    // An empty text becomes " ", each TAB five spaces; cut to what the
    // field holds, never inside a character.
    void SetText(std::string_view text);
    const char* GetText() const { return m_type.text; }
    // width = x - left, height = y - top.
    void SetExtent(int x, int y);
    // Fits the box to the text (with "WWW" of room) in the unscaled font.
    void FitToText(CDC* dc);
    void SetRecalcSize(BOOL recalc) { m_recalcSize = recalc; }
    const LabelTextRecord& Type() const { return m_type; }
    LabelTextRecord& Type() { return m_type; }

    static LabelCommonRecord& DefaultCommon();
    static LabelTextRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

protected:
    // Copies the text part of a record; the bytes used (44 + 4140) or -1.
    int SetTextRecord(const BYTE* data, int size);
    void CopyTextLabel(const CLabelText& from);
    // Fits the box when the text asks for it (recalcSize or dynamic edges).
    void FitWhenDue(CDC* dc);

    CPoint m_anchor;
    BOOL m_recalcSize = FALSE;
    LabelTextRecord m_type{};

private:
    void TrackOnView(CWnd* view);
};

// Closes the fixed text fields of an outside record, so drawing never runs
// past them.
void TerminateLabelTextFields(LabelTextRecord& record);
