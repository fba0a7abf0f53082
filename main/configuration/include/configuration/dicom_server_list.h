// The program's DICOM server list as the configuration and start-up see it:
// the definitions in order, by value. The communication layer's list
// implements it over its definitions file and installs it at start-up; until
// then the list is empty and every change fails.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx.h"

struct CDicomServerDefinition {
    enum Type : uint32_t { DataStorage = 1, DataRetrieval = 2, Worklist = 4, Printer = 8 };
    enum Encryption : int32_t { NoEncryption = 0, Ssl = 1, Tls = 2 };

    uint32_t typeFlags = 0;
    uint64_t optionFlags = 0;
    BOOL enabled = TRUE;
    BOOL forwarding = FALSE;
    CString name;
    CString aeTitle;
    CString host;
    uint32_t port = 0;
    CString clientAeTitle;
    uint32_t clientPort = 0;
    int32_t encryption = NoEncryption;
    CString certificateFile;
    BOOL autoDiscovered = FALSE;

    BOOL IsStorageServer() const { return (typeFlags & DataStorage) != 0; }
    BOOL IsRetrievalServer() const { return (typeFlags & DataRetrieval) != 0; }
};

class IDicomServerList {
public:
    virtual ~IDicomServerList() = default;

    // A copy of the definitions in list order.
    virtual std::vector<CDicomServerDefinition> GetDefinitions() const = 0;
    // The index of the definition with exactly that name; -1 when none.
    virtual int FindByName(const char* name) const = 0;
    virtual BOOL SetForwarding(int index, BOOL forwarding) = 0;
    virtual BOOL GetForwarding(int index) const = 0;
    // Appends the definition, its name made unique in the list, and saves.
    virtual BOOL Add(const CDicomServerDefinition& definition) = 0;
    // Copies the definition into the one at index and saves.
    virtual BOOL Update(int index, const CDicomServerDefinition& definition) = 0;
    virtual BOOL Load(const char* path) = 0;
    virtual BOOL Save() = 0;
};

// The installed list, or the empty one whose changes fail.
IDicomServerList& GetDicomServerList();
// Null puts the empty one back. The list must outlive its installation.
void InstallDicomServerList(IDicomServerList* list);
