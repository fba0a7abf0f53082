// COSPTemporaryVariableValues: owns a list of value entries of classes
// derived from COSPTemporaryVariableValues_ENTRYBASE.
#pragma once

#include "platform/afx.h"

class COSPTemporaryVariableValues_ENTRYBASE {
public:
    COSPTemporaryVariableValues_ENTRYBASE() = default;
    COSPTemporaryVariableValues_ENTRYBASE(const COSPTemporaryVariableValues_ENTRYBASE&) = delete;
    COSPTemporaryVariableValues_ENTRYBASE& operator=(const COSPTemporaryVariableValues_ENTRYBASE&) = delete;
    // Entries are destroyed through the base.
    virtual ~COSPTemporaryVariableValues_ENTRYBASE() = 0;
};

class COSPTemporaryVariableValues {
public:
    COSPTemporaryVariableValues() = default;
    COSPTemporaryVariableValues(const COSPTemporaryVariableValues&) = delete;
    COSPTemporaryVariableValues& operator=(const COSPTemporaryVariableValues&) = delete;
    ~COSPTemporaryVariableValues();

    // Takes ownership; a null entry is not added. Returns the entry's index or -1.
    INT_PTR Add(COSPTemporaryVariableValues_ENTRYBASE* entry);
    // Destroys and frees every entry, then empties the list.
    void RemoveAll();

    INT_PTR GetCount() const { return m_entries.GetSize(); }
    COSPTemporaryVariableValues_ENTRYBASE* GetAt(INT_PTR index) const { return m_entries[index]; }

private:
    CArray<COSPTemporaryVariableValues_ENTRYBASE*, COSPTemporaryVariableValues_ENTRYBASE*> m_entries;
};
