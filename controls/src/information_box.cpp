/*
 * Draws a header box with an optional bitmap on the left, a two-line separator, a title and a body
 * text. The title is kept as the window text, while the body, colours, fonts and bitmap are
 * members; the setters store their values and invalidate, and the next paint uses them. OnPaint
 * draws through a buffer: Draw paints background and frame, asks ComputeAreas for the bitmap and
 * text rectangles, and fills them. A body text too large for its rectangle gets a smaller font for
 * that paint, leaving the set font untouched.
 */
#include "controls/information_box.h"

#include <algorithm>
#include <cstring>

#include "controls/offscreen_dc.h"
#include "platform/resources.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_qt.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/window_map.h"
#include "utility_ui/background_drawing.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/text_measure.h"
#include "utility_ui/window_class.h"

namespace {

// Halves each channel with integer division, for the frame of a disabled box: (255, 128, 1)
// becomes (127, 64, 0).
COLORREF HalfIntensity(COLORREF colour)
{
    return RGB(GetRValue(colour) / 2, GetGValue(colour) / 2, GetBValue(colour) / 2);
}

// LineTo leaves out its end point, so bottom is exclusive: from 5 to 9 the rows 5 to 8 are drawn.
// The old pen goes back before the local one is destroyed, since a selected pen must not be
// deleted.
void DrawVerticalLine(CDC* dc, int x, int top, int bottom, COLORREF colour)
{
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x, top);
    dc->LineTo(x, bottom);
    dc->SelectObject(old);
}

// The text once, or embossed (highlight one pixel right and down, then
// shadow in place) for a disabled box.
void DrawTextLook(CDC* dc, CFont* font, const CString& text, CRect rect, UINT format, COLORREF colour, bool enabled)
{
    // A null font keeps the one already selected. The text colour is left changed; Draw saves and
    // restores it around its calls.
    CFont* old = font ? dc->SelectObject(font) : nullptr;
    if (enabled) {
        dc->SetTextColor(colour);
        dc->DrawText(text, rect, format);
    } else {
        CRect moved = rect;
        moved.OffsetRect(1, 1);
        // The highlight has to come first, so that the shadow text covers it where the two
        // overlap.
        dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(text, moved, format);
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc->DrawText(text, rect, format);
    }
    if (old)
        dc->SelectObject(old);
}

}  // namespace

COCTRLPInformationBox::COCTRLPInformationBox()
    : separatorLightColor(GetSysColor(COLOR_BTNHIGHLIGHT)), separatorDarkColor(GetSysColor(COLOR_BTNSHADOW))
{
    // Sets the default sizes in tenths of a point: 10 points for the title, 8 for the body. No
    // window exists yet, so the Repaint this leads to does nothing.
    SetFontSizes(100, 80);
}

COCTRLPInformationBox::~COCTRLPInformationBox() = default;

BOOL COCTRLPInformationBox::Create(LPCTSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    const LPCTSTR className = OWPRegisterWindowClass(kInformationBoxClass, CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                                     nullptr, nullptr, nullptr, nullptr);
    if (!CreateEx(0, className, title ? title : "", style, rect, parent, id))
        return FALSE;
    // Program tests find a dialog's or page's header by its title.
    using qm::platform::ui::WindowMapEntry;
    // The function reads title, size and enabled state when it is called, so later changes of the
    // title show up without registering again.
    qm::platform::ui::RegisterWindowMapSource(this, "headers", [this](std::vector<WindowMapEntry>& out) {
        CString text;
        GetWindowText(text);
        CRect client;
        GetClientRect(&client);
        out.push_back({text, client, IsWindowEnabled() != FALSE, false});
    });
    return TRUE;
}

void COCTRLPInformationBox::Repaint(BOOL erase)
{
    if (GetSafeHwnd())
        Invalidate(erase);
}

// Removes bitmap, title and body; colours, fonts, frame and margin stay as set.
void COCTRLPInformationBox::Clear()
{
    bitmap.reset();
    imageInfo = BITMAP{};
    transparentColor = OSP_NO_COLOR;
    if (GetSafeHwnd())
        SetWindowText("");
    bodyText.Empty();
    Repaint(TRUE);
}

void COCTRLPInformationBox::SetTexts(LPCTSTR title, LPCTSTR text)
{
    // The title has no member of its own, so it takes effect only while the window exists. The
    // body is stored in any case and shows at the first paint.
    if (GetSafeHwnd())
        SetWindowText(title ? title : "");
    bodyText = text ? text : "";
    Repaint(TRUE);
}

void COCTRLPInformationBox::SetText(LPCTSTR text)
{
    bodyText = text ? text : "";
    Repaint(TRUE);
}

void COCTRLPInformationBox::SetColors(COLORREF title, COLORREF text, COLORREF third)
{
    titleColor = title;
    textColor = text;
    thirdColor = third;
    Repaint(FALSE);
}

void COCTRLPInformationBox::SetSeparatorColors(COLORREF light, COLORREF dark)
{
    separatorLightColor = light;
    separatorDarkColor = dark;
    Repaint(FALSE);
}

void COCTRLPInformationBox::SetFrame(BOOL draw, int width)
{
    drawFrame = draw;
    frameWidth = width;
    Repaint(FALSE);
}

void COCTRLPInformationBox::SetFrameColor(COLORREF colour)
{
    frameColor = colour;
    Repaint(FALSE);
}

void COCTRLPInformationBox::SetRoundedFill(BOOL on, COLORREF outside)
{
    roundedFill = on ? TRUE : FALSE;
    outsideColor = outside;
    Repaint(TRUE);
}

void COCTRLPInformationBox::SetMargin(int pixels)
{
    margin = pixels;
    Repaint(TRUE);
}

// EnableWindow returns nonzero if the window was disabled before the call. The result therefore
// tells the earlier state, not whether the call worked: enabling a disabled box gives TRUE,
// disabling an enabled one gives FALSE.
BOOL COCTRLPInformationBox::EnableControl(BOOL enable)
{
    // OnEnable repaints whenever the state changes, also when the box is
    // disabled, so the disabled look never waits for another paint.
    if (EnableWindow(enable)) {
        Repaint(TRUE);
        return TRUE;
    }
    return FALSE;
}

void COCTRLPInformationBox::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    Repaint(FALSE);
}

// Takes ownership of the bitmap and replaces the old one, also when the new one is null. A failed
// load thus removes the earlier picture and returns FALSE. The size data is zeroed first, so no
// measurements of the old bitmap remain.
BOOL COCTRLPInformationBox::TakeBitmap(std::unique_ptr<CBitmap> loaded, COLORREF transparent)
{
    bitmap = std::move(loaded);
    imageInfo = BITMAP{};
    if (bitmap)
        bitmap->GetBitmap(&imageInfo);
    transparentColor = transparent;
    Repaint(TRUE);
    return bitmap != nullptr;
}

BOOL COCTRLPInformationBox::SetIcon(UINT resourceId, COLORREF transparent)
{
    auto loaded = std::make_unique<CBitmap>();
    if (!loaded->LoadBitmap(resourceId))
        loaded.reset();
    return TakeBitmap(std::move(loaded), transparent);
}

BOOL COCTRLPInformationBox::SetIcon(LPCTSTR resourceName, COLORREF transparent)
{
    std::unique_ptr<CBitmap> loaded;
    const auto bytes = resourceName ? qm::platform::FindNamedResource(qm::platform::kResourceTypeBitmap, resourceName)
                                    : std::nullopt;
    if (bytes) {
        const QImage picture = qm::ui::DecodeBitmapResource(bytes->data(), bytes->size());
        loaded = std::make_unique<CBitmap>();
        // An unreadable picture ends as a null bitmap, the same result as an unknown or null name.
        if (picture.isNull() || !loaded->CreateFromImage(picture))
            loaded.reset();
    }
    return TakeBitmap(std::move(loaded), transparent);
}

void COCTRLPInformationBox::SetFonts(const LOGFONT& title, const LOGFONT& text)
{
    // The conversion changes the font description in place, so it works on a copy and leaves the
    // caller's unchanged.
    LOGFONT converted = title;
    OSPFontPointsToHeightForDisplay(converted);
    titleFont = OSPCreateFontFromLogFont(converted);
    converted = text;
    OSPFontPointsToHeightForDisplay(converted);
    textFont = OSPCreateFontFromLogFont(converted);
    Repaint(TRUE);
}

void COCTRLPInformationBox::SetFontSizes(int titleTenths, int textTenths)
{
    LOGFONT title = OSPMakeLogFont("MS Shell Dlg", titleTenths, TRUE, FALSE, CLEARTYPE_QUALITY);
    LOGFONT text = OSPMakeLogFont("MS Shell Dlg", textTenths, FALSE, FALSE, CLEARTYPE_QUALITY);
    title.lfCharSet = ANSI_CHARSET;
    text.lfCharSet = ANSI_CHARSET;
    SetFonts(title, text);
}

void COCTRLPInformationBox::SetTitleWordWrap(BOOL wrap)
{
    titleWordWrap = wrap ? TRUE : FALSE;
    // Switching the wrap also puts both fonts back to the default sizes, so fonts of the caller's
    // choice have to be set after this call.
    SetFontSizes(100, 80);
}

// Places the bitmap area at the left margin, centred vertically, and gives the rest to the text.
// With a client area of 400 by 60, margin 5, gap 10 and a bitmap of 32 by 32, the area is (5, 14)
// to (37, 46) and the text (47, 5) to (395, 55). Without a bitmap the width is 0, unless a minimum
// applies, but the gap remains.
void COCTRLPInformationBox::ComputeAreas(const CRect& client, CRect& bitmapArea, CRect& textRect) const
{
    int width = bitmap ? imageInfo.bmWidth : 0;
    int height = bitmap ? imageInfo.bmHeight : 0;
    // Bit 2 stretches the area to the full height inside the margins. It comes before bit 1, whose
    // minimum can then still raise that height.
    if (bitmapAreaFlags & 2)
        height = client.Height() - 2 * margin;
    if (bitmapAreaFlags & 1) {
        if (minimumAreaWidth)
            width = std::max(width, minimumAreaWidth);
        if (minimumAreaHeight)
            height = std::max(height, minimumAreaHeight);
    }
    const int top = client.top + (client.Height() - height) / 2;
    bitmapArea = CRect(client.left + margin, top, client.left + margin + width, top + height);
    textRect = CRect(bitmapArea.right + gap, client.top + margin, client.right - margin, client.bottom - margin);
}

void COCTRLPInformationBox::Draw(CDC* dc, const CRect& client)
{
    const bool enabled = IsWindowEnabled() != FALSE;
    if (roundedFill) {
        // The corners outside the rounded shape get the outside colour first; the clip region then
        // keeps the background off them. The corner ellipses measure a third of the height, so 20
        // pixels for a box 60 high.
        dc->FillSolidRect(client, outsideColor);
        CRgn rounded;
        rounded.CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, client.Height() / 3,
                                   client.Height() / 3);
        dc->SelectClipRgn(&rounded);
    }
    background.Draw(this, dc, client);
    // A null region lifts the clip, so that frame, bitmap and text are not cut by it.
    dc->SelectClipRgn(nullptr);

    if (drawFrame) {
        CRgn rounded;
        rounded.CreateRoundRectRgn(client.left, client.top, client.right, client.bottom, 10, 10);
        CBrush brush(enabled ? frameColor : HalfIntensity(frameColor));
        dc->FrameRgn(&rounded, &brush, frameWidth, frameWidth);
    }

    CRect area, textRect;
    ComputeAreas(client, area, textRect);
    if (bitmap && !area.IsRectEmpty()) {
        CRgn clip;
        clip.CreateRoundRectRgn(area.left, area.top, area.right, area.bottom, 4, 4);
        dc->SelectClipRgn(&clip);
        // Centres the bitmap, also when it is larger than the area. At a stretched height of 20 a
        // bitmap 32 high starts 6 pixels above the area, and the clip region cuts 6 rows at top
        // and bottom.
        const int x = area.left + (area.Width() - imageInfo.bmWidth) / 2;
        const int y = area.top + (area.Height() - imageInfo.bmHeight) / 2;
        if (!enabled) {
            OSPDrawBitmapDisabled(dc, bitmap.get(), x, y);
        } else if (transparentColor == OSP_NO_COLOR) {
            CDC memory;
            if (memory.CreateCompatibleDC(dc)) {
                CBitmap* old = memory.SelectObject(bitmap.get());
                dc->BitBlt(x, y, imageInfo.bmWidth, imageInfo.bmHeight, &memory, 0, 0, SRCCOPY);
                // A bitmap can be selected into just one DC at a time, so it must be released here
                // for the next paint to use it.
                memory.SelectObject(old);
            }
        } else {
            OSPDrawTransparentBitmap(dc, bitmap.get(), x, y, transparentColor);
        }
        dc->SelectClipRgn(nullptr);
        // The separator stands in the middle of the gap: with the area ending at 37 and a gap of
        // 10, the light line is at 42 and the dark one at 43, one pixel lower.
        const int separator = area.right + gap / 2;
        DrawVerticalLine(dc, separator, area.top + frameWidth, area.bottom - frameWidth, separatorLightColor);
        DrawVerticalLine(dc, separator + 1, area.top + frameWidth + 1, area.bottom - frameWidth + 1,
                         separatorDarkColor);
    }

    // Zero means that the body was drawn in its set font or not at all; it is worked out anew at
    // each paint.
    fittedBodySize = 0;
    CString title;
    GetWindowText(title);
    // Without a title the body is not drawn either.
    if (title.IsEmpty() || textRect.IsRectEmpty())
        return;
    const COLORREF oldColour = dc->GetTextColor();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    CFont* oldFont = dc->GetCurrentFont();
    // The title's height decides where the body starts: two pixels below it, down to the end of
    // the text rectangle.
    const int titleHeight = OSPMeasureTextHeight(dc, titleFont.get(), textRect, title, titleWordWrap);
    const CRect titleRect(textRect.left, textRect.top, textRect.right, textRect.top + titleHeight);
    const CRect bodyRect(textRect.left, titleRect.bottom + 2, textRect.right, textRect.bottom);
    const UINT titleFormat = titleWordWrap ? (DT_WORDBREAK | DT_NOPREFIX) : (DT_SINGLELINE | DT_NOPREFIX);
    if (!bodyText.IsEmpty()) {
        CFont* bodyFont = textFont.get();
        std::unique_ptr<CFont> fitted;
        const CSize needed = OSPMeasureText(dc, bodyFont, bodyRect, bodyText, TRUE);
        // The font is fitted only if the text overflows in width or height. If no font can be
        // made, the set one is used and the size goes back to 0.
        if (needed.cx > bodyRect.Width() || needed.cy > bodyRect.Height()) {
            fitted = OSPFitFontToRectFromFont(dc, bodyRect, bodyText, textFont.get(), 100, &fittedBodySize);
            if (fitted)
                bodyFont = fitted.get();
            else
                fittedBodySize = 0;
        }
        DrawTextLook(dc, titleFont.get(), title, titleRect, titleFormat, titleColor, enabled);
        DrawTextLook(dc, bodyFont, bodyText, bodyRect, DT_WORDBREAK | DT_NOPREFIX, textColor, enabled);
    } else if (titleWordWrap) {
        CRect centred = textRect;
        // DT_VCENTER works only with DT_SINGLELINE, so a wrapped title is centred by shifting its
        // rectangle: a title 20 high in a rectangle of 50 moves down by 15.
        centred.OffsetRect(0, (textRect.Height() - titleHeight) / 2);
        DrawTextLook(dc, titleFont.get(), title, centred, DT_WORDBREAK | DT_NOPREFIX, titleColor, enabled);
    } else {
        DrawTextLook(dc, titleFont.get(), title, textRect, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, titleColor,
                     enabled);
    }
    dc->SetTextColor(oldColour);
    dc->SetBkMode(oldMode);
    if (oldFont)
        dc->SelectObject(oldFont);
}

void COCTRLPInformationBox::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(client);
    COCTRLPOffscreenDC offscreen(&dc, client);
    if (!offscreen.IsReady())
        return;
    Draw(offscreen.Memory(), client);
}

BOOL COCTRLPInformationBox::OnEraseBkgnd(CDC*)
{
    Invalidate(FALSE);  // everything is drawn in WM_PAINT
    return TRUE;
}

void COCTRLPInformationBox::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // Only a plain resize to 0 by 0 is left out, as there is nothing to draw.
    if (type || cx || cy)
        Invalidate(FALSE);
}

void COCTRLPInformationBox::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    Invalidate(FALSE);
}
