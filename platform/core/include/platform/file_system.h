// Files and folders with the Win32 file API's names and meaning, over POSIX:
// attributes and status, folder listings with the Windows wildcard rules,
// folders, copying, moving and deleting, volumes and free space.
//
// Paths are UTF-8 POSIX paths. Failures return FALSE (or the documented
// invalid value) and set the thread's last error to the Win32 number Windows
// would report.
//
// Attributes on POSIX: read-only when the owner may not write, hidden for a
// name starting with a dot, folder for a directory, reparse point for a
// symbolic link (a link to a folder also carries the folder bit, like a
// Windows folder link), archive for other regular files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cstring.h"
#include "platform/win_types.h"

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
};

struct WIN32_FILE_ATTRIBUTE_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

// Attributes of the entry (a link is followed; a dangling link reports the
// link itself); INVALID_FILE_ATTRIBUTES when it cannot be examined.
DWORD GetFileAttributes(const char* path);
// Sets the read-only state (the only attribute POSIX keeps): read-only takes
// every write permission away, otherwise the owner gets write permission.
// Hidden, system, archive and normal are accepted and have no effect.
BOOL SetFileAttributes(const char* path, DWORD attributes);
// Attributes, size and the three times of the entry.
BOOL GetFileAttributesEx(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data);

// Lists the folder part of `pattern` and returns the entries whose names match
// its last part with the Windows rules (see MatchesFindPattern); "." and ".."
// come first, the other entries follow in case-insensitive name order.
// INVALID_HANDLE_VALUE with ERROR_PATH_NOT_FOUND when the folder cannot be
// listed, ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);

// Creates one folder; ERROR_ALREADY_EXISTS when the name is taken,
// ERROR_PATH_NOT_FOUND when the parent is missing.
BOOL CreateDirectory(const char* path, void* securityAttributes = nullptr);
// Removes an empty folder, or a link to a folder (the link only, never what
// it points at).
BOOL RemoveDirectory(const char* path);
// Deletes a file or a link; ERROR_ACCESS_DENIED for a folder or a read-only
// file, as on Windows.
BOOL DeleteFile(const char* path);
// Copies the bytes and permissions; the new file appears complete or not at
// all. With failIfExists, ERROR_FILE_EXISTS when the target exists; an existing
// read-only target is refused with ERROR_ACCESS_DENIED.
BOOL CopyFile(const char* existingPath, const char* newPath, BOOL failIfExists);
// Renames a file or folder; without MOVEFILE_REPLACE_EXISTING an existing
// target gives ERROR_ALREADY_EXISTS; MOVEFILE_COPY_ALLOWED lets a file move to
// another volume by copy and delete.
BOOL MoveFileEx(const char* existingPath, const char* newPath, DWORD flags);
BOOL MoveFile(const char* existingPath, const char* newPath);

// Free and total bytes of the volume holding the path (each output optional).
BOOL GetDiskFreeSpaceEx(const char* path, uint64_t* freeBytesAvailable, uint64_t* totalBytes,
                        uint64_t* totalFreeBytes);
// Volume of the path: its mount point as the name, a serial number that is
// equal for two paths exactly when they lie on the same device, the longest
// name, and the file-system type (each output optional).
BOOL GetVolumeInformation(const char* path, char* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                          DWORD* maximumComponentLength, DWORD* fileSystemFlags, char* fileSystemName,
                          DWORD fileSystemNameSize);

namespace qm::platform {

// FILETIME (100 ns since 1601) from POSIX time and back.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds = 0);
int64_t UnixSecondsFromFileTime(const FILETIME& time);

struct FileStatus {
    DWORD attributes = 0;
    uint64_t size = 0;
    // Creation falls back to the modification time where the file system keeps none.
    FILETIME created{};
    FILETIME accessed{};
    FILETIME modified{};
    bool isLink = false;
};
// Status of the entry, a link followed (a dangling link reports the link).
bool GetFileStatus(const char* path, FileStatus& status);
// Status of the entry itself, never following a link.
bool GetLinkStatus(const char* path, FileStatus& status);

// The Windows name-matching rules of FindFirstFile, ASCII letters matched
// without case: "*" any run, "?" one character other than a dot (a run of "?"
// before a dot or at the end also matches fewer), a "*" followed by a dot
// never runs past the name's last dot, a dot followed only by wildcards also
// matches the end of a name without one ("*." finds names without a dot,
// "name.*" finds "name"), and "*.*" matches every name.
bool MatchesFindPattern(const char* name, const char* pattern);

// A mounted file system, as the kernel's mount table describes it.
struct MountEntry {
    std::string mountPoint;
    std::string fileSystemType;
    std::string source;
};
// Parses the text of /proc/self/mountinfo (escaped blanks decoded).
std::vector<MountEntry> ParseMountTable(const std::string& mountInfoText);
// The mount that holds the path (the longest mount point that prefixes its
// absolute form); empty when the table cannot be read.
std::optional<MountEntry> FindMount(const char* path, const std::vector<MountEntry>& table);
std::optional<MountEntry> FindMount(const char* path);
// TRUE for the network file systems (SMB, NFS, and the like).
bool IsNetworkFileSystem(const std::string& fileSystemType);
// For a path on a network mount: the share in network form ("//server/share"
// followed by the rest of the path). Empty for a local path.
CString NetworkPathOf(const char* path, const std::vector<MountEntry>& table);
CString NetworkPathOf(const char* path);

}  // namespace qm::platform
