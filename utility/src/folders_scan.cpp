#include "utility/folders_scan.h"

#include <functional>
#include <vector>

#include "platform/file_system.h"
#include "utility/paths_status.h"

namespace {

bool ScanIsDotName(const char* name) { return CString(name) == "." || CString(name) == ".."; }

bool IsRealFolder(const WIN32_FIND_DATA& data)
{
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Calls visit for every entry of the listing except the dot entries; FALSE
// when the listing found nothing.
bool ForEachEntry(const CString& folder, const char* pattern, const std::function<void(const WIN32_FIND_DATA&)>& visit)
{
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(folder + "/" + (pattern ? pattern : ""), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    // The listing is complete before anything is visited, so visitors may
    // change the folder.
    std::vector<WIN32_FIND_DATA> entries;
    do {
        if (!ScanIsDotName(data.cFileName))
            entries.push_back(data);
    } while (FindNextFile(find, &data));
    FindClose(find);
    for (const WIN32_FIND_DATA& entry : entries)
        visit(entry);
    return true;
}

uint64_t FolderTotal(const CString& folder, uint64_t allowance)
{
    uint64_t total = allowance;
    const bool listed = ForEachEntry(folder, "*.*", [&](const WIN32_FIND_DATA& entry) {
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return;  // what a link points at lies outside this folder
        if (OSPIsFolderAttribute(entry.dwFileAttributes))
            total += allowance + FolderTotal(folder + "/" + entry.cFileName, allowance);
        else
            total += entry.nFileSizeLow;
    });
    return listed ? total : 1;
}

}  // namespace

INT_PTR OSPFindFiles(const char* folder, const char* pattern, CStringArray& array, BOOL includeFolders,
                     BOOL clearFirst)
{
    if (clearFirst)
        array.RemoveAll();
    const CString base(folder);
    const bool listed = ForEachEntry(base, pattern, [&](const WIN32_FIND_DATA& entry) {
        if (includeFolders || !OSPIsFolderAttribute(entry.dwFileAttributes))
            array.Add(base + "/" + entry.cFileName);
    });
    return listed ? array.GetSize() : 0;
}

INT_PTR OSPFindFilesRecursive(const char* folder, const char* pattern, CStringArray& array, BOOL includeFolders,
                              BOOL clearFirst)
{
    OSPFindFiles(folder, pattern, array, includeFolders, clearFirst);
    const CString base(folder);
    ForEachEntry(base, "*.*", [&](const WIN32_FIND_DATA& entry) {
        if (IsRealFolder(entry))
            OSPFindFilesRecursive(base + "/" + entry.cFileName, pattern, array, includeFolders, FALSE);
    });
    return array.GetSize();
}

INT_PTR OSPFindFolders(const char* folder, const char* pattern, CStringArray& array, BOOL clearFirst,
                       BOOL recursive)
{
    if (clearFirst)
        array.RemoveAll();
    const CString base(folder);
    ForEachEntry(base, pattern, [&](const WIN32_FIND_DATA& entry) {
        if (!OSPIsFolderAttribute(entry.dwFileAttributes))
            return;
        const CString path = base + "/" + entry.cFileName;
        array.Add(path);
        if (recursive && IsRealFolder(entry))
            OSPFindFolders(path, pattern, array, FALSE, TRUE);
    });
    return array.GetSize();
}

uint64_t OSPGetFolderSize(const char* path, uint64_t allowancePerFolder)
{
    if (!OSPFolderExists(path))
        return OSPGetFileSize(path);
    return FolderTotal(CString(path), allowancePerFolder);
}

void OSPSortFilesByTime(CStringArray& paths, BOOL newestFirst, BOOL byModificationTime)
{
    const INT_PTR count = paths.GetSize();
    if (count < 2)
        return;
    std::vector<int64_t> times(static_cast<size_t>(count));
    for (INT_PTR i = 0; i < count; ++i) {
        int64_t modified = 0, created = 0;
        OSPGetFileTimes(paths[i], &modified, &created, nullptr);
        times[static_cast<size_t>(i)] = byModificationTime ? modified : created;
    }
    for (bool exchanged = true; exchanged;) {
        exchanged = false;
        for (INT_PTR i = 0; i + 1 < count; ++i) {
            const size_t a = static_cast<size_t>(i), b = a + 1;
            const bool outOfOrder = newestFirst ? times[a] < times[b] : times[a] > times[b];
            if (outOfOrder) {
                std::swap(times[a], times[b]);
                std::swap(paths[i], paths[i + 1]);
                exchanged = true;
            }
        }
    }
}
