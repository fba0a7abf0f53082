/*
 * Paints a check box from bitmaps and handles the clicks on it without the system button's help.
 * SetImages builds a list of unticked and ticked pictures in three looks, and DrawImage picks one
 * from state, pressed and whether the window is enabled. Button down, mouse move and button up
 * drive pressed and tracking; a release inside the client area moves state on and sends the parent
 * BN_CLICKED. The owner-draw style is applied during a background erase, and DrawItem then paints
 * background, caption and picture.
 */
#include "controls/image_check_box.h"

#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/dc_window.h"
#include "platform/ui/gdi_sys_colors.h"
#include "platform/ui/window_map.h"

namespace {

constexpr int kTextGap = 3;

// A copy of the bitmap resource with colours replaced, as a colour-mapped
// bitmap load does; null when it cannot be loaded.
std::unique_ptr<CBitmap> LoadMapped(UINT resourceId, const std::vector<std::pair<COLORREF, COLORREF>>& mapping)
{
    CBitmap source;
    if (!source.LoadBitmap(resourceId))
        return nullptr;
    BITMAP info{};
    if (!source.GetBitmap(&info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    // 32-bit rows, blue, green, red, unused.
    std::vector<BYTE> bits(static_cast<size_t>(info.bmWidth) * info.bmHeight * 4);
    auto mapped = std::make_unique<CBitmap>();
    if (!mapped->CreateBitmap(info.bmWidth, info.bmHeight, 1, 32, nullptr))
        return nullptr;
    const DWORD bytes = static_cast<DWORD>(bits.size());
    // A short read gives null instead of a picture with some rows left at zero.
    if (source.GetBitmapBits(bytes, bits.data()) != bytes)
        return nullptr;
    for (size_t i = 0; i < bits.size(); i += 4) {
        const COLORREF pixel = RGB(bits[i + 2], bits[i + 1], bits[i]);
        for (const auto& [from, to] : mapping)
            if (pixel == from) {
                bits[i] = GetBValue(to);
                bits[i + 1] = GetGValue(to);
                bits[i + 2] = GetRValue(to);
                // The first matching pair wins. With the pairs from SetImages, a boxColour of
                // 0xFFFFFF takes the highlight colour, because that pair stands earlier.
                break;
            }
    }
    mapped->SetBitmapBits(bytes, bits.data());
    return mapped;
}

}  // namespace

COCTRLPCheckBox::COCTRLPCheckBox() : textColor(GetSysColor(COLOR_BTNTEXT)) {}

COCTRLPCheckBox::~COCTRLPCheckBox() = default;

BOOL COCTRLPCheckBox::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    if (!CButton::Create(caption, style, rect, parent, id))
        return FALSE;
    SetOwnMouseInput(TRUE);
    RegisterInWindowMap();
    return TRUE;
}

void COCTRLPCheckBox::PreSubclassWindow()
{
    // A box attached to an existing window does not go through Create, so the same setup is made
    // here.
    SetOwnMouseInput(TRUE);
    CButton::PreSubclassWindow();
    RegisterInWindowMap();
}

void COCTRLPCheckBox::RegisterInWindowMap()
{
    // The box draws its own state, which the plain button's entry would not
    // show: program tests read whether it is ticked from here.
    using qm::platform::ui::WindowMapEntry;
    // The callback captures this and reads caption, enabled flag and state when it is called, so
    // it reports current values and must not run after the control is gone.
    qm::platform::ui::RegisterWindowMapSource(this, "buttons", [this](std::vector<WindowMapEntry>& out) {
        CString text;
        GetWindowText(text);
        text.Remove('&');
        CRect client;
        GetClientRect(&client);
        out.push_back({text, client, IsWindowEnabled() != FALSE, state != 0});
    });
}

void COCTRLPCheckBox::SetImages(UINT checkedImageId, UINT uncheckedImageId, COLORREF boxColour)
{
    ownImageList.Create(13, 13, OSP_ILC_MASK, 2, 1);  // empties it
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE),
                   highlight = GetSysColor(COLOR_BTNHIGHLIGHT), window = GetSysColor(COLOR_WINDOW),
                   ink = GetSysColor(COLOR_BTNTEXT);
    // The order must match the index sums in DrawImage: with two states, normal takes 0 and 1,
    // pressed 2 and 3, disabled 4 and 5, unticked first in each pair.
    const struct {
        COLORREF box, mark;
    } looks[] = {{window, ink}, {face, ink}, {face, shadow}};  // normal, pressed, disabled
    for (const auto& look : looks)
        for (UINT id : {uncheckedImageId, checkedImageId}) {
            std::unique_ptr<CBitmap> bitmap = LoadMapped(
                id, {{0x808080, shadow}, {0xC0C0C0, face}, {0xFFFFFF, highlight}, {boxColour, look.box},
                     {kMarkColor, look.mark}});
            if (bitmap)
                ownImageList.Add(bitmap.get(), kMaskColor);
        }
    if (ownImageList.GetImageCount() > 0) {
        const CSize size = ownImageList.GetImageSize();
        imageWidth = size.cx;
        imageHeight = size.cy;
    }
    if (GetSafeHwnd())
        Invalidate(TRUE);
}

int COCTRLPCheckBox::SetCheck(int newState)
{
    const int previous = state;
    // Values past the last state count as ticked: with two states, BST_INDETERMINATE (2) is stored
    // as 1. The parent is not notified, unlike after a click.
    state = newState >= stateCount ? 1 : newState;
    RedrawImage();
    return previous;
}

void COCTRLPCheckBox::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item)
        return;
    CDC* dc = CDC::FromHandle(item->hDC);
    if (dc)
        DrawContents(dc, CRect(item->rcItem));
}

void COCTRLPCheckBox::DrawContents(CDC* dc, const CRect& rect)
{
    CRect client;
    GetClientRect(&client);
    background.Draw(this, dc, client);
    CString caption;
    GetWindowText(caption);
    CRect textRect = rect;
    // Leaves room for the picture: at 13 pixels wide, the text starts 16 pixels from the left.
    textRect.left += imageWidth + kTextGap;
    dc->SetBkMode(TRANSPARENT);
    const UINT flags = (GetStyle() & BS_MULTILINE) ? DT_WORDBREAK | DT_VCENTER : DT_SINGLELINE | DT_VCENTER;
    if (IsWindowEnabled()) {
        dc->SetTextColor(textColor);
        dc->DrawText(caption, &textRect, flags);
    } else {
        // Disabled text looks engraved: a highlight copy one pixel down and right goes first, then
        // the shadow-coloured text over it.
        CRect raised = textRect;
        raised.OffsetRect(1, 1);
        dc->SetTextColor(GetSysColor(COLOR_BTNHIGHLIGHT));
        dc->DrawText(caption, &raised, flags);
        dc->SetTextColor(GetSysColor(COLOR_BTNSHADOW));
        dc->DrawText(caption, &textRect, flags);
    }
    DrawImage(dc, rect.top, rect.bottom);
}

void COCTRLPCheckBox::DrawImage(CDC* dc, int top, int bottom)
{
    const COSPImageList& list = externalImageList ? *externalImageList : ownImageList;
    if (!dc || list.GetImageCount() == 0)
        return;
    int index = state;
    // Disabled takes precedence over pressed. With two states, a ticked box is 1 normally, 3 while
    // pressed and 5 when disabled.
    if (!IsWindowEnabled())
        index += 2 * stateCount;
    else if (pressed)
        index += stateCount;
    const int itemHeight = bottom - top;
    const CSize size = list.GetImageSize();
    if (itemHeight < size.cy) {
        // Only the middle rows fit.
        const int offset = (size.cy - itemHeight) / 2;
        // For a 13-pixel picture in 9 rows, offset is 2, so drawing starts two rows above top and
        // the clip shows rows 2 to 10. RestoreDC then lifts the clip for later drawing.
        const int saved = dc->SaveDC();
        dc->IntersectClipRect(0, top, size.cx, bottom);
        list.Draw(dc, index, CPoint(0, top - offset));
        dc->RestoreDC(saved);
    } else {
        list.Draw(dc, index, CPoint(0, top + (itemHeight - size.cy) / 2));
    }
}

void COCTRLPCheckBox::ApplyOwnerDraw()
{
    if (ownerDrawApplied || !GetSafeHwnd())
        return;
    // Needs an existing window, hence the handle test; the flag makes later erases skip the style
    // change.
    ModifyStyle(0, BS_OWNERDRAW);
    ownerDrawApplied = TRUE;
}

BOOL COCTRLPCheckBox::OnEraseBkgnd(CDC* dc)
{
    ApplyOwnerDraw();
    if (!dc)
        return TRUE;
    CRect client;
    GetClientRect(&client);
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&client);
    const BOOL painted = background.Draw(this, dc, client);
    dc->RestoreDC(saved);
    return painted;
}

void COCTRLPCheckBox::RedrawImage()
{
    if (GetSafeHwnd())
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void COCTRLPCheckBox::Press()
{
    pressed = TRUE;
    tracking = TRUE;
    RedrawImage();
    // With the mouse captured, the release reaches OnLButtonUp even outside the box, so tracking
    // gets cleared.
    SetCapture();
}

void COCTRLPCheckBox::OnLButtonDown(UINT, CPoint)
{
    Press();
}

void COCTRLPCheckBox::OnLButtonDblClk(UINT, CPoint)
{
    // Windows sends the second press of a quick pair as a double-click message, so without this
    // handler fast clicking would lose every other press.
    Press();
}

void COCTRLPCheckBox::OnMouseMove(UINT, CPoint point)
{
    if (!tracking)
        return;
    CRect client;
    GetClientRect(&client);
    const BOOL inside = client.PtInRect(point);
    // Repaints just when the pointer crosses the edge. tracking stays set outside, so moving back
    // in shows the box pressed again.
    if (inside != pressed) {
        pressed = inside;
        RedrawImage();
    }
}

void COCTRLPCheckBox::OnLButtonUp(UINT, CPoint point)
{
    if (!tracking)
        return;
    // Cleared before the redraws below, which would otherwise still pick the pressed picture.
    pressed = FALSE;
    tracking = FALSE;
    ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    if (!client.PtInRect(point)) {
        RedrawImage();
        return;
    }
    // Steps to the next state and wraps: with two states, 1 becomes (1 + 1) % 2 = 0. The test
    // avoids a division by zero.
    state = stateCount > 0 ? (state + 1) % stateCount : 0;
    RedrawImage();
    // Sent last, after state is updated and drawn, so the parent's handler reads the new value.
    // SendMessage waits for that handler, and no member is touched afterwards.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_COMMAND, static_cast<WPARAM>(MAKELONG(GetDlgCtrlID(), BN_CLICKED)),
                            reinterpret_cast<LPARAM>(GetSafeHwnd()));
}
