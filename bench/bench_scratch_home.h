// A benchmark's user folders inside its scratch folder: HOME, the XDG
// folders (the registry's per-user hive lives under XDG_CONFIG_HOME, the
// default data root under XDG_DATA_HOME, Qt's sockets under XDG_RUNTIME_DIR)
// and TMPDIR (the program's temporary folder) point below it, so that a run
// of the program's code leaves nothing in the user's own folders and finds
// nothing of an earlier run there. Called first in main, before anything
// reads them; the children and peers a benchmark starts inherit them.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline void PointUserFoldersInto(const std::filesystem::path& scratch)
{
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"},
                   {"TMPDIR", "tmp"}};
    for (const auto& entry : folders) {
        const std::filesystem::path folder = scratch / "user" / entry.folder;
        std::filesystem::create_directories(folder);
        // The run-time folder is the user's alone, or Qt makes one of its own in /tmp.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        ::setenv(entry.variable, folder.c_str(), 1);
    }
}

// For a benchmark that has no scratch folder of its own: one in the
// temporary folder for the run, with the user folders in it, removed when
// the run ends.
class ScratchUserFolders {
public:
    explicit ScratchUserFolders(const char* name)
        : m_root(std::filesystem::temp_directory_path() /
                 ("qm-bench-" + std::string(name) + "-" + std::to_string(::getpid())))
    {
        PointUserFoldersInto(m_root);
    }
    ~ScratchUserFolders()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ScratchUserFolders(const ScratchUserFolders&) = delete;
    ScratchUserFolders& operator=(const ScratchUserFolders&) = delete;

private:
    std::filesystem::path m_root;
};
