/*
 * Plots the gamma curves of the red, green and blue channels on a black ground. SetGammas only
 * stores the values and invalidates the window; the drawing happens later in OnPaint, which has
 * PaintCurves render into an offscreen context. Channels with equal gammas share one white curve,
 * so a single colour never hides another beneath it.
 */
#include "imaging_ui/gamma_control.h"

#include <algorithm>
#include <cmath>

#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi.h"

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;

void DrawCurve(CDC* dc, int width, int height, double gamma, COLORREF colour)
{
    // A gamma of 0 would divide by zero in the exponent below, so it draws no curve at all.
    if (width <= 0 || height <= 0 || gamma == 0)
        return;
    CPen pen(PS_SOLID, 1, colour);
    CPen* previous = dc->SelectObject(&pen);
    dc->MoveTo(0, height);
    for (int x = 0; x < width; ++x) {
        const double input = x * 255.0 / width;
        // With width and height 200 and gamma 2, x = 50 gives input 63.75, a ratio of 0.25 and an
        // output of 127.5, so the point lies 100 pixels above the bottom.
        const double output = std::min(255.0, 255.0 * std::pow(input / 255.0, 1.0 / gamma));
        dc->LineTo(x, height - static_cast<int>(output * height / 255));
    }
    // The pen must leave the context before its destructor deletes it.
    dc->SelectObject(previous);
}

}  // namespace

void COIPGammaControl::SetGammas(double red, double green, double blue)
{
    redGamma = red;
    greenGamma = green;
    blueGamma = blue;
    // The values may be set before the window exists; they are then simply kept for the first
    // paint.
    if (GetSafeHwnd())
        Invalidate();
}

void COIPGammaControl::PaintCurves(CDC* dc, int width, int height) const
{
    dc->FillSolidRect(0, 0, width, height, RGB(0, 0, 0));
    const double r = redGamma;
    const double g = greenGamma;
    const double b = blueGamma;
    if (r == g && g == b) {
        DrawCurve(dc, width, height, r, kWhite);
    } else if (r == g) {
        DrawCurve(dc, width, height, r, kWhite);
        DrawCurve(dc, width, height, b, kBlue);
    } else if (r == b) {
        DrawCurve(dc, width, height, r, kWhite);
        DrawCurve(dc, width, height, g, kGreen);
    } else if (g == b) {
        DrawCurve(dc, width, height, g, kWhite);
        DrawCurve(dc, width, height, r, kRed);
    } else {
        DrawCurve(dc, width, height, r, kRed);
        DrawCurve(dc, width, height, g, kGreen);
        DrawCurve(dc, width, height, b, kBlue);
    }
}

void COIPGammaControl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    COCTRLPOffscreenDC offscreen(&dc, client);
    if (!offscreen.IsReady())
        return;
    PaintCurves(offscreen.Memory(), client.Width(), client.Height());
}

BOOL COIPGammaControl::OnEraseBkgnd(CDC*)
{
    // Reports the background as erased to avoid flicker; PaintCurves fills the whole client area
    // itself.
    return TRUE;
}
