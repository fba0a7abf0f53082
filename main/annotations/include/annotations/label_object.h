// The base of every label kind: selection and corner handles, the 44-byte
// common record, the operations through which the label manager creates,
// edits, draws, stores and burns labels, and the three ways of burning.
#pragma once

#include <cstdint>
#include <memory>

#include "annotations/label_record.h"
#include "platform/afx.h"
#include "platform/win_messages.h"
#include "utility/status_model.h"

class CDC;
class CPalette;
class CWnd;
class COIPImage;
class CLabelManager;

// Notifications posted to the application's main window; lParam carries the
// label's serial (FindLabelBySerial), never its address.
constexpr UINT kLabelSelectedMessage = WM_USER + 19;
constexpr UINT kLabelChangedMessage = WM_USER + 20;
constexpr UINT kLabelAddedMessage = WM_USER + 21;
constexpr UINT kLabelStatusTextMessage = WM_USER + 17;

using LabelRecordBuffer = std::unique_ptr<BYTE[]>;

class CLabelObject {
public:
    explicit CLabelObject(uint32_t kind);
    CLabelObject(const CLabelObject&) = delete;
    CLabelObject& operator=(const CLabelObject&) = delete;

    virtual void RenderNormal(COIPImage** image, CPalette* palette, OSPPositionCallback progress);
    virtual void RenderInverted(COIPImage** image, OSPPositionCallback progress);
    virtual void RenderWatermark(COIPImage** image, OSPPositionCallback progress);
    virtual ~CLabelObject();
    // A new buffer with the label record; null when memory runs out.
    virtual LabelRecordBuffer GetRecord(int& size) const;
    // Bytes used, or -1 when the record is refused.
    virtual int SetRecord(const BYTE* data, int size);
    virtual CLabelObject* Clone() const = 0;
    virtual BOOL LoadDefaults(int fd) = 0;
    virtual BOOL SaveDefaults(int fd) = 0;
    virtual BOOL SupportsInvertedDrawing() const;
    virtual void UpdateHandles();
    virtual void Offset(CPoint delta);
    virtual void Scale(double sx, double sy) = 0;
    virtual void ResizeByHandle(uint32_t handle, int startX, int startY, int x, int y) = 0;
    virtual void Flip(const COIPImage* image, BOOL horizontal) = 0;
    virtual void Rotate(const COIPImage* source, const COIPImage* rotated, double degrees) = 0;
    virtual BOOL HitTestHandles(CPoint point) const;
    virtual BOOL OnLButtonDown(CWnd* view, UINT flags, int x, int y) = 0;
    virtual BOOL OnLButtonUp(CWnd* view, UINT flags, int x, int y) = 0;
    virtual BOOL OnLButtonDblClk(CWnd* view, UINT flags, int x, int y);
    virtual BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) = 0;
    virtual BOOL OnRButtonDown(CWnd* view, UINT flags, int x, int y);
    virtual BOOL OnRButtonUp(CWnd* view, UINT flags, int x, int y);
    virtual BOOL OnRButtonDblClk(CWnd* view, UINT flags, int x, int y);
    virtual BOOL OnKeyDown(CWnd* view, UINT key, UINT repeat, UINT flags);
    virtual BOOL SetCursorAt(CPoint point);
    virtual CRect GetBounds() const;
    // Where Draw at zoom 1 can mark the image, before the pen's reach: the
    // bounds, unless the kind draws beyond them (an arc, a text).
    virtual CRect GetDrawnBounds() const { return GetBounds(); }
    virtual BOOL EditProperties(const COIPImage* image);
    virtual BOOL ShowProperties(const COIPImage* image) = 0;
    virtual BOOL HitTest(CPoint point, uint32_t* handle) = 0;
    virtual void Draw(CDC* dc, int dx, int dy, double zoom) = 0;
    // True when Draw, in the Color scheme, only sets pixels to its pen's
    // and brush's own colours (aliased shapes, no text, no pictures, no
    // raster operation): what it marks then does not depend on what lies
    // beneath, and a burn need not copy the image's pixels to draw on.
    virtual bool DrawsOnlyItsOwnColours() const { return false; }
    virtual void DrawHandlesInverted(CDC* dc, int dx, int dy, double zoom);
    virtual void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) = 0;
    // Makes this label's records its kind's defaults, as a confirmed
    // property dialog does.
    virtual void CopyToDefaults() const = 0;

    // Takes the style fields of a kind's defaults record.
    void InitFromDefaults(uint32_t kind, const LabelCommonRecord& defaults);
    void SetSelected(BOOL selected);
    void SetChanged(BOOL changed);
    void SetMoving(BOOL moving) { m_moving = moving; }
    void SetScaling(BOOL scaling) { m_scaling = scaling; }
    BOOL IsSelected() const { return m_selected; }
    BOOL IsChanged() const { return m_changed; }
    BOOL IsMoving() const { return m_moving; }
    BOOL IsScaling() const { return m_scaling; }
    BOOL IsFrozen() const { return m_record.freeze != 0; }
    uint32_t GetKind() const { return m_record.kind; }
    const LabelCommonRecord& Common() const { return m_record; }
    LabelCommonRecord& Common() { return m_record; }
    const RECT& GetHandle(int index) const { return m_handles[index]; }
    CLabelManager* GetOwner() const { return m_owner; }
    void SetOwner(CLabelManager* owner) { m_owner = owner; }
    // Process-wide number of this label; never reused.
    uint32_t GetSerial() const { return m_serial; }

    void RenderIntoImage(COIPImage** image, CPalette* palette, OSPPositionCallback progress);
    void DrawTrackingOnView(CWnd* view, double zoom, CPoint origin);

    static COIPImage* GetViewImage(CWnd* view);
    static double GetViewScale(CWnd* view);
    static CPoint GetViewOrigin(CWnd* view);
    static double GetViewCalibration(CWnd* view);

    static CPoint FlipPoint(const COIPImage* image, BOOL horizontal, CPoint point);
    static CPoint RotatePoint(const COIPImage* source, const COIPImage* rotated, double degrees, CPoint point);
    static CRect RotateRect(const COIPImage* source, const COIPImage* rotated, double degrees, const CRect& box);
    static void ExtendRect(CRect& box, int x, int y);
    // Moves the dragged corner of a box, never closer than 2 pixels to the
    // opposite edge.
    static CRect DragCorner(const CRect& box, uint32_t handle, int x, int y);
    BOOL HitTestBox(CPoint point, uint32_t* handle) const;

    static BOOL ReadLabelDefaultsRecord(int fd, LabelCommonRecord& defaults);
    static BOOL WriteLabelDefaultsRecord(int fd, const LabelCommonRecord& defaults);

protected:
    // The common record's checks; 44 or -1.
    int SetCommonRecord(const BYTE* data, int size);
    void ClearHandles();
    static RECT HandleAround(int x, int y);
    static BOOL ReadFully(int fd, void* buffer, size_t count);
    static BOOL WriteFully(int fd, const void* buffer, size_t count);

    CLabelManager* m_owner = nullptr;
    BOOL m_selected = FALSE;
    BOOL m_changed = FALSE;
    RECT m_handles[16]{};
    BOOL m_moving = FALSE;
    BOOL m_scaling = FALSE;
    LabelCommonRecord m_record{};

private:
    // The part of the image the label's drawing can reach: its drawn bounds
    // grown by the pen, within the image; empty when none of it is inside.
    CRect BurnArea(const COIPImage& image) const;
    // Writes the mask (what Draw marks on a plain ground) for the masked burns.
    std::unique_ptr<COIPImage> MakeStencil(const COIPImage& image, COLORREF ground, bool coveredWhenBlack, CPoint& at);

    uint32_t m_serial;
};

// The live label with this serial, or null once it is gone.
CLabelObject* FindLabelBySerial(uint32_t serial);
// Destroys a label whose kind field holds a kind bit.
void DeleteLabelObject(CLabelObject* label);

// Device coordinates are held within +-2^30: far outside any device, and
// with room left for the drawing layer to widen a shape by its pen.
constexpr int64_t kLabelDeviceLimit = 0x3FFFFFFF;
// Device coordinate of an image coordinate: trunc(v * zoom) + offset,
// worked in 64 bits and held within kLabelDeviceLimit.
int LabelDeviceCoordinate(double value, double zoom, int offset);
// (int)(zoom * v + 0.5) + offset, held within kLabelDeviceLimit.
int RoundedDevice(int value, double zoom, int offset);
// Pen width in device pixels: trunc(zoom * size), at most 32767.
int LabelPenWidth(double zoom, uint32_t penSize);
