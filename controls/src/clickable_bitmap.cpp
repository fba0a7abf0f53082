/*
 * Turns a left-button release inside the control into a BN_CLICKED WM_COMMAND sent to its parent,
 * as a button would.
 */
#include "controls/clickable_bitmap.h"

void CClickableBitmap::OnLButtonUp(UINT flags, CPoint point)
{
    COCTRLPBitmap::OnLButtonUp(flags, point);
    CRect client;
    GetClientRect(&client);
    if (CWnd* parent = GetParent(); parent && client.PtInRect(point))
        parent->SendMessage(WM_COMMAND, static_cast<WPARAM>((static_cast<DWORD>(BN_CLICKED) << 16) | static_cast<WORD>(GetDlgCtrlID())), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}
