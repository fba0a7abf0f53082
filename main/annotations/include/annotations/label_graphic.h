// The graphic label: a picture (pasted from the clipboard or read from a
// file) carried whole inside the label record and shown stretched into
// the label's rectangle. Burnt in, Color pastes it into the pixels (a
// colour picture may turn the image into colour), Xor inverts the image
// under its dark parts and Watermark brightens or darkens them.
#pragma once

#include <memory>

#include "annotations/label_object.h"

constexpr uint32_t kLabelGraphicSignature = 0xAEBEAC00u;
// DICOM's largest image side: a burn never makes a picture larger.
constexpr uint32_t kLabelGraphicLargestSide = 65535;
// Nor one of more pixels than this (8192 x 8192): a record asking for a
// 65535-pixel square would otherwise need gigabytes for one burn.
constexpr uint64_t kLabelGraphicLargestArea = uint64_t(1) << 26;

#pragma pack(push, 1)
struct LabelGraphicRecord {
    uint32_t signature;
    uint32_t version;
    uint32_t width;
    uint32_t height;
    uint32_t colorCorrect;
    uint32_t reserved;
};
#pragma pack(pop)
static_assert(sizeof(LabelGraphicRecord) == 24);

class CLabelGraphic : public CLabelObject {
public:
    CLabelGraphic();

    void RenderNormal(COIPImage** image, CPalette* palette, OSPPositionCallback progress) override;
    void RenderInverted(COIPImage** image, OSPPositionCallback progress) override;
    void RenderWatermark(COIPImage** image, OSPPositionCallback progress) override;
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
    BOOL OnLButtonDblClk(CWnd* view, UINT flags, int x, int y) override;
    BOOL OnMouseMove(CWnd* view, UINT flags, int x, int y) override;
    CRect GetBounds() const override;
    BOOL ShowProperties(const COIPImage* image) override;
    BOOL HitTest(CPoint point, uint32_t* handle) override;
    void Draw(CDC* dc, int dx, int dy, double zoom) override;
    void DrawTracking(CWnd* view, CDC* dc, double zoom, int dx, int dy) override;
    void CopyToDefaults() const override;

    // The rectangle spanned by the label's corner and the point.
    void TrackCorner(int x, int y);
    // Takes the picture (owned from then on); null removes it.
    void SetPicture(COIPImage* picture);
    const COIPImage* GetPicture() const { return m_picture.get(); }
    COIPImage* GetPicture() { return m_picture.get(); }
    // Whether Shift was held, for the aspect-keeping corner drag; the
    // manager's drags do not carry the key state, so it is read here.
    static bool ShiftHeld();
    void ResizeKeepingAspect(uint32_t handle, int x, int y, bool free);
    const LabelGraphicRecord& Type() const { return m_type; }
    LabelGraphicRecord& Type() { return m_type; }

    static LabelCommonRecord& DefaultCommon();
    static BOOL LoadClassDefaults(int fd);
    static BOOL SaveClassDefaults(int fd);

private:
    void TrackOnView(CWnd* view);
    // The picture as a 1-bit mask at the label's size; null on failure.
    std::unique_ptr<COIPImage> MakeMask() const;
    // The record's size can be burnt / its picture overlaps the image.
    bool BurnSizeIsSound() const;
    bool ReachesImage(const COIPImage& target) const;

    LabelGraphicRecord m_type{};
    std::unique_ptr<COIPImage> m_picture;
};

// The format a burn in Color leaves the image in: "Monochrome",
// "Grayscale", "256 Colors" or "24-bit Color" (untranslated).
const char* GraphicMergedFormat(const COIPImage* image, const COIPImage* picture, uint32_t scheme, BOOL colorCorrect);
// The depth and greyness the pasted image ends in: 1, 8 (grey or palette) or 24.
struct GraphicTarget {
    DWORD bits;
    bool grey;
};
GraphicTarget GraphicMergedTarget(const COIPImage& image, const COIPImage& picture, BOOL colorCorrect);
