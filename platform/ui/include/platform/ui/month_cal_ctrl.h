// CMonthCalCtrl: a month calendar over QCalendarWidget. A day the user
// clicks becomes the selection and sends MCN_SELECT as WM_NOTIFY (also a
// click on the day already selected); SetCurSel sends nothing.
#pragma once

#include "platform/ole_date_time.h"
#include "platform/ui/gdi_types.h"
#include "platform/ui/wnd.h"

constexpr UINT MCN_FIRST = static_cast<UINT>(-746);
constexpr UINT MCN_SELECT = MCN_FIRST + 4;
constexpr int MCSC_BACKGROUND = 0;
constexpr int MCSC_TEXT = 1;

class CMonthCalCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // FALSE, nothing changed, for a date that is not valid or outside the
    // years 1752 to 9999.
    BOOL SetCurSel(const COleDateTime& date);
    // The selected day at midnight; FALSE without a window.
    BOOL GetCurSel(COleDateTime& date) const;
    // The previous colour of the part (CLR_INVALID: none set).
    COLORREF SetColor(int part, COLORREF colour);
    COLORREF GetColor(int part) const;

private:
    COLORREF m_colours[2] = {CLR_INVALID, CLR_INVALID};
};
