// The 50 patients most recently opened, kept in a file that this computer,
// every computer of the installation or every computer sharing the database
// reads (the configuration's scope). Every operation first re-reads the file
// when another workstation changed it; the last writer wins the whole list.
// UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/afx.h"
#include "platform/ole_date_time.h"

class CWnd;

// The same bytes in memory and in the file.
struct tagPatientMRUEntry {
    char patientId[64];
    char patientName[64];
    double birthDate;  // OLE date, 0 for none
    char otherPatientIds[64];
    char sex[16];
    char species[32];
    char breed[32];
    BYTE reserved[256];
};
static_assert(sizeof(tagPatientMRUEntry) == 536);
static_assert(offsetof(tagPatientMRUEntry, birthDate) == 128);
static_assert(offsetof(tagPatientMRUEntry, otherPatientIds) == 136);
static_assert(offsetof(tagPatientMRUEntry, sex) == 200);
static_assert(offsetof(tagPatientMRUEntry, species) == 216);
static_assert(offsetof(tagPatientMRUEntry, breed) == 248);
static_assert(offsetof(tagPatientMRUEntry, reserved) == 280);

class CPatientMRUList {
public:
    static constexpr int kMaxEntries = 50;

    CPatientMRUList() = default;
    CPatientMRUList(const CPatientMRUList&) = delete;
    CPatientMRUList& operator=(const CPatientMRUList&) = delete;

    // Empty for a scope other than local (0), global (1) and shared (2).
    CString GetFilePath() const;
    // Empties the list, then reads the file; FALSE (empty) when it cannot be opened.
    BOOL Load();
    // Reloads when the file's time differs from the one last read or written.
    BOOL Refresh();
    // Replaces the file whole, so a reader on another workstation sees the
    // old list or the new one, never a part; FALSE without a path.
    BOOL Save();

    // ID, name, sex and species ignoring case; the birth date too unless 0.
    int Find(const char* patientId, const char* patientName, DATE birthDate, const char* sex,
             const char* species) const;
    void Add(const char* patientId, const char* patientName, DATE birthDate, const char* otherPatientIds,
             const char* sex, const char* species, const char* breed, BOOL doNotSave);
    void Remove(const char* patientId, const char* patientName, DATE birthDate, const char* sex, const char* species,
                BOOL doNotSave);
    // The pop-up menu of the patients at the screen point; TRUE with the
    // outputs filled when the operator picks one.
    BOOL ShowMenu(CPoint point, CWnd* owner, CString& patientId, CString& patientName, DATE& birthDate,
                  CString& otherPatientIds, CString& sex, CString& species, CString& breed);
    // The menu item text of an entry.
    static CString MenuText(const tagPatientMRUEntry& entry);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const tagPatientMRUEntry& GetAt(int index) const { return *m_entries[static_cast<size_t>(index)]; }
    void RemoveAt(int index);

private:
    uint64_t FileTime() const;

    std::vector<std::unique_ptr<tagPatientMRUEntry>> m_entries;  // most recent first
    uint64_t m_fileTime = 0;
};

extern CPatientMRUList thePatientMRUList;
