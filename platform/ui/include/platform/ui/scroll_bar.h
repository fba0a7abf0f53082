// CScrollBar: a scroll bar control. The user's actions send WM_HSCROLL or
// (SBS_VERT) WM_VSCROLL with the SB_ code to the parent; as on Windows the
// thumb stays where the parent puts it with SetScrollPos.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

class CScrollBar : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetScrollPos() const;
    int SetScrollPos(int position, BOOL redraw = TRUE);  // the old position
    void GetScrollRange(int* minimum, int* maximum) const;
    void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE);
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE);
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    int GetScrollLimit() const;
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH);
    void ShowScrollBar(BOOL show = TRUE);
    // The position the thumb is being dragged to.
    int GetTrackPos() const;
};
