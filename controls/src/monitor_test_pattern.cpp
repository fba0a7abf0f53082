/*
 * Shows a full-screen grey and colour test picture that the user judges by eye to adjust a
 * monitor. OSPShowMonitorTestPattern creates a popup over the virtual screen, and from then on the
 * window object owns itself: it ends on the escape key or a mouse button release and deletes
 * itself later from the event loop. A paint draws the monitors touched by the clip box into a
 * memory bitmap and copies the clip box to the screen. Within one monitor, m_band.top serves as a
 * cursor that the row and band methods move downwards, so the order of their calls is the layout.
 */
#include "controls/monitor_test_pattern.h"

#include <QCoreApplication>
#include <QTimer>

#include <vector>

#include "platform/ui/gdi.h"
#include "platform/ui/wnd_class.h"
#include "utility/colour_helpers.h"
#include "utility_ui/drawing_helpers.h"
#include "utility_ui/message_pump_monitors.h"
#include "utility/translator.h"
#include "utility_ui/window_class.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBackground = RGB(128, 128, 128);
// DT_NOPREFIX draws an ampersand in a translated text as it stands instead of underlining the next
// letter.
constexpr UINT kTextRowFlags = DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK;
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
constexpr UINT kEscape = 0x1B;

const char* const kClosingNotice =
    "Monitor calibration pattern\n"
    "When you are done calibrating your monitor\n"
    "push the <ESC> key, left mouse button, or right mouse button to exit";

// White scaled to cell k of n: black first, white last.
COLORREF CellGrey(int k, int cells)
{
    // Dividing by cells - 1 lets the last cell reach full white: with 20 cells, k = 19 gives 19 /
    // 19 = 1.0. A single cell would divide by zero, so it is drawn black.
    return OSPScaleColor(kWhite, cells > 1 ? static_cast<double>(k) / (cells - 1) : 0.0);
}

// Cell k of n across the band, edges cut from the real cell width.
CRect CellRect(const CRect& band, int k, int cells)
{
    // The width stays fractional so that rounding errors do not add up. A band of 1366 pixels in
    // 20 cells has cells of 68.3 pixels, with edges at 0, 68, 136, 204 and 273. A right edge uses
    // the same formula as the next left edge, so neighbours neither overlap nor leave a gap.
    const double width = static_cast<double>(band.Width()) / cells;
    return CRect(band.left + static_cast<int>(width * k), band.top, band.left + static_cast<int>(width * (k + 1)),
                 band.bottom);
}

}  // namespace

COSPMonitorTestPatternWnd::COSPMonitorTestPatternWnd(const char* title) : m_title(title ? title : "") {}

COSPMonitorTestPatternWnd::~COSPMonitorTestPatternWnd() = default;

// The object must come from new, because a failed creation as well as the later end of the window
// leads to delete this. After FALSE from a failed creation the caller must not delete it or keep
// the pointer.
BOOL COSPMonitorTestPatternWnd::CreateOverScreen(const CRect& screen)
{
    // A second call leaves the existing window alone and schedules no deletion.
    if (GetSafeHwnd())
        return FALSE;
    LPCTSTR className =
        OWPRegisterWindowClass("COSPMonitorTestPatternWnd", kClassStyle, nullptr, nullptr, nullptr, nullptr);
    if (!CreateEx(0, className, "", WS_POPUP, screen, nullptr, 0)) {
        // A failed creation may already have ended in PostNcDestroy.
        ScheduleDeletion();
        return FALSE;
    }
    ShowWindow(SW_SHOW);
    return TRUE;
}

// Deletion waits for the next turn of the event loop because callers further up the stack, such as
// Close, OnChar or CreateOverScreen, are still running inside this object. The flag keeps a second
// request from queuing a second delete.
void COSPMonitorTestPatternWnd::ScheduleDeletion()
{
    if (m_deletionScheduled)
        return;
    m_deletionScheduled = true;
    // One deletion whichever way the window ends: a failed creation may or
    // may not have reached PostNcDestroy, so CreateOverScreen asks here too.
    QTimer::singleShot(0, QCoreApplication::instance(), [this] { delete this; });
}

void COSPMonitorTestPatternWnd::PostNcDestroy()
{
    ScheduleDeletion();
}

void COSPMonitorTestPatternWnd::Close()
{
    DestroyWindow();
}

void COSPMonitorTestPatternWnd::OnLButtonUp(UINT, CPoint)
{
    Close();
}

void COSPMonitorTestPatternWnd::OnRButtonUp(UINT, CPoint)
{
    Close();
}

void COSPMonitorTestPatternWnd::OnChar(UINT ch, UINT repeat, UINT flags)
{
    if (ch == kEscape) {
        // The window is gone after this call, so the character is not passed on to the base class.
        // The object itself still exists here because its deletion is deferred.
        DestroyWindow();
        return;
    }
    CWnd::OnChar(ch, repeat, flags);
}

void COSPMonitorTestPatternWnd::OnPaint()
{
    // Constructing the paint DC validates the update region, so the early returns below do not
    // cause an endless run of paint messages.
    CPaintDC dc(this);
    CRect clip;
    const int type = dc.GetClipBox(&clip);
    if (type == RGN_ERROR || type == NULLREGION || clip.IsRectEmpty())
        return;
    CRect client;
    GetClientRect(&client);
    CDC memory;
    CBitmap bitmap;
    // The bitmap has the size of the whole client area, not of the clip box, so drawing code can
    // use client coordinates without an offset.
    if (!memory.CreateCompatibleDC(&dc) || !bitmap.CreateCompatibleBitmap(&dc, client.Width(), client.Height()))
        return;
    CBitmap* previous = memory.SelectObject(&bitmap);
    DrawAllMonitors(&memory, &clip);
    dc.BitBlt(clip.left, clip.top, clip.Width(), clip.Height(), &memory, clip.left, clip.top, SRCCOPY);
    // The bitmap must be deselected before the locals are destroyed: it is destroyed ahead of the
    // memory DC, and GDI does not delete a bitmap that is still selected.
    memory.SelectObject(previous);
}

// A null clip means that all monitors are drawn in full. The overlay texts are set again on each
// call, before the first DrawMonitor, which measures and draws with that overlay.
void COSPMonitorTestPatternWnd::DrawAllMonitors(CDC* dc, const CRect* clip)
{
    if (!dc || (clip && clip->IsRectEmpty()))
        return;
    // Normalised, the monitors lie in the window's client coordinates.
    std::vector<MONITORINFO> monitors;
    OSPGetMonitorList(&monitors, TRUE);
    m_overlay.m_bottomCenter = OSPTranslate(kClosingNotice);
    m_overlay.m_topCenter = m_title;
    m_overlay.m_textColor = kWhite;
    for (const MONITORINFO& monitor : monitors)
        DrawMonitor(dc, clip, CRect(monitor.rcMonitor));
}

void COSPMonitorTestPatternWnd::DrawMonitor(CDC* dc, const CRect* clip, const CRect& monitor)
{
    if (!dc)
        return;
    // Only the test for an overlap matters; a monitor that is touched at all is redrawn whole, and
    // the copy in OnPaint limits what reaches the screen.
    CRect visible;
    if (clip && !visible.IntersectRect(clip, &monitor))
        return;
    dc->FillSolidRect(&monitor, kBackground);

    const int height = monitor.Height();
    m_band = monitor;
    // Heights other than the text row scale with the monitor. At 1080 pixels a gap is 21, a ramp
    // 75 and a band 32, so 7 gaps, 8 ramps and 2 bands take 811 pixels. That leaves 269 for the 9
    // text rows, or 29 each; check this sum before adding a row.
    m_textRowHeight = m_overlay.MeasureTextHeight(dc, "WWW", monitor) + 5;
    m_gapHeight = static_cast<int>(height * 0.02);
    m_rampHeight = static_cast<int>(height * 0.07);
    m_bandHeight = static_cast<int>(height * 0.03);

    // The three leading spaces keep the texts off the monitor's left edge.
    AdvanceGap();
    DrawTextRow(dc, OSPTranslate("   This is a monitor calibration tool that is used to optimize the grayscale "
                                 "display of each individual monitor."));
    DrawTextRow(dc, OSPTranslate("   Change the brightness, contrast and gamma settings on your monitor and/or "
                                 "video card until the maximum number of delta changes are visible below."));
    DrawTextRow(dc, OSPTranslate("   The 5% deltas should be much easier to discern than the 1% delta and the "
                                 "grayscale ramp should be a continuous and consistent transition from black to "
                                 "white."));

    AdvanceGap();
    DrawTextRow(dc, OSPTranslate("   Standard Grayscale Step Ramps - You should see 20 and 50 distinct cells "
                                 "respectively."));
    DrawStepRampBand(dc, 20);
    DrawStepRampBand(dc, 50);

    AdvanceGap();
    DrawTextRow(dc, OSPTranslate("   Standard Grayscale Ramp - This should be a smooth black-to-white transition."));
    DrawGrayRampBand(dc);

    struct Deltas {
        const char* text;
        double lower;
        double upper;
    };
    const Deltas deltas[] = {
        {"   5% Color Delta Ramps - Each distinct cell contains a +5% and -5% gray square that should clearly "
         "appear in each cell.",
         0.95, 1.05},
        {"   2% Color Delta Ramps - Each distinct cell contains a +2% and -2% gray square that should appear in "
         "each cell.",
         0.98, 1.02},
        {"   1% Color Delta Ramps - Each distinct cell contains a +1% and -1% gray square that should be barely "
         "discernable in each cell.",
         0.99, 1.01},
    };
    // Each caption is followed by two ramps of 25 cells, the first with darker inner squares and
    // the second with lighter ones.
    for (const Deltas& d : deltas) {
        AdvanceGap();
        DrawTextRow(dc, OSPTranslate(d.text));
        DrawDeltaRampBand(dc, 25, d.lower);
        DrawDeltaRampBand(dc, 25, d.upper);
    }

    AdvanceGap();
    DrawTextRow(dc, OSPTranslate("   Standard Color Ramp - This should be a smooth color transition."));
    DrawColorRampBand(dc);

    // The overlay comes last so that its title and closing notice lie on top of the pattern.
    m_overlay.DrawAll(this, dc, monitor);
}

void COSPMonitorTestPatternWnd::AdvanceGap()
{
    m_band.top += m_gapHeight;
}

// The cursor moves down by the fixed row height, however many lines the text wraps to.
void COSPMonitorTestPatternWnd::DrawTextRow(CDC* dc, const CString& text)
{
    m_overlay.DrawTextAt(dc, text, m_band.left, m_band.top, m_band.right, m_band.top + m_textRowHeight,
                         kTextRowFlags);
    m_band.top += m_textRowHeight;
}

void COSPMonitorTestPatternWnd::DrawGrayRampBand(CDC* dc)
{
    DrawGrayRamp(dc, CRect(m_band.left, m_band.top, m_band.right, m_band.top + m_bandHeight));
    m_band.top += m_bandHeight;
}

void COSPMonitorTestPatternWnd::DrawColorRampBand(CDC* dc)
{
    DrawColorRamp(dc, CRect(m_band.left, m_band.top, m_band.right, m_band.top + m_bandHeight));
    m_band.top += m_bandHeight;
}

void COSPMonitorTestPatternWnd::DrawStepRampBand(CDC* dc, int cells)
{
    DrawStepRamp(dc, CRect(m_band.left, m_band.top, m_band.right, m_band.top + m_rampHeight), cells);
    m_band.top += m_rampHeight;
}

void COSPMonitorTestPatternWnd::DrawDeltaRampBand(CDC* dc, int cells, double factor)
{
    DrawDeltaRamp(dc, CRect(m_band.left, m_band.top, m_band.right, m_band.top + m_rampHeight), cells, factor);
    m_band.top += m_rampHeight;
}

void COSPMonitorTestPatternWnd::DrawGrayRamp(CDC* dc, const CRect& band)
{
    const int width = band.Width();
    // One vertical line is drawn per pixel column. The factor starts at 0 and stops just short of
    // 1: at 1920 columns the last one is 1919 / 1920.
    for (int i = 0; i < width; ++i)
        OSPDrawLine(dc, band.left + i, band.top, band.left + i, band.bottom,
                    OSPScaleColor(kWhite, static_cast<double>(i) / width), 1);
}

void COSPMonitorTestPatternWnd::DrawColorRamp(CDC* dc, const CRect& band)
{
    const int width = band.Width();
    for (int i = 0; i < width; ++i) {
        BYTE red = 0, green = 0, blue = 0;
        // The hue runs once round the colour circle at full saturation and half lightness. At 1920
        // columns, column 0 is red, 640 is 120 degrees (green) and 1280 is 240 degrees (blue), and
        // the right end returns almost to red.
        OSPHSLToRGB(static_cast<double>(i) * 360.0 / width, 1.0, 0.5, red, green, blue);
        OSPDrawLine(dc, band.left + i, band.top, band.left + i, band.bottom, RGB(red, green, blue), 1);
    }
}

void COSPMonitorTestPatternWnd::DrawStepRamp(CDC* dc, const CRect& band, int cells)
{
    if (!dc)
        return;
    for (int k = 0; k < cells; ++k) {
        const CRect cell = CellRect(band, k, cells);
        dc->FillSolidRect(&cell, CellGrey(k, cells));
    }
}

void COSPMonitorTestPatternWnd::DrawDeltaRamp(CDC* dc, const CRect& band, int cells, double factor)
{
    if (!dc)
        return;
    for (int k = 0; k < cells; ++k) {
        CRect cell = CellRect(band, k, cells);
        const COLORREF grey = CellGrey(k, cells);
        dc->FillSolidRect(&cell, grey);
        // Taking a quarter off each side leaves the middle half: a cell of 40 by 75 pixels keeps
        // an inner square of 20 by 39, surrounded by the unscaled grey it is compared with.
        cell.DeflateRect(cell.Width() / 4, cell.Height() / 4);
        dc->FillSolidRect(&cell, OSPScaleColor(grey, factor));
    }
}

// Returns as soon as the window is shown and does not wait for the user to close it. The pointer
// is dropped on purpose, since the window deletes itself on success and on failure.
BOOL OSPShowMonitorTestPattern(const char* title)
{
    CRect screen;
    OSPGetVirtualScreenRect(screen, FALSE);
    auto* window = new COSPMonitorTestPatternWnd(title);
    return window->CreateOverScreen(screen);
}
