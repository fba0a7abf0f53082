#include "utility/string_accumulator.h"

#include <memory>

COSPStringAccumulator::~COSPStringAccumulator() { RemoveAll(); }

COSPStringAccumulatorEntry* COSPStringAccumulator::Find(const char* name) const
{
    const char* wanted = name ? name : "";
    for (COSPStringAccumulatorEntry* entry : m_entries) {
        if (entry->m_name == wanted)
            return entry;
    }
    return nullptr;
}

COSPStringAccumulatorEntry* COSPStringAccumulator::AddFormatted(const char* name, const char* format, ...)
{
    CString text;
    if (format) {
        va_list args;
        va_start(args, format);
        text.FormatV(format, args);
        va_end(args);
    }

    COSPStringAccumulatorEntry* entry = Find(name);
    if (!entry) {
        auto created = std::make_unique<COSPStringAccumulatorEntry>();
        created->m_name = name;
        m_entries.Add(created.get());
        entry = created.release();
    }
    entry->m_texts.Add(text);
    return entry;
}

void COSPStringAccumulator::RemoveAll()
{
    for (COSPStringAccumulatorEntry* entry : m_entries)
        delete entry;
    m_entries.RemoveAll();
}
