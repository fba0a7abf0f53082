/*
 * Provides Win32-style file calls on top of POSIX and statx, handing results back as Win32
 * attributes, FILETIMEs and last-error codes. Attribute queries and directory searches share one
 * route through StatusOf. FindFirstFile reads, filters and sorts a whole folder at once;
 * FindNextFile walks that snapshot until FindClose frees it, and the open searches sit in one
 * process-wide set behind a lock. Copies are written to a temporary file and renamed into place,
 * and a move between file systems can fall back on such a copy. Mount lookups parse the mountinfo
 * table and choose the deepest mount point that covers a path.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <unordered_set>

#include "platform/data_folders.h"
#include "platform/win_error.h"

namespace qm::platform {
namespace {

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochInFileTime = 116444736000000000LL;

bool IsSeparator(char ch) { return ch == '/' || ch == '\\'; }

bool IsDotName(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Sets the last error and returns FALSE, so a failing call can leave in a single return statement.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Takes the errno value as an argument because callers often save it first: a close or unlink on
// the way out may overwrite errno.
BOOL FailErrno(int err)
{
    SetLastErrorFromErrno(err);
    return FALSE;
}

// A trailing separator does not start a new component: "/a/.b/" yields ".b/", which still begins
// with the dot that AttributesFromMode looks for.
const char* LastComponent(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (IsSeparator(*p) && p[1] != '\0')
            name = p + 1;
    return name;
}

// Only the owner's write bit decides READONLY, so a file with mode 0444 has the flag and one with
// 0644 does not. A leading dot stands for hidden. Regular files carry ARCHIVE, which leaves NORMAL
// for cases such as a writable device or a link's own mode.
DWORD AttributesFromMode(mode_t mode, const char* name)
{
    DWORD attributes = 0;
    if (S_ISDIR(mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if ((mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (name[0] == '.' && !IsDotName(name))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if (S_ISREG(mode))
        attributes |= FILE_ATTRIBUTE_ARCHIVE;
    return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

// Returns false with errno set by statx. With followLink false a symbolic link is described
// itself, not its target.
bool StatX(const char* path, bool followLink, struct statx& info)
{
    const int flags = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    return statx(AT_FDCWD, path, flags, STATX_BASIC_STATS | STATX_BTIME, &info) == 0;
}

FileStatus StatusFrom(const struct statx& info, const char* name)
{
    FileStatus status;
    status.attributes = AttributesFromMode(info.stx_mode, name);
    status.size = info.stx_size;
    status.modified = FileTimeFromUnix(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
    status.accessed = FileTimeFromUnix(info.stx_atime.tv_sec, info.stx_atime.tv_nsec);
    // Not every file system records a birth time. The mask tells whether statx filled it in; if
    // not, the modification time stands in.
    status.created = (info.stx_mask & STATX_BTIME) ? FileTimeFromUnix(info.stx_btime.tv_sec, info.stx_btime.tv_nsec)
                                                   : status.modified;
    return status;
}

// Shared by GetFileStatus and GetLinkStatus. A null or empty path fails before any system call,
// and status is written only on success.
bool StatusOf(const char* path, bool followLink, FileStatus& status)
{
    if (path == nullptr || *path == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    // The first query does not follow links, so a link is recognised even when its target is
    // missing.
    struct statx own {};
    if (!StatX(path, false, own)) {
        SetLastErrorFromErrno(errno);
        return false;
    }
    const char* name = LastComponent(path);
    if (!S_ISLNK(own.stx_mode)) {
        status = StatusFrom(own, name);
        return true;
    }
    // A link that should be followed reports its target's data. A dangling link falls back on its
    // own data, so the call still succeeds. The name is the link's in both cases, so the hidden
    // flag depends on the path as given.
    struct statx target {};
    if (followLink && StatX(path, true, target))
        status = StatusFrom(target, name);
    else
        status = StatusFrom(own, name);
    // NORMAL is meaningful only when it stands alone, so it is removed before REPARSE_POINT is
    // added.
    status.attributes = (status.attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
    status.isLink = true;
    return true;
}

// Folds ASCII letters only and ignores the locale; bytes of multi-byte UTF-8 characters are
// compared exactly.
char FoldCase(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

// A pattern that can match the empty rest of a name.
bool MatchesEmpty(const char* pattern)
{
    for (; *pattern; ++pattern)
        if (*pattern != '*' && *pattern != '?' && *pattern != '.')
            return false;
    return true;
}

// Walks name and pattern together and recurses only for "*". The argument lastDot points at the
// last dot of the whole name, or is null if it has none, and is passed down unchanged so that
// every level knows where the extension starts.
bool MatchFrom(const char* name, const char* pattern, const char* lastDot, int depth)
{
    // Each "*" adds one level, so this bounds the recursion for patterns with very many stars.
    if (depth > 256)
        return false;
    while (*pattern) {
        const char p = *pattern;
        if (p == '*') {
            const bool beforeDot = pattern[1] == '.';
            // Tries the rest of the pattern at each position, starting with a star that matches
            // nothing. A star directly before a dot may not run past the last dot. That is why
            // "*." matches "abc" but not "abc.txt": without the bound the star would swallow the
            // whole name and the dot would match its end.
            for (const char* rest = name;; ++rest) {
                if (MatchFrom(rest, pattern + 1, lastDot, depth + 1))
                    return true;
                if (*rest == '\0' || (beforeDot && rest == lastDot))
                    return false;
            }
        }
        if (p == '?') {
            if (*name == '\0' || *name == '.') {
                // Before a dot or at the end a run of "?" may match fewer characters.
                while (*pattern == '?')
                    ++pattern;
                continue;
            }
            ++name;
            ++pattern;
            continue;
        }
        // A name without an extension is treated as if a dot could follow it: "readme." and
        // "readme.*" both match "readme", while "readme.t" does not.
        if (p == '.' && *name == '\0')
            return MatchesEmpty(pattern + 1);
        if (FoldCase(p) != FoldCase(*name))
            return false;
        ++name;
        ++pattern;
    }
    // The pattern is used up, so the match holds only if no part of the name is left over.
    return *name == '\0';
}

// One search: the sorted snapshot and the index of the entry that FindNextFile returns next. Its
// address is the HANDLE given to the caller.
struct FindState {
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

// The lock guards the set and also the position of each search in it. A state in the set belongs
// to the set until FindClose removes and deletes it.
struct FindHandles {
    std::mutex lock;
    std::unordered_set<FindState*> live;
};

FindHandles& TheFindHandles()
{
    // Allocated once and never deleted, so searches still work while other static objects are
    // being destroyed at exit.
    static FindHandles* handles = new FindHandles;
    return *handles;
}

// Turns one directory entry into a Win32 record. Links are followed, so size and times are the
// target's where it can be reached.
void FillFindData(const std::string& folder, const char* name, WIN32_FIND_DATA& data)
{
    std::memset(&data, 0, sizeof data);
    // A name too long for cFileName is cut, and stays NUL-terminated.
    std::snprintf(data.cFileName, sizeof data.cFileName, "%s", name);
    FileStatus status;
    const std::string path = folder + "/" + name;
    if (!StatusOf(path.c_str(), true, status))
        status.attributes = FILE_ATTRIBUTE_NORMAL;  // vanished since the listing
    if (IsDotName(name))
        status.attributes &= ~FILE_ATTRIBUTE_HIDDEN;
    data.dwFileAttributes = status.attributes;
    data.ftCreationTime = status.created;
    data.ftLastAccessTime = status.accessed;
    data.ftLastWriteTime = status.modified;
    // The 64-bit size is split into two halves: 4294967301 bytes gives high 1 and low 5.
    data.nFileSizeHigh = static_cast<DWORD>(status.size >> 32);
    data.nFileSizeLow = static_cast<DWORD>(status.size);
}

// Puts "." and ".." first, then sorts without regard to case. The final exact comparison gives "A"
// and "a", which can exist side by side, a fixed order.
bool ListedBefore(const WIN32_FIND_DATA& a, const WIN32_FIND_DATA& b)
{
    const bool aDot = IsDotName(a.cFileName);
    const bool bDot = IsDotName(b.cFileName);
    if (aDot != bDot)
        return aDot;
    const int folded = strcasecmp(a.cFileName, b.cFileName);
    if (folded != 0)
        return folded < 0;
    return std::strcmp(a.cFileName, b.cFileName) < 0;
}

// The longest existing prefix of the absolute path resolved, the rest appended.
std::string ResolvedPath(const char* path)
{
    // With only "/mnt/share" existing, "/mnt/share/new/a.txt" fails to resolve twice; the tail
    // grows to "a.txt" and then "new/a.txt" before the head resolves and both are joined. This
    // lets FindMount place a file that has yet to be created.
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd) == nullptr)
            return absolute;
        absolute = std::string(cwd) + "/" + absolute;
    }
    std::string head = absolute;
    std::string tail;
    for (;;) {
        char resolved[PATH_MAX];
        if (realpath(head.c_str(), resolved) != nullptr) {
            std::string result = resolved;
            // The root already ends in a slash, so no second one is added.
            if (!tail.empty())
                result += (result == "/" ? "" : "/") + tail;
            return result;
        }
        // Moves the last component from head to tail. If even the root does not resolve, the
        // absolute path is returned unresolved.
        const size_t slash = head.find_last_of('/');
        if (slash == std::string::npos || head == "/")
            return absolute;
        const std::string part = head.substr(slash + 1);
        tail = tail.empty() ? part : part + "/" + tail;
        head = slash == 0 ? "/" : head.substr(0, slash);
    }
}

// The mount table writes blanks and other special characters as a backslash and three octal
// digits. "\040" becomes (0 << 6) | (4 << 3) | 0 = 32, a space. A backslash without three digits
// after it is copied as it is.
std::string DecodeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && std::isdigit(static_cast<unsigned char>(field[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(field[i + 3]))) {
            out.push_back(static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                            (field[i + 3] - '0')));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

// Does nothing without a buffer. Longer text is cut to fit, so GetVolumeInformation checks the
// sizes before it calls this.
void CopyOut(const std::string& text, char* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0)
        return;
    std::snprintf(buffer, size, "%s", text.c_str());
}

// A single write may take only part of the bytes, so the loop goes on from where it stopped and
// retries after a signal. On false, errno holds the reason.
bool WriteAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

// Copies into a hidden temporary file beside the target, then renames it into
// place, so the target is never seen half written.
BOOL CopyFileContents(const char* existingPath, const char* newPath, bool replace)
{
    const int source = open(existingPath, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return FailErrno(errno);
    struct stat sourceInfo {};
    if (fstat(source, &sourceInfo) != 0 || S_ISDIR(sourceInfo.st_mode)) {
        // Saved before close, which may change errno. A folder can be opened for reading, so it
        // has to be turned away here by its mode.
        const int err = errno;
        close(source);
        return S_ISDIR(sourceInfo.st_mode) ? Fail(ERROR_ACCESS_DENIED) : FailErrno(err);
    }
    std::string folder = newPath;
    const size_t slash = folder.find_last_of('/');
    const std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
    // The temporary file lies in the target's own folder because a rename cannot cross file
    // systems. mkostemp replaces the X characters in place, so afterwards this string holds the
    // real name.
    std::string temporary = folder + "/." + name + ".copy-XXXXXX";
    const int target = mkostemp(temporary.data(), O_CLOEXEC);
    if (target < 0) {
        // ENOENT here means the target's folder is missing, not the source file, so it is passed
        // on as ENOTDIR to keep the two cases apart.
        const int err = errno;
        close(source);
        return FailErrno(err == ENOENT ? ENOTDIR : err);
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    int err = 0;
    for (;;) {
        const ssize_t got = read(source, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || (got > 0 && !WriteAll(target, buffer.data(), static_cast<size_t>(got)))) {
            ok = false;
            err = errno;
            break;
        }
        if (got == 0)
            break;
    }
    close(source);
    if (ok) {
        // Mode and times are set after the last write, which would change the modification time
        // again, and before the rename, so the target appears with them in place.
        fchmod(target, sourceInfo.st_mode & 07777);
        const struct timespec times[2] = {sourceInfo.st_atim, sourceInfo.st_mtim};
        futimens(target, times);
    }
    // Some file systems report a write error only at close, so a failed close counts as a failed
    // copy.
    if (close(target) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        // RENAME_NOREPLACE makes the kernel refuse an existing target in the same step as the
        // rename, which covers a file created after CopyFile looked.
        const unsigned flags = replace ? 0 : RENAME_NOREPLACE;
        if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, newPath, flags) != 0) {
            ok = false;
            err = errno;
        }
    }
    if (!ok) {
        // The target has not been touched at this point, so removing the temporary file undoes the
        // whole copy.
        unlink(temporary.c_str());
        return err == EEXIST ? Fail(ERROR_FILE_EXISTS) : FailErrno(err);
    }
    return TRUE;
}

}  // namespace

// A FILETIME counts 100 ns ticks from 1601. One second and 500 ns after the Unix epoch is 10000000
// + 5 ticks on top of the epoch offset. Times before 1601 would be negative and are clamped to
// zero.
FILETIME FileTimeFromUnix(int64_t seconds, int64_t nanoseconds)
{
    const int64_t ticks = seconds * 10000000LL + nanoseconds / 100 + kUnixEpochInFileTime;
    const uint64_t value = ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
    return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

int64_t UnixSecondsFromFileTime(const FILETIME& time)
{
    // One tick before 1970 gives -((1 + 9999999) / 10000000) = -1, where plain division would give
    // 0.
    const uint64_t value = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    const int64_t ticks = static_cast<int64_t>(value) - kUnixEpochInFileTime;
    // Floor division, so times before 1970 round down like POSIX time does.
    return ticks >= 0 ? ticks / 10000000LL : -((-ticks + 9999999LL) / 10000000LL);
}

bool GetFileStatus(const char* path, FileStatus& status) { return StatusOf(path, true, status); }

bool GetLinkStatus(const char* path, FileStatus& status) { return StatusOf(path, false, status); }

// Null arguments match nothing. Case is ignored for ASCII letters.
bool MatchesFindPattern(const char* name, const char* pattern)
{
    if (name == nullptr || pattern == nullptr)
        return false;
    // "*.*" stands for every name, including those without a dot.
    if (std::strcmp(pattern, "*.*") == 0 || std::strcmp(pattern, "*") == 0)
        return true;
    return MatchFrom(name, pattern, std::strrchr(name, '.'), 0);
}

// Reads lines in the mountinfo format. In "36 35 98:0 / /mnt rw - ext4 /dev/sda1 rw" field 4,
// counted from zero, is the mount point, and the type and source follow the lone dash. Entries
// keep the order of the text, which FindMount relies on.
std::vector<MountEntry> ParseMountTable(const std::string& mountInfoText)
{
    std::vector<MountEntry> table;
    std::istringstream lines(mountInfoText);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        std::string field;
        while (fields >> field)
            parts.push_back(field);
        // The number of optional fields before the dash varies, so type and source are found
        // relative to it. Lines too short to hold a mount point, type and source are skipped.
        const auto dash = std::find(parts.begin(), parts.end(), "-");
        if (parts.size() < 5 || dash == parts.end() || parts.end() - dash < 3 || dash - parts.begin() < 5)
            continue;
        MountEntry entry;
        entry.mountPoint = DecodeMountField(parts[4]);
        entry.fileSystemType = DecodeMountField(*(dash + 1));
        entry.source = DecodeMountField(*(dash + 2));
        table.push_back(std::move(entry));
    }
    return table;
}

// Picks the longest mount point that is a prefix of the resolved path. Resolving first matters
// because a link may lead into another mount. Returns a copy, so the result does not depend on the
// table's lifetime.
std::optional<MountEntry> FindMount(const char* path, const std::vector<MountEntry>& table)
{
    if (path == nullptr || *path == '\0')
        return std::nullopt;
    const std::string resolved = ResolvedPath(path);
    const MountEntry* best = nullptr;
    for (const MountEntry& entry : table) {
        const std::string& point = entry.mountPoint;
        // The prefix must end at a component boundary: "/mnt/a" covers "/mnt/a" and "/mnt/a/x" but
        // not "/mnt/ab".
        const bool prefixes =
            point == "/" || (resolved.compare(0, point.size(), point) == 0 &&
                             (resolved.size() == point.size() || resolved[point.size()] == '/'));
        // Later lines are mounted over earlier ones at the same point.
        if (prefixes && (best == nullptr || point.size() >= best->mountPoint.size()))
            best = &entry;
    }
    if (best == nullptr)
        return std::nullopt;
    return *best;
}

// Reads the table anew on each call, so mounts and unmounts since the last call are seen.
std::optional<MountEntry> FindMount(const char* path)
{
    std::ifstream in("/proc/self/mountinfo");
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return FindMount(path, ParseMountTable(text.str()));
}

// The type must match exactly, including case. FUSE types appear in the mount table with their
// subtype, hence names such as "fuse.sshfs".
bool IsNetworkFileSystem(const std::string& type)
{
    static const char* const kNetworkTypes[] = {"cifs", "smb3", "smbfs", "nfs", "nfs4", "afs", "ncpfs",
                                                "ceph", "glusterfs", "fuse.sshfs", "fuse.glusterfs", "davfs"};
    for (const char* known : kNetworkTypes)
        if (type == known)
            return true;
    return false;
}

// Builds "//server/share/rest" from the mount's source and the part of the path below the mount
// point. With source "//srv/docs" mounted on "/mnt/d", "/mnt/d/a/b.txt" becomes
// "//srv/docs/a/b.txt". A path that is not on a network file system gives an empty string.
CString NetworkPathOf(const char* path, const std::vector<MountEntry>& table)
{
    const std::optional<MountEntry> mount = FindMount(path, table);
    if (!mount || !IsNetworkFileSystem(mount->fileSystemType))
        return CString();
    std::string share = mount->source;
    std::replace(share.begin(), share.end(), '\\', '/');
    // For "srv:/export" the colon is dropped and the slash kept, which gives "//srv/export".
    const size_t colon = share.find(":/");
    if (share.compare(0, 2, "//") != 0) {
        // NFS names its export "server:/path".
        share = colon != std::string::npos ? "//" + share.substr(0, colon) + share.substr(colon + 1) : "//" + share;
    }
    // Trailing slashes go, since one is added before the rest; the leading "//" is kept.
    while (share.size() > 2 && share.back() == '/')
        share.pop_back();
    const std::string resolved = ResolvedPath(path);
    // Resolved in the same way as in FindMount, so the mount point is a true prefix and can be cut
    // off by length.
    std::string rest = mount->mountPoint == "/" ? resolved.substr(1) : resolved.substr(mount->mountPoint.size());
    while (!rest.empty() && rest.front() == '/')
        rest.erase(0, 1);
    return CString(rest.empty() ? share : share + "/" + rest);
}

CString NetworkPathOf(const char* path)
{
    std::ifstream in("/proc/self/mountinfo");
    if (!in)
        return CString();
    std::stringstream text;
    text << in.rdbuf();
    return NetworkPathOf(path, ParseMountTable(text.str()));
}

}  // namespace qm::platform

using qm::platform::Fail;
using qm::platform::FailErrno;
using qm::platform::FileStatus;

// Describes a link by its target, with REPARSE_POINT added. On failure StatusOf has already set
// the last error.
DWORD GetFileAttributes(const char* path)
{
    FileStatus status;
    if (!qm::platform::GetFileStatus(path, status))
        return INVALID_FILE_ATTRIBUTES;
    return status.attributes;
}

// Only READONLY has an effect; the other bits are ignored. Setting it removes write permission for
// everyone, while clearing it gives it back to the owner alone, so 0666 becomes 0444 and then
// 0644.
BOOL SetFileAttributes(const char* path, DWORD attributes)
{
    if (path == nullptr || *path == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    struct stat info {};
    if (stat(path, &info) != 0)
        return FailErrno(errno);
    mode_t mode = info.st_mode & 07777;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    // An unchanged mode skips chmod, which would fail for a file owned by another user.
    if (mode != (info.st_mode & 07777) && chmod(path, mode) != 0)
        return FailErrno(errno);
    return TRUE;
}

BOOL GetFileAttributesEx(const char* path, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    if (data == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    FileStatus status;
    if (!qm::platform::GetFileStatus(path, status))
        return FALSE;
    data->dwFileAttributes = status.attributes;
    data->ftCreationTime = status.created;
    data->ftLastAccessTime = status.accessed;
    data->ftLastWriteTime = status.modified;
    data->nFileSizeHigh = static_cast<DWORD>(status.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(status.size);
    return TRUE;
}

// Takes a folder and a name pattern in one string. The returned handle must be given to FindClose.
// Files created or deleted later do not change the result, because the whole listing is taken
// here.
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data)
{
    using namespace qm::platform;
    if (pattern == nullptr || data == nullptr || *pattern == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string text = pattern;
    const size_t split = text.find_last_of("/\\");
    const std::string folder =
        split == std::string::npos ? "." : (split == 0 ? std::string("/") : text.substr(0, split));
    // Only the last component may hold wildcards. A pattern that ends in a separator leaves this
    // empty, matches nothing and ends in ERROR_FILE_NOT_FOUND.
    const std::string namePattern = split == std::string::npos ? text : text.substr(split + 1);
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        const int err = errno;
        SetLastError(err == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Owned locally until it is registered, so the early return below frees it.
    auto state = std::make_unique<FindState>();
    while (const struct dirent* entry = readdir(dir)) {
        if (namePattern.empty() || !MatchesFindPattern(entry->d_name, namePattern.c_str()))
            continue;
        state->entries.emplace_back();
        FillFindData(folder, entry->d_name, state->entries.back());
    }
    closedir(dir);
    if (state->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(state->entries.begin(), state->entries.end(), ListedBefore);
    *data = state->entries[0];
    // Entry 0 has just been handed out, so FindNextFile starts with entry 1.
    state->next = 1;
    FindHandles& handles = TheFindHandles();
    std::lock_guard lock(handles.lock);
    FindState* raw = state.release();
    handles.live.insert(raw);
    SetLastError(ERROR_SUCCESS);
    return raw;
}

// The lock is held while the entry is copied, so another thread cannot close the search in the
// middle.
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data)
{
    using namespace qm::platform;
    FindHandles& handles = TheFindHandles();
    std::lock_guard lock(handles.lock);
    auto* state = static_cast<FindState*>(find);
    // The set is searched by address before the pointer is used, so a handle that is closed or was
    // never issued is refused without being dereferenced.
    if (!handles.live.contains(state) || data == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    if (state->next >= state->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    *data = state->entries[state->next++];
    return TRUE;
}

// Removal from the set comes before the delete, so a second close of the same handle finds nothing
// and fails.
BOOL FindClose(HANDLE find)
{
    using namespace qm::platform;
    FindHandles& handles = TheFindHandles();
    std::lock_guard lock(handles.lock);
    auto* state = static_cast<FindState*>(find);
    if (handles.live.erase(state) == 0)
        return Fail(ERROR_INVALID_HANDLE);
    delete state;
    return TRUE;
}

// Creates one level only; a missing parent gives ERROR_PATH_NOT_FOUND. The mode 0777 is narrowed
// by the process's umask.
BOOL CreateDirectory(const char* path, void* /*securityAttributes*/)
{
    if (path == nullptr || *path == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    if (mkdir(path, 0777) != 0) {
        if (errno == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                        : qm::platform::Win32ErrorFromErrno(errno));
    }
    return TRUE;
}

// Removes only empty folders, as rmdir refuses others.
BOOL RemoveDirectory(const char* path)
{
    if (path == nullptr || *path == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    struct stat own {};
    if (lstat(path, &own) != 0)
        return FailErrno(errno);
    // A link to a folder is removed itself and the folder behind it stays. A dangling link or a
    // link to a file is not a folder and is refused.
    if (S_ISLNK(own.st_mode)) {
        struct stat target {};
        if (stat(path, &target) != 0 || !S_ISDIR(target.st_mode))
            return Fail(ERROR_DIRECTORY);
        return unlink(path) == 0 ? TRUE : FailErrno(errno);
    }
    if (!S_ISDIR(own.st_mode))
        return Fail(ERROR_DIRECTORY);
    return rmdir(path) == 0 ? TRUE : FailErrno(errno);
}

// Works on the path itself, so deleting a link leaves its target alone.
BOOL DeleteFile(const char* path)
{
    if (path == nullptr || *path == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    struct stat own {};
    if (lstat(path, &own) != 0)
        return FailErrno(errno);
    // On POSIX the folder's permissions decide about unlink, not the file's, so a read-only file
    // has to be refused here explicitly.
    if (S_ISDIR(own.st_mode) || (S_ISREG(own.st_mode) && (own.st_mode & S_IWUSR) == 0))
        return Fail(ERROR_ACCESS_DENIED);
    return unlink(path) == 0 ? TRUE : FailErrno(errno);
}

BOOL CopyFile(const char* existingPath, const char* newPath, BOOL failIfExists)
{
    if (existingPath == nullptr || newPath == nullptr || *existingPath == '\0' || *newPath == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    // A clinic's data is copied from and into its own files only (data_folders.h).
    if (!qm::platform::DataFileRefusal(existingPath).empty() || !qm::platform::DataFileRefusal(newPath).empty())
        return FailErrno(errno);
    struct stat target {};
    // These checks give precise errors before any data is copied. The read-only test is needed
    // because a rename would replace such a file without complaint.
    if (stat(newPath, &target) == 0) {
        if (failIfExists)
            return Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(target.st_mode) || (target.st_mode & S_IWUSR) == 0)
            return Fail(ERROR_ACCESS_DENIED);
    }
    // The no-replace rule is passed on so that it holds again at the final rename.
    return qm::platform::CopyFileContents(existingPath, newPath, !failIfExists);
}

// Tries a plain rename first and copies only if the paths lie on different file systems and the
// flags allow it. Without MOVEFILE_REPLACE_EXISTING an existing target is an error.
BOOL MoveFileEx(const char* existingPath, const char* newPath, DWORD flags)
{
    if (existingPath == nullptr || newPath == nullptr || *existingPath == '\0' || *newPath == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    // A clinic's file is never renamed over a link or another user's file.
    if (!qm::platform::DataFileRefusal(newPath).empty())
        return FailErrno(errno);
    const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
    int result = renameat2(AT_FDCWD, existingPath, AT_FDCWD, newPath, replace ? 0 : RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL && !replace) {
        // The file system cannot refuse an existing name itself.
        struct stat info {};
        if (lstat(newPath, &info) == 0)
            return Fail(ERROR_ALREADY_EXISTS);
        result = rename(existingPath, newPath);
    }
    if (result != 0) {
        // Kept because the calls below overwrite errno, and the last return still needs the
        // original reason.
        const int err = errno;
        if (err == EEXIST)
            return Fail(ERROR_ALREADY_EXISTS);
        if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED)) {
            struct stat info {};
            // Only regular files can be moved by copying; folders, links and devices are refused.
            if (lstat(existingPath, &info) != 0 || !S_ISREG(info.st_mode))
                return Fail(ERROR_NOT_SAME_DEVICE);
            // CopyFile has already set the last error if it fails, and the source is removed only
            // after it succeeds.
            if (!CopyFile(existingPath, newPath, !replace))
                return FALSE;
            if (unlink(existingPath) != 0) {
                const int unlinkErr = errno;
                unlink(newPath);  // keep one copy, not two
                return FailErrno(unlinkErr);
            }
            return TRUE;
        }
        return FailErrno(err);
    }
    // Syncing the folder asks for the new directory entry itself to reach the disk. The move has
    // already happened, so a folder that cannot be opened does not turn it into a failure.
    if (flags & MOVEFILE_WRITE_THROUGH) {
        std::string folder = newPath;
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : folder.substr(0, slash));
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }
    return TRUE;
}

// Never replaces an existing target, but may copy between file systems.
BOOL MoveFile(const char* existingPath, const char* newPath)
{
    return MoveFileEx(existingPath, newPath, MOVEFILE_COPY_ALLOWED);
}

// Each output pointer may be null. The available figure leaves out blocks reserved for privileged
// users, which the total free figure includes.
BOOL GetDiskFreeSpaceEx(const char* path, uint64_t* freeBytesAvailable, uint64_t* totalBytes,
                        uint64_t* totalFreeBytes)
{
    if (path == nullptr || *path == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    struct statvfs info {};
    if (statvfs(path, &info) != 0)
        return FailErrno(errno);
    // Block counts are in units of f_frsize; f_bsize serves if that is zero. 1000 blocks of 4096
    // bytes make 4096000.
    const uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
    if (freeBytesAvailable)
        *freeBytesAvailable = static_cast<uint64_t>(info.f_bavail) * unit;
    if (totalBytes)
        *totalBytes = static_cast<uint64_t>(info.f_blocks) * unit;
    if (totalFreeBytes)
        *totalFreeBytes = static_cast<uint64_t>(info.f_bfree) * unit;
    return TRUE;
}

// The volume name is the mount point and the file system name is the mount's type. Both are empty
// if no mount is found, and the call still succeeds.
BOOL GetVolumeInformation(const char* path, char* volumeName, DWORD volumeNameSize, DWORD* serialNumber,
                          DWORD* maximumComponentLength, DWORD* fileSystemFlags, char* fileSystemName,
                          DWORD fileSystemNameSize)
{
    if (path == nullptr || *path == '\0')
        return Fail(ERROR_PATH_NOT_FOUND);
    struct stat info {};
    struct statvfs volume {};
    if (stat(path, &info) != 0 || statvfs(path, &volume) != 0)
        return FailErrno(errno);
    const std::optional<qm::platform::MountEntry> mount = qm::platform::FindMount(path);
    const std::string name = mount ? mount->mountPoint : std::string();
    const std::string type = mount ? mount->fileSystemType : std::string();
    // Checked before anything is written, so a short buffer leaves all outputs untouched. The NUL
    // needs room too: "/mnt" takes five bytes.
    if ((volumeName && volumeNameSize <= name.size()) || (fileSystemName && fileSystemNameSize <= type.size()))
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    qm::platform::CopyOut(name, volumeName, volumeNameSize);
    qm::platform::CopyOut(type, fileSystemName, fileSystemNameSize);
    const uint64_t device = info.st_dev;
    // Folds the 64-bit device number into 32 bits so that both halves count.
    if (serialNumber)
        *serialNumber = static_cast<DWORD>(device ^ (device >> 32));
    if (maximumComponentLength)
        *maximumComponentLength = static_cast<DWORD>(volume.f_namemax);
    if (fileSystemFlags) {
        // Case-sensitive search, case-preserved names, Unicode names; read-only volume.
        *fileSystemFlags = 0x1 | 0x2 | 0x4 | ((volume.f_flag & ST_RDONLY) ? 0x00080000u : 0u);
    }
    return TRUE;
}
