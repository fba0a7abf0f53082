#include "shell/data_root_preparation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/data_file_mode.h"
#include "platform/data_folders.h"
#include "platform/known_folders.h"

namespace fs = std::filesystem;

namespace qm::shell {

namespace {

std::string InheritedTempParent()
{
    const char* value = std::getenv("TMPDIR");
    if (value && value[0] == '/') {
        struct stat info {};
        if (stat(value, &info) == 0 && S_ISDIR(info.st_mode))
            return value;
    }
    return "/tmp";
}

bool MakeOrAdopt(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0)
        return false;
    return IsPrivateFolder(path);
}

}  // namespace

bool IsPrivateFolder(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 077) == 0;
}

std::string MakePrivateTempFolder()
{
    const std::string ownName = "QuillmossKRM-" + std::to_string(getuid());
    std::string parent = InheritedTempParent();
    // A child of this program inherits the folder already made.
    if (fs::path(parent).filename() == ownName && IsPrivateFolder(parent)) {
        setenv("TMPDIR", parent.c_str(), 1);
        return parent;
    }
    std::string folder = parent + "/" + ownName;
    if (!MakeOrAdopt(folder)) {
        std::string pattern = folder + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            return std::string();
        folder = pattern;
        if (!IsPrivateFolder(folder))
            return std::string();
    }
    setenv("TMPDIR", folder.c_str(), 1);
    return folder;
}

std::string GetShippedFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return std::string();
    return (program.parent_path() / "Shipped").string();
}

bool PrepareDataRoot(const std::string& shippedFolder, std::vector<std::string>* copied)
{
    const fs::path root = qm::platform::DataRoot();
    // Below it, nothing is reached through a link or used when others may
    // write it. The root and its four folders may be links, as a site may
    // have put them elsewhere; what the program makes in them may not.
    qm::platform::AddDataFolder(root.string());
    std::error_code error;
    for (const char* name : {qm::platform::kBinFolderName, qm::platform::kConfigsFolderName,
                             qm::platform::kLogsFolderName, qm::platform::kDatabasesFolderName}) {
        qm::platform::AddDataFolder((root / name).string());
        fs::create_directories(root / name, error);
        if (!fs::is_directory(root / name, error))
            return false;
        qm::platform::RestrictToDataMode((root / name).string());
    }
    // A data root made by an earlier version (0755) is closed to others
    // too: its older files are then out of their reach as well.
    qm::platform::RestrictToDataMode(root.string());
    if (shippedFolder.empty() || !fs::is_directory(shippedFolder, error))
        return true;
    const fs::path shipped = shippedFolder;
    for (auto it = fs::recursive_directory_iterator(shipped, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(shipped);
        const fs::path target = root / relative;
        const fs::file_status status = it->symlink_status(error);
        if (error)
            break;
        if (fs::is_directory(status)) {
            fs::create_directories(target, error);
            error.clear();
            qm::platform::RestrictToDataMode(target.string());
            continue;
        }
        if (!fs::is_regular_file(status))
            continue;
        std::error_code exists;
        if (fs::exists(fs::symlink_status(target, exists)))
            continue;  // the operator's copy stays, even an edited one
        if (!fs::copy_file(it->path(), target, fs::copy_options::skip_existing, exists))
            continue;
        // The copy takes the shipped file's mode, which is readable by all.
        qm::platform::GiveDataMode(target.string());
        if (copied)
            copied->push_back(target.string());
    }
    return true;
}

}  // namespace qm::shell
