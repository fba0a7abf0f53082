/*
 * Draws a push button with a caption and an optional picture, themed where possible and in the
 * classic style otherwise. Create makes the button owner-drawn, so painting arrives in DrawItem,
 * which redirects it to an off-screen context and passes it to DrawButton. DrawButton takes the
 * positions from ComputeLayout and then paints face, caption, picture and focus mark in that
 * order. Changes of size, position or mouse state only invalidate the window and leave the drawing
 * to the next paint.
 */
#include "controls/bitmap_button.h"

#include "controls/offscreen_dc.h"
#include "controls/picture_resource.h"
#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"
#include "utility_ui/background_drawing.h"

namespace {

constexpr UINT kMouseEnter = 0x2A4;

// The classic push-button frame: raised, or sunken when pushed.
void DrawPushFrame(CDC* dc, const CRect& rect, bool pushed)
{
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    CRect r = rect;
    if (pushed) {
        dc->Draw3dRect(r, shadow, shadow);
        return;
    }
    dc->Draw3dRect(r, light, RGB(0, 0, 0));
    r.DeflateRect(1, 1);
    dc->Draw3dRect(r, GetSysColor(COLOR_BTNFACE), shadow);
}

}  // namespace

COCTRLPBitmapButton::COCTRLPBitmapButton() : textColor(GetSysColor(COLOR_BTNTEXT))
{
    background.SetSolid();
    // DrawButton picks the hot face from the mouse tracker's state, so the button has to be
    // painted again when the mouse enters as well as when it leaves.
    MapMessage(kMouseEnter, [this](WPARAM, LPARAM) {
        if (GetSafeHwnd())
            Invalidate(FALSE);
        return LRESULT(0);
    });
}

COCTRLPBitmapButton::~COCTRLPBitmapButton() = default;

BOOL COCTRLPBitmapButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The button type is one number in the low bits, not a set of flags, so the old type must be
    // cleared first: BS_RADIOBUTTON (4) combined with BS_OWNERDRAW (0xB) would give 0xF.
    return CButton::Create(caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id);
}

BOOL COCTRLPBitmapButton::SetBitmap(UINT resourceId, COLORREF transparent)
{
    if (resourceId == 0) {
        image.reset();
        imageInfo = BITMAP{};
        return TRUE;
    }
    // On failure the transparent colour keeps its earlier value and no repaint is asked for.
    if (!OCTRLPLoadPictureResource(resourceId, image, imageInfo))
        return FALSE;
    transparentColor = transparent;
    if (GetSafeHwnd())
        Invalidate(TRUE);
    return TRUE;
}

void COCTRLPBitmapButton::ComputeLayout(CDC* dc, const CString& caption, CRect& imageRect, CRect& captionRect) const
{
    CRect client;
    GetClientRect(client);
    const int w = image ? imageInfo.bmWidth : 0, h = image ? imageInfo.bmHeight : 0;
    const int y = (client.bottom - h - client.top) / 2;
    // Picture, gap and caption are centred as one group. In a client area of 100 x 30 with a 16 x
    // 16 picture, a gap of 4 and a text 40 wide, the group is 60 and the shift 20: the picture
    // starts at (20, 7) and the caption covers 40 to 80.
    if (image && centerContent) {
        int textWidth = 0, group = w;
        if (!caption.IsEmpty()) {
            CRect measure = client;
            // The text is measured with the font selected in dc, so the caller must select the
            // caption font beforehand.
            dc->DrawText(caption, measure, DT_CALCRECT | DT_NOCLIP);
            textWidth = measure.Width();
            group = w + gap + textWidth;
        }
        imageRect = CRect(0, y, w, y + h);
        captionRect = CRect(w + gap, 0, w + gap + textWidth, client.bottom - client.top);
        const int shift = (client.right - client.left - group) / 2;
        imageRect.OffsetRect(shift, 0);
        captionRect.OffsetRect(shift, 0);
        return;
    }
    // Otherwise the picture stands one gap from the left and the caption gets the rest of the
    // width. Without a picture w is 0, so the caption rectangle starts at the gap.
    imageRect = CRect(gap, y, gap + w, y + h);
    captionRect = CRect(gap + w, 0, client.right, client.bottom);
}

void COCTRLPBitmapButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item == nullptr)
        return;
    COCTRLPOffscreenDC offscreen(CDC::FromHandle(item->hDC), item->rcItem);
    if (!offscreen.IsReady())
        return;
    // A copy is changed, so the caller's structure keeps its own device context.
    DRAWITEMSTRUCT local = *item;
    local.hDC = offscreen.Memory()->GetSafeHdc();
    DrawButton(offscreen.Memory(), &local);
}

void COCTRLPBitmapButton::DrawButton(CDC* dc, LPDRAWITEMSTRUCT item)
{
    const UINT state = item->itemState;
    const bool selected = state & ODS_SELECTED, disabled = state & ODS_DISABLED, focused = state & ODS_FOCUS;
    const bool checked = checkFlags & 1;
    CString caption;
    GetWindowText(caption);
    // The button's own font comes before the one set on the window.
    CFont* captionFont = font ? font.get() : GetFont();
    CFont* oldFont = captionFont ? dc->SelectObject(captionFont) : nullptr;
    CRect imageRect, captionRect;
    ComputeLayout(dc, caption, imageRect, captionRect);
    CRect rect = item->rcItem;
    dc->FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));

    OSPDrawItem themed{ODT_BUTTON, item->CtlID, 0, item->itemAction, state, item->hwndItem, item->hDC, rect, 0};
    // A checked button keeps the pressed look while it is neither held down nor disabled.
    const int themeState = checked && !selected && !disabled ? OSP_PBS_PRESSED : 0;
    const bool hotFace = mouseTracker.IsTracking() || alwaysHot;
    if (!theme.DrawPushButton(this, dc, &themed, nullptr, themeState, hotFace)) {
        // The classic style shows focus as a black border of one pixel, and the frame moves
        // inwards to make room for it.
        if (!selected && !checked && !disabled && focused) {
            dc->FillSolidRect(rect, RGB(0, 0, 0));
            rect.DeflateRect(1, 1);
        }
        DrawPushFrame(dc, rect, selected || checked);
        CRect inside = rect;
        inside.left += 2;
        inside.top += 2;
        inside.right -= 3;
        inside.bottom -= 3;
        background.Draw(this, dc, inside);
    }

    // Caption.
    if (!caption.IsEmpty() && !captionRect.IsRectEmpty()) {
        const UINT flags = DT_VCENTER | DT_SINGLELINE | (leftAlignCaption ? 0 : DT_CENTER);
        const int oldMode = dc->SetBkMode(TRANSPARENT);
        const COLORREF oldColor = dc->GetTextColor();
        if (disabled) {
            // The disabled caption looks engraved: a light copy one pixel down and right, then the
            // dark text over it.
            CRect moved = captionRect;
            moved.OffsetRect(1, 1);
            dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
            dc->DrawText(caption, moved, flags);
            dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
            dc->DrawText(caption, captionRect, flags);
        } else {
            CRect r = captionRect;
            // The caption moves by one pixel with the press, as the picture does below; a button
            // that is merely checked does not shift.
            if (selected)
                r.OffsetRect(1, 1);
            dc->SetTextColor((state & ODS_GRAYED) ? GetSysColor(COLOR_BTNSHADOW) : textColor);
            dc->DrawText(caption, r, flags);
        }
        dc->SetTextColor(oldColor);
        dc->SetBkMode(oldMode);
    }

    // Image.
    if (image && !imageRect.IsRectEmpty()) {
        if (state & (ODS_DISABLED | ODS_GRAYED)) {
            OSPEmbossBitmap(dc, image.get(), imageRect.left, imageRect.top, GetSysColor(COLOR_BTNSHADOW),
                            GetSysColor(COLOR_BTNHIGHLIGHT));
        } else {
            const int x = imageRect.left + (selected ? 1 : 0), y = imageRect.top + (selected ? 1 : 0);
            CRect area = item->rcItem;
            area.DeflateRect(3, 3);
            area.bottom -= 1;
            // A picture larger than the button can start above or left of the face: 24 rows in a
            // height of 20 give y = -2. Clipping then keeps it off the frame.
            const bool clip = x < area.left || y < area.top;
            if (clip)
                dc->IntersectClipRect(area);
            if (transparentColor == OSP_NO_COLOR) {
                CDC source;
                source.CreateCompatibleDC(dc);
                CBitmap* old = source.SelectObject(image.get());
                dc->BitBlt(x, y, imageInfo.bmWidth, imageInfo.bmHeight, &source, 0, 0, SRCCOPY);
                // The picture must leave this context before the context goes, or it could not be
                // selected again for the next paint.
                source.SelectObject(old);
            } else {
                OSPDrawTransparentBitmap(dc, image.get(), x, y, transparentColor);
            }
            if (clip)
                dc->SelectClipRgn(nullptr);
        }
    }

    if ((focused || selected) && !noFocusMark) {
        CRect mark = item->rcItem;
        mark.DeflateRect(4, 4);
        dc->SetBkColor(RGB(255, 255, 255));
        // DrawFocusRect inverts pixels, so a second call on the same spot would erase the mark;
        // here the face has just been painted anew.
        dc->DrawFocusRect(mark);
    }
    if (oldFont)
        dc->SelectObject(oldFont);
}

void COCTRLPBitmapButton::OnSize(UINT type, int cx, int cy)
{
    CButton::OnSize(type, cx, cy);
    Invalidate(FALSE);
}

void COCTRLPBitmapButton::OnMove(int x, int y)
{
    CButton::OnMove(x, y);
    Invalidate(FALSE);
}

void COCTRLPBitmapButton::OnMouseMove(UINT flags, CPoint point)
{
    mouseTracker.OnMouseMove(this, flags, point);
    CButton::OnMouseMove(flags, point);
}

void COCTRLPBitmapButton::OnMouseLeave()
{
    mouseTracker.Reset();
    Invalidate(FALSE);
}
