// Dates and times that arrive as text: 37 numbered forms (month names or
// numbers, "/", "-" or "." between numbers, AM/PM, month-, day- or
// year-first, run-together digits), each a wildcard pattern plus a rule that
// says which matched piece is which field.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/ole_date.h"

class COSPTimeDateStringParse {
public:
    static constexpr int kFormatCount = 37;

    COSPTimeDateStringParse() = default;
    virtual ~COSPTimeDateStringParse() = default;

    void Reset();

    // Tries exactly one format; fields it writes stay even when the text
    // then fails validation. Does not set m_format.
    BOOL ParseFormat(int format, const char* text);
    // Tries the formats in their general order (and, extended, the digit and
    // rare forms after them); stores the format that succeeded.
    BOOL ParseAny(const char* text, BOOL extended);
    // The order for callers that know whether numbers are written day first.
    BOOL Parse(const char* text, BOOL dayFirst);

    // The date of year, month and day at 00:00; 0 when there is no year or
    // the fields make no calendar date (such as 30 February).
    DATE GetDate() const;

    // Follow-ups of the formats.
    void ApplyAmPm(const char* text);
    void Normalize(int format);
    BOOL IsDateValid() const;
    BOOL IsTimeValid() const;

    uint32_t m_year = 0;
    uint32_t m_month = 0;
    uint32_t m_day = 0;
    uint32_t m_hour = 0;
    uint32_t m_minute = 0;
    uint32_t m_second = 0;
    uint32_t m_format = 0;
};

// 1-12 for a text whose first three letters name a month (any case), else 0.
int OSPMonthFromAbbreviation(const char* text);

// Three numbers separated by "/", "-", "." or a space, as year, month and
// day with the two-digit-year rule and clamping; 0 when the text differs.
DATE OSPParseNumericDate(const char* text);
