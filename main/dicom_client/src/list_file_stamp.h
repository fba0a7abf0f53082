// What a definitions list records of its file to notice another
// workstation's save: the write time to the nanosecond (a save within the
// same second still counts) and the inode (every save replaces the file, so
// a save within the file system's clock tick still shows as a new file).
#pragma once

#include <sys/stat.h>

#include <cstdint>

struct ListFileStamp {
    int64_t writeTime = 0;
    uint64_t identity = 0;

    static ListFileStamp Of(const char* path)
    {
        ListFileStamp stamp;
        struct stat status {};
        if (!path || !*path || stat(path, &status) != 0)
            return stamp;
        stamp.writeTime = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        stamp.identity = static_cast<uint64_t>(status.st_ino);
        return stamp;
    }
    bool operator==(const ListFileStamp&) const = default;
};
