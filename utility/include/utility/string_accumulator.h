// COSPStringAccumulator: named groups of texts. A caller adds formatted texts
// under a name and later reads a group back by its name (for example a cache
// of generated values keyed by a composite text).
#pragma once

#include <cstdarg>

#include "platform/collections.h"
#include "platform/cstring.h"

class COSPStringAccumulatorEntry {
public:
    CString m_name;
    CStringArray m_texts;  // in the order they were added
};

class COSPStringAccumulator {
public:
    COSPStringAccumulator() = default;
    COSPStringAccumulator(const COSPStringAccumulator&) = delete;
    COSPStringAccumulator& operator=(const COSPStringAccumulator&) = delete;
    ~COSPStringAccumulator();

    // The first entry whose name equals the name exactly; a null or empty
    // name finds the first entry with an empty name. Null when none.
    COSPStringAccumulatorEntry* Find(const char* name) const;

    // Appends the printf-formatted text to the entry of the name, creating
    // the entry (after the others) when there is none; returns the entry.
    COSPStringAccumulatorEntry* AddFormatted(const char* name, const char* format, ...)
        __attribute__((format(printf, 3, 4)));

    // Frees every entry.
    void RemoveAll();

    INT_PTR GetCount() const { return m_entries.GetSize(); }

private:
    CArray<COSPStringAccumulatorEntry*, COSPStringAccumulatorEntry*> m_entries;  // in order of creation
};
