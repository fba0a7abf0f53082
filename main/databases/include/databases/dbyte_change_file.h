// The change file beside a database file: one byte per record number, stepped
// on every change of that record, so that a process keeping the database in
// memory reloads only the records whose byte moved since its last look.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx.h"
#include "utility/file_locking.h"

class CDbyteChangeFile {
public:
    static constexpr int kDefaultLockTimeout = 3000;

    CDbyteChangeFile();
    ~CDbyteChangeFile();
    CDbyteChangeFile(const CDbyteChangeFile&) = delete;
    CDbyteChangeFile& operator=(const CDbyteChangeFile&) = delete;

    // Opens or creates the file and loads its current copy; on failure the
    // message is in OSPLastError.
    BOOL Open(const char* path);
    void Close();
    BOOL IsOpen() const { return m_file != COSPFileLocking::kNoHandle; }

    // Adds 1 (modulo 256) to byte n; bytes added to reach n start at 1. Waits
    // for the lock without limit: no holder of the lock waits for another one.
    // Every other process sees the step at once; it reaches the disk when
    // flushes are no longer deferred (DeferFlushes(FALSE)) or the file closes,
    // since only running processes read it.
    //
    // `keptBySelf`: the caller's memory copy already holds what it wrote to
    // the record, so the step goes into the current copy too, and the next
    // reload does not report it. Only where the byte was still what the copy
    // held (no other process stepped it since the last look) and, for bytes
    // added at the end, where the copy reached the file's old end: a step of
    // another process's stays reported.
    BOOL Step(uint32_t recordNumber, BOOL keptBySelf = FALSE);
    // Step for each of `count` bytes from `first` on, under one lock and in
    // one write.
    BOOL StepRun(uint32_t first, uint32_t count, BOOL keptBySelf = FALSE);

    // The current copy becomes the previous one and the file is read anew.
    // When the file cannot be locked or read both copies stay as they were,
    // so no step is lost: the next reload compares against the same copy.
    BOOL Reload();

    // Whether byte i moved between the previous and the current copy.
    BOOL ReportsChange(uint32_t recordNumber) const;
    uint32_t GetLength() const { return static_cast<uint32_t>(m_current.size()); }
    const std::vector<BYTE>& GetCurrentCopy() const { return m_current; }
    BOOL HasReadFailed() const { return m_readFailed; }
    void SetLockTimeout(int milliseconds) { m_lockTimeout = milliseconds; }
    // FALSE flushes the steps written since the last flush.
    void DeferFlushes(BOOL defer);

private:
    BOOL LockFile(int timeout);
    void UnlockFile();
    BOOL ReadWhole(std::vector<BYTE>& bytes);
    // The current copy takes bytes [from, from + stepped.size()) as this
    // process stepped them, `before` holding what the file held before
    // (bytes at or past `oldLength`, the file's length then, were new).
    void KeepOwnSteps(uint64_t from, const std::vector<BYTE>& before, const std::vector<BYTE>& stepped,
                      uint64_t oldLength);

    int m_file = COSPFileLocking::kNoHandle;
    COSPFileLocking m_locks;
    BOOL m_readFailed = FALSE;
    int m_lockTimeout = kDefaultLockTimeout;
    int m_lockKey;
    std::vector<BYTE> m_current;
    BOOL m_hasCurrent = FALSE;
    std::vector<BYTE> m_previous;
    BOOL m_hasPrevious = FALSE;
    BOOL m_flushPending = FALSE;
};
