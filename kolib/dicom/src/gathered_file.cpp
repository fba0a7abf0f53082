#include "kodicom/gathered_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "kocore/completion_pool.h"
#include "time_helpers.h"

namespace ko::dicom {
namespace {

constexpr size_t kStage = 1u << 20;
// Shorter pieces are copied: a piece of its own costs more than the copy.
constexpr size_t kReferencedPiece = 64u << 10;
constexpr size_t kPiecesPerCall = 512;  // well below IOV_MAX
// Written bytes are handed to the disk in steps of this size while later
// ones are still being copied, so that the final flush waits for the last
// step only instead of the whole file.
constexpr size_t kWriteBackStep = 8u << 20;
// Replaced files let go of in the background at most; beyond, at once.
constexpr int kReleasesPending = 8;
// A replaced file smaller than this goes with the rename: its few blocks
// are given back sooner than its descriptor is handed to the pool (a thread
// woken, the file held open past the rename).
constexpr off_t kReleasedInBackground = 4 << 20;

std::atomic<int> g_releasesPending{0};

// Frees a replaced file, held by `fd` since before the rename, off the
// caller's path: giving back a large file's blocks (and discarding them on
// the device) takes about as long as writing it did.
void ReleaseLater(int fd) noexcept
{
    if (g_releasesPending.fetch_add(1) < kReleasesPending) {
        try {
            Vu::CompletionPool::Instance().Submit([fd] {
                close(fd);
                g_releasesPending.fetch_sub(1);
            });
            return;
        } catch (...) {
        }
    }
    close(fd);
    g_releasesPending.fetch_sub(1);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

gathered_output::gathered_output(int fd) : m_fd(fd), m_stage(new uint8_t[kStage])
{
    m_pieces.reserve(kPiecesPerCall);
}

void gathered_output::add(const uint8_t* bytes, size_t count)
{
    if (!m_pieces.empty()) {
        iovec& last = m_pieces.back();
        if (static_cast<const uint8_t*>(last.iov_base) + last.iov_len == bytes) {
            last.iov_len += count;
            return;
        }
    }
    if (m_pieces.size() == kPiecesPerCall)
        flush();
    m_pieces.push_back({const_cast<uint8_t*>(bytes), count});
}

uint8_t* gathered_output::room(size_t count)
{
    if (count > kStage - m_staged)
        flush();
    uint8_t* at;
    if (count > kStage) {
        m_oversized.emplace_back(new uint8_t[count]);
        at = m_oversized.back().get();
    } else {
        at = m_stage.get() + m_staged;
        m_staged += count;
    }
    add(at, count);
    return at;
}

void gathered_output::put(const void* bytes, size_t count)
{
    if (count == 0)
        return;
    if (count >= kReferencedPiece) {
        add(static_cast<const uint8_t*>(bytes), count);
        return;
    }
    std::memcpy(room(count), bytes, count);
}

void gathered_output::written_from(const mapped_source& source, const uint8_t* bytes, size_t count)
{
    // Referenced bytes stay alive until finish() (the caller's promise), and
    // with them their view.
    m_releases.push_back({&source, bytes, count});
}

void gathered_output::flush()
{
    iovec* piece = m_pieces.data();
    size_t left = m_pieces.size();
    while (left > 0) {
        // At most one write-back step a call: the last piece may be cut.
        size_t count = 0;
        size_t bytes = 0;
        while (count < std::min<size_t>(left, IOV_MAX) && bytes < kWriteBackStep)
            bytes += piece[count++].iov_len;
        const size_t over = bytes > kWriteBackStep ? bytes - kWriteBackStep : 0;
        piece[count - 1].iov_len -= over;
        const ssize_t done = writev(m_fd, piece, static_cast<int>(count));
        piece[count - 1].iov_len += over;
        if (done < 0 && errno == EINTR)
            continue;
        if (done == 0)
            errno = EIO;
        if (done <= 0)
            Vu::RaiseErrno(errno);
        m_written += static_cast<uint64_t>(done);
        auto rest = static_cast<size_t>(done);
        while (left > 0 && rest >= piece->iov_len) {
            rest -= piece->iov_len;
            ++piece;
            --left;
        }
        if (left > 0) {
            piece->iov_base = static_cast<uint8_t*>(piece->iov_base) + rest;
            piece->iov_len -= rest;
        }
        if (m_written - m_writtenBack >= kWriteBackStep) {
            // Only a start: errors are the final flush's to report.
            sync_file_range(m_fd, static_cast<off64_t>(m_writtenBack), static_cast<off64_t>(m_written - m_writtenBack),
                            SYNC_FILE_RANGE_WRITE);
            m_writtenBack = m_written;
        }
    }
    m_pieces.clear();
    m_oversized.clear();
    m_staged = 0;
    for (const Release& written : m_releases)
        written.source->release(written.bytes, written.count);
    m_releases.clear();
}

void gathered_output::finish()
{
    flush();
}

replacement_file::replacement_file(const std::string& path, int fd) : m_target(path), m_fd(fd)
{
    // No destructor runs for an object whose constructor raised.
    try {
        if (path.empty())
            Vu::RaiseErrno(EINVAL);
        ResolveTarget();
    } catch (...) {
        close(m_fd);
        throw;
    }
}

unnamed_file::unnamed_file(const std::string& folder)
{
    m_fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd < 0)
        Vu::RaiseErrno(errno);
}

unnamed_file::~unnamed_file()
{
    if (m_fd >= 0)
        close(m_fd);
}

int unnamed_file::release() noexcept
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void replacement_file::ResolveTarget()
{
    // A link at the name is refused, never followed: a store writes the file
    // it names and no other (the one a link names may lie anywhere), and
    // renaming over the link would drop whatever set it there unseen.
    struct stat existing {};
    m_exists = lstat(m_target.c_str(), &existing) == 0;
    if (m_exists && S_ISLNK(existing.st_mode))
        Vu::RaiseErrno(ELOOP);
    if (m_exists && !S_ISREG(existing.st_mode))
        Vu::RaiseErrno(S_ISDIR(existing.st_mode) ? EISDIR : EACCES);
    m_mode = existing.st_mode & 07777;
    m_large = m_exists && existing.st_size >= kReleasedInBackground;
}

replacement_file::replacement_file(const std::string& path) : m_target(path)
{
    if (path.empty())
        Vu::RaiseErrno(EINVAL);
    ResolveTarget();

    // An unnamed file first: its flush writes no folder entry, which a new
    // named file's does where the file system keeps no journal. It gets its
    // temporary name only once it is whole. Where the file system has no
    // unnamed files, a named temporary file is made at once.
    m_fd = open(FolderOf(m_target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (m_fd >= 0)
        return;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = NextTemporaryName();
        m_fd = open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        m_temporary.clear();
        Vu::RaiseErrno(errno);
    }
}

bool replacement_file::LinkedAtTarget(bool flush)
{
    // A new file whole in memory is named where it goes before its flush, so
    // that the flush writes the folder's new entry too (the file system keeps
    // it with the file's flush: the parent folder's blocks where there is no
    // journal, the same commit where there is): when this returns, the file
    // is on the disk under its name. Nothing stood there before, so a crash
    // before the flush leaves no old file damaged; a reader sees the whole
    // file, written before it had a name. When another writer made the
    // target in the meantime, it is replaced as an existing file is.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno != EEXIST)
            Vu::RaiseErrno(errno);
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if ((flush && fsync(fd) != 0) || close(fd) != 0) {
        const int error = errno;
        unlink(m_target.c_str());
        Vu::RaiseErrno(error);
    }
    return true;
}

std::string replacement_file::NextTemporaryName() const
{
    static std::atomic<unsigned> counter{0};
    const size_t slash = m_target.find_last_of('/');
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    return FolderOf(m_target) + "/." + name + "." + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

replacement_file::~replacement_file()
{
    if (m_fd >= 0)
        close(m_fd);
    if (!m_temporary.empty())
        unlink(m_temporary.c_str());
}

void replacement_file::commit()
{
    Commit(true);
}

void replacement_file::commit_leaving_flush()
{
    Commit(false);
}

void replacement_file::Commit(bool flushNew)
{
    // One flush: the new file's bytes reach the disk before the rename makes
    // it the target, so a reader or a crash sees the old file or the new one
    // whole.
    if (m_exists && fchmod(m_fd, m_mode) != 0)
        Vu::RaiseErrno(errno);
    if (!m_exists && m_temporary.empty() && LinkedAtTarget(flushNew))
        return;
    if (fsync(m_fd) != 0)
        Vu::RaiseErrno(errno);
    if (m_temporary.empty()) {
        // The unnamed file gets its temporary name (through its descriptor's
        // entry in /proc, which needs no privilege that AT_EMPTY_PATH would).
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        for (int attempt = 0; attempt < 100 && m_temporary.empty(); ++attempt) {
            std::string candidate = NextTemporaryName();
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0)
                m_temporary = std::move(candidate);
            else if (errno != EEXIST)
                Vu::RaiseErrno(errno);
        }
        if (m_temporary.empty())
            Vu::RaiseErrno(EEXIST);
    }
    const int fd = m_fd;
    m_fd = -1;
    if (close(fd) != 0)
        Vu::RaiseErrno(errno);
    // A large file replaced stays held until a background close lets it go.
    const int replaced = m_large ? open(m_target.c_str(), O_PATH | O_CLOEXEC) : -1;
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        if (replaced >= 0)
            close(replaced);
        Vu::RaiseErrno(error);
    }
    m_temporary.clear();
    if (replaced >= 0)
        ReleaseLater(replaced);
}

}  // namespace ko::dicom
