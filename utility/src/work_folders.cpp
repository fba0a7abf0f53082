#include "utility/work_folders.h"

#include <strings.h>

#include <cstring>

#include "platform/file_system.h"
#include "utility/folders.h"
#include "utility/paths_status.h"
#include "utility/temp_files.h"

COSPTempFileTrackerSubDir::COSPTempFileTrackerSubDir(const char* path, int id, BOOL removeFolder)
    : m_path(path ? path : ""), m_id(id), m_removeFolder(removeFolder)
{
}

COSPTempFileTrackerSubDir::~COSPTempFileTrackerSubDir()
{
    const COSPTempFileTracker* tracker = OSPGetProcessTempFileTracker();
    if (tracker && tracker->GetCleanUpOnDestruction())
        CleanUp();
}

int COSPTempFileTrackerSubDir::FindFile(const char* path) const
{
    if (!path)
        return -1;
    for (size_t i = 0; i < m_files.size(); ++i) {
        if (strcasecmp(m_files[i].path, path) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

BOOL COSPTempFileTrackerSubDir::IsTracked(const char* path) const { return FindFile(path) >= 0; }

int COSPTempFileTrackerSubDir::TrackFile(const char* path, int* index)
{
    _OSPTempFileTrackerEntry entry{};
    const char* text = path ? path : "";
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(kLongestPath)) {
        length = kLongestPath;
        // Never cut a UTF-8 character in two.
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    }
    std::memcpy(entry.path, text, length);
    entry.path[length] = '\0';

    const int existing = FindFile(entry.path);
    if (existing >= 0) {
        if (index)
            *index = existing;
        return m_files[static_cast<size_t>(existing)].id;
    }
    entry.id = m_nextFileId++;
    m_files.push_back(entry);
    if (index)
        *index = static_cast<int>(m_files.size()) - 1;
    return entry.id;
}

CString COSPTempFileTrackerSubDir::PathOf(const char* name) const
{
    CString path = m_path;
    path += "/";
    path += name;
    return path;
}

void COSPTempFileTrackerSubDir::ScanFolder()
{
    WIN32_FIND_DATA data;
    const CString pattern = PathOf("*.*");
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0)
            continue;
        const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        if (!link && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            continue;
        TrackFile(PathOf(data.cFileName));
    } while (FindNextFile(find, &data));
    FindClose(find);
}

void COSPTempFileTrackerSubDir::CleanUp()
{
    // Failures are ignored: a file that cannot be deleted is dropped all the same.
    for (const _OSPTempFileTrackerEntry& entry : m_files)
        OSPDeleteFile(entry.path);
    m_files.clear();
    if (m_id != kBaseFolderId && !m_path.IsEmpty())
        RemoveDirectory(m_path);  // only when empty
    if (m_removeFolder && !m_path.IsEmpty() && OSPFolderExists(m_path))
        OSPDeleteFolderTree(m_path, TRUE);
}
