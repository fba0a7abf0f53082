// Low-level file handles with the Windows run-time library's names and meaning:
// share modes honoured among our own processes and threads, binary and text
// mode (LF written as CR LF, CR LF read back as LF).
//
// Failures return -1 with errno set and the thread's last error (GetLastError)
// set to the Win32 number Windows would report; a share conflict is EACCES with
// ERROR_SHARING_VIOLATION.
#pragma once

#include <sys/uio.h>

#include <cstdint>

#include "platform/win_types.h"

// Open flags (same values as the Windows run-time library).
constexpr int _O_RDONLY = 0x0000;
constexpr int _O_WRONLY = 0x0001;
constexpr int _O_RDWR = 0x0002;
constexpr int _O_APPEND = 0x0008;
constexpr int _O_CREAT = 0x0100;
constexpr int _O_TRUNC = 0x0200;
constexpr int _O_EXCL = 0x0400;
constexpr int _O_TEXT = 0x4000;
constexpr int _O_BINARY = 0x8000;

// Share modes: what other opens of the same file are allowed to do.
constexpr int _SH_DENYRW = 0x10;
constexpr int _SH_DENYWR = 0x20;
constexpr int _SH_DENYRD = 0x30;
constexpr int _SH_DENYNO = 0x40;

// Permission of a created file.
constexpr int _S_IREAD = 0x0100;
constexpr int _S_IWRITE = 0x0080;

// Opens a file; returns the handle or -1. Without _O_BINARY or _O_TEXT the file
// opens in text mode, as with the run-time library's default mode. Truncation
// happens only after the share check has passed, so a refused open never
// changes the file.
int _sopen(const char* path, int openFlags, int shareFlag, int permission = _S_IREAD | _S_IWRITE);

// Reads up to count bytes; returns the bytes delivered, 0 at the end, -1 on error.
int _read(int handle, void* buffer, unsigned int count);

// Writes count bytes; returns the caller's bytes written (in text mode a line
// feed counts once although two bytes reach the file), -1 on error.
int _write(int handle, const void* buffer, unsigned int count);

// Moves the file position (SEEK_SET, SEEK_CUR, SEEK_END); returns the new position.
// _lseek fails with EINVAL when the result does not fit 32 bits.
LONG _lseek(int handle, LONG offset, int origin);
int64_t _lseeki64(int handle, int64_t offset, int origin);

// The current position, -1 on error.
LONG _tell(int handle);

// 1 at the end of the file, 0 before it, -1 on error.
int _eof(int handle);

// Closes the handle and releases its share reservation; 0 or -1.
int _close(int handle);

// Writes the file's data through to the disk; 0 or -1.
int _commit(int handle);

// Sets the file size (zero-extending when it grows); 0 or -1.
int _chsize(int handle, LONG size);

namespace qm::platform {

// Tells this open of the handle apart from every other open of the process,
// also from a later one that is given the same handle number; 0 when the
// number names no handle opened here. The byte-range locks key what a handle
// holds by it, so a closed and reused number starts clean without asking the
// kernel (see byte_range_lock.cpp).
uint64_t HandleOpenSerial(int handle);

// As _commit, but only the data and what reading it back needs (the file's
// size) reach the disk, not its times: a file written in place, as a record
// file is, then costs one write to the disk per flush instead of two.
int CommitFileData(int handle);

// The size of the open file behind the handle, or -1. Only the size is
// asked for, never the times: where a file system stamps changes finely once
// their times were looked at (Linux 6.13 on), such a look makes the next
// change take a finely grained time, which moves the times of the next
// change of every file on; and ext4 without a journal writes a file's inode
// at each flush after its times moved, a second write to the disk for each
// record a database flushes.
int64_t SizeOfOpenFile(int handle);

// Writes the pieces one after the other from the offset of a binary handle
// and returns once they are on the disk together with what reading them back
// needs (the file's size, the blocks a hole got), as CommitFileData would
// leave them, but without the file's other unflushed changes: a record
// written in place then costs the flush of its own pages, not of every page
// another write dirtied meanwhile. The handle's position does not move. 0,
// or -1 when any byte could not be written or flushed.
int WriteFileDataThrough(int handle, uint64_t offset, const struct iovec* pieces, int count);

}  // namespace qm::platform
