// Who may read what the program writes: patient images, databases,
// configuration and logs are private to the user the program runs as
// (folders 0700, files 0600). With QUILLMOSS_SHARE_WITH_GROUP=1 (for a data
// root or database folder that several users of one group share) the
// group may read and write them too (0770, 0660); others never may.
#pragma once

#include <sys/types.h>

#include <string>

namespace qm::platform {

inline constexpr const char* kShareWithGroupVariable = "QUILLMOSS_SHARE_WITH_GROUP";

// True when QUILLMOSS_SHARE_WITH_GROUP is "1", "yes" or "true".
bool DataSharedWithGroup();
// The creation mask for the setting: 077, or 007 when shared with the group.
mode_t DataFileMask();
// Sets the process's creation mask to DataFileMask(), so that every folder
// and file made from now on (by us or by a library) gets the modes above.
void ApplyDataFileMask();
// Gives a file or folder (not a link) the program has just made, or copied,
// the mode a new one gets under the mask: 0777 less the mask for a folder or
// a file its owner may run, 0666 less the mask for any other file.
bool GiveDataMode(const std::string& path);
// Takes from an existing file or folder (not a link) the bits the mask
// forbids; never adds any. False when they could not be taken.
bool RestrictToDataMode(const std::string& path);

}  // namespace qm::platform
