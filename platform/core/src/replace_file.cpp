/*
 * Replaces a file's contents by writing a temporary file in the target's folder and renaming it
 * over the target, so whoever opens the path finds the old contents or the new, not a half-written
 * mix. ReplaceFileContents first settles which file is the target, then creates, writes, sets the
 * mode, syncs, closes and renames, in that order. A failure before or at the rename leaves the
 * target as it was and removes any temporary file.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/data_folders.h"
#include "platform/win_error.h"

namespace qm::platform {
namespace {

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    // "/a/b" gives "/a". For "/a" the slash is at 0 and the substring would be empty, hence the
    // root case.
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh file beside the target, created exclusively with read and write
// permission (less the umask), as a new target would be.
int CreateTemporaryBeside(const std::string& target, std::string& temporary)
{
    static std::atomic<unsigned> counter{0};
    const std::string folder = FolderOf(target);
    const size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id keeps processes apart and the shared counter keeps calls within one
        // apart: for "/d/a.txt" process 70 first tries "/d/.a.txt.70-0.tmp". If that name is
        // taken, the next number is tried; another error ends the loop at once.
        temporary = folder + "/." + name + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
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
        // A write of zero bytes sets no errno, so one is supplied for the caller to report.
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        // A write may be partial: with 10 bytes asked and 4 taken, the loop goes on with the last
        // 6.
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

void SyncFolder(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Syncing the folder makes the rename itself durable. It is best effort, since the new
        // contents are already in place by then.
        fsync(fd);
        close(fd);
    }
}

}  // namespace

bool ReplaceFileContents(const std::string& path, const void* bytes, size_t length)
{
    if (path.empty()) {
        errno = EINVAL;
        SetLastErrorFromErrno(errno);
        return false;
    }
    // A clinic's data is replaced only in its own file, never through a link
    // (data_folders.h): the refusal is the failure.
    if (!DataFileRefusal(path.c_str()).empty()) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    // Elsewhere, through a link the file it names is replaced, as a
    // truncating open would.
    std::string target = path;
    struct stat linkStatus {};
    if (lstat(path.c_str(), &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode)) {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr) {
            SetLastErrorFromErrno(errno);
            return false;
        }
        // rename would replace the link itself, so the resolved path is needed; it also puts the
        // temporary file on the real file's file system, where rename can work.
        target = resolved;
    }
    struct stat existing {};
    const bool exists = stat(target.c_str(), &existing) == 0;

    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    bool ok = length == 0 || WriteAll(fd, static_cast<const unsigned char*>(bytes), length);
    // An existing file's permission bits carry over to its replacement. They are set after the
    // writing, which can clear set-user-id and set-group-id bits.
    if (ok && exists)
        ok = fchmod(fd, existing.st_mode & 07777) == 0;
    if (ok)
        ok = fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno; the first failure is the one
    // reported.
    int failure = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        unlink(temporary.c_str());
        errno = failure;
        SetLastErrorFromErrno(failure);
        return false;
    }
    SyncFolder(FolderOf(target));
    return true;
}

}  // namespace qm::platform
