/*
 * Judges whether a path may be loaded from and returns the first objection as a sentence, or
 * nothing when there is none. A file is resolved through its links, must be a regular file and
 * must pass the strict entry test; its real parent then goes to the folder check, which climbs to
 * the root and applies the same entry test at each level.
 */
#include "extension_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace Vu {
namespace {

namespace fs = std::filesystem;

std::string Mode(mode_t mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// The reason one entry cannot be trusted, or none. `shareable` allows a
// group- or world-writable folder with the sticky bit, owned by root.
std::optional<std::string> WhyEntryIsUntrusted(const std::string& path, const struct stat& info, bool shareable)
{
    const uid_t me = geteuid();
    if (info.st_uid != 0 && info.st_uid != me)
        return "\"" + path + "\" is owned by user " + std::to_string(info.st_uid) +
               ", neither root nor the user running the program";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) == 0)
        return std::nullopt;
    // In a sticky folder a user can't rename or delete another user's entries, so a root-owned
    // folder of mode 1777 passes here as an ancestor, though not as the starting folder.
    if (shareable && (info.st_mode & S_ISVTX) != 0 && info.st_uid == 0)
        return std::nullopt;
    return "\"" + path + "\" can be written by other users (mode " + Mode(info.st_mode) + ")";
}

std::optional<std::string> StatFailure(const std::string& path, int error)
{
    return "\"" + path + "\" cannot be examined: " + std::strerror(error);
}

}  // namespace

std::optional<std::string> WhyFolderIsUntrusted(const std::string& folder)
{
    std::error_code error;
    const fs::path real = fs::canonical(folder, error);
    if (error)
        return StatFailure(folder, error.value());
    bool first = true;
    for (fs::path at = real;; at = at.parent_path()) {
        struct stat info {};
        if (stat(at.c_str(), &info) != 0)
            return StatFailure(at.string(), errno);
        if (auto why = WhyEntryIsUntrusted(at.string(), info, !first))
            return why;
        first = false;
        // Only the root lacks a relative part: for /opt/ext the loop tests /opt/ext, /opt and /,
        // then ends.
        if (!at.has_relative_path())
            return std::nullopt;
    }
}

std::optional<std::string> WhyFileIsUntrusted(const std::string& file)
{
    std::error_code error;
    const fs::path real = fs::canonical(file, error);
    if (error)
        return StatFailure(file, error.value());
    struct stat info {};
    if (stat(real.c_str(), &info) != 0)
        return StatFailure(real.string(), errno);
    if (!S_ISREG(info.st_mode))
        return "\"" + real.string() + "\" is not a regular file";
    if (auto why = WhyEntryIsUntrusted(real.string(), info, false))
        return why;
    return WhyFolderIsUntrusted(real.parent_path().string());
}

}  // namespace Vu
