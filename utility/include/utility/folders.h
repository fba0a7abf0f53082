// Changes on disk: folders made and removed, files deleted, attributes cleared.
#pragma once

#include "platform/afx.h"

// Makes the folder and every missing parent; TRUE when the whole path exists.
BOOL OSPCreateFolderPath(const char* path);
// Clears read-only, hidden and system and deletes the file; TRUE when it is
// gone (also when it never existed).
BOOL OSPDeleteFile(const char* path);
BOOL OSPClearReadOnly(const char* path);
BOOL OSPClearFileAttributes(const char* path);
// Deletes every file (not folder) of the folder that matches the pattern;
// returns how many matched.
int OSPDeleteFiles(const char* folder, const char* pattern);
// Deletes the folder with everything in it; read-only files only with
// includeReadOnly (otherwise they and their folders stay). A link inside the
// tree is removed itself; what it points at is never touched. TRUE when the
// folder itself is gone.
BOOL OSPDeleteFolderTree(const char* folder, BOOL includeReadOnly);
// Writes and deletes a test file in the folder; sets OSPLastError on failure.
// A test file that cannot be deleted fails only when strict.
BOOL OSPTestFolderWritable(const char* folder, BOOL strict);
