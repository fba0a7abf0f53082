/*
 * Sorts a path's mount into a Windows drive type. GetDriveType finds the mount, and
 * DriveTypeOfMount judges it by file system type first, then by device name and the removable flag
 * under sysBlock.
 */
#include "platform/volume_info.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string_view>

namespace qm::platform {
namespace {

bool OneOf(const std::string& value, std::initializer_list<std::string_view> choices)
{
    for (std::string_view choice : choices)
        if (value == choice)
            return true;
    return false;
}

// A file that cannot be opened yields an empty line, so a missing flag reads as not removable.
std::string FirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// A partition's removable flag lies with its whole disk, one folder up.
bool IsRemovableDevice(const std::string& device, const std::string& sysBlock)
{
    const std::string folder = sysBlock + "/" + device;
    if (FirstLine(folder + "/removable") == "1")
        return true;
    struct stat info {};
    // The system resolves ".." after following links, so where "sda1" links into its disk's
    // folder, this reads the disk's flag.
    if (stat((folder + "/partition").c_str(), &info) == 0)
        return FirstLine(folder + "/../removable") == "1";
    return false;
}

}  // namespace

UINT DriveTypeOfMount(const MountEntry& mount, const std::string& sysBlock)
{
    const std::string& type = mount.fileSystemType;
    if (IsNetworkFileSystem(type))
        return DRIVE_REMOTE;
    if (OneOf(type, {"tmpfs", "ramfs"}))
        return DRIVE_RAMDISK;
    if (OneOf(type, {"iso9660", "udf"}))
        return DRIVE_CDROM;
    constexpr std::string_view kDevices = "/dev/";
    if (mount.source.compare(0, kDevices.size(), kDevices) == 0) {
        const std::string device = mount.source.substr(kDevices.size());
        if (device.compare(0, 2, "sr") == 0)
            return DRIVE_CDROM;
        // Names with a further slash, such as "mapper/x", are not looked up and count as fixed.
        if (device.find('/') == std::string::npos && IsRemovableDevice(device, sysBlock))
            return DRIVE_REMOVABLE;
    }
    return DRIVE_FIXED;
}

}  // namespace qm::platform

UINT GetDriveType(const char* rootPath)
{
    // Null or empty means the current directory.
    std::string path = rootPath && *rootPath ? rootPath : ".";
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return DRIVE_NO_ROOT_DIR;
    const std::optional<qm::platform::MountEntry> mount = qm::platform::FindMount(path.c_str());
    if (!mount)
        return DRIVE_UNKNOWN;
    return qm::platform::DriveTypeOfMount(*mount);
}
