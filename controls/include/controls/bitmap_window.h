// A child window that shows one bitmap resource, placed by alignment flags
// over a background, drawn transparent, or embossed while disabled.
#pragma once

#include <memory>

#include "platform/ui/gdi.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"

class COCTRLPBitmap : public CWnd {
public:
    // Alignment flags; left wins over right, top over bottom.
    static constexpr UINT kCentre = 0x1, kLeft = 0x2, kRight = 0x4;
    static constexpr UINT kMiddle = 0x10000, kTop = 0x20000, kBottom = 0x40000;

    COCTRLPBitmap();
    ~COCTRLPBitmap() override;

    // A resource that cannot be loaded leaves the window showing only its background.
    void SetBitmap(UINT resourceId, COLORREF transparent);
    void SetAlignment(UINT flags);
    COSPBackground* GetBackground() { return &background; }
    void SetBackground(const COSPBackground* other);
    CSize GetBitmapSize() const { return CSize(imageInfo.bmWidth, imageInfo.bmHeight); }
    virtual BOOL Enable(BOOL enable);
    // Paints at once, double-buffered, when the window exists.
    void Refresh();

    std::unique_ptr<CBitmap> image;
    HBITMAP imageHandle = nullptr;  // borrowed; drawn instead of image when set
    UINT alignment = kCentre | kMiddle;
    BITMAP imageInfo{};
    COLORREF transparentColor = OSP_NO_COLOR;
    COSPBackground background;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void PaintBuffered(CDC* dc);
    void DrawContent(CDC* dc);
};
