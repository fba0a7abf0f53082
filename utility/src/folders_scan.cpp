#include "utility/folders_scan.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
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

// An entry of a listing by name alone: what a scan for files needs, without
// the status of every entry that FindFirstFile gathers (a stat an entry and a
// few hundred bytes a name, for a folder of many thousand images).
struct ListedName {
    std::string name;
    bool folder = false;  // a folder, or a link to one
    bool link = false;
};

// The entries that match, except the dot entries, in FindFirstFile's order
// (by name regardless of case, then by case), each a folder when
// FindFirstFile would call it one; FALSE when nothing matched, as
// FindFirstFile fails then.
bool ListNames(const CString& folder, const char* pattern, std::vector<ListedName>& names)
{
    names.clear();
    // Split as FindFirstFile splits the joined pattern.
    const std::string text = std::string(folder.GetString()) + "/" + (pattern ? pattern : "");
    const size_t split = text.find_last_of("/\\");
    const std::string listed = split == 0 ? std::string("/") : text.substr(0, split);
    const std::string namePattern = text.substr(split + 1);
    if (namePattern.empty())
        return false;
    DIR* directory = opendir(listed.c_str());
    if (directory == nullptr)
        return false;
    while (const dirent* entry = readdir(directory)) {
        if (ScanIsDotName(entry->d_name) || !qm::platform::MatchesFindPattern(entry->d_name, namePattern.c_str()))
            continue;
        ListedName item;
        item.name = entry->d_name;
        unsigned char type = entry->d_type;
        const std::string path = listed + "/" + item.name;
        struct stat status {};
        if (type == DT_UNKNOWN && lstat(path.c_str(), &status) == 0)
            type = S_ISLNK(status.st_mode) ? DT_LNK : S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
        if (type == DT_LNK) {
            // Through the link, as the listing's attributes are; a broken
            // link is a file.
            item.link = true;
            item.folder = stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
        } else {
            item.folder = type == DT_DIR;
        }
        names.push_back(std::move(item));
    }
    closedir(directory);
    std::sort(names.begin(), names.end(), [](const ListedName& a, const ListedName& b) {
        const int folded = strcasecmp(a.name.c_str(), b.name.c_str());
        return folded != 0 ? folded < 0 : a.name < b.name;
    });
    return !names.empty();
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
    std::vector<ListedName> names;
    if (!ListNames(base, pattern, names))
        return 0;
    for (const ListedName& entry : names)
        if (includeFolders || !entry.folder)
            array.Add(base + "/" + entry.name.c_str());
    return array.GetSize();
}

INT_PTR OSPFindFilesRecursive(const char* folder, const char* pattern, CStringArray& array, BOOL includeFolders,
                              BOOL clearFirst)
{
    OSPFindFiles(folder, pattern, array, includeFolders, clearFirst);
    const CString base(folder);
    std::vector<ListedName> names;
    ListNames(base, "*.*", names);
    // Only the folders are kept while the search goes down.
    std::vector<std::string> folders;
    for (ListedName& entry : names)
        if (entry.folder && !entry.link)
            folders.push_back(std::move(entry.name));
    names = std::vector<ListedName>();
    for (const std::string& name : folders)
        OSPFindFilesRecursive(base + "/" + name.c_str(), pattern, array, includeFolders, FALSE);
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
