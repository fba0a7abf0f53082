#include "utility/string_counter.h"

#include <memory>
#include <string_view>

tagOSPSCounterEntry* COSPStringCounter::FindEntry(const char* text, DWORD* position)
{
    const std::string_view wanted = text ? text : "";
    const DWORD count = m_entries.GetCount();
    // Block by block: the search visits every entry, so locating each one
    // through its index would only add work.
    DWORD first = 0;
    while (first < count) {
        DWORD inBlock = 0;
        auto* block = m_entries.LocateElement(first, &inBlock);
        const INT_PTR size = block->GetSize();
        for (INT_PTR k = 0; k < size; ++k) {
            tagOSPSCounterEntry& entry = block->ElementAt(k);
            if (entry.text.str() == wanted) {
                if (position)
                    *position = first + static_cast<DWORD>(k);
                return &entry;
            }
        }
        first += static_cast<DWORD>(size);
    }
    return nullptr;
}

int32_t COSPStringCounter::Increment(const char* text)
{
    if (tagOSPSCounterEntry* entry = FindEntry(text))
        return ++entry->count;
    tagOSPSCounterEntry fresh;
    fresh.text = text;
    fresh.count = 1;
    m_entries.Add(fresh);
    return 1;
}

COSPStringCounterList::~COSPStringCounterList() { RemoveAll(); }

COSPStringCounter* COSPStringCounterList::FindCounter(const char* name) const
{
    const char* wanted = name ? name : "";
    const DWORD count = m_counters.GetCount();
    for (DWORD i = 0; i < count; ++i) {
        COSPStringCounter* counter = m_counters.GetAt(i);
        if (counter->GetName() == wanted)
            return counter;
    }
    return nullptr;
}

COSPStringCounter* COSPStringCounterList::GetCounter(const char* name)
{
    if (COSPStringCounter* counter = FindCounter(name))
        return counter;
    auto created = std::make_unique<COSPStringCounter>(name);
    m_counters.Add(created.get());
    return created.release();
}

int32_t COSPStringCounterList::Count(const char* name, const char* text)
{
    return GetCounter(name)->Increment(text);
}

void COSPStringCounterList::RemoveAll()
{
    const DWORD count = m_counters.GetCount();
    for (DWORD i = 0; i < count; ++i)
        delete m_counters.GetAt(i);
    m_counters.RemoveAll();
}

COSPStringCounter* COSPStringCounterList::GetCounterAt(DWORD index) const
{
    return index < m_counters.GetCount() ? m_counters.GetAt(index) : nullptr;
}
