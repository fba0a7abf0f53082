// The desktop's trash (the freedesktop.org Trash layout) in place of the
// Windows Recycle Bin: trashed entries keep their data under "files" and a
// ".trashinfo" record of their original place and deletion time under "info",
// so the desktop's trash tools list and restore them.
#pragma once

#include "platform/cstring.h"
#include "platform/win_types.h"

namespace qm::platform {

// The home trash: "$XDG_DATA_HOME/Trash", with XDG_DATA_HOME defaulting to
// "$HOME/.local/share".
CString HomeTrashFolder();

// Moves a file, link (the link itself) or folder into the trash: the home
// trash for entries on the home trash's volume, otherwise the volume's own
// ".Trash/<uid>" or ".Trash-<uid>" folder, and when the volume has none a
// copy into the home trash. FALSE with the thread's last error when the entry
// is missing or cannot be moved; nothing is left half trashed.
// `trashedPath` (optional) receives where the data now lies.
BOOL MoveToTrash(const char* path, CString* trashedPath = nullptr);

}  // namespace qm::platform
