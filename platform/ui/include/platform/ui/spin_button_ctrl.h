// CSpinButtonCtrl: up and down arrows that step a position within a range;
// with a buddy (UDS_SETBUDDYINT) the buddy's text shows the position. The
// user's step sends UDN_DELTAPOS (WM_NOTIFY; a non-zero result refuses it)
// and then WM_VSCROLL (WM_HSCROLL with UDS_HORZ) with SB_THUMBPOSITION.
#pragma once

#include "platform/ui/control_styles.h"
#include "platform/ui/wnd.h"

class CSpinButtonCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    int SetPos(int position);
    int GetPos() const { return m_position; }
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const { return m_buddy; }
    // One step as an arrow press does (delta +1 up, -1 down).
    void Step(int delta);

protected:
    // Takes over a placeholder as this kind of control (SubclassWindow).
    BOOL CreateInPlaceOf(const CREATESTRUCT& cs) override;
    // A spin control that the class paints itself: a plain window whose
    // default processing of a left press steps as the arrow under it does
    // (the upper or right half up, the other down).
    BOOL CreateSelfDrawn(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
private:
    void ShowInBuddy();
    int m_lower = 100;  // Windows' default range runs backwards
    int m_upper = 0;
    int m_position = 0;
    CWnd* m_buddy = nullptr;
    bool m_selfDrawn = false;
};
