/*
 * Keeps the list of data sources to query, in memory and in a file that holds a count followed by
 * raw _DataSourceEntry records. The file is either shared or belongs to one configuration, as
 * theConfiguration decides. Load and Save both note the file's write time in m_recordedTime, and
 * ReloadIfChanged compares it to skip needless reads. Entries are found by name without regard to
 * case, whatever their kind.
 */
#include "configuration/data_sources.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "configuration/program_configuration.h"
#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/replacing_file.h"

CDataSources theDataSources;

namespace {
constexpr int kDataSourcesFileBufferSize = 51200;

// To the nanosecond, as the configuration files' status: a list saved twice
// within a second is still seen as changed.
int64_t LastWriteTime(const char* path)
{
    // 0 stands for a file whose status cannot be read. ReloadIfChanged never treats 0 as
    // unchanged, so it loads again in that case.
    struct stat info {};
    if (stat(path, &info) != 0)
        return 0;
    return static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}
}  // namespace

CString CDataSources::GetFilePath() const
{
    if (theConfiguration.m_sharedDataSourceList) {
        CString path;
        path.Format("%s/DataSources.CFG", theConfiguration.GetConfigsFolder().GetString());
        return path;
    }
    CString path;
    path.Format("%s/%s_DataSources.CFG", theConfiguration.GetConfigsFolder().GetString(),
                theConfiguration.GetConfigurationName().GetString());
    return path;
}

BOOL CDataSources::Load()
{
    m_entries.clear();
    const CString path = GetFilePath();
    COSPBufferedFile file(kDataSourcesFileBufferSize);
    if (file.OpenRead(path, _SH_DENYNO)) {
        int count = 0;
        if (!file.Read(count))
            count = 0;
        // Records are taken one at a time, so a count beyond the data ends
        // at the end of the file instead of reserving room for it.
        for (int i = 0; i < count; ++i) {
            _DataSourceEntry entry;
            if (file.ReadBytes(&entry, sizeof(entry)) != static_cast<int>(sizeof(entry)))
                break;
            // The name comes from the file as raw bytes and may lack its terminator, which Find's
            // strcasecmp relies on.
            entry.name[sizeof(entry.name) - 1] = 0;
            m_entries.push_back(entry);
        }
        file.Close();
    }
    // A missing file, an unreadable one and a saved list with no entries all end here: every
    // enabled retrieval server is chosen, then the local database. These defaults stay in memory
    // and are not written.
    if (m_entries.empty()) {
        for (const CDicomServerDefinition& server : GetDicomServerList().GetDefinitions())
            if (server.enabled && server.IsRetrievalServer())
                Append(_DataSourceEntry::DicomServer, server.name);
        Append(_DataSourceEntry::LocalDatabase, kLocalDatabaseSourceName);
    }
    m_recordedTime = LastWriteTime(path);
    return TRUE;
}

BOOL CDataSources::Save()
{
    const CString path = GetFilePath();
    COSPReplacingFile file;
    if (!file.OpenReplace(path))
        return FALSE;
    BOOL ok = file.Write(static_cast<int>(m_entries.size()));
    // The records are written as they lie in memory, so a change to the layout of _DataSourceEntry
    // changes the file format. After the first failed write the rest are skipped and nothing is
    // committed.
    for (const _DataSourceEntry& entry : m_entries)
        ok = ok && file.WriteBytes(&entry, sizeof(entry)) == static_cast<int>(sizeof(entry));
    if (!ok || !file.Commit())
        return FALSE;
    // Taken after the commit, so that this object's own save is not mistaken for a change by
    // someone else.
    m_recordedTime = LastWriteTime(path);
    return TRUE;
}

BOOL CDataSources::ReloadIfChanged()
{
    if (m_recordedTime != 0 && m_recordedTime == LastWriteTime(GetFilePath()))
        return TRUE;
    return Load();
}

void CDataSources::Clear()
{
    m_entries.clear();
    // Forgetting the time makes the next ReloadIfChanged read the file, unless Save records a new
    // time first.
    m_recordedTime = 0;
}

int CDataSources::Find(const char* name) const
{
    if (!name)
        return -1;
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (strcasecmp(m_entries[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Does not look for duplicates; AddLocalDatabase and AddServer do that before calling. A longer
// name is cut to fit the field, and null becomes an empty name.
void CDataSources::Append(int32_t kind, const char* name)
{
    _DataSourceEntry entry;
    entry.kind = kind;
    std::strncpy(entry.name, name ? name : "", sizeof(entry.name) - 1);
    m_entries.push_back(entry);
}

void CDataSources::AddLocalDatabase()
{
    if (Find(kLocalDatabaseSourceName) < 0)
        Append(_DataSourceEntry::LocalDatabase, kLocalDatabaseSourceName);
}

void CDataSources::AddServer(const char* name)
{
    if (name && Find(name) < 0)
        Append(_DataSourceEntry::DicomServer, name);
}

void CDataSources::RemoveLocalDatabase() { Remove(kLocalDatabaseSourceName); }

void CDataSources::Remove(const char* name)
{
    const int index = Find(name);
    if (index >= 0)
        m_entries.erase(m_entries.begin() + index);
}

// The result follows the order of the server list and not of m_entries. A chosen name whose server
// is gone, disabled or not for retrieval is passed over.
void CDataSources::GetServers(std::vector<CDicomServerDefinition>& servers) const
{
    servers.clear();
    for (const CDicomServerDefinition& server : GetDicomServerList().GetDefinitions())
        if (server.enabled && server.IsRetrievalServer() && Find(server.name) >= 0)
            servers.push_back(server);
}
