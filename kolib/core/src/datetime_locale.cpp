#include "datetime_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <cstring>

namespace Vu {
namespace {

// Letters of a literal run must be quoted so that they are not read as fields.
void AppendLiteral(std::string& out, const std::string& literal)
{
    if (literal.empty())
        return;
    bool hasLetter = false;
    for (char c : literal)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            hasLetter = true;
    if (hasLetter)
        out += "'" + literal + "'";
    else
        out += literal;
}

// The strftime time format without its seconds (and the separator before them).
std::string WithoutSeconds(const std::string& format)
{
    std::string out = format;
    const auto pos = out.find("%S");
    if (pos == std::string::npos)
        return out;
    size_t from = pos;
    if (from > 0 && (out[from - 1] == ':' || out[from - 1] == '.'))
        --from;
    out.erase(from, pos + 2 - from);
    return out;
}

std::string ExpandTimeShortcuts(const std::string& format, const std::string& ampmFormat)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            const char c = format[i + 1];
            if (c == 'T') { out += "%H:%M:%S"; ++i; continue; }
            if (c == 'R') { out += "%H:%M"; ++i; continue; }
            if (c == 'r') { out += ampmFormat; ++i; continue; }
            if (c == 'D') { out += "%m/%d/%y"; ++i; continue; }
            if (c == 'F') { out += "%Y-%m-%d"; ++i; continue; }
            out += format[i];
            out += c;
            ++i;
            continue;
        }
        out += format[i];
    }
    return out;
}

// Order of day, month and year in a strftime date format: "dmy", "mdy" or "ymd".
std::string FieldOrder(const std::string& format)
{
    std::string order;
    for (size_t i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        size_t j = i + 1;
        while (j < format.size() && (format[j] == '-' || format[j] == '_' || format[j] == '0' || format[j] == 'E' ||
                                     format[j] == 'O'))
            ++j;
        if (j >= format.size())
            break;
        const char c = format[j];
        if ((c == 'd' || c == 'e') && order.find('d') == std::string::npos)
            order += 'd';
        else if ((c == 'm' || c == 'b' || c == 'B' || c == 'h') && order.find('m') == std::string::npos)
            order += 'm';
        else if ((c == 'y' || c == 'Y') && order.find('y') == std::string::npos)
            order += 'y';
        i = j;
    }
    return order;
}

const char* LangInfo(nl_item item, locale_t locale)
{
    const char* text = nl_langinfo_l(item, locale);
    return text ? text : "";
}

}  // namespace

std::string PatternFromStrftime(const std::string& input, const std::string& ampmFormat)
{
    const std::string format = ExpandTimeShortcuts(input, ampmFormat);
    std::string out;
    std::string literal;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            literal += format[i];
            continue;
        }
        size_t j = i + 1;
        bool unpadded = false;
        while (j < format.size() && (format[j] == '-' || format[j] == '_' || format[j] == '0' || format[j] == 'E' ||
                                     format[j] == 'O')) {
            if (format[j] == '-')
                unpadded = true;
            ++j;
        }
        if (j >= format.size())
            break;
        const char c = format[j];
        i = j;
        const char* field = nullptr;
        switch (c) {
        case 'd': field = unpadded ? "d" : "dd"; break;
        case 'e': field = "d"; break;
        case 'm': field = unpadded ? "M" : "MM"; break;
        case 'y': field = "yy"; break;
        case 'Y': field = "yyyy"; break;
        case 'H': field = unpadded ? "H" : "HH"; break;
        case 'k': field = "H"; break;
        case 'I': field = unpadded ? "h" : "hh"; break;
        case 'l': field = "h"; break;
        case 'M': field = unpadded ? "m" : "mm"; break;
        case 'S': field = unpadded ? "s" : "ss"; break;
        case 'p': case 'P': field = "tt"; break;
        case 'b': case 'h': field = "MMM"; break;
        case 'B': field = "MMMM"; break;
        case 'a': field = "ddd"; break;
        case 'A': field = "dddd"; break;
        case 'z': field = "zzz"; break;
        case 'n': case 't': literal += ' '; break;
        case '%': literal += '%'; break;
        default: break;  // no counterpart (time zone names, week numbers): dropped
        }
        if (field) {
            AppendLiteral(out, literal);
            literal.clear();
            out += field;
        }
    }
    AppendLiteral(out, literal);
    // A field dropped at either end can leave blanks behind.
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    while (!out.empty() && out.front() == ' ')
        out.erase(out.begin());
    return out;
}

void DateTimeLocale::ComposePatterns()
{
    shortDateShortTime = shortDate + " " + shortTime;
    shortDateLongTime = shortDate + " " + longTime;
    longDateLongTime = longDate + " " + longTime;
    longDateShortTime = longDate + " " + shortTime;
}

DateTimeLocale DateTimeLocale::EnUs()
{
    DateTimeLocale r;
    r.name = "en-US";
    r.shortTime = "h:mm tt";
    r.longTime = "h:mm:ss tt";
    r.shortDate = "M/d/yyyy";
    r.longDate = "dddd, MMMM d, yyyy";
    r.monthNames = {"January", "February", "March",     "April",   "May",      "June",
                    "July",    "August",   "September", "October", "November", "December"};
    r.abbreviatedMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    r.dayNames = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    r.abbreviatedDayNames = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    r.era = "A.D.";
    r.amDesignator = "AM";
    r.pmDesignator = "PM";
    r.ComposePatterns();
    return r;
}

DateTimeLocale DateTimeLocale::FromPosixLocale(const char* localeName)
{
    locale_t locale = newlocale(LC_TIME_MASK, localeName ? localeName : "", static_cast<locale_t>(nullptr));
    std::string resolved = localeName && *localeName ? localeName : "";
    if (resolved.empty()) {
        for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value && *value) {
                resolved = value;
                break;
            }
        }
    }
    const bool english = resolved.empty() || resolved == "C" || resolved == "POSIX" || resolved.rfind("C.", 0) == 0 ||
                         resolved.rfind("en_US", 0) == 0;
    if (!locale || english) {
        if (locale)
            freelocale(locale);
        DateTimeLocale r = EnUs();
        r.name = localeName && *localeName ? localeName : "";
        return r;
    }

    PosixTexts texts;
    texts.dateFormat = LangInfo(D_FMT, locale);
    texts.timeFormat = LangInfo(T_FMT, locale);
    texts.ampmFormat = LangInfo(T_FMT_AMPM, locale);
    for (int i = 0; i < 12; ++i) {
        texts.months[i] = LangInfo(static_cast<nl_item>(MON_1 + i), locale);
        texts.abbreviatedMonths[i] = LangInfo(static_cast<nl_item>(ABMON_1 + i), locale);
    }
    for (int i = 0; i < 7; ++i) {
        texts.days[i] = LangInfo(static_cast<nl_item>(DAY_1 + i), locale);
        texts.abbreviatedDays[i] = LangInfo(static_cast<nl_item>(ABDAY_1 + i), locale);
    }
    texts.am = LangInfo(AM_STR, locale);
    texts.pm = LangInfo(PM_STR, locale);
    freelocale(locale);
    return FromPosixTexts(localeName ? localeName : "", texts);
}

DateTimeLocale DateTimeLocale::FromPosixTexts(const std::string& name, const PosixTexts& texts)
{
    DateTimeLocale r;
    r.name = name;
    const std::string ampm = texts.ampmFormat.empty() ? std::string("%I:%M:%S %p") : texts.ampmFormat;
    r.shortDate = PatternFromStrftime(texts.dateFormat, ampm);
    r.longTime = PatternFromStrftime(texts.timeFormat, ampm);
    r.shortTime = PatternFromStrftime(WithoutSeconds(ExpandTimeShortcuts(texts.timeFormat, ampm)), ampm);
    const std::string order = FieldOrder(texts.dateFormat);
    if (order == "mdy")
        r.longDate = "dddd, MMMM d, yyyy";
    else if (order == "ymd")
        r.longDate = "yyyy MMMM d, dddd";
    else
        r.longDate = "dddd d MMMM yyyy";
    r.monthNames = texts.months;
    r.abbreviatedMonthNames = texts.abbreviatedMonths;
    for (int i = 0; i < 7; ++i) {
        // POSIX counts from Sunday; the record from Monday.
        r.dayNames[i] = texts.days[(i + 1) % 7];
        r.abbreviatedDayNames[i] = texts.abbreviatedDays[(i + 1) % 7];
    }
    r.amDesignator = texts.am;
    r.pmDesignator = texts.pm;
    r.ComposePatterns();
    return r;
}

const DateTimeLocale& DateTimeLocale::Default()
{
    static const DateTimeLocale record = FromPosixLocale("");
    return record;
}

}  // namespace Vu
