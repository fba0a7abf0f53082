/*
 * Lets the user set brightness and contrast together on a square pad, contrast running from left
 * to right and brightness from bottom to top, both from -100 to 100. Mouse points pass through
 * SetFromPoint to SetValues, which stores the pair, posts it to the notify window and redraws at
 * once. Drawing and hit tests share the rectangles made by Layout, so Layout must have run before
 * either. A new size marks the layout as stale; the next Layout also drops the gradient and the
 * fonts, which DrawAll then makes again.
 */
#include "controls/bc_adjust_control.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "imaging/palettes.h"
#include "imaging/point_tone.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc_window.h"
#include "utility/translator.h"

namespace {

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

LOGFONT LabelFont(CDC* dc, int size, bool vertical)
{
    LOGFONT font{};
    const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
    // The size is in tenths of a point: 90 at 96 dpi gives 96 * 90 / 720 = 12 pixels. At least 1
    // is kept, because a height of 0 makes GDI choose a default size.
    font.lfHeight = std::max(1, dpi * size / 720);
    font.lfWeight = 800;
    font.lfQuality = CLEARTYPE_QUALITY;
    // Angles are in tenths of a degree, so 900 turns the text a quarter turn to run upwards.
    // Escapement and orientation are kept equal, as GDI expects in its default graphics mode.
    font.lfEscapement = vertical ? 900 : 0;
    font.lfOrientation = font.lfEscapement;
    std::strncpy(font.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
    return font;
}

}  // namespace

COCTRLPBCAdjustControl::COCTRLPBCAdjustControl()
    : m_thumbColor(GetSysColor(COLOR_BTNFACE)), m_cursor(LoadCursor(nullptr, IDC_ARROW))
{
}

COCTRLPBCAdjustControl::~COCTRLPBCAdjustControl() = default;

void COCTRLPBCAdjustControl::SetValues(int brightness, int contrast, BOOL notify)
{
    m_brightness = std::clamp(brightness, -100, 100);
    m_contrast = std::clamp(contrast, -100, 100);
    if (notify && m_notifyWindow && m_notifyWindow->GetSafeHwnd()) {
        // Contrast goes in the low word and brightness in the high word. The step through WORD
        // keeps the sign bits of a negative contrast out of the upper half: contrast -20 and
        // brightness 30 give 0x001EFFEC. The receiver must read each half as a signed 16-bit
        // number.
        const LPARAM packed = static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(static_cast<SHORT>(m_contrast))) |
                                                  (static_cast<DWORD>(static_cast<WORD>(static_cast<SHORT>(m_brightness)))
                                                   << 16));
        m_notifyWindow->PostMessage(m_notifyMessage, m_notifyWParam, packed);
    }
    RedrawNow();
}

void COCTRLPBCAdjustControl::RedrawNow()
{
    if (!GetSafeHwnd())
        return;
    CWindowDC dc(this);
    DrawAll(&dc);
}

int COCTRLPBCAdjustControl::XOfContrast(int contrast) const
{
    // On a pad 200 wide, contrast -100 gives the left edge, 50 gives left + 150 and 100 gives the
    // right edge itself, one past the last column.
    return m_padRect.left + Trunc((contrast + 100) / 200.0 * m_padRect.Width());
}

int COCTRLPBCAdjustControl::YOfBrightness(int brightness) const
{
    const int h = m_padRect.Height();
    int offset = h - Trunc((brightness + 100) / 200.0 * h);
    // The scale is turned over because y grows downwards: with a height of 200, brightness 100
    // gives offset 0 and 0 gives 100. Brightness -100 would give 200, just below the pad, so it is
    // held at 199, the last row.
    if (offset >= h)
        offset = h - 1;
    return m_padRect.top + offset;
}

int COCTRLPBCAdjustControl::LabelHeight(CDC* dc)
{
    LOGFONT description = LabelFont(dc, m_labelFontSize, false);
    CFont font;
    if (!dc || !font.CreateFontIndirect(&description))
        return 0;
    // The old font goes back before the local one is destroyed, since a font must not be deleted
    // while a device context has it selected.
    CFont* previous = dc->SelectObject(&font);
    const int height = dc->GetTextExtent("WWW").cy;
    dc->SelectObject(previous);
    return height;
}

void COCTRLPBCAdjustControl::Layout()
{
    if (!GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect inner = client;
    inner.DeflateRect(5, 5);
    // Everything is laid out in a square of side s at the origin and then moved to the middle.
    // With a client area of 210 x 160, a label height of 14, a thumb length of 10 and the thumb on
    // the right, s is 150 and the pad is (14, 0) to (140, 126). The shift of (30, 5) puts it at
    // (44, 5) to (170, 131), with a strip of 10 left free for the thumbs beside and below it.
    const int s = std::max(0, std::min(inner.Width(), inner.Height()));
    CWindowDC dc(this);
    const int a = LabelHeight(&dc);
    const int t = m_thumbLength;
    if (m_brightnessThumbRight) {
        m_brightnessLabelRect = CRect(0, 0, a, s - t - a);
        m_contrastLabelRect = CRect(a, s - a, s - t, s);
        m_padRect = m_labelsShown ? CRect(a, 0, s - t, s - t - a) : CRect(0, 0, s - 5, s - 5);
    } else {
        m_brightnessLabelRect = CRect(0, 0, a, s - t - a);
        m_contrastLabelRect = CRect(a + t, s - a, s, s);
        m_padRect = m_labelsShown ? CRect(a + t, 0, s, s - t - a) : CRect(5, 0, s, s - 5);
    }
    const CPoint shift((client.right - s) / 2, (client.bottom - s) / 2);
    m_brightnessLabelRect.OffsetRect(shift);
    m_contrastLabelRect.OffsetRect(shift);
    m_padRect.OffsetRect(shift);
    m_layoutValid = TRUE;
    // The gradient has the pad's exact size, so it cannot outlive a change of layout.
    m_gradientImage.reset();
    m_verticalLabelFont.reset();
    m_horizontalLabelFont.reset();
}

void COCTRLPBCAdjustControl::BuildGradient()
{
    // The gradient serves only a pad without a fill colour, and one already made is kept until the
    // next Layout.
    if (m_padFillColor != CLR_NONE || m_gradientImage)
        return;
    const int w = m_padRect.Width();
    const int h = m_padRect.Height();
    if (w <= 0 || h <= 0)
        return;
    auto image = std::make_unique<COIPImage>();
    if (!image->Create(static_cast<DWORD>(w), static_cast<DWORD>(h), 8))
        return;
    image->SetPalette(256, OIPCreateGrayscalePalette());
    // The largest value of i + j, so the corner opposite the start reaches exactly 255. On a pad
    // of 126 x 126 the span is 250: a sum of 0 gives 0, 125 gives 128 and 250 gives 255. Since row
    // 0 is the bottom one, the values rise towards the top right, where brightness and contrast
    // are highest. A pad of one pixel has a span of 0 and must not be divided by.
    const int span = h + w - 2;
    for (int i = 0; i < h; ++i) {
        BYTE* row = image->GetBufferRow(static_cast<DWORD>(i));  // buffer row i is picture row i from the bottom
        for (int j = 0; j < w; ++j) {
            const int v = span > 0 ? static_cast<int>(std::floor(255.0 * (i + j) / span + 0.5)) : 0;
            row[j] = static_cast<BYTE>(std::min(v, 255));
        }
    }
    m_gradientImage = std::move(image);
}

void COCTRLPBCAdjustControl::MakeFonts(CDC* dc)
{
    if (!m_verticalLabelFont) {
        LOGFONT description = LabelFont(dc, m_labelFontSize, true);
        m_verticalLabelFont = std::make_unique<CFont>();
        m_verticalLabelFont->CreateFontIndirect(&description);
    }
    if (!m_horizontalLabelFont) {
        LOGFONT description = LabelFont(dc, m_labelFontSize, false);
        m_horizontalLabelFont = std::make_unique<CFont>();
        m_horizontalLabelFont->CreateFontIndirect(&description);
    }
}

void COCTRLPBCAdjustControl::DrawAll(CDC* dc)
{
    if (!dc || !GetSafeHwnd())
        return;
    // The layout comes first, because it resets the gradient and the fonts that the next two calls
    // fill in.
    if (!m_layoutValid)
        Layout();
    BuildGradient();
    MakeFonts(dc);
    const bool enabled = IsWindowEnabled() != FALSE;
    CRect client;
    GetClientRect(&client);
    m_background.Draw(this, dc, client);

    if (m_labelsShown) {
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const CString brightness = OSPTranslate("Brightness");
        const CString contrast = OSPTranslate("Contrast");
        CFont* previous = dc->SelectObject(m_horizontalLabelFont.get());
        // The length is measured with the horizontal font; the vertical one has the same face and
        // size.
        const int width = dc->GetTextExtent(brightness).cx;
        dc->SelectObject(m_verticalLabelFont.get());
        dc->SetTextColor(enabled ? m_brightnessLabelColor : GetSysColor(COLOR_BTNSHADOW));
        CRect r = m_brightnessLabelRect;
        // Moves the starting point down so that the upward text ends up centred: in a label 126
        // high, a text 60 long starts 30 + 63 = 93 below the top and ends at 33, leaving 33 free
        // at either end.
        r.OffsetRect(0, width / 2 + m_brightnessLabelRect.Height() / 2);
        // A rotated font runs upwards from the rectangle's top-left corner:
        // drawn as a line from that point, as DrawText would.
        dc->TextOut(r.left, r.top, brightness);
        dc->SelectObject(m_horizontalLabelFont.get());
        dc->SetTextColor(enabled ? m_contrastLabelColor : GetSysColor(COLOR_BTNSHADOW));
        r = m_contrastLabelRect;
        dc->DrawText(contrast, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        if (previous)
            dc->SelectObject(previous);
        dc->SetBkMode(oldMode);
    }

    // The frame: themed button background, else a frame with a bevel inside.
    CRect frame = m_padRect;
    frame.InflateRect(3, 3);
    if (!m_theme.DrawButtonBackground(this, dc, frame, 1, nullptr)) {
        const COLORREF outer = enabled ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNSHADOW);
        dc->Draw3dRect(&frame, outer, outer);
        CRect bevel = frame;
        bevel.DeflateRect(1, 1);
        dc->FillSolidRect(bevel.left, bevel.top, bevel.Width(), 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->FillSolidRect(bevel.left, bevel.top, 1, bevel.Height(), GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->FillSolidRect(bevel.left, bevel.bottom - 2, bevel.Width(), 2, GetSysColor(COLOR_BTNSHADOW));
        dc->FillSolidRect(bevel.right - 2, bevel.top, 2, bevel.Height(), GetSysColor(COLOR_BTNSHADOW));
    }

    // The pad is filled after its frame, which covers whatever the frame step painted inside it. A
    // disabled control, or one whose gradient could not be made, gets the button face colour;
    // CLR_NONE itself is no colour to fill with.
    if (enabled && m_padFillColor == CLR_NONE && m_gradientImage) {
        m_gradientImage->StretchBlt(dc, m_padRect.left, m_padRect.top, m_padRect.Width(), m_padRect.Height(), 0, 0,
                                    static_cast<int>(m_gradientImage->GetWidth()),
                                    static_cast<int>(m_gradientImage->GetHeight()));
    } else {
        dc->FillSolidRect(&m_padRect,
                          (!enabled || m_padFillColor == CLR_NONE) ? GetSysColor(COLOR_BTNFACE) : m_padFillColor);
    }
    // A disabled control ends here, without curve, cross hair or thumbs.
    if (!enabled)
        return;
    if (m_curveShown)
        DrawCurve(dc);
    DrawCrossHair(dc);
    if (m_thumbsShown)
        DrawThumbs(dc);
}

void COCTRLPBCAdjustControl::DrawCurve(CDC* dc)
{
    const int w = m_padRect.Width();
    const int h = m_padRect.Height();
    if (w <= 0 || h <= 0)
        return;
    CPen pen(PS_SOLID, 1, m_curveColor == CLR_NONE ? RGB(0, 0, 0) : m_curveColor);
    CPen* previous = dc->SelectObject(&pen);
    // Without a curve colour the pixels underneath are inverted, so the line shows on dark and
    // light parts alike. LineTo leaves out its end point, so a joint between two pieces is not
    // inverted twice.
    const int oldRop = dc->SetROP2(m_curveColor == CLR_NONE ? R2_NOT : R2_COPYPEN);
    for (int i = 0; i < w; ++i) {
        const double input = static_cast<double>(i) * 255 / w;
        const double output = OIPBrightnessContrastValue(input, m_brightness, m_contrast);
        const int v = static_cast<int>(std::floor(output * h / 255 + 0.5));
        // An output of 255 lands on the top row. An output of 0 would land on the bottom edge,
        // outside the pad, and is raised by one row.
        const CPoint p(m_padRect.left + i, v == 0 ? m_padRect.bottom - 1 : m_padRect.bottom - v);
        if (i == 0)
            dc->MoveTo(p);
        else
            dc->LineTo(p);
    }
    dc->SetROP2(oldRop);
    dc->SelectObject(previous);
}

void COCTRLPBCAdjustControl::DrawCrossHair(CDC* dc)
{
    const int x = XOfContrast(m_contrast);
    const int y = YOfBrightness(m_brightness);
    const int g = m_crossHairGap;
    const int a = m_crossHairArm;
    auto inside = [this](CPoint p) {
        return CPoint(std::clamp(static_cast<int>(p.x), static_cast<int>(m_padRect.left) + 1,
                                 static_cast<int>(m_padRect.right) - 1),
                      std::clamp(static_cast<int>(p.y), static_cast<int>(m_padRect.top) + 1,
                                 static_cast<int>(m_padRect.bottom) - 1));
    };
    const CPoint arms[4][2] = {{{x - g - a, y}, {x - g, y}},
                               {{x + g, y}, {x + g + a, y}},
                               {{x, y - g - a}, {x, y - g}},
                               {{x, y + g}, {x, y + g + a}}};
    CPen wide(PS_SOLID, m_crossHairPenWidth, m_crossHairColor == CLR_NONE ? RGB(0, 0, 0) : m_crossHairColor);
    CPen thin(PS_SOLID, 1, m_crossHairInnerColor);
    CPen* previous = dc->SelectObject(&wide);
    for (const auto& arm : arms) {
        const CPoint from = inside(arm[0]);
        const CPoint to = inside(arm[1]);
        // At the pad's border an arm can shrink to nothing: with contrast -100, both ends of the
        // left arm are clamped to left + 1. Such an arm is left out.
        if (from == to)
            continue;
        dc->SelectObject(&wide);
        const int oldRop = dc->SetROP2(m_crossHairColor == CLR_NONE ? R2_NOT : R2_COPYPEN);
        dc->MoveTo(from);
        dc->LineTo(to);
        dc->SetROP2(oldRop);
        // The thin inner line goes over the wide one, so the wide one shows as its border. The
        // raster operation is put back first, or the inner line could be inverted too.
        dc->SelectObject(&thin);
        dc->MoveTo(from);
        dc->LineTo(to);
    }
    dc->SelectObject(previous);
}

void COCTRLPBCAdjustControl::DrawThumbs(CDC* dc)
{
    const int len = m_thumbLength;
    const int half = m_thumbWidth / 2;
    CBrush fill(m_thumbColor);
    CPen outline(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush* oldBrush = dc->SelectObject(&fill);
    CPen* oldPen = dc->SelectObject(&outline);
    // Contrast thumb: tip up at the pad's bottom edge.
    const int cx = XOfContrast(m_contrast);
    // Half of the thumb lies inside the pad and half outside. With a length of 10 the tip is 5
    // above the bottom edge, the base 5 below it, and the shoulders 2 below the tip.
    const int top = m_padRect.bottom - len / 2;
    const POINT contrast[5] = {{cx, top},
                               {cx + half, top + len / 4},
                               {cx + half, m_padRect.bottom + len / 2},
                               {cx - half, m_padRect.bottom + len / 2},
                               {cx - half, top + len / 4}};
    dc->Polygon(contrast, 5);
    // Brightness thumb: tip into the pad at its right (or left) edge.
    const int by = YOfBrightness(m_brightness);
    const int edge = m_brightnessThumbRight ? m_padRect.right : m_padRect.left;
    // The direction from the edge into the pad; it mirrors one set of formulas for both sides.
    const int dir = m_brightnessThumbRight ? -1 : 1;
    const int tip = edge + dir * len / 2;
    const POINT brightness[5] = {{tip, by},
                                 {tip - dir * len / 4, by - half},
                                 {edge - dir * len / 2, by - half},
                                 {edge - dir * len / 2, by + half},
                                 {tip - dir * len / 4, by + half}};
    dc->Polygon(brightness, 5);
    // The raised edge on the tip's sides.
    CPen light(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen dark(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    dc->SelectObject(&light);
    dc->MoveTo(contrast[4].x + 1, contrast[4].y);
    dc->LineTo(contrast[0].x, contrast[0].y + 1);
    dc->SelectObject(&dark);
    dc->MoveTo(contrast[0].x, contrast[0].y + 1);
    dc->LineTo(contrast[1].x - 1, contrast[1].y);
    // The original pen and brush go back before the local ones are destroyed at the end of the
    // method.
    dc->SelectObject(oldPen);
    dc->SelectObject(oldBrush);
}

void COCTRLPBCAdjustControl::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    CDC memory;
    CBitmap bitmap;
    // The picture is built in memory and copied in one go, so the separate layers do not flicker.
    // A size of at least 1 is asked for because a zero size would yield a monochrome bitmap.
    if (!memory.CreateCompatibleDC(&dc) ||
        !bitmap.CreateCompatibleBitmap(&dc, std::max(1, client.Width()), std::max(1, client.Height())))
        return;
    CBitmap* previous = memory.SelectObject(&bitmap);
    DrawAll(&memory);
    dc.BitBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, SRCCOPY);
    // The bitmap is destroyed before the memory context, so it has to be deselected here.
    memory.SelectObject(previous);
}

BOOL COCTRLPBCAdjustControl::OnEraseBkgnd(CDC* dc)
{
    DrawAll(dc);
    return TRUE;
}

void COCTRLPBCAdjustControl::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_layoutValid = FALSE;
    RedrawNow();
}

BOOL COCTRLPBCAdjustControl::OnSetCursor(CWnd*, UINT, UINT)
{
    SetCursor(m_cursor);
    return TRUE;
}

void COCTRLPBCAdjustControl::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Invalidate(TRUE);
}

CRect COCTRLPBCAdjustControl::BrightnessThumbRect() const
{
    const int x = m_brightnessThumbRight ? m_padRect.right : m_padRect.left;
    const int y = YOfBrightness(m_brightness);
    // The same extent as the polygon in DrawThumbs; a change to one needs the same change in the
    // other, or clicks will miss what is drawn.
    return CRect(x - m_thumbLength / 2, y - m_thumbWidth / 2, x + m_thumbLength / 2, y + m_thumbWidth / 2);
}

CRect COCTRLPBCAdjustControl::ContrastThumbRect() const
{
    const int x = XOfContrast(m_contrast);
    const int y = m_padRect.bottom;
    return CRect(x - m_thumbWidth / 2, y - m_thumbLength / 2, x + m_thumbWidth / 2, y + m_thumbLength / 2);
}

void COCTRLPBCAdjustControl::SetFromPoint(CPoint point)
{
    const int w = m_padRect.Width();
    const int h = m_padRect.Height();
    if (w == 0 || h == 0) {
        SetValues(0, 0, TRUE);
        return;
    }
    const int x = std::clamp(static_cast<int>(point.x), static_cast<int>(m_padRect.left),
                             static_cast<int>(m_padRect.right));
    const int y = std::clamp(static_cast<int>(point.y), static_cast<int>(m_padRect.top),
                             static_cast<int>(m_padRect.bottom));
    // The reverse of XOfContrast: on a pad 126 wide, 63 columns from the left give 0 and 64 give
    // 1.58, cut to 1. A column is worth about 1.6 steps here, so some values cannot be reached
    // with the mouse.
    const int contrast = Trunc(static_cast<double>(x - m_padRect.left) / w * 200 - 100);
    const int brightness = Trunc(std::min(static_cast<double>(m_padRect.top + h - y) / h, 1.0) * 200 - 100);
    // A dragged thumb changes its own value and keeps the other; a drag on the pad changes both.
    if (m_draggingBrightness)
        SetValues(brightness, m_contrast, TRUE);
    else if (m_draggingContrast)
        SetValues(m_brightness, contrast, TRUE);
    else
        SetValues(brightness, contrast, TRUE);
}

void COCTRLPBCAdjustControl::ApplyPoint(CPoint point)
{
    SetFromPoint(point);
}

void COCTRLPBCAdjustControl::OnLButtonDown(UINT flags, CPoint point)
{
    if (IsWindowEnabled()) {
        if (!m_layoutValid)
            Layout();
        const bool thumbs = m_thumbsShown != FALSE;
        // Where the two thumbs overlap, the brightness thumb wins, so at most one of the flags is
        // set.
        m_draggingBrightness = thumbs && BrightnessThumbRect().PtInRect(point);
        m_draggingContrast = !m_draggingBrightness && thumbs && ContrastThumbRect().PtInRect(point);
        // The pad's edges count as the pad: its extreme values lie on them.
        const bool pad = point.x >= m_padRect.left && point.x <= m_padRect.right && point.y >= m_padRect.top &&
                         point.y <= m_padRect.bottom;
        if (m_draggingBrightness || m_draggingContrast || pad) {
            m_dragging = TRUE;
            // With the capture, moves beyond the window still arrive; SetFromPoint clamps them to
            // the pad's edges.
            SetCapture();
            ApplyPoint(point);
        }
    }
    CWnd::OnLButtonDown(flags, point);
}

void COCTRLPBCAdjustControl::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragging && (flags & MK_LBUTTON)) {
        ApplyPoint(point);
        Invalidate(FALSE);
    }
    CWnd::OnMouseMove(flags, point);
}

void COCTRLPBCAdjustControl::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_dragging) {
        // The last point is applied while the thumb flags still stand; with them cleared first,
        // letting go of one thumb would change both values.
        ApplyPoint(point);
        m_dragging = m_draggingBrightness = m_draggingContrast = FALSE;
        ReleaseCapture();
    }
    CWnd::OnLButtonUp(flags, point);
}

void COCTRLPBCAdjustControl::OnRButtonDown(UINT flags, CPoint point)
{
    if (IsWindowEnabled()) {
        SetValues(0, 0, TRUE);
        Invalidate(TRUE);
    }
    CWnd::OnRButtonDown(flags, point);
}

void COCTRLPBCAdjustControl::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The first click of the pair has already gone through OnLButtonDown, so the owner may be sent
    // that point's values before these zeros.
    if (IsWindowEnabled()) {
        SetValues(0, 0, TRUE);
        Invalidate(TRUE);
    }
    CWnd::OnLButtonDblClk(flags, point);
}
