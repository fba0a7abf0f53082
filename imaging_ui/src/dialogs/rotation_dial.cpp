/*
 * Shows a dial with four labelled spokes and lets the user turn it with the mouse. A press stores
 * the pointer position and the current angle, each move works out the new angle from those two,
 * and the release ends the drag. The angle is kept in degrees, clockwise on the screen, and is
 * brought into 0 to 360 after a change. Moves, the release and a reset are posted to the notify
 * window, while setting the angle from code only repaints.
 */
#include "imaging_ui/rotation_dial.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/drawing_helpers.h"
#include "utility/translator.h"

namespace {

constexpr double kPi = std::numbers::pi;

// The pointer's angle around the centre, clockwise on the screen from the
// right, 0 to 2π.
double SweepAngle(int dx, int dy)
{
    const double r = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
    // At the exact centre there is no direction and dx / r would divide by zero, so the angle is
    // taken as acos(1), which is 0.
    const double a = r == 0 ? std::acos(1.0) : std::acos(dx / r);
    // acos only covers 0 to π, so the upper half is mirrored; screen y grows downwards, which
    // makes dy negative there. For dx = 0, dy = -10 the acos is π/2 and the result 3π/2, or 270
    // degrees.
    return dy < 0 ? 2 * kPi - a : a;
}

}  // namespace

COIP2DRotationControl::COIP2DRotationControl(int pointSizeTenths, CWnd* notifyWindow)
    : m_notifyWindow(notifyWindow), m_background(GetSysColor(COLOR_BTNFACE)), m_pointSizeTenths(pointSizeTenths)
{
    // The order top, bottom, left, right is fixed: SetLabels fills the same slots and PaintDial
    // picks them by index.
    m_labels[0] = OSPTranslate("Top");
    m_labels[1] = OSPTranslate("Bottom");
    m_labels[2] = OSPTranslate("Left");
    m_labels[3] = OSPTranslate("Right");
}

COIP2DRotationControl::~COIP2DRotationControl() = default;

// A font given through SetLabelFont wins. The dial's own font is made on first use and kept for
// later paints.
CFont* COIP2DRotationControl::LabelFont()
{
    if (m_externalFont)
        return m_externalFont.get();
    if (m_ownFont.GetSafeHandle() == nullptr) {
        CDC screen;
        screen.CreateCompatibleDC(nullptr);
        LOGFONT font{};
        // The size is in tenths of a point, and an inch has 720 of those. At 96 dots per inch a
        // size of 90 gives 96 * 90 / 720 = 12 pixels.
        font.lfHeight = screen.GetDeviceCaps(LOGPIXELSY) * m_pointSizeTenths / 720;
        font.lfWeight = 700;
        font.lfOutPrecision = 4;  // TrueType
        font.lfQuality = 5;       // ClearType
        // The structure starts zeroed and one byte less than the array is copied, so the name
        // stays terminated.
        std::strncpy(font.lfFaceName, "MS Shell Dlg", sizeof font.lfFaceName - 1);
        m_ownFont.CreateFontIndirect(&font);
    }
    return &m_ownFont;
}

void COIP2DRotationControl::SetAngle(double degrees, int clockwise)
{
    // Counter-clockwise input is wrapped into 0 to 360 and negated, and NormalizeAngle then makes
    // it positive again. 90 becomes -90 and is stored as 270; -30 becomes 330, then -330, and is
    // stored as 30.
    if (clockwise == 0)
        degrees = -std::fmod(std::fmod(degrees, 360.0) + 360.0, 360.0);
    SetAngleRaw(degrees);
}

void COIP2DRotationControl::SetAngleRaw(double degrees)
{
    m_angle = degrees;
    NormalizeAngle();
    if (GetSafeHwnd())
        Invalidate();
}

void COIP2DRotationControl::ResetAngle()
{
    m_angle = 0;
    if (GetSafeHwnd())
        Invalidate();
    // Unlike SetAngle, a reset is reported as a finished turn, so the notify window hears of it as
    // it does of a drag's end.
    Notify(kOIPRotationDone);
}

void COIP2DRotationControl::SetBackgroundColor(COLORREF colour)
{
    m_background = colour;
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

void COIP2DRotationControl::SetLabelFont(CFont* font)
{
    // The dial takes over the font, so the caller must not delete it. Null brings back the dial's
    // own font.
    m_externalFont.reset(font);
    if (GetSafeHwnd())
        Invalidate();
}

void COIP2DRotationControl::SetLabels(const char* top, const char* bottom, const char* left, const char* right)
{
    m_labels[0] = top ? top : "";
    m_labels[1] = bottom ? bottom : "";
    m_labels[2] = left ? left : "";
    m_labels[3] = right ? right : "";
    if (GetSafeHwnd())
        Invalidate();
}

void COIP2DRotationControl::NormalizeAngle()
{
    // Only values above 360 are reduced, so exactly 360 stays 360 and readers must accept both
    // ends of the range.
    while (m_angle > 360)
        m_angle -= 360;
    while (m_angle < 0)
        m_angle += 360;
}

void COIP2DRotationControl::TrackDrag(int x, int y)
{
    CRect client;
    GetClientRect(&client);
    const int cx = client.Width() / 2;
    const int cy = client.Height() / 2;
    const double now = SweepAngle(x - cx, y - cy);
    const double then = SweepAngle(m_press.x - cx, m_press.y - cy);
    // The turn is measured from the press and not from the last move, so rounding does not build
    // up during a drag. Crossing the right-hand axis works too: from 350 to 10 degrees with a
    // start angle of 0 gives -340, which is normalised to 20.
    m_angle = m_angleAtPress + (now - then) * 180 / kPi;
    NormalizeAngle();
}

CPoint COIP2DRotationControl::SpokeEnd(double degrees, int width, int height) const
{
    const int cx = width / 2;
    const int cy = height / 2;
    // Spokes take about two thirds of the shorter half side. A 200 by 100 dial has halves of 100
    // and 50, so the length is 2 * (50 / 3) = 32 pixels.
    const int length = 2 * (std::min(cx, cy) / 3);
    const double a = degrees * kPi / 180;
    return CPoint(cx + static_cast<int>(std::cos(a) * length + 0.5), cy + static_cast<int>(std::sin(a) * length + 0.5));
}

void COIP2DRotationControl::PaintDial(CDC* dc, int width, int height)
{
    dc->FillSolidRect(0, 0, width, height, m_background);
    const int cx = width / 2;
    const int cy = height / 2;
    // The ring is a quarter inch on the screen whatever the control's size, while the spokes grow
    // with it.
    const int radius = OSPInchesToPixels(0.25, this, TRUE);
    CGdiObject* previousBrush = dc->SelectStockObject(NULL_BRUSH);
    CPen grey(PS_SOLID, 3, RGB(0x80, 0x80, 0x80));
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* previousPen = dc->SelectObject(&grey);
    dc->Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);
    dc->SelectObject(&black);
    dc->Ellipse(cx - radius, cy - radius, cx + radius, cy + radius);

    // Right, top, left and bottom, each a quarter turn further back.
    const double angles[4] = {m_angle, m_angle + 270, m_angle + 180, m_angle + 90};
    // Has to match the order of the angles above. With y growing downwards, 270 degrees points up,
    // which is why the top label is second.
    const CString* labels[4] = {&m_labels[3], &m_labels[0], &m_labels[2], &m_labels[1]};
    CPoint ends[4];
    for (int i = 0; i < 4; ++i) {
        ends[i] = SpokeEnd(angles[i], width, height);
        // The wide grey line goes first and the thin black one over it, which leaves a black spoke
        // with a grey edge.
        dc->SelectObject(&grey);
        dc->MoveTo(cx, cy);
        dc->LineTo(ends[i].x, ends[i].y);
        dc->SelectObject(&black);
        dc->MoveTo(cx, cy);
        dc->LineTo(ends[i].x, ends[i].y);
    }
    // Both pens are locals and must be out of the context before they are destroyed.
    dc->SelectObject(previousPen);
    dc->SelectObject(previousBrush);

    // Black text with a white outline, centred on each spoke's end.
    CFont* previousFont = dc->SelectObject(LabelFont());
    constexpr UINT kFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
    const auto draw = [&](const CString& text, CPoint at) {
        // The box only serves to centre the text on the point; at 2000 pixels a side it has room
        // for long labels.
        CRect box(at.x - 1000, at.y - 1000, at.x + 1000, at.y + 1000);
        dc->DrawText(text, &box, kFormat);
    };
    for (int i = 0; i < 4; ++i) {
        // The opaque pass lays a white block over the spoke's end. The four shifted white copies
        // follow, and the black text has to come last or they would cover it.
        dc->SetBkColor(RGB(255, 255, 255));
        dc->SetBkMode(OPAQUE);
        dc->SetTextColor(RGB(0, 0, 0));
        draw(*labels[i], ends[i]);
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(RGB(255, 255, 255));
        for (const CPoint offset : {CPoint(-1, -1), CPoint(1, -1), CPoint(-1, 1), CPoint(1, 1)})
            draw(*labels[i], ends[i] + offset);
        dc->SetTextColor(RGB(0, 0, 0));
        draw(*labels[i], ends[i]);
    }
    dc->SelectObject(previousFont);
}

void COIP2DRotationControl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    COCTRLPOffscreenDC offscreen(&dc, client);
    if (!offscreen.IsReady())
        return;
    PaintDial(offscreen.Memory(), client.Width(), client.Height());
}

BOOL COIP2DRotationControl::OnEraseBkgnd(CDC*)
{
    // PaintDial fills the whole area itself, so a separate erase would only add flicker.
    return TRUE;
}

void COIP2DRotationControl::Notify(WPARAM what)
{
    if (m_notifyWindow != nullptr)
        m_notifyWindow->PostMessage(static_cast<UINT>(m_notifyMessage), what, 0);
}

void COIP2DRotationControl::OnLButtonDown(UINT, CPoint point)
{
    // These two values are the base for TrackDrag and must stay unchanged until the release.
    m_angleAtPress = m_angle;
    m_press = point;
    m_dragging = 1;
    // With the capture, moves and the release still arrive when the pointer leaves the dial.
    SetCapture();
}

void COIP2DRotationControl::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_dragging || !(flags & MK_LBUTTON))
        return;
    TrackDrag(point.x, point.y);
    Invalidate();
    Notify(kOIPRotationDragging);
}

void COIP2DRotationControl::OnLButtonUp(UINT, CPoint)
{
    if (!m_dragging)
        return;
    m_dragging = 0;
    ReleaseCapture();
    Invalidate();
    Notify(kOIPRotationDone);
}
