/*
 * Runs a parser for date and time texts through a table of forms, then checks which state it keeps
 * between calls. Parse and ParseAny search for a form that fits and record its number, while
 * ParseFormat tries one given form. The fields stay in the parser object from call to call, so the
 * table test builds a new parser for each row. Further tests cover huge numbers, month names, a
 * simpler numeric date function and random text.
 */
#include "utility/date_parser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "utility/date_time_text.h"

namespace date_parser_test {

// How a case is run: Parse month first, Parse day first, ParseAny
// (extended), or ParseFormat with the given number.
enum How : int { MonthFirst = -1, DayFirst = -2, Any = -3 };

// One table row. Negative values of how select a search, and the others go to ParseFormat, which
// lets rows 0 and 38 try numbers that name no form.
struct Case {
    int how;  // a How, or a format number for ParseFormat
    const char* text;
    bool ok;
    int format;  // expected format field (ParseFormat leaves it 0)
    // X as the year skips the month and day as well. A year of 0 in the time-only rows is a real
    // expectation: the date fields are still at zero.
    int year, month, day;
    // These three are checked one by one, so a row can ask for hour and minute and leave the
    // second open.
    int hour, minute, second;
};

constexpr int X = -1;  // field not checked

// One row per form and per rule worth showing; dates as fields after the
// follow-up, hour/minute/second checked where the form writes them.
const Case kCases[] = {
    // month names, with and without weekday and time
    {MonthFirst, "Friday, May 15, 2009 10:30PM", true, 1, 2009, 5, 15, 22, 30, X},
    {MonthFirst, "Friday, May 15, 2009 10:30 PM", true, 29, 2009, 5, 15, 22, 30, X},
    {MonthFirst, "Friday, May 15, 2009 10:30", true, 2, 2009, 5, 15, 10, 30, X},
    {MonthFirst, "May 15, 2009 10:30am", true, 3, 2009, 5, 15, 10, 30, X},
    {MonthFirst, "may 15, 2009 12:30 am", true, 30, 2009, 5, 15, 0, 30, X},
    {MonthFirst, "May 15, 2009 10:30", true, 4, 2009, 5, 15, 10, 30, X},
    {MonthFirst, "Friday, May 15, 2009", true, 24, 2009, 5, 15, X, X, X},
    {MonthFirst, "May 15, 2009", true, 7, 2009, 5, 15, X, X, X},
    {MonthFirst, "JANUARY 2, 09", true, 7, 2009, 1, 2, X, X, X},
    {MonthFirst, "May 15 2009", true, 19, 2009, 5, 15, X, X, X},
    {MonthFirst, "15 May 2009", true, 20, 2009, 5, 15, X, X, X},
    {MonthFirst, "2009May15", true, 21, 2009, 5, 15, X, X, X},
    {MonthFirst, "2009-May-15", true, 22, 2009, 5, 15, X, X, X},
    {23, "2009.May.15", true, 0, 2009, 5, 15, X, X, X},
    {MonthFirst, "Sept. 15, 2009", false, 0, X, X, X, X, X, X},
    {MonthFirst, "Smarch 15, 2009", false, 0, X, X, X, X, X, X},  // no month of that name
    // numbers with separators
    {MonthFirst, "2009/05/13", true, 17, 2009, 5, 13, X, X, X},
    {DayFirst, "2009-5-13", true, 17, 2009, 5, 13, X, X, X},
    {18, "2009.05.13", true, 0, 2009, 5, 13, X, X, X},
    {MonthFirst, "2009-02-30", true, 17, 2009, 2, 30, X, X, X},  // passes the check, no calendar date
    {MonthFirst, "05/13/2009", true, 8, 2009, 5, 13, X, X, X},
    {MonthFirst, "13/05/2009", true, 8, 2009, 5, 13, X, X, X},  // month and day swapped
    {MonthFirst, "5.13.31", true, 8, 1931, 5, 13, X, X, X},
    {MonthFirst, "5.13.29", true, 8, 2029, 5, 13, X, X, X},
    {9, "2009-05-13", true, 0, 2009, 5, 13, X, X, X},           // year-first text turned round
    {DayFirst, "05/13/2009", true, 15, 2009, 5, 13, X, X, X},   // day-first forms fail on month 13
    {16, "13.05.2009", true, 0, 2009, 5, 13, X, X, X},
    {15, "05/13/09", false, 0, X, X, X, X, X, X},               // year must have four characters
    {DayFirst, "13/05/09", true, 25, 2009, 5, 13, X, X, X},
    {DayFirst, "13/05/31", true, 25, 1931, 5, 13, X, X, X},
    {26, "13-05-09", true, 0, 2009, 5, 13, X, X, X},
    {27, "13.05.2009", true, 0, 2009, 5, 13, X, X, X},
    {27, "13.05.09", false, 0, X, X, X, X, X, X},
    {28, "1/2/2009", true, 0, 2009, 2, 1, X, X, X},
    {36, "09/05/0013", true, 0, 2009, 5, 13, X, X, X},
    {36, "09/05/13", false, 0, X, X, X, X, X, X},
    {MonthFirst, "05/13/2009 10:30PM", true, 5, 2009, 5, 13, 22, 30, X},
    {MonthFirst, "05/13/2009 10:30 PM", true, 31, 2009, 5, 13, 22, 30, X},
    {MonthFirst, "05/13/2009 10:30", true, 6, 2009, 5, 13, 10, 30, X},
    {MonthFirst, "2009-05-13 10:30:45", true, 37, 2009, 5, 13, 10, 30, 45},
    {MonthFirst, "05 13 2009", false, 0, X, X, X, X, X, X},  // a space is no numeric separator
    // times
    {MonthFirst, "10:30", true, 11, 0, 0, 0, 10, 30, X},
    {MonthFirst, "12:15AM", true, 10, 0, 0, 0, 0, 15, X},
    {MonthFirst, "12:15PM", true, 10, 0, 0, 0, 12, 15, X},
    {MonthFirst, "1:15pm", true, 10, 0, 0, 0, 13, 15, X},
    {MonthFirst, "1:15xm", true, 10, 0, 0, 0, 1, 15, X},
    {MonthFirst, "10:30 PM", true, 32, 0, 0, 0, 22, 30, X},
    {MonthFirst, "25:00", false, 0, X, X, X, X, X, X},
    {MonthFirst, "10:60", false, 0, X, X, X, X, X, X},
    // run-together digits
    {MonthFirst, "20090513", true, 12, 2009, 5, 13, X, X, X},
    {12, "2009051", false, 0, X, X, X, X, X, X},
    {12, "2009o513", false, 0, X, X, X, X, X, X},
    {MonthFirst, "090513", true, 13, 2009, 5, 13, X, X, X},
    {MonthFirst, "103045", true, 14, X, X, X, 10, 30, 45},  // no date of year 10, month 30
    {14, "246000", false, 0, X, X, X, X, X, X},
    {DayFirst, "13052009", true, 33, 2009, 5, 13, X, X, X},
    {DayFirst, "130509", true, 34, 2009, 5, 13, X, X, X},
    {MonthFirst, "05132009", true, 35, 2009, 5, 13, X, X, X},
    {Any, "05132009", true, 35, 2009, 5, 13, X, X, X},
    // not dates
    {MonthFirst, "", false, 0, X, X, X, X, X, X},
    {MonthFirst, "hello", false, 0, X, X, X, X, X, X},
    {0, "2009/05/13", false, 0, X, X, X, X, X, X},
    {38, "2009/05/13", false, 0, X, X, X, X, X, X},
};

TEST(DateParser, EveryForm)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "how " << c.how << " text \"" << c.text << "\"");
        // A parser shared by the rows would carry fields of one text into the checks of the next.
        COSPTimeDateStringParse parser;
        BOOL ok = FALSE;
        if (c.how == MonthFirst || c.how == DayFirst)
            ok = parser.Parse(c.text, c.how == DayFirst);
        else if (c.how == Any)
            ok = parser.ParseAny(c.text, TRUE);
        else
            ok = parser.ParseFormat(c.how, c.text);
        EXPECT_EQ(ok != FALSE, c.ok);
        // Checked before failed rows are skipped, because a failure is expected to leave 0 here as
        // well.
        EXPECT_EQ(parser.m_format, static_cast<uint32_t>(c.format));
        // A failed attempt may have written some fields already, so their values are not compared.
        if (!c.ok)
            continue;
        if (c.year != X) {
            EXPECT_EQ(parser.m_year, static_cast<uint32_t>(c.year));
            EXPECT_EQ(parser.m_month, static_cast<uint32_t>(c.month));
            EXPECT_EQ(parser.m_day, static_cast<uint32_t>(c.day));
            // The parser accepts "2009-02-30", but February 2009 has 28 days, so GetDate must
            // answer 0.0. For time-only rows the test on the year settles it before OSPDaysInMonth
            // is called.
            const bool calendarDate = c.year != 0 && c.day <= OSPDaysInMonth(c.month, c.year);
            EXPECT_EQ(parser.GetDate(), calendarDate ? OSPMakeDate(c.year, c.month, c.day) : 0.0);
        }
        if (c.hour != X) {
            EXPECT_EQ(parser.m_hour, static_cast<uint32_t>(c.hour));
        }
        if (c.minute != X) {
            EXPECT_EQ(parser.m_minute, static_cast<uint32_t>(c.minute));
        }
        if (c.second != X) {
            EXPECT_EQ(parser.m_second, static_cast<uint32_t>(c.second));
        }
    }
}

TEST(DateParser, FieldsOfFailedAttemptsStay)
{
    // This one parser is used up to the Reset, so each check depends on the calls before it.
    COSPTimeDateStringParse parser;
    ASSERT_TRUE(parser.ParseFormat(17, "2009/05/13"));
    // A time-only success leaves the date alone.
    ASSERT_TRUE(parser.ParseFormat(11, "10:30"));
    EXPECT_EQ(parser.GetDate(), OSPMakeDate(2009, 5, 13));
    // A failed four-character test on the year writes nothing.
    EXPECT_FALSE(parser.ParseFormat(17, "09/06/14"));
    // These are still the values of the first text. Neither the year 09 nor the month 06 of the
    // failed one got in.
    EXPECT_EQ(parser.m_year, 2009u);
    EXPECT_EQ(parser.m_month, 5u);
    // A failed validation keeps what the format wrote.
    EXPECT_FALSE(parser.ParseFormat(17, "2010/13/01"));
    // Here the year and the impossible month 13 were stored before the check failed, so the fields
    // mean nothing after a FALSE.
    EXPECT_EQ(parser.m_year, 2010u);
    EXPECT_EQ(parser.m_month, 13u);
    parser.Reset();
    EXPECT_EQ(parser.m_year + parser.m_month + parser.m_day + parser.m_hour + parser.m_minute, 0u);
    EXPECT_EQ(parser.GetDate(), 0.0);
}

TEST(DateParser, ParseAnyKeepsTheFormatOnFailure)
{
    COSPTimeDateStringParse parser;
    ASSERT_TRUE(parser.ParseAny("May 15, 2009", FALSE));
    EXPECT_EQ(parser.m_format, 7u);
    // No form fits five digits, even in the extended search. The 7 is left from the previous
    // success, so only the return value tells that this call failed.
    EXPECT_FALSE(parser.ParseAny("20090", TRUE));
    EXPECT_EQ(parser.m_format, 7u);
    // The digit forms need the extended search.
    EXPECT_FALSE(parser.ParseAny("130509", FALSE));
    EXPECT_TRUE(parser.ParseAny("130509", TRUE));
    // ParseAny takes no day-first flag and reads the text year first, as 2013-05-09. Parse with
    // day first gives form 34 and 2009-05-13 for the same digits.
    EXPECT_EQ(parser.m_format, 13u);
    // Unlike ParseAny, Parse sets the format to 0 when it fails.
    EXPECT_FALSE(parser.Parse("nothing", FALSE));
    EXPECT_EQ(parser.m_format, 0u);
}

TEST(DateParser, HugeNumbersSaturate)
{
    COSPTimeDateStringParse parser;
    // The huge month is taken for a year-first text: no calendar date.
    EXPECT_TRUE(parser.Parse("99999999999999999999999/05/13", FALSE));
    EXPECT_EQ(parser.m_format, 8u);
    // The first number does not fit in 32 bits and stops at the largest value instead of wrapping
    // round.
    EXPECT_EQ(parser.m_year, 0xFFFFFFFFu);
    EXPECT_EQ(parser.GetDate(), 0.0);
    COSPTimeDateStringParse other;
    // The hour is 2 to the power of 32. Wrapped, it would become 0 and pass as "0:00"; held at the
    // maximum it fails the range check.
    EXPECT_FALSE(other.ParseFormat(11, "4294967296:00"));
    EXPECT_EQ(other.m_hour, 0xFFFFFFFFu);
}

TEST(DateParser, MonthFromAbbreviation)
{
    // Three letters are enough and two are not, case is ignored, and longer pieces such as "Octo"
    // count too. The names are English, so "Mär" finds nothing.
    const std::pair<const char*, int> cases[] = {
        {"january", 1}, {"Jan", 1}, {"JANUAR", 1}, {"Ja", 0},   {"feb", 2},  {"Mär", 0}, {"sepTEMBER", 9},
        {"DEC", 12},    {"", 0},    {"xyz", 0},    {"Octo", 10}, {"mAy", 5},
    };
    for (const auto& [text, month] : cases)
        EXPECT_EQ(OSPMonthFromAbbreviation(text), month) << text;
    EXPECT_EQ(OSPMonthFromAbbreviation(nullptr), 0);
}

TEST(DateParser, NumericDate)
{
    // Spaces, dots, dashes and slashes all separate, and they may be mixed in one text.
    EXPECT_EQ(OSPParseNumericDate("2009 5 13"), OSPMakeDate(2009, 5, 13));
    // The year 09 becomes 2009 and day 30 is cut to 28, whereas the parser's GetDate gives 0.0 for
    // such a day.
    EXPECT_EQ(OSPParseNumericDate("09.2.30"), OSPMakeDate(2009, 2, 28));
    EXPECT_EQ(OSPParseNumericDate("1999-12/31"), OSPMakeDate(1999, 12, 31));
    EXPECT_EQ(OSPParseNumericDate("May 13"), 0.0);
    // Three numbers are required; a year and month alone give no date.
    EXPECT_EQ(OSPParseNumericDate("2009-05"), 0.0);
    EXPECT_EQ(OSPParseNumericDate(""), 0.0);
    EXPECT_EQ(OSPParseNumericDate(nullptr), 0.0);
    EXPECT_EQ(OSPParseNumericDate("99999/1/1"), 0.0);
}

// Arbitrary text never crashes the parser, and what it accepts is sane.
TEST(DateParser, ArbitraryTextIsSafe)
{
    // The fixed seed yields the same texts in every run, so a failure can be repeated.
    std::mt19937 random(20090513);
    // The last two characters are a control byte and a byte that is negative where char is signed,
    // which would upset a table lookup that does not convert it first.
    const std::string alphabet = "0123456789/-.: ,APMapmJanMayFriday_\x01\xff";
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Lengths run from 0 to 23, so empty text can occur too.
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % alphabet.size()];
        COSPTimeDateStringParse parser;
        const BOOL ok = parser.Parse(text.c_str(), random() % 2);
        if (ok) {
            EXPECT_GE(parser.m_format, 1u) << text;
            EXPECT_LE(parser.m_format, 37u) << text;
        } else {
            EXPECT_EQ(parser.m_format, 0u) << text;
        }
        const DATE date = parser.GetDate();
        // 0.0 stands for no date. Any other value must lie in the range of OLE dates, which begins
        // with the year 100.
        if (date != 0.0) {
            EXPECT_GE(OSPGetYear(date), 100) << text;
        }
        // The result does not matter here; the call only has to return.
        OSPParseNumericDate(text.c_str());
    }
}

}  // namespace date_parser_test
