// What the fuzz targets that hand their input to a file reader share: one
// scratch file per process (made once, rewritten for every input) and a check
// that ends the run so the fuzzer keeps the input.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace qm::fuzz {

inline void Require(bool condition)
{
    if (!condition)
        abort();
}

// The scratch file's path; `prefix` names the target in /tmp.
inline const char* ScratchPath(const char* prefix)
{
    static std::string path = [prefix] {
        std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
        const int fd = mkstemp(pattern.data());
        Require(fd >= 0);
        close(fd);
        return pattern;
    }();
    return path.c_str();
}

// A new folder of this process for targets whose readers want files of given
// names; in memory where /dev/shm is writable. `prefix` names the target.
inline std::string MakeScratchFolder(const char* prefix)
{
    std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm/" : "/tmp/") + prefix + "-XXXXXX";
    Require(mkdtemp(pattern.data()) != nullptr);
    return pattern;
}

// Replaces the scratch file's contents with the bytes.
inline void WriteScratch(const char* path, const uint8_t* data, size_t size)
{
    const int fd = open(path, O_WRONLY | O_TRUNC);
    Require(fd >= 0);
    Require(size == 0 || write(fd, data, size) == static_cast<ssize_t>(size));
    close(fd);
}

}  // namespace qm::fuzz
