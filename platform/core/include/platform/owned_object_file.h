// The one way the program opens the file behind a named object (a shared
// memory block, a mutex, a named event's semaphore): a new one is created
// exclusively (O_CREAT | O_EXCL), owned by the user and readable and
// writable by the user alone (the group too with QUILLMOSS_SHARE_WITH_GROUP);
// an existing one is used only when it is a regular file (not a link) of the
// user's own that no one else may read or write beyond that. Anything else
// is refused with a message naming it and never read or written, so an
// object that another local user made first under a name the program uses
// neither hears what the program hands over nor tells it what to do.
#pragma once

#include <sys/types.h>
#include <sys/stat.h>

#include <string>

namespace qm::platform {

// 0600, or 0660 with QUILLMOSS_SHARE_WITH_GROUP.
mode_t OwnedObjectMode();

// Opens the object's file read and write. With create, a missing file is
// made exclusively (created then says so); without it, a missing one fails
// with ERROR_FILE_NOT_FOUND. A refused file fails with ERROR_ACCESS_DENIED,
// and standard error names it and why. The descriptor is close-on-exec.
int OpenOwnedObjectFile(const std::string& path, bool create, bool* created = nullptr);

// Why a file of that status may not be used, or empty when it may.
std::string OwnedObjectRefusal(const struct stat& status);

}  // namespace qm::platform
