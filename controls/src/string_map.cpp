/*
 * Stores text values under text keys, in a list that is searched from the front with a
 * case-sensitive comparison. The joined variants build one key from several parts through
 * OSPJoinKey and then use the plain methods, so both forms reach the same entries.
 */
#include "controls/string_map.h"

#include <cstring>

#include "utility/string_functions_classify.h"

CString OSPJoinKey(std::initializer_list<const char*> parts)
{
    CString key;
    bool first = true;
    for (const char* part : parts) {
        // The first null part ends the key, which lets callers pass fewer parts: "a", "b", null,
        // "d" gives "a;b".
        if (!part)
            break;
        if (!first)
            key += ";";
        key += part;
        first = false;
    }
    return key;
}

COSPStringMapEntry* COSPStringMap::Find(const char* key) const
{
    if (!key)
        return nullptr;
    for (const auto& entry : m_entries)
        if (std::strcmp(entry->key.GetString(), key) == 0)
            return entry.get();
    return nullptr;
}

CString COSPStringMap::Lookup(const char* key, const char* defaultValue) const
{
    if (const COSPStringMapEntry* entry = Find(key))
        return entry->value;
    return CString(defaultValue ? defaultValue : "");
}

CString COSPStringMap::LookupJoined(const char* part1, const char* part2, const char* part3, const char* part4,
                                    const char* defaultValue) const
{
    return Lookup(OSPJoinKey({part1, part2, part3, part4}).GetString(), defaultValue);
}

COSPStringMapEntry* COSPStringMap::SetValue(const char* key, const char* value)
{
    if (!key)
        return nullptr;
    // Reusing an existing entry keeps keys unique; a second SetValue replaces the value and leaves
    // the entry's place in the list.
    COSPStringMapEntry* entry = Find(key);
    if (!entry) {
        // Entries are allocated separately, so a returned pointer stays valid when the vector
        // grows.
        m_entries.push_back(std::make_unique<COSPStringMapEntry>());
        entry = m_entries.back().get();
        entry->key = key;
    }
    entry->value = value ? value : "";
    return entry;
}

COSPStringMapEntry* COSPStringMap::SetValueJoined(const char* part1, const char* part2, const char* part3,
                                                  const char* value)
{
    return SetValue(OSPJoinKey({part1, part2, part3}).GetString(), value);
}

BOOL COSPStringMap::ContainsJoined(const char* part1, const char* part2, const char* part3) const
{
    return Contains(OSPJoinKey({part1, part2, part3}).GetString());
}

BOOL COSPStringMap::IsSet(const char* key) const
{
    const COSPStringMapEntry* entry = Find(key);
    // An entry whose value fails OSPHasText counts as not set, though Find does return it.
    return entry && OSPHasText(entry->value.GetString());
}

BOOL COSPStringMap::IsSetJoined(const char* part1, const char* part2, const char* part3) const
{
    return IsSet(OSPJoinKey({part1, part2, part3}).GetString());
}

void COSPStringMap::ToStrings(CStringArray& lines) const
{
    for (const auto& entry : m_entries) {
        CString line;
        line.Format("%s: %s", entry->key.GetString(), entry->value.GetString());
        lines.Add(line);
    }
}
