#include "platform/ole_date_time.h"

#include <clocale>
#include <cmath>
#include <ctime>
#include <locale.h>

namespace qm::platform {
namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t dayOfEra = days - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

const int64_t kOleEpochDays = DaysFromCivil(1899, 12, 30);
constexpr double kMinOleDate = -657434.0;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

int OleMonthLength(int month, int year)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeap(year) ? 29 : lengths[month - 1];
}

bool SplitOleDate(DATE date, OleDateParts& parts)
{
    if (!(date > kMinOleDate - 1.0 && date < 2958466.0))
        return false;
    double wholeDays = std::trunc(date);
    // The fraction counts forward from midnight on either side of day 0.
    int64_t seconds = std::llround(std::fabs(date - wholeDays) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        wholeDays += 1.0;
    }
    const int64_t dayNumber = static_cast<int64_t>(wholeDays);
    int year = 0, month = 0, day = 0;
    CivilFromDays(dayNumber + kOleEpochDays, year, month, day);
    if (year < 100 || year > 9999)
        return false;
    parts.year = year;
    parts.month = month;
    parts.day = day;
    parts.hour = static_cast<int>(seconds / 3600);
    parts.minute = static_cast<int>(seconds / 60 % 60);
    parts.second = static_cast<int>(seconds % 60);
    const int64_t unixDays = dayNumber + kOleEpochDays;  // 1970-01-01 was a Thursday
    parts.weekday = static_cast<int>(((unixDays % 7) + 11) % 7);
    parts.yearDay = static_cast<int>(unixDays - DaysFromCivil(year, 1, 1));
    return true;
}

bool MakeOleDate(int year, int month, int day, int hour, int minute, int second, DATE& date)
{
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > OleMonthLength(month, year))
        return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    const double days = static_cast<double>(DaysFromCivil(year, month, day) - kOleEpochDays);
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    date = days >= 0 ? days + time : days - time;
    return true;
}

}  // namespace qm::platform

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    DATE date = 0.0;
    qm::platform::OleDateParts back;
    // The value must split into exactly the fields it was made of.
    if (qm::platform::MakeOleDate(year, month, day, hour, minute, second, date) &&
        qm::platform::SplitOleDate(date, back) && back.year == year && back.month == month && back.day == day &&
        back.hour == hour && back.minute == minute && back.second == second) {
        m_dt = date;
        m_status = valid;
        return 0;
    }
    m_dt = 0.0;
    m_status = invalid;
    return 1;
}

bool COleDateTime::GetParts(qm::platform::OleDateParts& parts) const
{
    return m_status == valid && qm::platform::SplitOleDate(m_dt, parts);
}

#define QM_OLE_FIELD(name, expression)            \
    int COleDateTime::name() const                \
    {                                             \
        qm::platform::OleDateParts p;             \
        return GetParts(p) ? (expression) : -1;   \
    }
QM_OLE_FIELD(GetYear, p.year)
QM_OLE_FIELD(GetMonth, p.month)
QM_OLE_FIELD(GetDay, p.day)
QM_OLE_FIELD(GetHour, p.hour)
QM_OLE_FIELD(GetMinute, p.minute)
QM_OLE_FIELD(GetSecond, p.second)
QM_OLE_FIELD(GetDayOfWeek, p.weekday + 1)
QM_OLE_FIELD(GetDayOfYear, p.yearDay + 1)
#undef QM_OLE_FIELD

namespace {

CString FormatParts(const qm::platform::OleDateParts& p, const char* format, locale_t locale)
{
    std::tm t{};
    t.tm_year = p.year - 1900;
    t.tm_mon = p.month - 1;
    t.tm_mday = p.day;
    t.tm_hour = p.hour;
    t.tm_min = p.minute;
    t.tm_sec = p.second;
    t.tm_wday = p.weekday;
    t.tm_yday = p.yearDay;
    t.tm_isdst = -1;
    char buffer[512];
    const size_t length = locale ? strftime_l(buffer, sizeof(buffer), format, &t, locale)
                                 : std::strftime(buffer, sizeof(buffer), format, &t);
    return CString(buffer, static_cast<int>(length));
}

}  // namespace

CString COleDateTime::Format(const char* format) const
{
    if (m_status == null)
        return CString();
    qm::platform::OleDateParts parts;
    if (!GetParts(parts))
        return "Invalid DateTime";
    return FormatParts(parts, format ? format : "", nullptr);
}

CString COleDateTime::Format(DWORD flags, DWORD) const
{
    if (m_status == null)
        return CString();
    qm::platform::OleDateParts parts;
    if (!GetParts(parts))
        return "Invalid DateTime";
    const char* pattern = (flags & VAR_DATEVALUEONLY) ? "%x" : (flags & VAR_TIMEVALUEONLY) ? "%X" : "%c";
    // The user's own LC_TIME, whatever the process locale was set to.
    locale_t user = newlocale(LC_TIME_MASK, "", nullptr);
    const CString text = FormatParts(parts, pattern, user);
    if (user)
        freelocale(user);
    return text;
}

COleDateTime COleDateTime::GetCurrentTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    COleDateTime result;
    if (!localtime_r(&now, &local)) {
        result.m_status = invalid;
        return result;
    }
    result.SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                       local.tm_sec);
    return result;
}
