// COSPMRUTracker: a short list of texts (file paths, patient or study
// identifiers), the most recently used first, stored inside an open buffered
// file or in a file of its own, and shown in a menu under a range of command
// identifiers. Entries compare exactly (case counts).
//
// Stored form, at the file's position: a 32-bit count, then each entry as a
// narrow string (32-bit byte count and bytes), most recent first.
#pragma once

#include "platform/afx.h"

class COSPBufferedFile;
class CMenu;

// Makes the menu text of an entry; user is the value given to BuildMenuFormatted.
using OSPMRUMenuFormatter = CString (*)(const CString& entry, DWORD_PTR user);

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

    // How many items a menu of the list gets: the entries from the top, at
    // most one per identifier from first to last and at most mostItems when
    // that is not 0; one ("<No MRU Available>") for an empty list; none when
    // either identifier is 0.
    int GetMenuItemCount(int mostItems) const;

    // Menus (in the utility UI library): removes every item first when
    // clearFirst, then appends GetMenuItemCount items under the identifiers
    // from the first on, the entries' texts or "<No MRU Available>" for an
    // empty list. Without a formatter BuildMenuFormatted is BuildMenu.
    void BuildMenu(CMenu* menu, BOOL clearFirst, int mostItems) const;
    void BuildMenuFormatted(CMenu* menu, OSPMRUMenuFormatter formatter, DWORD_PTR user, BOOL clearFirst,
                            int mostItems) const;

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
