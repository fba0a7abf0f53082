#include "utility/date_time_text.h"

#include <langinfo.h>

#include <cmath>
#include <string>

#include "utility/locale_guard.h"
#include "utility/translator.h"

namespace {

const char* const kTimePatterns[] = {
    "%#I:%M:%S %p", "%I:%M:%S %p", "%#I:%M:%S%p", "%I:%M:%S%p", "%#H:%M:%S", "%H:%M:%S", "%H%M%S",
    "%#I:%M %p",    "%I:%M %p",    "%#I:%M%p",    "%I:%M%p",    "%#H:%M",    "%H:%M",    "%H%M",
};

const char* const kDatePatterns[] = {
    "%A, %B %d, %Y", "%B %d, %Y", "%#m/%#d/%y", "%#m/%#d/%Y", "%m/%d/%y", "%m/%d/%Y",
    "%Y%m%d",        "%d %B, %Y", "%A, %d %B, %Y", "%#d/%#m/%y", "%#d/%#m/%Y", "%d/%m/%y",
    "%d/%m/%Y",      "%Y/%m/%d",  "%Y/%#m/%#d",    "%y/%m/%d",   "%y/%#m/%#d",
};

constexpr const char* kLongDatePattern = "%#x";
constexpr const char* kInvalidDateTime = "Invalid DateTime";

// The locale's long date in glibc terms: weekday, then day, month name and
// year in the order of the locale's numeric date.
std::string LongDateFormat()
{
    const char* numeric = nl_langinfo_l(D_FMT, uselocale(static_cast<locale_t>(nullptr)));
    std::string order;
    char separator = 0;
    for (const char* p = numeric ? numeric : ""; *p; ++p) {
        if (*p != '%' || !p[1])
            continue;
        ++p;
        while (*p == '-' || *p == '_' || *p == '0' || *p == 'E' || *p == 'O')
            ++p;
        char field = 0;
        if (*p == 'd' || *p == 'e')
            field = 'd';
        else if (*p == 'm' || *p == 'b' || *p == 'B' || *p == 'h')
            field = 'm';
        else if (*p == 'y' || *p == 'Y')
            field = 'y';
        else if (*p == 'D')
            order = "mdy";
        else if (*p == 'F')
            order = "ymd";
        if (field && order.find(field) == std::string::npos) {
            order += field;
            if (order.size() == 1 && p[1] && p[1] != '%')
                separator = p[1];
        }
        if (!*p)
            break;
    }
    if (order.rfind("d", 0) == 0)
        return separator == '.' ? "%A, %-d. %B %Y" : "%A, %-d %B %Y";
    if (order.rfind("y", 0) == 0)
        return "%A, %Y %B %-d";
    return "%A, %B %-d, %Y";
}

// Turns the runtime's "#" flag into glibc's: "%#d" drops leading zeros
// ("%-d"), "%#x" is the long date, "#" before other conversions is ignored.
std::string ToGlibcPattern(const char* pattern)
{
    std::string out;
    for (const char* p = pattern; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        if (!p[1]) {
            out += "%%";
            break;
        }
        if (p[1] == '#' && p[2]) {
            const char conversion = p[2];
            p += 2;
            switch (conversion) {
            case 'x':
                out += LongDateFormat();
                break;
            case 'c':
                out += LongDateFormat() + " %X";
                break;
            case 'd': case 'H': case 'I': case 'j': case 'm': case 'M':
            case 'S': case 'U': case 'w': case 'W': case 'y': case 'Y':
                out += "%-";
                out += conversion;
                break;
            default:
                out += '%';
                out += conversion;
                break;
            }
            continue;
        }
        out += '%';
        out += p[1];
        ++p;
    }
    return out;
}

void ReplaceSeparator(CString& text, char from, char to)
{
    if (to && to != from)
        text.Replace(from, to);
}

int TimeStyleOf(int style)
{
    return style >= 0 && style < 14 ? style : 0;
}

BOOL LocalTimeOf(int64_t unixTime, std::tm& local)
{
    const std::time_t value = static_cast<std::time_t>(unixTime);
    return localtime_r(&value, &local) != nullptr;
}

CString FormatOleDate(const char* pattern, DATE date)
{
    OSPDateFields fields;
    if (!OSPOleDateToFields(date, fields))
        return kInvalidDateTime;
    return OSPFormatTm(pattern, OSPFieldsToTm(fields));
}

CString JoinDateTime(const CString& date, const CString& time)
{
    if (date.IsEmpty() || time.IsEmpty())
        return CString();
    CString joined;
    joined.Format("%s  %s", date.GetString(), time.GetString());
    return joined;
}

// Fields of a date, or all zero when it has none.
OSPDateFields FieldsOrZero(DATE date)
{
    OSPDateFields fields;
    if (!OSPOleDateToFields(date, fields))
        fields = OSPDateFields();
    return fields;
}

DATE Rebuild(const OSPDateFields& date, int hour, int minute, int second)
{
    DATE result = 0.0;
    if (!OSPOleDateFromFields(date.year, date.month, date.day, hour, minute, second, result))
        return 0.0;
    return result;
}

}  // namespace

const char* OSPGetTimeStylePattern(int style)
{
    return kTimePatterns[TimeStyleOf(style)];
}

const char* OSPGetDateStylePattern(int dateCode)
{
    if (dateCode < 0 || (dateCode & 0xFF) != 0 || (dateCode >> 8) > 0x10)
        return kLongDatePattern;
    return kDatePatterns[dateCode >> 8];
}

CString OSPFormatTm(const char* pattern, const std::tm& time)
{
    // A trailing marker keeps an empty result (such as an empty AM/PM text)
    // apart from a buffer that was too small.
    const std::string glibcPattern = ToGlibcPattern(pattern ? pattern : "") + "|";
    for (size_t size = 128; size <= 65536; size *= 4) {
        std::string buffer(size, '\0');
        const size_t length = strftime(buffer.data(), size, glibcPattern.c_str(), &time);
        if (length > 0)
            return CString(buffer.substr(0, length - 1).c_str());
    }
    return CString();
}

CString OSPFormatTime(int style, DATE date, char timeSeparator)
{
    COSPLocaleGuard guard(TRUE);
    CString text = FormatOleDate(OSPGetTimeStylePattern(style), date);
    ReplaceSeparator(text, ':', timeSeparator);
    return text;
}

CString OSPFormatDate(int dateCode, DATE date, char dateSeparator)
{
    COSPLocaleGuard guard(TRUE);
    CString text = FormatOleDate(OSPGetDateStylePattern(dateCode), date);
    ReplaceSeparator(text, '/', dateSeparator);
    return text;
}

CString OSPFormatDateTime(int combinedStyle, DATE date, char timeSeparator, char dateSeparator)
{
    return JoinDateTime(OSPFormatDate(combinedStyle & 0xFF00, date, dateSeparator),
                        OSPFormatTime(combinedStyle & 0xFF, date, timeSeparator));
}

CString OSPFormatUnixTime(int style, int64_t unixTime, char timeSeparator)
{
    std::tm local{};
    // An unconvertible time gives no text rather than an exception that no
    // caller catches.
    if (unixTime == 0 || !LocalTimeOf(unixTime, local))
        return CString();
    COSPLocaleGuard guard(TRUE);
    CString text = OSPFormatTm(OSPGetTimeStylePattern(style), local);
    ReplaceSeparator(text, ':', timeSeparator);
    return text;
}

CString OSPFormatUnixDate(int dateCode, int64_t unixTime, char dateSeparator)
{
    std::tm local{};
    if (unixTime == 0 || !LocalTimeOf(unixTime, local))
        return CString();
    COSPLocaleGuard guard(TRUE);
    CString text = OSPFormatTm(OSPGetDateStylePattern(dateCode), local);
    ReplaceSeparator(text, '/', dateSeparator);
    return text;
}

CString OSPFormatUnixDateTime(int combinedStyle, int64_t unixTime, char timeSeparator, char dateSeparator)
{
    return JoinDateTime(OSPFormatUnixDate(combinedStyle & 0xFF00, unixTime, dateSeparator),
                        OSPFormatUnixTime(combinedStyle & 0xFF, unixTime, timeSeparator));
}

int OSPChooseTimeStyle(const tagOSPTimeDateStyle& style)
{
    const BOOL zero = style.hourLeadingZero;
    if (style.hours24)
        return style.seconds ? (zero ? 5 : 4) : (zero ? 12 : 11);
    return style.seconds ? (zero ? 3 : 2) : (zero ? 10 : 9);
}

int OSPChooseShortDateStyle(const tagOSPTimeDateStyle& style)
{
    // Four-digit with zeros, four-digit without, two-digit with, two-digit without.
    static const int yearFirst[] = {0xD00, 0xE00, 0xF00, 0x1000};
    static const int dayFirst[] = {0xC00, 0xA00, 0xB00, 0x900};
    static const int monthFirst[] = {0x500, 0x300, 0x400, 0x200};
    const int pick = (style.fourDigitYear ? 0 : 2) + (style.leadingZeros ? 0 : 1);
    if (style.yearFirst)
        return yearFirst[pick];
    return style.dayFirst ? dayFirst[pick] : monthFirst[pick];
}

int OSPChooseLongDateStyle(const tagOSPTimeDateStyle& style)
{
    if (style.weekday)
        return style.dayFirst ? 0x800 : 0x000;
    return style.dayFirst ? 0x700 : 0x100;
}

CString OSPFormatUnixTimeStyled(int64_t unixTime, const tagOSPTimeDateStyle& style)
{
    return OSPFormatUnixTime(OSPChooseTimeStyle(style), unixTime, static_cast<char>(style.timeSeparator));
}

CString OSPFormatUnixLongDateStyled(int64_t unixTime, const tagOSPTimeDateStyle& style)
{
    return OSPFormatUnixDate(OSPChooseLongDateStyle(style), unixTime, static_cast<char>(style.dateSeparator));
}

CString OSPFormatUnixShortDateStyled(int64_t unixTime, const tagOSPTimeDateStyle& style)
{
    return OSPFormatUnixDate(OSPChooseShortDateStyle(style), unixTime, static_cast<char>(style.dateSeparator));
}

CString OSPGetMonthName(int monthIndex)
{
    static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
    if (monthIndex < 0 || monthIndex > 11)
        return OSPTranslate("<Unknown Month>");
    return OSPTranslate(names[monthIndex]);
}

DATE OSPMakeDate(UINT year, UINT month, UINT day)
{
    if (year < 100)
        year += year < 30 ? 2000 : 1900;
    if (year > 9999)
        return 0.0;
    if (month == 0)
        month = 1;
    else if (month > 12)
        month = 12;
    const UINT length = static_cast<UINT>(OSPDaysInMonth(static_cast<int>(month), static_cast<int>(year)));
    if (day == 0)
        day = 1;
    else if (day > length)
        day = length;
    DATE date = 0.0;
    if (!OSPOleDateFromFields(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day), 0, 0, 0, date))
        return 0.0;
    return date;
}

int OSPDaysInMonth(int month, int year)
{
    switch (month) {
    case 2:
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    case 4: case 6: case 9: case 11:
        return 30;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
        return 31;
    default:
        return 0;
    }
}

DATE OSPDateOnly(DATE date)
{
    OSPDateFields fields;
    if (date == 0.0 || !OSPOleDateToFields(date, fields))
        return 0.0;
    return Rebuild(fields, 0, 0, 0);
}

DATE OSPEndOfDay(DATE date)
{
    OSPDateFields fields;
    if (date == 0.0 || !OSPOleDateToFields(date, fields))
        return 0.0;
    return Rebuild(fields, 23, 59, 59);
}

void OSPTruncateToDate(COSPOleDateTime* date)
{
    if (!date)
        return;
    date->m_dt = OSPDateOnly(date->m_dt);
    date->m_status = COSPOleDateTime::valid;
}

void OSPExtendToEndOfDay(COSPOleDateTime* date)
{
    if (!date)
        return;
    date->m_dt = OSPEndOfDay(date->m_dt);
    date->m_status = COSPOleDateTime::valid;
}

DATE OSPCombineDateTime(DATE datePart, DATE timePart)
{
    OSPDateFields day, time;
    if (datePart == 0.0 || !OSPOleDateToFields(datePart, day) || !OSPOleDateToFields(timePart, time))
        return 0.0;
    return Rebuild(day, time.hour, time.minute, time.second);
}

BOOL OSPHasTimeOfDay(DATE date)
{
    OSPDateFields fields;
    if (!OSPOleDateToFields(date, fields))
        return TRUE;
    return fields.hour != 0 || fields.minute != 0 || fields.second != 0;
}

int OSPGetYear(DATE date)
{
    OSPDateFields fields;
    return OSPOleDateToFields(date, fields) ? fields.year : -1;
}

int OSPGetMonthIndex(DATE date)
{
    OSPDateFields fields;
    return OSPOleDateToFields(date, fields) ? fields.month - 1 : -2;
}

int OSPGetDayIndex(DATE date)
{
    OSPDateFields fields;
    return OSPOleDateToFields(date, fields) ? fields.day - 1 : -2;
}

BOOL OSPSameDate(DATE a, DATE b, BOOL partial)
{
    const DATE dayA = OSPDateOnly(a);
    const DATE dayB = OSPDateOnly(b);
    if (OSPCompareOleDates(dayA, dayB) == 0)
        return TRUE;
    if (!partial)
        return FALSE;
    // A value without calendar fields leaves its fields at 0, which match anything.
    const OSPDateFields fieldsA = FieldsOrZero(a);
    const OSPDateFields fieldsB = FieldsOrZero(b);
    const int pairs[3][2] = {{fieldsA.year, fieldsB.year}, {fieldsA.month, fieldsB.month}, {fieldsA.day, fieldsB.day}};
    for (const auto& pair : pairs)
        if (pair[0] != pair[1] && pair[0] != 0 && pair[1] != 0)
            return FALSE;
    return TRUE;
}

BOOL OSPSameTime(DATE a, DATE b, BOOL seconds)
{
    OSPDateFields fieldsA, fieldsB;
    if (!OSPOleDateToFields(a, fieldsA) || !OSPOleDateToFields(b, fieldsB))
        return FALSE;
    // Both times of day placed on day 0.
    const double timeA = (fieldsA.hour * 3600 + fieldsA.minute * 60 + (seconds ? fieldsA.second : 0)) / 86400.0;
    const double timeB = (fieldsB.hour * 3600 + fieldsB.minute * 60 + (seconds ? fieldsB.second : 0)) / 86400.0;
    return OSPCompareOleDates(timeA, timeB) == 0;
}

BOOL OSPSameDateTime(DATE a, DATE b, BOOL seconds, BOOL partial)
{
    return OSPSameDate(a, b, partial) && OSPSameTime(a, b, seconds);
}

BOOL OSPDateInRange(DATE date, DATE from, DATE to)
{
    const DATE day = OSPDateOnly(date);
    const DATE first = OSPDateOnly(from);
    const DATE last = OSPDateOnly(to);
    if (first != 0.0 && OSPCompareOleDates(day, first) < 0)
        return FALSE;
    if (last != 0.0 && OSPCompareOleDates(day, last) > 0)
        return FALSE;
    return TRUE;
}

BOOL OSPDateDifference(DATE a, DATE b, int& years, int& months, int& days)
{
    years = months = days = 0;
    if (a == 0.0 || b == 0.0)
        return FALSE;
    const bool aFirst = OSPOleDateContinuous(a) <= OSPOleDateContinuous(b);
    OSPDateFields earlier, later;
    if (!OSPOleDateToFields(aFirst ? a : b, earlier) || !OSPOleDateToFields(aFirst ? b : a, later))
        return FALSE;
    int borrowedMonth = 0;
    if (later.day < earlier.day) {
        days = OSPDaysInMonth(earlier.month, earlier.year) + later.day - earlier.day;
        borrowedMonth = 1;
    } else {
        days = later.day - earlier.day;
    }
    int borrowedYear = 0;
    if (later.month < earlier.month + borrowedMonth) {
        months = later.month - borrowedMonth - earlier.month + 12;
        borrowedYear = 1;
    } else {
        months = later.month - borrowedMonth - earlier.month;
    }
    years = later.year - borrowedYear - earlier.year;
    return TRUE;
}

double OSPYearsBetween(DATE a, DATE b)
{
    int years = 0, months = 0, days = 0;
    if (!OSPDateDifference(a, b, years, months, days))
        return 0.0;
    return months / 12.0 + years + days / 365.0;
}

double OSPDaysBetween(DATE a, DATE b)
{
    const double continuousA = OSPOleDateContinuous(a);
    const double continuousB = OSPOleDateContinuous(b);
    const double span = std::max(continuousA, continuousB) - std::min(continuousA, continuousB) + kOSPHalfSecond;
    const double wholeDays = std::trunc(span);
    const double hours = std::fmod(std::trunc(span * 24.0), 24.0);
    const double minutes = std::fmod(std::trunc(span * 1440.0), 60.0);
    const double seconds = std::fmod(std::trunc(span * 86400.0), 60.0);
    return wholeDays + (hours * 3600.0 + minutes * 60.0 + seconds) / 86400.0;
}

int OSPAgeInYears(DATE date)
{
    if (date == 0.0)
        return 0;
    return static_cast<int>(std::trunc(OSPYearsBetween(date, OSPOleDateNow())));
}

double OSPAgeInYearsExact(DATE date)
{
    if (date == 0.0)
        return 0.0;
    return OSPYearsBetween(date, OSPOleDateNow());
}

BOOL OSPIsToday(DATE date)
{
    return OSPCompareOleDates(OSPDateOnly(date), OSPDateOnly(OSPOleDateNow())) == 0;
}
