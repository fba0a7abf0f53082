// Calendar arithmetic on date-time values: leap years, day numbers, compose
// and split. Failures are reported only through the invalid value (or false).
#pragma once

#include <cstdint>

#include "Ko/DateTime.h"

namespace Vu {

// Ticks of 9999-12-31 23:59:59.9999999, the largest valid value.
constexpr uint64_t kMaxDateTimeTicks = 3652059ull * Ko::DateTime::TicksPerDay - 1;

struct CalendarFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int dayOfWeek = 0;  // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    uint32_t fraction = 0;  // ticks below the second (0 - 9999999)
    bool utc = false;
};

constexpr bool IsLeapYear(int year) noexcept
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) noexcept;

// Days since 0001-01-01, or -1 for a date outside 0001-01-01 .. 9999-12-31.
int64_t DayNumber(int year, int month, int day) noexcept;

// Year, month and day of a day number; false for a negative number.
bool DateFromDayNumber(int64_t dayNumber, int& year, int& month, int& day) noexcept;

// 0 = Sunday; 0001-01-01 was a Monday.
constexpr int DayOfWeek(int64_t dayNumber) noexcept { return static_cast<int>((dayNumber + 1) % 7); }

// The fields are not checked one by one (minute 75 carries into the hour), but
// the time-of-day sum must stay below one day. Kind 0; the caller marks UTC.
Ko::DateTime ComposeDateTime(int year, int month, int day, int64_t hour, int64_t minute, int64_t second,
                             int64_t millisecond, int64_t extraTicks = 0) noexcept;

// Fails for the invalid value and for ticks past 9999-12-31.
bool SplitDateTime(Ko::DateTime value, CalendarFields& fields) noexcept;

constexpr uint64_t TimeOfDayTicks(Ko::DateTime value) noexcept
{
    return value.Ticks() % Ko::DateTime::TicksPerDay;
}

}  // namespace Vu
