#include "platform/crt_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/data_folders.h"
#include "platform/win_error.h"

namespace {

// Share reservations are open-file-description locks on marker bytes far
// beyond any data offset. Every open holds a shared lock on the markers that
// describe it; a conflicting open sees them with F_OFD_GETLK. Because the
// locks belong to the open file description, opens within one process (and
// its threads) conflict with each other just as opens of other processes do.
constexpr off_t kMarkerBase = static_cast<off_t>(0x7FFFFFFFFFFF0000LL);
constexpr off_t kGuardMarker = kMarkerBase + 0;
constexpr off_t kOpenForReadMarker = kMarkerBase + 1;
constexpr off_t kOpenForWriteMarker = kMarkerBase + 2;
constexpr off_t kDeniesReadMarker = kMarkerBase + 3;
constexpr off_t kDeniesWriteMarker = kMarkerBase + 4;

constexpr unsigned char kCR = '\r';
constexpr unsigned char kLF = '\n';

struct HandleState {
    std::mutex lock;
    uint64_t serial = 0;  // HandleOpenSerial
    int fd = -1;
    int lockFd = -1;  // descriptor that carries the share reservation (may equal fd)
    int access = O_RDONLY;
    bool text = false;
    bool hasPending = false;  // text reads: a byte read from the file but not delivered yet
    unsigned char pending = 0;
};

struct HandleTable {
    std::mutex lock;
    std::unordered_map<int, std::shared_ptr<HandleState>> handles;
};

// Never destroyed: objects of other files (a plug-in's application object
// saving its settings, say) still open and close files while the statics are
// destroyed at exit, in an order no file can rely on.
HandleTable& Handles()
{
    static HandleTable* const table = new HandleTable;
    return *table;
}

int Fail(int err)
{
    errno = err;
    qm::platform::SetLastErrorFromErrno(err);
    return -1;
}

int FailSharing()
{
    errno = EACCES;
    SetLastError(ERROR_SHARING_VIOLATION);
    return -1;
}

std::atomic<uint64_t> g_nextSerial{1};

std::shared_ptr<HandleState> Find(int handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.handles.find(handle);
    return it == table.handles.end() ? nullptr : it->second;
}

bool SetMarkerLock(int fd, off_t marker, short type, int command)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = marker;
    fl.l_len = 1;
    while (fcntl(fd, command, &fl) == -1) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// TRUE when another open file description holds a lock on the marker.
bool MarkerHeldByOthers(int fd, off_t marker)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = marker;
    fl.l_len = 1;
    if (fcntl(fd, F_OFD_GETLK, &fl) == -1)
        return false;
    return fl.l_type != F_UNLCK;
}

struct ShareRequest {
    bool reads;
    bool writes;
    bool deniesRead;
    bool deniesWrite;
};

std::vector<off_t> MarkersOf(const ShareRequest& request)
{
    std::vector<off_t> markers;
    if (request.reads)
        markers.push_back(kOpenForReadMarker);
    if (request.writes)
        markers.push_back(kOpenForWriteMarker);
    if (request.deniesRead)
        markers.push_back(kDeniesReadMarker);
    if (request.deniesWrite)
        markers.push_back(kDeniesWriteMarker);
    return markers;
}

bool ConflictsWithOthers(int lockFd, const ShareRequest& request)
{
    return (request.reads && MarkerHeldByOthers(lockFd, kDeniesReadMarker)) ||
           (request.writes && MarkerHeldByOthers(lockFd, kDeniesWriteMarker)) ||
           (request.deniesRead && MarkerHeldByOthers(lockFd, kOpenForReadMarker)) ||
           (request.deniesWrite && MarkerHeldByOthers(lockFd, kOpenForWriteMarker));
}

void ReleaseMarkers(int lockFd, const std::vector<off_t>& markers)
{
    for (off_t marker : markers)
        SetMarkerLock(lockFd, marker, F_UNLCK, F_OFD_SETLK);
}

// Reopens the same file (not the same path, which may have been replaced).
int ReopenSameFile(int fd, const char* path, int flags)
{
    char self[64];
    std::snprintf(self, sizeof(self), "/proc/self/fd/%d", fd);
    int reopened = open(self, flags | O_CLOEXEC);
    if (reopened == -1 && errno == ENOENT)
        reopened = open(path, flags | O_CLOEXEC);
    return reopened;
}

// Takes the share reservation for a freshly opened regular file. Markers are
// set first and the opposing ones tested afterwards, so of two racing
// conflicting opens the later tester always sees the earlier one. Under the
// exclusive guard the test-and-set is atomic; a descriptor that cannot take
// the guard (file not writable for us) retries a few times instead, which
// settles the rare case of two such opens racing each other.
// Returns 0, or -1 with errno and the last error set.
int ReserveShare(HandleState& state, const char* path, const ShareRequest& request)
{
    if (state.access == O_RDWR) {
        state.lockFd = state.fd;
    } else {
        state.lockFd = ReopenSameFile(state.fd, path, O_RDWR);
        if (state.lockFd == -1)
            state.lockFd = state.access == O_RDONLY ? state.fd : ReopenSameFile(state.fd, path, O_RDONLY);
    }
    if (state.lockFd == -1)
        return 0;  // neither readable nor writable for us: nothing to hold a lock with

    const int lockFlags = fcntl(state.lockFd, F_GETFL);
    const bool canGuard = lockFlags >= 0 && (lockFlags & O_ACCMODE) == O_RDWR;
    const std::vector<off_t> markers = MarkersOf(request);
    const int attempts = canGuard ? 1 : 5;
    std::minstd_rand jitter(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));

    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200 + jitter() % 2000));
        const bool guarded = canGuard && SetMarkerLock(state.lockFd, kGuardMarker, F_WRLCK, F_OFD_SETLKW);
        bool placed = true;
        for (off_t marker : markers)
            placed = placed && SetMarkerLock(state.lockFd, marker, F_RDLCK, F_OFD_SETLK);
        const int lockErrno = errno;
        const bool conflict = placed && ConflictsWithOthers(state.lockFd, request);
        if (!placed || conflict)
            ReleaseMarkers(state.lockFd, markers);
        if (guarded)
            SetMarkerLock(state.lockFd, kGuardMarker, F_UNLCK, F_OFD_SETLK);
        if (!placed)
            return Fail(lockErrno == EAGAIN ? ENOLCK : lockErrno);
        if (!conflict)
            return 0;
    }
    return FailSharing();
}

int ToPosixAccess(int openFlags)
{
    switch (openFlags & (_O_WRONLY | _O_RDWR)) {
    case _O_RDONLY:
        return O_RDONLY;
    case _O_WRONLY:
        return O_WRONLY;
    case _O_RDWR:
        return O_RDWR;
    default:
        return -1;
    }
}

bool ValidShareFlag(int shareFlag)
{
    return shareFlag == _SH_DENYRW || shareFlag == _SH_DENYWR || shareFlag == _SH_DENYRD ||
           shareFlag == _SH_DENYNO;
}

// Writes all bytes unless the device refuses; returns what went, -1 when nothing did.
ssize_t WriteFully(int fd, const unsigned char* bytes, size_t count)
{
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return done ? static_cast<ssize_t>(done) : -1;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

ssize_t ReadOnce(int fd, void* buffer, size_t count)
{
    ssize_t n;
    do {
        n = read(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

int WriteText(HandleState& state, const unsigned char* source, unsigned int count)
{
    constexpr unsigned int kChunk = 4096;
    std::vector<unsigned char> out;
    out.reserve(2 * kChunk);
    unsigned int consumed = 0;
    while (consumed < count) {
        const unsigned int chunk = std::min(kChunk, count - consumed);
        out.clear();
        for (unsigned int i = 0; i < chunk; ++i) {
            if (source[consumed + i] == kLF)
                out.push_back(kCR);
            out.push_back(source[consumed + i]);
        }
        const ssize_t written = WriteFully(state.fd, out.data(), out.size());
        if (written < 0)
            return consumed ? static_cast<int>(consumed) : Fail(errno);
        if (static_cast<size_t>(written) == out.size()) {
            consumed += chunk;
            continue;
        }
        // Short write: count the caller's bytes whose translation reached the file.
        size_t onDisk = 0;
        for (unsigned int i = 0; i < chunk; ++i) {
            const size_t width = source[consumed + i] == kLF ? 2 : 1;
            if (onDisk + width > static_cast<size_t>(written))
                break;
            onDisk += width;
            ++consumed;
        }
        return consumed ? static_cast<int>(consumed) : Fail(ENOSPC);
    }
    return static_cast<int>(consumed);
}

int ReadText(HandleState& state, unsigned char* dest, unsigned int count)
{
    std::vector<unsigned char> raw(count);
    size_t rawCount = 0;
    if (state.hasPending) {
        raw[rawCount++] = state.pending;
        state.hasPending = false;
    }
    if (rawCount < count) {
        const ssize_t n = ReadOnce(state.fd, raw.data() + rawCount, count - rawCount);
        if (n < 0 && rawCount == 0)
            return Fail(errno);
        if (n > 0)
            rawCount += static_cast<size_t>(n);
    }
    size_t produced = 0;
    for (size_t i = 0; i < rawCount; ++i) {
        if (raw[i] != kCR) {
            dest[produced++] = raw[i];
            continue;
        }
        if (i + 1 < rawCount) {
            if (raw[i + 1] == kLF) {
                dest[produced++] = kLF;
                ++i;
            } else {
                dest[produced++] = kCR;
            }
            continue;
        }
        // A carriage return ends the block: look at the next byte of the file.
        unsigned char next = 0;
        const ssize_t n = ReadOnce(state.fd, &next, 1);
        if (n == 1 && next == kLF) {
            dest[produced++] = kLF;
        } else {
            dest[produced++] = kCR;
            if (n == 1) {
                state.pending = next;
                state.hasPending = true;
            }
        }
    }
    return static_cast<int>(produced);
}

}  // namespace

int _sopen(const char* path, int openFlags, int shareFlag, int permission)
{
    const int access = ToPosixAccess(openFlags);
    if (!path || access < 0 || !ValidShareFlag(shareFlag) ||
        ((openFlags & _O_TEXT) && (openFlags & _O_BINARY)))
        return Fail(EINVAL);

    int flags = access | O_CLOEXEC;
    if (openFlags & _O_APPEND)
        flags |= O_APPEND;
    if (openFlags & _O_CREAT)
        flags |= O_CREAT;
    if ((openFlags & _O_CREAT) && (openFlags & _O_EXCL))
        flags |= O_EXCL;
    const mode_t mode = (permission & _S_IWRITE) ? 0666 : 0444;

    int fd;
    do {
        // Below a folder of a clinic's data no link is followed and only a
        // regular file of the program's own is opened (data_folders.h).
        fd = qm::platform::OpenDataFile(path, flags, mode);
    } while (fd == -1 && errno == EINTR);
    if (fd == -1)
        return Fail(errno);

    struct stat info {};
    if (fstat(fd, &info) == -1) {
        const int err = errno;
        close(fd);
        return Fail(err);
    }
    if (S_ISDIR(info.st_mode)) {
        close(fd);
        return Fail(EACCES);
    }

    auto state = std::make_shared<HandleState>();
    state->serial = g_nextSerial.fetch_add(1);
    state->fd = fd;
    state->access = access;
    state->text = !(openFlags & _O_BINARY);

    // Share modes apply to files; devices and pipes are shared freely.
    if (S_ISREG(info.st_mode)) {
        const ShareRequest request{access != O_WRONLY, access != O_RDONLY,
                                   shareFlag == _SH_DENYRD || shareFlag == _SH_DENYRW,
                                   shareFlag == _SH_DENYWR || shareFlag == _SH_DENYRW};
        if (ReserveShare(*state, path, request) == -1) {
            const int err = errno;
            const DWORD win32 = GetLastError();
            if (state->lockFd != -1 && state->lockFd != fd)
                close(state->lockFd);
            close(fd);
            errno = err;
            SetLastError(win32);
            return -1;
        }
    }

    // Truncate only once the open is allowed, so a refused open leaves the file alone.
    if ((openFlags & _O_TRUNC) && S_ISREG(info.st_mode) && ftruncate(fd, 0) == -1) {
        const int err = (errno == EINVAL || errno == EBADF) ? EACCES : errno;
        if (state->lockFd != -1 && state->lockFd != fd)
            close(state->lockFd);
        close(fd);
        return Fail(err);
    }

    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    table.handles[fd] = std::move(state);
    SetLastError(ERROR_SUCCESS);
    return fd;
}

int _read(int handle, void* buffer, unsigned int count)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    if (count == 0)
        return 0;
    if (!buffer)
        return Fail(EINVAL);
    if (count > INT_MAX)
        count = INT_MAX;
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->access == O_WRONLY)
        return Fail(EBADF);
    if (state->text)
        return ReadText(*state, static_cast<unsigned char*>(buffer), count);
    const ssize_t n = ReadOnce(state->fd, buffer, count);
    return n < 0 ? Fail(errno) : static_cast<int>(n);
}

int _write(int handle, const void* buffer, unsigned int count)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    if (count == 0)
        return 0;
    if (!buffer)
        return Fail(EINVAL);
    if (count > INT_MAX)
        count = INT_MAX;
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->access == O_RDONLY)
        return Fail(EBADF);
    if (state->text)
        return WriteText(*state, static_cast<const unsigned char*>(buffer), count);
    const ssize_t n = WriteFully(state->fd, static_cast<const unsigned char*>(buffer), count);
    return n < 0 ? Fail(errno) : static_cast<int>(n);
}

int64_t _lseeki64(int handle, int64_t offset, int origin)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)
        return Fail(EINVAL);
    std::lock_guard<std::mutex> guard(state->lock);
    // A byte held back by the text reader was read from the file but not delivered.
    if (origin == SEEK_CUR && state->hasPending)
        offset -= 1;
    const off_t result = lseek(state->fd, static_cast<off_t>(offset), origin);
    if (result < 0)
        return Fail(errno);
    state->hasPending = false;
    return result;
}

LONG _lseek(int handle, LONG offset, int origin)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    // Find where the seek lands without moving when it would not fit 32 bits.
    const int64_t current = _lseeki64(handle, 0, SEEK_CUR);
    if (current < 0)
        return -1;
    int64_t target = offset;
    if (origin == SEEK_CUR) {
        target += current;
    } else if (origin == SEEK_END) {
        struct stat info {};
        if (fstat(handle, &info) == -1)
            return Fail(errno);
        target += info.st_size;
    } else if (origin != SEEK_SET) {
        return Fail(EINVAL);
    }
    if (target < 0 || target > INT32_MAX)
        return Fail(EINVAL);
    const int64_t result = _lseeki64(handle, target, SEEK_SET);
    return result < 0 ? -1 : static_cast<LONG>(result);
}

LONG _tell(int handle)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    std::lock_guard<std::mutex> guard(state->lock);
    const off_t position = lseek(state->fd, 0, SEEK_CUR);
    if (position < 0)
        return Fail(errno);
    const int64_t logical = position - (state->hasPending ? 1 : 0);
    if (logical > INT32_MAX)
        return Fail(EINVAL);
    return static_cast<LONG>(logical);
}

int _eof(int handle)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->hasPending)
        return 0;
    const off_t position = lseek(state->fd, 0, SEEK_CUR);
    if (position < 0)
        return Fail(errno);
    struct stat info {};
    if (fstat(state->fd, &info) == -1)
        return Fail(errno);
    return position >= info.st_size ? 1 : 0;
}

int _close(int handle)
{
    std::shared_ptr<HandleState> state;
    {
        HandleTable& table = Handles();
        std::lock_guard<std::mutex> guard(table.lock);
        auto it = table.handles.find(handle);
        if (it == table.handles.end())
            return Fail(EBADF);
        state = it->second;
        table.handles.erase(it);
    }
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->lockFd != -1 && state->lockFd != state->fd)
        close(state->lockFd);
    // The descriptor is gone after close even when it reports an error.
    if (close(state->fd) == -1 && errno != EINTR)
        return Fail(errno);
    return 0;
}

uint64_t qm::platform::HandleOpenSerial(int handle)
{
    HandleTable& table = Handles();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.handles.find(handle);
    return it == table.handles.end() ? 0 : it->second->serial;
}

int qm::platform::CommitFileData(int handle)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    std::lock_guard<std::mutex> guard(state->lock);
    if (fdatasync(state->fd) == -1)
        return Fail(errno == EINVAL ? EBADF : errno);
    return 0;
}

int64_t qm::platform::SizeOfOpenFile(int handle)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    struct statx sized {};
    if (statx(state->fd, "", AT_EMPTY_PATH, STATX_SIZE, &sized) == 0 && (sized.stx_mask & STATX_SIZE) != 0)
        return static_cast<int64_t>(sized.stx_size);
    struct stat info {};
    if (fstat(state->fd, &info) != 0)
        return Fail(errno);
    return static_cast<int64_t>(info.st_size);
}

int qm::platform::WriteFileDataThrough(int handle, uint64_t offset, const struct iovec* pieces, int count)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    if (count < 0 || (count > 0 && pieces == nullptr))
        return Fail(EINVAL);
    std::vector<struct iovec> left(pieces, pieces + count);
    left.erase(std::remove_if(left.begin(), left.end(), [](const struct iovec& v) { return v.iov_len == 0; }),
               left.end());
    std::lock_guard<std::mutex> guard(state->lock);
    // RWF_DSYNC flushes the range written alone (O_DSYNC for this one
    // call); a kernel or file system that refuses the flag gets the write
    // and then the whole file's data flush.
    bool flushEach = true;
    size_t first = 0;
    while (first < left.size()) {
        const int pieceCount = static_cast<int>(std::min<size_t>(left.size() - first, IOV_MAX));
        ssize_t put = flushEach ? pwritev2(state->fd, left.data() + first, pieceCount, static_cast<off_t>(offset),
                                           RWF_DSYNC)
                                : pwritev(state->fd, left.data() + first, pieceCount, static_cast<off_t>(offset));
        if (put == -1 && errno == EINTR)
            continue;
        if (put == -1 && flushEach && (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL)) {
            flushEach = false;
            continue;
        }
        if (put <= 0)
            return Fail(put == 0 ? EIO : errno);
        offset += static_cast<uint64_t>(put);
        size_t done = static_cast<size_t>(put);
        while (first < left.size() && done >= left[first].iov_len)
            done -= left[first++].iov_len;
        if (done > 0) {
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + done;
            left[first].iov_len -= done;
        }
    }
    if (!flushEach && fdatasync(state->fd) == -1)
        return Fail(errno == EINVAL ? EBADF : errno);
    return 0;
}

int _commit(int handle)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    std::lock_guard<std::mutex> guard(state->lock);
    if (fsync(state->fd) == -1)
        return Fail(errno == EINVAL ? EBADF : errno);
    return 0;
}

int _chsize(int handle, LONG size)
{
    auto state = Find(handle);
    if (!state)
        return Fail(EBADF);
    if (size < 0)
        return Fail(EINVAL);
    std::lock_guard<std::mutex> guard(state->lock);
    if (state->access == O_RDONLY)
        return Fail(EACCES);
    if (ftruncate(state->fd, size) == -1)
        return Fail(errno);
    return 0;
}
