// COleDateTime: the MFC date value over an OLE date (days since 1899-12-30
// as a double, the fraction the time of day counted forward from midnight
// also before day 0) with a status. The calendar arithmetic here is the one
// every OLE date of the tree is split and built with.
#pragma once

#include <cstdint>

#include "platform/cstring.h"
#include "platform/win_types.h"

using DATE = double;

// Format flags of the locale form.
constexpr DWORD VAR_TIMEVALUEONLY = 0x00000001;
constexpr DWORD VAR_DATEVALUEONLY = 0x00000002;
constexpr DWORD LANG_USER_DEFAULT = 0x0400;

namespace qm::platform {

// Calendar fields of an OLE date, rounded to the nearest second. False for
// values outside 100-01-01 00:00:00 .. 9999-12-31 23:59:59 and for NaN.
struct OleDateParts {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 = Sunday
    int yearDay = 0;  // 0-365
};
bool SplitOleDate(DATE date, OleDateParts& parts);
// False unless year 100-9999, a day of the month, hour < 24, minute and
// second < 60.
bool MakeOleDate(int year, int month, int day, int hour, int minute, int second, DATE& date);
int OleMonthLength(int month, int year);

}  // namespace qm::platform

class COleDateTime {
public:
    enum DateTimeStatus { error = -1, valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    COleDateTime(DATE date) : m_dt(date) {}  // NOLINT: implicit as in MFC
    COleDateTime(int year, int month, int day, int hour, int minute, int second)
    {
        SetDateTime(year, month, day, hour, minute, second);
    }

    // 0 on success; otherwise the value becomes invalid and 1 is returned.
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    DateTimeStatus GetStatus() const { return m_status; }

    // -1 when the value is not valid or cannot be split.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday .. 7 = Saturday.
    int GetDayOfWeek() const;
    // 1 = 1 January.
    int GetDayOfYear() const;
    bool GetParts(qm::platform::OleDateParts& parts) const;

    // strftime patterns; empty for a null value, "Invalid DateTime" for an
    // invalid one or a value outside the calendar.
    CString Format(const char* format) const;
    // The user's LC_TIME forms: the date alone (%x), the time alone (%X) or
    // both (%c).
    CString Format(DWORD flags = 0, DWORD locale = LANG_USER_DEFAULT) const;

    static COleDateTime GetCurrentTime();

    operator DATE() const { return m_dt; }  // NOLINT: implicit as in MFC

    DATE m_dt = 0.0;
    DateTimeStatus m_status = valid;
};
