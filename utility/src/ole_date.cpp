#include "utility/ole_date.h"

#include <cmath>

#include "platform/ole_date_time.h"

BOOL OSPOleDateToFields(DATE date, OSPDateFields& fields)
{
    qm::platform::OleDateParts parts;
    if (!qm::platform::SplitOleDate(date, parts))
        return FALSE;
    fields.year = parts.year;
    fields.month = parts.month;
    fields.day = parts.day;
    fields.hour = parts.hour;
    fields.minute = parts.minute;
    fields.second = parts.second;
    fields.weekday = parts.weekday;
    fields.yearDay = parts.yearDay;
    return TRUE;
}

BOOL OSPOleDateFromFields(int year, int month, int day, int hour, int minute, int second, DATE& date)
{
    return qm::platform::MakeOleDate(year, month, day, hour, minute, second, date) ? TRUE : FALSE;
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
