// COCTRLPBCAdjustControl: brightness and contrast set together by pointing
// into a square pad (contrast across, brightness up, each -100 to 100), with
// a gapped cross-hair, two edge thumbs, axis labels and, on request, the
// transfer curve over a grey gradient. Every change is posted to the owner
// with lParam = contrast (low 16 bits) and brightness (high 16 bits).
#pragma once

#include <memory>

#include "imaging/image.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_palette.h"
#include "platform/ui/wnd.h"
#include "utility_ui/background.h"
#include "utility_ui/themed_drawing.h"

class COCTRLPBCAdjustControl : public CWnd {
public:
    COCTRLPBCAdjustControl();
    ~COCTRLPBCAdjustControl() override;

    // Clamps both to -100..100, posts the change when asked (and a notify
    // window exists), then redraws at once.
    void SetValues(int brightness, int contrast, BOOL notify);
    void RedrawNow();
    // Lays the control out as a square centred in its client area.
    void Layout();

    // The value a pad point gives (the point is clamped into the pad first).
    void SetFromPoint(CPoint point);
    int XOfContrast(int contrast) const;
    int YOfBrightness(int brightness) const;
    CRect GetPadRect() const { return m_padRect; }
    CRect GetBrightnessLabelRect() const { return m_brightnessLabelRect; }
    CRect GetContrastLabelRect() const { return m_contrastLabelRect; }

    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnEnable(BOOL enable) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;

    COSPBackground m_background;
    int m_brightness = 0;
    int m_contrast = 0;
    COLORREF m_padFillColor = CLR_NONE;
    COLORREF m_crossHairColor = 0x800000;
    COLORREF m_crossHairInnerColor = 0xFFFFFF;
    COLORREF m_thumbColor;
    COLORREF m_curveColor = CLR_NONE;
    std::unique_ptr<COIPImage> m_gradientImage;
    CPalette* m_palette = nullptr;
    std::unique_ptr<CFont> m_verticalLabelFont;
    std::unique_ptr<CFont> m_horizontalLabelFont;
    COLORREF m_brightnessLabelColor = 0;
    COLORREF m_contrastLabelColor = 0;
    CWnd* m_notifyWindow = nullptr;
    UINT m_notifyMessage = WM_USER;
    WPARAM m_notifyWParam = 0;
    int m_labelFontSize = 80;
    int m_crossHairArm = 5;
    int m_crossHairGap = 3;
    int m_crossHairPenWidth = 3;
    int m_thumbLength = 20;
    int m_thumbWidth = 10;
    BOOL m_thumbsShown = TRUE;
    BOOL m_labelsShown = TRUE;
    HCURSOR m_cursor;
    BOOL m_brightnessThumbRight = TRUE;
    BOOL m_curveShown = FALSE;
    COSPThemeHelper m_theme;

private:
    void DrawAll(CDC* dc);
    void BuildGradient();
    void MakeFonts(CDC* dc);
    int LabelHeight(CDC* dc);
    void DrawCurve(CDC* dc);
    void DrawCrossHair(CDC* dc);
    void DrawThumbs(CDC* dc);
    void ApplyPoint(CPoint point);
    CRect BrightnessThumbRect() const;
    CRect ContrastThumbRect() const;

    BOOL m_layoutValid = FALSE;
    CRect m_brightnessLabelRect;
    CRect m_contrastLabelRect;
    CRect m_padRect;
    BOOL m_dragging = FALSE;
    BOOL m_draggingBrightness = FALSE;
    BOOL m_draggingContrast = FALSE;
};
