/*
 * Draws a push button with a separate arrow area at its right edge. Create forces the owner-drawn
 * type, which is what makes the system call DrawItem for each repaint. The mouse handlers keep the
 * tracker current, and DrawItem reads it for the hot look of a themed face; without a theme it
 * draws a classic raised face itself. GetDropPoint tells the owner where to open whatever drops
 * down.
 */
#include "controls/drop_down_button.h"

#include "platform/ui/dc.h"
#include "platform/ui/gdi.h"
#include "platform/ui/gdi_sys_colors.h"

namespace {

constexpr UINT kDropDownButtonMouseEnter = 0x2A4;

void DropDownLine(CDC* dc, int x1, int y1, int x2, int y2, COLORREF color)
{
    CPen pen;
    pen.CreatePen(PS_SOLID, 1, color);
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    // The pen has to leave the DC before it is destroyed at the end of this function.
    dc->SelectObject(old);
}

void DropDownFrame(CDC* dc, const CRect& rect, COLORREF color)
{
    CBrush brush;
    brush.CreateSolidBrush(color);
    dc->FrameRect(rect, &brush);
}

}  // namespace

COCTRLPDropDownButton::COCTRLPDropDownButton()
{
    MapMessage(kDropDownButtonMouseEnter, [this](WPARAM, LPARAM) {
        if (GetSafeHwnd())
            Invalidate(FALSE);
        return LRESULT(0);
    });
}

BOOL COCTRLPDropDownButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // The type bits are cleared first because or-ing would mix them: a remaining type of 7 with
    // BS_OWNERDRAW, 11, would give 15.
    return CButton::Create(caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id);
}

CPoint COCTRLPDropDownButton::GetDropPoint() const
{
    if (!GetSafeHwnd())
        return CPoint(0, 0);
    CRect r;
    GetWindowRect(r);
    // Screen coordinates of the lower left corner, so a menu opened there hangs directly below the
    // button.
    return CPoint(r.left, r.bottom);
}

void COCTRLPDropDownButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (item == nullptr || !GetSafeHwnd())
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (dc == nullptr)
        return;
    const UINT state = item->itemState;
    const bool selected = state & ODS_SELECTED, disabled = state & ODS_DISABLED, focused = state & ODS_FOCUS;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    CRect rect = item->rcItem;

    // Face.
    OSPDrawItem themed{ODT_BUTTON, item->CtlID, item->itemID, item->itemAction, state, item->hwndItem, item->hDC,
                       rect, item->itemData};
    const bool withStyle = theme.DrawPushButton(this, dc, &themed, nullptr, 0, mouseTracker.IsTracking() != FALSE);
    if (!withStyle) {
        dc->FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
        if (focused) {
            DropDownFrame(dc, rect, RGB(0, 0, 0));
            // The focus frame takes the outermost pixel, and the whole classic face moves in by
            // one to make room for it.
            rect.DeflateRect(1, 1);
        }
        DropDownFrame(dc, rect, RGB(0, 0, 0));
        // These name the last column and row inside the rectangle, since its right and bottom
        // edges are exclusive.
        const int right = rect.right - 1, bottom = rect.bottom - 1;
        DropDownLine(dc, rect.left + 1, bottom - 1, right - 1, bottom - 1, shadow);
        DropDownLine(dc, right - 1, rect.top + 1, right - 1, bottom - 1, shadow);
        DropDownLine(dc, rect.left + 2, bottom - 2, right - 2, bottom - 2, shadow);
        DropDownLine(dc, right - 2, rect.top + 2, right - 2, bottom - 2, shadow);
        DropDownLine(dc, rect.left + 1, rect.top + 1, right - 1, rect.top + 1, light);
        DropDownLine(dc, rect.left + 1, rect.top + 1, rect.left + 1, bottom - 1, light);
    }

    // Caption.
    CString caption;
    GetWindowText(caption);
    CFont* font = GetFont();
    CFont* oldFont = font ? dc->SelectObject(font) : nullptr;
    // An empty caption is measured as one blank, so the focus mark still gets the height of a text
    // line.
    const CSize extent = dc->GetTextExtent(caption.IsEmpty() ? CString(" ") : caption);
    const int left = item->rcItem.left + (focused && withStyle ? 4 : 5);
    // Centres vertically: a 24 pixel high button with 14 pixel text starts the text 5 pixels down.
    const int top = item->rcItem.top + (item->rcItem.bottom - item->rcItem.top - extent.cy) / 2;
    CRect captionRect(left, top, left + extent.cx + 2, top + extent.cy);
    if (selected)
        captionRect.OffsetRect(1, 1);
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    if (!caption.IsEmpty()) {
        // Disabled text looks engraved: a light copy one pixel right and down, then the
        // shadow-coloured text over it.
        if (disabled) {
            CRect moved = captionRect;
            moved.OffsetRect(1, 1);
            dc->SetTextColor(light);
            dc->DrawText(caption, moved, DT_SINGLELINE);
            dc->SetTextColor(shadow);
        } else {
            dc->SetTextColor(RGB(0, 0, 0));
        }
        dc->DrawText(caption, captionRect, DT_SINGLELINE);
    }
    if (focused) {
        CRect mark = captionRect;
        mark.InflateRect(1, 1);
        dc->DrawFocusRect(mark);
    }
    dc->SetBkMode(oldMode);
    if (oldFont)
        dc->SelectObject(oldFont);

    // The arrow area: a separator, then a downward triangle in its middle.
    CRect arrow(item->rcItem.right - kArrowWidth, item->rcItem.top + 3, item->rcItem.right, item->rcItem.bottom - 3);
    DropDownLine(dc, arrow.left, arrow.top, arrow.left, arrow.bottom, shadow);
    DropDownLine(dc, arrow.left + 1, arrow.top + 1, arrow.left + 1, arrow.bottom + 1, light);
    const CPoint centre = arrow.CenterPoint();
    // Rows are drawn from the tip upwards. LineTo omits its end point, so the widths are 2, 4, 6
    // and 8 pixels, from one pixel below the centre to two above it.
    for (int i = 1; i <= 4; ++i) {
        const int y = centre.y + 2 - i;
        DropDownLine(dc, centre.x - i, y, centre.x + i, y, disabled ? shadow : RGB(0, 0, 0));
    }
}

void COCTRLPDropDownButton::OnMouseMove(UINT flags, CPoint point)
{
    mouseTracker.OnMouseMove(this, flags, point);
    CButton::OnMouseMove(flags, point);
}

void COCTRLPDropDownButton::OnMouseLeave()
{
    // Without the reset the tracker would still report the mouse as inside, and the repaint would
    // keep the hot look.
    mouseTracker.Reset();
    Invalidate(FALSE);
}
