/*
 * Moves a browse button to the right edge of its page and stretches the edit box up to it, leaving
 * a margin on both sides of the button.
 */
#include "preferences/browse_row_layout.h"

void KeepBrowseRowAtRightEdge(CWnd& page, CWnd& edit, CWnd& browse, int margin)
{
    // Lets the function be called before the controls have been created.
    if (!edit.GetSafeHwnd())
        return;
    CRect client;
    page.GetClientRect(client);
    if (client.IsRectEmpty())
        return;
    CRect button;
    browse.GetWindowRect(button);
    page.ScreenToClient(button);
    // Shifts the button without resizing it. With a client width of 400, a margin of 5 and a
    // button 60 wide, it spans 335 to 395 and the edit box ends at 330.
    button.OffsetRect(client.right - margin - button.right, 0);
    browse.MoveWindow(button);
    CRect box;
    edit.GetWindowRect(box);
    page.ScreenToClient(box);
    box.right = button.left - margin;
    edit.MoveWindow(box);
}
