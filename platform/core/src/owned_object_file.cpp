#include "platform/owned_object_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/data_file_mode.h"
#include "platform/win_error.h"

namespace qm::platform {

mode_t OwnedObjectMode() { return DataSharedWithGroup() ? 0660 : 0600; }

std::string OwnedObjectRefusal(const struct stat& status)
{
    char reason[128];
    if (!S_ISREG(status.st_mode))
        return "it is not a plain file";
    if (status.st_uid != ::geteuid()) {
        std::snprintf(reason, sizeof reason, "it belongs to user %lu", static_cast<unsigned long>(status.st_uid));
        return reason;
    }
    if ((status.st_mode & 07777 & ~OwnedObjectMode()) != 0) {
        std::snprintf(reason, sizeof reason, "others may use it (mode %04o)", static_cast<unsigned>(status.st_mode & 07777));
        return reason;
    }
    return std::string();
}

int OpenOwnedObjectFile(const std::string& path, bool create, bool* created)
{
    if (created)
        *created = false;
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (create) {
            const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, OwnedObjectMode());
            if (fd >= 0) {
                // The creation mask may have taken bits the object needs.
                ::fchmod(fd, OwnedObjectMode());
                if (created)
                    *created = true;
                return fd;
            }
            if (errno != EEXIST) {
                SetLastErrorFromErrno(errno);
                return -1;
            }
        }
        // O_NONBLOCK: a FIFO put under the name must not hold the open.
        const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
        if (fd < 0) {
            if (errno == ENOENT && create)
                continue;  // removed since: make it anew
            const int error = errno;
            struct stat status {};
            if (error == ELOOP || ((error == EACCES || error == EPERM) && ::lstat(path.c_str(), &status) == 0)) {
                const std::string refusal = error == ELOOP ? "it is a symbolic link" : OwnedObjectRefusal(status);
                std::fprintf(stderr, "refused the named object %s: %s\n", path.c_str(),
                             refusal.empty() ? "it cannot be opened" : refusal.c_str());
                SetLastError(ERROR_ACCESS_DENIED);
                return -1;
            }
            SetLastErrorFromErrno(error);
            return -1;
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            SetLastErrorFromErrno(error);
            return -1;
        }
        const std::string refusal = OwnedObjectRefusal(status);
        if (!refusal.empty()) {
            ::close(fd);
            std::fprintf(stderr, "refused the named object %s: %s\n", path.c_str(), refusal.c_str());
            SetLastError(ERROR_ACCESS_DENIED);
            return -1;
        }
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        return fd;
    }
    SetLastError(ERROR_BUSY);
    return -1;
}

}  // namespace qm::platform
