// COCTRLPButtonWithHelp: the large command button of the dialogs: a face in
// a horizontal gradient, a framed picture box at the left, a bold caption
// with a smaller description under it, an optional drop-arrow box at the
// right, a hover face while the mouse is over a button of the foreground
// window, and a yellow focus ring. The help text is only kept for the owner.
// Owner-drawn; clicks reach the parent as from any push button.
#pragma once

#include <memory>

#include "imaging/image.h"
#include "platform/ui/button.h"
#include "platform/ui/gdi.h"
#include "utility_ui/background.h"
#include "utility_ui/message_pump.h"

class COCTRLPButtonWithHelp : public CButton {
public:
    // Picture box flags.
    static constexpr UINT kMinimumBox = 1;
    static constexpr UINT kFitBoxHeight = 2;
    // The shape value that gives rectangular frames; any other is rounded.
    static constexpr UINT kRectangular = 1;

    COCTRLPButtonWithHelp();
    ~COCTRLPButtonWithHelp() override;

    // Creates the button owner-drawn, whatever the style says.
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    virtual void SetTexts(LPCTSTR caption, LPCTSTR descriptionText, LPCTSTR help);
    virtual void SetDescription(LPCTSTR text);
    virtual void SetHelpText(LPCTSTR text);
    virtual void SetGradientColors(COLORREF normalFrom, COLORREF normalTo, COLORREF hoverFrom, COLORREF hoverTo,
                                   COLORREF disabledFrom, COLORREF disabledTo);
    virtual void SetTextColors(COLORREF text, COLORREF second);
    virtual void SetInnerFrameColors(COLORREF normal, COLORREF hover);
    virtual void SetHoverFrameColor(COLORREF color);
    virtual void SetImageBoxColor(COLORREF color);
    virtual void FitImageBoxHeight();
    virtual void SetImageBoxMinSize(int width, int height);
    // Sizes travel in tenths of a point in the width fields; the fonts are
    // made for the display (a font that cannot be made stays null).
    virtual void SetFonts(const LOGFONT& caption, const LOGFONT& descriptionFont);
    virtual void SetFaceFlag(BYTE flag);
    virtual void SetCaptionWordWrap(BYTE wrap);
    virtual void ShowDropArrow(BOOL show);
    virtual void HideDropArrow();
    virtual void SetDropArrowWidth(int width);
    virtual void SetDropArrowColors(COLORREF arrow, COLORREF fill);
    virtual CString GetDescription() const;
    virtual CString GetHelpText() const;
    // TRUE when the button was disabled before the call.
    virtual BOOL EnableControl(BOOL enable);

    // The picture from a bitmap resource (opaque with -1); FALSE leaves none.
    BOOL SetBitmap(UINT resourceId, COLORREF transparent);
    BOOL SetBitmap(LPCTSTR resourceName, COLORREF transparent);
    BOOL IsHovered() const { return hovered; }
    void DropGradientImages();
    // Picture box, text and drop-arrow rectangles in the client rectangle.
    void Layout(const CRect& client, CRect& pictureBox, CRect& text, CRect& arrow) const;

    void DrawItem(LPDRAWITEMSTRUCT item) override;

    COSPMouseTracker mouseTracker;
    BOOL hovered = FALSE;
    CString description;
    CString helpText;
    COLORREF normalFrom = 0x800000, normalTo = 0x400000;
    COLORREF hoverFrom = 0x008000, hoverTo = 0x002000;
    COLORREF disabledFrom = 0xC0C0C0, disabledTo = 0x808080;
    COLORREF textColor = 0xFFFFFF;
    COLORREF secondTextColor = 0xC0C0C0;
    COLORREF innerFrameColor;
    COLORREF hoverFrameColor = 0xFFFFFF;
    COLORREF arrowFillColor;
    COLORREF arrowColor = 0x800000;
    COSPBackground background;
    std::unique_ptr<CBitmap> picture;
    COLORREF pictureTransparentColor = OSP_NO_COLOR;
    BITMAP pictureInfo{};
    UINT pictureBoxFlags = 0;
    int minBoxWidth = 0, minBoxHeight = 0;
    COLORREF pictureBoxColor = 0xC0C0C0;
    UINT shape = 0;
    int gap = 5;
    int margin = 8;
    BYTE faceFlag = 0;
    BYTE captionWordWrap = 0;
    std::unique_ptr<CFont> captionFont, descriptionFont;
    BOOL dropArrowShown = FALSE;
    CRect dropArrowRect;
    int dropArrowWidth = 20;
    std::unique_ptr<COIPImage> normalFace, hoverFace, disabledFace;

protected:
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnMouseLeave() override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnMove(int x, int y) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(CDC* dc) override;

private:
    void BuildDefaultFonts();
    void BuildGradientImages();
    void Repaint(BOOL erase);
    void DrawAll(CDC* dc, const CRect& rect, UINT state, CFont* itemFont);
    void DrawFrame(CDC* dc, const CRect& rect, UINT state);
    void DrawPicture(CDC* dc, CRect box, UINT state);
    void DrawTexts(CDC* dc, const CRect& text, UINT state);
    void DrawDropArrow(CDC* dc, UINT state);
    void ClipToShape(CDC* dc, const CRect& rect, int corner);
    void FrameShape(CDC* dc, const CRect& rect, COLORREF color, int width, int corner);
};
