// A caption drawn as a tab with rounded top corners standing on a base
// line, optionally with a small picture before the text; its background
// blends into the dialog's.
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi.h"
#include "platform/ui/static_ctrl.h"
#include "utility_ui/background.h"

class COCTRLPColorTab : public CStatic {
public:
    COCTRLPColorTab();
    ~COCTRLPColorTab() override;

    virtual BOOL EnableControl(BOOL enable);
    BOOL DestroyWindow() override;
    // A resource that cannot be loaded leaves the tab without a picture.
    void SetBitmap(UINT resourceId, COLORREF transparent);
    void SetColorAndWeight(COLORREF colour, BOOL bold);
    void ResetFont();
    // Paints at once when the window exists.
    void RedrawNow();
    void Paint(CDC* dc);
    // The tab's own rectangle as last drawn (client coordinates).
    CRect GetTabRect() const { return lastTab; }

    LOGFONT fontDescription{};
    std::unique_ptr<CFont> cachedFont;
    BOOL useStoredText = 0;
    CString storedText;
    COLORREF textColor;
    COLORREF frameColor;
    UINT lineWidth = 2;
    COSPBackground background;
    std::unique_ptr<CBitmap> bitmap;
    COLORREF bitmapTransparentColor = 0;
    BITMAP bitmapInfo{};

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void DrawTab(CDC* dc);
    CFont* BuildFont();
    CRect lastTab;
};
