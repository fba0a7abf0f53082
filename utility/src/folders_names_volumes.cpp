#include "utility/folders_names_volumes.h"

#include <cstdio>
#include <mutex>

#include "platform/file_system.h"
#include "utility/folders.h"
#include "utility/paths.h"
#include "utility/paths_status.h"

namespace {

// The volume root of a path: the drive or share when it has one, else the
// path itself, which lies on the volume that holds it.
CString VolumeRoot(const char* path)
{
    CString root;
    OSPGetPathRoot(path, root);
    return root.IsEmpty() ? CString(path) : root;
}

CString WithTrailingSeparator(const CString& root)
{
    if (!root.IsEmpty() && OSPIsPathSeparator(root[root.GetLength() - 1]))
        return root;
    return root + "/";
}

// The volume serial number a file's information reports.
bool FileVolumeSerial(const char* path, DWORD& serial)
{
    serial = 0;
    return GetVolumeInformation(path, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) && serial != 0;
}

}  // namespace

BOOL OSPGetVolumeInformation(const char* root, CString& label, DWORD& serialNumber)
{
    label.Empty();
    serialNumber = 0;
    if (!root || !root[0])
        return FALSE;
    return OSPGetVolumeInfo(WithTrailingSeparator(root), label, serialNumber);
}

DWORD OSPGetVolumeSerial(const char* path)
{
    if (!path || !path[0])
        return 0;
    const CString root = VolumeRoot(path);
    CString label;
    DWORD serial = 0;
    if (!OSPGetVolumeInformation(root, label, serial))
        return 0;
    return serial != 0 ? serial : OSPGetFolderVolumeSerial(root);
}

DWORD OSPGetFolderVolumeSerial(const char* folder)
{
    if (!folder || !folder[0])
        return 0;
    CString root = VolumeRoot(folder);
    OSPRemoveTrailingBackslashes(root);
    if (root.IsEmpty())
        root = "/";
    const CString base = root == "/" ? CString() : root;

    WIN32_FIND_DATA entry{};
    HANDLE find = FindFirstFile(base + "/*.*", &entry);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    DWORD serial = 0;
    do {
        if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && FileVolumeSerial(base + "/" + entry.cFileName, serial))
            break;
        serial = 0;
    } while (FindNextFile(find, &entry));
    FindClose(find);
    if (serial != 0)
        return serial;

    // No file tells: write one, ask it, and remove it again.
    const CString grab = base + "/~~GRAB~~.~~~";
    FILE* file = std::fopen(grab, "w");
    if (!file)
        return 0;
    const bool written = std::fputs("filler", file) >= 0;
    const bool closed = std::fclose(file) == 0;
    if (!(written && closed && FileVolumeSerial(grab, serial)))
        serial = 0;
    OSPDeleteFile(grab);
    return serial;
}

CString OSPGetSystemVolumeSerialText(BOOL paddedToEightDigits)
{
    static std::mutex lock;
    static CString text;
    std::lock_guard guard(lock);
    if (text.IsEmpty()) {
        const DWORD serial = OSPGetVolumeSerial("/");
        text.Format(paddedToEightDigits ? "%08lX" : "%lX", static_cast<unsigned long>(serial));
    }
    return text;
}
