// A fresh temporary folder standing in for the data root, the home folder,
// the XDG data and config folders and TMPDIR, so that folder lookups never
// reach the user's real ones. The variables are restored and the folder is
// removed at the end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "testsupport/isolated_folders.h"

class RedirectedUserFolders {
public:
    // tmpRelative is set as given, so a trailing separator can be tried.
    RedirectedUserFolders(const char* prefix, const char* tmpRelative) : m_folder(prefix)
    {
        setenv("QUILLMOSS_DATA_ROOT", (m_folder / "root").c_str(), 1);
        setenv("HOME", (m_folder / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_folder / "config").c_str(), 1);
        setenv("TMPDIR", (m_folder / tmpRelative).c_str(), 1);
    }

    const std::filesystem::path& path() const { return m_folder.path(); }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return m_folder / relative; }

private:
    qm::test::SavedEnvironment m_environment{"QUILLMOSS_DATA_ROOT", "TMPDIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
                                             "HOME"};
    qm::test::TempFolder m_folder;
};
