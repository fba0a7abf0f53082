// Byte-range locks with the Win32 meaning (LockFile, LockFileEx, UnlockFile)
// over open-file-description locks, so they hold between processes and, on a
// network file system that forwards POSIX locks, between computers.
//
// The handle is a run-time file handle (platform/crt_file.h). As on Windows:
// - a lock is owned by the handle; a second handle of the same process
//   conflicts with it like another process would;
// - an exclusive range may not overlap any other lock, not even one of the
//   same handle; shared ranges may overlap other shared ranges;
// - UnlockFile releases exactly one range that was locked with the same
//   offset and length (ERROR_NOT_LOCKED otherwise);
// - a refused lock reports ERROR_LOCK_VIOLATION;
// - closing the handle releases its locks.
// Unlike Windows, an exclusive lock needs a handle open for writing and a
// shared one a handle open for reading (ERROR_ACCESS_DENIED otherwise).
// A range of length 0 is granted and conflicts with nothing. Ranges end below
// 0x7FFFFF0000000000 (the bytes above are the platform's own: markers of the
// handles' share modes and identities); a longer range is cut there, and one
// starting beyond it is refused with ERROR_INVALID_PARAMETER.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

constexpr DWORD LOCKFILE_FAIL_IMMEDIATELY = 0x00000001;
constexpr DWORD LOCKFILE_EXCLUSIVE_LOCK = 0x00000002;

// Exclusive, fail-immediately lock.
BOOL LockFile(int file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);
// Shared unless LOCKFILE_EXCLUSIVE_LOCK; waits until granted unless
// LOCKFILE_FAIL_IMMEDIATELY. A wait for a range held by the same handle would
// never end and fails with ERROR_LOCK_VIOLATION instead.
BOOL LockFileEx(int file, DWORD flags, uint64_t offset, uint64_t length);
BOOL UnlockFile(int file, DWORD offsetLow, DWORD offsetHigh, DWORD lengthLow, DWORD lengthHigh);

namespace qm::platform {

bool LockByteRange(int file, uint64_t offset, uint64_t length, bool exclusive, bool wait);
bool UnlockByteRange(int file, uint64_t offset, uint64_t length);

}  // namespace qm::platform
