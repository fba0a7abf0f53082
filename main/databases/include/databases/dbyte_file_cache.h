// The memory copy of a whole database file kept in access mode 2: copy
// offsets equal file offsets (header included).
#pragma once

#include "utility/segmented_memory.h"

class CDbyteFile;

class CDbyteFileCache {
public:
    CDbyteFileCache() : m_memory(COSPSegmentedMemoryObject::kDefaultSegmentSize) {}

    void Attach(CDbyteFile* engine) { m_engine = engine; }
    void Detach() { m_engine = nullptr; }
    CDbyteFile* GetEngine() const { return m_engine; }
    void Clear() { m_memory.Free(); }
    BOOL IsEmpty() const { return m_memory.GetSize() == 0; }

    COSPSegmentedMemoryObject& Memory() { return m_memory; }
    const COSPSegmentedMemoryObject& Memory() const { return m_memory; }

private:
    COSPSegmentedMemoryObject m_memory;
    CDbyteFile* m_engine = nullptr;
};
