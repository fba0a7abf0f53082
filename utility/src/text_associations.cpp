#include "utility/text_associations.h"

#include <cstring>

#include "utility/buffered_file.h"

COSPTextAssociationManager::~COSPTextAssociationManager()
{
    RemoveAll();
}

BOOL COSPTextAssociationManager::Load(COSPBufferedFile* file)
{
    if (!file)
        return FALSE;
    RemoveAll();
    unsigned int count = 0;
    if (!file->Read(count))
        return FALSE;
    // The count is not trusted for an allocation: entries are read one by one
    // until the count is reached or the block ends.
    for (unsigned int i = 0; i < count; ++i) {
        ULONGLONG key = 0;
        CString text;
        if (!file->Read(key) || !file->ReadString(text))
            return FALSE;
        if (text.IsEmpty())
            continue;
        _OSPTextAssociationEntry entry;
        entry.key = key;
        entry.text = new char[static_cast<size_t>(text.GetLength()) + 1];
        std::memcpy(entry.text, text.GetString(), static_cast<size_t>(text.GetLength()) + 1);
        m_entries.Add(entry);
    }
    return TRUE;
}

void COSPTextAssociationManager::RemoveAll()
{
    for (_OSPTextAssociationEntry& entry : m_entries)
        delete[] entry.text;
    m_entries.RemoveAll();
}
