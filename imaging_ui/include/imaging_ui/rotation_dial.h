// A dial on which the user turns an image's orientation with the mouse:
// four labelled spokes (top, bottom, left, right) around a small circle.
// The angle is in degrees, clockwise on the screen, kept between 0 and 360.
// Posted to the notify window with the notify message: wParam 0xAECAE000
// while dragging, 0xDECA0000 on release and on ResetAngle (lParam 0).
#pragma once

#include <memory>

#include "platform/afx.h"
#include "platform/ui/gdi_font.h"
#include "platform/ui/wnd.h"

class CDC;

constexpr WPARAM kOIPRotationDragging = 0xAECAE000;
constexpr WPARAM kOIPRotationDone = 0xDECA0000;

class COIP2DRotationControl : public CWnd {
public:
    // The label font's size in tenths of a point.
    COIP2DRotationControl(int pointSizeTenths, CWnd* notifyWindow);
    ~COIP2DRotationControl() override;

    virtual double GetAngle() const { return m_angle; }
    // With `clockwise` 0 the value is a counter-clockwise angle: reduced into
    // 0..360 and negated before it is stored.
    virtual void SetAngle(double degrees, int clockwise);
    virtual void SetAngleRaw(double degrees);
    virtual void ResetAngle();
    virtual void SetBackgroundColor(COLORREF colour);
    virtual void SetNotifyWindow(CWnd* window) { m_notifyWindow = window; }
    // Takes the font over (deleting one set before).
    virtual void SetLabelFont(CFont* font);
    virtual void SetLabels(const char* top, const char* bottom, const char* left, const char* right);
    virtual void SetNotifyMessage(int message) { m_notifyMessage = message; }
    // Above 360 comes down by 360s, below 0 up by 360s; 360 itself stays.
    virtual void NormalizeAngle();
    // The angle from the press, turned by the pointer's sweep around the centre.
    virtual void TrackDrag(int x, int y);

    // Draws the dial over the rectangle (0, 0, width, height).
    void PaintDial(CDC* dc, int width, int height);
    // Where the spoke at that angle (degrees) ends.
    CPoint SpokeEnd(double degrees, int width, int height) const;

protected:
    void OnPaint() override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    void Notify(WPARAM what);
    CFont* LabelFont();

    CWnd* m_notifyWindow;
    int m_notifyMessage = 0x400;
    int m_dragging = 0;
    CPoint m_press;
    double m_angleAtPress = 0;
    COLORREF m_background;
    double m_angle = 0;
    int m_pointSizeTenths;
    CFont m_ownFont;
    std::unique_ptr<CFont> m_externalFont;
    CString m_labels[4];  // top, bottom, left, right
};
