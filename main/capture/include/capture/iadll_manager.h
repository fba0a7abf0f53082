// CIADLLManager: the program's image-algorithm plug-ins, found in the program
// folder at start-up and kept in the order the scan found them. Every list
// and button row of real-time filters follows that order.
#pragma once

#include <cstdint>

#include "capture/iadll_entry.h"
#include "platform/afx.h"

class COCTRLPGraphicButtonListCtrl;

class CIADLLManager {
public:
    static constexpr uint64_t kRulesKey = ~0ull;

    CIADLLManager() = default;
    CIADLLManager(const CIADLLManager&) = delete;
    CIADLLManager& operator=(const CIADLLManager&) = delete;
    virtual ~CIADLLManager() { UnloadAll(); }

    // Finds "*.IADLL" in the program folder; nothing is loaded yet. A
    // second scan adds only new files and drops entries whose file is gone.
    void LoadExtensions();
    void LoadExtensionsFrom(const char* folder);
    void UnloadAll();

    INT_PTR GetCount() const { return m_entries.GetSize(); }
    CIADLLEntry* GetAt(INT_PTR index) const { return m_entries[index]; }
    int FindIndexByGUID(uint64_t key) const;
    CString GetFilterDisplayName(uint64_t key, const char* prefix) const;
    void ListDisplayNames(CStringArray& names, const char* prefix) const;
    uint64_t FindGUIDByDisplayName(const char* text, const char* prefix) const;
    uint64_t FindGUIDByFileName(const char* path) const;

    // Key 0 or a key no plug-in has gives null; the rules key runs the first
    // matching rule's plug-in. The name says what ran.
    COIPImage* ApplyRealTimeFilter(uint64_t key, BOOL stamp, const COIPImage* image, const char* fileName,
                                   const tagImageAttributes* record, CString& outputName,
                                   OSPPositionCallback progress) const;

    void AddFilterButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF first, COLORREF second) const;
    void UpdateFilterButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF on) const;
    uint64_t GetKeyForButton(UINT id) const;
    void AddOptionsButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF first, COLORREF second) const;
    uint64_t ShowOptionsForButton(UINT id) const;

private:
    CArray<CIADLLEntry*, CIADLLEntry*> m_entries;
};

// The program's one manager.
CIADLLManager& GetIADLLManager();
