/*
 * Finds file paths through the running process: the program's own from /proc, and that of a loaded
 * module from an address inside it.
 */
#include "module_paths.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/win_error.h"
#include "time_helpers.h"

namespace Vu::System {

std::string ExecutablePath()
{
    std::vector<char> buffer(PATH_MAX);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            qm::platform::SetLastErrorFromErrno(errno);
            RaiseLastError();
        }
        // readlink cuts a long path without an error, so a completely filled buffer may hold a
        // shortened one and is doubled for another try.
        if (static_cast<size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string ModuleFileOfAddress(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    // The executable is named as it was started; resolve it to its full path.
    char* resolved = realpath(info.dli_fname, nullptr);
    // If the path cannot be resolved, the loader's name is returned as it stands.
    if (!resolved)
        return info.dli_fname;
    std::string path(resolved);
    free(resolved);
    return path;
}

}  // namespace Vu::System
