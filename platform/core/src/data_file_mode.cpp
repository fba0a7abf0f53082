/*
 * Derives the permission bits of data files from one environment variable: group access is kept
 * when it asks for sharing, and others get none either way.
 */
#include "platform/data_file_mode.h"

#include <strings.h>
#include <sys/stat.h>

#include <cstdlib>

namespace qm::platform {

bool DataSharedWithGroup()
{
    const char* value = std::getenv(kShareWithGroupVariable);
    return value && (std::string(value) == "1" || strcasecmp(value, "yes") == 0 || strcasecmp(value, "true") == 0);
}

mode_t DataFileMask()
{
    return DataSharedWithGroup() ? 007 : 077;
}

void ApplyDataFileMask()
{
    ::umask(DataFileMask());
}

bool GiveDataMode(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
        return false;
    const bool runnable = S_ISDIR(status.st_mode) || (status.st_mode & S_IXUSR);
    // Under mask 077 a folder gets 0700 and a plain file 0600; chmod is skipped when nothing would
    // change.
    const mode_t wanted = (runnable ? 0777 : 0666) & ~DataFileMask();
    return wanted == (status.st_mode & 07777) || ::chmod(path.c_str(), wanted) == 0;
}

bool RestrictToDataMode(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
        return false;
    // Only takes bits away: 0444 becomes 0400, not 0600.
    const mode_t wanted = status.st_mode & 07777 & ~DataFileMask();
    return wanted == (status.st_mode & 07777) || ::chmod(path.c_str(), wanted) == 0;
}

}  // namespace qm::platform
