// The implant label: a catalogue implant's outline laid over the image at
// its true size (millimetres times the magnification, through the image's
// resolution and calibration), centred on the label's position and turned
// by its angle. The label keeps its own full copy of the implant and stores
// it, outline included, after its type record.
#pragma once

#include <memory>
#include <optional>

#include "annotations/implant_object.h"
#include "annotations/label_object.h"

constexpr uint32_t kLabelImplantSignature = 0xAEBEA001u;

#pragma pack(push, 1)
struct LabelImplantRecord {
    uint32_t signature;
    uint32_t version;
    uint32_t noFill;
    uint32_t fillColor;
    double factor;       // magnification, 1.0 = true size
    double angle;        // radians
    double calibration;  // the image's calibration factor, 1.0 = none
    uint8_t reserved[8];
};
#pragma pack(pop)
static_assert(sizeof(LabelImplantRecord) == 48);
static_assert(offsetof(LabelImplantRecord, factor) == 16);
static_assert(offsetof(LabelImplantRecord, calibration) == 32);

// trunc(mm * (R / 1000 / calibration) + 0.5) with R the image's horizontal
// pixels per metre; nothing when the result is not finite or beyond 32 bits
// (a calibration of 0 from a record, say).
std::optional<int> MillimetresToPixels(const COIPImage* image, double calibration, double millimetres);

class CLabelImplant : public CLabelObject {
public:
    CLabelImplant();
    ~CLabelImplant() override;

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
    BOOL OnLButtonDblClk(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnKeyDown(CWnd* view, UINT key, UINT repeat, UINT flags) override;
    BOOL SetCursorAt(CPoint point) override;
    CRect GetBounds() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    // FALSE (the old implant kept) for a null implant or a factor not above 0.
    virtual BOOL SetImplant(CImplantObject* implant, double factor);
    virtual void SetView(CWnd* view) { m_view = view; }
    // The implant's size in image pixels; (50, 50) when it cannot be worked out.
    virtual CSize GetPixelSize() const;
    virtual CString GetDescription() const;
    // The stored outline fitted into the rectangle, unscaled pen (the dialog's sample).
    virtual void DrawInRect(CDC* dc, int left, int top, int right, int bottom);
    // The outline in image pixels about (0, 0), turned, y pointing down.
    virtual void BuildOutline(COSPVectorObjectList& list) const;

    void SetCalibration(double calibration);
    CWnd* GetView() const { return m_view; }
    const CImplantObject* GetImplant() const { return m_implant.get(); }
    const LabelImplantRecord& Type() const { return m_type; }
    LabelImplantRecord& Type() { return m_type; }

    static LabelCommonRecord& DefaultCommon();
    static LabelImplantRecord& DefaultType();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

private:
    // The physical size in pixels without the (50, 50) fallback.
    std::optional<CSize> PixelSizeOf() const;
    void DrawOutline(CDC* dc, int dx, int dy, double zoom);

    double m_angleAtPress = 0;
    CWnd* m_view = nullptr;
    LabelImplantRecord m_type{};
    std::unique_ptr<CImplantObject> m_implant;
};
