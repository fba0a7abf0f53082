/*
 * Draws a heading as a tab with rounded upper corners, holding a text and an optional picture,
 * that stands on a line along the bottom of the control. OnPaint, OnEraseBkgnd and RedrawNow all
 * meet in Paint, which calls DrawTab either directly or, for stored text, on an off-screen
 * surface. Changes of font, colour, size or enabled state paint at once instead of waiting for
 * WM_PAINT. The font is cached until ResetFont drops it.
 */
#include "controls/color_tab.h"

#include <cstring>

#include "controls/offscreen_dc.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/background_drawing.h"
#include "utility_ui/font_sizes.h"

COCTRLPColorTab::COCTRLPColorTab()
    : textColor(GetSysColor(COLOR_BTNTEXT)), frameColor(GetSysColor(COLOR_BTNSHADOW))
{
    // A negative height is a character height in logical units, not points, and being non-zero it
    // skips the conversion in BuildFont.
    fontDescription.lfHeight = -8;
    fontDescription.lfWeight = 400;
    fontDescription.lfQuality = CLEARTYPE_QUALITY;
    std::strncpy(fontDescription.lfFaceName, "MS Shell Dlg", sizeof(fontDescription.lfFaceName) - 1);
}

COCTRLPColorTab::~COCTRLPColorTab() = default;

BOOL COCTRLPColorTab::DestroyWindow() { return CStatic::DestroyWindow(); }

BOOL COCTRLPColorTab::EnableControl(BOOL enable)
{
    EnableWindow(enable);
    RedrawNow();
    return TRUE;
}

void COCTRLPColorTab::SetBitmap(UINT resourceId, COLORREF transparent)
{
    bitmap = std::make_unique<CBitmap>();
    bitmapInfo = BITMAP{};
    // If loading fails, the object stays without a handle and the sizes stay zero; DrawTab tests
    // the handle and leaves the picture out.
    if (bitmap->LoadBitmap(resourceId))
        bitmap->GetBitmap(&bitmapInfo);
    bitmapTransparentColor = transparent;
}

void COCTRLPColorTab::SetColorAndWeight(COLORREF colour, BOOL bold)
{
    textColor = colour;
    fontDescription.lfWeight = bold ? 800 : 400;
    ResetFont();
}

void COCTRLPColorTab::ResetFont()
{
    cachedFont.reset();
    RedrawNow();
}

void COCTRLPColorTab::RedrawNow()
{
    if (!GetSafeHwnd())
        return;
    // Painting through a client DC covers the whole control, whatever part of it is marked
    // invalid.
    CClientDC dc(this);
    Paint(&dc);
}

CFont* COCTRLPColorTab::BuildFont()
{
    if (!cachedFont) {
        if (fontDescription.lfHeight == 0)
            OSPFontPointsToHeightForDisplay(fontDescription);
        cachedFont = OSPCreateFontFromLogFont(fontDescription);
    }
    return cachedFont.get();
}

void COCTRLPColorTab::DrawTab(CDC* dc)
{
    if (!GetSafeHwnd() || dc == nullptr)
        return;
    CFont* savedFont = dc->GetCurrentFont();
    CString text;
    if (useStoredText)
        text = storedText;
    else
        GetWindowText(text);
    // The extra letters are only measured, never drawn. They leave room around the text that grows
    // with the font.
    const CString measuring = text + "WWWW";
    CRect client;
    GetClientRect(&client);
    if (CFont* font = BuildFont())
        dc->SelectObject(font);
    background.Draw(this, dc, client);
    dc->SetBkMode(TRANSPARENT);
    const bool enabled = IsWindowEnabled() != FALSE;
    const COLORREF frame = enabled ? frameColor : GetSysColor(COLOR_BTNSHADOW);
    CPen pen(PS_SOLID, static_cast<int>(lineWidth), frame);
    CBrush brush(frame);
    CPen* savedPen = dc->SelectObject(&pen);
    CBrush* savedBrush = dc->SelectObject(&brush);
    // A wide pen is centred on its path, so the line is raised by half its width: with width 4 and
    // bottom 20 it runs at 18.
    const int lineY = client.bottom - static_cast<int>(lineWidth / 2);
    dc->MoveTo(client.left, lineY);
    dc->LineTo(client.right, lineY);
    CRect measured(0, 0, 0, 0);
    dc->DrawText(measuring, &measured, DT_CALCRECT);
    CRect tab(0, 0, measured.Width(), client.bottom);
    // The 10 covers the 5 pixels before and the 5 after the picture that are used below. A text
    // measuring 80 with a picture 16 wide gives a tab 106 wide, or 101 when disabled.
    if (bitmap && bitmap->GetSafeHandle())
        tab.right += bitmapInfo.bmWidth + (enabled ? 10 : 5);
    // Taken before tab.left is moved for the contents, so it holds the full tab.
    lastTab = tab;
    dc->RoundRect(tab.left, tab.top, tab.right, tab.bottom, 10, 10);
    // Squares off the lower half, so that only the upper corners stay rounded.
    dc->Rectangle(tab.left, tab.top + (tab.bottom - tab.top) / 2, tab.right, tab.bottom);
    constexpr UINT kFlags = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    if (enabled) {
        tab.left += 5;
        if (bitmap && bitmap->GetSafeHandle()) {
            OSPDrawTransparentBitmap(dc, bitmap.get(), tab.left, tab.top + (tab.bottom - bitmapInfo.bmHeight - tab.top) / 2,
                                     bitmapTransparentColor);
            tab.left += bitmapInfo.bmWidth + 5;
        }
        dc->SetTextColor(textColor);
    } else {
        dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    dc->DrawText(text, &tab, kFlags);
    // The pen and brush are locals and must be out of the DC before they are destroyed.
    dc->SelectObject(savedPen);
    dc->SelectObject(savedBrush);
    if (savedFont)
        dc->SelectObject(savedFont);
}

void COCTRLPColorTab::Paint(CDC* dc)
{
    if (!useStoredText) {
        DrawTab(dc);
        return;
    }
    if (!GetSafeHwnd() || dc == nullptr)
        return;
    COCTRLPOffscreenDC offscreen(dc, this);
    if (!offscreen.IsReady())
        return;
    DrawTab(offscreen.Memory());
}

void COCTRLPColorTab::OnPaint()
{
    CPaintDC dc(this);
    Paint(&dc);
}

BOOL COCTRLPColorTab::OnEraseBkgnd(CDC* dc)
{
    if (dc)
        Paint(dc);
    return TRUE;
}

void COCTRLPColorTab::OnSize(UINT type, int cx, int cy)
{
    CStatic::OnSize(type, cx, cy);
    RedrawNow();
}
