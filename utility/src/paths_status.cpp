#include "utility/paths_status.h"

#include <unistd.h>

#include "platform/file_system.h"
#include "utility/paths.h"

namespace {

bool StatusOf(const char* path, qm::platform::FileStatus& status)
{
    return path != nullptr && *path != '\0' && qm::platform::GetFileStatus(path, status);
}

int64_t Seconds(const FILETIME& time) { return qm::platform::UnixSecondsFromFileTime(time); }

// Where to ask about the volume: a drive's or share's root, otherwise the
// path itself or its nearest existing folder (a path not yet made still lies
// on the volume of its parent).
CString VolumeProbe(const char* path)
{
    const CString root = OSPGetRoot(path);
    if (!root.IsEmpty())
        return root + "/";
    CString probe(path);
    while (!probe.IsEmpty() && !OSPFileExists(probe)) {
        const CString parent = OSPGetFolder(probe);
        if (parent.IsEmpty())
            return OSPIsPathSeparator(probe[0]) ? CString("/") : CString(".");
        probe = parent;
    }
    return probe;
}

}  // namespace

BOOL OSPFileExists(const char* path)
{
    qm::platform::FileStatus status;
    return StatusOf(path, status) ? TRUE : FALSE;
}

BOOL OSPFileExistsIn(const char* folder, const char* name)
{
    CString path;
    path.Format("%s/%s", folder ? folder : "", name ? name : "");
    return OSPFileExists(path);
}

BOOL OSPFolderExists(const char* path)
{
    const CString text(path);
    if (text.IsEmpty())
        return FALSE;
    if (text.GetLength() >= 2 && text[1] == ':' &&
        (text.GetLength() == 2 || (text.GetLength() == 3 && OSPIsPathSeparator(text[2]))))
        return TRUE;
    if (OSPIsNetworkRoot(text))
        return TRUE;
    const DWORD attributes = GetFileAttributes(text);
    return attributes != INVALID_FILE_ATTRIBUTES && OSPIsFolderAttribute(attributes);
}

BOOL OSPIsFolderAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

BOOL OSPIsDotEntry(const char* nameOrPath)
{
    const CString text(nameOrPath);
    if (text.IsEmpty())
        return FALSE;
    if (text == "." || text == "..")
        return TRUE;
    const CString name = OSPGetFileName(text);
    return (name == "." || name == "..") && OSPFolderExists(text);
}

BOOL OSPIsExecutable(const char* path)
{
    qm::platform::FileStatus status;
    if (!StatusOf(path, status) || OSPIsFolderAttribute(status.attributes))
        return FALSE;
    // On this system a program is a file we may run; the Windows extension
    // still counts for stored Windows-style names.
    return OSPHasExtension(path, "EXE") || access(path, X_OK) == 0;
}

BOOL OSPIsProgramFile(const char* path)
{
    qm::platform::FileStatus status;
    if (!StatusOf(path, status) || OSPIsFolderAttribute(status.attributes))
        return FALSE;
    return OSPHasExtension(path, "BAT") || OSPIsExecutable(path);
}

BOOL OSPIsReadOnly(const char* path)
{
    qm::platform::FileStatus status;
    return StatusOf(path, status) && (status.attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

BOOL OSPIsSameVolume(const char* path1, const char* path2)
{
    CString name1, name2;
    DWORD serial1 = 0, serial2 = 0;
    if (OSPGetVolumeInfo(path1, name1, serial1) && OSPGetVolumeInfo(path2, name2, serial2))
        return serial1 == serial2;
    return OSPGetRoot(path1).CompareNoCase(OSPGetRoot(path2)) == 0;
}

DWORD OSPGetFileSize(const char* path)
{
    qm::platform::FileStatus status;
    return StatusOf(path, status) ? static_cast<DWORD>(status.size) : 0;
}

BYTE OSPGetFileAttributes(const char* path)
{
    qm::platform::FileStatus status;
    return StatusOf(path, status) ? static_cast<BYTE>(status.attributes) : 0;
}

BOOL OSPGetFileTimes(const char* path, int64_t* modified, int64_t* created, int64_t* accessed)
{
    qm::platform::FileStatus status;
    if (!StatusOf(path, status))
        return FALSE;
    if (modified)
        *modified = Seconds(status.modified);
    if (created)
        *created = Seconds(status.created);
    if (accessed)
        *accessed = Seconds(status.accessed);
    return TRUE;
}

int64_t OSPGetFileModifiedTime(const char* path)
{
    int64_t modified = 0;
    return OSPGetFileTimes(path, &modified, nullptr, nullptr) ? static_cast<uint32_t>(modified) : 0;
}

int64_t OSPGetFileCreatedTime(const char* path)
{
    int64_t created = 0;
    return OSPGetFileTimes(path, nullptr, &created, nullptr) ? static_cast<uint32_t>(created) : 0;
}

BOOL OSPGetVolumeInfo(const char* path, CString& volumeName, DWORD& serialNumber)
{
    volumeName.Empty();
    serialNumber = 0;
    if (path == nullptr || *path == '\0')
        return FALSE;
    char name[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (!GetVolumeInformation(VolumeProbe(path), name, sizeof name, &serial, nullptr, nullptr, nullptr, 0))
        return FALSE;
    volumeName = name;
    serialNumber = serial;
    return TRUE;
}

uint64_t OSPGetFreeSpace(const char* path)
{
    if (path == nullptr || *path == '\0')
        return 0;
    uint64_t available = 0;
    if (GetDiskFreeSpaceEx(VolumeProbe(path), &available, nullptr, nullptr))
        return available;
    // Some shares cannot tell; report plenty rather than a full disk.
    if (GetLastError() == ERROR_NOT_SUPPORTED && OSPIsNetworkRoot(OSPGetRoot(path)))
        return 22222222222ULL;
    return 0;
}
