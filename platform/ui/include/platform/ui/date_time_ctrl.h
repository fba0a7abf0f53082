// CDateTimeCtrl: a date picker (an edit of day, month and year with a
// drop-down calendar), over QDateEdit; with DTS_UPDOWN an edit of date and
// time with spin arrows, over QDateTimeEdit, whose display format its owner
// sets; with DTS_TIMEFORMAT an edit of the time of day (hours, minutes,
// seconds) with spin arrows, over QTimeEdit. A user's change sends
// DTN_DATETIMECHANGE as WM_NOTIFY; SetTime sends nothing.
#pragma once

#include "platform/ole_date_time.h"
#include "platform/ui/wnd.h"

constexpr UINT DTN_FIRST = static_cast<UINT>(-760);
constexpr UINT DTN_DATETIMECHANGE = DTN_FIRST + 1;
constexpr DWORD DTS_UPDOWN = 0x0001;
constexpr DWORD DTS_TIMEFORMAT = 0x0009;  // includes DTS_UPDOWN
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);

class CDateTimeCtrl : public CWnd {
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The date part of the value (the time of day is not kept; a time edit
    // keeps only the time of day); FALSE, with nothing changed, for a value
    // that is not valid or outside the years 1752 to 9999.
    BOOL SetTime(const COleDateTime& time);
    // GDT_VALID with the date at midnight (a time edit: the time of day on
    // day 0); GDT_ERROR without a window.
    DWORD GetTime(COleDateTime& time) const;
};
