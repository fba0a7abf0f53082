// CProgressCtrl: a progress bar.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

class CProgressCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int position);  // the old position
    int GetPos() const;
    int OffsetPos(int delta);  // the old position
    int SetStep(int step);     // the old step
    int StepIt();              // the old position; wraps past the top as Windows does
private:
    int m_step = 10;
};
