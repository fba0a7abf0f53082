// A real in-memory server list and capture switch set for the tests: unique
// names, saves counted, switches by name.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "configuration/dicom_server_list.h"
#include "configuration/ixdll_switches.h"

namespace qm::test {

// Keeps the definitions in a vector whose positions are the indexes the methods take. Add and
// Update go through Save, which only counts, so a test can read from saves how often a change was
// stored; SetForwarding changes the entry without counting.
class MemoryServerList : public IDicomServerList {
public:
    std::vector<CDicomServerDefinition> GetDefinitions() const override { return servers; }
    int FindByName(const char* name) const override
    {
        // The first match wins; a null name matches nothing and gives -1.
        for (size_t i = 0; i < servers.size(); ++i)
            if (name && servers[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
    BOOL SetForwarding(int index, BOOL forwarding) override
    {
        if (index < 0 || index >= static_cast<int>(servers.size()))
            return FALSE;
        servers[static_cast<size_t>(index)].forwarding = forwarding;
        return TRUE;
    }
    BOOL GetForwarding(int index) const override
    {
        return index >= 0 && index < static_cast<int>(servers.size()) && servers[static_cast<size_t>(index)].forwarding;
    }
    BOOL Add(const CDicomServerDefinition& definition) override
    {
        CDicomServerDefinition added = definition;
        // Each try formats from the original name, so suffixes do not pile up: adding "PACS" three
        // times gives "PACS", "PACS (2)", "PACS (3)".
        for (int n = 2; FindByName(added.name) >= 0; ++n)
            added.name.Format("%s (%d)", definition.name.GetString(), n);
        servers.push_back(added);
        return Save();
    }
    BOOL Update(int index, const CDicomServerDefinition& definition) override
    {
        if (index < 0 || index >= static_cast<int>(servers.size()))
            return FALSE;
        servers[static_cast<size_t>(index)] = definition;
        return Save();
    }
    BOOL Load(const char*) override { return TRUE; }
    BOOL Save() override
    {
        ++saves;
        return TRUE;
    }

    static CDicomServerDefinition Server(const char* name, uint32_t type, BOOL enabled = TRUE)
    {
        CDicomServerDefinition server;
        server.name = name;
        server.aeTitle = CString(name) + "_AE";
        server.clientAeTitle = "QMKRM";
        server.host = "127.0.0.1";
        server.port = 104;
        server.typeFlags = type;
        server.enabled = enabled;
        return server;
    }

    // Filling this directly skips both the renaming and the save count of Add.
    std::vector<CDicomServerDefinition> servers;
    int saves = 0;
};

class MemoryCaptureSwitches : public ICaptureSwitches {
public:
    void SetAll(BOOL on) override
    {
        // Changes only names already in the map; an empty map stays empty.
        for (auto& [name, state] : switches)
            state = on;
    }
    BOOL Set(const char* name, BOOL on) override
    {
        // The map orders its keys by case, so a scan with strcasecmp is needed to find "Trace" by
        // "TRACE". An unknown name returns FALSE and adds no entry.
        for (auto& [known, state] : switches)
            if (strcasecmp(known.c_str(), name) == 0) {
                state = on;
                return TRUE;
            }
        return FALSE;
    }
    BOOL Save() override
    {
        ++saves;
        return TRUE;
    }
    BOOL Load(const char*) override { return loadable; }

    std::map<std::string, bool> switches;
    int saves = 0;
    // Set to false to make Load report failure; the switches stay as they are either way.
    bool loadable = true;
};

// Installs a list for the scope of a test.
template <class Interface, auto Install>
class Installed {
public:
    // The object is not owned: declare it before this guard, so that it is destroyed after the
    // destructor has installed null. An earlier installed object is not put back.
    explicit Installed(Interface* object) { Install(object); }
    ~Installed() { Install(nullptr); }
};

}  // namespace qm::test
