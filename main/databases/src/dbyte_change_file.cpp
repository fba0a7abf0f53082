#include "databases/dbyte_change_file.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "platform/crt_file.h"
#include "platform/win_error.h"
#include "utility/translator.h"

namespace {

// The lock covers every byte the file can ever hold (one per record number
// of a 4 GiB database), so that it also excludes while the file is empty or
// growing: a range of the current length would be empty at first.
constexpr uint64_t kLockLength = 0x100000000ULL;
constexpr int kWaitForever = -1;

}  // namespace

CDbyteChangeFile::CDbyteChangeFile() : m_lockKey(static_cast<int>(static_cast<uint32_t>(std::time(nullptr)))) {}

CDbyteChangeFile::~CDbyteChangeFile() { Close(); }

BOOL CDbyteChangeFile::Open(const char* path)
{
    Close();
    m_file = _sopen(path, _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYNO);
    if (m_file == COSPFileLocking::kNoHandle) {
        OSPSetLastErrorFormatted(
            "Access could not be gained to the Dbyte database!  The Dbyte database could not be opened/created "
            "(OS error = %lu).\n\n%s",
            static_cast<unsigned long>(GetLastError()), path);
        return FALSE;
    }
    m_locks.SetFileHandle(m_file);
    m_hasCurrent = FALSE;
    m_hasPrevious = FALSE;
    m_current.clear();
    m_previous.clear();
    Reload();
    return TRUE;
}

void CDbyteChangeFile::Close()
{
    DeferFlushes(FALSE);
    m_locks.UnlockAll();
    m_locks.ClearFileHandle();
    if (m_file != COSPFileLocking::kNoHandle)
        _close(m_file);
    m_file = COSPFileLocking::kNoHandle;
    m_current.clear();
    m_previous.clear();
    m_hasCurrent = FALSE;
    m_hasPrevious = FALSE;
    m_readFailed = FALSE;
}

BOOL CDbyteChangeFile::LockFile(int timeout)
{
    if (m_locks.LockRange(0, kLockLength, m_lockKey) || m_locks.WaitLockRange(0, kLockLength, m_lockKey, timeout))
        return TRUE;
    OSPLastError = OSPTranslate(
        "Unable to gain access to the Dbyte database. The database is currently locked by another computer.");
    return FALSE;
}

void CDbyteChangeFile::UnlockFile() { m_locks.Unlock(m_lockKey); }

BOOL CDbyteChangeFile::ReadWhole(std::vector<BYTE>& bytes)
{
    // The size alone (SizeOfOpenFile): a look at this file's times would
    // make the database file's next flush write its inode too.
    const int64_t size = qm::platform::SizeOfOpenFile(m_file);
    if (size < 0 || static_cast<uint64_t>(size) > kLockLength)
        return FALSE;
    bytes.assign(static_cast<size_t>(size), 0);
    if (bytes.empty())
        return TRUE;
    if (_lseeki64(m_file, 0, SEEK_SET) != 0)
        return FALSE;
    size_t done = 0;
    while (done < bytes.size()) {
        const size_t chunk = std::min<size_t>(bytes.size() - done, 1U << 30);
        const int got = _read(m_file, bytes.data() + done, static_cast<unsigned int>(chunk));
        if (got <= 0)
            return FALSE;
        done += static_cast<size_t>(got);
    }
    return TRUE;
}

BOOL CDbyteChangeFile::Reload()
{
    if (!IsOpen())
        return FALSE;
    if (!LockFile(m_lockTimeout))
        return FALSE;
    std::vector<BYTE> fresh;
    const BOOL read = ReadWhole(fresh);
    UnlockFile();
    if (!read) {
        m_readFailed = TRUE;
        return FALSE;
    }
    m_readFailed = FALSE;
    m_previous.swap(m_current);
    m_hasPrevious = m_hasCurrent;
    m_current.swap(fresh);
    m_hasCurrent = TRUE;
    return TRUE;
}

void CDbyteChangeFile::KeepOwnSteps(uint64_t from, const std::vector<BYTE>& before, const std::vector<BYTE>& stepped,
                                    uint64_t oldLength)
{
    if (!m_hasCurrent)
        return;
    const uint64_t end = from + stepped.size();
    for (uint64_t at = from; at < std::min(end, oldLength) && at < m_current.size(); ++at) {
        const size_t i = static_cast<size_t>(at - from);
        if (m_current[static_cast<size_t>(at)] == before[i])
            m_current[static_cast<size_t>(at)] = stepped[i];
    }
    if (end > oldLength && m_current.size() == oldLength && oldLength >= from)
        m_current.insert(m_current.end(), stepped.begin() + static_cast<ptrdiff_t>(oldLength - from), stepped.end());
}

BOOL CDbyteChangeFile::Step(uint32_t recordNumber, BOOL keptBySelf)
{
    if (!IsOpen())
        return FALSE;
    if (!LockFile(kWaitForever))
        return FALSE;
    BOOL ok = FALSE;
    const int64_t size = qm::platform::SizeOfOpenFile(m_file);
    if (size >= 0) {
        const uint64_t length = static_cast<uint64_t>(size);
        if (recordNumber >= length) {
            // The bytes between the old end and n start at 1: a record that
            // appears there must read as changed to every other process.
            // Written a block at a time, so a far record number needs no
            // buffer of its own size.
            constexpr uint64_t kBlock = 1 << 20;
            std::vector<BYTE> ones(static_cast<size_t>(std::min<uint64_t>(kBlock, recordNumber - length + 1)), 1);
            ok = _lseeki64(m_file, static_cast<int64_t>(length), SEEK_SET) == static_cast<int64_t>(length);
            for (uint64_t at = length; ok && at <= recordNumber;) {
                const uint64_t count = std::min<uint64_t>(ones.size(), uint64_t{recordNumber} + 1 - at);
                if (at + count == uint64_t{recordNumber} + 1)
                    ones[count - 1] = 2;  // byte n itself, stepped once
                ok = _write(m_file, ones.data(), static_cast<unsigned int>(count)) == static_cast<int>(count);
                at += count;
            }
            // The copy grows only while it reached the old end: a byte in
            // between that another process had added must stay reported.
            if (ok && keptBySelf && m_hasCurrent && m_current.size() == length) {
                m_current.resize(static_cast<size_t>(recordNumber) + 1, 1);
                m_current.back() = 2;
            }
        } else {
            BYTE value = 0;
            if (pread(m_file, &value, 1, static_cast<off_t>(recordNumber)) == 1) {
                const BYTE before = value;
                value = static_cast<BYTE>(value + 1);
                ok = pwrite(m_file, &value, 1, static_cast<off_t>(recordNumber)) == 1;
                if (ok && keptBySelf)
                    KeepOwnSteps(recordNumber, {before}, {value}, length);
            }
        }
        // The bytes are read by running processes only (a process that opens
        // the database loads it whole), which see them at once: they reach
        // the disk at the end of a deferral or when the file closes, and a
        // change costs the database file's flush alone.
        if (ok)
            m_flushPending = TRUE;
    }
    UnlockFile();
    return ok;
}

BOOL CDbyteChangeFile::StepRun(uint32_t first, uint32_t count, BOOL keptBySelf)
{
    if (count == 0)
        return TRUE;
    if (count == 1 || uint64_t{first} + count > 0xFFFFFFFFULL)
        return Step(first, keptBySelf);
    if (!IsOpen())
        return FALSE;
    if (!LockFile(kWaitForever))
        return FALSE;
    BOOL ok = FALSE;
    const int64_t size = qm::platform::SizeOfOpenFile(m_file);
    if (size >= 0) {
        // As Step one byte after the other: a byte of the run that already
        // exists moves by one, a new one ends at 2 (1, then its own step),
        // and the bytes between the old end and the run start at 1.
        const uint64_t length = static_cast<uint64_t>(size);
        const uint64_t end = uint64_t{first} + count;
        const uint64_t from = std::min<uint64_t>(first, length);
        std::vector<BYTE> bytes(static_cast<size_t>(end - from), 1);
        const uint64_t existing = length > from ? std::min(length, end) - from : 0;
        ok = existing == 0 ||
             pread(m_file, bytes.data(), static_cast<size_t>(existing), static_cast<off_t>(from)) ==
                 static_cast<ssize_t>(existing);
        std::vector<BYTE> before;
        if (keptBySelf)
            before = bytes;
        for (uint64_t at = first; ok && at < end; ++at) {
            BYTE& value = bytes[static_cast<size_t>(at - from)];
            value = static_cast<BYTE>(value + 1);
        }
        ok = ok && pwrite(m_file, bytes.data(), bytes.size(), static_cast<off_t>(from)) ==
                       static_cast<ssize_t>(bytes.size());
        if (ok)
            m_flushPending = TRUE;
        if (ok && keptBySelf)
            KeepOwnSteps(from, before, bytes, length);
    }
    UnlockFile();
    return ok;
}

void CDbyteChangeFile::DeferFlushes(BOOL defer)
{
    if (!defer && m_flushPending) {
        m_flushPending = FALSE;
        if (IsOpen())
            _commit(m_file);
    }
}

BOOL CDbyteChangeFile::ReportsChange(uint32_t recordNumber) const
{
    if (!IsOpen() || !m_hasCurrent || !m_hasPrevious)
        return TRUE;
    if (recordNumber >= m_current.size())
        return FALSE;
    if (recordNumber < m_previous.size())
        return m_previous[recordNumber] != m_current[recordNumber];
    return m_current[recordNumber] != 0;
}
