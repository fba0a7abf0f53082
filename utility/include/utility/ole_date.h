// OLE dates: days since 1899-12-30 00:00 as a double, the fraction being the
// time of day. For negative values the fraction still counts forward from
// midnight, so -1.25 is 1899-12-29 06:00. The value 0 means "no date".
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/win_types.h"

#include "platform/ole_date_time.h"

// Half a second in days: dates closer than this count as equal.
constexpr double kOSPHalfSecond = 0.5 / 86400.0;

// The earliest and the latest values that split into calendar fields
// (100-01-01 00:00:00 and 9999-12-31 23:59:59).
constexpr double kOSPMinOleDate = -657434.0;
constexpr double kOSPMaxOleDate = 2958465.0 + 86399.0 / 86400.0;

struct OSPDateFields {
    int year = 0;
    int month = 0;   // 1-12
    int day = 0;     // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 0 = Sunday
    int yearDay = 0;  // 0-365
};

// Splits a date into fields, rounded to the nearest second. FALSE for values
// outside the calendar range (and for NaN).
BOOL OSPOleDateToFields(DATE date, OSPDateFields& fields);

// Builds a date from fields: year 100-9999, month 1-12, day within the
// month, hour < 24, minute < 60, second < 60. FALSE otherwise.
BOOL OSPOleDateFromFields(int year, int month, int day, int hour, int minute, int second, DATE& date);

// A negative date made continuous so that dates order by time:
// -1.25 (1899-12-29 06:00) becomes -0.75.
double OSPOleDateContinuous(DATE date);

// -1, 0 or 1; dates within half a second compare equal.
int OSPCompareOleDates(DATE a, DATE b);

// The fields as the C library's broken-down time (tm_isdst -1).
std::tm OSPFieldsToTm(const OSPDateFields& fields);

// The current local date and time.
DATE OSPOleDateNow();

// A date with its validity, changed in place by the truncating helpers.
class COSPOleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COSPOleDateTime() = default;
    explicit COSPOleDateTime(DATE date) : m_dt(date) {}

    DATE m_dt = 0.0;
    int32_t m_status = valid;
};
