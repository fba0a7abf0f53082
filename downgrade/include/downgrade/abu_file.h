// Version backups ("ABU" files): a 284-byte header describing a saved program
// file, then the file's bytes. The downgrade tool lists them and copies one
// back; anything that saves versions into the "Backups" folder writes this
// format and naming.
#pragma once

#include <cstdint>

#include "platform/afx.h"

#pragma pack(push, 1)
struct tagABUFileHeader {
    uint32_t versionMajor;
    uint32_t versionMinor;
    uint32_t versionBuild;
    uint32_t creationTime;      // seconds since 1970 UTC; 0 when unknown
    uint32_t modificationTime;  // same unit
    uint32_t size;              // data bytes after the header
    uint32_t backupTime;
    char fileName[256];         // without its folder, zero-terminated
};
#pragma pack(pop)
static_assert(sizeof(tagABUFileHeader) == 284);

// Copies read and write blocks of this size straight on the file handles: a
// block this large takes 100 calls for 100 MB and still stays in the
// processor's cache between its read and its write. (The kernel's own copy
// between files is slower here: the header puts the content off the page
// boundaries of the backup.)
constexpr unsigned kABUCopyBlock = 1u << 20;

// The header's file name, at most 255 characters: the field is not trusted
// to hold its terminator.
CString ABUHeaderFileName(const tagABUFileHeader& header);
// Not empty, no folder part (slash, backslash or colon) and not "." or "..".
BOOL IsPlainABUFileName(const char* name);

// FALSE when the file cannot be opened or holds fewer than 284 bytes.
BOOL ReadABUHeader(const char* backupPath, tagABUFileHeader& header);
// Full paths of the folder's files (not sub-folders) with extension ABU in any case.
void FindABUFiles(const char* folder, CStringArray& list);
// The product version numbers of a program file as a header holds them:
// major, minor and the fourth number (the third when there are exactly
// three); all 0 without version data.
void GetABUVersionNumbers(const char* path, uint32_t& major, uint32_t& minor, uint32_t& build);
// The header describing the file as it is now, backed up at `now`; FALSE
// when the file cannot be examined or is too large for the format.
BOOL MakeABUHeader(const char* path, uint32_t now, tagABUFileHeader& header);
// An existing backup of the same file name (ignoring case) and the same
// version, or the same modification time when the version major is 0.
BOOL HasEqualBackup(const char* backupsFolder, const tagABUFileHeader& header);
// "<folder>/<name without extension>.ABU", else "<...>_<n>.ABU" with the
// first n from 2 that does not exist.
CString MakeBackupPath(const char* filePath, const char* backupsFolder);
// Saves the file into the folder (made when missing) unless an equal backup
// exists. A failure leaves no backup file behind.
BOOL BackupFile(const char* filePath, const char* backupsFolder);
// Puts the backup's file back into the application folder. The file there
// now is backed up first into the backup's own folder; when that fails
// nothing is changed. The content goes to a temporary file beside the target
// which then replaces it, so a failure leaves the old file as it was. The
// restored file keeps the old file's permissions (a new one is executable
// when it is an ELF file) and gets the header's times; a link at the target
// is replaced, never followed.
BOOL RestoreBackup(const char* backupPath, const char* applicationFolder);
