// CSliderCtrl: a trackbar. Moves by the user send WM_HSCROLL (WM_VSCROLL
// when TBS_VERT) to the parent with the TB_ code and the control. It also
// answers the trackbar messages below, so that a trackbar made by class name
// ("msctls_trackbar32") is driven by SendMessage.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

constexpr UINT TBM_GETPOS = WM_USER;
constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
constexpr UINT TBM_SETPOS = WM_USER + 5;          // wParam: redraw; lParam: the position
constexpr UINT TBM_SETRANGE = WM_USER + 6;        // lParam: MAKELONG(minimum, maximum)
constexpr UINT TBM_SETRANGEMIN = WM_USER + 7;     // wParam: redraw; lParam: the minimum
constexpr UINT TBM_SETRANGEMAX = WM_USER + 8;     // wParam: redraw; lParam: the maximum
constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;    // answers the previous page size
constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
constexpr UINT TBM_SETLINESIZE = WM_USER + 23;    // answers the previous line size

class CSliderCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    int GetRangeMin() const;
    int GetRangeMax() const;
    void SetPos(int position);
    int GetPos() const;
    int SetPageSize(int size);
    int SetLineSize(int size);
    void SetTicFreq(int frequency);
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
};
