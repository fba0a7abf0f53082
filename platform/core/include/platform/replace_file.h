// Whole-file replacement that never leaves a half-written file behind.
#pragma once

#include <cstddef>
#include <string>

namespace qm::platform {

// Replaces the file at path with the given bytes so that readers see either
// the old or the new content: a temporary file beside it is written, flushed
// to disk, given the old file's permissions and renamed over it, then the
// folder is flushed. A link is followed to the file it names, except below a
// folder of a clinic's data (data_folders.h), where a link or another user's
// file is refused. On failure the
// old file stays, no temporary file remains, and errno and the thread's last
// error tell why.
bool ReplaceFileContents(const std::string& path, const void* bytes, size_t length);

}  // namespace qm::platform
