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
    COSPTextAssociationManager(const COSPTextAssociationManager&) = delete;
    COSPTextAssociationManager& operator=(const COSPTextAssociationManager&) = delete;
    virtual ~COSPTextAssociationManager();

    // Replaces the entries with those of the block: a 32-bit count, then per
    // entry the 64-bit key and a counted narrow string. Entries with an empty
    // text are not kept. FALSE at the first read that fails, keeping the
    // entries read before it.
    BOOL Load(COSPBufferedFile* file);
    void RemoveAll();

    INT_PTR GetCount() const { return m_entries.GetSize(); }
    // In file order; the index must be below GetCount.
    const _OSPTextAssociationEntry& GetAt(INT_PTR index) const { return m_entries[index]; }

private:
    CArray<_OSPTextAssociationEntry, const _OSPTextAssociationEntry&> m_entries;
};
