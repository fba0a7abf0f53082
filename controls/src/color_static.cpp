/*
 * Paints a text label, or an icon in its place, with the text held in a member. Setters change
 * colours, margins, DT_ flags or the font description, and most of them then invalidate, so the
 * drawing waits for WM_PAINT. That message runs through OnPaint and PaintBuffered to Draw, which
 * takes its font from BuildFont and its text rectangle from OCTRLPLayoutStaticText. The font is
 * built on demand and cached, so a change to its description shows only after ResetFont has
 * dropped it. The measuring methods use the same cached font, which keeps sizes in step with the
 * drawing.
 */
#include "controls/color_static.h"

#include <cstring>

#include "controls/offscreen_dc.h"
#include "platform/ui/cursor.h"
#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/icon.h"
#include "platform/ui/window_map.h"
#include "utility_ui/font_sizes.h"
#include "utility_ui/text_measure.h"
#include "utility_ui/window_class.h"

namespace {

constexpr int kFittingStartSize = 250;  // 25.0 points

}  // namespace

// DrawText honours DT_VCENTER and DT_BOTTOM for single lines only, so wrapped text is measured
// here and its rectangle placed by hand. The caller must draw with finalFlags, not with the flags
// it passed in. With a null dc just the margins are applied.
void OCTRLPLayoutStaticText(CDC* dc, const CString& text, const CRect& client, UINT flags, int marginLeft,
                            int marginRight, int marginTop, int marginBottom, CRect& textRect, UINT& finalFlags)
{
    textRect = client;
    if (marginLeft || marginRight || marginTop || marginBottom) {
        textRect.left += marginLeft;
        textRect.top += marginTop;
        textRect.right -= marginRight;
        textRect.bottom -= marginBottom;
    }
    finalFlags = flags;
    if (dc == nullptr)
        return;
    if ((flags & DT_WORDBREAK) && (flags & DT_VCENTER)) {
        // DT_SINGLELINE goes too, because SetVerticalCenter called after SetWordBreak puts it
        // back, and it would stop the wrapping.
        finalFlags &= ~(DT_VCENTER | DT_SINGLELINE);
        CRect measured = textRect;
        // DT_CALCRECT draws nothing and sets the bottom to fit the text. DT_NOPREFIX matches Draw,
        // so an ampersand takes the same room in both.
        dc->DrawText(text, &measured, finalFlags | DT_CALCRECT | DT_NOPREFIX);
        // The rectangle is moved, not shrunk: in a box 100 high, text 40 high starts 30 lower.
        textRect.OffsetRect(0, (textRect.Height() - measured.Height()) / 2);
    } else if ((flags & DT_WORDBREAK) && (flags & DT_BOTTOM)) {
        finalFlags &= ~(DT_BOTTOM | DT_SINGLELINE);
        CRect measured = textRect;
        dc->DrawText(text, &measured, finalFlags | DT_CALCRECT | DT_NOPREFIX);
        // Text 30 high in a box from 0 to 100 gets its top at 70. Text taller than the box keeps
        // the top edge, so its beginning stays visible.
        if (measured.Height() < textRect.Height())
            textRect.top = textRect.bottom - measured.Height();
    }
}

COCTRLPColorStatic::COCTRLPColorStatic() : textColor(GetSysColor(COLOR_BTNTEXT))
{
    fontDescription.lfWidth = 80;  // 8 points, turned into a height when built
    fontDescription.lfWeight = 400;
    fontDescription.lfQuality = CLEARTYPE_QUALITY;
    std::strncpy(fontDescription.lfFaceName, "MS Shell Dlg", sizeof(fontDescription.lfFaceName) - 1);

    // The text lives here, not in the window, so that the system never
    // paints it and SetWindowText / GetWindowText still work on it.
    MapMessage(WM_SETTEXT, [this](WPARAM, LPARAM lParam) -> LRESULT {
        // A null pointer clears the text.
        text = lParam ? reinterpret_cast<LPCTSTR>(lParam) : "";
        InvalidateIfLive();
        return TRUE;
    });
    MapMessage(WM_GETTEXT, [this](WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (text.IsEmpty())
            return 0;
        return static_cast<LRESULT>(qm::platform::ui::CopyTextToBuffer(
            text.GetString(), static_cast<size_t>(text.GetLength()), reinterpret_cast<char*>(lParam), wParam));
    });
    MapMessage(WM_GETTEXTLENGTH, [this](WPARAM, LPARAM) -> LRESULT { return text.GetLength(); });
    MapMessage(WM_SYSCOLORCHANGE, [this](WPARAM, LPARAM) -> LRESULT {
        const LRESULT result = Default();
        InvalidateIfLive(TRUE);
        return result;
    });
}

COCTRLPColorStatic::~COCTRLPColorStatic() = default;

BOOL COCTRLPColorStatic::Create(LPCTSTR initialText, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    const LPCTSTR className =
        OWPRegisterWindowClass("COCTRLPColorStatic", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, nullptr, nullptr, nullptr,
                               nullptr);
    // The window itself gets an empty title, as the label's text is kept in the member set below.
    if (!CreateEx(0, className, "", style, rect, parent, id))
        return FALSE;
    text = initialText ? initialText : "";
    // Program tests read what a page's label says (its lines joined).
    using qm::platform::ui::WindowMapEntry;
    // The callback reads the text and state when it is called, so it reports later changes as
    // well.
    qm::platform::ui::RegisterWindowMapSource(this, "labels", [this](std::vector<WindowMapEntry>& out) {
        CRect client;
        GetClientRect(&client);
        out.push_back({text, client, IsWindowEnabled() != FALSE, false});
    });
    return TRUE;
}

BOOL COCTRLPColorStatic::DestroyWindow() { return CWnd::DestroyWindow(); }

// The check lets the setters be used before the window exists; the values are then picked up by
// the first paint.
void COCTRLPColorStatic::InvalidateIfLive(BOOL erase)
{
    if (GetSafeHwnd())
        Invalidate(erase);
}

BOOL COCTRLPColorStatic::EnableControl(BOOL enable)
{
    EnableWindow(enable);
    InvalidateIfLive();
    return TRUE;
}

// Goes through WM_SETTEXT so that the handler mapped in the constructor stores the text, then
// paints before returning. The new text therefore shows even if the caller stays busy and no
// messages are handled.
void COCTRLPColorStatic::SetTextNow(LPCTSTR newText)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(newText ? newText : ""));
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void COCTRLPColorStatic::SetTextAndFont(LPCTSTR newText, COLORREF colour, BOOL bold)
{
    SetTextNow(newText);
    SetColorAndWeight(colour, bold);
}

void COCTRLPColorStatic::SetColorAndWeight(COLORREF colour, BOOL bold)
{
    InvalidateIfLive();
    textColor = colour;
    fontDescription.lfWeight = bold ? 800 : 400;
    // The cached font still has the old weight, so it has to be rebuilt.
    ResetFont();
}

// Stores the values without a repaint, unlike the alignment setters; they take effect when the
// label is next drawn.
void COCTRLPColorStatic::SetMargins(int left, int top, int right, int bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
}

// DT_CENTER and DT_RIGHT are kept from being set together. With neither of them the text is
// left-aligned, which is what switching off gives after centring.
void COCTRLPColorStatic::SetCenter(BOOL on)
{
    if (on)
        drawTextFlags = (drawTextFlags | DT_CENTER) & ~DT_RIGHT;
    else
        drawTextFlags &= ~DT_CENTER;
    InvalidateIfLive();
}

// DT_VCENTER needs DT_SINGLELINE to work in DrawText, so the two are set and cleared as a pair.
void COCTRLPColorStatic::SetVerticalCenter(BOOL on)
{
    if (on)
        drawTextFlags |= DT_VCENTER | DT_SINGLELINE;
    else
        drawTextFlags &= ~(DT_VCENTER | DT_SINGLELINE);
    InvalidateIfLive();
}

void COCTRLPColorStatic::SetRightAlign()
{
    drawTextFlags = (drawTextFlags | DT_RIGHT) & ~DT_CENTER;
    InvalidateIfLive();
}

void COCTRLPColorStatic::SetLeftAlign()
{
    drawTextFlags &= ~(DT_CENTER | DT_RIGHT);
    InvalidateIfLive();
}

void COCTRLPColorStatic::SetBottomAlign()
{
    drawTextFlags = (drawTextFlags | DT_BOTTOM) & ~DT_VCENTER;
    InvalidateIfLive();
}

void COCTRLPColorStatic::SetWordBreak(BOOL on)
{
    // DT_VCENTER may stay set: together with DT_WORDBREAK it tells OCTRLPLayoutStaticText to
    // centre the wrapped block.
    if (on)
        drawTextFlags = (drawTextFlags | DT_WORDBREAK) & ~DT_SINGLELINE;
    else
        drawTextFlags &= ~DT_WORDBREAK;
    InvalidateIfLive();
}

void COCTRLPColorStatic::ResetFont()
{
    cachedFont.reset();
    InvalidateIfLive();
}

// Copies the description rather than the font, so the other font may be destroyed afterwards. A
// null or empty font changes nothing.
void COCTRLPColorStatic::CopyFont(CFont* other)
{
    if (other == nullptr || other->GetSafeHandle() == nullptr)
        return;
    other->GetLogFont(&fontDescription);
    ResetFont();
}

// The control owns the returned font. The pointer holds only until the cache is next reset, so
// callers should fetch it again rather than keep it.
CFont* COCTRLPColorStatic::BuildFont()
{
    if (cachedFont)
        return cachedFont.get();
    // A zero height means the size is still given in tenths of a point in lfWidth. A height taken
    // over by CopyFont is used as it is.
    if (fontDescription.lfHeight == 0)
        OSPFontPointsToHeightForDisplay(fontDescription);  // written back: the height stays
    cachedFont = OSPCreateFontFromLogFont(fontDescription);
    // The fitting uses the same margins as the drawing and starts from 25 points. If no fitted
    // font comes back, the unfitted one stays in use.
    if (cachedFont && fitFontToBox && GetSafeHwnd()) {
        CRect box;
        GetClientRect(&box);
        box.left += marginLeft;
        box.top += marginTop;
        box.right -= marginRight;
        box.bottom -= marginBottom;
        CClientDC dc(this);
        if (auto fitted = OSPFitFontToRectFromFont(&dc, box, text, cachedFont.get(), kFittingStartSize, nullptr))
            cachedFont = std::move(fitted);
    }
    return cachedFont.get();
}

// The sample counts only while the label is empty, so that an empty label can still be given a
// size.
CSize COCTRLPColorStatic::GetTextSize(BOOL wrap, LPCTSTR sample)
{
    if (!GetSafeHwnd())
        return CSize(0, 0);
    CFont* font = BuildFont();
    const CString measured = text.IsEmpty() ? CString(sample ? sample : "") : text;
    if (wrap) {
        CRect client;
        GetClientRect(&client);
        return OSPMeasureTextInWindow(GetSafeHwnd(), font, client, measured, (drawTextFlags & DT_WORDBREAK) != 0);
    }
    return OSPMeasureTextExtentOnScreen(font, measured);
}

CSize COCTRLPColorStatic::MeasureText(LPCTSTR sample)
{
    if (!GetSafeHwnd())
        return CSize(0, 0);
    return OSPMeasureTextExtentOnScreen(BuildFont(), CString(sample ? sample : ""));
}

// Only ever narrows the window; the height stays, and a label whose text needs the full width is
// left alone. "Wy" is measured in place of an empty text.
void COCTRLPColorStatic::ShrinkToText()
{
    if (!GetSafeHwnd())
        return;
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const CSize size = GetTextSize(TRUE, "Wy");
    CRect client;
    GetClientRect(&client);
    if (size.cx + marginRight < client.Width())
        SetWindowPos(nullptr, 0, 0, size.cx + marginRight, client.Height(), SWP_NOMOVE | SWP_NOZORDER);
}

// Returns the font the drawing used, which is what selecting the old one back hands over. The
// control still owns it.
CFont* COCTRLPColorStatic::Draw(CDC* dc)
{
    if (!GetSafeHwnd() || dc == nullptr)
        return nullptr;
    CFont* font = BuildFont();
    CFont* saved = font ? dc->SelectObject(font) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    CRect client;
    GetClientRect(&client);
    // The background must come first, because the text is drawn transparently on top of it.
    background.Draw(this, dc, client);
    // An icon replaces the text altogether and ignores the margins.
    if (icon) {
        DrawIcon(dc, 0, 0, icon);
    } else {
        CRect textRect;
        UINT flags = 0;
        OCTRLPLayoutStaticText(dc, text, client, drawTextFlags, marginLeft, marginRight, marginTop, marginBottom,
                               textRect, flags);
        if (IsWindowEnabled()) {
            dc->SetTextColor(textColor);
            dc->DrawText(text, &textRect, flags | DT_NOPREFIX);
        } else {
            // Disabled text looks engraved: a light copy one pixel down and to the right, then the
            // dark copy over it. In the other order the light copy would cover the dark one.
            CRect raised = textRect;
            raised.OffsetRect(1, 1);
            dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
            dc->DrawText(text, &raised, flags | DT_NOPREFIX);
            dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
            dc->DrawText(text, &textRect, flags | DT_NOPREFIX);
        }
    }
    return saved ? dc->SelectObject(saved) : nullptr;
}

void COCTRLPColorStatic::PaintBuffered(CDC* dc)
{
    if (!GetSafeHwnd() || dc == nullptr)
        return;
    if (!doubleBuffer) {
        Draw(dc);
        return;
    }
    COCTRLPOffscreenDC offscreen(dc, this);
    if (!offscreen.IsReady())
        return;
    Draw(offscreen.Memory());
}

void COCTRLPColorStatic::OnPaint()
{
    CPaintDC dc(this);
    PaintBuffered(&dc);
}

BOOL COCTRLPColorStatic::OnEraseBkgnd(CDC*)
{
    Invalidate(FALSE);  // everything is drawn in WM_PAINT
    // TRUE tells the system that the background is dealt with, so it does not fill it first and
    // cause flicker.
    return TRUE;
}

void COCTRLPColorStatic::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // A fitted font depends on the size of the box, so it is fitted again at the next use.
    if (fitFontToBox)
        cachedFont.reset();
    InvalidateIfLive();
}

void COCTRLPColorStatic::OnMove(int x, int y)
{
    CWnd::OnMove(x, y);
    if (fitFontToBox)
        cachedFont.reset();
    InvalidateIfLive();
}

BOOL COCTRLPColorStatic::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    if (cursor) {
        ::SetCursor(cursor);
        // TRUE ends the handling here; passing the message on could set another cursor over this
        // one.
        return TRUE;
    }
    return CWnd::OnSetCursor(window, hitTest, message);
}

void COCTRLPColorStatic::OnSetFocus(CWnd* oldWindow)
{
    CWnd::OnSetFocus(oldWindow);
    InvalidateIfLive(TRUE);
}

void COCTRLPColorStatic::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    // Enabled and disabled text are drawn differently, so the whole label must be painted again.
    InvalidateIfLive(TRUE);
}

void COCTRLPColorStatic::OnShowWindow(BOOL show, UINT status)
{
    CWnd::OnShowWindow(show, status);
    // The status is zero when ShowWindow was called for this window, and non-zero when the change
    // comes from its owner or parent.
    if (status != 0)
        InvalidateIfLive();
}
