#include "utility/file_operations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/crt_file.h"
#include "platform/file_system.h"
#include "platform/trash.h"
#include "utility/folders.h"
#include "utility/paths.h"
#include "utility/paths_status.h"

namespace {

constexpr const char* kHoldingFolderName = "LocalRecycleBinDeletionFolder";

// The user's data folder, where the home trash lies too.
CString UserDataFolder() { return OSPGetFolder(qm::platform::HomeTrashFolder()); }

// A fresh file beside the target, created exclusively with read and write
// permission (less the umask), as a new target would be.
int CreateTemporaryBeside(const CString& target, CString& temporary)
{
    static std::atomic<unsigned> counter{0};
    const CString folder = OSPGetFolder(target);
    const CString name = OSPGetFileName(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary.Format("%s/.%s.%ld-%u.tmp", folder.IsEmpty() ? "." : folder.GetString(), name.GetString(),
                         static_cast<long>(getpid()), counter.fetch_add(1));
        const int fd = open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, const unsigned char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

void SyncFolderOf(const CString& path)
{
    const CString folder = OSPGetFolder(path);
    const int fd = open(folder.IsEmpty() ? "." : folder.GetString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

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
    CString temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    bool ok = fd >= 0;
    if (ok && bytes != nullptr && length > 0)
        ok = WriteAll(fd, static_cast<const unsigned char*>(bytes), length);
    if (ok && exists)
        ok = fchmod(fd, existing.st_mode & 07777) == 0;
    if (ok)
        ok = fsync(fd) == 0;
    if (fd >= 0 && close(fd) != 0)
        ok = false;
    if (ok)
        ok = rename(temporary, target) == 0;
    if (!ok && fd >= 0)
        unlink(temporary);
    if (ok)
        SyncFolderOf(target);
    if (guard >= 0)
        _close(guard);
    return ok ? TRUE : FALSE;
}
