/*
 * Draws a push button in the classic Windows look: a one- or two-pixel edge, then the face colour
 * inside it. Each ring is followed by a one-pixel deflate, so the next ring or the fill starts
 * inside it.
 */
#include "platform/ui/frame_control.h"

#include "platform/ui/dc.h"
#include "platform/ui/gdi_sys_colors.h"

BOOL DrawFrameControl(HDC dcHandle, LPRECT rect, UINT type, UINT state)
{
    CDC* dc = CDC::FromHandle(dcHandle);
    if (dc == nullptr || rect == nullptr || type != DFC_BUTTON || (state & 0x1F) != DFCS_BUTTONPUSH)
        return FALSE;
    CRect face(*rect);
    if (face.IsRectEmpty())
        return FALSE;
    // Flat wins when both flat and pushed are set.
    if (state & DFCS_FLAT) {
        dc->Draw3dRect(&face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        face.DeflateRect(1, 1);
    } else if (state & DFCS_PUSHED) {
        // The top-left colour comes first: dark there looks sunken.
        dc->Draw3dRect(&face, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        face.DeflateRect(1, 1);
        dc->Draw3dRect(&face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
        face.DeflateRect(1, 1);
    } else {
        dc->Draw3dRect(&face, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        face.DeflateRect(1, 1);
        dc->Draw3dRect(&face, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
        face.DeflateRect(1, 1);
    }
    // Two rings use up a face two pixels high.
    if (!face.IsRectEmpty())
        dc->FillSolidRect(&face, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}
