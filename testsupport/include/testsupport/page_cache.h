// What the kernel's page cache holds of a range of an open file (the
// cachestat call, Linux 6.5 on): whether what was written there is still
// waiting for its write to the disk.
#pragma once

#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qm::test {

struct CachedPages {
    uint64_t cached = 0;
    uint64_t dirty = 0;       // changed, not yet sent to the disk
    uint64_t writeback = 0;   // sent, not yet written
};

// Nothing when the kernel has no cachestat.
inline std::optional<CachedPages> CachedPagesOf(int descriptor, uint64_t offset, uint64_t length)
{
    struct {
        uint64_t offset;
        uint64_t length;
    } range{offset, length};
    struct {
        uint64_t cache;
        uint64_t dirty;
        uint64_t writeback;
        uint64_t evicted;
        uint64_t recentlyEvicted;
    } state{};
    constexpr long kCachestat = 451;  // the same number on every architecture
    if (syscall(kCachestat, descriptor, &range, &state, 0) != 0)
        return std::nullopt;
    return CachedPages{state.cache, state.dirty, state.writeback};
}

// Whether the folder's file system writes its pages to a disk: tmpfs and
// ramfs keep them in memory, changed, for as long as the file lives.
inline bool WritesToADisk(const std::string& folder)
{
    constexpr long kTmpfs = 0x01021994;
    constexpr long kRamfs = 0x858458f6;
    struct statfs info {};
    return statfs(folder.c_str(), &info) == 0 && static_cast<long>(info.f_type) != kTmpfs &&
           static_cast<long>(info.f_type) != kRamfs;
}

}  // namespace qm::test
