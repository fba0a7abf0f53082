// COSPQSortQSearchString: texts, each with a 64-bit value of the caller's,
// kept in a segmented array; sorted by quicksort, searched by bisection, and
// new entries can go straight to their sorted place. Texts compare byte by
// byte as unsigned characters (case-sensitive).
#pragma once

#include "platform/cstring.h"
#include "platform/win_types.h"
#include "utility/segmented_array.h"

struct tagOSPQEntryString {
    CString text;
    INT64 value = 0;  // the caller's, e.g. the index of the result it describes
};

class COSPQSortQSearchString {
public:
    COSPQSortQSearchString() = default;
    COSPQSortQSearchString(const COSPQSortQSearchString&) = delete;
    COSPQSortQSearchString& operator=(const COSPQSortQSearchString&) = delete;
    virtual ~COSPQSortQSearchString();

    // Frees every entry and empties the table.
    virtual void RemoveAll();
    // A new entry; with sorted TRUE it goes to its sorted place (the table is
    // expected to be sorted), else to the end.
    virtual tagOSPQEntryString* Add(const char* text, INT64 value, BOOL sorted);
    // Frees the entry that Find finds for the text; TRUE when there was one.
    virtual BOOL Remove(const char* text);
    // Sorts the entries from first to last inclusive.
    virtual void QuickSortRange(INT64 first, INT64 last);
    virtual void Sort();
    // The entry whose text equals the text (the table must be sorted), with
    // its index; null when absent.
    virtual tagOSPQEntryString* Find(const char* text, INT64* index = nullptr) const;
    // One quicksort step over first..last; returns the split index p, with
    // every text up to p not greater than every text after it.
    virtual INT64 Partition(INT64 first, INT64 last);
    // The index at which the text keeps the order (before an equal entry).
    virtual INT64 FindInsertPosition(const char* text) const;

    INT64 GetCount() const { return m_entries.GetCount(); }
    // The entry at the index, null when out of range.
    tagOSPQEntryString* GetAt(INT64 index) const;

private:
    const CString& TextAt(INT64 index) const;
    void SwapEntries(INT64 a, INT64 b);

    COTPArray<tagOSPQEntryString*, tagOSPQEntryString*> m_entries;
};
