// Folder scans. Each match is appended as the folder, "/" and the entry name;
// "." and ".." are never listed. Links to folders are listed as folders but
// never entered.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// The array's count; 0 when nothing matches the pattern in the folder.
INT_PTR OSPFindFiles(const char* folder, const char* pattern, CStringArray& array, BOOL includeFolders,
                     BOOL clearFirst);
// The same in the folder and then, depth first, in every subfolder.
INT_PTR OSPFindFilesRecursive(const char* folder, const char* pattern, CStringArray& array, BOOL includeFolders,
                              BOOL clearFirst);
// The subfolders that match; with recursive, each found one is searched
// right after it is added.
INT_PTR OSPFindFolders(const char* folder, const char* pattern, CStringArray& array, BOOL clearFirst,
                       BOOL recursive);
// Bytes of a file, or of a folder's files plus the allowance for it and for
// every folder below (counted twice below the top); 1 when it cannot be listed.
uint64_t OSPGetFolderSize(const char* path, uint64_t allowancePerFolder);
// Sorts by modification (or creation) time; equal times keep their order.
void OSPSortFilesByTime(CStringArray& paths, BOOL newestFirst, BOOL byModificationTime);
