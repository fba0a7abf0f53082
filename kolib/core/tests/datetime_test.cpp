/*
 * Exercises date-time values from calendar arithmetic through formatting and parsing to the
 * exported functions and the locale records. Most tests build a value with Dt, pass it through the
 * library and compare text; the parser tests compare both sides through Show, so date, fraction
 * and UTC mark are all covered. Text that depends on language uses a fixed record where it can,
 * since the default record follows the machine. Tests that depend on the offset from UTC set the
 * process-wide time zone through a scope object, which must outlive the calls it is meant to
 * affect.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "Ko/DateTime.h"
#include "datetime_calendar.h"
#include "datetime_clock.h"
#include "datetime_format.h"
#include "datetime_locale.h"
#include "datetime_parse.h"
#include "kocore/strings.h"

namespace datetime_test {

using Ko::DateTime;

// Bad fields are allowed: the composer answers with an invalid value, and the range tests below
// depend on getting it back. The milliseconds are fixed at 0, so fractions are given in 100-ns
// ticks.
DateTime Dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int64_t ticks = 0, bool utc = false)
{
    DateTime v = Vu::ComposeDateTime(y, mo, d, h, mi, s, 0, ticks);
    if (utc)
        v.value |= DateTime::UtcKind;
    return v;
}

// Invalid values all become one word, so they compare equal whatever their bits. The "S" pattern
// writes seven fraction digits but no zone, hence the added "Z".
std::string Show(DateTime v)
{
    if (!v.IsValid())
        return "invalid";
    return Vu::FormatDateTime(v, "S", Vu::DateTimeLocale::EnUs()) + (v.IsUtc() ? "Z" : "");
}

// Runs a test body in a fixed time zone and restores the previous one.
class TimeZoneScope {
public:
    explicit TimeZoneScope(const char* zone)
    {
        const char* old = std::getenv("TZ");
        // Remembers whether the variable existed at all, because an empty TZ and an unset one do
        // not mean the same.
        m_had = old != nullptr;
        if (old)
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library caches the zone rules; tzset makes it read the variable again. The change
        // affects the whole process, so no other thread should be using local time meanwhile.
        tzset();
    }
    ~TimeZoneScope()
    {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

TEST(DateTimeCalendar, RangeEndsAndDayOfWeek)
{
    const DateTime first = Dt(1, 1, 1);
    // Tick 0 is midnight of 0001-01-01, and a value without kind bits is local, so the whole word
    // is 0.
    EXPECT_EQ(first.value, 0u);
    Vu::CalendarFields f;
    ASSERT_TRUE(Vu::SplitDateTime(first, f));
    // Days of the week count Monday as 1 here, while the locale records hold Monday at index 0. An
    // index into dayNames has to allow for that.
    EXPECT_EQ(f.dayOfWeek, 1);  // Monday

    const DateTime last = Dt(9999, 12, 31, 23, 59, 59, 9999999);
    ASSERT_TRUE(last.IsValid());
    EXPECT_EQ(last.Ticks(), Vu::kMaxDateTimeTicks);
    ASSERT_TRUE(Vu::SplitDateTime(last, f));
    EXPECT_EQ(f.year, 9999);
    EXPECT_EQ(f.fraction, 9999999u);
    EXPECT_FALSE(Dt(10000, 1, 1).IsValid());
    EXPECT_FALSE(Dt(0, 12, 31).IsValid());
    // One tick past the last moment of year 9999 must be refused when splitting, not only when
    // composing.
    EXPECT_FALSE(Vu::SplitDateTime(DateTime{Vu::kMaxDateTimeTicks + 1}, f));
    // Invalid whatever the kind bits say.
    EXPECT_FALSE(DateTime{DateTime::TicksMask}.IsValid());
    EXPECT_FALSE(Vu::SplitDateTime(DateTime::Invalid(), f));
}

TEST(DateTimeCalendar, LeapYearsAndMonthLengths)
{
    EXPECT_TRUE(Dt(2000, 2, 29).IsValid());
    // 1900 divides by 100 but not by 400, so it has no 29 February; 2000 divides by 400 and has
    // one.
    EXPECT_FALSE(Dt(1900, 2, 29).IsValid());
    EXPECT_TRUE(Dt(2024, 2, 29).IsValid());
    EXPECT_FALSE(Dt(2023, 2, 29).IsValid());
    EXPECT_FALSE(Dt(2024, 4, 31).IsValid());
    EXPECT_FALSE(Dt(2024, 13, 1).IsValid());
    EXPECT_FALSE(Dt(2024, 1, 0).IsValid());
}

TEST(DateTimeCalendar, ComposeCarriesFieldsButNotWholeDays)
{
    // Minutes may overflow into the hour, 10:75 becoming 11:15, as long as the total stays below
    // 24 hours. In the last check 999 ms plus 10000 ticks, which is 1 ms, completes the day and is
    // refused.
    EXPECT_TRUE(Vu::ComposeDateTime(2024, 3, 5, 23, 59, 59, 999).IsValid());
    EXPECT_FALSE(Vu::ComposeDateTime(2024, 3, 5, 24, 0, 0, 0).IsValid());
    EXPECT_EQ(Vu::ComposeDateTime(2024, 3, 5, 10, 75, 0, 0), Dt(2024, 3, 5, 11, 15));
    EXPECT_FALSE(Vu::ComposeDateTime(2024, 3, 5, 23, 59, 59, 999, 10000).IsValid());
}

TEST(DateTimeCalendar, SplitRoundTripsEveryDayAcrossCycleEdges)
{
    // Day numbers around the ends of 4-, 100- and 400-year cycles.
    for (int year : {1, 4, 100, 399, 400, 401, 1600, 1900, 2000, 2100, 9999}) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= Vu::DaysInMonth(year, month); ++day) {
                const int64_t n = Vu::DayNumber(year, month, day);
                int y = 0, m = 0, d = 0;
                ASSERT_TRUE(Vu::DateFromDayNumber(n, y, m, d));
                // The three fields are packed into one number, 2024-03-05 as 20240305, so a single
                // assertion compares the whole date and prints the day number on failure.
                ASSERT_EQ(y * 10000 + m * 100 + d, year * 10000 + month * 100 + day) << n;
            }
        }
    }
    Vu::CalendarFields f;
    ASSERT_TRUE(Vu::SplitDateTime(Dt(2024, 3, 5, 10, 15, 30, 2500000, true), f));
    EXPECT_EQ(f.dayOfWeek, 2);  // a Tuesday
    // 2500000 ticks of 100 ns are 250 milliseconds.
    EXPECT_EQ(f.millisecond, 250);
    EXPECT_TRUE(f.utc);
}

TEST(DateTimeClock, FileTimesAndTheCurrentTime)
{
    // File times count the same 100-ns units from 1601, so conversion is the addition of a fixed
    // offset.
    EXPECT_EQ(DateTime::FromFileTime(0, true), Dt(1601, 1, 1, 0, 0, 0, 0, true));
    EXPECT_EQ(DateTime::FromFileTime(0, false).value, DateTime::FileTimeOffset);
    const DateTime utc = DateTime::UtcNow();
    EXPECT_TRUE(utc.IsUtc());
    Vu::CalendarFields f;
    ASSERT_TRUE(Vu::SplitDateTime(utc, f));
    EXPECT_GE(f.year, 2024);

    // POSIX zone texts give the hours west of Greenwich, so "-5:30" means 5 hours 30 minutes ahead
    // of UTC.
    TimeZoneScope zone("IST-5:30");
    EXPECT_EQ(Vu::LocalOffsetTicks(), (5 * 60 + 30) * static_cast<int64_t>(DateTime::TicksPerMinute));
    const DateTime local = Vu::CurrentDateTime(false);
    EXPECT_FALSE(local.IsUtc());
    // The ticks are made signed before subtracting, since the difference is negative in zones west
    // of UTC. The tolerance used below, 600000000 ticks, is one minute.
    const int64_t difference = static_cast<int64_t>(local.Ticks()) - static_cast<int64_t>(Vu::CurrentDateTime(true).Ticks());
    // Local minus UTC is the offset, within the time between the two readings.
    EXPECT_NEAR(static_cast<double>(difference), static_cast<double>(Vu::LocalOffsetTicks()), 600000000.0);
}

struct NumberedCase {
    DateTime value;
    int number;
    const char* text;
};

TEST(DateTimeFormat, DicomForms)
{
    // Midnight is dropped from the date-time form but written as "000000" in the time form.
    // Trailing zeros of the fraction go too, and a fraction under one microsecond, such as 5
    // ticks, leaves no point behind. Only UTC values get a zone suffix.
    const NumberedCase cases[] = {
        {Dt(2024, 3, 5, 10, 15, 30, 2500000), 2, "20240305"},
        {Dt(2024, 3, 5, 10, 15, 30, 2500000), 3, "101530.25"},
        {Dt(2024, 3, 5, 10, 15, 30, 2500000), 4, "20240305101530.25"},
        {Dt(2024, 3, 5, 10, 15, 30, 2500000, true), 4, "20240305101530.25+0000"},
        {Dt(2024, 3, 5), 4, "20240305"},
        {Dt(2024, 3, 5), 3, "000000"},
        {Dt(2024, 3, 5, 0, 0, 0, 0, true), 4, "20240305+0000"},
        // DICOM holds six fraction digits at most: the 100-ns digit is cut.
        {Dt(2024, 3, 5, 23, 59, 59, 1234567), 3, "235959.123456"},
        {Dt(2024, 3, 5, 23, 59, 59, 5), 3, "235959"},
        {Dt(2024, 2, 29, 0, 0, 1), 4, "20240229000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vu::FormatDateTimeNumbered(c.value, c.number), c.text) << c.number;
}

TEST(DateTimeFormat, FixedNumberedForms)
{
    const DateTime v = Dt(2024, 3, 5, 9, 7, 3);
    // Form 6 writes the month as a number, not as a name; the parser tests read this same text
    // back.
    EXPECT_EQ(Vu::FormatDateTimeNumbered(v, 6), "03 5, 2024");
    EXPECT_EQ(Vu::FormatDateTimeNumbered(v, 7), "03/05/24");
    EXPECT_EQ(Vu::FormatDateTimeNumbered(v, 8), "5/3/24");
    EXPECT_EQ(Vu::FormatDateTimeNumbered(v, 9), "2024-03-05");
    const DateTime gmt = Dt(1994, 11, 6, 8, 49, 37, 0, true);
    EXPECT_EQ(Vu::FormatDateTimeNumbered(gmt, 5), "Sun, 06 Nov 1994 08:49:37 GMT");
    // Form 5 has two shapes: the RFC one with "GMT" for UTC values, and the C library's order with
    // the year last for local ones.
    EXPECT_EQ(Vu::FormatDateTimeNumbered(Dt(1994, 11, 6, 8, 49, 37), 5), "Sun Nov 06 08:49:37 1994");
    EXPECT_EQ(Vu::FormatDateTimeNumbered(Dt(2024, 3, 5, 10, 15, 30, 5000000, true), 1), "2024-03-05T10:15:30.5000000Z");
    // The locale forms follow the default record's patterns.
    const auto& locale = Vu::DateTimeLocale::Default();
    EXPECT_EQ(Vu::FormatDateTimeNumbered(v, 10), Vu::FormatDateTime(v, locale.shortDate, locale));
    EXPECT_EQ(Vu::FormatDateTimeNumbered(v, 14), Vu::FormatDateTime(v, locale.shortDateShortTime, locale));
    // Number 15 gives the same text as 0, and an unknown number such as 99 falls back to short
    // date with long time instead of failing.
    EXPECT_EQ(Vu::FormatDateTimeNumbered(v, 15), Vu::FormatDateTimeNumbered(v, 0));
    EXPECT_EQ(Vu::FormatDateTimeNumbered(v, 99), Vu::FormatDateTime(v, locale.shortDateLongTime, locale));
}

struct PatternCase {
    DateTime value;
    const char* pattern;
    const char* text;
};

TEST(DateTimeFormat, StandardPatternsWithTheEnUsRecord)
{
    // The record is fixed to en-US so the expected texts do not depend on the machine's locale.
    const auto enUs = Vu::DateTimeLocale::EnUs();
    const DateTime v = Dt(2024, 3, 5, 14, 7, 9, 1230000);
    // An empty pattern picks its form by the value: date and short time normally, but the date
    // alone at exact midnight. A missing pattern behaves alike in the check after the loop.
    const PatternCase cases[] = {
        {v, "d", "3/5/2024"},
        {v, "D", "Tuesday, March 5, 2024"},
        {v, "f", "Tuesday, March 5, 2024 2:07 PM"},
        {v, "F", "Tuesday, March 5, 2024 2:07:09 PM"},
        {v, "g", "3/5/2024 2:07 PM"},
        {v, "G", "3/5/2024 2:07:09 PM"},
        {v, "t", "2:07 PM"},
        {v, "T", "2:07:09 PM"},
        {v, "s", "2024-03-05T14:07:09"},
        {v, "S", "2024-03-05T14:07:09.1230000"},
        {v, "", "3/5/2024 2:07 PM"},
        {Dt(2024, 3, 5), "", "3/5/2024"},
        {Dt(2024, 3, 5, 0, 30), "t", "12:30 AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vu::FormatDateTime(c.value, c.pattern, enUs), c.text) << c.pattern;
    EXPECT_EQ(Vu::FormatDateTime(Dt(2024, 3, 5), std::nullopt, enUs), "3/5/2024");
    // The pattern formatter reports an invalid value by an empty text, while the exported
    // functions return an error code.
    EXPECT_EQ(Vu::FormatDateTime(DateTime::Invalid(), "d", enUs), "");
}

TEST(DateTimeFormat, CustomPatterns)
{
    const auto enUs = Vu::DateTimeLocale::EnUs();
    const DateTime v = Dt(2024, 3, 5, 9, 0, 0);
    const DateTime frac = Dt(2024, 3, 5, 13, 4, 5, 1200300);
    // In "HH HH" the second pair finds HH used up, so its first letter acts as H and gives 9, and
    // the last H is copied. A run of f keeps zeros while F drops trailing ones: 1200300 gives
    // "120" for fff and "12" for FFF. A double quote comes out as a single one.
    const PatternCase cases[] = {
        {v, "yyyy'-'MM", "2024-03"},
        {v, "HH HH", "09 9H"},  // each specifier is used once
        {v, "'yyyy' yyyy", "yyyy 2024"},
        {v, "dd\"MM", "05'03"},
        {v, "'plain text'", "plain text"},
        {v, "-- :: --", "-- :: --"},
        {frac, "fffffff|fff|f", "1200300|120|1"},
        {frac, "FFFFFFF|FFF", "12003|12"},
        {v, "FFF|", "|"},
        {frac, "hh h H tt t", "01 1 13 PM P"},
        {Dt(2024, 3, 5, 0, 1), "hh tt", "12 AM"},
        {Dt(5, 1, 1), "yyyyy yyyy", "00005 0005"},
        {Dt(5, 1, 1), "yyy", "005"},
        {Dt(2024, 1, 1), "yyy|yy|y", "2024|24|4"},
        {Dt(2024, 3, 10), "dddd ddd MMMM MMM M d", "Sunday Sun March Mar 3 10"},
        {v, "gg|g", "A.D.|A"},
        {Dt(2024, 3, 5, 9, 0, 0, 0, true), "K|zzz|zz|z", "Z|+00:00|+00|0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vu::FormatDateTime(c.value, c.pattern, enUs), c.text) << c.pattern;
}

struct ZoneCase {
    const char* zone;
    const char* offset3;
    const char* offset2;
    const char* offset1;
};

TEST(DateTimeFormat, LocalValuesCarryTheCurrentOffset)
{
    // The signs look reversed because POSIX counts westward: EST5 is -05:00. The one-letter form
    // writes no plus sign, and the two shorter forms cut the minutes, so -03:30 becomes -03 and
    // -3.
    const ZoneCase cases[] = {
        {"IST-5:30", "+05:30", "+05", "5"},
        {"EST5", "-05:00", "-05", "-5"},
        {"UTC0", "+00:00", "+00", "0"},
        {"NST3:30", "-03:30", "-03", "-3"},
    };
    const auto enUs = Vu::DateTimeLocale::EnUs();
    const DateTime local = Dt(2024, 3, 5, 10, 15, 30);
    for (const auto& c : cases) {
        // The scope is created per case, so each zone is undone before the next one is set.
        TimeZoneScope zone(c.zone);
        const std::string o = Vu::FormatDateTime(local, "o", enUs);
        EXPECT_EQ(o, std::string("2024-03-05T10:15:30.0000000") + c.offset3) << c.zone;
        EXPECT_EQ(Vu::FormatDateTime(local, "zzz|K", enUs), std::string(c.offset3) + "|" + c.offset3);
        EXPECT_EQ(Vu::FormatDateTime(local, "zz", enUs), c.offset2);
        EXPECT_EQ(Vu::FormatDateTime(local, "z", enUs), c.offset1);
        // Formatting never converts: the digits stay those of the value.
        EXPECT_EQ(Vu::FormatDateTime(local, "R", enUs), "Tue Mar 05 10:15:30 2024");
    }
}

struct ParseCase {
    const char* text;
    int number;
    DateTime expected;
};

class DateTimeParse : public ::testing::Test {
protected:
    void Check(const ParseCase* cases, size_t count)
    {
        for (size_t i = 0; i < count; ++i) {
            // Both sides go through Show, so a mismatch prints readable times and not raw ticks,
            // and the UTC mark is part of the comparison.
            const DateTime got = Vu::ParseDateTime(cases[i].text, cases[i].number);
            EXPECT_EQ(Show(got), Show(cases[i].expected)) << cases[i].number << ": " << cases[i].text;
        }
    }
    const DateTime invalid = DateTime::Invalid();
};

TEST_F(DateTimeParse, DicomForms)
{
    // A date-only form ignores a time that follows. An offset turns the result into UTC:
    // 10:15:30-0530 is 15:45:30. A fraction needs seconds before it, and an offset needs all four
    // digits. Time-only texts land on 0001-01-01, and fraction digits past the seventh are cut.
    const ParseCase cases[] = {
        {"20240305101530", 2, Dt(2024, 3, 5)},
        {"20240305101530", 4, Dt(2024, 3, 5, 10, 15, 30)},
        {"20240305101530+0100", 4, Dt(2024, 3, 5, 9, 15, 30, 0, true)},
        {"20240305101530-0530", 4, Dt(2024, 3, 5, 15, 45, 30, 0, true)},
        {"20240305101530.25", 4, Dt(2024, 3, 5, 10, 15, 30, 2500000)},
        {"2024", 4, Dt(2024, 1, 1)},
        {"202403", 4, Dt(2024, 3, 1)},
        {"20240305 ", 2, Dt(2024, 3, 5)},
        {"  20240229", 2, Dt(2024, 2, 29)},
        {"20230229", 2, invalid},
        {"2024031", 2, invalid},
        {"202403051015.5", 4, invalid},
        {"20240305101530+01", 4, invalid},
        {"", 2, invalid},
        {"101530.25", 3, Dt(1, 1, 1, 10, 15, 30, 2500000)},
        {"1015", 3, Dt(1, 1, 1, 10, 15)},
        {"10", 3, Dt(1, 1, 1, 10)},
        {"000000", 3, Dt(1, 1, 1)},
        {"235959.999999", 3, Dt(1, 1, 1, 23, 59, 59, 9999990)},
        {"240000", 3, invalid},
        {"1", 3, invalid},
        {"101530.123456789", 3, Dt(1, 1, 1, 10, 15, 30, 1234567)},
    };
    Check(cases, std::size(cases));
}

TEST_F(DateTimeParse, Iso8601)
{
    const DateTime utc = Dt(2024, 3, 5, 10, 15, 30, 5000000, true);
    // Form 1 needs a "T" before the time: after a space it keeps only the date, while automatic
    // form 0 reads the time too. Hours without minutes are refused.
    const ParseCase cases[] = {
        {"2024-03-05T10:15:30.5Z", 1, utc},
        {"20240305T101530.5Z", 1, utc},
        {"2024-03-05T10:15:30.5+01:00", 1, Dt(2024, 3, 5, 9, 15, 30, 5000000, true)},
        {"2024-03-05T10:15:30-0500", 1, Dt(2024, 3, 5, 15, 15, 30, 0, true)},
        {"2024-03-05 10:15", 1, Dt(2024, 3, 5)},
        {"2024-03-05 10:15", 0, Dt(2024, 3, 5, 10, 15)},
        {"2024-03-05T10:15Z", 1, Dt(2024, 3, 5, 10, 15, 0, 0, true)},
        {"2024-03-05T10:15", 1, Dt(2024, 3, 5, 10, 15)},
        {"2024-03", 1, Dt(2024, 3, 1)},
        {"2024-03-05T", 1, invalid},
        {"2024-03-05T10", 1, invalid},
        {"24-03-05", 1, invalid},
        {"2024-02-30", 1, invalid},
        {"2024-03-05T10:15:30.5Z", 0, utc},
        {"2024-03 05", 0, invalid},
    };
    Check(cases, std::size(cases));
}

TEST_F(DateTimeParse, RfcAndNamedMonths)
{
    const DateTime clock = Dt(1994, 11, 6, 8, 49, 37);
    const DateTime gmt = Dt(1994, 11, 6, 8, 49, 37, 0, true);
    // Only "GMT" marks the value as UTC here; "EST" is skipped without shifting the clock, and the
    // value stays local. A month and year without a day mean the first of the month in automatic
    // mode, but form 6 insists on the day.
    const ParseCase cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 5, gmt},
        {"Sun, 06 Nov 1994 08:49:37 GMT", 0, gmt},
        {"Sun Nov 6 08:49:37 1994", 0, clock},
        {"Sunday, 06-Nov-94 08:49:37 GMT", 0, gmt},
        {"06 Nov 1994 08:49:37 EST", 5, clock},
        {"sun, 06 nov 1994", 5, Dt(1994, 11, 6)},
        {"Nov 6, 1994", 6, Dt(1994, 11, 6)},
        {"November 6 1994 8:49 PM", 6, Dt(1994, 11, 6, 20, 49)},
        {"03 5, 2024", 6, Dt(2024, 3, 5)},  // the form that format 6 writes
        {"Nov 1994", 0, Dt(1994, 11, 1)},
        {"Nov 6 1994", 0, Dt(1994, 11, 6)},
        {"Nov 1994", 6, invalid},
        {"Foo 6 1994", 0, invalid},
    };
    Check(cases, std::size(cases));
}

TEST_F(DateTimeParse, NumericDatesAndAutomaticOrder)
{
    // Automatic order depends on the year: with four digits the day comes first, so 05/03/2024 is
    // 5 March, and with two the month does, so 05/03/24 is 3 May. A first number above 12, as in
    // 13/05/24, can only be the day. Two-digit years turn at 30: 29 is 2029, 30 is 1930. Three
    // digits follow another rule, since 099 is 2099 while 99 alone would fall in the 1900s.
    const ParseCase cases[] = {
        {"05/03/2024", 0, Dt(2024, 3, 5)},
        {"05/03/24", 0, Dt(2024, 5, 3)},
        {"13/05/24", 0, Dt(2024, 5, 13)},
        {"2024/03/05", 0, Dt(2024, 3, 5)},
        {"05.03.2024 10:15", 0, Dt(2024, 3, 5, 10, 15)},
        {"05 Mar 2024", 0, Dt(2024, 3, 5)},
        {"03/2024", 0, Dt(2024, 3, 1)},
        {"03/05/24", 7, Dt(2024, 3, 5)},
        {"03-05-24", 7, Dt(2024, 3, 5)},
        {"5/3/24", 8, Dt(2024, 3, 5)},
        {"2024-03-05 10:15:30 GMT", 9, Dt(2024, 3, 5, 10, 15, 30, 0, true)},
        {"03/2024", 7, Dt(2024, 3, 1)},
        {"2024/03", 9, Dt(2024, 3, 1)},
        {"2024", 9, Dt(2024, 1, 1)},
        {"05/Mar/2024", 8, Dt(2024, 3, 5)},
        {"3/5/24 12:30 AM", 7, Dt(2024, 3, 5, 0, 30)},
        {"3/5/24 12:30 PM", 7, Dt(2024, 3, 5, 12, 30)},
        {"3/5/24 1:30 P", 7, Dt(2024, 3, 5, 13, 30)},
        {"1/1/29", 7, Dt(2029, 1, 1)},
        {"1/1/30", 7, Dt(1930, 1, 1)},
        {"1/1/999", 7, Dt(1999, 1, 1)},
        {"1/1/099", 7, Dt(2099, 1, 1)},
        {"1/1/20245", 7, invalid},
        {"30/02/2024", 8, invalid},
        {"13/13/2024", 0, invalid},
        {"", 0, invalid},
        {":", 0, invalid},
        {"  ,  ", 0, invalid},
    };
    Check(cases, std::size(cases));
}

TEST_F(DateTimeParse, SingleNumbersUseTheCurrentYear)
{
    Vu::CalendarFields today;
    ASSERT_TRUE(Vu::SplitDateTime(Vu::CurrentDateTime(false), today));
    // A lone number is a month for the month-first form 7 and a day for the day-first form 8. The
    // rest is filled with the current local year and the first month or day.
    EXPECT_EQ(Vu::ParseDateTime("4", 7), Dt(today.year, 4, 1));
    EXPECT_EQ(Vu::ParseDateTime("17", 8), Dt(today.year, 1, 17));
}

TEST_F(DateTimeParse, RoundTripsOfTheWrittenForms)
{
    // The fractions end on a whole microsecond, 9999990 and 10 ticks, because form 4 writes six
    // digits and would otherwise lose the last one.
    const DateTime values[] = {Dt(2024, 2, 29, 23, 59, 59, 9999990), Dt(1, 1, 1), Dt(9999, 12, 31, 12, 0, 1),
                               Dt(2000, 1, 1, 0, 0, 0, 10, true)};
    for (DateTime v : values) {
        for (int number : {1, 4, 5, 9}) {
            const std::string text = Vu::FormatDateTimeNumbered(v, number);
            const DateTime back = Vu::ParseDateTime(text, number);
            if (number == 9 || (number == 5 && !v.IsUtc())) {
                // Date alone, or the "C" form that the RFC scanner does not read.
                if (number == 9) {
                    // Form 9 holds a date alone, so the time of day is subtracted. Building from
                    // Ticks() also removes the UTC mark, which this form does not write.
                    EXPECT_EQ(Show(back), Show(DateTime{v.Ticks() - Vu::TimeOfDayTicks(v)})) << text;
                }
                continue;
            }
            if (number == 1 && !v.IsUtc())
                continue;  // local values carry today's offset, which moves them
            // The RFC form holds whole seconds.
            const DateTime expected =
                number == 5 ? DateTime{v.value - v.Ticks() % DateTime::TicksPerSecond} : v;
            // For form 5 the part below a second was removed from the full value, so the kind bits
            // survive. The UTC sample loses its 10 ticks and comes back as plain midnight.
            EXPECT_EQ(Show(back), Show(expected)) << number << ": " << text;
        }
    }
}

TEST(DateTimeExports, ComposeSplitAndErrors)
{
    Ko::DateTimeInfo info{};
    info.Year = 2024;
    info.Month = 3;
    info.Day = 5;
    info.Hour = 10;
    info.Minute = 15;
    info.Second = 30;
    info.Millisecond = 250;
    info.IsUtc = 1;
    DateTime value;
    ASSERT_EQ(Ko_MakeDateTime(&info, &value), S_OK);
    // The exported structure carries milliseconds, so 250 has to arrive as 2500000 ticks.
    EXPECT_EQ(value, Dt(2024, 3, 5, 10, 15, 30, 2500000, true));

    Ko::DateTimeInfo back{};
    ASSERT_EQ(Ko_GetDateTimeInfo(value, &back), S_OK);
    EXPECT_EQ(back.DayOfWeek, 2);
    EXPECT_EQ(back.Millisecond, 250);
    EXPECT_EQ(back.IsUtc, 1);
    EXPECT_EQ(back.Year, 2024);

    // The day is changed along with the month to make 30 February: each field is in range by
    // itself, and only the combination is refused.
    info.Day = 30;
    info.Month = 2;
    EXPECT_EQ(Ko_MakeDateTime(&info, &value), E_INVALIDARG);
    EXPECT_EQ(Ko_MakeDateTime(nullptr, &value), E_INVALIDARG);
    EXPECT_EQ(Ko_GetDateTimeInfo(DateTime::Invalid(), &back), E_INVALIDARG);
    EXPECT_EQ(Ko_GetCurrentDateTime(1, nullptr), E_INVALIDARG);
    // The first argument 1 asks for UTC, as the check of the kind shows.
    ASSERT_EQ(Ko_GetCurrentDateTime(1, &value), S_OK);
    EXPECT_TRUE(value.IsUtc());
}

TEST(DateTimeExports, TextThroughLibraryStrings)
{
    Vu::StringHolder text;
    ASSERT_EQ(Ko_FormatDateTime(Dt(2024, 3, 5, 10, 15, 30, 2500000), Ko::DateTimeFormatDicomDateTime,
                                text.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(text.View(), "20240305101530.25");

    DateTime parsed;
    // The text written as a date-time is read back as a date, so the clock part is dropped without
    // an error.
    ASSERT_EQ(Ko_ParseDateTime(text.Get(), Ko::DateTimeFormatDicomDate, &parsed), S_OK);
    EXPECT_EQ(parsed, Dt(2024, 3, 5));
    // A null text is a parse failure, E_FAIL, whereas a null result pointer is a bad argument. The
    // failed call leaves the earlier date in place: the custom format below still gives 2024-03.
    EXPECT_EQ(Ko_ParseDateTime(nullptr, Ko::DateTimeFormatDicomDate, &parsed), E_FAIL);
    EXPECT_EQ(Ko_ParseDateTime(text.Get(), Ko::DateTimeFormatDicomDate, nullptr), E_INVALIDARG);

    // The new string is handed to a holder, so it is released when the test ends, even after an
    // early return.
    Vu::StringHolder pattern(Vu::NewString(std::string_view("yyyy'-'MM")));
    ASSERT_EQ(Ko_FormatCustomDateTime(parsed, pattern.Get(), text.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(text.View(), "2024-03");
    EXPECT_EQ(Ko_FormatDateTime(DateTime::Invalid(), Ko::DateTimeFormatIso8601, text.ReleaseAndGetAddressOf()),
              E_INVALIDARG);
    // The holder had a text before the failed call; afterwards it must be empty, so a caller
    // cannot mistake the old text for a result.
    EXPECT_EQ(text.Get(), nullptr);
    EXPECT_EQ(Ko_FormatCustomDateTime(parsed, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_FormatDateTime(DateTime{Vu::kMaxDateTimeTicks + 1}, Ko::DateTimeFormatIso8601,
                                text.ReleaseAndGetAddressOf()),
              E_INVALIDARG);
}

}  // namespace datetime_test

namespace datetime_test {

struct StrftimeCase {
    const char* format;
    const char* pattern;
};

TEST(DateTimeLocaleRecord, PosixFormatsBecomePatterns)
{
    // Literal letters that would act as specifiers are quoted, so "%Hh%M" becomes HH'h'mm, while
    // characters without such a meaning stay bare. A zone name has no counterpart and vanishes
    // together with the space before it. Forms without padding, %e and %-d, become a single d.
    const StrftimeCase cases[] = {
        {"%d.%m.%Y", "dd.MM.yyyy"},
        {"%m/%d/%y", "MM/dd/yy"},
        {"%H:%M:%S", "HH:mm:ss"},
        {"%T", "HH:mm:ss"},
        {"%r", "hh:mm:ss tt"},
        {"%Hh%M", "HH'h'mm"},
        {"%-d/%-m/%Y", "d/M/yyyy"},
        {"%e %B %Y", "d MMMM yyyy"},
        {"%a %b %e %Y", "ddd MMM d yyyy"},
        {"%F", "yyyy-MM-dd"},
        {"%Y年%m月%d日", "yyyy年MM月dd日"},
        {"%H:%M:%S %Z", "HH:mm:ss"},
        {"100%% %d", "100% dd"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vu::PatternFromStrftime(c.format), c.pattern) << c.format;
}

TEST(DateTimeLocaleRecord, RecordsOfLocales)
{
    const Vu::DateTimeLocale enUs = Vu::DateTimeLocale::EnUs();
    EXPECT_EQ(enUs.shortDateLongTime, "M/d/yyyy h:mm:ss tt");
    EXPECT_EQ(enUs.longDateShortTime, "dddd, MMMM d, yyyy h:mm tt");
    EXPECT_EQ(enUs.dayNames[0], "Monday");
    EXPECT_EQ(enUs.dayNames[6], "Sunday");

    // The C locale reads as en-US.
    const Vu::DateTimeLocale c = Vu::DateTimeLocale::FromPosixLocale("C");
    EXPECT_EQ(c.shortDate, "M/d/yyyy");
    EXPECT_EQ(c.monthNames[11], "December");

    // The default record is built once and kept.
    EXPECT_EQ(&Vu::DateTimeLocale::Default(), &Vu::DateTimeLocale::Default());
    EXPECT_FALSE(Vu::DateTimeLocale::Default().shortDate.empty());
}

}  // namespace datetime_test

namespace datetime_test {

TEST(DateTimeLocaleRecord, RecordOfAGermanStyleLocale)
{
    // The record is built from texts supplied here, so the test does not need a German locale
    // installed on the machine.
    Vu::DateTimeLocale::PosixTexts texts;
    texts.dateFormat = "%d.%m.%Y";
    texts.timeFormat = "%T";
    texts.months = {"Januar", "Februar", "M\xC3\xA4rz", "April", "Mai", "Juni",
                    "Juli", "August", "September", "Oktober", "November", "Dezember"};
    texts.abbreviatedMonths = {"Jan", "Feb", "M\xC3\xA4r", "Apr", "Mai", "Jun",
                               "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"};
    // POSIX lists begin with Sunday and the record begins with Monday, so building it rotates the
    // names: "Montag" moves from index 1 to 0.
    texts.days = {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"};
    texts.abbreviatedDays = {"So", "Mo", "Di", "Mi", "Do", "Fr", "Sa"};
    const Vu::DateTimeLocale de = Vu::DateTimeLocale::FromPosixTexts("de_DE.UTF-8", texts);
    EXPECT_EQ(de.shortDate, "dd.MM.yyyy");
    EXPECT_EQ(de.longTime, "HH:mm:ss");
    // No short time is supplied; it is the long one without its seconds.
    EXPECT_EQ(de.shortTime, "HH:mm");
    EXPECT_EQ(de.longDate, "dddd d MMMM yyyy");
    EXPECT_EQ(de.dayNames[0], "Montag");
    const DateTime v = Dt(2024, 3, 10, 14, 7, 9);
    EXPECT_EQ(Vu::FormatDateTime(v, "F", de), "Sonntag 10 M\xC3\xA4rz 2024 14:07:09");
    EXPECT_EQ(Vu::FormatDateTime(v, "g", de), "10.03.2024 14:07");
    // A locale without designators writes nothing for them.
    EXPECT_EQ(Vu::FormatDateTime(v, "HH tt", de), "14 ");
}

}  // namespace datetime_test

namespace datetime_test {

TEST(DateTimeFormat, OneLetterLocalePatternsAreCustomPatterns)
{
    Vu::DateTimeLocale odd = Vu::DateTimeLocale::EnUs();
    odd.shortDate = "d";
    odd.longTime = "T";
    // The record also keeps joined patterns such as shortDateLongTime, so they are composed again
    // after a part changes.
    odd.ComposePatterns();
    const DateTime v = Dt(2024, 3, 7, 10, 0, 0);
    // The requested "d" is a standard pattern that stands for the record's short date, and that is
    // again "d". Read as a standard pattern once more it would lead back to itself; read as a
    // custom one it is the day, 7.
    EXPECT_EQ(Vu::FormatDateTime(v, "d", odd), "7");
    EXPECT_EQ(Vu::FormatDateTime(v, "T", odd), "T");  // no specifier: copied as it stands
}

}  // namespace datetime_test
