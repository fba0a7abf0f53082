// Date-time values of the export interface: one 64-bit count of 100-ns ticks
// since 0001-01-01 (proleptic Gregorian) whose top two bits mark UTC, the
// 12-byte calendar record, and the numbered text formats.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/Export.h"
#include "Ko/String.h"

namespace Ko {

struct DateTime {
    static constexpr uint64_t TicksMask = (uint64_t{1} << 62) - 1;
    static constexpr uint64_t KindShift = 62;
    static constexpr uint64_t UtcKind = uint64_t{1} << KindShift;
    static constexpr uint64_t InvalidValue = ~uint64_t{0};
    // Ticks from 0001-01-01 to 1601-01-01, where Windows file times start.
    static constexpr uint64_t FileTimeOffset = 504911232000000000ull;

    static constexpr uint64_t TicksPerMillisecond = 10000;
    static constexpr uint64_t TicksPerSecond = 10000000;
    static constexpr uint64_t TicksPerMinute = 600000000;
    static constexpr uint64_t TicksPerHour = 36000000000ull;
    static constexpr uint64_t TicksPerDay = 864000000000ull;

    uint64_t value = InvalidValue;

    // Invalid whenever the tick bits are all set, whatever the kind bits say.
    constexpr bool IsValid() const noexcept { return (value & TicksMask) != TicksMask; }
    constexpr bool IsUtc() const noexcept { return (value >> KindShift) == 1; }
    constexpr uint64_t Ticks() const noexcept { return value & TicksMask; }

    static constexpr DateTime Invalid() noexcept { return DateTime{InvalidValue}; }

    // A Windows file time (100 ns since 1601-01-01) as a date-time; never fails.
    static constexpr DateTime FromFileTime(uint64_t fileTime, bool utc) noexcept
    {
        return DateTime{((fileTime + FileTimeOffset) & TicksMask) | (utc ? UtcKind : 0)};
    }

    // The current system time as a UTC value.
    static DateTime UtcNow() noexcept;

    friend constexpr bool operator==(DateTime a, DateTime b) noexcept { return a.value == b.value; }
};
static_assert(sizeof(DateTime) == 8);

// Calendar fields of a date-time (12 bytes, little-endian, no padding).
struct DateTimeInfo {
    uint16_t Year;        // 1-9999
    uint8_t Month;        // 1-12
    uint8_t Day;          // 1-31
    uint8_t DayOfWeek;    // 0 = Sunday ... 6 = Saturday; filled on split, ignored on compose
    uint8_t Hour;         // 0-23
    uint8_t Minute;
    uint8_t Second;
    uint16_t Millisecond; // 0-999
    uint8_t IsUtc;        // 1 = UTC, 0 = local
    uint8_t Reserved;
};
static_assert(sizeof(DateTimeInfo) == 12);
static_assert(offsetof(DateTimeInfo, Month) == 2 && offsetof(DateTimeInfo, DayOfWeek) == 4);
static_assert(offsetof(DateTimeInfo, Millisecond) == 8 && offsetof(DateTimeInfo, IsUtc) == 10);

// Numbered formats shared by formatting and parsing; any other number formats
// as "G" and parses automatically.
enum DateTimeFormat : int32_t {
    DateTimeFormatIso8601 = 1,       // "o"
    DateTimeFormatDicomDate = 2,     // DA: yyyymmdd
    DateTimeFormatDicomTime = 3,     // TM: hhmmss[.fraction]
    DateTimeFormatDicomDateTime = 4, // DT
    DateTimeFormatRfc1123 = 5,       // "R"
    DateTimeFormatMonthDayYear = 6,  // "MM d, yyyy"
    DateTimeFormatMdy = 7,           // MM/dd/yy
    DateTimeFormatDmy = 8,           // d/M/yy
    DateTimeFormatYmd = 9,           // yyyy-MM-dd
    DateTimeFormatShortDate = 10,    // "d"
    DateTimeFormatLongDate = 11,     // "D"
    DateTimeFormatShortTime = 12,    // "t"
    DateTimeFormatLongTime = 13,     // "T"
    DateTimeFormatGeneralShort = 14, // "g"
    DateTimeFormatFullShort = 16,    // "f"
    DateTimeFormatFullLong = 17,     // "F"
    DateTimeFormatGeneralLong = 0    // "G" (also 15 and 18 upwards)
};

}  // namespace Ko

// The current time: UTC (flag non-zero, kind 1) or local calendar time (kind 0).
KO_API HRESULT Ko_GetCurrentDateTime(INT utc, Ko::DateTime* out);

// Composes a value from the record's fields; UTC field 1 sets the UTC kind.
// Fields that give no valid value: E_INVALIDARG.
KO_API HRESULT Ko_MakeDateTime(const Ko::DateTimeInfo* info, Ko::DateTime* out);

// Splits a value into calendar fields; the invalid value: E_INVALIDARG.
KO_API HRESULT Ko_GetDateTimeInfo(Ko::DateTime value, Ko::DateTimeInfo* out);

// Parses text (null counts as empty) in a numbered format; unreadable text: E_FAIL.
KO_API HRESULT Ko_ParseDateTime(KoString* text, Ko::DateTimeFormat format, Ko::DateTime* out);

// Formats a value in a numbered format into a new library string.
KO_API HRESULT Ko_FormatDateTime(Ko::DateTime value, Ko::DateTimeFormat format, KoString** out);

// Formats a value with a custom or one-letter pattern (null: the default pattern).
KO_API HRESULT Ko_FormatCustomDateTime(Ko::DateTime value, KoString* pattern, KoString** out);

inline Ko::DateTime Ko::DateTime::UtcNow() noexcept
{
    DateTime now;
    Ko_GetCurrentDateTime(1, &now);
    return now;
}
