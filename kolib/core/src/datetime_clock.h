// Readings of the system clock as date-time values.
#pragma once

#include <cstdint>
#include <ctime>

#include "Ko/DateTime.h"

namespace Vu {

// UTC: the system file time plus the 1601 offset, kind 1. Local: the local
// calendar time at millisecond resolution, kind 0.
Ko::DateTime CurrentDateTime(bool utc) noexcept;

// The local calendar time of a system-clock reading, at millisecond resolution.
Ko::DateTime LocalDateTimeAt(const timespec& when) noexcept;

// Local time minus UTC now, in ticks (negative west of Greenwich).
int64_t LocalOffsetTicks() noexcept;

// The day number of the current local date.
int64_t Today() noexcept;

}  // namespace Vu
