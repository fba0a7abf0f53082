#include "platform/byte_range_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/crt_file.h"
#include "platform/win_error.h"

namespace {

// Callers' ranges end here. Above lie the handles' identity markers (below),
// and from 0x7FFFFFFFFFFF0000 on the run-time handles keep their share
// markers (crt_file.cpp).
constexpr uint64_t kLockableLimit = 0x7FFFFF0000000000ULL;
constexpr uint64_t kIdentityMarkerSpan = 0x7FFFFFFFFFFF0000ULL - kLockableLimit;

struct HeldRange {
    uint64_t offset;  // as the caller gave them, for matching the unlock
    uint64_t length;
    uint64_t end;     // first byte after the range as locked in the kernel
    bool exclusive;
};

// What one handle holds. The kernel cannot tell a handle's own locks apart
// (they never conflict with each other), so the Windows rules between locks of
// the same handle are kept here.
//
// A run-time handle (crt_file.h) is known by the serial of its open, which a
// later open given the same number does not share. Any other descriptor,
// while it holds locks, also holds a shared lock on one byte of its own,
// chosen at random above the callers' ranges. It tells whether the number
// still names the same open file: the kernel shows the byte locked from a
// fresh description, but not through the handle that holds it. The serial
// spares every lock that probe (a fresh description opened and closed) and
// the marker's own lock and unlock, which made up most of a record engine's
// calls to the kernel.
struct HandleLocks {
    uint64_t serial = 0;  // of a run-time handle (HandleOpenSerial), else 0
    dev_t device = 0;
    ino_t inode = 0;
    bool hasMarker = false;
    uint64_t marker = 0;
    std::vector<HeldRange> ranges;
};

struct LockTable {
    std::mutex lock;
    std::unordered_map<int, HandleLocks> handles;
};

// Never destroyed, like the file layer's table: files are still unlocked and
// closed by other statics' destructors at exit.
LockTable& Locks()
{
    static LockTable* const table = new LockTable;
    return *table;
}

bool Overlaps(const HeldRange& a, uint64_t start, uint64_t end)
{
    return a.end > a.offset && end > start && a.offset < end && start < a.end;
}

bool KernelLock(int file, short type, uint64_t start, uint64_t end, bool wait)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(end - start);
    const int command = wait ? F_OFD_SETLKW : F_OFD_SETLK;
    while (fcntl(file, command, &fl) == -1) {
        if (errno == EINTR)
            continue;
        return false;
    }
    return true;
}

void ReportKernelFailure(int file, int err)
{
    if (err == EAGAIN || err == EACCES || err == EDEADLK)
        SetLastError(ERROR_LOCK_VIOLATION);
    else if (err == EBADF && fcntl(file, F_GETFL) != -1)
        SetLastError(ERROR_ACCESS_DENIED);  // open without the access the lock type needs
    else
        qm::platform::SetLastErrorFromErrno(err);
}

// Whether the range shows a lock of anyone, as seen through the descriptor:
// its own locks never show through it, those of every other one do.
bool LockShowsThrough(int descriptor, uint64_t start, uint64_t end)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(start);
    fl.l_len = static_cast<off_t>(end - start);
    return fcntl(descriptor, F_OFD_GETLK, &fl) == -1 || fl.l_type != F_UNLCK;
}

// Whether the record still belongs to the open file the number names now.
bool RecordIsCurrent(int file, const HandleLocks& record)
{
    if (!record.hasMarker)
        return true;  // cannot tell: trust it
    char self[64];
    std::snprintf(self, sizeof(self), "/proc/self/fd/%d", file);
    const int probe = open(self, O_RDONLY | O_CLOEXEC);
    if (probe == -1)
        return true;
    const bool markerHeld = LockShowsThrough(probe, record.marker, record.marker + 1);
    close(probe);
    return markerHeld && !LockShowsThrough(file, record.marker, record.marker + 1);
}

void PlaceMarker(int file, HandleLocks& record)
{
    static std::mt19937_64 generator{std::random_device{}()};
    if (record.hasMarker || record.serial != 0)
        return;
    record.marker = kLockableLimit + generator() % kIdentityMarkerSpan;
    record.hasMarker = KernelLock(file, F_RDLCK, record.marker, record.marker + 1, false);
}

void ForgetMarker(int file, HandleLocks& record)
{
    if (record.hasMarker)
        KernelLock(file, F_UNLCK, record.marker, record.marker + 1, false);
    record.hasMarker = false;
}

// The handle's record, dropped when the number now names another file (the
// old handle was closed, which released its locks). Null for a bad handle.
HandleLocks* RecordOf(int file, bool create)
{
    if (const uint64_t serial = qm::platform::HandleOpenSerial(file); serial != 0) {
        auto it = Locks().handles.find(file);
        if (it != Locks().handles.end() && it->second.serial != serial) {
            Locks().handles.erase(it);
            it = Locks().handles.end();
        }
        if (it == Locks().handles.end()) {
            if (!create)
                return nullptr;
            HandleLocks fresh;
            fresh.serial = serial;
            it = Locks().handles.emplace(file, std::move(fresh)).first;
        }
        return &it->second;
    }
    struct stat st {};
    if (file < 0 || fstat(file, &st) == -1) {
        Locks().handles.erase(file);
        return nullptr;
    }
    auto it = Locks().handles.find(file);
    if (it != Locks().handles.end() &&
        (it->second.serial != 0 || it->second.device != st.st_dev || it->second.inode != st.st_ino)) {
        Locks().handles.erase(it);
        it = Locks().handles.end();
    }
    if (it == Locks().handles.end()) {
        if (!create)
            return nullptr;
        HandleLocks fresh;
        fresh.device = st.st_dev;
        fresh.inode = st.st_ino;
        it = Locks().handles.emplace(file, std::move(fresh)).first;
    }
    return &it->second;
}

// True when a lock of the same handle stands in the way.
bool OwnConflict(const HandleLocks& record, uint64_t start, uint64_t end, bool exclusive)
{
    for (const HeldRange& held : record.ranges) {
        if (Overlaps(held, start, end) && (exclusive || held.exclusive))
            return true;
    }
    return false;
}

// Releases the parts of [start, end) that no other range of the handle still covers.
void ReleaseUncovered(int file, const HandleLocks& record, uint64_t start, uint64_t end)
{
    std::vector<std::pair<uint64_t, uint64_t>> covered;
    for (const HeldRange& held : record.ranges) {
        if (Overlaps(held, start, end))
            covered.emplace_back(std::max(start, held.offset), std::min(end, held.end));
    }
    std::sort(covered.begin(), covered.end());
    uint64_t position = start;
    for (const auto& [from, to] : covered) {
        if (from > position)
            KernelLock(file, F_UNLCK, position, from, false);
        position = std::max(position, to);
    }
    if (position < end)
        KernelLock(file, F_UNLCK, position, end, false);
}

uint64_t Combine(DWORD low, DWORD high) { return (static_cast<uint64_t>(high) << 32) | low; }

}  // namespace

namespace qm::platform {

bool LockByteRange(int file, uint64_t offset, uint64_t length, bool exclusive, bool wait)
{
    if (offset >= kLockableLimit && length != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    const uint64_t end = length == 0 ? offset : offset + std::min(length, kLockableLimit - offset);
    HeldRange range{offset, length, end, exclusive};

    std::unique_lock<std::mutex> guard(Locks().lock);
    HandleLocks* record = RecordOf(file, true);
    if (!record) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (end == offset) {
        record->ranges.push_back(range);
        return true;
    }
    // A handle closed without unlocking lost its locks with it, and the
    // number may since name a new handle: its record is forgotten.
    if (!record->ranges.empty() && !RecordIsCurrent(file, *record)) {
        record->ranges.clear();
        record->hasMarker = false;
    }
    if (OwnConflict(*record, offset, end, exclusive)) {
        SetLastError(ERROR_LOCK_VIOLATION);
        return false;
    }
    // Recorded before the kernel call so that other threads using the same
    // handle see it while this one waits.
    PlaceMarker(file, *record);
    record->ranges.push_back(range);
    if (wait)
        guard.unlock();
    const bool granted = KernelLock(file, exclusive ? F_WRLCK : F_RDLCK, offset, end, wait);
    const int err = errno;
    if (wait)
        guard.lock();
    if (granted)
        return true;

    record = RecordOf(file, false);
    if (record) {
        auto& ranges = record->ranges;
        for (auto it = ranges.end(); it != ranges.begin();) {
            --it;
            if (it->offset == offset && it->length == length && it->exclusive == exclusive) {
                ranges.erase(it);
                break;
            }
        }
        if (ranges.empty()) {
            ForgetMarker(file, *record);
            Locks().handles.erase(file);
        }
    }
    ReportKernelFailure(file, err);
    return false;
}

bool UnlockByteRange(int file, uint64_t offset, uint64_t length)
{
    std::lock_guard<std::mutex> guard(Locks().lock);
    HandleLocks* record = RecordOf(file, false);
    if (!record) {
        struct stat st {};
        SetLastError(file >= 0 && fstat(file, &st) == 0 ? ERROR_NOT_LOCKED : ERROR_INVALID_HANDLE);
        return false;
    }
    auto& ranges = record->ranges;
    // An exclusive range is released before a shared one of the same extent.
    auto match = std::find_if(ranges.begin(), ranges.end(), [&](const HeldRange& held) {
        return held.offset == offset && held.length == length && held.exclusive;
    });
    if (match == ranges.end()) {
        match = std::find_if(ranges.begin(), ranges.end(),
                             [&](const HeldRange& held) { return held.offset == offset && held.length == length; });
    }
    if (match == ranges.end()) {
        SetLastError(ERROR_NOT_LOCKED);
        return false;
    }
    const HeldRange released = *match;
    ranges.erase(match);
    if (released.end > released.offset)
        ReleaseUncovered(file, *record, released.offset, released.end);
    if (ranges.empty()) {
        ForgetMarker(file, *record);
        Locks().handles.erase(file);
    }
    return true;
}

}  // namespace qm::platform

BOOL LockFile(int file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh)
{
    return qm::platform::LockByteRange(file, Combine(offsetLow, offsetHigh), Combine(lengthLow, lengthHigh), true,
                                       false)
               ? TRUE
               : FALSE;
}

BOOL LockFileEx(int file, DWORD flags, uint64_t offset, uint64_t length)
{
    return qm::platform::LockByteRange(file, offset, length, (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0,
                                       (flags & LOCKFILE_FAIL_IMMEDIATELY) == 0)
               ? TRUE
               : FALSE;
}

BOOL UnlockFile(int file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh)
{
    return qm::platform::UnlockByteRange(file, Combine(offsetLow, offsetHigh), Combine(lengthLow, lengthHigh))
               ? TRUE
               : FALSE;
}
