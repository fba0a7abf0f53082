/*
 * Checks how items are filed by calendar day, and how a second accumulator keeps the earliest and
 * latest date per category. The fixture files three items on two days, and the tests read them
 * back as counts, item arrays and collected texts. Lookups take the year as it is but month and
 * day from zero, while OSPMakeDate counts them from one: May 13 is looked up as 4, 12.
 */
#include "utility/date_accumulator.h"

#include <gtest/gtest.h>

#include <vector>

#include "utility/date_time_text.h"

namespace date_accumulator_test {

std::vector<int32_t> Values(const COSPDateValueArray& array)
{
    return std::vector<int32_t>(array.begin(), array.end());
}

class DateAccumulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The added quarter is 06:00, and the next item has no time, yet both belong to the same
        // day.
        ASSERT_TRUE(accumulator.Add(0, 100, "1.2.3", OSPMakeDate(2009, 5, 13) + 0.25, FALSE));
        ASSERT_TRUE(accumulator.Add(1, 200, "1.2.4", OSPMakeDate(2009, 5, 13), FALSE));
        ASSERT_TRUE(accumulator.Add(2, 300, "1.2.5", OSPMakeDate(2008, 12, 31), FALSE));
    }

    COSPTimeDateItemAccumulator accumulator;
};

TEST_F(DateAccumulator, YearsMonthsDaysAndCounts)
{
    COSPDateValueArray values;
    // The flag chooses the order: FALSE gives the newest year first, TRUE the oldest.
    EXPECT_EQ(accumulator.GetYears(values, FALSE), 2);
    EXPECT_EQ(Values(values), (std::vector<int32_t>{2009, 2008}));
    EXPECT_EQ(accumulator.GetYears(values, TRUE), 2);
    EXPECT_EQ(Values(values), (std::vector<int32_t>{2008, 2009}));
    EXPECT_EQ(accumulator.GetYearItemCount(2009), 2u);
    EXPECT_EQ(accumulator.GetYearItemCount(2008), 1u);
    EXPECT_EQ(accumulator.GetYearItemCount(2010), 0u);
    EXPECT_EQ(accumulator.GetMonths(2009, values), 1);
    EXPECT_EQ(Values(values), (std::vector<int32_t>{4}));
    EXPECT_EQ(accumulator.GetDays(2009, 4, values), 1);
    EXPECT_EQ(Values(values), (std::vector<int32_t>{12}));
    EXPECT_EQ(accumulator.GetMonthItemCount(2009, 4), 2u);
    EXPECT_EQ(accumulator.GetDayItemCount(2009, 4, 12), 2u);
    EXPECT_EQ(accumulator.GetDayItemCount(2008, 11, 30), 1u);

    // Out of range and absent lookups answer empty.
    EXPECT_EQ(accumulator.GetDayItemCount(2009, 4, 31), 0u);
    EXPECT_EQ(accumulator.GetDayItemCount(2009, 4, -1), 0u);
    // December is 11, so 12 is the first month out of range.
    EXPECT_EQ(accumulator.GetMonthItemCount(2009, 12), 0u);
    EXPECT_EQ(accumulator.GetMonths(1999, values), 0);
    // The array still held the 12 from GetDays, so a failed lookup has to clear it.
    EXPECT_TRUE(values.IsEmpty());
    EXPECT_EQ(accumulator.GetDays(2009, 12, values), 0);
    // The lookups that return pointers answer null for an absent day or month, so callers must
    // test before they dereference.
    EXPECT_EQ(accumulator.GetMonthDays(2009, 12), nullptr);
    EXPECT_EQ(accumulator.GetDayItems(2009, 4, 31), nullptr);
    EXPECT_EQ(accumulator.FindYear(1999), nullptr);
    ASSERT_NE(accumulator.FindYear(2008), nullptr);
    EXPECT_EQ(accumulator.FindYear(2008)->m_year, 2008);
}

TEST_F(DateAccumulator, ItemsInFilingOrderAndTheirTexts)
{
    COSPTimeDateItemArray items;
    ASSERT_EQ(accumulator.GetItems(2009, 4, 12, items), 2);
    EXPECT_EQ(items[0].valueA, 0u);
    EXPECT_EQ(items[0].valueB, 100u);
    EXPECT_EQ(items[0].text.str(), "1.2.3");
    EXPECT_EQ(items[1].text.str(), "1.2.4");
    EXPECT_EQ(accumulator.GetItems(2009, 4, 13, items), 0);
    EXPECT_TRUE(items.IsEmpty());

    // Filed last but expected first: texts are collected by month, and within one day in filing
    // order.
    ASSERT_TRUE(accumulator.Add(3, 400, "1.2.6", OSPMakeDate(2009, 1, 2), FALSE));
    COSPTextList texts;
    accumulator.FindYear(2009)->CollectTexts(texts);
    ASSERT_EQ(texts.GetCount(), 3u);
    EXPECT_EQ(texts.GetAt(0).str(), "1.2.6");  // January before May
    EXPECT_EQ(texts.GetAt(1).str(), "1.2.3");
    EXPECT_EQ(texts.GetAt(2).str(), "1.2.4");
    COSPTextList monthTexts;
    COSPTimeDateItemAccumulator_Year::CollectTexts(accumulator.GetMonthDays(2009, 4), monthTexts);
    EXPECT_EQ(monthTexts.GetCount(), 2u);
    COSPTextList dayTexts;
    // The dereference relies on the fixture's item of 2008-12-31.
    COSPTimeDateItemAccumulator_Year::CollectTexts(*accumulator.GetDayItems(2008, 11, 30), dayTexts);
    ASSERT_EQ(dayTexts.GetCount(), 1u);
    EXPECT_EQ(dayTexts.GetAt(0).str(), "1.2.5");
}

TEST_F(DateAccumulator, UniqueItemsAreFiledOncePerDay)
{
    const DATE day = OSPMakeDate(2010, 3, 4);
    EXPECT_TRUE(accumulator.Add(7, 8, "x", day, TRUE));
    // A duplicate on the same day is dropped but still returns TRUE, so the result does not tell
    // whether the item was stored.
    EXPECT_TRUE(accumulator.Add(7, 8, "x", day + 0.5, TRUE));
    EXPECT_EQ(accumulator.GetDayItemCount(2010, 2, 3), 1u);
    EXPECT_TRUE(accumulator.Add(7, 8, "X", day, TRUE));  // texts compare exactly
    // Both values and the text must match for a duplicate. This item differs in the second value,
    // which makes three on the day.
    EXPECT_TRUE(accumulator.Add(7, 9, "x", day, TRUE));
    EXPECT_EQ(accumulator.GetDayItemCount(2010, 2, 3), 3u);
    // Uniqueness ends with the day: the same item is filed again on the next one, and the month
    // then holds 3 + 1 = 4.
    EXPECT_TRUE(accumulator.Add(7, 8, "x", day + 1.0, TRUE));
    EXPECT_EQ(accumulator.GetMonthItemCount(2010, 2), 4u);
    EXPECT_TRUE(accumulator.Add(7, 8, "x", day, FALSE));  // without the flag: filed again
    EXPECT_EQ(accumulator.GetDayItemCount(2010, 2, 3), 4u);
}

TEST_F(DateAccumulator, EdgeDates)
{
    // A date of 0.0 is 1899-12-30, a real day here, hence month 11 and day 29.
    EXPECT_TRUE(accumulator.Add(9, 9, "zero", 0.0, FALSE));
    EXPECT_EQ(accumulator.GetDayItemCount(1899, 11, 29), 1u);
    // Before the year 100: raised to 100-01-01.
    EXPECT_TRUE(accumulator.Add(9, 9, "early", -1e7, FALSE));
    EXPECT_EQ(accumulator.GetDayItemCount(100, 0, 0), 1u);
    // After 9999-12-31 there is no day to file under.
    EXPECT_FALSE(accumulator.Add(9, 9, "late", 3e6, FALSE));
    COSPDateValueArray years;
    // The two accepted edge dates add the years 100 and 1899, while the rejected one leaves no
    // year behind.
    EXPECT_EQ(accumulator.GetYears(years, TRUE), 4);
    EXPECT_EQ(Values(years), (std::vector<int32_t>{100, 1899, 2008, 2009}));
    accumulator.RemoveAll();
    EXPECT_EQ(accumulator.GetYears(years, FALSE), 0);
    EXPECT_EQ(accumulator.GetYearItemCount(2009), 0u);
}

TEST(CategorizedMinMaxDateAccumulator, KeepsEarliestAndLatestPerCategory)
{
    COSPCategorizedMinMaxDateAccumulator accumulator;
    const DATE d1 = OSPMakeDate(2009, 5, 13);
    const DATE d2 = OSPMakeDate(2010, 1, 1);
    const DATE d0 = OSPMakeDate(2001, 1, 1);
    accumulator.Add("A", d1);
    accumulator.Add("A", d2);
    // The earliest date arrives last, so the minimum has to move after the first Add.
    accumulator.Add("A", d0);
    EXPECT_TRUE(accumulator.IsLatest("A", d2));
    EXPECT_FALSE(accumulator.IsLatest("A", d1));
    EXPECT_FALSE(accumulator.IsLatest("B", d2));
    EXPECT_FALSE(accumulator.IsLatest("a", d2));  // case matters
    const COSPCategorizedMinMaxDateAccumulatorItem* item = accumulator.Find("A", FALSE);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_earliest, d0);
    EXPECT_EQ(item->m_latest, d2);

    accumulator.Add("a", d1);
    EXPECT_EQ(accumulator.GetCount(), 2);
    EXPECT_TRUE(accumulator.IsLatest("a", d1));
    EXPECT_EQ(accumulator.Find("missing", FALSE), nullptr);
    // Still two categories: the failed lookups of "B" and "missing" created nothing.
    EXPECT_EQ(accumulator.GetCount(), 2);
    // With TRUE an absent category is created with zero dates, and asking again returns the same
    // entry.
    COSPCategorizedMinMaxDateAccumulatorItem* created = accumulator.Find("new", TRUE);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->m_category.str(), "new");
    EXPECT_EQ(created->m_earliest, 0.0);
    EXPECT_EQ(accumulator.Find("new", TRUE), created);
    accumulator.RemoveAll();
    EXPECT_EQ(accumulator.GetCount(), 0);
}

TEST(CategorizedMinMaxDateAccumulator, ZeroDatesAreNoDates)
{
    COSPCategorizedMinMaxDateAccumulator accumulator;
    // A zero date creates the category but sets neither limit.
    accumulator.Add("A", 0.0);
    const COSPCategorizedMinMaxDateAccumulatorItem* item = accumulator.Find("A", FALSE);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->m_earliest, 0.0);
    EXPECT_EQ(item->m_latest, 0.0);
    const DATE d = OSPMakeDate(2009, 5, 13);
    // A plain minimum would keep 0.0 as the earliest, since 0.0 is less than d. The first real
    // date must replace both zeros. The pointer fetched earlier sees the change because the entry
    // is updated in place.
    accumulator.Add("A", d);
    EXPECT_EQ(item->m_earliest, d);
    EXPECT_EQ(item->m_latest, d);
}

}  // namespace date_accumulator_test
