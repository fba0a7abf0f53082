// The folder where the program keeps what only its own processes of one
// computer may reach: the single-instance locks, the channel to the running
// instance and the named objects (shared memory blocks, mutexes, the kernel
// objects of KoLib). Nobody else can make a file in it, so no other local
// user can take a name the program will use, nor read or write what the
// program hands from one process to another.
//
//   1. $XDG_RUNTIME_DIR, when it is a folder (not a link) of the user's own
//      that no one else may enter: the session's own folder;
//   2. else "quillmoss-runtime-<host>" in the user's cache folder
//      ($XDG_CACHE_HOME, else ~/.cache), made 0700 when missing; the cache
//      folder must be the user's and writable by no one else. The host name
//      keeps computers that share a home folder apart;
//   3. else, for a user without a usable home, "quillmoss-<uid>" in the
//      temporary folder, made 0700 when missing.
// A folder of 2 or 3 is used only when it is the user's own, not a link,
// and no one else may enter it; one that another user made first, or that
// is open to others, is refused (never tightened: someone may be inside).
#pragma once

#include <string>

namespace qm::platform {

// The folder (see above), or empty with errno set when no folder that only
// the user can reach is available.
std::string PrivateRuntimeFolder();

}  // namespace qm::platform
