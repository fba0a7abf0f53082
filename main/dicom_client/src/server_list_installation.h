// The server list as the layers below see it: the configuration's
// IDicomServerList (definitions by value) and the transfer queues' routing.
#pragma once

#include "configuration/dicom_server_list.h"
#include "databases/storage_server_routing.h"

class DicomServerList;
class CKoDicomServerEntry;

class ServerListInstallation final : public IDicomServerList, public IStorageServerRouting {
public:
    explicit ServerListInstallation(DicomServerList& list) : m_list(list) {}

    void Install();
    // Puts the empty defaults back where this one is still installed.
    void Uninstall();

    std::vector<CDicomServerDefinition> GetDefinitions() const override;
    int FindByName(const char* name) const override;
    BOOL SetForwarding(int index, BOOL forwarding) override;
    BOOL GetForwarding(int index) const override;
    BOOL Add(const CDicomServerDefinition& definition) override;
    BOOL Update(int index, const CDicomServerDefinition& definition) override;
    BOOL Load(const char* path) override;
    BOOL Save() override;

    BOOL AcceptsImage(const CDicomServerDefinition& server, const Ko::Dicom::Dataset& dataset) const override;
    BOOL HasForwardingStorageServer() const override;

    static CDicomServerDefinition ToDefinition(const CKoDicomServerEntry& entry);
    static void FromDefinition(const CDicomServerDefinition& definition, CKoDicomServerEntry& entry);

private:
    DicomServerList& m_list;
};
