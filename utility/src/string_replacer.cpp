/*
 * Holds a list of tags with values and replaces the tags in a target string by their values.
 * AddTag and SetValue both look a tag up with FindTag first, so a tag occurs once. The entries are
 * heap objects owned by the list and deleted in RemoveAll.
 */
#include "utility/string_replacer.h"

#include <memory>

#include "utility/string_functions_replace.h"

COSPStringReplacer::~COSPStringReplacer() { RemoveAll(); }

int COSPStringReplacer::FindTag(const char* tag) const
{
    // A null tag is looked up as the empty string.
    const char* wanted = tag ? tag : "";
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        if (m_entries[i]->m_tag == wanted)
            return static_cast<int>(i);
    }
    return -1;
}

void COSPStringReplacer::AddTag(const char* tag)
{
    if (FindTag(tag) >= 0)
        return;
    auto entry = std::make_unique<COSPStringReplacerEntry>();
    entry->m_tag = tag;
    m_entries.Add(entry.get());
    entry.release();
}

void COSPStringReplacer::SetValue(const char* tag, const char* value)
{
    const int index = FindTag(tag);
    if (index >= 0) {
        m_entries[index]->m_value = value;
        return;
    }
    auto entry = std::make_unique<COSPStringReplacerEntry>();
    entry->m_tag = tag;
    entry->m_value = value;
    m_entries.Add(entry.get());
    entry.release();
}

void COSPStringReplacer::ClearValues()
{
    // The tags stay registered; Apply uses its fallback for them until they get a value again.
    for (COSPStringReplacerEntry* entry : m_entries)
        entry->m_value.Empty();
}

void COSPStringReplacer::Apply(CString* target, const char* fallback) const
{
    if (!target)
        return;
    // Entries work one after the other on the same string, so order matters: with A set to "B" and
    // then B set to "C", the text "A" ends as "C".
    for (const COSPStringReplacerEntry* entry : m_entries) {
        const char* replacement = entry->m_value.IsEmpty() ? (fallback ? fallback : "") : entry->m_value.GetString();
        OSPReplaceAll(target, entry->m_tag, replacement);
    }
}

void COSPStringReplacer::RemoveAll()
{
    for (COSPStringReplacerEntry* entry : m_entries)
        delete entry;
    m_entries.RemoveAll();
}
