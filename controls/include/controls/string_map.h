// COSPStringMap: a short list of string keys and values in insertion order,
// with exact (case-sensitive, byte for byte) lookup and keys joined from
// parts with ";". The import and export code keeps name/value pairs in it.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/afx.h"

struct COSPStringMapEntry {
    CString key;
    CString value;
    int first = 0;
    int second = 0;
    CString extra;
};

// The parts up to the first null joined with ";" (a null first part gives
// an empty key).
CString OSPJoinKey(std::initializer_list<const char*> parts);

class COSPStringMap {
public:
    COSPStringMap() = default;
    ~COSPStringMap() = default;
    COSPStringMap(const COSPStringMap&) = delete;
    COSPStringMap& operator=(const COSPStringMap&) = delete;

    // The first entry with exactly this key; null for none or a null key.
    // Entries stay valid until removed.
    COSPStringMapEntry* Find(const char* key) const;
    CString Lookup(const char* key, const char* defaultValue) const;
    CString LookupJoined(const char* part1, const char* part2, const char* part3, const char* part4,
                         const char* defaultValue) const;
    // Finds or appends the entry of the key and stores the value in it;
    // null (and nothing stored) for a null key.
    COSPStringMapEntry* SetValue(const char* key, const char* value);
    COSPStringMapEntry* SetValueJoined(const char* part1, const char* part2, const char* part3, const char* value);
    BOOL Contains(const char* key) const { return Find(key) != nullptr; }
    BOOL ContainsJoined(const char* part1, const char* part2, const char* part3) const;
    // The entry exists and its value is not empty.
    BOOL IsSet(const char* key) const;
    BOOL IsSetJoined(const char* part1, const char* part2, const char* part3) const;
    // Appends "key: value" for each entry, in order.
    void ToStrings(CStringArray& lines) const;
    void RemoveAll() { m_entries.clear(); }
    int GetCount() const { return static_cast<int>(m_entries.size()); }

private:
    std::vector<std::unique_ptr<COSPStringMapEntry>> m_entries;
};
