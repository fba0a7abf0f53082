// CSliderCtrl: a trackbar. Moves by the user send WM_HSCROLL (WM_VSCROLL
// when TBS_VERT) to the parent with the TB_ code and the control.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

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
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
};
