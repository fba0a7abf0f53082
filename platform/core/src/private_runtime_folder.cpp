#include "platform/private_runtime_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/known_folders.h"

namespace qm::platform {
namespace {

// A folder, not a link, of this user's own that no one else may enter.
bool IsPrivateFolder(const std::string& folder)
{
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// A folder of this user's own (reached through links or not: only its owner
// could have made them) in which no one else may make or remove a name.
bool IsOwnUnsharedFolder(const std::string& folder)
{
    struct stat info {};
    if (folder.empty() || folder.front() != '/' || ::stat(folder.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 022) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// The folder made private when missing, then checked. One that is there
// but not private is named: the program cannot hand anything over until it
// is gone.
std::string MadePrivate(const std::string& folder)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    if (IsPrivateFolder(folder))
        return folder;
    const int error = errno;
    std::fprintf(stderr, "refused the runtime folder %s: it is not the user's alone\n", folder.c_str());
    errno = error;
    return std::string();
}

std::string HostTag()
{
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0 || host[0] == 0)
        return "localhost";
    std::string tag;
    for (const char* p = host; *p; ++p) {
        const char ch = *p;
        const bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                          ch == '.' || ch == '_' || ch == '-';
        tag += safe ? ch : '_';
    }
    return tag;
}

}  // namespace

std::string PrivateRuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/' && IsPrivateFolder(runtime))
        return runtime;

    const std::string home = HomeFolder();
    if (IsOwnUnsharedFolder(home)) {
        const std::string cache = XdgCacheHome();
        if (::mkdir(cache.c_str(), 0700) == 0 || errno == EEXIST) {
            if (IsOwnUnsharedFolder(cache))
                return MadePrivate(cache + "/quillmoss-runtime-" + HostTag());
        }
        return std::string();
    }
    return MadePrivate(TempFolder() + "/quillmoss-" + std::to_string(::geteuid()));
}

}  // namespace qm::platform
