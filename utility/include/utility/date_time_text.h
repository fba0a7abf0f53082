// Times and dates as display text in the user's locale, and the calendar
// helpers every subsystem uses on OLE dates. Two families of formatters: one
// takes an OLE date, the other a Unix time (seconds since 1970 UTC, shown in
// local time). Date 0 and Unix time 0 mean "none".
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/ole_date.h"

// Display preferences from which the styled formatters pick a style.
struct tagOSPTimeDateStyle {
    BOOL dayFirst = FALSE;
    BOOL fourDigitYear = FALSE;
    BOOL leadingZeros = FALSE;
    int32_t dateSeparator = 0;  // replaces "/"; 0 keeps it
    BOOL hours24 = FALSE;
    BOOL hourLeadingZero = FALSE;
    BOOL seconds = FALSE;
    int32_t timeSeparator = 0;  // replaces ":"; 0 keeps it
    BOOL weekday = FALSE;
    BOOL yearFirst = FALSE;
};
static_assert(sizeof(tagOSPTimeDateStyle) == 40, "ten 32-bit slots");

// Time styles are 0-13 (others format as 0); date style codes are multiples
// of 256 from 0 to 0x1000 (others format with "%#x"). Patterns of the styles: strftime with "#" removing leading zeros and
// "%#x" the locale's long date.
const char* OSPGetTimeStylePattern(int style);
const char* OSPGetDateStylePattern(int dateCode);

// Formats a broken-down time with a pattern of the styles above in the
// calling thread's current locale.
CString OSPFormatTm(const char* pattern, const std::tm& time);

CString OSPFormatTime(int style, DATE date, char timeSeparator = 0);
CString OSPFormatDate(int dateCode, DATE date, char dateSeparator = 0);
CString OSPFormatDateTime(int combinedStyle, DATE date, char timeSeparator = 0, char dateSeparator = 0);

CString OSPFormatUnixTime(int style, int64_t unixTime, char timeSeparator = 0);
CString OSPFormatUnixDate(int dateCode, int64_t unixTime, char dateSeparator = 0);
CString OSPFormatUnixDateTime(int combinedStyle, int64_t unixTime, char timeSeparator = 0, char dateSeparator = 0);

// The style the preferences choose.
int OSPChooseTimeStyle(const tagOSPTimeDateStyle& style);
int OSPChooseShortDateStyle(const tagOSPTimeDateStyle& style);
int OSPChooseLongDateStyle(const tagOSPTimeDateStyle& style);

CString OSPFormatUnixTimeStyled(int64_t unixTime, const tagOSPTimeDateStyle& style);
CString OSPFormatUnixLongDateStyled(int64_t unixTime, const tagOSPTimeDateStyle& style);
CString OSPFormatUnixShortDateStyled(int64_t unixTime, const tagOSPTimeDateStyle& style);

// The translated English name of month index 0-11, else of "<Unknown Month>".
CString OSPGetMonthName(int monthIndex);

// Calendar helpers. Years below 100 passed to OSPMakeDate follow the
// two-digit rule: 0-29 are 2000-2029, 30-99 are 1930-1999.
DATE OSPMakeDate(UINT year, UINT month, UINT day);
int OSPDaysInMonth(int month, int year);
DATE OSPDateOnly(DATE date);
DATE OSPEndOfDay(DATE date);
void OSPTruncateToDate(COSPOleDateTime* date);
void OSPExtendToEndOfDay(COSPOleDateTime* date);
DATE OSPCombineDateTime(DATE datePart, DATE timePart);
BOOL OSPHasTimeOfDay(DATE date);
int OSPGetYear(DATE date);        // -1 when the value has no fields
int OSPGetMonthIndex(DATE date);  // 0-11, -2 when the value has no fields
int OSPGetDayIndex(DATE date);    // 0-30, -2 when the value has no fields

BOOL OSPSameDate(DATE a, DATE b, BOOL partial);
// Compares the times of day only; "no date" counts as 00:00:00.
BOOL OSPSameTime(DATE a, DATE b, BOOL seconds);
BOOL OSPSameDateTime(DATE a, DATE b, BOOL seconds, BOOL partial);
// Both ends inclusive, an end of 0 is open.
BOOL OSPDateInRange(DATE date, DATE from, DATE to);
BOOL OSPDateDifference(DATE a, DATE b, int& years, int& months, int& days);
double OSPYearsBetween(DATE a, DATE b);
double OSPDaysBetween(DATE a, DATE b);
int OSPAgeInYears(DATE date);
double OSPAgeInYearsExact(DATE date);
BOOL OSPIsToday(DATE date);
