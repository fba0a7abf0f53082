// The worklist servers the operator wants queried: a name list
// ("WorklistServers.CFG" in the data root's "Configs", one file for every
// workstation unless the shared selection is off), and the enabled worklist
// servers of the definitions list that it names. An empty list never stays
// empty after a load while enabled worklist servers exist: it is refilled
// with all of them, so an empty selection queries every worklist server.
#pragma once

#include <vector>

#include "dicom_client/server_name_list.h"
#include "platform/afx.h"

class CKoDicomServerEntry;
class DicomServerList;

namespace qm::capture {

class WorklistServerList : public CServerNameList {
public:
    // The definitions the selection is made from; the program's list unless
    // told otherwise (borrowed).
    void SetServerDefinitions(const DicomServerList* servers) { m_servers = servers; }
    const DicomServerList& GetServerDefinitions() const;

    static CString GetFilePath();
    // Always TRUE: an unreadable or missing file is an empty list, refilled.
    BOOL Load();
    // The file is replaced whole; FALSE (the old file untouched) when the
    // names cannot be written.
    BOOL Save();
    BOOL ReloadIfChanged();
    // In the order of the definitions: enabled worklist servers whose name
    // is listed.
    void GetSelectedServers(std::vector<CKoDicomServerEntry*>& servers) const;

private:
    const DicomServerList* m_servers = nullptr;
};

WorklistServerList& theWorklistServerList();

}  // namespace qm::capture
