/*
 * Converts between calendar dates and day numbers, and between calendar fields and ticks.
 * ComposeDateTime builds on DayNumber and SplitDateTime on DateFromDayNumber; the ticks are the
 * day number times TicksPerDay plus the time of day. The functions keep no state between calls.
 */
#include "datetime_calendar.h"

namespace Vu {
namespace {

// Row 1 is for leap years. Entry m counts the days through month m, so entry m - 1 gives the days
// before month m and the difference is its length: 60 - 31 = 29 for a leap February.
constexpr int kDaysBeforeMonth[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// Each span is 365 days a year plus its leap days: 97 in 400 years, 24 in 100, 1 in 4.
constexpr int64_t kDaysPer400Years = 146097;
constexpr int64_t kDaysPer100Years = 36524;
constexpr int64_t kDaysPer4Years = 1461;
constexpr int64_t kDaysPerYear = 365;

}  // namespace

int DaysInMonth(int year, int month) noexcept
{
    if (month < 1 || month > 12)
        return 0;
    const int leap = IsLeapYear(year) ? 1 : 0;
    return kDaysBeforeMonth[leap][month] - kDaysBeforeMonth[leap][month - 1];
}

int64_t DayNumber(int year, int month, int day) noexcept
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return -1;
    // Counts the whole years before this one and their leap days. For 2000-03-01, y is 1999:
    // 729635 + 499 - 19 + 4 + 60 + 1 - 1 = 730179.
    const int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400 + kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0][month - 1] + day - 1;
}

bool DateFromDayNumber(int64_t n, int& year, int& month, int& day) noexcept
{
    if (n < 0)
        return false;
    const int64_t cycles400 = n / kDaysPer400Years;
    n %= kDaysPer400Years;
    // For 0400-12-31 n is 146096 and this gives 4, because the fourth century has one day more
    // than kDaysPer100Years. Without the cap the date would fall in year 401. The years quotient
    // below has the same edge.
    int64_t centuries = n / kDaysPer100Years;
    if (centuries == 4)  // last day of a 400-year cycle
        centuries = 3;
    n -= centuries * kDaysPer100Years;
    const int64_t quads = n / kDaysPer4Years;
    n %= kDaysPer4Years;
    int64_t years = n / kDaysPerYear;
    if (years == 4)  // last day of a leap year
        years = 3;
    n -= years * kDaysPerYear;
    year = static_cast<int>(400 * cycles400 + 100 * centuries + 4 * quads + years + 1);
    const int* table = kDaysBeforeMonth[IsLeapYear(year) ? 1 : 0];
    month = 1;
    while (month < 12 && n >= table[month])
        ++month;
    day = static_cast<int>(n - table[month - 1] + 1);
    return true;
}

Ko::DateTime ComposeDateTime(int year, int month, int day, int64_t hour, int64_t minute, int64_t second,
                             int64_t millisecond, int64_t extraTicks) noexcept
{
    const int64_t dayNumber = DayNumber(year, month, day);
    if (dayNumber < 0)
        return Ko::DateTime::Invalid();
    // Bound each field first so that the sum cannot overflow.
    constexpr int64_t kLimit = int64_t{1} << 40;
    if (hour < 0 || minute < 0 || second < 0 || millisecond < 0 || extraTicks < 0 || hour > kLimit ||
        minute > kLimit || second > kLimit || millisecond > kLimit || extraTicks > (int64_t{1} << 60))
        return Ko::DateTime::Invalid();
    const int64_t timeOfDay = hour * static_cast<int64_t>(Ko::DateTime::TicksPerHour) +
                              minute * static_cast<int64_t>(Ko::DateTime::TicksPerMinute) +
                              second * static_cast<int64_t>(Ko::DateTime::TicksPerSecond) +
                              millisecond * static_cast<int64_t>(Ko::DateTime::TicksPerMillisecond) + extraTicks;
    // 22 hours and 75 minutes pass as 23:15, while 23 hours and 75 minutes reach 24:15 and are
    // refused.
    if (timeOfDay >= static_cast<int64_t>(Ko::DateTime::TicksPerDay))
        return Ko::DateTime::Invalid();
    return Ko::DateTime{static_cast<uint64_t>(dayNumber) * Ko::DateTime::TicksPerDay +
                        static_cast<uint64_t>(timeOfDay)};
}

bool SplitDateTime(Ko::DateTime value, CalendarFields& f) noexcept
{
    if (!value.IsValid() || value.Ticks() > kMaxDateTimeTicks)
        return false;
    const uint64_t ticks = value.Ticks();
    const auto dayNumber = static_cast<int64_t>(ticks / Ko::DateTime::TicksPerDay);
    const uint64_t tod = ticks % Ko::DateTime::TicksPerDay;
    // The result needs no check: the tick limit above keeps the day number between 0 and 3652058.
    DateFromDayNumber(dayNumber, f.year, f.month, f.day);
    f.dayOfWeek = DayOfWeek(dayNumber);
    f.hour = static_cast<int>(tod / Ko::DateTime::TicksPerHour);
    f.minute = static_cast<int>(tod % Ko::DateTime::TicksPerHour / Ko::DateTime::TicksPerMinute);
    f.second = static_cast<int>(tod % Ko::DateTime::TicksPerMinute / Ko::DateTime::TicksPerSecond);
    f.fraction = static_cast<uint32_t>(tod % Ko::DateTime::TicksPerSecond);
    f.millisecond = static_cast<int>(f.fraction / Ko::DateTime::TicksPerMillisecond);
    f.utc = value.IsUtc();
    return true;
}

}  // namespace Vu
