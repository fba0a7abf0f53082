/*
 * Keeps the names of the worklist servers to be queried and matches them with the server
 * definitions. Load and Save work on a file whose name depends on the configuration, and both note
 * its time so that ReloadIfChanged can skip needless reads. GetSelectedServers turns the stored
 * names back into server entries.
 */
#include "capture/worklist_server_list.h"

#include "configuration/program_configuration.h"
#include "dicom_client/server_entry.h"
#include "dicom_client/server_list.h"
#include "platform/replace_file.h"
#include "utility/buffered_file.h"
#include "utility/memory_file.h"
#include "utility/paths_status.h"

namespace qm::capture {

namespace {
constexpr const char* kWorklistServersFile = "WorklistServers.CFG";

bool IsSelectable(const CKoDicomServerEntry* server)
{
    return server && server->m_enabled && server->IsWorklistServer();
}
}  // namespace

// A list set in m_servers takes precedence; otherwise the program's own server list is used.
const DicomServerList& WorklistServerList::GetServerDefinitions() const
{
    return m_servers ? *m_servers : theDicomServers();
}

CString WorklistServerList::GetFilePath()
{
    CString folder;
    GetServerListsFolder(folder);
    const BOOL global =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_sharedWorklistServerList != 0; });
    CString path;
    // Either one file for all configurations, "WorklistServers.CFG", or one each: a configuration
    // named Main uses "Main_WorklistServers.CFG".
    if (global)
        path.Format("%s/%s", folder.GetString(), kWorklistServersFile);
    else
        path.Format("%s/%s_%s", folder.GetString(), theConfiguration.GetConfigurationName().GetString(),
                    kWorklistServersFile);
    return path;
}

BOOL WorklistServerList::Load()
{
    const CString path = GetFilePath();
    LoadFrom(path);
    // No names after reading means that all enabled worklist servers are selected. An empty
    // selection that was saved therefore comes back as all of them. The names added here stay in
    // memory until Save is called.
    if (GetNames().GetSize() == 0) {
        const DicomServerList& servers = GetServerDefinitions();
        for (int i = 0; i < servers.GetCount(); ++i)
            if (IsSelectable(servers.GetAt(i)))
                Add(servers.GetAt(i)->m_name);
    }
    SetFileTime(OSPGetFileModifiedTime(path));
    return TRUE;
}

BOOL WorklistServerList::Save()
{
    const CString path = GetFilePath();
    COSPMemoryFile file;
    if (!WriteNames(file))
        return FALSE;
    unsigned int size = 0;
    const BYTE* bytes = file.GetData(&size);
    // On failure the noted file time stays as it was, since the line that updates it is not
    // reached.
    if (!qm::platform::ReplaceFileContents(path.GetString(), bytes, size))
        return FALSE;
    // Noting the new time keeps ReloadIfChanged from taking this write for a change made
    // elsewhere.
    SetFileTime(OSPGetFileModifiedTime(path));
    return TRUE;
}

BOOL WorklistServerList::ReloadIfChanged()
{
    // A time of 0 gives nothing to compare with, so the file is then read again on each call.
    if (GetFileTime() != 0 && GetFileTime() == OSPGetFileModifiedTime(GetFilePath()))
        return TRUE;
    return Load();
}

// The pointers belong to the definitions and are valid only as long as those are. The order is
// that of the definitions, and a stored name without an enabled worklist server adds nothing.
void WorklistServerList::GetSelectedServers(std::vector<CKoDicomServerEntry*>& servers) const
{
    servers.clear();
    const DicomServerList& definitions = GetServerDefinitions();
    for (int i = 0; i < definitions.GetCount(); ++i) {
        CKoDicomServerEntry* server = definitions.GetAt(i);
        if (IsSelectable(server) && Find(server->m_name))
            servers.push_back(server);
    }
}

WorklistServerList& theWorklistServerList()
{
    static WorklistServerList list;
    return list;
}

}  // namespace qm::capture
