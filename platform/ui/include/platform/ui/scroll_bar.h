// CScrollBar: a scroll bar control. The user's actions send WM_HSCROLL or
// (SBS_VERT) WM_VSCROLL with the SB_ code to the parent; as on Windows the
// thumb stays where the parent puts it with SetScrollPos.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

struct SCROLLBARINFO {
    DWORD cbSize;
    RECT rcScrollBar;
    int dxyLineButton;
    int xyThumbTop;
    int xyThumbBottom;
    int reserved;
    DWORD rgstate[6];
};
using PSCROLLBARINFO = SCROLLBARINFO*;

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
    // The bar's screen rectangle, the arrow size and the thumb's start and
    // end (pixels from the bar's top or left edge along its axis).
    BOOL GetScrollBarInfo(PSCROLLBARINFO info) const;
protected:
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
};
