/*
 * Sets a file's access and modification times from whole seconds since 1970; the creation time is
 * ignored, as POSIX offers no call to set it, and a link's target is changed.
 */
#include "platform/file_times.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "platform/win_error.h"

BOOL SetFileTimes(const char* path, int64_t /*created*/, int64_t accessed, int64_t modified)
{
    if (path == nullptr || *path == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(accessed);
    times[1].tv_sec = static_cast<time_t>(modified);
    if (utimensat(AT_FDCWD, path, times, 0) != 0) {
        qm::platform::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}
