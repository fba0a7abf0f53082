// CDisplayStudyMixedModalities: which print image layout shows a study whose
// images together carry a given set of modalities. The program has one map
// (GetDisplayStudyMixedModalities), kept as a versioned block inside the
// per-computer configuration file; the map implements that block's reader and
// writer and InstallPages puts it in the configuration store's place.
//
// The map also lists the layout files ("*.PIL") of the "Bin" folder with
// their names and descriptions, for the preference page that edits it.
//
// Used on the user-interface thread only.
#pragma once

#include <memory>

#include "configuration/mixed_modality_block.h"
#include "platform/afx.h"
#include "platform/collections.h"

class COLPLayoutOrganizerEntry;
class COPPPrintImageLayout;
class COSPBufferedFile;

struct tagDisplayLayoutEntry {
    CString path;
    CString name;
    CString description;
};

class CDisplayStudyMixedModalities_MapEntry {
public:
    CDisplayStudyMixedModalities_MapEntry();
    virtual ~CDisplayStudyMixedModalities_MapEntry();
    CDisplayStudyMixedModalities_MapEntry(const CDisplayStudyMixedModalities_MapEntry&) = delete;
    CDisplayStudyMixedModalities_MapEntry& operator=(const CDisplayStudyMixedModalities_MapEntry&) = delete;

    // Splits at ";", "," and " ", trims, drops empty pieces, sorts ignoring case.
    void SetModalities(const char* text);
    // The codes joined with "; ".
    CString GetModalitiesText() const;
    // Keeps what follows the last backslash (or slash).
    void SetLayoutFile(const char* text);
    // TRUE when a layout is loaded afterwards; a failed load is tried again next time.
    BOOL LoadLayout(const char* folder, BOOL reload);
    // A predefined entry with one tile per image tile of the loaded layout;
    // null without a loaded layout. The caller owns it.
    COLPLayoutOrganizerEntry* CreateOrganizerEntry() const;
    BOOL Read(COSPBufferedFile& file);
    BOOL Write(COSPBufferedFile& file);
    void Clear();
    CDisplayStudyMixedModalities_MapEntry* Clone() const;

    const CStringArray& GetModalities() const { return m_modalities; }
    const CString& GetLayoutFile() const { return m_layoutFile; }
    const COPPPrintImageLayout* GetLoadedLayout() const { return m_layout.get(); }

private:
    CStringArray m_modalities;
    CString m_layoutFile;
    std::unique_ptr<COPPPrintImageLayout> m_layout;
};

class CDisplayStudyMixedModalities : public IMixedModalityBlock {
public:
    CDisplayStudyMixedModalities() = default;
    ~CDisplayStudyMixedModalities() override;
    CDisplayStudyMixedModalities(const CDisplayStudyMixedModalities&) = delete;
    CDisplayStudyMixedModalities& operator=(const CDisplayStudyMixedModalities&) = delete;

    // The configuration store's calls: Read replaces every row by the stored
    // block and, when the block cannot be read, adds the built-in rows after
    // the rows read before the failure (the return value stays FALSE).
    BOOL Read(COSPBufferedFile& file) override;
    BOOL Write(COSPBufferedFile& file) override;
    // Only the block: FALSE on failure, and no built-in rows added.
    BOOL ReadBlock(COSPBufferedFile& file);

    void AddDefaults();
    void RemoveAll();
    void CopyFrom(const CDisplayStudyMixedModalities& other);
    BOOL Contains(const CDisplayStudyMixedModalities_MapEntry& row) const;
    // The first row whose modalities are the same set, ignoring case.
    CDisplayStudyMixedModalities_MapEntry* Find(const CStringArray& modalities) const;
    // Takes ownership.
    void Add(CDisplayStudyMixedModalities_MapEntry* row);

    // Lists the loadable layout files of the folder, unless the list is current.
    void RefreshLayoutList(const char* binFolder);
    // RefreshLayoutList over the configuration's "Bin" folder.
    void RefreshLayoutList();
    // Lists the layout files again when they changed and rereads each
    // row's layout from its file.
    void ReloadLayouts();
    const tagDisplayLayoutEntry* FindLayout(const char* fileName) const;
    void GetLayoutFileNames(CStringArray& names) const;
    const CArray<tagDisplayLayoutEntry>& GetAvailableLayouts() const { return m_layouts; }

    INT_PTR GetCount() const { return m_rows.GetSize(); }
    CDisplayStudyMixedModalities_MapEntry* GetAt(INT_PTR index) const;

private:
    BOOL IsLayoutListCurrent(const char* binFolder) const;

    CArray<CDisplayStudyMixedModalities_MapEntry*> m_rows;
    CArray<tagDisplayLayoutEntry> m_layouts;
};

CDisplayStudyMixedModalities_MapEntry* CreateMixedModalityEntry(const char* modalities, const char* layoutFile);
// Null when the row cannot be read.
CDisplayStudyMixedModalities_MapEntry* ReadMixedModalityEntry(COSPBufferedFile& file);
BOOL IsSameMixedModalityEntry(const CDisplayStudyMixedModalities_MapEntry& a,
                              const CDisplayStudyMixedModalities_MapEntry& b);

// The program's map.
CDisplayStudyMixedModalities& GetDisplayStudyMixedModalities();
