// Deleting files into the trash and writing whole files.
#pragma once

#include "platform/afx.h"

// Moves the entry into the desktop's trash; TRUE for an empty path.
BOOL OSPDeleteToRecycleBin(const char* path);
// Trashes a file; a file on a network share is first copied into
// "<local folder>/LocalRecycleBinDeletionFolder" (or that folder in the
// user's data folder when none is given) and the copy is trashed too, so a
// local copy stays recoverable.
BOOL OSPRecycleFile(const char* path, const char* localFolder);
// Replaces the file with the bytes: they go to a temporary file in the same
// folder, reach the disk, and the temporary file is renamed over the target.
// On any failure the old file stays as it was and no temporary file remains.
BOOL OSPWriteWholeFile(const char* path, const void* bytes, DWORD length);
