/*
 * Guards the opening of files below a set of registered folders. A path is first normalised as
 * text and matched to the longest registered folder; a path outside them is opened plainly.
 * Inside, the folders are walked one descriptor at a time without following links, and the file is
 * then checked for type, owner and mode before the caller gets it. A refusal is kept per thread
 * for the caller and told once per text to the reporter, or to stderr when none is set. Folders
 * must be registered before the files in them are opened, or these checks do not apply.
 */
#include "platform/data_folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <vector>

#include "platform/data_file_mode.h"

namespace qm::platform {
namespace {

struct DataFolderRegistry {
    // Guards the three members below, which all threads share.
    std::mutex lock;
    std::vector<std::string> folders;
    std::set<std::string> reported;
    DataFileRefusalReporter reporter = nullptr;
};

DataFolderRegistry& TheDataFolderRegistry()
{
    static DataFolderRegistry* registry = new DataFolderRegistry;  // outlives every static that opens a file at exit
    return *registry;
}

// One per thread, so a caller reads the refusal of its own last check and not that of a parallel
// one.
thread_local std::string t_lastRefusal;

// The path as text to compare: absolute, without repeated, "." or trailing
// separators, each ".." taking the name before it away. Links are never
// resolved: the folders are compared as they were configured, and the walk
// below a folder goes by these names, so ".." cannot lead out of it.
std::string ComparablePath(const char* path)
{
    std::string text = path ? path : "";
    if (!text.empty() && text.front() != '/') {
        char here[4096];
        if (getcwd(here, sizeof(here)) != nullptr)
            text = std::string(here) + "/" + text;
    }
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t next = text.find('/', at);
        const std::string part = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        // Cuts from the last separator: for "/a/b/../c" the text "/a/b" shrinks to "/a" and then
        // becomes "/a/c". At the root rfind finds nothing, min turns that into the size 0, and the
        // erase does nothing.
        if (part == "..")
            out.erase(std::min(out.size(), out.rfind('/')));
        else if (!part.empty() && part != ".")
            out += "/" + part;
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return out.empty() ? "/" : out;
}

// The registered folder the path lies below (the longest), or empty; `rest`
// gets the part after it.
std::string RegisteredFolderOf(const std::string& path, std::string& rest)
{
    DataFolderRegistry& registry = TheDataFolderRegistry();
    std::lock_guard guard(registry.lock);
    std::string best;
    for (const std::string& folder : registry.folders) {
        // The separator after the folder's name must match too, so "/data2/x" is not below
        // "/data". At least one more character must follow, so a folder does not lie below itself.
        const bool below = folder == "/" ? path.size() > 1
                                         : path.size() > folder.size() + 1 &&
                                               path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
        if (below && folder.size() > best.size())
            best = folder;
    }
    // For folder "/srv/data" and path "/srv/data/a/b.db" the rest is "a/b.db", without a leading
    // separator, as the openat walk needs it.
    if (!best.empty())
        rest = path.substr(best == "/" ? 1 : best.size() + 1);
    return best;
}

void TellRefusal(const std::string& text)
{
    // Stored before the check for repeats, so the caller learns of each refusal even when the
    // reporter has already been told the same text.
    t_lastRefusal = text;
    DataFolderRegistry& registry = TheDataFolderRegistry();
    DataFileRefusalReporter reporter;
    {
        // The lock ends with this block. The reporter runs without it and may therefore call the
        // functions here that take the same lock.
        std::lock_guard guard(registry.lock);
        if (!registry.reported.insert(text).second)
            return;
        reporter = registry.reporter;
    }
    if (reporter)
        reporter(text.c_str());
    else
        std::fprintf(stderr, "QuillmossKRM: %s\n", text.c_str());
}

std::string RefusalText(const char* format, const std::string& path, unsigned long value = 0)
{
    char text[8192];
    std::snprintf(text, sizeof(text), format, path.c_str(), value);
    return text;
}

bool IsOneOfOurGroups(gid_t group)
{
    // Asked separately because the list from getgroups need not contain the effective group.
    if (group == getegid())
        return true;
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int got = getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// The folder of the path's last name, opened (O_PATH) from the registered
// folder down without following a link below it; -1 with errno, and the
// refusal told, when a name on the way is a link.
int OpenFolderBelow(const std::string& folder, const std::string& rest, const std::string& path, std::string& leaf)
{
    // Opened without O_NOFOLLOW: the registered folder itself may be a link, only the names below
    // it may not. On success the caller owns the returned descriptor and must close it.
    int dir = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return -1;
    size_t at = 0;
    // For "a/b/c.db" this opens "a", then "b" inside it, and leaves "c.db" as the leaf. Each step
    // starts from the descriptor already held, so renaming a folder passed earlier does not
    // redirect the walk.
    for (size_t slash = rest.find('/'); slash != std::string::npos; slash = rest.find('/', at)) {
        const std::string name = rest.substr(at, slash - at);
        at = slash + 1;
        const int next = openat(dir, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // Saved first, since fstatat and close may overwrite errno.
            const int error = errno;
            struct stat entry {};
            // The entry's own status separates a link, which is a refusal, from a missing or
            // unreadable folder, which stays an ordinary error.
            const bool link = fstatat(dir, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(entry.st_mode);
            close(dir);
            if (link) {
                char text[8192];
                std::snprintf(text, sizeof(text),
                              "'%s' was refused: '%s' on its way is a symbolic link; the program reads and writes a "
                              "clinic's data only in its own folders and files.",
                              path.c_str(), rest.substr(0, slash).c_str());
                TellRefusal(text);
                errno = ELOOP;
            } else {
                errno = error;
            }
            return -1;
        }
        close(dir);
        dir = next;
    }
    leaf = rest.substr(at);
    return dir;
}

// Whether the file, known by its status, may be used; tightens a file of
// our own (through `fd` when it is open, else by name in `dir`).
bool AcceptableDataFile(const struct stat& status, const std::string& path, int fd, int dir, const std::string& leaf)
{
    if (S_ISLNK(status.st_mode)) {
        TellRefusal(RefusalText("'%s' was refused: it is a symbolic link; the program reads and writes a clinic's "
                                "data only in its own files.",
                                path));
        errno = ELOOP;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        TellRefusal(RefusalText("'%s' was refused: it is not a regular file.", path));
        errno = S_ISDIR(status.st_mode) ? EISDIR : EACCES;
        return false;
    }
    const bool shared = DataSharedWithGroup();
    if (status.st_uid != geteuid()) {
        // Where a group shares the folder, its members own files in it.
        if (!shared || !IsOneOfOurGroups(status.st_gid)) {
            TellRefusal(RefusalText("'%s' was refused: it belongs to another user (uid %lu), who could change it.",
                                    path, static_cast<unsigned long>(status.st_uid)));
            errno = EACCES;
            return false;
        }
        if (status.st_mode & S_IWOTH) {
            TellRefusal(RefusalText("'%s' was refused: users outside the program's group may write it (mode %04lo).",
                                    path, static_cast<unsigned long>(status.st_mode & 07777)));
            errno = EACCES;
            return false;
        }
        // Accepted as it is, without tightening: changing the mode is up to the file's owner.
        return true;
    }
    // Only removes bits. A file of mode 0644 becomes 0600 under mask 077 and 0640 under mask 007.
    const mode_t wanted = status.st_mode & 07777 & ~DataFileMask();
    if (wanted == (status.st_mode & 07777))
        return true;
    const int changed = fd >= 0 ? fchmod(fd, wanted) : fchmodat(dir, leaf.c_str(), wanted, 0);
    if (changed != 0) {
        TellRefusal(RefusalText("'%s' was refused: other users may reach it (mode %04lo) and it could not be closed "
                                "to them.",
                                path, static_cast<unsigned long>(status.st_mode & 07777)));
        errno = EACCES;
        return false;
    }
    return true;
}

}  // namespace

void AddDataFolder(const std::string& folder)
{
    // An empty name would otherwise be completed to the current folder and register that.
    if (folder.empty())
        return;
    const std::string text = ComparablePath(folder.c_str());
    DataFolderRegistry& registry = TheDataFolderRegistry();
    std::lock_guard guard(registry.lock);
    if (std::find(registry.folders.begin(), registry.folders.end(), text) == registry.folders.end())
        registry.folders.push_back(text);
}

void ForgetDataFolders()
{
    DataFolderRegistry& registry = TheDataFolderRegistry();
    std::lock_guard guard(registry.lock);
    registry.folders.clear();
    // Forgetting the told texts lets the same refusal be reported again; the reporter itself stays
    // set.
    registry.reported.clear();
}

bool IsInDataFolder(const char* path)
{
    std::string rest;
    return path && *path && !RegisteredFolderOf(ComparablePath(path), rest).empty();
}

// Returns the refusal text, or an empty string when there is nothing to refuse, which includes a
// file that does not exist. The check may also tighten the mode of a file of our own.
std::string DataFileRefusal(const char* path)
{
    if (!path || !*path)
        return std::string();
    std::string rest;
    const std::string folder = RegisteredFolderOf(ComparablePath(path), rest);
    if (folder.empty())
        return std::string();
    const int saved = errno;
    t_lastRefusal.clear();
    std::string leaf;
    const int dir = OpenFolderBelow(folder, rest, path, leaf);
    if (dir >= 0) {
        struct stat status {};
        if (fstatat(dir, leaf.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0)
            AcceptableDataFile(status, path, -1, dir, leaf);
        const int error = errno;
        close(dir);
        errno = error;
    }
    // Without a refusal the caller's errno is put back, so asking leaves no trace of a failed
    // lookup.
    if (t_lastRefusal.empty())
        errno = saved;
    return t_lastRefusal;
}

int OpenDataFile(const char* path, int flags, mode_t mode)
{
    std::string rest;
    const std::string folder = path && *path ? RegisteredFolderOf(ComparablePath(path), rest) : std::string();
    if (folder.empty())
        return open(path, flags, mode);
    t_lastRefusal.clear();
    std::string leaf;
    const int dir = OpenFolderBelow(folder, rest, path, leaf);
    if (dir < 0)
        return -1;
    // Not truncated before it is accepted; not blocked on a pipe's writer.
    const int fd = openat(dir, leaf.c_str(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
    int error = errno;
    if (fd < 0) {
        struct stat entry {};
        // ELOOP here means that O_NOFOLLOW met a link as the last name. The check is called for
        // the refusal it tells; its result is not needed, as the open has already failed.
        if (error == ELOOP && fstatat(dir, leaf.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0)
            AcceptableDataFile(entry, path, -1, dir, leaf);
        close(dir);
        errno = error;
        return -1;
    }
    struct stat status {};
    // Judged by the open descriptor, so the file checked is the one handed out even if its name is
    // given to another meanwhile.
    bool accepted = fstat(fd, &status) == 0 && AcceptableDataFile(status, path, fd, dir, leaf);
    error = errno;
    // O_NONBLOCK was added only for the opening and is taken off again unless the caller asked for
    // it.
    if (accepted && !(flags & O_NONBLOCK))
        accepted = fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
    // The truncation held back at the open happens now, so a refused file keeps its contents.
    if (accepted && (flags & O_TRUNC))
        accepted = ftruncate(fd, 0) == 0;
    if (!accepted) {
        error = errno ? errno : error;
        close(fd);
        close(dir);
        errno = error;
        return -1;
    }
    close(dir);
    return fd;
}

std::string LastDataFileRefusal()
{
    return t_lastRefusal;
}

void SetDataFileRefusalReporter(DataFileRefusalReporter reporter)
{
    DataFolderRegistry& registry = TheDataFolderRegistry();
    std::lock_guard guard(registry.lock);
    registry.reporter = reporter;
}

}  // namespace qm::platform
