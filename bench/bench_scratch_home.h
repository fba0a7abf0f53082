// A benchmark's user folders inside its scratch folder: HOME and the XDG
// folders (the registry's per-user hive lives under XDG_CONFIG_HOME, the
// default data root under XDG_DATA_HOME) point below it, so that a run of
// the program's code leaves nothing in the user's own folders and finds
// nothing of an earlier run there. Called first in main, before anything
// reads them; the children and peers a benchmark starts inherit them.
#pragma once

#include <cstdlib>
#include <filesystem>

inline void PointUserFoldersInto(const std::filesystem::path& scratch)
{
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "home"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},
                   {"XDG_CACHE_HOME", "cache"}, {"XDG_STATE_HOME", "state"}};
    for (const auto& entry : folders) {
        const std::filesystem::path folder = scratch / "user" / entry.folder;
        std::filesystem::create_directories(folder);
        ::setenv(entry.variable, folder.c_str(), 1);
    }
}
