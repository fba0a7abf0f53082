// The program's server definitions in one ordered, owning list, kept in the
// definitions file "DICOMServersV16.DAT" that the workstations of a database
// folder share. Loaded, edited and saved on the user-interface thread; no
// operation locks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dicom_client/server_entry.h"
#include "platform/afx.h"

class COSPBufferedFile;
class COSPMemoryFile;
class ServerListInstallation;

class DicomServerList {
public:
    DicomServerList();
    DicomServerList(const DicomServerList&) = delete;
    DicomServerList& operator=(const DicomServerList&) = delete;
    ~DicomServerList();

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null for an index out of range. Owned by the list.
    CKoDicomServerEntry* GetAt(int index) const;

    CKoDicomServerEntry* FindByName(const char* name) const;
    CKoDicomServerEntry* FindByHost(const char* host) const;
    int IndexOf(const CKoDicomServerEntry* entry) const;
    CString MakeUniqueName(const char* name, const char* suffix) const;
    // With makeUnique the caller's definition is renamed first when its name
    // is taken; without it a taken name adds nothing and gives FALSE.
    BOOL Add(CKoDicomServerEntry& definition, BOOL makeUnique, BOOL save);
    BOOL AddTemporary(CKoDicomServerEntry& definition, BOOL makeUnique);
    void Remove(int index, BOOL save);
    void RemoveTemporary();
    int CountStorageServers() const;
    int CountWorklistServers() const;
    BOOL HasForwardingTarget() const;
    int AppendStorageServerNames(CStringArray& names, BOOL enabledOnly, BOOL withDetails) const;
    void SortByName();
    void Clear();

    // Load installs the list as the configuration's server list and as the
    // transfer queues' routing.
    BOOL Load(const char* path);
    BOOL Save();
    // The whole file is replaced through a temporary file, so a failed save
    // leaves the shared definitions as they were.
    BOOL SaveAs(const char* path);
    BOOL ReloadIfChanged();
    BOOL ReadFrom(COSPBufferedFile& file);
    BOOL WriteTo(COSPMemoryFile& file) const;

    const CString& GetPath() const { return m_path; }
    int64_t GetRecordedTime() const { return m_recordedTime; }

    // Makes this list the configuration's server list and the routing of
    // the transfer queues; the destructor takes it back out.
    void Install();

private:
    std::vector<std::unique_ptr<CKoDicomServerEntry>> m_entries;
    CString m_path;
    int64_t m_recordedTime = 0;
    uint64_t m_recordedIdentity = 0;
    std::unique_ptr<ServerListInstallation> m_installation;
};

// The program's one list of server definitions.
DicomServerList& theDicomServers();
