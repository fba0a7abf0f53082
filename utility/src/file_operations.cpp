#include "utility/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/crt_file.h"
#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "platform/trash.h"
#include "utility/folders.h"
#include "utility/paths.h"
#include "utility/paths_status.h"

namespace {

constexpr const char* kHoldingFolderName = "LocalRecycleBinDeletionFolder";

// The user's data folder, where the home trash lies too.
CString UserDataFolder() { return OSPGetFolder(qm::platform::HomeTrashFolder()); }

}  // namespace

BOOL OSPDeleteToRecycleBin(const char* path)
{
    if (path == nullptr || *path == '\0')
        return TRUE;
    return qm::platform::MoveToTrash(path);
}

BOOL OSPRecycleFile(const char* path, const char* localFolder)
{
    const CString network = OSPGetUNCPath(path);
    if (!OSPIsUNCPath(network))
        return OSPDeleteToRecycleBin(path);
    // The share is reached through its mount, so the file is handled by the
    // path the caller gave.
    if (!OSPFileExists(path))
        return TRUE;
    if (OSPFolderExists(path))
        return FALSE;
    CString holding;
    if (localFolder != nullptr && *localFolder != '\0' && OSPFolderExists(localFolder))
        holding.Format("%s/%s", localFolder, kHoldingFolderName);
    else
        holding.Format("%s/%s", UserDataFolder().GetString(), kHoldingFolderName);
    OSPCollapseDoubleBackslashes(holding);
    if (!OSPCreateFolderPath(holding))
        return FALSE;
    const CString copy = holding + "/" + OSPGetFileName(path);
    OSPClearReadOnly(copy);
    if (!CopyFile(path, copy, FALSE))
        return FALSE;
    OSPDeleteToRecycleBin(copy);
    return OSPDeleteToRecycleBin(path);
}

BOOL OSPWriteWholeFile(const char* path, const void* bytes, DWORD length)
{
    if (path == nullptr || *path == '\0')
        return FALSE;
    // Through a link the file it names is replaced, as a truncating open would.
    CString target(path);
    qm::platform::FileStatus status;
    if (qm::platform::GetLinkStatus(path, status) && status.isLink) {
        char resolved[PATH_MAX];
        if (realpath(path, resolved) == nullptr)
            return FALSE;
        target = resolved;
    }
    // Hold the existing file with every access denied to others while it is
    // replaced; a file that others hold open, or a read-only one, is refused.
    int guard = -1;
    struct stat existing {};
    const bool exists = stat(target, &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode) || OSPIsReadOnly(target))
            return FALSE;
        guard = _sopen(target, _O_WRONLY | _O_BINARY, _SH_DENYRW);
        if (guard < 0)
            return FALSE;
    }
    const bool ok = qm::platform::ReplaceFileContents(target.GetString(), bytes, bytes != nullptr ? length : 0);
    if (guard >= 0)
        _close(guard);
    return ok ? TRUE : FALSE;
}
