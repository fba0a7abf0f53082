/*
 * Checks the date and time formatters against fixed texts and against Python's strftime, then the
 * calendar functions beneath them. Dates are OLE dates: days since 1899-12-30 as a double, with
 * the time of day as the fraction. The formatters take their language from the environment, and
 * those for Unix times also depend on the time zone, so tests hold a UserLocale or TimeZone object
 * while they format. Time styles are small numbers and date styles multiples of 0x100, so one code
 * can carry both.
 */
#include "utility/date_time_text.h"

#include <gtest/gtest.h>
#include "testsupport/peer.h"
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/isolated_folders.h"
#include "utility/locale_guard.h"

namespace date_time_text_test {

// Creating a locale object is enough to learn whether the system has it, and unlike setlocale it
// leaves the current locale of the process unchanged. A successful probe must be freed.
bool LocaleInstalled(const char* name)
{
    locale_t probe = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (!probe)
        return false;
    freelocale(probe);
    return true;
}

// Makes `name` the user's default locale for the formatters.
class UserLocale {
public:
    // LC_ALL takes precedence over LC_TIME and LANG, so setting it alone decides the locale.
    explicit UserLocale(const char* name) { setenv("LC_ALL", name, 1); }

private:
    // Members are built before the constructor body runs, so this one exists before setenv changes
    // anything.
    qm::test::SavedEnvironment m_saved{"LC_ALL", "LC_TIME", "LANG"};
};

// Unix times are shown in local time; the tests pin the zone.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // The C library need not notice a changed TZ until tzset reads it again.
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone()
    {
        // The order matters: the old variable has to be back before tzset reads it. A plain member
        // would be destroyed only after this body, and tzset would pick up the pinned zone once
        // more.
        m_saved.reset();
        tzset();
    }

private:
    // The list type is spelled out because make_unique cannot deduce it from braces.
    std::unique_ptr<qm::test::SavedEnvironment> m_saved = std::make_unique<qm::test::SavedEnvironment>(
        std::initializer_list<const char*>{"TZ"});
};

// Invalid fields mark the test as failed but do not stop it; the caller still gets a value.
DATE MakeDateTime(int year, int month, int day, int hour, int minute, int second)
{
    DATE date = 0.0;
    EXPECT_TRUE(OSPOleDateFromFields(year, month, day, hour, minute, second, date));
    return date;
}

TEST(DateTimeText, EveryStyleInTheCLocale)
{
    UserLocale user("C.UTF-8");
    // The values are chosen to tell styles apart: hour 9 shows a missing or extra zero, 14
    // separates the 12-hour from the 24-hour clock, and day 3 of month 5 reveals swapped fields.
    const DATE morning = MakeDateTime(2009, 5, 3, 9, 5, 7);   // a Sunday
    const DATE afternoon = MakeDateTime(2009, 5, 3, 14, 5, 7);
    struct TimeCase {
        int style;
        const char* morning;
        const char* afternoon;
    };
    // Styles 0 to 6 write seconds, and 7 to 13 repeat the same seven patterns without them.
    const TimeCase times[] = {
        {0, "9:05:07 AM", "2:05:07 PM"},  {1, "09:05:07 AM", "02:05:07 PM"}, {2, "9:05:07AM", "2:05:07PM"},
        {3, "09:05:07AM", "02:05:07PM"},  {4, "9:05:07", "14:05:07"},        {5, "09:05:07", "14:05:07"},
        {6, "090507", "140507"},          {7, "9:05 AM", "2:05 PM"},         {8, "09:05 AM", "02:05 PM"},
        {9, "9:05AM", "2:05PM"},          {10, "09:05AM", "02:05PM"},        {11, "9:05", "14:05"},
        {12, "09:05", "14:05"},           {13, "0905", "1405"},
        {14, "9:05:07 AM", "2:05:07 PM"},  // unknown styles format as style 0
        {-1, "9:05:07 AM", "2:05:07 PM"},
    };
    for (const auto& c : times) {
        EXPECT_EQ(OSPFormatTime(c.style, morning).str(), c.morning) << c.style;
        EXPECT_EQ(OSPFormatTime(c.style, afternoon).str(), c.afternoon) << c.style;
    }

    struct DateCase {
        int code;
        const char* text;
    };
    // Valid codes run from 0x000 to 0x1000 in steps of 0x100. 0x301 is not rounded down to 0x300
    // but gets the long date, which can be told from style 0x000 by "May 3" in place of "May 03".
    const DateCase dates[] = {
        {0x000, "Sunday, May 03, 2009"}, {0x100, "May 03, 2009"}, {0x200, "5/3/09"},
        {0x300, "5/3/2009"},             {0x400, "05/03/09"},     {0x500, "05/03/2009"},
        {0x600, "20090503"},             {0x700, "03 May, 2009"}, {0x800, "Sunday, 03 May, 2009"},
        {0x900, "3/5/09"},               {0xA00, "3/5/2009"},     {0xB00, "03/05/09"},
        {0xC00, "03/05/2009"},           {0xD00, "2009/05/03"},   {0xE00, "2009/5/3"},
        {0xF00, "09/05/03"},             {0x1000, "09/5/3"},
        {0x1100, "Sunday, May 3, 2009"},  // not a style: the locale's long date
        {0x301, "Sunday, May 3, 2009"},
    };
    for (const auto& c : dates)
        EXPECT_EQ(OSPFormatDate(c.code, morning).str(), c.text) << std::hex << c.code;
}

TEST(DateTimeText, SeparatorsReplaceOnlyThePatternsOwn)
{
    UserLocale user("C.UTF-8");
    const DATE date = MakeDateTime(2009, 5, 3, 14, 5, 7);
    EXPECT_EQ(OSPFormatDate(0x300, date, '-').str(), "5-3-2009");
    EXPECT_EQ(OSPFormatDate(0x300, date, '/').str(), "5/3/2009");
    // This pattern has no separator, so none is inserted. In the next check the comma and spaces
    // stay, since they are not separators either.
    EXPECT_EQ(OSPFormatDate(0x600, date, '-').str(), "20090503");
    EXPECT_EQ(OSPFormatDate(0x100, date, '-').str(), "May 03, 2009");
    EXPECT_EQ(OSPFormatTime(5, date, '.').str(), "14.05.07");
    EXPECT_EQ(OSPFormatTime(5, date, ':').str(), "14:05:07");
    // The code splits into date style 0x0C00 and time style 5. The time separator comes before the
    // date separator in the arguments, and two spaces join the halves.
    EXPECT_EQ(OSPFormatDateTime(0x0C05, date, '.', '-').str(), "03-05-2009  14.05.07");
}

TEST(DateTimeText, ZeroAndUnsplittableValues)
{
    UserLocale user("C.UTF-8");
    // Zero is a real moment as an OLE date, but as a Unix time it means no time and gives empty
    // text.
    EXPECT_EQ(OSPFormatDateTime(0x0505, 0.0).str(), "12/30/1899  00:00:00");
    // A billion days lies far beyond 9999-12-31, which is day 2958465. The next value lies before
    // the year 100, which starts at -657434.
    EXPECT_EQ(OSPFormatTime(0, 1e9).str(), "Invalid DateTime");
    EXPECT_EQ(OSPFormatDate(0x500, -700000.0).str(), "Invalid DateTime");
    EXPECT_EQ(OSPFormatUnixDateTime(0x0505, 0).str(), "");
    EXPECT_EQ(OSPFormatUnixTime(5, 0).str(), "");
    EXPECT_EQ(OSPFormatUnixDate(0x500, 0).str(), "");
    // Beyond what a broken-down time can hold: no text, no exception.
    EXPECT_EQ(OSPFormatUnixDate(0x500, INT64_MAX).str(), "");
}

TEST(DateTimeText, UnixTimesInLocalTime)
{
    UserLocale user("C.UTF-8");
    const int64_t moment = 1242397800;  // 2009-05-15 14:30:00 UTC
    {
        // The inner blocks end one zone before the next is set, so the two never overlap.
        TimeZone zone("UTC");
        EXPECT_EQ(OSPFormatUnixDateTime(0x0D05, moment).str(), "2009/05/15  14:30:00");
        EXPECT_EQ(OSPFormatUnixDate(0x300, moment, '.').str(), "5.15.2009");
    }
    {
        // In POSIX notation this is five hours behind UTC without summer time, so 14:30 UTC
        // becomes 9:30. It needs no zone database.
        TimeZone zone("EST5");
        EXPECT_EQ(OSPFormatUnixTime(0, moment, '-').str(), "9-30-00 AM");
    }
}

TEST(DateTimeText, StyledFormattersPickTheirStyle)
{
    UserLocale user("C.UTF-8");
    TimeZone zone("UTC");
    const int64_t moment = 1241359507;  // 2009-05-03 14:05:07 UTC, a Sunday
    struct Case {
        tagOSPTimeDateStyle style;
        const char* time;
        const char* shortDate;
        const char* longDate;
    };
    // Arguments follow the field order of the struct. A separator of 0 keeps the pattern's own
    // slash or colon.
    auto style = [](BOOL dayFirst, BOOL four, BOOL zeros, char dateSep, BOOL h24, BOOL hourZero, BOOL seconds,
                    char timeSep, BOOL weekday, BOOL yearFirst) {
        return tagOSPTimeDateStyle{dayFirst, four, zeros, dateSep, h24, hourZero, seconds, timeSep, weekday, yearFirst};
    };
    // Year first beats day first in the short date, as "2009/5/3" shows, but the long date still
    // follows day first. The date's zero flag and the hour's act separately: the last row gives
    // "02:05PM" beside "5/3/09". Long dates keep the padded day and the full year whatever the
    // flags say.
    const Case cases[] = {
        {style(FALSE, TRUE, TRUE, 0, TRUE, TRUE, TRUE, 0, TRUE, FALSE), "14:05:07", "05/03/2009",
         "Sunday, May 03, 2009"},
        {style(TRUE, FALSE, FALSE, '.', TRUE, FALSE, FALSE, 0, FALSE, FALSE), "14:05", "3.5.09", "03 May, 2009"},
        {style(TRUE, TRUE, TRUE, '-', FALSE, TRUE, TRUE, '.', TRUE, FALSE), "02.05.07PM", "03-05-2009",
         "Sunday, 03 May, 2009"},
        {style(FALSE, FALSE, TRUE, 0, FALSE, FALSE, FALSE, 0, FALSE, TRUE), "2:05PM", "09/05/03", "May 03, 2009"},
        {style(TRUE, TRUE, FALSE, 0, FALSE, FALSE, TRUE, 0, FALSE, TRUE), "2:05:07PM", "2009/5/3", "03 May, 2009"},
        {style(FALSE, FALSE, FALSE, 0, FALSE, TRUE, FALSE, 0, FALSE, FALSE), "02:05PM", "5/3/09", "May 03, 2009"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSPFormatUnixTimeStyled(moment, c.style).str(), c.time);
        EXPECT_EQ(OSPFormatUnixShortDateStyled(moment, c.style).str(), c.shortDate);
        EXPECT_EQ(OSPFormatUnixLongDateStyled(moment, c.style).str(), c.longDate);
    }
}

TEST(DateTimeText, FormattersLeaveTheThreadLocaleAlone)
{
    QM_REQUIRE_PEER(LocaleInstalled("de_DE.UTF-8"), "the de_DE.UTF-8 locale");
    UserLocale user("de_DE.UTF-8");
    // With a null argument uselocale only reports the thread's current locale. The same handle
    // must come back at the end, or a formatter switched it and did not switch back.
    const locale_t before = uselocale(static_cast<locale_t>(nullptr));
    // A numbered style translates the names but keeps its own order of month and day.
    EXPECT_EQ(OSPFormatDate(0x100, MakeDateTime(2009, 3, 3, 0, 0, 0)).str(), "März 03, 2009");
    // The long date follows the locale's order of day and month.
    EXPECT_EQ(OSPFormatDate(0x1100, MakeDateTime(2009, 5, 13, 0, 0, 0)).str(), "Mittwoch, 13. Mai 2009");
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), before);
}

// The styles written once more in Python's strftime terms, formatted by
// Python under a real locale: our front end must agree in every style.
class DateTimeTextPeer : public ::testing::TestWithParam<const char*> {};

// Python reads the moments from a file and prints one line per pattern. The lines carry no labels,
// so the loops at the end must ask for the styles in exactly the script's order: for each moment
// the times, then the dates.
TEST_P(DateTimeTextPeer, AgreesWithPythonStrftime)
{
    const char* localeName = GetParam();
    QM_REQUIRE_PEER(LocaleInstalled(localeName), localeName);
    qm::test::TempFolder folder("qm-datetext");
    const std::string script = (folder.path() / "peer.py").string();
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before Python starts. In its patterns a dash after the percent sign, a glibc extension,
    // drops the leading zero.
    std::ofstream(script) << R"PY(import locale, sys, time
locale.setlocale(locale.LC_ALL, sys.argv[1])
times = ["%-I:%M:%S %p", "%I:%M:%S %p", "%-I:%M:%S%p", "%I:%M:%S%p", "%-H:%M:%S", "%H:%M:%S", "%H%M%S",
         "%-I:%M %p", "%I:%M %p", "%-I:%M%p", "%I:%M%p", "%-H:%M", "%H:%M", "%H%M"]
dates = ["%A, %B %d, %Y", "%B %d, %Y", "%-m/%-d/%y", "%-m/%-d/%Y", "%m/%d/%y", "%m/%d/%Y", "%Y%m%d",
         "%d %B, %Y", "%A, %d %B, %Y", "%-d/%-m/%y", "%-d/%-m/%Y", "%d/%m/%y", "%d/%m/%Y", "%Y/%m/%d",
         "%Y/%-m/%-d", "%y/%m/%d", "%y/%-m/%-d"]
for line in sys.stdin:
    y, mo, d, h, mi, s = (int(v) for v in line.split())
    t = time.strptime("%04d-%02d-%02d %02d:%02d:%02d" % (y, mo, d, h, mi, s), "%Y-%m-%d %H:%M:%S")
    for p in times + dates:
        sys.stdout.write(time.strftime(p, t) + "\n")
)PY";
    // Covers midnight and the hour after noon, which both show as 12 on a 12-hour clock, a leap
    // day, fields of two digits, and a year before 1970.
    const int moments[][6] = {{2009, 5, 3, 9, 5, 7}, {2026, 12, 31, 23, 59, 59}, {1999, 1, 1, 0, 0, 0},
                              {2012, 2, 29, 12, 30, 0}, {1930, 10, 15, 13, 1, 2}};
    const std::string input = (folder.path() / "in.txt").string();
    {
        // The enclosing block closes the file, so its content is written out before the command
        // reads it.
        std::ofstream in(input);
        for (const auto& m : moments)
            in << m[0] << ' ' << m[1] << ' ' << m[2] << ' ' << m[3] << ' ' << m[4] << ' ' << m[5] << '\n';
    }
    // The quotes keep the paths whole if the temporary folder has spaces in its name.
    const std::string command = "python3 '" + script + "' " + localeName + " < '" + input + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> expected;
    char buffer[512];
    // A line longer than the buffer would arrive in two pieces and upset the count checked below.
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n')
            line.pop_back();
        expected.push_back(line);
    }
    // The exit status is not 0 if Python is absent or cannot set the locale. The output is then
    // useless, so the test stops here.
    ASSERT_EQ(pclose(pipe), 0);
    // Five moments with 14 time and 17 date patterns make 155 lines. With fewer, the loops below
    // would read past the end of the vector.
    ASSERT_EQ(expected.size(), std::size(moments) * (14 + 17));

    UserLocale user(localeName);
    size_t next = 0;
    for (const auto& m : moments) {
        const DATE date = MakeDateTime(m[0], m[1], m[2], m[3], m[4], m[5]);
        for (int style = 0; style < 14; ++style)
            EXPECT_EQ(OSPFormatTime(style, date).str(), expected[next++]) << localeName << " time " << style;
        // From 0 to 0x1000 in steps of 0x100 gives 17 codes, one for each entry in the script's
        // list of dates.
        for (int code = 0; code <= 0x1000; code += 0x100)
            EXPECT_EQ(OSPFormatDate(code, date).str(), expected[next++]) << localeName << " date " << std::hex << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, DateTimeTextPeer, ::testing::Values("en_US.UTF-8", "de_DE.UTF-8"));

TEST(DateTimeText, MonthNames)
{
    // Months count from 0 here, so 12 is already out of range. The test sets no locale.
    EXPECT_EQ(OSPGetMonthName(0).str(), "January");
    EXPECT_EQ(OSPGetMonthName(11).str(), "December");
    EXPECT_EQ(OSPGetMonthName(12).str(), "<Unknown Month>");
    EXPECT_EQ(OSPGetMonthName(-1).str(), "<Unknown Month>");
}

// ---- calendar functions -------------------------------------------------

struct Ymd {
    int year, month, day;
};

// A value that cannot be split gives all zeros, which match no real date, so a comparison with an
// expected date fails.
Ymd FieldsOf(DATE date)
{
    OSPDateFields fields;
    if (!OSPOleDateToFields(date, fields))
        return {0, 0, 0};
    return {fields.year, fields.month, fields.day};
}

TEST(Calendar, OleDateFieldsRoundTrip)
{
    struct Case {
        DATE date;
        int year, month, day, hour, minute, second;
    };
    // In -1.25 the whole part goes one day back to the 29th, but the fraction still runs forward
    // from midnight, giving 06:00. The last row is 0.4 seconds short of midnight and rounds up
    // into the next day.
    const Case cases[] = {
        {0.0, 1899, 12, 30, 0, 0, 0},         {1.5, 1899, 12, 31, 12, 0, 0},
        {-1.25, 1899, 12, 29, 6, 0, 0},       {39946.0, 2009, 5, 13, 0, 0, 0},
        {-657434.0, 100, 1, 1, 0, 0, 0},      {2958465.0, 9999, 12, 31, 0, 0, 0},
        {39946.0 + 0.4999999 / 86400.0, 2009, 5, 13, 0, 0, 0},  // rounds to the second
        {39946.0 + 86399.6 / 86400.0, 2009, 5, 14, 0, 0, 0},
    };
    for (const auto& c : cases) {
        OSPDateFields fields;
        ASSERT_TRUE(OSPOleDateToFields(c.date, fields)) << c.date;
        EXPECT_EQ(fields.year, c.year) << c.date;
        EXPECT_EQ(fields.month, c.month) << c.date;
        EXPECT_EQ(fields.day, c.day) << c.date;
        EXPECT_EQ(fields.hour, c.hour) << c.date;
        EXPECT_EQ(fields.minute, c.minute) << c.date;
        EXPECT_EQ(fields.second, c.second) << c.date;
        DATE back = 0.0;
        ASSERT_TRUE(OSPOleDateFromFields(c.year, c.month, c.day, c.hour, c.minute, c.second, back));
        // The rounded rows do not give back the same double, so equality is judged with the
        // half-second tolerance of the comparison.
        EXPECT_EQ(OSPCompareOleDates(back, c.date), 0) << c.date;
    }
    OSPDateFields fields;
    // One day past either end of the range has no fields. NaN needs its own check because every
    // ordered comparison with it is false, so a test for "too small or too large" would let it
    // through.
    EXPECT_FALSE(OSPOleDateToFields(2958466.0, fields));
    EXPECT_FALSE(OSPOleDateToFields(-657435.0, fields));
    EXPECT_FALSE(OSPOleDateToFields(std::nan(""), fields));
    DATE date = 0.0;
    EXPECT_FALSE(OSPOleDateFromFields(2009, 2, 29, 0, 0, 0, date));
    EXPECT_FALSE(OSPOleDateFromFields(99, 1, 1, 0, 0, 0, date));
    EXPECT_FALSE(OSPOleDateFromFields(2009, 1, 1, 24, 0, 0, date));
}

TEST(Calendar, MakeDateAppliesTheTwoDigitRuleAndClamps)
{
    struct Case {
        UINT year, month, day;
        Ymd expected;
    };
    // Years 0 to 29 become 2000 to 2029, 30 to 99 become 1930 to 1999, and 100 is taken as
    // written. The month is brought into 1 to 12, then the day into the length of that month:
    // 2000-02-30 becomes the 29th.
    const Case cases[] = {
        {29, 2, 30, {2029, 2, 28}},   {30, 0, 0, {1930, 1, 1}},   {2000, 13, 31, {2000, 12, 31}},
        {0, 1, 1, {2000, 1, 1}},      {99, 12, 31, {1999, 12, 31}}, {2000, 2, 30, {2000, 2, 29}},
        {2009, 4, 31, {2009, 4, 30}}, {100, 1, 1, {100, 1, 1}},
    };
    for (const auto& c : cases) {
        const Ymd got = FieldsOf(OSPMakeDate(c.year, c.month, c.day));
        EXPECT_EQ(got.year, c.expected.year) << c.year;
        EXPECT_EQ(got.month, c.expected.month) << c.year;
        EXPECT_EQ(got.day, c.expected.day) << c.year;
        EXPECT_FALSE(OSPHasTimeOfDay(OSPMakeDate(c.year, c.month, c.day)));
    }
    EXPECT_EQ(OSPMakeDate(10000, 1, 1), 0.0);
    // The year 150 lies before 1899, so its value is negative. Only 0.0 means failure, and a test
    // for greater than zero would be wrong.
    EXPECT_EQ(OSPMakeDate(150, 1, 1) != 0.0, true);
}

TEST(Calendar, DaysInMonth)
{
    // 1900 is divisible by 100 but not by 400, so it is no leap year, while 2000 is.
    EXPECT_EQ(OSPDaysInMonth(2, 1900), 28);
    EXPECT_EQ(OSPDaysInMonth(2, 2000), 29);
    EXPECT_EQ(OSPDaysInMonth(2, 2008), 29);
    EXPECT_EQ(OSPDaysInMonth(2, 2009), 28);
    EXPECT_EQ(OSPDaysInMonth(4, 2009), 30);
    EXPECT_EQ(OSPDaysInMonth(12, 2009), 31);
    // A month that does not exist has 0 days, so every day number is too large for it.
    EXPECT_EQ(OSPDaysInMonth(13, 2000), 0);
    EXPECT_EQ(OSPDaysInMonth(0, 2000), 0);
}

TEST(Calendar, DayPartsAndFields)
{
    const DATE noon = MakeDateTime(2009, 5, 13, 12, 0, 0);
    EXPECT_EQ(OSPDateOnly(noon), MakeDateTime(2009, 5, 13, 0, 0, 0));
    // The end of a day is its last whole second, not the next midnight.
    EXPECT_EQ(OSPEndOfDay(noon), MakeDateTime(2009, 5, 13, 23, 59, 59));
    EXPECT_EQ(OSPDateOnly(0.0), 0.0);
    // Zero is taken as no date and stays zero, rather than becoming 23:59:59 on 1899-12-30.
    EXPECT_EQ(OSPEndOfDay(0.0), 0.0);
    // Before 1899-12-30 the time counts forward from midnight as well.
    EXPECT_EQ(OSPDateOnly(-1.25), -1.0);
    // The day comes from the first value and the time from the second, whose own date is ignored.
    EXPECT_EQ(OSPCombineDateTime(noon, MakeDateTime(1999, 1, 1, 8, 30, 15)), MakeDateTime(2009, 5, 13, 8, 30, 15));
    EXPECT_TRUE(OSPHasTimeOfDay(noon));
    EXPECT_FALSE(OSPHasTimeOfDay(OSPDateOnly(noon)));
    // A value without fields is reported as having a time, so TRUE does not prove that the date is
    // valid.
    EXPECT_TRUE(OSPHasTimeOfDay(1e9));
    EXPECT_EQ(OSPGetYear(noon), 2009);
    EXPECT_EQ(OSPGetMonthIndex(noon), 4);
    EXPECT_EQ(OSPGetDayIndex(noon), 12);
    // The failure values differ: -1 for the year, -2 for the two indexes that count from zero.
    EXPECT_EQ(OSPGetYear(1e9), -1);
    EXPECT_EQ(OSPGetMonthIndex(1e9), -2);
    EXPECT_EQ(OSPGetDayIndex(1e9), -2);

    COSPOleDateTime object(noon);
    // Set to invalid by hand so that the check below shows the call itself marking the object
    // valid.
    object.m_status = COSPOleDateTime::invalid;
    OSPTruncateToDate(&object);
    EXPECT_EQ(object.m_dt, OSPDateOnly(noon));
    EXPECT_EQ(object.m_status, COSPOleDateTime::valid);
    OSPExtendToEndOfDay(&object);
    EXPECT_EQ(object.m_dt, OSPEndOfDay(noon));
    // Null is accepted by both functions; the test passes if they return.
    OSPTruncateToDate(nullptr);
    OSPExtendToEndOfDay(nullptr);
}

TEST(Calendar, ComparisonsWithinHalfASecond)
{
    const DATE d = MakeDateTime(2009, 5, 13, 10, 30, 20);
    const double second = 1.0 / 86400.0;
    // Values less than half a second apart are equal, so rounding in the fractions cannot make the
    // same moment differ.
    EXPECT_EQ(OSPCompareOleDates(d, d + 0.4 * second), 0);
    EXPECT_EQ(OSPCompareOleDates(d, d - 0.4 * second), 0);
    EXPECT_EQ(OSPCompareOleDates(d, d + 0.6 * second), -1);
    EXPECT_EQ(OSPCompareOleDates(-1.25, -0.9), -1);  // 06:00 on the 29th is before 21:36 that day
    // The day -1 plus a quarter gives -0.75. On this scale time runs evenly across zero, so values
    // can be subtracted and ordered like plain numbers.
    EXPECT_EQ(OSPOleDateContinuous(-1.25), -0.75);

    EXPECT_TRUE(OSPSameDate(d, OSPDateOnly(d) + 0.9, FALSE));
    EXPECT_FALSE(OSPSameDate(d, d + 1.0, FALSE));
    EXPECT_FALSE(OSPSameDate(d, d + 1.0, TRUE));
    EXPECT_TRUE(OSPSameDate(d, 1e9, TRUE));  // a value without fields constrains nothing
    EXPECT_FALSE(OSPSameDate(d, 1e9, FALSE));

    const DATE other = MakeDateTime(1999, 1, 1, 10, 30, 50);
    // The times differ only in seconds, 20 against 50, and these count only when the flag is TRUE.
    EXPECT_TRUE(OSPSameTime(d, other, FALSE));
    EXPECT_FALSE(OSPSameTime(d, other, TRUE));
    // Here zero is not treated as missing: it is midnight and equals the midnight of another day.
    EXPECT_TRUE(OSPSameTime(0.0, MakeDateTime(2009, 1, 1, 0, 0, 0), TRUE));
    EXPECT_FALSE(OSPSameTime(d, 1e9, FALSE));
    EXPECT_TRUE(OSPSameDateTime(d, d + 0.3 * second, TRUE, FALSE));
    EXPECT_FALSE(OSPSameDateTime(d, other, FALSE, FALSE));
}

TEST(Calendar, DateInRange)
{
    const DATE from = MakeDateTime(2009, 5, 10, 12, 0, 0);
    const DATE to = MakeDateTime(2009, 5, 20, 0, 0, 0);
    // With both limits 0.0 the range is open at both ends and takes any date.
    for (DATE d : {0.0, 1.0, 40000.5, -500.25})
        EXPECT_TRUE(OSPDateInRange(d, 0.0, 0.0)) << d;
    EXPECT_TRUE(OSPDateInRange(MakeDateTime(2009, 5, 20, 23, 0, 0), from, to));
    // The range starts at noon on the 10th, yet 01:00 that day is inside, because limits count as
    // whole days.
    EXPECT_TRUE(OSPDateInRange(MakeDateTime(2009, 5, 10, 1, 0, 0), from, to));
    EXPECT_FALSE(OSPDateInRange(MakeDateTime(2009, 5, 21, 0, 0, 0), from, to));
    EXPECT_FALSE(OSPDateInRange(MakeDateTime(2009, 5, 9, 23, 59, 59), from, to));
    // An upper limit of 0.0 leaves the range open towards the future, while the lower one still
    // applies.
    EXPECT_TRUE(OSPDateInRange(MakeDateTime(2030, 1, 1, 0, 0, 0), from, 0.0));
    EXPECT_FALSE(OSPDateInRange(MakeDateTime(2000, 1, 1, 0, 0, 0), from, 0.0));
}

TEST(Calendar, DateDifference)
{
    struct Case {
        Ymd a, b;
        int years, months, days;
    };
    // Traced for the first row: 1 - 31 is -30 days, so one month is borrowed and its 31 days give
    // 1. The months are then 3 - 1 - 1 = 1.
    const Case cases[] = {
        {{2009, 1, 31}, {2009, 3, 1}, 0, 1, 1},   // the borrowed month is January's 31 days
        {{2000, 5, 13}, {2009, 5, 13}, 9, 0, 0},  {{2008, 12, 31}, {2009, 1, 1}, 0, 0, 1},
        {{2008, 2, 29}, {2009, 2, 28}, 0, 11, 28}, {{1950, 6, 15}, {2009, 5, 13}, 58, 10, 28},
    };
    for (const auto& c : cases) {
        const DATE a = OSPMakeDate(c.a.year, c.a.month, c.a.day);
        const DATE b = OSPMakeDate(c.b.year, c.b.month, c.b.day);
        // Each pair is tried in both orders, since the difference carries no sign.
        for (auto [x, y] : {std::pair{a, b}, std::pair{b, a}}) {
            // Starting at -1 shows that the function writes all three, even where the answer is 0.
            int years = -1, months = -1, days = -1;
            ASSERT_TRUE(OSPDateDifference(x, y, years, months, days));
            EXPECT_EQ(years, c.years) << c.a.year;
            EXPECT_EQ(months, c.months) << c.a.year;
            EXPECT_EQ(days, c.days) << c.a.year;
        }
    }
    int years = 5, months = 5, days = 5;
    // Zero counts as no date, so the call fails and also sets the three outputs from 5 to 0.
    EXPECT_FALSE(OSPDateDifference(0.0, 40000.0, years, months, days));
    EXPECT_EQ(years + months + days, 0);
    // One month and one day turn into a fraction as a twelfth plus one 365th of a year.
    EXPECT_DOUBLE_EQ(OSPYearsBetween(OSPMakeDate(2009, 1, 31), OSPMakeDate(2009, 3, 1)), 1.0 / 12 + 1.0 / 365);
    EXPECT_EQ(OSPYearsBetween(0.0, 40000.0), 0.0);
}

TEST(Calendar, DaysBetweenRoundsToTheSecond)
{
    const DATE a = MakeDateTime(2009, 5, 13, 10, 0, 0);
    const DATE b = MakeDateTime(2009, 5, 15, 12, 30, 15);
    const double expected = 2.0 + (2 * 3600 + 30 * 60 + 15) / 86400.0;
    EXPECT_NEAR(OSPDaysBetween(a, b), expected, 1e-9);
    EXPECT_NEAR(OSPDaysBetween(b, a), expected, 1e-9);
    // The distance is rounded to whole seconds: 0.3 gives none and 0.7 gives one.
    EXPECT_NEAR(OSPDaysBetween(a, a + 0.3 / 86400.0), 0.0, 1e-12);
    EXPECT_NEAR(OSPDaysBetween(a, a + 0.7 / 86400.0), 1.0 / 86400.0, 1e-12);
    // Plain subtraction would give 1.5. The true distance is 0.25 - (-0.75) = 1 day, which needs
    // the continuous scale.
    EXPECT_NEAR(OSPDaysBetween(-1.25, 0.25), 1.0, 1e-9);  // 1899-12-29 06:00 to 1899-12-30 06:00
}

TEST(Calendar, AgesAndToday)
{
    const DATE now = OSPOleDateNow();
    ASSERT_NE(now, 0.0);
    const Ymd today = FieldsOf(now);
    // Ten years before a leap year is never a leap year, so on February 29 the birthday moves to
    // the 28th. That adds one day, about 0.003 years, which the limit of 10.01 below allows for.
    const DATE tenYearsAgo = OSPMakeDate(today.year - 10, today.month, today.day == 29 && today.month == 2 ? 28 : today.day);
    EXPECT_EQ(OSPAgeInYears(tenYearsAgo), 10);
    EXPECT_GE(OSPAgeInYearsExact(tenYearsAgo), 10.0);
    EXPECT_LT(OSPAgeInYearsExact(tenYearsAgo), 10.01);
    // Without a birth date the age is 0, not the years since 1899.
    EXPECT_EQ(OSPAgeInYears(0.0), 0);
    EXPECT_EQ(OSPAgeInYearsExact(0.0), 0.0);
    EXPECT_TRUE(OSPIsToday(now));
    EXPECT_FALSE(OSPIsToday(now - 2.0));
}

}  // namespace date_time_text_test
