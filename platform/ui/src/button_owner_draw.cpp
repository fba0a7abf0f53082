// Owner-drawn buttons: the face comes from DrawItem through WM_DRAWITEM.
#include <QPushButton>

#include "platform/ui/button.h"
#include "platform/ui/dc_window.h"

// The default paints nothing; a derived class supplies the face.
void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Other messages and other button types go to the base class, so DrawItem is reached only for
    // a BS_OWNERDRAW button.
    if (message != WM_DRAWITEM || (GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW)
        return CWnd::OnChildNotify(message, wParam, lParam, result);
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
        *result = TRUE;
    return TRUE;
}

void CButton::OnPaint()
{
    if ((GetStyle() & BS_TYPEMASK) != BS_OWNERDRAW) {
        CWnd::OnPaint();
        return;
    }
    CPaintDC dc(this);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID());
    item.itemAction = ODA_DRAWENTIRE;
    auto* push = qobject_cast<QPushButton*>(GetWidget());
    // isDown() holds while the button is pressed, so ODS_SELECTED stands for the pressed face
    // here, not for a check.
    if (push && push->isDown())
        item.itemState |= ODS_SELECTED;
    if (GetWidget() && GetWidget()->hasFocus())
        item.itemState |= ODS_FOCUS;
    if (!IsWindowEnabled())
        item.itemState |= ODS_DISABLED;
    if (push && push->isDefault())
        item.itemState |= ODS_DEFAULT;
    if (GetWidget() && GetWidget()->underMouse())
        item.itemState |= ODS_HOTLIGHT;
    item.hwndItem = GetSafeHwnd();
    item.hDC = dc.GetSafeHdc();
    GetClientRect(&item.rcItem);
    // The parent sees the request first and may paint the face itself; OnChildNotify is the way
    // back to DrawItem. Without a parent the button calls DrawItem directly.
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    else
        DrawItem(&item);
}
