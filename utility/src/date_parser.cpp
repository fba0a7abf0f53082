#include "utility/date_parser.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <utility>

#include "utility/date_time_text.h"
#include "utility/string_functions.h"
#include "utility/wildcard_match.h"

namespace {

#define NUMERIC_TRIPLE "~d+[/-.]~d+[/-.]~d+"

// Where a format takes its fields from. Element numbers count literal
// elements; -1 means the format does not set that field.
enum class FollowUp { AmPmDate, Date, DateCheckOnly, Time, AmPmTime };
enum class Form { Pattern, EightDigits, SixDigits };

struct FormatRule {
    Form form;
    const char* pattern;
    int year, month, day, hour, minute, second;
    bool monthByName;
    int amPm;
    int fourCharElement;  // element that must have four characters, -1 none
    FollowUp followUp;
};

constexpr int N = -1;

const FormatRule kRules[COSPTimeDateStringParse::kFormatCount] = {
    /* 1 */ {Form::Pattern, "~c+, ~c+ ~d+, ~d+ ~d+:~d+~c+", 6, 2, 4, 8, 10, N, true, 11, N, FollowUp::AmPmDate},
    /* 2 */ {Form::Pattern, "~c+, ~c+ ~d+, ~d+ ~d+:~d+", 6, 2, 4, 8, 10, N, true, N, N, FollowUp::Date},
    /* 3 */ {Form::Pattern, "~c+ ~d+, ~d+ ~d+:~d+~c+", 4, 0, 2, 6, 8, N, true, 9, N, FollowUp::AmPmDate},
    /* 4 */ {Form::Pattern, "~c+ ~d+, ~d+ ~d+:~d+", 4, 0, 2, 6, 8, N, true, N, N, FollowUp::Date},
    /* 5 */ {Form::Pattern, NUMERIC_TRIPLE " ~d+:~d+~c+", 4, 0, 2, 6, 8, N, false, 9, N, FollowUp::AmPmDate},
    /* 6 */ {Form::Pattern, NUMERIC_TRIPLE " ~d+:~d+", 4, 0, 2, 6, 8, N, false, N, N, FollowUp::Date},
    /* 7 */ {Form::Pattern, "~c+ ~d+, ~d+", 4, 0, 2, N, N, N, true, N, N, FollowUp::Date},
    /* 8 */ {Form::Pattern, NUMERIC_TRIPLE, 4, 0, 2, N, N, N, false, N, N, FollowUp::Date},
    /* 9 */ {Form::Pattern, NUMERIC_TRIPLE, 4, 0, 2, N, N, N, false, N, N, FollowUp::Date},
    /* 10 */ {Form::Pattern, "~d+:~d+~c+", N, N, N, 0, 2, N, false, 3, N, FollowUp::AmPmTime},
    /* 11 */ {Form::Pattern, "~d+:~d+", N, N, N, 0, 2, N, false, N, N, FollowUp::Time},
    /* 12 */ {Form::EightDigits, nullptr, 0, 4, 6, N, N, N, false, N, N, FollowUp::Date},
    /* 13 */ {Form::SixDigits, nullptr, 0, 2, 4, N, N, N, false, N, N, FollowUp::Date},
    /* 14 */ {Form::SixDigits, nullptr, N, N, N, 0, 2, 4, false, N, N, FollowUp::Time},
    /* 15 */ {Form::Pattern, NUMERIC_TRIPLE, 4, 0, 2, N, N, N, false, N, 4, FollowUp::Date},
    /* 16 */ {Form::Pattern, NUMERIC_TRIPLE, 4, 0, 2, N, N, N, false, N, 4, FollowUp::Date},
    /* 17 */ {Form::Pattern, NUMERIC_TRIPLE, 0, 2, 4, N, N, N, false, N, 0, FollowUp::DateCheckOnly},
    /* 18 */ {Form::Pattern, NUMERIC_TRIPLE, 0, 2, 4, N, N, N, false, N, 0, FollowUp::DateCheckOnly},
    /* 19 */ {Form::Pattern, "~c+ ~d+ ~d+", 4, 0, 2, N, N, N, true, N, N, FollowUp::Date},
    /* 20 */ {Form::Pattern, "~d+ ~c+ ~d+", 4, 2, 0, N, N, N, true, N, N, FollowUp::Date},
    /* 21 */ {Form::Pattern, "~d+~c+~d+", 0, 1, 2, N, N, N, true, N, N, FollowUp::Date},
    /* 22 */ {Form::Pattern, "~d+[/-.]~c+[/-.]~d+", 0, 2, 4, N, N, N, true, N, N, FollowUp::Date},
    /* 23 */ {Form::Pattern, "~d+[/-.]~c+[/-.]~d+", 0, 2, 4, N, N, N, true, N, N, FollowUp::Date},
    /* 24 */ {Form::Pattern, "~c+, ~c+ ~d+, ~d+", 6, 2, 4, N, N, N, true, N, N, FollowUp::Date},
    /* 25 */ {Form::Pattern, NUMERIC_TRIPLE, 4, 2, 0, N, N, N, false, N, N, FollowUp::Date},
    /* 26 */ {Form::Pattern, NUMERIC_TRIPLE, 4, 2, 0, N, N, N, false, N, N, FollowUp::Date},
    /* 27 */ {Form::Pattern, NUMERIC_TRIPLE, 4, 2, 0, N, N, N, false, N, 4, FollowUp::Date},
    /* 28 */ {Form::Pattern, NUMERIC_TRIPLE, 4, 2, 0, N, N, N, false, N, 4, FollowUp::Date},
    /* 29 */ {Form::Pattern, "~c+, ~c+ ~d+, ~d+ ~d+:~d+ ~c+", 6, 2, 4, 8, 10, N, true, 12, N, FollowUp::AmPmDate},
    /* 30 */ {Form::Pattern, "~c+ ~d+, ~d+ ~d+:~d+ ~c+", 4, 0, 2, 6, 8, N, true, 10, N, FollowUp::AmPmDate},
    /* 31 */ {Form::Pattern, NUMERIC_TRIPLE " ~d+:~d+ ~c+", 4, 0, 2, 6, 8, N, false, 10, N, FollowUp::AmPmDate},
    /* 32 */ {Form::Pattern, "~d+:~d+ ~c+", N, N, N, 0, 2, N, false, 4, N, FollowUp::AmPmTime},
    /* 33 */ {Form::EightDigits, nullptr, 4, 2, 0, N, N, N, false, N, N, FollowUp::Date},
    /* 34 */ {Form::SixDigits, nullptr, 4, 2, 0, N, N, N, false, N, N, FollowUp::Date},
    /* 35 */ {Form::EightDigits, nullptr, 4, 0, 2, N, N, N, false, N, N, FollowUp::Date},
    /* 36 */ {Form::Pattern, NUMERIC_TRIPLE, 0, 2, 4, N, N, N, false, N, 4, FollowUp::Date},
    /* 37 */ {Form::Pattern, NUMERIC_TRIPLE " ~d+:~d+:~d+", 0, 2, 4, 6, 8, 10, false, N, 0, FollowUp::Date},
};

// Leading decimal digits as a number, 0 when there are none; values too
// large for 32 bits saturate instead of wrapping.
uint32_t ReadNumber(const CString& text)
{
    errno = 0;
    const unsigned long long value = std::strtoull(text.GetString(), nullptr, 10);
    if (errno == ERANGE || value > 0xFFFFFFFFull)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

bool AllDigits(const char* text, size_t length)
{
    return std::strlen(text) == length && OSPIsAllDigits(text);
}

uint32_t CurrentYear()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local))
        return 2000;
    return static_cast<uint32_t>(local.tm_year + 1900);
}

// Two digits of a year whose century is chosen by the current year: not
// later than this year's two digits means this century.
uint32_t CenturyByCurrentYear(uint32_t twoDigits)
{
    const uint32_t current = CurrentYear() % 100;
    return twoDigits > current ? 1900 + twoDigits : 2000 + twoDigits;
}

// The pieces of a digit form: the text cut in pairs (a year of four at the
// rule's position in an eight-digit form).
CString DigitPiece(const char* text, int start, int length)
{
    return CString(std::string(text + start, static_cast<size_t>(length)).c_str());
}

}  // namespace

void COSPTimeDateStringParse::Reset()
{
    m_year = m_month = m_day = m_hour = m_minute = m_second = m_format = 0;
}

void COSPTimeDateStringParse::ApplyAmPm(const char* text)
{
    const bool pm = text && (text[0] == 'P' || text[0] == 'p');
    if (pm) {
        if (m_hour != 12)
            m_hour += 12;
    } else if (m_hour == 12) {
        m_hour = 0;
    }
}

void COSPTimeDateStringParse::Normalize(int format)
{
    if (format == 8 || format == 9) {
        if (m_month >= 32) {
            const uint32_t oldYear = m_year;
            m_year = m_month;
            m_month = m_day;
            m_day = oldYear;
        } else if (m_month > 12) {
            std::swap(m_month, m_day);
        }
    } else if ((format == 15 || format == 16) && m_month > 12) {
        std::swap(m_month, m_day);
    }
    if (m_year < 100)
        m_year += m_year > 29 ? 1900 : 2000;
}

BOOL COSPTimeDateStringParse::IsDateValid() const
{
    return m_day >= 1 && m_day <= 31 && m_month >= 1 && m_month <= 12;
}

BOOL COSPTimeDateStringParse::IsTimeValid() const
{
    return m_hour < 24 && m_minute < 60 && m_second < 60;
}

BOOL COSPTimeDateStringParse::ParseFormat(int format, const char* text)
{
    if (format < 1 || format > kFormatCount || !text)
        return FALSE;
    const FormatRule& rule = kRules[format - 1];

    CString amPm;
    if (rule.form == Form::Pattern) {
        COSPWildcardMatch match(rule.pattern, TRUE);
        match.SetRecordMatches(TRUE);
        if (!match.Match(text))
            return FALSE;
        auto element = [&match](int index) { return match.GetMatchedText(index, TRUE); };
        auto number = [&element](int index) { return ReadNumber(element(index)); };
        auto fourChars = [&element](int index) { return element(index).GetLength() == 4; };
        // A four-character condition on the year is tested before anything is
        // written; one on another element when its field's turn comes.
        if (rule.fourCharElement >= 0 && rule.fourCharElement == rule.year && !fourChars(rule.year))
            return FALSE;
        if (rule.year >= 0)
            m_year = number(rule.year);
        if (rule.month >= 0)
            m_month = rule.monthByName ? static_cast<uint32_t>(OSPMonthFromAbbreviation(element(rule.month)))
                                       : number(rule.month);
        if (rule.fourCharElement >= 0 && rule.fourCharElement != rule.year && !fourChars(rule.fourCharElement))
            return FALSE;
        if (rule.day >= 0)
            m_day = number(rule.day);
        if (rule.hour >= 0)
            m_hour = number(rule.hour);
        if (rule.minute >= 0)
            m_minute = number(rule.minute);
        if (rule.second >= 0)
            m_second = number(rule.second);
        if (rule.amPm >= 0)
            amPm = element(rule.amPm);
    } else {
        const size_t length = rule.form == Form::EightDigits ? 8 : 6;
        if (!AllDigits(text, length))
            return FALSE;
        if (rule.year >= 0) {
            // Eight-digit forms carry four year digits, six-digit forms two.
            const int yearLength = length == 8 ? 4 : 2;
            const uint32_t year = ReadNumber(DigitPiece(text, rule.year, yearLength));
            m_year = length == 8 ? year : CenturyByCurrentYear(year);
            m_month = ReadNumber(DigitPiece(text, rule.month, 2));
            m_day = ReadNumber(DigitPiece(text, rule.day, 2));
        } else {
            m_hour = ReadNumber(DigitPiece(text, rule.hour, 2));
            m_minute = ReadNumber(DigitPiece(text, rule.minute, 2));
            m_second = ReadNumber(DigitPiece(text, rule.second, 2));
        }
    }

    switch (rule.followUp) {
    case FollowUp::AmPmDate:
        ApplyAmPm(amPm);
        Normalize(format);
        return IsDateValid();
    case FollowUp::Date:
        Normalize(format);
        return IsDateValid();
    case FollowUp::DateCheckOnly:
        return IsDateValid();
    case FollowUp::Time:
        return IsTimeValid();
    case FollowUp::AmPmTime:
        ApplyAmPm(amPm);
        return IsTimeValid();
    }
    return FALSE;
}

BOOL COSPTimeDateStringParse::ParseAny(const char* text, BOOL extended)
{
    static const int general[] = {15, 16, 17, 18, 1, 29, 2, 3, 30, 4, 24, 5, 31, 6,
                                  7,  19, 20, 8, 9, 10, 32, 11, 12, 21, 22, 23, 37};
    static const int rare[] = {13, 14, 33, 34, 35, 36};
    for (int format : general)
        if (ParseFormat(format, text)) {
            m_format = static_cast<uint32_t>(format);
            return TRUE;
        }
    if (extended)
        for (int format : rare)
            if (ParseFormat(format, text)) {
                m_format = static_cast<uint32_t>(format);
                return TRUE;
            }
    return FALSE;
}

BOOL COSPTimeDateStringParse::Parse(const char* text, BOOL dayFirst)
{
    static const int common[] = {1, 29, 2, 3, 30, 4, 24, 7, 17, 18};
    static const int dayFirstForms[] = {25, 26, 27, 28, 33, 34};
    static const int monthFirstForms[] = {8, 9, 15, 16};
    m_format = 0;
    for (int format : common)
        if (ParseFormat(format, text)) {
            m_format = static_cast<uint32_t>(format);
            return TRUE;
        }
    const std::span<const int> orderForms = dayFirst ? std::span<const int>(dayFirstForms)
                                                     : std::span<const int>(monthFirstForms);
    for (int format : orderForms)
        if (ParseFormat(format, text)) {
            m_format = static_cast<uint32_t>(format);
            return TRUE;
        }
    return ParseAny(text, TRUE);
}

DATE COSPTimeDateStringParse::GetDate() const
{
    if (m_year == 0 || m_year > 9999 || m_month > 12 || m_day > 31)
        return 0.0;
    DATE date = 0.0;
    if (!OSPOleDateFromFields(static_cast<int>(m_year), static_cast<int>(m_month), static_cast<int>(m_day), 0, 0, 0,
                              date))
        return 0.0;
    return date;
}

int OSPMonthFromAbbreviation(const char* text)
{
    static const char* const months[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                         "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    if (!text || std::strlen(text) < 3)
        return 0;
    for (int i = 0; i < 12; ++i)
        if (strncasecmp(text, months[i], 3) == 0)
            return i + 1;
    return 0;
}

DATE OSPParseNumericDate(const char* text)
{
    if (!text)
        return 0.0;
    COSPWildcardMatch match("~d+[/-. ]~d+[/-. ]~d+", TRUE);
    match.SetRecordMatches(TRUE);
    if (!match.Match(text))
        return 0.0;
    return OSPMakeDate(ReadNumber(match.GetMatchedText(0, TRUE)), ReadNumber(match.GetMatchedText(2, TRUE)),
                       ReadNumber(match.GetMatchedText(4, TRUE)));
}
