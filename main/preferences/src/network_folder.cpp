/*
 * Decides whether a folder lies on a network file system, by a UNC check first and then by the
 * type of the mount that holds it; the mount table comes from a replaceable source or from the
 * process's mountinfo.
 */
#include "preferences/network_folder.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "utility/paths.h"

namespace {

std::function<std::vector<qm::platform::MountEntry>()>& Source()
{
    static std::function<std::vector<qm::platform::MountEntry>()> source;
    return source;
}

std::vector<qm::platform::MountEntry> MountTable()
{
    if (Source())
        return Source()();
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return qm::platform::ParseMountTable(text.str());
}

}  // namespace

void SetMountTableSource(std::function<std::vector<qm::platform::MountEntry>()> source)
{
    Source() = std::move(source);
}

BOOL IsNetworkFolder(const char* path)
{
    if (OSPIsUNCPath(path))
        return TRUE;
    std::error_code failed;
    std::filesystem::path folder = std::filesystem::absolute(path ? path : "", failed);
    // A folder not made yet is judged by its nearest existing ancestor: /mnt/a/b with just /mnt
    // present is looked up as /mnt. has_relative_path ends the walk at the root, which is its own
    // parent.
    while (!folder.empty() && !std::filesystem::exists(folder, failed) && folder.has_relative_path())
        folder = folder.parent_path();
    const auto mount = qm::platform::FindMount(folder.c_str(), MountTable());
    return mount && qm::platform::IsNetworkFileSystem(mount->fileSystemType);
}
