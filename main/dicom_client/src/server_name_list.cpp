#include "dicom_client/server_name_list.h"
#include "dicom_client/storage_server_list.h"

#include "configuration/program_configuration.h"
#include "utility/buffered_file.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility/memory_file.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {
constexpr const char* kStorageServersFile = "StorageServers.CFG";
}

BOOL GetServerListsFolder(CString& folder)
{
    folder = theConfiguration.GetConfigsFolder();
    if (OSPFolderExists(folder))
        return TRUE;
    OSPLastError.Format(OSPTranslate("The folder '%s' could not be created."), folder.GetString());
    return FALSE;
}

void CServerNameList::Clear()
{
    m_names.RemoveAll();
    m_fileTime = 0;
}

BOOL CServerNameList::Find(const char* name, int* index) const
{
    for (INT_PTR i = 0; i < m_names.GetSize(); ++i) {
        if (m_names[i].CompareNoCase(name ? name : "") == 0) {
            if (index)
                *index = static_cast<int>(i);
            return TRUE;
        }
    }
    if (index)
        *index = -1;
    return FALSE;
}

void CServerNameList::Add(const char* name)
{
    if (!Find(name))
        m_names.Add(name ? name : "");
}

void CServerNameList::Remove(const char* name)
{
    int index = -1;
    if (Find(name, &index))
        m_names.RemoveAt(index);
}

BOOL CServerNameList::WriteNames(COSPMemoryFile& file) const
{
    if (!file.Write(static_cast<unsigned int>(m_names.GetSize())))
        return FALSE;
    for (INT_PTR i = 0; i < m_names.GetSize(); ++i)
        if (!file.WriteString(m_names[i]))
            return FALSE;
    return TRUE;
}

BOOL CServerNameList::ReadFrom(COSPBufferedFile& file)
{
    m_names.RemoveAll();
    uint32_t count = 0;
    if (!file.Read(count))
        return FALSE;
    for (uint32_t i = 0; i < count; ++i) {
        // Each text needs at least its 4-byte length, so a count beyond the
        // file's bytes ends at the first missing text, never allocating ahead.
        CString name;
        if (!file.ReadString(name))
            return FALSE;
        m_names.Add(name);
    }
    return TRUE;
}

CString CServerNameList::GetStorageServersPath()
{
    CString folder;
    GetServerListsFolder(folder);
    const BOOL global =
        theConfiguration.Read([](const CProgramConfigurationFields& f) { return f.m_sharedStorageServerList != 0; });
    CString path;
    if (global)
        path.Format("%s/%s", folder.GetString(), kStorageServersFile);
    else
        path.Format("%s/%s_%s", folder.GetString(), theConfiguration.GetConfigurationName().GetString(),
                    kStorageServersFile);
    return path;
}

BOOL CServerNameList::LoadFrom(const char* path)
{
    Clear();
    COSPBufferedFile file(51200);
    if (!file.OpenRead(path, _SH_DENYNO) || !ReadFrom(file))
        m_names.RemoveAll();
    file.Close();
    m_fileTime = OSPGetFileModifiedTime(path);
    return TRUE;
}

BOOL CServerNameList::LoadStorageServers() { return LoadFrom(GetStorageServersPath()); }

BOOL StorageServerList::ReloadIfChanged()
{
    if (GetFileTime() != 0 && GetFileTime() == OSPGetFileModifiedTime(GetFilePath()))
        return TRUE;
    return Load();
}

StorageServerList& theStorageServerList()
{
    static StorageServerList list;
    return list;
}
