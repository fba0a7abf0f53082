/*
 * Turns readings of the system clock into date-time values, a day number and the local offset.
 * Local time goes through localtime_r and ComposeDateTime, while UTC is built directly from the
 * file time.
 */
#include "datetime_clock.h"

#include "datetime_calendar.h"
#include "time_helpers.h"

namespace Vu {

Ko::DateTime LocalDateTimeAt(const timespec& when) noexcept
{
    tm local{};
    if (!localtime_r(&when.tv_sec, &local))
        return Ko::DateTime::Invalid();
    // tm counts years from 1900 and months from 0. The nanoseconds are cut, so 123456789 gives 123
    // milliseconds.
    return ComposeDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                           local.tm_sec, when.tv_nsec / 1000000);
}

Ko::DateTime CurrentDateTime(bool utc) noexcept
{
    if (utc)
        return Ko::DateTime::FromFileTime(SystemTimeAsFileTime(), true);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return LocalDateTimeAt(now);
}

int64_t LocalOffsetTicks() noexcept
{
    const time_t now = time(nullptr);
    tm local{};
    if (!localtime_r(&now, &local))
        return 0;
    // tm_gmtoff is in seconds and includes daylight saving time.
    return static_cast<int64_t>(local.tm_gmtoff) * static_cast<int64_t>(Ko::DateTime::TicksPerSecond);
}

int64_t Today() noexcept
{
    const Ko::DateTime now = CurrentDateTime(false);
    return now.IsValid() ? static_cast<int64_t>(now.Ticks() / Ko::DateTime::TicksPerDay) : 0;
}

}  // namespace Vu
