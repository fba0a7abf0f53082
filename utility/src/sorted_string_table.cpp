#include "utility/sorted_string_table.h"

#include <memory>
#include <string_view>
#include <utility>

namespace {

// Byte-wise with unsigned characters: char_traits<char> compares as unsigned.
int CompareTexts(std::string_view a, std::string_view b) { return a.compare(b); }

std::string_view View(const CString& text) { return text.str(); }
std::string_view View(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

COSPQSortQSearchString::~COSPQSortQSearchString() { COSPQSortQSearchString::RemoveAll(); }

void COSPQSortQSearchString::RemoveAll()
{
    const DWORD count = m_entries.GetCount();
    for (DWORD i = 0; i < count; ++i)
        delete m_entries.GetAt(i);
    m_entries.RemoveAll();
}

tagOSPQEntryString* COSPQSortQSearchString::Add(const char* text, INT64 value, BOOL sorted)
{
    auto entry = std::make_unique<tagOSPQEntryString>();
    entry->text = text;
    entry->value = value;
    const INT64 position = sorted ? FindInsertPosition(text) : GetCount();
    if (position < GetCount())
        m_entries.InsertAt(static_cast<DWORD>(position), entry.get());
    else
        m_entries.Add(entry.get());
    return entry.release();
}

BOOL COSPQSortQSearchString::Remove(const char* text)
{
    INT64 index = -1;
    tagOSPQEntryString* entry = Find(text, &index);
    if (!entry)
        return FALSE;
    m_entries.RemoveAt(static_cast<DWORD>(index));
    delete entry;
    return TRUE;
}

void COSPQSortQSearchString::QuickSortRange(INT64 first, INT64 last)
{
    if (first < 0)
        first = 0;
    if (last > GetCount() - 1)
        last = GetCount() - 1;
    // Recursing only into the smaller part and looping on the larger keeps the
    // stack depth logarithmic whatever the input order.
    while (first < last) {
        const INT64 split = Partition(first, last);
        if (split - first < last - split) {
            QuickSortRange(first, split);
            first = split + 1;
        } else {
            QuickSortRange(split + 1, last);
            last = split;
        }
    }
}

void COSPQSortQSearchString::Sort()
{
    if (GetCount() >= 2)
        QuickSortRange(0, GetCount() - 1);
}

tagOSPQEntryString* COSPQSortQSearchString::Find(const char* text, INT64* index) const
{
    if (GetCount() == 0)
        return nullptr;
    const std::string_view key = View(text);
    INT64 low = 0;
    INT64 high = GetCount() - 1;
    INT64 middle = (low + high) / 2;
    for (;;) {
        const int order = CompareTexts(View(TextAt(middle)), key);
        if (order == 0)
            break;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
        if (high < low)
            return nullptr;
        middle = (low + high) / 2;
    }
    if (index)
        *index = middle;
    return m_entries.GetAt(static_cast<DWORD>(middle));
}

INT64 COSPQSortQSearchString::Partition(INT64 first, INT64 last)
{
    // The median of the first, middle and last texts is moved to the front and
    // used as the pivot, so sorted and reverse-sorted tables split evenly
    // instead of one entry at a time.
    const INT64 middle = first + (last - first) / 2;
    INT64 median = first;
    {
        const std::string_view a = View(TextAt(first));
        const std::string_view b = View(TextAt(middle));
        const std::string_view c = View(TextAt(last));
        if (CompareTexts(a, b) < 0) {
            if (CompareTexts(b, c) < 0)
                median = middle;
            else if (CompareTexts(a, c) < 0)
                median = last;
        } else {
            if (CompareTexts(a, c) > 0)
                median = CompareTexts(b, c) > 0 ? middle : last;
        }
    }
    if (median != first)
        SwapEntries(first, median);

    // Hoare's scheme with the front entry as pivot.
    const CString pivot = TextAt(first);
    INT64 i = first - 1;
    INT64 j = last + 1;
    for (;;) {
        do {
            --j;
        } while (CompareTexts(View(TextAt(j)), View(pivot)) > 0);
        do {
            ++i;
        } while (CompareTexts(View(TextAt(i)), View(pivot)) < 0);
        if (i >= j)
            return j;
        SwapEntries(i, j);
    }
}

INT64 COSPQSortQSearchString::FindInsertPosition(const char* text) const
{
    const INT64 count = GetCount();
    if (count == 0)
        return 0;
    const std::string_view key = View(text);
    if (count == 1)
        return CompareTexts(View(TextAt(0)), key) <= 0 ? 1 : 0;
    INT64 low = 0;
    INT64 high = count - 1;
    while (low <= high) {
        const INT64 middle = (low + high) / 2;
        const int order = CompareTexts(View(TextAt(middle)), key);
        if (order == 0)
            return middle;
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return low;
}

tagOSPQEntryString* COSPQSortQSearchString::GetAt(INT64 index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_entries.GetAt(static_cast<DWORD>(index));
}

const CString& COSPQSortQSearchString::TextAt(INT64 index) const
{
    return m_entries.GetAt(static_cast<DWORD>(index))->text;
}

void COSPQSortQSearchString::SwapEntries(INT64 a, INT64 b)
{
    std::swap(m_entries.GetAt(static_cast<DWORD>(a)), m_entries.GetAt(static_cast<DWORD>(b)));
}
