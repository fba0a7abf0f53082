// The locale texts that date-time formatting uses, in the pattern language of
// the formatter ("M/d/yyyy", "h:mm tt", ...), as UTF-8.
#pragma once

#include <array>
#include <string>

namespace Vu {

struct DateTimeLocale {
    std::string name;  // empty: the user's default locale
    std::string shortTime;
    std::string longTime;
    std::string shortDate;
    std::string longDate;
    // Two patterns joined by one space: "g", "G", "F" and "f".
    std::string shortDateShortTime;
    std::string shortDateLongTime;
    std::string longDateLongTime;
    std::string longDateShortTime;
    std::array<std::string, 12> monthNames;
    std::array<std::string, 12> abbreviatedMonthNames;
    std::array<std::string, 7> dayNames;  // Monday first
    std::array<std::string, 7> abbreviatedDayNames;
    std::string era;
    std::string amDesignator;
    std::string pmDesignator;

    // The user's default locale, built once per process and never refreshed.
    static const DateTimeLocale& Default();

    // The fixed "en-US" record of the "R" and "C" forms.
    static DateTimeLocale EnUs();

    // The record of a POSIX locale name ("" = the environment's LC_TIME);
    // unknown names and the C locale give the "en-US" texts.
    static DateTimeLocale FromPosixLocale(const char* localeName);

    // The texts a POSIX locale supplies (days counted from Sunday).
    struct PosixTexts {
        std::string dateFormat;  // D_FMT
        std::string timeFormat;  // T_FMT
        std::string ampmFormat;  // T_FMT_AMPM
        std::array<std::string, 12> months;
        std::array<std::string, 12> abbreviatedMonths;
        std::array<std::string, 7> days;
        std::array<std::string, 7> abbreviatedDays;
        std::string am;
        std::string pm;
    };
    static DateTimeLocale FromPosixTexts(const std::string& name, const PosixTexts& texts);

    // Fills the four composite patterns from the four basic ones.
    void ComposePatterns();
};

// A POSIX strftime format ("%d.%m.%Y") in the formatter's pattern language.
std::string PatternFromStrftime(const std::string& format, const std::string& ampmFormat = "%I:%M:%S %p");

}  // namespace Vu
