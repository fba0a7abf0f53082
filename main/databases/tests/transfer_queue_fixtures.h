// An installed server list and routing for the transfer queue tests: three
// forwarding storage servers, a printer and a storage server whose routing
// rules refuse every image.
#pragma once

#include <string>
#include <vector>

#include "configuration/dicom_server_list.h"
#include "databases/storage_server_routing.h"

namespace qm::test {

// Keeps the servers in a plain vector that tests may also edit directly. The methods taking an
// index go through at(), so a bad index, including the -1 FindByName gives for an unknown name,
// throws std::out_of_range.
class TestServerList final : public IDicomServerList {
public:
    std::vector<CDicomServerDefinition> definitions;

    std::vector<CDicomServerDefinition> GetDefinitions() const override { return definitions; }
    int FindByName(const char* name) const override
    {
        // The first match wins when two definitions share a name.
        for (size_t i = 0; i < definitions.size(); ++i)
            if (definitions[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    BOOL SetForwarding(int index, BOOL forwarding) override
    {
        definitions.at(static_cast<size_t>(index)).forwarding = forwarding;
        return TRUE;
    }
    BOOL GetForwarding(int index) const override { return definitions.at(static_cast<size_t>(index)).forwarding; }
    BOOL Add(const CDicomServerDefinition& definition) override
    {
        definitions.push_back(definition);
        return TRUE;
    }
    BOOL Update(int index, const CDicomServerDefinition& definition) override
    {
        definitions.at(static_cast<size_t>(index)) = definition;
        return TRUE;
    }
    // Nothing is stored on disk, so loading and saving both report failure.
    BOOL Load(const char*) override { return FALSE; }
    BOOL Save() override { return FALSE; }
};

// The servers named in `refusing` have rules no image matches.
class TestRouting final : public IStorageServerRouting {
public:
    // Keeps a reference, so a forwarding flag changed later in the list counts at the next
    // question. The list must outlive this object.
    explicit TestRouting(const TestServerList& list) : m_list(list) {}
    std::vector<std::string> refusing;

    BOOL AcceptsImage(const CDicomServerDefinition& server, const Ko::Dicom::Dataset&) const override
    {
        for (const std::string& name : refusing)
            if (server.name == name.c_str())
                return FALSE;
        return TRUE;
    }
    // Does not look at `refusing`: a forwarding server that refuses every image still counts here.
    BOOL HasForwardingStorageServer() const override
    {
        for (const CDicomServerDefinition& server : m_list.definitions)
            if (server.IsStorageServer() && server.forwarding)
                return TRUE;
        return FALSE;
    }

private:
    const TestServerList& m_list;
};

// The name doubles as the AE title, and the host is the loopback address.
inline CDicomServerDefinition Server(const char* name, uint32_t type, BOOL forwarding)
{
    CDicomServerDefinition server;
    server.name = name;
    server.typeFlags = type;
    server.forwarding = forwarding;
    server.aeTitle = name;
    server.host = "127.0.0.1";
    return server;
}

// Installs the list and the routing for one test and takes them away after.
class InstalledServers {
public:
    InstalledServers() : routing(list)
    {
        using D = CDicomServerDefinition;
        list.definitions = {Server("PACS1", D::DataStorage, TRUE), Server("PACS2", D::DataStorage | D::DataRetrieval, TRUE),
                            Server("PACS3", D::DataStorage, TRUE), Server("Printer", D::Printer, FALSE),
                            Server("Refuser", D::DataStorage, TRUE)};
        routing.refusing = {"Refuser"};
        InstallDicomServerList(&list);
        InstallStorageServerRouting(&routing);
    }
    // The body runs before the members are destroyed, so both pointers are withdrawn while their
    // objects still exist.
    ~InstalledServers()
    {
        InstallStorageServerRouting(nullptr);
        InstallDicomServerList(nullptr);
    }
    // Must stay declared before `routing`: members are built in declaration order and destroyed in
    // reverse, and `routing` holds a reference to this one.
    TestServerList list;
    TestRouting routing;
};

}  // namespace qm::test
