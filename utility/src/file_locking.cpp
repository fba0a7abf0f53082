#include "utility/file_locking.h"

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/byte_range_lock.h"
#include "platform/crt_file.h"

namespace {

constexpr int kWaitForever = -1;
constexpr int kRetryIntervalMs = 1000;

std::atomic<int> g_nextLockerId{1};

}  // namespace

COSPFileLocking::~COSPFileLocking() { UnlockAll(); }

void COSPFileLocking::SetFileHandle(int handle) { m_handle = handle; }

void COSPFileLocking::ClearFileHandle() { m_handle = kNoHandle; }

int COSPFileLocking::GetLockCount() const { return static_cast<int>(m_entries.size()); }

int COSPFileLocking::GetLockId(int index) const
{
    if (index < 0 || index >= GetLockCount())
        return -1;
    return m_entries[static_cast<size_t>(index)].id;
}

void COSPFileLocking::UnlockAll()
{
    for (const _OSPFileLockingEntry& entry : m_entries) {
        if (m_handle != kNoHandle)
            qm::platform::UnlockByteRange(m_handle, entry.offset, entry.length);
    }
    m_entries.clear();
}

BOOL COSPFileLocking::Unlock(int id)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->id == id) {
            if (m_handle != kNoHandle)
                qm::platform::UnlockByteRange(m_handle, it->offset, it->length);
            m_entries.erase(it);
            return TRUE;
        }
    }
    return FALSE;
}

BOOL COSPFileLocking::IsLocked(int id) const
{
    for (const _OSPFileLockingEntry& entry : m_entries) {
        if (entry.id == id)
            return TRUE;
    }
    return FALSE;
}

BOOL COSPFileLocking::LockEntry(const _OSPFileLockingEntry& entry)
{
    if (m_handle == kNoHandle)
        return FALSE;
    if (!LockFileEx(m_handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, entry.offset, entry.length))
        return FALSE;
    m_entries.push_back(entry);
    return TRUE;
}

BOOL COSPFileLocking::CurrentSize(uint64_t& size) const
{
    struct stat st {};
    if (fstat(m_handle, &st) != 0)
        return FALSE;
    size = static_cast<uint64_t>(st.st_size);
    return TRUE;
}

BOOL COSPFileLocking::LockWholeFile(int id)
{
    uint64_t size = 0;
    if (m_handle == kNoHandle || !CurrentSize(size))
        return FALSE;
    return LockEntry({id, 0, size});
}

BOOL COSPFileLocking::LockShared(uint64_t offset, uint64_t length, int id)
{
    if (!LockFileEx(m_handle, LOCKFILE_FAIL_IMMEDIATELY, offset, length))
        return FALSE;
    m_entries.push_back({id, offset, length});
    return TRUE;
}

BOOL COSPFileLocking::LockWholeFileShared(int id)
{
    uint64_t size = 0;
    if (m_handle == kNoHandle || !CurrentSize(size))
        return FALSE;
    return LockShared(0, size, id);
}

BOOL COSPFileLocking::LockRange(uint64_t offset, uint64_t length, int id) { return LockEntry({id, offset, length}); }

BOOL COSPFileLocking::LockRecord(uint64_t base, uint64_t index, uint64_t size, int id)
{
    return LockRange(base + index * size, size, id);
}

template <typename Attempt>
BOOL COSPFileLocking::WaitFor(int timeout, Attempt attempt)
{
    if (timeout < 0 && timeout != kWaitForever)
        return FALSE;
    int remaining = timeout == 0 ? 1 : timeout;
    do {
        if (attempt())
            return TRUE;
        std::this_thread::sleep_for(std::chrono::milliseconds(kRetryIntervalMs));
        if (timeout != kWaitForever)
            remaining -= kRetryIntervalMs;
    } while (timeout == kWaitForever || remaining > 0);
    return FALSE;
}

BOOL COSPFileLocking::WaitLockWholeFile(int id, int timeout)
{
    return WaitFor(timeout, [&] { return LockWholeFile(id); });
}

BOOL COSPFileLocking::WaitLockRange(uint64_t offset, uint64_t length, int id, int timeout)
{
    return WaitFor(timeout, [&] { return LockRange(offset, length, id); });
}

BOOL COSPFileLocking::WaitLockRecord(uint64_t base, uint64_t index, uint64_t size, int id, int timeout)
{
    return WaitFor(timeout, [&] { return LockRecord(base, index, size, id); });
}

COSPFileLocker::COSPFileLocker() : m_lockId(g_nextLockerId.fetch_add(1)) {}

COSPFileLocker::~COSPFileLocker() { Unlock(); }

BOOL COSPFileLocker::Lock(const char* path, BOOL shared)
{
    Unlock();
    // The run-time handles have no write-through flag; the lock file carries
    // no data, only the locks.
    m_handle = _sopen(path, _O_RDWR | _O_CREAT | _O_BINARY, shared ? _SH_DENYNO : _SH_DENYRW);
    if (m_handle == -1) {
        m_handle = COSPFileLocking::kNoHandle;
        return FALSE;
    }
    m_locking.SetFileHandle(m_handle);
    return m_locking.LockWholeFile(m_lockId);
}

void COSPFileLocker::Unlock()
{
    if (m_handle == COSPFileLocking::kNoHandle)
        return;
    m_locking.UnlockAll();
    _close(m_handle);
    m_locking.ClearFileHandle();
    m_handle = COSPFileLocking::kNoHandle;
}
