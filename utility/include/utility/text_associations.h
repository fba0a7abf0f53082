// COSPTextAssociationManager: texts associated with 64-bit keys, read from a
// block of a binary file (the tooth progression file holds one).
#pragma once

#include <cstdint>

#include "platform/afx.h"

class COSPBufferedFile;

struct _OSPTextAssociationEntry {
    uint64_t key = 0;
    char* text = nullptr;  // NUL-terminated, owned by the manager
};

class COSPTextAssociationManager {
public:
    COSPTextAssociationManager() = default;
    // Copies are deep: every text is the copy's own.
    COSPTextAssociationManager(const COSPTextAssociationManager& other);
    COSPTextAssociationManager& operator=(const COSPTextAssociationManager& other);
    virtual ~COSPTextAssociationManager();

    // Replaces the entries with those of the block: a 32-bit count, then per
    // entry the 64-bit key and a counted narrow string. Entries with an empty
    // text are not kept. FALSE at the first read that fails, keeping the
    // entries read before it.
    BOOL Load(COSPBufferedFile* file);
    // Writes the block Load reads; FALSE when a write does not take all its
    // bytes or a text is too long for a reader (65,536 bytes or more).
    BOOL Save(COSPBufferedFile* file) const;
    // Appends the pair; an empty text is not kept (a reader would skip it).
    void Add(uint64_t key, const char* text);
    void RemoveAll();

    INT_PTR GetCount() const { return m_entries.GetSize(); }
    // In file order; the index must be below GetCount.
    const _OSPTextAssociationEntry& GetAt(INT_PTR index) const { return m_entries[index]; }

private:
    CArray<_OSPTextAssociationEntry, const _OSPTextAssociationEntry&> m_entries;
};
