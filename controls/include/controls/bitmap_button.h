// A plain owner-drawn push button with one image and a caption: the
// visual-style push-button face where there is one, the classic frame
// otherwise.
#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/gdi.h"
#include "utility_ui/background.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/themed_drawing.h"

class COCTRLPBitmapButton : public CButton {
public:
    COCTRLPBitmapButton();
    ~COCTRLPBitmapButton() override;

    // Creates the button owner-drawn, whatever the style says.
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Resource 0 clears the image and succeeds; a resource that cannot be
    // loaded leaves no image and fails.
    BOOL SetBitmap(UINT resourceId, COLORREF transparent);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // Image and caption rectangles for the caption in the selected font.
    void ComputeLayout(CDC* dc, const CString& caption, CRect& imageRect, CRect& captionRect) const;

    std::unique_ptr<CBitmap> image;
    BITMAP imageInfo{};
    COLORREF transparentColor = OSP_NO_COLOR;
    COLORREF textColor;
    COSPBackground background;
    std::unique_ptr<CFont> font;
    BOOL centerContent = TRUE;
    int gap = 5;
    BOOL noFocusMark = FALSE;
    UINT checkFlags = 0;  // bit 0: checked
    BOOL leftAlignCaption = FALSE;
    COSPMouseTracker mouseTracker;
    COSPThemeHelper theme;
    BYTE alwaysHot = FALSE;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    void OnMove(int x, int y) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;

private:
    void DrawButton(CDC* dc, LPDRAWITEMSTRUCT item);
};
