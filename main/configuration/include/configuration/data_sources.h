// The data sources: where image queries look, the local image database and
// any of the DICOM servers that can be queried. One list per configuration
// name in "<Configs>/<NAME>_DataSources.CFG", or one for every workstation in
// "<Configs>/DataSources.CFG" when the shared setting asks for it.
//
// File: a 32-bit count, then count records of 260 bytes, no header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "configuration/dicom_server_list.h"
#include "platform/afx.h"

struct _DataSourceEntry {
    enum Kind : int32_t { LocalDatabase = 0, DicomServer = 1 };
    int32_t kind = LocalDatabase;
    char name[256] = {};  // NUL-terminated, cut to 255 characters
};
static_assert(sizeof(_DataSourceEntry) == 260);
static_assert(offsetof(_DataSourceEntry, name) == 4);

inline constexpr const char* kLocalDatabaseSourceName = "<Local Database>";

class CDataSources {
public:
    // Always TRUE: a missing or unreadable file gives the default list (every
    // enabled retrieval server, then the local database), not written back.
    BOOL Load();
    BOOL Save();
    // Reads again unless the file still has the time seen last.
    BOOL ReloadIfChanged();
    // Empties the list and forgets the time, so the next ReloadIfChanged reads.
    void Clear();

    // The first entry of that name without regard to case; -1 when none.
    int Find(const char* name) const;
    void AddLocalDatabase();
    void AddServer(const char* name);
    void RemoveLocalDatabase();
    void Remove(const char* name);
    // In server list order: every enabled retrieval server named in the list.
    void GetServers(std::vector<CDicomServerDefinition>& servers) const;

    CString GetFilePath() const;
    const std::vector<_DataSourceEntry>& GetEntries() const { return m_entries; }
    int64_t GetRecordedTime() const { return m_recordedTime; }

private:
    void Append(int32_t kind, const char* name);

    std::vector<_DataSourceEntry> m_entries;
    int64_t m_recordedTime = 0;
};

extern CDataSources theDataSources;
