// COSPStringReplacer: tag texts, each with a value, that replaces every tag
// in a target text by its value (for example "<PATIENTNAME>" in a page text).
// Tags compare exactly (case-sensitive).
#pragma once

#include "platform/collections.h"
#include "platform/cstring.h"

class COSPStringReplacerEntry {
public:
    CString m_tag;
    CString m_value;
};

class COSPStringReplacer {
public:
    COSPStringReplacer() = default;
    COSPStringReplacer(const COSPStringReplacer&) = delete;
    COSPStringReplacer& operator=(const COSPStringReplacer&) = delete;
    ~COSPStringReplacer();

    // Index of the entry with that tag, -1 when none.
    int FindTag(const char* tag) const;
    // Appends the tag with an empty value unless it is there.
    void AddTag(const char* tag);
    // Sets the tag's value, appending the tag when it is new.
    void SetValue(const char* tag, const char* value);
    // Every value becomes empty; the tags stay.
    void ClearValues();
    // Entry by entry in order, every occurrence of the tag in the target is
    // replaced by its value, or by the fallback text when the value is empty.
    // A null target is left alone.
    void Apply(CString* target, const char* fallback) const;
    // Frees every entry.
    void RemoveAll();

    INT_PTR GetCount() const { return m_entries.GetSize(); }

private:
    CArray<COSPStringReplacerEntry*, COSPStringReplacerEntry*> m_entries;  // in order of creation
};
