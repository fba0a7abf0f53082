// Formatting of date-time values: one-letter standard patterns, custom
// patterns and the numbered formats. Never converts between local and UTC.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Ko/DateTime.h"
#include "datetime_locale.h"

namespace Vu {

// The text of a value by pattern (none or empty: "g", or "d" at midnight).
// The invalid value, and ticks past 9999-12-31, give an empty text.
std::string FormatDateTime(Ko::DateTime value, std::optional<std::string_view> pattern,
                           const DateTimeLocale& locale);

// The text of a value in a numbered format, with the default locale record.
std::string FormatDateTimeNumbered(Ko::DateTime value, int number);

// The DICOM forms. Fractions are written with at most six digits, the most
// DA/TM/DT values can hold.
std::string FormatDicomDate(Ko::DateTime value);
std::string FormatDicomTime(Ko::DateTime value);
std::string FormatDicomDateTime(Ko::DateTime value);

}  // namespace Vu
