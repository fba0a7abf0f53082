#include "utility/file_lists.h"

#include "utility/folders.h"
#include "utility/paths_status.h"
#include "utility/string_array.h"

void COSPFileListTracker::RemoveAll()
{
    m_paths.RemoveAll();
}

int COSPFileListTracker::Find(const char* path)
{
    return OSPFindString(path, m_paths, FALSE, 0);
}

void COSPFileListTracker::Add(const char* path)
{
    if (Find(path) < 0)
        m_paths.Add(path ? path : "");
}

int COSPFileListTracker::Remove(const char* path)
{
    const int index = Find(path);
    if (index >= 0)
        m_paths.RemoveAt(index);
    return index;
}

void COSPFileListTracker::RemoveMissing()
{
    for (INT_PTR i = m_paths.GetSize() - 1; i >= 0; --i) {
        if (!OSPFileExists(m_paths[i]))
            m_paths.RemoveAt(i);
    }
}

void COSPFileListTracker::DeleteAll()
{
    for (const CString& path : m_paths)
        OSPDeleteFile(path);
}
