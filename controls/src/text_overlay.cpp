/*
 * Draws up to six texts in the corners and at the top and bottom centre of a rectangle, in one
 * shared font and colour. DrawAllInClient finds the client rectangle, DrawAll shrinks it by the
 * margins, and DrawTextAt places and draws each text. The font is built from m_logFont when first
 * needed and then kept, so a later change to the description takes effect only after ResetFont.
 */
#include "controls/text_overlay.h"

#include <cstring>

#include "platform/ui/wnd.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/text_measure.h"

namespace {

// The six places with their DrawText flags, in drawing order; all of them
// wrap at words and may spill out of the rectangle.
constexpr UINT kTopLeft = DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK;
constexpr UINT kTopRight = kTopLeft | DT_RIGHT;
constexpr UINT kTopCenter = kTopLeft | DT_CENTER;
constexpr UINT kBottomLeft = kTopLeft | DT_BOTTOM;
constexpr UINT kBottomRight = kBottomLeft | DT_RIGHT;
constexpr UINT kBottomCenter = kBottomLeft | DT_CENTER;

// A non-null pointer is not enough: the handle must still name an existing window.
bool IsLive(CWnd* window)
{
    return window && IsWindow(window->GetSafeHwnd());
}

}  // namespace

COCTRLPTextOverlay::COCTRLPTextOverlay()
{
    m_logFont.lfHeight = 0;
    m_logFont.lfWidth = 100;  // 10 points, turned into a height when the font is made
    m_logFont.lfWeight = 800;
    m_logFont.lfQuality = CLEARTYPE_QUALITY;
    std::strncpy(m_logFont.lfFaceName, "MS Shell Dlg", LF_FACESIZE - 1);
}

COCTRLPTextOverlay::~COCTRLPTextOverlay() = default;

void COCTRLPTextOverlay::ResetFont()
{
    m_font.reset();
}

// Empties the texts and sets the colour to 0, which is black. The font description and the margins
// are kept.
void COCTRLPTextOverlay::Clear()
{
    ResetFont();
    m_topLeft.Empty();
    m_topRight.Empty();
    m_topCenter.Empty();
    m_bottomLeft.Empty();
    m_bottomRight.Empty();
    m_bottomCenter.Empty();
    m_textColor = 0;
}

CFont* COCTRLPTextOverlay::GetFont()
{
    if (!m_font) {
        // The description keeps its size in points; only the copy is converted.
        LOGFONT display = m_logFont;
        OSPFontPointsToHeightForDisplay(display);
        m_font = OSPCreateFontFromLogFont(display);
    }
    return m_font.get();
}

int COCTRLPTextOverlay::MeasureTextHeight(CDC* dc, const CString& text, const CRect& rect)
{
    if (!dc || text.IsEmpty())
        return 0;
    return OSPMeasureTextHeight(dc, GetFont(), rect, text, TRUE);
}

void COCTRLPTextOverlay::DrawTextAt(CDC* dc, const CString& text, int left, int top, int right, int bottom,
                                    UINT flags)
{
    if (!dc || text.IsEmpty())
        return;
    CFont* font = GetFont();
    CFont* previous = font ? dc->SelectObject(font) : nullptr;
    dc->SetTextColor(m_textColor);
    dc->SetBkMode(TRANSPARENT);

    // DrawText aligns vertically only single lines; wrapped text is placed here.
    CRect rect(left, top, right, bottom);
    if ((flags & DT_VCENTER) && (flags & DT_WORDBREAK)) {
        CRect measured = rect;
        // DT_CALCRECT measures the wrapped text without drawing it, so a copy of the rectangle is
        // used.
        dc->DrawText(text, &measured, (flags & ~(DT_VCENTER | DT_SINGLELINE)) | DT_CALCRECT | DT_NOPREFIX);
        // Moves the rectangle by half the spare height. For a rectangle from 0 to 100 and text 40
        // high, that is (100 + 0 - 0 - 40) / 2 = 30 down.
        rect.OffsetRect(0, (rect.bottom + measured.top - rect.top - measured.bottom) / 2);
        flags &= ~(DT_VCENTER | DT_SINGLELINE);
    } else if ((flags & DT_BOTTOM) && (flags & DT_WORDBREAK)) {
        // Same measuring for the bottom: text 30 high in a rectangle from 0 to 100 gets its top at
        // 70. The flag is then dropped, as the rectangle already holds the placement.
        CRect measured = rect;
        dc->DrawText(text, &measured, (flags & ~(DT_BOTTOM | DT_SINGLELINE)) | DT_CALCRECT | DT_NOPREFIX);
        // A text taller than the rectangle keeps its top and runs out at the bottom.
        if (measured.Height() < rect.Height())
            rect.top = rect.bottom - measured.Height();
        flags &= ~(DT_BOTTOM | DT_SINGLELINE);
    }
    dc->DrawText(text, &rect, flags | DT_NOPREFIX);
    // Puts the caller's font back, so the cached font is not left selected in a device context
    // that may outlive it. Text colour and background mode stay changed.
    if (previous)
        dc->SelectObject(previous);
}

void COCTRLPTextOverlay::DrawTextFor(const CString& text, CWnd* window, CDC* dc, const CRect& rect, UINT flags)
{
    if (!dc || !IsLive(window))
        return;
    DrawTextAt(dc, text, rect.left, rect.top, rect.right, rect.bottom, flags);
}

void COCTRLPTextOverlay::DrawAll(CWnd* window, CDC* dc, const CRect& rect)
{
    if (!dc || !IsLive(window))
        return;
    // Works on a copy, so the margins do not shrink the caller's rectangle.
    CRect inner = rect;
    inner.DeflateRect(m_horizontalMargin, m_verticalMargin);
    const struct {
        const CString& text;
        UINT flags;
    } places[] = {{m_topLeft, kTopLeft},       {m_topRight, kTopRight},       {m_topCenter, kTopCenter},
                  {m_bottomLeft, kBottomLeft}, {m_bottomRight, kBottomRight}, {m_bottomCenter, kBottomCenter}};
    for (const auto& place : places)
        DrawTextAt(dc, place.text, inner.left, inner.top, inner.right, inner.bottom, place.flags);
}

void COCTRLPTextOverlay::DrawAllInClient(CWnd* window, CDC* dc)
{
    if (!dc || !IsLive(window))
        return;
    CRect client;
    window->GetClientRect(&client);
    DrawAll(window, dc, client);
}
