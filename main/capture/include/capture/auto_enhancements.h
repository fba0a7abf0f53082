// CAutoEnhancements: the program's list of named filter chains that the user
// applies in one step, in "AutoEnhancements.DAT" of the configuration
// folder: a 32-bit count, then one filter set per chain. The
// list starts with seven standard chains when the user finds it empty.
#pragma once

#include <cstdint>

#include "capture/image_filters.h"
#include "platform/afx.h"
#include "utility/shared_file.h"

class COCTRLPGraphicButtonListCtrl;

class CAutoEnhancements : public COSPSharedFile {
public:
    CAutoEnhancements() = default;
    CAutoEnhancements(const CAutoEnhancements&) = delete;
    CAutoEnhancements& operator=(const CAutoEnhancements&) = delete;
    ~CAutoEnhancements() override { RemoveAll(); }

    // Always TRUE: chains that do not read are dropped, and the count never
    // reaches past the end of the file.
    BOOL Read(COSPBufferedFile& file) override;
    void GetFileName(CString& path) override;
    BOOL Write(COSPBufferedFile& file) override;

    void RemoveAll();
    int FindByName(const char* name) const;
    int IndexOf(const CImageFilters* chain) const;
    int FindByKey(uint64_t key) const;
    // Takes the chain over: kept unless it has no filters or (with the check)
    // its name is in the list already.
    void AddIfNew(CImageFilters* chain, BOOL checkName);
    void Remove(CImageFilters* chain);
    void AddDefaults();
    // A filtered copy, or null when no enhancement has the key (the name is
    // then left alone).
    COIPImage* ApplyByKey(uint64_t key, const COIPImage* image, CString& outputName);
    CString GetNameForKey(uint64_t key) const;

    void AddFilterButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF first, COLORREF second) const;
    void UpdateFilterButtons(COCTRLPGraphicButtonListCtrl* list, COLORREF on) const;
    uint64_t GetKeyForButton(UINT id) const;

    INT_PTR GetCount() const { return m_chains.GetSize(); }
    CImageFilters* GetAt(INT_PTR index) const { return m_chains[index]; }

private:
    CArray<CImageFilters*, CImageFilters*> m_chains;
};

// The program's one list.
CAutoEnhancements& GetAutoEnhancements();
