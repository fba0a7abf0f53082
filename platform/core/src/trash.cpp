/*
 * Moves a file system entry into a trash folder made of a "files" half for the data and an "info"
 * half for the records. MoveToTrash resolves the entry's path, prepares the home trash and
 * compares device numbers to choose between the home trash, a trash on the entry's own volume, and
 * a copy across volumes. TrashInto then writes the record before it moves the data, and removes
 * the record again if the move fails. Failures reach the caller as FALSE plus a last-error code,
 * so the helpers hand their errno on through FailErrno.
 */
#include "platform/trash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/file_system.h"
#include "platform/win_error.h"

namespace qm::platform {
namespace {

struct TrashTarget {
    std::string folder;    // holds "files" and "info"
    std::string pathBase;  // trashinfo paths are relative to this ("" = absolute)
};

BOOL FailErrno(int err)
{
    SetLastErrorFromErrno(err);
    return FALSE;
}

// Succeeds for a folder that already exists, so preparing a trash twice does no harm. A symbolic
// link in that place counts as a failure even if it leads to a folder, since lstat does not follow
// it.
bool MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    struct stat info {};
    return errno == EEXIST && lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeFolderPath(const std::string& path)
{
    // The search starts at 1 so that the leading slash does not yield an empty prefix:
    // "/a/b/files" makes "/a", then "/a/b", and the full path last.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (!MakeFolder(path.substr(0, slash)))
            return false;
    return MakeFolder(path);
}

bool PrepareTrash(const std::string& folder)
{
    // The first call also creates the trash folder itself, so "info" needs a single mkdir
    // afterwards.
    return MakeFolderPath(folder + "/files") && MakeFolder(folder + "/info");
}

// The absolute path of the entry itself: its folder resolved, its name kept,
// so a link is trashed as a link.
std::optional<std::string> AbsoluteEntryPath(const char* path)
{
    std::string text = path;
    // "docs/link/" becomes "docs/link", which splits into the folder "docs" and the name "link". A
    // lone "/" stays, ends up with an empty name and is refused below.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    const size_t slash = text.find_last_of('/');
    const std::string name = slash == std::string::npos ? text : text.substr(slash + 1);
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : text.substr(0, slash));
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    char resolved[PATH_MAX];
    if (realpath(folder.c_str(), resolved) == nullptr)
        return std::nullopt;
    const std::string base = resolved;
    // For an entry directly under the root the base is dropped, giving "/name" and not "//name".
    return (base == "/" ? "" : base) + "/" + name;
}

// Percent-encodes bytes, not characters: a space becomes "%20" and a newline "%0A", so a name
// cannot break the line-based record. Slashes stay as separators.
std::string EscapePath(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned, or values from 0x80 up could turn negative and index outside
    // kHex.
    for (const unsigned char ch : path) {
        const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '_' || ch == '.' || ch == '~' || ch == '/';
        if (plain) {
            out.push_back(static_cast<char>(ch));
        } else {
            out.push_back('%');
            out.push_back(kHex[ch >> 4]);
            out.push_back(kHex[ch & 0x0F]);
        }
    }
    return out;
}

// A volume's own trash: "$topdir/.Trash/$uid" when the administrator made a
// sticky, real ".Trash" folder, else "$topdir/.Trash-$uid".
std::optional<TrashTarget> VolumeTrash(const std::string& topdir)
{
    const std::string uid = std::to_string(getuid());
    const std::string top = topdir == "/" ? "" : topdir;
    struct stat shared {};
    // lstat keeps a symbolic link named ".Trash" from being taken for the shared folder. If the
    // user's folder in it cannot be prepared, control falls through to the private one.
    if (lstat((top + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        const std::string folder = top + "/.Trash/" + uid;
        if (PrepareTrash(folder))
            return TrashTarget{folder, topdir};
    }
    const std::string own = top + "/.Trash-" + uid;
    struct stat info {};
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
        return std::nullopt;
    // The folder may have existed before, so its type and owner are checked before anything is
    // created inside it.
    if (lstat(own.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return std::nullopt;
    if (!PrepareTrash(own))
        return std::nullopt;
    return TrashTarget{own, topdir};
}

std::string DeletionDate()
{
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return text;
}

// Puts the number before the last extension: "a.txt" with 2 gives "a.2.txt". Names with no dot or
// just a leading one get it at the end, as in ".bashrc.2".
std::string CandidateName(const std::string& name, int number)
{
    if (number == 1)
        return name;
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return name + "." + std::to_string(number);
    return name.substr(0, dot) + "." + std::to_string(number) + name.substr(dot);
}

// Reserves a name in the trash by creating its info file exclusively, as the
// layout requires, and writes the record into it.
std::optional<std::string> ReserveInfo(const TrashTarget& trash, const std::string& name, const std::string& record,
                                       std::string& infoPath)
{
    for (int number = 1; number < 100000; ++number) {
        const std::string candidate = CandidateName(name, number);
        infoPath = trash.folder + "/info/" + candidate + ".trashinfo";
        // O_EXCL makes creation the reservation itself: of two processes trying the same name, one
        // gets EEXIST and goes on to the next number.
        const int fd = open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return std::nullopt;
        }
        struct stat existing {};
        if (lstat((trash.folder + "/files/" + candidate).c_str(), &existing) == 0) {
            // Data without a record (left by a tool that stopped midway): skip the name.
            close(fd);
            unlink(infoPath.c_str());
            continue;
        }
        const bool written = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
        const bool synced = fsync(fd) == 0;
        // Saved before close and unlink, which may overwrite errno. A short write sets no errno of
        // its own, so ENOSPC stands in for it.
        const int err = errno;
        if (close(fd) != 0 || !written || !synced) {
            unlink(infoPath.c_str());
            errno = written ? err : ENOSPC;
            return std::nullopt;
        }
        return candidate;
    }
    errno = EEXIST;
    return std::nullopt;
}

BOOL TrashInto(const TrashTarget& trash, const std::string& entry, bool copyAcross, CString* trashedPath)
{
    std::string recorded = entry;
    if (!trash.pathBase.empty()) {
        const std::string base = trash.pathBase == "/" ? "" : trash.pathBase;
        // Entry must lie below pathBase. With base "/mnt/usb", "/mnt/usb/docs/a.txt" is recorded
        // as "docs/a.txt"; the extra 1 skips the slash.
        recorded = entry.substr(base.size() + 1);
    }
    const std::string record =
        "[Trash Info]\nPath=" + EscapePath(recorded) + "\nDeletionDate=" + DeletionDate() + "\n";
    const std::string name = entry.substr(entry.find_last_of('/') + 1);
    std::string infoPath;
    const std::optional<std::string> reserved = ReserveInfo(trash, name, record, infoPath);
    if (!reserved)
        return FailErrno(errno);
    const std::string target = trash.folder + "/files/" + *reserved;
    const BOOL moved = copyAcross ? MoveFileEx(entry.c_str(), target.c_str(), MOVEFILE_COPY_ALLOWED)
                                  : (rename(entry.c_str(), target.c_str()) == 0 ? TRUE : FailErrno(errno));
    if (!moved) {
        const DWORD error = GetLastError();
        // Without its data the record would describe an entry that is not in the trash, and would
        // keep the name occupied.
        unlink(infoPath.c_str());
        SetLastError(error);
        return FALSE;
    }
    if (trashedPath)
        *trashedPath = CString(target);
    return TRUE;
}

}  // namespace

CString HomeTrashFolder()
{
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as it would make the trash depend on the current
    // directory.
    if (dataHome != nullptr && dataHome[0] == '/')
        return CString(std::string(dataHome) + "/Trash");
    const char* home = std::getenv("HOME");
    return CString(std::string(home ? home : "") + "/.local/share/Trash");
}

BOOL MoveToTrash(const char* path, CString* trashedPath)
{
    if (path == nullptr || *path == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    struct stat entryInfo {};
    // lstat looks at the link and not its target, so a dangling link can be trashed and st_dev is
    // that of the link's own volume.
    if (lstat(path, &entryInfo) != 0)
        return FailErrno(errno);
    const std::optional<std::string> entry = AbsoluteEntryPath(path);
    if (!entry) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    const std::string home = HomeTrashFolder().str();
    if (!PrepareTrash(home)) {
        SetLastError(ERROR_CANNOT_MAKE);
        return FALSE;
    }
    struct stat homeInfo {};
    // Has to follow PrepareTrash, because the home trash may not have existed until then.
    if (stat(home.c_str(), &homeInfo) != 0)
        return FailErrno(errno);
    // On one device a plain rename is enough. The empty pathBase makes the record hold the
    // absolute path.
    if (homeInfo.st_dev == entryInfo.st_dev)
        return TrashInto(TrashTarget{home, ""}, *entry, false, trashedPath);

    const std::string folder = entry->substr(0, entry->find_last_of('/'));
    const std::optional<MountEntry> mount = FindMount(folder.empty() ? "/" : folder.c_str());
    if (mount) {
        const std::optional<TrashTarget> volume = VolumeTrash(mount->mountPoint);
        if (volume)
            return TrashInto(*volume, *entry, false, trashedPath);
    }
    // The volume keeps no trash of its own: the file travels to the home trash.
    return TrashInto(TrashTarget{home, ""}, *entry, true, trashedPath);
}

}  // namespace qm::platform
