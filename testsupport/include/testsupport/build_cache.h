// What the tests make once and share between their processes (under CTest
// each case is a process of its own), kept in test-cache/ of the build
// folder: the first folder above the test program that holds CMakeCache.txt.
// A program run from outside a build tree has no cache, and its tests make
// everything themselves.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "testsupport/peer_process.h"

namespace qm::test {

// The cache's folder for one kind of thing (made when missing), or empty.
inline std::filesystem::path BuildCacheFolder(const std::string& kind)
{
    namespace fs = std::filesystem;
    static const fs::path root = [] {
        std::error_code error;
        fs::path at = fs::read_symlink("/proc/self/exe", error);
        if (error)
            return fs::path();
        for (at = at.parent_path(); !at.empty() && at != at.root_path(); at = at.parent_path())
            if (fs::exists(at / "CMakeCache.txt", error))
                return at / "test-cache";
        return fs::path();
    }();
    if (root.empty())
        return {};
    std::error_code error;
    fs::create_directories(root / kind, error);
    return error ? fs::path() : root / kind;
}

inline std::string HashText(const std::string& text)
{
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// What makes a program's output differ between installs: its path on PATH,
// size, modification time and inode ("PROGRAM missing" when not found).
inline std::string ProgramIdentity(const std::string& program)
{
    const std::string found = FindPeer(program);
    struct stat about {};
    if (found.empty() || ::stat(found.c_str(), &about) != 0)
        return program + " missing\n";
    return found + " " + std::to_string(about.st_size) + " " + std::to_string(about.st_mtim.tv_sec) + "." +
           std::to_string(about.st_mtim.tv_nsec) + " " + std::to_string(about.st_ino) + "\n";
}

// A folder filled by `fill` once for this build of the test program (its
// size, modification time and inode name it, so a rebuilt program, whose
// code may write differently, fills a new one and the older ones go). Made
// under a temporary name and renamed into place, so processes that fill it
// at once never see half of it, and filled by one of them while the others
// wait; the caller copies what it will change.
// `inputs` names what else the filling reads (the scripts' text, the tools'
// ProgramIdentity). Empty when there is no cache or `fill` failed (it
// reports why).
inline std::filesystem::path FolderMadeOncePerBuild(const std::string& name,
                                                    const std::function<bool(const std::filesystem::path&)>& fill,
                                                    const std::string& inputs = {})
{
    namespace fs = std::filesystem;
    const fs::path cache = BuildCacheFolder("per-build");
    struct stat program {};
    if (cache.empty() || ::stat("/proc/self/exe", &program) != 0)
        return {};
    const std::string identity = std::to_string(program.st_size) + " " + std::to_string(program.st_mtim.tv_sec) + "." +
                                 std::to_string(program.st_mtim.tv_nsec) + " " + std::to_string(program.st_ino) + "\n" + inputs;
    const fs::path made = cache / (name + "-" + HashText(identity));
    std::error_code error;
    if (fs::is_directory(made, error))
        return made;
    // One process fills it while the others wait for its copy (the lock goes
    // with the process, should it end on the way).
    struct Lock {
        int fd;
        ~Lock()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } lock{::open((cache / (name + ".lock")).c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644)};
    if (lock.fd < 0 || ::flock(lock.fd, LOCK_EX) != 0)
        return {};
    if (fs::is_directory(made, error))
        return made;
    std::string pattern = (cache / (name + ".fill-XXXXXX")).string();
    if (!::mkdtemp(pattern.data()))
        return {};
    const fs::path filling = pattern;
    if (!fill(filling)) {
        fs::remove_all(filling, error);
        return {};
    }
    fs::rename(filling, made, error);
    fs::remove_all(filling, error);  // another process put its copy in place first
    // Folders of earlier builds of the program.
    for (const auto& entry : fs::directory_iterator(cache, error)) {
        const std::string other = entry.path().filename().string();
        if (entry.path() != made && other.rfind(name + "-", 0) == 0)
            fs::remove_all(entry.path(), error);
    }
    return fs::is_directory(made, error) ? made : fs::path();
}

}  // namespace qm::test
