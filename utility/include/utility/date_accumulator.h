// In-memory collections that group records by date: items filed under year,
// month and day; and the earliest and latest date seen for each category.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/ole_date.h"
#include "utility/segmented_array.h"

struct tagOSPTimeDateItemAccumulatorItem {
    uint64_t valueA = 0;
    uint64_t valueB = 0;
    CString text;
};

using COSPTimeDateItemArray = CArray<tagOSPTimeDateItemAccumulatorItem, const tagOSPTimeDateItemAccumulatorItem&>;
using COSPDateValueArray = CArray<int32_t, int32_t>;
using COSPTextList = COTPArray<CString, const CString&>;

// TRUE when the array holds at least one element.
template <class Array>
BOOL OSPArrayNotEmpty(const Array& array)
{
    return array.GetSize() > 0;
}

class COSPTimeDateItemAccumulator_Year {
public:
    explicit COSPTimeDateItemAccumulator_Year(int32_t year) : m_year(year) {}

    // The texts of the year's items: months, days and items in order.
    void CollectTexts(COSPTextList& target) const;
    // The texts of one month's 31 day arrays, and of one day's array.
    static void CollectTexts(const COSPTimeDateItemArray* monthDays, COSPTextList& target);
    static void CollectTexts(const COSPTimeDateItemArray& dayItems, COSPTextList& target);

    int32_t m_year;
    COSPTimeDateItemArray m_days[12][31];
};

class COSPTimeDateItemAccumulator {
public:
    COSPTimeDateItemAccumulator() = default;
    ~COSPTimeDateItemAccumulator();
    COSPTimeDateItemAccumulator(const COSPTimeDateItemAccumulator&) = delete;
    COSPTimeDateItemAccumulator& operator=(const COSPTimeDateItemAccumulator&) = delete;

    // Files the item under the date's day. With `unique`, an item equal in
    // both values and its text to one on that day is not filed again. Dates
    // after 9999-12-31 have no day and file nothing (FALSE).
    BOOL Add(uint64_t valueA, uint64_t valueB, const char* text, DATE date, BOOL unique);
    void RemoveAll();

    INT_PTR GetYears(COSPDateValueArray& years, BOOL sort) const;
    uint64_t GetYearItemCount(int32_t year) const;
    uint64_t GetMonthItemCount(int32_t year, int monthIndex) const;
    uint64_t GetDayItemCount(int32_t year, int monthIndex, int dayIndex) const;
    INT_PTR GetMonths(int32_t year, COSPDateValueArray& months) const;
    INT_PTR GetDays(int32_t year, int monthIndex, COSPDateValueArray& days) const;
    INT_PTR GetItems(int32_t year, int monthIndex, int dayIndex, COSPTimeDateItemArray& items) const;

    COSPTimeDateItemAccumulator_Year* FindYear(int32_t year) const;
    // The month's 31 day arrays, or null.
    COSPTimeDateItemArray* GetMonthDays(int32_t year, int monthIndex) const;
    COSPTimeDateItemArray* GetDayItems(int32_t year, int monthIndex, int dayIndex) const;

    CString m_label;

private:
    CArray<COSPTimeDateItemAccumulator_Year*, COSPTimeDateItemAccumulator_Year*> m_years;  // first-seen order
};

class COSPCategorizedMinMaxDateAccumulatorItem {
public:
    DATE m_earliest = 0.0;
    DATE m_latest = 0.0;
    CString m_category;
};

class COSPCategorizedMinMaxDateAccumulator {
public:
    COSPCategorizedMinMaxDateAccumulator() = default;
    ~COSPCategorizedMinMaxDateAccumulator();
    COSPCategorizedMinMaxDateAccumulator(const COSPCategorizedMinMaxDateAccumulator&) = delete;
    COSPCategorizedMinMaxDateAccumulator& operator=(const COSPCategorizedMinMaxDateAccumulator&) = delete;

    // Exact, case-sensitive category match; with `create` a missing
    // category is appended.
    COSPCategorizedMinMaxDateAccumulatorItem* Find(const char* category, BOOL create);
    void Add(const char* category, DATE date);
    BOOL IsLatest(const char* category, DATE date);
    void RemoveAll();

    INT_PTR GetCount() const { return m_items.GetSize(); }

private:
    CArray<COSPCategorizedMinMaxDateAccumulatorItem*, COSPCategorizedMinMaxDateAccumulatorItem*> m_items;
};
