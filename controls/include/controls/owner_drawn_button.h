// The program's owner-drawn push button: an image beside or instead of its
// caption, three face shapes (standard, rounded, chamfered), face, hover and
// pressed colours, a checked state, a background from a descriptor, an
// optional glow around the caption while hot, and a tool-tip text. The owner
// sets the public fields directly (also glowColors, pressedImage,
// disabledImage and font, which have no setters).
#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/gdi.h"
#include "utility_ui/background.h"
#include "utility_ui/message_pump.h"
#include "utility_ui/themed_drawing.h"

class COCTRLPButton : public CButton {
public:
    enum { kStandard = 0, kRounded = 1, kChamfered = 2 };
    static constexpr COLORREF kDerivedHoverColor = 0xFF000000;
    static constexpr int kGlowFrames = 19;
    static constexpr UINT_PTR kAnimationTimer = 1, kFocusTimer = 2;

    COCTRLPButton();
    ~COCTRLPButton() override;

    // Creates the button owner-drawn, whatever the style says.
    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Loads the normal image; FALSE leaves none. No repaint.
    BOOL SetBitmap(UINT resourceId, COLORREF transparent);
    // The same for a bitmap resource known by name.
    BOOL SetBitmap(LPCTSTR resourceName, COLORREF transparent);
    // kDerivedHoverColor: the button face raised by 16 per channel (255 from
    // 240 up); -1: the rounded and chamfered shapes never become hot.
    void SetHoverColor(COLORREF color);
    CString GetToolTipText() const { return toolTipText; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;
    virtual void DrawButton(CDC* dc, LPDRAWITEMSTRUCT item);

    // The chamfer outline of a rectangle: (l + c, t), (r - 1, t), (r - 1, b - c),
    // (r - c, b - 1), (l, b - 1), (l, t + c), back to the start.
    static void ChamferPolygon(const RECT& rect, double ratio, POINT points[7]);
    // Image and caption rectangles for the caption in the selected font.
    void ComputeLayout(CDC* dc, const CString& caption, CRect& imageRect, CRect& captionRect) const;
    // The face colour of the rounded and chamfered shapes for the state.
    COLORREF FaceColorFor(UINT itemState) const;

    std::unique_ptr<CBitmap> image;
    std::unique_ptr<CBitmap> pressedImage;
    std::unique_ptr<CBitmap> disabledImage;
    BITMAP imageInfo{};
    COLORREF transparentColor = OSP_NO_COLOR;
    COLORREF pressedTransparentColor = OSP_NO_COLOR;
    COLORREF disabledTransparentColor = OSP_NO_COLOR;
    COLORREF textColor;
    COLORREF faceColor;
    COLORREF pressedColor = OSP_NO_COLOR;
    std::unique_ptr<CFont> font;
    BOOL centerContent = TRUE;
    int gap = 5;
    BOOL noFocusMark = FALSE;
    UINT checkFlags = 0;  // bit 0: checked
    BOOL noPushedLook = FALSE;
    BOOL animateCaption = FALSE;
    UINT animationInterval = 40;
    COLORREF glowColors[20]{};  // 0-18 glow per frame, 19 the caption inside the glow
    int animationFrame = 0;
    BOOL hot = FALSE;
    int shapeStyle = kStandard;
    COLORREF hoverColor = OSP_NO_COLOR;
    double chamferRatio = 0.25;
    BOOL flatUntilHot = FALSE;
    COSPBackground background;
    CString toolTipText;
    BOOL hideCaption = FALSE;
    COSPMouseTracker mouseTracker;
    COSPThemeHelper theme;

protected:
    void OnTimer(UINT_PTR id) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSetFocus(CWnd* oldWindow) override;
    void OnKillFocus(CWnd* newWindow) override;
    void OnMouseLeave() override;

private:
    bool Checked() const { return (checkFlags & 1) != 0; }
    void DrawFace(CDC* dc, const CRect& rect, UINT state);
    void DrawCaption(CDC* dc, const CString& text, CRect rect, UINT state);
    void DrawImage(CDC* dc, const CRect& itemRect, const CRect& imageRect, UINT state);
    void DrawFocusMark(CDC* dc, const CRect& rect);
    void LeaveHot();
    void RedrawCaption();
    CFont* CaptionFont();
};
