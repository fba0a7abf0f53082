// Durations as text: "1 hour 1 minute 1 second", "1 h 1 m 1 s",
// "T-minus 1 minute 30 seconds". The unit words are translated.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// Seconds per unit of OSPFormatDuration: a month is a twelfth of the mean
// Gregorian year (365.2425 days).
constexpr uint64_t kOSPSecondsPerMonth = 2629746;
constexpr uint64_t kOSPSecondsPerYear = 12 * kOSPSecondsPerMonth;

// Empty for 0; else "<count> <abbreviation>" when abbreviated, otherwise the
// count and the singular word for 1 or the plural word.
CString OSPFormatCountWithUnit(uint64_t count, BOOL abbreviated, const char* abbreviation, const char* singular,
                               const char* plural);

// The non-zero units from years down to seconds, one space between them;
// empty for 0 seconds.
CString OSPFormatDuration(uint64_t seconds, BOOL abbreviated);
// "T-minus %s" around the text of the magnitude for a negative count.
CString OSPFormatSignedDuration(int64_t seconds, BOOL abbreviated);
// The whole seconds as OSPFormatSignedDuration writes them, then the
// milliseconds ("ms", "millisecond", "milliseconds"). A negative duration is
// "T-minus" and the text of its magnitude, milliseconds included.
CString OSPFormatDurationSeconds(double seconds, BOOL abbreviated);
