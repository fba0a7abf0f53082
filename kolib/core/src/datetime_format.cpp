/*
 * Turns date-time values into text. FormatDateTimeNumbered maps a number to a pattern or a DICOM
 * form, and FormatDateTime splits the value into fields for FormatWithPattern. There a single
 * letter can select a locale pattern or a fixed form; other patterns go to FormatCustom, which
 * puts the texts made by FieldText in place of the specifiers. A value that cannot be split gives
 * an empty string. Offsets printed for values that are not UTC are read from the clock's current
 * local offset at the time of the call.
 */
#include "datetime_format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <utility>
#include <vector>

#include "datetime_calendar.h"
#include "datetime_clock.h"

namespace Vu {
namespace {

using Ko::DateTime;

// The format must take exactly one long long; the parameter widens int arguments to that. The
// buffer holds any 64-bit number with its sign.
std::string Printf(const char* format, long long value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// The first UTF-8 character of a text (nothing for an empty text).
std::string FirstCharacter(const std::string& text)
{
    if (text.empty())
        return {};
    // UTF-8 continuation bytes have the form 10xxxxxx and belong to the byte before them, so a
    // character stored as C3 A9 stays whole with length 2.
    size_t length = 1;
    while (length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        ++length;
    return text.substr(0, length);
}

// The local offset now, in whole minutes.
int LocalOffsetMinutes()
{
    return static_cast<int>(LocalOffsetTicks() / static_cast<int64_t>(DateTime::TicksPerMinute));
}

// The sign is taken before the division, so offsets under an hour keep it: -30 gives -00:30 and
// -210 gives -03:30.
std::string OffsetText(int minutes, bool withMinutes)
{
    const char sign = minutes < 0 ? '-' : '+';
    const int magnitude = std::abs(minutes);
    char buffer[16];
    if (withMinutes)
        std::snprintf(buffer, sizeof buffer, "%c%02d:%02d", sign, magnitude / 60, magnitude % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%c%02d", sign, magnitude / 60);
    return buffer;
}

// Fraction of the second (7 digits of ticks) cut to `digits` digits.
uint32_t FractionDigits(uint32_t fraction, int digits)
{
    // Digits are not rounded: 1234567 with 3 digits is divided by 10000 and gives 123.
    uint32_t divisor = 1;
    for (int i = digits; i < 7; ++i)
        divisor *= 10;
    return fraction / divisor;
}

std::string StripTrailingZeros(std::string text)
{
    while (!text.empty() && text.back() == '0')
        text.pop_back();
    return text;
}

// What a specifier prints. The two fraction fields each serve one to seven letters, so FieldText
// gets the letter count as a separate argument.
enum class Field {
    DayName, AbbreviatedDayName, Day2, Day,
    Fraction, FractionTrimmed,
    Era, EraInitial,
    Hour12Padded, Hour12, Hour24Padded, Hour24,
    Kind,
    Minute2, Minute,
    MonthName, AbbreviatedMonthName, Month2, Month,
    Second2, Second,
    Designator, DesignatorInitial,
    Year5, Year4, Year3, Year2, Year1,
    Offset3, Offset2, Offset1,
};

struct Specifier {
    std::string_view text;
    Field field;
};

// Longer specifiers come first so that a shorter one cannot take their letters.
constexpr Specifier kSpecifiers[] = {
    {"dddd", Field::DayName},         {"ddd", Field::AbbreviatedDayName},
    {"dd", Field::Day2},              {"d", Field::Day},
    {"fffffff", Field::Fraction},     {"ffffff", Field::Fraction},
    {"fffff", Field::Fraction},       {"ffff", Field::Fraction},
    {"fff", Field::Fraction},         {"ff", Field::Fraction},
    {"f", Field::Fraction},           {"FFFFFFF", Field::FractionTrimmed},
    {"FFFFFF", Field::FractionTrimmed}, {"FFFFF", Field::FractionTrimmed},
    {"FFFF", Field::FractionTrimmed}, {"FFF", Field::FractionTrimmed},
    {"FF", Field::FractionTrimmed},   {"F", Field::FractionTrimmed},
    {"gg", Field::Era},               {"g", Field::EraInitial},
    {"hh", Field::Hour12Padded},      {"h", Field::Hour12},
    {"HH", Field::Hour24Padded},      {"H", Field::Hour24},
    {"K", Field::Kind},
    {"mm", Field::Minute2},           {"m", Field::Minute},
    {"MMMM", Field::MonthName},       {"MMM", Field::AbbreviatedMonthName},
    {"MM", Field::Month2},            {"M", Field::Month},
    {"ss", Field::Second2},           {"s", Field::Second},
    {"tt", Field::Designator},        {"t", Field::DesignatorInitial},
    {"yyyyy", Field::Year5},          {"yyyy", Field::Year4},
    {"yyy", Field::Year3},            {"yy", Field::Year2},
    {"y", Field::Year1},
    {"zzz", Field::Offset3},          {"zz", Field::Offset2},
    {"z", Field::Offset1},
};
// Adding a specifier means changing this count as well as keeping the order by length above.
static_assert(std::size(kSpecifiers) == 43);

std::string FieldText(Field field, int letters, const CalendarFields& f, const DateTimeLocale& locale)
{
    // Sunday, 0, becomes 6 and Monday, 1, becomes 0.
    const int dayIndex = (f.dayOfWeek + 6) % 7;  // the record counts from Monday
    // Hours 0 and 12 both print as 12; hour 13 prints as 1.
    const int hour12 = f.hour % 12 == 0 ? 12 : f.hour % 12;
    switch (field) {
    case Field::DayName: return locale.dayNames[dayIndex];
    case Field::AbbreviatedDayName: return locale.abbreviatedDayNames[dayIndex];
    case Field::Day2: return Printf("%02lld", f.day);
    case Field::Day: return Printf("%lld", f.day);
    case Field::Fraction: {
        // The letter count becomes the width of a second format: three letters give %03lld, so 45
        // prints as 045. With at most seven letters the format fits its 8 bytes.
        char format[8];
        std::snprintf(format, sizeof format, "%%0%dlld", letters);
        return Printf(format, FractionDigits(f.fraction, letters));
    }
    case Field::FractionTrimmed: {
        if (f.fraction == 0)
            return {};
        char format[8];
        std::snprintf(format, sizeof format, "%%0%dlld", letters);
        // A fraction too small for the letters vanishes too: 5000 ticks with FF print as 00, which
        // is stripped to nothing. A dot before the specifier stays, as it is pattern text.
        return StripTrailingZeros(Printf(format, FractionDigits(f.fraction, letters)));
    }
    case Field::Era: return locale.era;
    case Field::EraInitial: return FirstCharacter(locale.era);
    case Field::Hour12Padded: return Printf("%02lld", hour12);
    case Field::Hour12: return Printf("%lld", hour12);
    case Field::Hour24Padded: return Printf("%02lld", f.hour);
    case Field::Hour24: return Printf("%lld", f.hour);
    case Field::Kind: return f.utc ? "Z" : OffsetText(LocalOffsetMinutes(), true);
    case Field::Minute2: return Printf("%02lld", f.minute);
    case Field::Minute: return Printf("%lld", f.minute);
    case Field::MonthName: return locale.monthNames[f.month - 1];
    case Field::AbbreviatedMonthName: return locale.abbreviatedMonthNames[f.month - 1];
    case Field::Month2: return Printf("%02lld", f.month);
    case Field::Month: return Printf("%lld", f.month);
    case Field::Second2: return Printf("%02lld", f.second);
    case Field::Second: return Printf("%lld", f.second);
    case Field::Designator: return f.hour < 12 ? locale.amDesignator : locale.pmDesignator;
    case Field::DesignatorInitial: return FirstCharacter(f.hour < 12 ? locale.amDesignator : locale.pmDesignator);
    case Field::Year5: return Printf("%05lld", f.year);
    case Field::Year4: return Printf("%04lld", f.year);
    case Field::Year3: return Printf(f.year > 999 ? "%04lld" : "%03lld", f.year);
    case Field::Year2: return Printf("%02lld", f.year % 100);
    case Field::Year1: return Printf("%lld", f.year % 10);
    case Field::Offset3: return f.utc ? "+00:00" : OffsetText(LocalOffsetMinutes(), true);
    case Field::Offset2: return f.utc ? "+00" : OffsetText(LocalOffsetMinutes(), false);
    // This form has no plus sign or leading zero, and the division drops the minutes: 60 gives 1
    // and -210 gives -3.
    case Field::Offset1: return f.utc ? "0" : Printf("%lld", LocalOffsetMinutes() / 60);
    }
    return {};
}

// Marks the quoted bytes, finds the specifiers in a copy while masking them, then inserts the
// field texts and resolves the quotes. The texts go in only after the whole search, so letters of
// a month name are not read as specifiers.
std::string FormatCustom(const CalendarFields& f, std::string_view pattern, const DateTimeLocale& locale)
{
    std::string copy(pattern);
    // Which bytes lie inside quoted text (the quotes themselves included).
    std::vector<bool> quoted(copy.size(), false);
    // A quote without a partner protects all the text after it.
    bool inQuote = false;
    for (size_t i = 0; i < copy.size(); ++i) {
        if (copy[i] == '\'') {
            quoted[i] = true;
            inQuote = !inQuote;
        } else {
            quoted[i] = inQuote;
        }
    }

    struct Occurrence {
        size_t position;
        size_t length;
        Field field;
    };
    std::vector<Occurrence> found;
    for (const Specifier& s : kSpecifiers) {
        // Hits in quoted text are passed over by searching on from the next byte. Testing the
        // first byte is enough, since no specifier contains a quote. The break gives each table
        // entry at most one replacement.
        for (size_t p = copy.find(s.text); p != std::string::npos; p = copy.find(s.text, p + 1)) {
            if (quoted[p])
                continue;
            found.push_back({p, s.text.size(), s.field});
            // Asterisks keep the length, so recorded positions stay right, and they match no
            // specifier. In ddd MMM dd the first word is masked by the time dd is searched, so dd
            // is found at position 8.
            std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(p), s.text.size(), '*');
            break;
        }
    }
    // Sorted from last to first, so that a replacement of another length does not shift the
    // positions still to be used.
    std::sort(found.begin(), found.end(),
              [](const Occurrence& a, const Occurrence& b) { return a.position > b.position; });
    for (const Occurrence& o : found)
        copy.replace(o.position, o.length, FieldText(o.field, static_cast<int>(o.length), f, locale));

    std::string result;
    result.reserve(copy.size());
    // Quotes that enclose text are dropped, and a double quote stands for an apostrophe: 'o"clock'
    // comes out as o'clock.
    for (char c : copy) {
        if (c == '\'')
            continue;
        result += c == '"' ? '\'' : c;
    }
    return result;
}

std::string IsoText(const CalendarFields& f, bool withFraction)
{
    char buffer[48];
    if (withFraction)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d.%07u", f.year, f.month, f.day, f.hour,
                      f.minute, f.second, f.fraction);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour,
                      f.minute, f.second);
    return buffer;
}

// The fields' digits, each of the width, written in place: datasets made in
// thousands (a local query's answers) format their dates, and the general
// formatter's parsing of its pattern was the most of it. FALSE, writing
// nothing, when a field has more digits than its width or is negative.
bool WriteFixedDigits(char* out, std::initializer_list<std::pair<int, int>> fields)
{
    for (const auto& [value, width] : fields) {
        int limit = 1;
        for (int i = 0; i < width; ++i)
            limit *= 10;
        if (value < 0 || value >= limit)
            return false;
    }
    for (const auto& [value, width] : fields) {
        // Digits go in from the right: 7 with width 2 writes 7, then 0, giving 07. No NUL is
        // added, so the callers must end or measure the text themselves.
        int rest = value;
        for (int i = width - 1; i >= 0; --i, rest /= 10)
            out[i] = static_cast<char>('0' + rest % 10);
        out += width;
    }
    return true;
}

std::string DicomTimeText(const CalendarFields& f)
{
    char buffer[32];
    if (!WriteFixedDigits(buffer, {{f.hour, 2}, {f.minute, 2}, {f.second, 2}}))
        std::snprintf(buffer, sizeof buffer, "%02d%02d%02d", f.hour, f.minute, f.second);
    else
        buffer[6] = '\0';
    std::string text = buffer;
    // Ticks become microseconds and the last digit is dropped: 5000000 gives 500000 and prints as
    // .5, while 9 ticks give 0 and print no fraction.
    const uint32_t micro = f.fraction / 10;
    if (micro != 0) {
        // The buffer can be reused because text holds its own copy.
        std::snprintf(buffer, sizeof buffer, "%06u", micro);
        text += "." + StripTrailingZeros(buffer);
    }
    return text;
}

std::string DicomDateText(const CalendarFields& f)
{
    char buffer[16];
    if (WriteFixedDigits(buffer, {{f.year, 4}, {f.month, 2}, {f.day, 2}}))
        return std::string(buffer, 8);
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", f.year, f.month, f.day);
    return buffer;
}

// Replaces the ticks and keeps the other bits, so the value's UTC kind survives for specifiers
// that print an offset.
DateTime WithTicks(DateTime value, uint64_t ticks)
{
    return DateTime{(value.value & ~DateTime::TicksMask) | ticks};
}

// A locale pattern is always a custom pattern, even when it is one letter long.
std::string FormatLocalePattern(DateTime value, std::string_view pattern, const DateTimeLocale& locale)
{
    // Split again because the callers pass changed ticks.
    CalendarFields f;
    if (!SplitDateTime(value, f))
        return {};
    return FormatCustom(f, pattern, locale);
}

std::string FormatWithPattern(DateTime value, const CalendarFields& f, std::string_view pattern,
                              const DateTimeLocale& locale)
{
    // Only a pattern of exactly one character can be a short name. A letter without a case below,
    // such as H, reaches the default and is read as a custom specifier.
    if (pattern.size() != 1)
        return FormatCustom(f, pattern, locale);
    // Midnight of the same day, so a time specifier in a locale's date pattern prints zeros.
    const uint64_t dateTicks = value.Ticks() - TimeOfDayTicks(value);
    // 2000-01-01 carries the time of day for the time-only patterns.
    const uint64_t timeBase = static_cast<uint64_t>(DayNumber(2000, 1, 1)) * DateTime::TicksPerDay;
    switch (pattern[0]) {
    case 'd': return FormatLocalePattern(WithTicks(value, dateTicks), locale.shortDate, locale);
    case 'D': return FormatLocalePattern(WithTicks(value, dateTicks), locale.longDate, locale);
    case 'f': return FormatCustom(f, locale.longDateShortTime, locale);
    case 'F': return FormatCustom(f, locale.longDateLongTime, locale);
    case 'g': return FormatCustom(f, locale.shortDateShortTime, locale);
    case 'G': return FormatCustom(f, locale.shortDateLongTime, locale);
    case 't': return FormatLocalePattern(WithTicks(value, timeBase + TimeOfDayTicks(value)), locale.shortTime, locale);
    case 'T': return FormatLocalePattern(WithTicks(value, timeBase + TimeOfDayTicks(value)), locale.longTime, locale);
    case 's': return IsoText(f, false);
    case 'S': return IsoText(f, true);
    case 'o':
    case 'O': return IsoText(f, true) + (f.utc ? std::string("Z") : OffsetText(LocalOffsetMinutes(), true));
    // Midnight leaves the time out: 2024-03-05 00:00 gives 20240305, and 14:30 UTC on that day
    // gives 20240305143000+0000.
    case 'N': {
        std::string text = DicomDateText(f);
        if (TimeOfDayTicks(value) != 0)
            text += DicomTimeText(f);
        if (f.utc)
            text += "+0000";
        return text;
    }
    // The literal GMT is right only for UTC values; others take the C form, which names no zone.
    // Both use the EnUs names whatever locale was passed.
    case 'R':
        if (f.utc)
            return FormatCustom(f, "ddd, dd MMM yyyy HH:mm:ss 'GMT'", DateTimeLocale::EnUs());
        [[fallthrough]];
    case 'C': return FormatCustom(f, "ddd MMM dd HH:mm:ss yyyy", DateTimeLocale::EnUs());
    default: return FormatCustom(f, pattern, locale);
    }
}

}  // namespace

std::string FormatDateTime(DateTime value, std::optional<std::string_view> pattern, const DateTimeLocale& locale)
{
    CalendarFields f;
    if (!SplitDateTime(value, f))
        return {};
    // Midnight counts as a date without a time, so it gets the short date alone.
    if (!pattern || pattern->empty())
        return FormatWithPattern(value, f, TimeOfDayTicks(value) != 0 ? "g" : "d", locale);
    return FormatWithPattern(value, f, *pattern, locale);
}

std::string FormatDicomDate(DateTime value)
{
    CalendarFields f;
    return SplitDateTime(value, f) ? DicomDateText(f) : std::string();
}

std::string FormatDicomTime(DateTime value)
{
    CalendarFields f;
    return SplitDateTime(value, f) ? DicomTimeText(f) : std::string();
}

std::string FormatDicomDateTime(DateTime value)
{
    // N prints digits and fixed signs only, so the locale passed here has no effect on the text.
    return FormatDateTime(value, "N", DateTimeLocale::Default());
}

std::string FormatDateTimeNumbered(DateTime value, int number)
{
    const DateTimeLocale& locale = DateTimeLocale::Default();
    switch (number) {
    case 1: return FormatDateTime(value, "o", locale);
    case 2: return FormatDicomDate(value);
    case 3: return FormatDicomTime(value);
    case 4: return FormatDateTime(value, "N", locale);
    case 5: return FormatDateTime(value, "R", locale);
    case 6: return FormatDateTime(value, "MM d, yyyy", locale);
    case 7: return FormatDateTime(value, "MM/dd/yy", locale);
    case 8: return FormatDateTime(value, "d/M/yy", locale);
    case 9: return FormatDateTime(value, "yyyy-MM-dd", locale);
    case 10: return FormatDateTime(value, "d", locale);
    case 11: return FormatDateTime(value, "D", locale);
    case 12: return FormatDateTime(value, "t", locale);
    case 13: return FormatDateTime(value, "T", locale);
    case 14: return FormatDateTime(value, "g", locale);
    case 16: return FormatDateTime(value, "f", locale);
    case 17: return FormatDateTime(value, "F", locale);
    // Number 15 and numbers outside the list also end here, with the short date and long time.
    default: return FormatDateTime(value, "G", locale);
    }
}

}  // namespace Vu
