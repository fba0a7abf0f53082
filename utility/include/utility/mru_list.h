// COSPMRUTracker: a short list of texts (file paths, patient or study
// identifiers), the most recently used first, stored inside an open buffered
// file or in a file of its own, and shown in a menu under a range of command
// identifiers. Entries compare exactly (case counts).
//
// Stored form, at the file's position: a 32-bit count, then each entry as a
// narrow string (32-bit byte count and bytes), most recent first.
//
// The menu operations are defined by the utility UI library.
#pragma once

#include "platform/afx.h"

class COSPBufferedFile;
class CMenu;

// Makes an entry's menu text.
typedef CString (*OSPMRUFormatter)(const char* entry, uintptr_t userValue);

class COSPMRUTracker {
public:
    COSPMRUTracker() = default;
    virtual ~COSPMRUTracker() = default;
    COSPMRUTracker(const COSPMRUTracker&) = delete;
    COSPMRUTracker& operator=(const COSPMRUTracker&) = delete;

    virtual BOOL LoadFromFile(COSPBufferedFile* file);
    virtual BOOL Load(const char* path);
    virtual BOOL SaveToFile(COSPBufferedFile* file);
    virtual BOOL Save(const char* path);
    virtual void RemoveAll();
    // Both return the text's length: Add moves or adds it at the top, Append
    // at the bottom; then the oldest entries beyond the maximum go.
    virtual int Append(const char* text);
    virtual int Add(const char* text);
    // Add of each in order, so the last ends on top.
    virtual void AddList(const char* const* texts, int count);
    virtual void Remove(const char* text);
    virtual BOOL Contains(const char* text) const;

    // Items with the identifiers first, first + 1, ...; "<No MRU Available>"
    // for an empty list; nothing when either identifier is 0. mostItems 0
    // means no limit beyond the identifier range.
    void BuildMenuFormatted(CMenu* menu, OSPMRUFormatter formatter, uintptr_t userValue, BOOL clearFirst,
                            int mostItems);
    void BuildMenu(CMenu* menu, BOOL clearFirst, int mostItems);
    // How many items a menu gets (at least 1 when both identifiers are set).
    int GetMenuItemCount(int mostItems) const;

    int GetCount() const { return static_cast<int>(m_entries.GetSize()); }
    const CString& GetAt(int index) const { return m_entries.ElementAt(index); }

    CStringArray m_entries;
    UINT m_firstCommandId = 0;
    UINT m_lastCommandId = 0;
    int m_maximumEntries = 10;

private:
    void Trim();
    int Find(const char* text) const;
};
