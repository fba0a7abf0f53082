// Byte-range locks held by one process on one file handle, each under a
// caller-chosen id; the locks exclude other handles of this or another
// process or computer (see platform/byte_range_lock.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx.h"

// One held lock.
struct _OSPFileLockingEntry {
    int id;
    uint64_t offset;
    uint64_t length;
};

// The handle is a run-time file handle (platform/crt_file.h); -1 is none. The
// object neither opens nor closes the file.
class COSPFileLocking {
public:
    static constexpr int kNoHandle = -1;

    COSPFileLocking() = default;
    COSPFileLocking(const COSPFileLocking&) = delete;
    COSPFileLocking& operator=(const COSPFileLocking&) = delete;

    // Releases all locks.
    virtual ~COSPFileLocking();
    virtual void SetFileHandle(int handle);
    // Forgets the handle; locks are neither released nor the file closed.
    virtual void ClearFileHandle();
    virtual int GetLockCount() const;
    // -1 when the index is not below the count.
    virtual int GetLockId(int index) const;
    // Releases every entry, first to last.
    virtual void UnlockAll();
    // TRUE when an entry with the id existed and was released.
    virtual BOOL Unlock(int id);
    virtual BOOL IsLocked(int id) const;
    // One exclusive lock without waiting; ids need not be unique.
    virtual BOOL LockEntry(const _OSPFileLockingEntry& entry);
    // Bytes 0 to the current file size.
    virtual BOOL LockWholeFile(int id);
    virtual BOOL LockWholeFileShared(int id);
    virtual BOOL LockRange(uint64_t offset, uint64_t length, int id);
    // Bytes base + index * size, size long.
    virtual BOOL LockRecord(uint64_t base, uint64_t index, uint64_t size, int id);
    // Time-outs in ms: -1 waits for ever, 0 makes one attempt, other negative
    // values fail at once. A failed attempt is followed by one second of
    // sleep before the next attempt or the failure.
    virtual BOOL WaitLockWholeFile(int id, int timeout);
    virtual BOOL WaitLockRange(uint64_t offset, uint64_t length, int id, int timeout);
    virtual BOOL WaitLockRecord(uint64_t base, uint64_t index, uint64_t size, int id, int timeout);

    int GetFileHandle() const { return m_handle; }

private:
    BOOL LockShared(uint64_t offset, uint64_t length, int id);
    template <typename Attempt>
    BOOL WaitFor(int timeout, Attempt attempt);
    BOOL CurrentSize(uint64_t& size) const;

    std::vector<_OSPFileLockingEntry> m_entries;
    int m_handle = kNoHandle;
};

// Opens (or creates) a lock file and locks the whole of it under an id that
// is unique within the process.
class COSPFileLocker {
public:
    COSPFileLocker();
    ~COSPFileLocker();
    COSPFileLocker(const COSPFileLocker&) = delete;
    COSPFileLocker& operator=(const COSPFileLocker&) = delete;

    // With shared, other readers and writers may open the file too; without,
    // nobody else. When the lock fails the file stays open until Unlock.
    BOOL Lock(const char* path, BOOL shared);
    void Unlock();

    int GetLockId() const { return m_lockId; }
    BOOL IsLocked() const { return m_locking.IsLocked(m_lockId); }

private:
    COSPFileLocking m_locking;
    int m_handle = COSPFileLocking::kNoHandle;
    int m_lockId;
};
