// The program's server definitions in one ordered, owning list, kept in the
// definitions file "DICOMServersV16.DAT" that the workstations of a database
// folder share (the file and its saving: definition_list_file.h).
#pragma once

#include <cstdint>
#include <memory>

#include "dicom_client/definition_list_file.h"
#include "dicom_client/server_entry.h"
#include "platform/afx.h"

class ServerListInstallation;

class DicomServerList : public CDefinitionListFile<CKoDicomServerEntry> {
public:
    DicomServerList();
    ~DicomServerList() override;

    CKoDicomServerEntry* FindByHost(const char* host) const;
    int IndexOf(const CKoDicomServerEntry* entry) const;
    CString MakeUniqueName(const char* name, const char* suffix) const;
    // With makeUnique the caller's definition is renamed first when its name
    // is taken; without it a taken name adds nothing and gives FALSE.
    BOOL Add(CKoDicomServerEntry& definition, BOOL makeUnique, BOOL save);
    BOOL AddTemporary(CKoDicomServerEntry& definition, BOOL makeUnique);
    void RemoveTemporary();
    int CountStorageServers() const;
    int CountWorklistServers() const;
    BOOL HasForwardingTarget() const;
    int AppendStorageServerNames(CStringArray& names, BOOL enabledOnly, BOOL withDetails) const;
    void SortByName();
    void Clear();

    // Installs the list as the configuration's server list and as the
    // transfer queues' routing.
    BOOL Load(const char* path) override;

    int64_t GetRecordedTime() const { return m_recordedTime; }

    // Makes this list the configuration's server list and the routing of
    // the transfer queues; the destructor takes it back out.
    void Install();

protected:
    unsigned int WrittenMagic() const override;
    unsigned int WrittenVersion() const override;
    BOOL AcceptsPreamble(unsigned int magic, unsigned int version) const override;

private:
    std::unique_ptr<ServerListInstallation> m_installation;
};

// The program's one list of server definitions.
DicomServerList& theDicomServers();
