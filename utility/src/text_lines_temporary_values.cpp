/*
 * Collects entries through base-class pointers and owns them: Add takes an entry over, and
 * RemoveAll, which the destructor also calls, deletes it.
 */
#include "utility/text_lines_temporary_values.h"

COSPTemporaryVariableValues_ENTRYBASE::~COSPTemporaryVariableValues_ENTRYBASE() = default;

COSPTemporaryVariableValues::~COSPTemporaryVariableValues()
{
    RemoveAll();
}

INT_PTR COSPTemporaryVariableValues::Add(COSPTemporaryVariableValues_ENTRYBASE* entry)
{
    // Null is refused with -1. A pointer may be added only once, since it is deleted once per
    // place in the list.
    if (!entry)
        return -1;
    return m_entries.Add(entry);
}

void COSPTemporaryVariableValues::RemoveAll()
{
    for (COSPTemporaryVariableValues_ENTRYBASE* entry : m_entries)
        delete entry;
    m_entries.RemoveAll();
}
