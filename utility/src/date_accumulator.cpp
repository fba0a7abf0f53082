#include "utility/date_accumulator.h"

#include <cstring>

#include "utility/date_time_text.h"

namespace {

bool InRange(int monthIndex, int dayIndex)
{
    return monthIndex >= 0 && monthIndex < 12 && dayIndex >= 0 && dayIndex < 31;
}

}  // namespace

void COSPTimeDateItemAccumulator_Year::CollectTexts(COSPTextList& target) const
{
    for (const auto& month : m_days)
        CollectTexts(month, target);
}

void COSPTimeDateItemAccumulator_Year::CollectTexts(const COSPTimeDateItemArray* monthDays, COSPTextList& target)
{
    if (!monthDays)
        return;
    for (int day = 0; day < 31; ++day)
        CollectTexts(monthDays[day], target);
}

void COSPTimeDateItemAccumulator_Year::CollectTexts(const COSPTimeDateItemArray& dayItems, COSPTextList& target)
{
    for (const auto& item : dayItems)
        target.Add(item.text);
}

COSPTimeDateItemAccumulator::~COSPTimeDateItemAccumulator()
{
    RemoveAll();
}

BOOL COSPTimeDateItemAccumulator::Add(uint64_t valueA, uint64_t valueB, const char* text, DATE date, BOOL unique)
{
    if (date < kOSPMinOleDate)
        date = kOSPMinOleDate;
    const int year = OSPGetYear(date);
    const int monthIndex = OSPGetMonthIndex(date);
    const int dayIndex = OSPGetDayIndex(date);
    if (year < 0 || !InRange(monthIndex, dayIndex))
        return FALSE;
    COSPTimeDateItemAccumulator_Year* yearObject = FindYear(year);
    if (!yearObject) {
        yearObject = new COSPTimeDateItemAccumulator_Year(year);
        m_years.Add(yearObject);
    }
    COSPTimeDateItemArray& day = yearObject->m_days[monthIndex][dayIndex];
    const char* itemText = text ? text : "";
    if (unique)
        for (const auto& item : day)
            if (item.valueA == valueA && item.valueB == valueB && std::strcmp(item.text, itemText) == 0)
                return TRUE;
    tagOSPTimeDateItemAccumulatorItem item;
    item.valueA = valueA;
    item.valueB = valueB;
    item.text = itemText;
    day.Add(item);
    return TRUE;
}

void COSPTimeDateItemAccumulator::RemoveAll()
{
    for (COSPTimeDateItemAccumulator_Year* year : m_years)
        delete year;
    m_years.RemoveAll();
}

INT_PTR COSPTimeDateItemAccumulator::GetYears(COSPDateValueArray& years, BOOL sort) const
{
    years.RemoveAll();
    for (const COSPTimeDateItemAccumulator_Year* year : m_years)
        years.Add(year->m_year);
    if (sort) {
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (INT_PTR i = 0; i + 1 < years.GetSize(); ++i)
                if (years[i + 1] < years[i]) {
                    std::swap(years[i], years[i + 1]);
                    swapped = true;
                }
        }
    }
    return years.GetSize();
}

uint64_t COSPTimeDateItemAccumulator::GetYearItemCount(int32_t year) const
{
    uint64_t count = 0;
    for (int month = 0; month < 12; ++month)
        count += GetMonthItemCount(year, month);
    return count;
}

uint64_t COSPTimeDateItemAccumulator::GetMonthItemCount(int32_t year, int monthIndex) const
{
    const COSPTimeDateItemArray* days = GetMonthDays(year, monthIndex);
    if (!days)
        return 0;
    uint64_t count = 0;
    for (int day = 0; day < 31; ++day)
        count += static_cast<uint64_t>(days[day].GetSize());
    return count;
}

uint64_t COSPTimeDateItemAccumulator::GetDayItemCount(int32_t year, int monthIndex, int dayIndex) const
{
    const COSPTimeDateItemArray* items = GetDayItems(year, monthIndex, dayIndex);
    return items ? static_cast<uint64_t>(items->GetSize()) : 0;
}

INT_PTR COSPTimeDateItemAccumulator::GetMonths(int32_t year, COSPDateValueArray& months) const
{
    months.RemoveAll();
    if (!FindYear(year))
        return 0;
    for (int month = 0; month < 12; ++month)
        if (GetMonthItemCount(year, month) > 0)
            months.Add(month);
    return months.GetSize();
}

INT_PTR COSPTimeDateItemAccumulator::GetDays(int32_t year, int monthIndex, COSPDateValueArray& days) const
{
    days.RemoveAll();
    const COSPTimeDateItemArray* monthDays = GetMonthDays(year, monthIndex);
    if (!monthDays)
        return 0;
    for (int day = 0; day < 31; ++day)
        if (OSPArrayNotEmpty(monthDays[day]))
            days.Add(day);
    return days.GetSize();
}

INT_PTR COSPTimeDateItemAccumulator::GetItems(int32_t year, int monthIndex, int dayIndex,
                                              COSPTimeDateItemArray& items) const
{
    items.RemoveAll();
    const COSPTimeDateItemArray* day = GetDayItems(year, monthIndex, dayIndex);
    if (!day)
        return 0;
    items.Copy(*day);
    return items.GetSize();
}

COSPTimeDateItemAccumulator_Year* COSPTimeDateItemAccumulator::FindYear(int32_t year) const
{
    for (COSPTimeDateItemAccumulator_Year* object : m_years)
        if (object->m_year == year)
            return object;
    return nullptr;
}

COSPTimeDateItemArray* COSPTimeDateItemAccumulator::GetMonthDays(int32_t year, int monthIndex) const
{
    COSPTimeDateItemAccumulator_Year* object = FindYear(year);
    if (!object || monthIndex < 0 || monthIndex > 11)
        return nullptr;
    return object->m_days[monthIndex];
}

COSPTimeDateItemArray* COSPTimeDateItemAccumulator::GetDayItems(int32_t year, int monthIndex, int dayIndex) const
{
    if (!InRange(monthIndex, dayIndex))
        return nullptr;
    COSPTimeDateItemArray* days = GetMonthDays(year, monthIndex);
    return days ? &days[dayIndex] : nullptr;
}

COSPCategorizedMinMaxDateAccumulator::~COSPCategorizedMinMaxDateAccumulator()
{
    RemoveAll();
}

COSPCategorizedMinMaxDateAccumulatorItem* COSPCategorizedMinMaxDateAccumulator::Find(const char* category,
                                                                                    BOOL create)
{
    const char* name = category ? category : "";
    for (COSPCategorizedMinMaxDateAccumulatorItem* item : m_items)
        if (std::strcmp(item->m_category, name) == 0)
            return item;
    if (!create)
        return nullptr;
    auto* item = new COSPCategorizedMinMaxDateAccumulatorItem;
    item->m_category = name;
    m_items.Add(item);
    return item;
}

void COSPCategorizedMinMaxDateAccumulator::Add(const char* category, DATE date)
{
    COSPCategorizedMinMaxDateAccumulatorItem* item = Find(category, TRUE);
    if (item->m_earliest == 0.0 && item->m_latest == 0.0) {
        item->m_earliest = item->m_latest = date;
        return;
    }
    if (date < item->m_earliest)
        item->m_earliest = date;
    if (date > item->m_latest)
        item->m_latest = date;
}

BOOL COSPCategorizedMinMaxDateAccumulator::IsLatest(const char* category, DATE date)
{
    const COSPCategorizedMinMaxDateAccumulatorItem* item = Find(category, FALSE);
    return item && date == item->m_latest;
}

void COSPCategorizedMinMaxDateAccumulator::RemoveAll()
{
    for (COSPCategorizedMinMaxDateAccumulatorItem* item : m_items)
        delete item;
    m_items.RemoveAll();
}
