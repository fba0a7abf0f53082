/*
 * Checks a date and time held as a count of days in a double, from setting the fields and reading
 * them back to formatting. A table runs good and bad field sets through SetDateTime and compares
 * both the returned status and the stored one. The second test formats one fixed moment under a
 * pinned locale, then values that are null or invalid.
 */
#include "platform/ole_date_time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "testsupport/isolated_folders.h"

namespace ole_date_time_test {

TEST(OleDateTime, SetDateTimeChecksTheFieldsRoundTrip)
{
    struct Case {
        int y, mo, d, h, mi, s;
        bool valid;
    };
    // The rows sit on the limits: years 100 and 9999 pass while 99 and 10000 fail, 29 February
    // passes in 2020 but not in 2019, and hour 24 is refused.
    const Case cases[] = {
        {2020, 1, 31, 23, 59, 59, true}, {1899, 12, 30, 0, 0, 0, true}, {1899, 12, 29, 6, 0, 0, true},
        {2020, 2, 29, 0, 0, 0, true},    {2019, 2, 29, 0, 0, 0, false}, {2020, 13, 1, 0, 0, 0, false},
        {2020, 1, 1, 24, 0, 0, false},   {99, 1, 1, 0, 0, 0, false},    {10000, 1, 1, 0, 0, 0, false},
        {100, 1, 1, 0, 0, 0, true},      {9999, 12, 31, 23, 59, 59, true},
    };
    for (const Case& c : cases) {
        COleDateTime value;
        EXPECT_EQ(value.SetDateTime(c.y, c.mo, c.d, c.h, c.mi, c.s) == 0, c.valid) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(value.GetStatus() == COleDateTime::valid, c.valid);
        if (c.valid) {
            EXPECT_EQ(value.GetYear(), c.y);
            EXPECT_EQ(value.GetMonth(), c.mo);
            EXPECT_EQ(value.GetDay(), c.d);
            EXPECT_EQ(value.GetHour(), c.h);
            EXPECT_EQ(value.GetMinute(), c.mi);
            EXPECT_EQ(value.GetSecond(), c.s);
        } else {
            EXPECT_EQ(value.GetYear(), -1);
        }
    }
    // -1.25 is 1899-12-29 06:00: the fraction counts forward from midnight.
    EXPECT_DOUBLE_EQ(COleDateTime(1899, 12, 29, 6, 0, 0).m_dt, -1.25);
    EXPECT_EQ(COleDateTime(2026, 12, 17, 0, 0, 0).GetDayOfWeek(), 5);  // a Thursday
    // Days count from 1, so 1 February is the 31 days of January plus one.
    EXPECT_EQ(COleDateTime(2026, 2, 1, 0, 0, 0).GetDayOfYear(), 32);
}

TEST(OleDateTime, FormatByPatternAndByTheUsersLocale)
{
    qm::test::SavedEnvironment saved({"LC_ALL", "LC_TIME", "LANG"});
    // LC_ALL outranks LC_TIME, so it has to go before the C locale can decide the formats below.
    unsetenv("LC_ALL");
    setenv("LC_TIME", "C", 1);
    const COleDateTime value(2004, 1, 2, 3, 4, 5);
    EXPECT_STREQ(value.Format("%Y/%m/%d  %H:%M:%S"), "2004/01/02  03:04:05");
    EXPECT_STREQ(value.Format(VAR_DATEVALUEONLY, LANG_USER_DEFAULT), "01/02/04");
    EXPECT_STREQ(value.Format(VAR_TIMEVALUEONLY, LANG_USER_DEFAULT), "03:04:05");
    EXPECT_STREQ(value.Format(0, LANG_USER_DEFAULT), "Fri Jan  2 03:04:05 2004");

    COleDateTime nothing;
    // A null value formats as empty text, while an invalid one gives a message, as does a day
    // count far beyond the year 9999.
    nothing.SetStatus(COleDateTime::null);
    EXPECT_STREQ(nothing.Format("%Y"), "");
    COleDateTime broken;
    broken.SetDate(2019, 2, 30);
    EXPECT_STREQ(broken.Format("%Y"), "Invalid DateTime");
    EXPECT_STREQ(COleDateTime(1e9).Format("%Y"), "Invalid DateTime");
    EXPECT_STREQ(broken.Format(VAR_DATEVALUEONLY), "Invalid DateTime");
}

}  // namespace ole_date_time_test
