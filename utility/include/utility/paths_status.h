// Tests and status of files and folders on disk. Everything is FALSE, 0 or
// empty for an empty path or when the status cannot be read.
//
// File times are 64-bit counts of seconds since 1970-01-01 UTC; sizes of
// single files are the low 32 bits of the size.
#pragma once

#include <cstdint>

#include "platform/afx.h"

BOOL OSPFileExists(const char* path);
BOOL OSPFileExistsIn(const char* folder, const char* name);
// TRUE also for a bare drive ("Q:", "Q:\", never examined) and a bare share.
BOOL OSPFolderExists(const char* path);
BOOL OSPIsFolderAttribute(DWORD attributes);
// "." and ".."; another text only when it is an existing folder named so.
BOOL OSPIsDotEntry(const char* nameOrPath);
// Existing file with extension "EXE" (any case); OSPIsProgramFile also "BAT".
BOOL OSPIsExecutable(const char* path);
BOOL OSPIsProgramFile(const char* path);
BOOL OSPIsReadOnly(const char* path);
// Both paths on one volume: by the volumes' serial numbers when both can be
// read, else by their roots ignoring case.
BOOL OSPIsSameVolume(const char* path1, const char* path2);

DWORD OSPGetFileSize(const char* path);
BYTE OSPGetFileAttributes(const char* path);
BOOL OSPGetFileTimes(const char* path, int64_t* modified, int64_t* created, int64_t* accessed);
int64_t OSPGetFileModifiedTime(const char* path);
int64_t OSPGetFileCreatedTime(const char* path);
// The volume holding the path (a drive's root for a drive path).
BOOL OSPGetVolumeInfo(const char* path, CString& volumeName, DWORD& serialNumber);
// Free bytes of the volume holding the path.
uint64_t OSPGetFreeSpace(const char* path);
