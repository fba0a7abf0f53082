#include "utility/ole_date.h"

#include <cmath>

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

BOOL IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int MonthLength(int month, int year)
{
    static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : lengths[month - 1];
}

}  // namespace

BOOL OSPOleDateToFields(DATE date, OSPDateFields& fields)
{
    if (!(date > kOSPMinOleDate - 1.0 && date < 2958466.0))
        return FALSE;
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
        return FALSE;
    fields.year = year;
    fields.month = month;
    fields.day = day;
    fields.hour = static_cast<int>(seconds / 3600);
    fields.minute = static_cast<int>(seconds / 60 % 60);
    fields.second = static_cast<int>(seconds % 60);
    const int64_t unixDays = dayNumber + kOleEpochDays;  // 1970-01-01 was a Thursday
    fields.weekday = static_cast<int>(((unixDays % 7) + 11) % 7);
    fields.yearDay = static_cast<int>(unixDays - DaysFromCivil(year, 1, 1));
    return TRUE;
}

BOOL OSPOleDateFromFields(int year, int month, int day, int hour, int minute, int second, DATE& date)
{
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > MonthLength(month, year))
        return FALSE;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return FALSE;
    const double days = static_cast<double>(DaysFromCivil(year, month, day) - kOleEpochDays);
    const double time = (hour * 3600 + minute * 60 + second) / 86400.0;
    date = days >= 0 ? days + time : days - time;
    return TRUE;
}

double OSPOleDateContinuous(DATE date)
{
    if (date < -kOSPHalfSecond) {
        const double whole = std::ceil(date);
        return whole - (date - whole);
    }
    return date;
}

int OSPCompareOleDates(DATE a, DATE b)
{
    const double difference = OSPOleDateContinuous(a) - OSPOleDateContinuous(b);
    if (difference <= -kOSPHalfSecond)
        return -1;
    if (difference >= kOSPHalfSecond)
        return 1;
    return 0;
}

std::tm OSPFieldsToTm(const OSPDateFields& fields)
{
    std::tm out{};
    out.tm_year = fields.year - 1900;
    out.tm_mon = fields.month - 1;
    out.tm_mday = fields.day;
    out.tm_hour = fields.hour;
    out.tm_min = fields.minute;
    out.tm_sec = fields.second;
    out.tm_wday = fields.weekday;
    out.tm_yday = fields.yearDay;
    out.tm_isdst = -1;
    return out;
}

DATE OSPOleDateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 0.0;
    DATE date = 0.0;
    if (!OSPOleDateFromFields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                              local.tm_sec, date))
        return 0.0;
    return date;
}
