#include "utility/duration_text.h"

#include <cmath>
#include <limits>

#include "utility/translator.h"

CString OSPFormatCountWithUnit(uint64_t count, BOOL abbreviated, const char* abbreviation, const char* singular,
                               const char* plural)
{
    CString text;
    if (count == 0)
        return text;
    const char* unit = abbreviated ? abbreviation : (count == 1 ? singular : plural);
    text.Format("%llu %s", static_cast<unsigned long long>(count), unit ? unit : "");
    return text;
}

CString OSPFormatDuration(uint64_t seconds, BOOL abbreviated)
{
    struct Unit {
        uint64_t seconds;
        const char* abbreviation;
        const char* singular;
        const char* plural;
    };
    static const Unit units[] = {
        {kOSPSecondsPerYear, "y", "year", "years"},     {kOSPSecondsPerMonth, "m", "month", "months"},
        {86400, "d", "day", "days"},                    {3600, "h", "hour", "hours"},
        {60, "m", "minute", "minutes"},                 {1, "s", "second", "seconds"},
    };
    CString text;
    for (const Unit& unit : units) {
        if (seconds < unit.seconds)
            continue;
        const uint64_t count = seconds / unit.seconds;
        seconds %= unit.seconds;
        const CString part = OSPFormatCountWithUnit(count, abbreviated, unit.abbreviation,
                                                    OSPTranslate(unit.singular), OSPTranslate(unit.plural));
        if (!text.IsEmpty())
            text += ' ';
        text += part;
    }
    return text;
}

CString OSPFormatSignedDuration(int64_t seconds, BOOL abbreviated)
{
    if (seconds < 0) {
        const uint64_t magnitude = uint64_t{0} - static_cast<uint64_t>(seconds);
        CString text;
        text.Format("T-minus %s", static_cast<const char*>(OSPFormatDuration(magnitude, abbreviated)));
        return text;
    }
    return OSPFormatDuration(static_cast<uint64_t>(seconds), abbreviated);
}

CString OSPFormatDurationSeconds(double seconds, BOOL abbreviated)
{
    if (std::isnan(seconds))
        return CString();
    if (seconds < 0) {
        // The sign belongs to the whole duration, milliseconds included, so
        // that -0.25 does not read as a positive quarter second.
        CString text;
        text.Format("T-minus %s", static_cast<const char*>(OSPFormatDurationSeconds(-seconds, abbreviated)));
        return text;
    }
    // Held to what the whole seconds can count; a plain conversion beyond is undefined.
    constexpr double kLargest = 9.2e18;
    const double whole = std::trunc(seconds < kLargest ? seconds : kLargest);
    CString text = OSPFormatSignedDuration(static_cast<int64_t>(whole), abbreviated);
    const uint64_t milliseconds = seconds < kLargest ? static_cast<uint64_t>((seconds - whole) * 1000.0) : 0;
    const CString part = OSPFormatCountWithUnit(milliseconds, abbreviated, "ms", OSPTranslate("millisecond"),
                                                OSPTranslate("milliseconds"));
    if (!text.IsEmpty() && !part.IsEmpty())
        text += ' ';
    text += part;
    return text;
}
