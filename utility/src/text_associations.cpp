/*
 * Keeps texts under 64-bit keys and saves them to or loads them from a buffered file. Each entry
 * owns a character array that Add allocates and RemoveAll frees, so copying a manager goes through
 * Add and never shares pointers. Save writes the count and then key and text of each entry, the
 * order in which Load reads them.
 */
#include "utility/text_associations.h"

#include <cstring>

#include "utility/buffered_file.h"

COSPTextAssociationManager::~COSPTextAssociationManager()
{
    RemoveAll();
}

COSPTextAssociationManager::COSPTextAssociationManager(const COSPTextAssociationManager& other)
{
    *this = other;
}

COSPTextAssociationManager& COSPTextAssociationManager::operator=(const COSPTextAssociationManager& other)
{
    // Without this check RemoveAll would free the texts that are about to be copied.
    if (this == &other)
        return *this;
    RemoveAll();
    for (INT_PTR i = 0; i < other.GetCount(); ++i)
        Add(other.GetAt(i).key, other.GetAt(i).text);
    return *this;
}

void COSPTextAssociationManager::Add(uint64_t key, const char* text)
{
    // Empty texts are dropped, so every stored entry has a valid text pointer. Keys are not
    // compared, and a repeated key adds a further entry.
    if (text == nullptr || *text == '\0')
        return;
    const size_t length = std::strlen(text);
    _OSPTextAssociationEntry entry;
    entry.key = key;
    // The extra byte holds the terminating null: "abc" takes 4 bytes.
    entry.text = new char[length + 1];
    std::memcpy(entry.text, text, length + 1);
    m_entries.Add(entry);
}

BOOL COSPTextAssociationManager::Save(COSPBufferedFile* file) const
{
    if (!file || !file->Write(static_cast<unsigned int>(m_entries.GetSize())))
        return FALSE;
    for (const _OSPTextAssociationEntry& entry : m_entries) {
        // When this fails, the count and the entries before this one are already written.
        if (std::strlen(entry.text) >= 65536)
            return FALSE;
        if (!file->Write(static_cast<ULONGLONG>(entry.key)) || !file->WriteString(entry.text))
            return FALSE;
    }
    return TRUE;
}

BOOL COSPTextAssociationManager::Load(COSPBufferedFile* file)
{
    if (!file)
        return FALSE;
    // The old entries go before anything is read, so after a failure the list holds just the
    // entries read up to then.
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
        Add(key, text);
    }
    return TRUE;
}

void COSPTextAssociationManager::RemoveAll()
{
    for (_OSPTextAssociationEntry& entry : m_entries)
        delete[] entry.text;
    m_entries.RemoveAll();
}
