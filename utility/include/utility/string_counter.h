// Named counters of distinct texts: how often each text was seen. Entries
// and counters live in segmented arrays so that they can hold very many
// texts. Searches are linear, in order, with exact comparison; counts start
// at 1 and never decrease.
#pragma once

#include <cstdint>

#include "platform/cstring.h"
#include "platform/win_types.h"
#include "utility/segmented_array.h"

struct tagOSPSCounterEntry {
    CString text;
    int32_t count = 0;
};

class COSPStringCounter {
public:
    explicit COSPStringCounter(const char* name = nullptr) : m_name(name) {}
    COSPStringCounter(const COSPStringCounter&) = delete;
    COSPStringCounter& operator=(const COSPStringCounter&) = delete;

    // The first entry whose text equals the text exactly, with its position;
    // null when none.
    tagOSPSCounterEntry* FindEntry(const char* text, DWORD* position = nullptr);

    // The text's count plus 1, stored and returned; a new text is appended
    // with count 1.
    int32_t Increment(const char* text);

    const CString& GetName() const { return m_name; }
    DWORD GetEntryCount() const { return m_entries.GetCount(); }
    const tagOSPSCounterEntry& GetEntryAt(DWORD index) const { return m_entries.GetAt(index); }

private:
    COTPArray<tagOSPSCounterEntry> m_entries;  // in order of first sight
    CString m_name;
};

class COSPStringCounterList {
public:
    COSPStringCounterList() = default;
    COSPStringCounterList(const COSPStringCounterList&) = delete;
    COSPStringCounterList& operator=(const COSPStringCounterList&) = delete;
    ~COSPStringCounterList();

    // The counter with that exact name, or null.
    COSPStringCounter* FindCounter(const char* name) const;
    // FindCounter, or a new counter of that name appended to the list.
    COSPStringCounter* GetCounter(const char* name);
    // Counts the text in the named counter; returns its new count.
    int32_t Count(const char* name, const char* text);
    // Frees every counter with its entries.
    void RemoveAll();

    DWORD GetCounterCount() const { return m_counters.GetCount(); }
    // The counter at the index (in order of creation), null when out of range.
    COSPStringCounter* GetCounterAt(DWORD index) const;

private:
    COTPArray<COSPStringCounter*, COSPStringCounter*> m_counters;  // in order of creation
};
