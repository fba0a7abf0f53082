// The kind of drive a path lies on, as GetDriveType reports it, decided from
// the kernel's mount table: network file systems are remote, tmpfs and ramfs
// RAM disks, optical file systems and sr devices CD-ROMs, block devices that
// sysfs marks removable removable, everything else mounted fixed.
#pragma once

#include <string>

#include "platform/file_system.h"
#include "platform/win_types.h"

constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;
constexpr UINT DRIVE_RAMDISK = 6;

// The drive type of the folder's mount (null: the current folder).
// DRIVE_NO_ROOT_DIR when the path is no existing folder, DRIVE_UNKNOWN when
// the mount table cannot be read.
UINT GetDriveType(const char* rootPath);

namespace qm::platform {

// The drive type of one mount; `sysBlock` is the sysfs block-device folder
// ("/sys/class/block"), given so tests can point elsewhere.
UINT DriveTypeOfMount(const MountEntry& mount, const std::string& sysBlock = "/sys/class/block");

}  // namespace qm::platform
