// Whether a folder lies on a network share: written "//server/share", or
// held by a network file system mount (that of its nearest existing folder,
// since the folder itself may not be made yet).
#pragma once

#include <functional>
#include <vector>

#include "platform/afx.h"
#include "platform/file_system.h"

BOOL IsNetworkFolder(const char* path);
// Where the mounts are read from; an empty function restores the kernel's table. For tests.
void SetMountTableSource(std::function<std::vector<qm::platform::MountEntry>()> source);
