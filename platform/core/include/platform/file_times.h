// Setting a file's times by path.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// Sets the modification and last-access times of the entry a path names (a
// link is followed), in seconds since 1970-01-01 UTC. The creation time
// cannot be set on this system and is ignored. FALSE with the last error set
// when the entry cannot be changed.
BOOL SetFileTimes(const char* path, int64_t created, int64_t accessed, int64_t modified);
