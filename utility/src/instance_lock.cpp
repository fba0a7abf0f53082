/*
 * Keeps one instance per name by holding a flock on a file in the private runtime folder, and uses
 * the file's text to tell other processes who holds it. Open takes the lock and writes a record
 * with window 0, PublishWindow rewrites the record with the real window, and FindHolder reads it
 * from outside. The lock lasts as long as the descriptor in m_fd; the file itself stays behind, so
 * its existence proves nothing.
 */
#include "utility/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "platform/private_runtime_folder.h"

namespace {

int OpenLockFile(const char* name, int flags)
{
    std::string path = COSPInstanceLock::LockPath(name);
    if (path.empty())
        return -1;
    int fd = open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        errno = EACCES;
        return -1;
    }
    // The mode given to open counts only for a file it creates, so an existing file with mode
    // 0644, say, is narrowed to 0600 here.
    if ((info.st_mode & 077) != 0 && (flags & O_ACCMODE) != O_RDONLY)
        fchmod(fd, 0600);
    return fd;
}

}  // namespace

std::string COSPInstanceLock::LockFolder() { return qm::platform::PrivateRuntimeFolder(); }

std::string COSPInstanceLock::LockPath(const char* name)
{
    std::string folder = LockFolder();
    if (folder.empty())
        return folder;
    std::string file;
    // Other characters become underscores, so "a/b c" gives "a_b_c" and cannot name a subfolder.
    // Different names can thus share one file.
    for (const char* p = name ? name : ""; *p; ++p) {
        char ch = *p;
        bool safe = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '.' ||
                    ch == '_' || ch == '-';
        file += safe ? ch : '_';
    }
    return folder + "/" + file + ".instance";
}

BOOL COSPInstanceLock::Open(const char* name)
{
    Release();
    m_fd = OpenLockFile(name, O_RDWR | O_CREAT);
    // TRUE reports that the file was opened, not that the lock was won: if another instance has
    // it, m_held is FALSE while m_fd stays open.
    if (m_fd < 0)
        return FALSE;
    int result;
    do
        result = flock(m_fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    m_held = result == 0;
    if (m_held)
        WriteRecord(0);
    return TRUE;
}

BOOL COSPInstanceLock::PublishWindow(uintptr_t window)
{
    return m_held && WriteRecord(window);
}

BOOL COSPInstanceLock::WriteRecord(uintptr_t window)
{
    char record[64];
    int length = std::snprintf(record, sizeof record, "%ld %" PRIxPTR "\n", static_cast<long>(getpid()), window);
    // One write of the whole record, then cut what an older, longer one left.
    if (pwrite(m_fd, record, static_cast<size_t>(length), 0) != length)
        return FALSE;
    return ftruncate(m_fd, length) == 0;
}

void COSPInstanceLock::Release()
{
    if (m_fd >= 0)
        close(m_fd);  // the lock goes with the last descriptor
    m_fd = -1;
    m_held = FALSE;
}

BOOL COSPInstanceLock::FindHolder(const char* name, pid_t* processId, uintptr_t* window)
{
    int fd = OpenLockFile(name, O_RDONLY);
    if (fd < 0)
        return FALSE;
    // A shared lock that can be had means nobody holds the file: what it
    // says is left over from an instance that has ended.
    if (flock(fd, LOCK_SH | LOCK_NB) == 0) {
        close(fd);
        return FALSE;
    }
    char record[64] = {};
    ssize_t length = pread(fd, record, sizeof record - 1, 0);
    close(fd);
    long id = 0;
    uintptr_t published = 0;
    // The window is read as hexadecimal, as WriteRecord prints it, and is 0 until the holder
    // publishes one.
    if (length <= 0 || std::sscanf(record, "%ld %" SCNxPTR, &id, &published) != 2 || id <= 0)
        return FALSE;
    if (processId)
        *processId = static_cast<pid_t>(id);
    if (window)
        *window = published;
    return TRUE;
}
