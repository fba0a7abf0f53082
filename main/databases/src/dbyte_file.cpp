#include "databases/dbyte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <new>
#include <thread>

#include "platform/byte_range_lock.h"
#include "platform/crt_file.h"
#include "platform/file_system.h"
#include "platform/win_error.h"
#include "utility/crc32.h"
#include "utility/folders.h"
#include "utility/paths_status.h"
#include "utility/translator.h"

namespace {

constexpr int kWaitStepMs = 1000;
// How often an open follows a file that was replaced while it waited.
constexpr int kReplacedFileRetries = 10;
// Sequential scans of the file read this many bytes at a time.
constexpr uint64_t kScanChunkBytes = 256 * 1024;
// An add into a hole of a pre-allocated block writes zeros over about this
// much of the hole after its slot, in the same write (see LockHoleAfter).
constexpr uint64_t kZeroFillBytes = 256 * 1024;
// Repeated in one gathered write as often as a fill needs; only ever read.
constexpr size_t kZeroPieceBytes = 64 * 1024;
BYTE g_zeroPiece[kZeroPieceBytes];
// Held over the filled bytes while they are written; a negative key, as
// record numbers never are.
constexpr int kZeroFillLockKey = -0x5A45524F;

const char kNotOpened[] = "The database is not opened!";
const char kInvalidRecord[] = "Invalid record number specified";
const char kLocked[] =
    "Unable to gain access to the database. The database is currently locked by another computer. Please try the "
    "operation again at a later time.";
const char kUnsupportedVersionRead[] =
    "Access could not be gained to the database!  An unsupported database version was detected.";
const char kNotDatabase[] = "Access could not be gained to the database!  The specified file was not a valid database file.";
const char kUnsupportedVersion[] =
    "Access could not be gained to the database!  An unsupported version of the database was detected.";
const char kCannotOpen[] =
    "Access could not be gained to the database!  The database could not be opened/created (OS error = %lu).\n\n%s";
const char kCannotAdd[] =
    "Unable to add the record to the database! Please be sure that there is enough drive space and then try the "
    "operation again.";
const char kHeaderCutShort[] =
    "Access could not be gained to the database!  The database file is damaged: its header is cut short.";
const char kBeingUpdated[] = "The database is already being updated by another computer.";
const char kCannotRename[] =
    "The database could not be updated for the temporary conversion file could not be renamed to the existing "
    "database file.";

void SetError(const char* text) { OSPLastError = OSPTranslate(text); }

BOOL SeekTo(int file, uint64_t offset)
{
    return _lseeki64(file, static_cast<int64_t>(offset), SEEK_SET) == static_cast<int64_t>(offset);
}

// Reads until count bytes arrived or the file ended; the bytes read.
uint64_t DbyteFileReadFully(int file, BYTE* destination, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        const uint64_t chunk = std::min<uint64_t>(count - done, 1U << 30);
        const int got = _read(file, destination + done, static_cast<unsigned int>(chunk));
        if (got <= 0)
            break;
        done += static_cast<uint64_t>(got);
    }
    return done;
}

// Reads at an offset without moving the handle's position; the bytes read.
uint64_t ReadAt(int file, uint64_t offset, BYTE* destination, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(count - done, 1U << 30));
        const ssize_t got = pread(file, destination + done, chunk, static_cast<off_t>(offset + done));
        if (got <= 0)
            break;
        done += static_cast<uint64_t>(got);
    }
    return done;
}

BOOL WriteAt(int file, uint64_t offset, const BYTE* source, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(count - done, 1U << 30));
        const ssize_t put = pwrite(file, source + done, chunk, static_cast<off_t>(offset + done));
        if (put <= 0)
            return FALSE;
        done += static_cast<uint64_t>(put);
    }
    return TRUE;
}

BOOL WriteFully(int file, const BYTE* source, uint64_t count)
{
    uint64_t done = 0;
    while (done < count) {
        const uint64_t chunk = std::min<uint64_t>(count - done, 1U << 30);
        const int put = _write(file, source + done, static_cast<unsigned int>(chunk));
        if (put <= 0)
            return FALSE;
        done += static_cast<uint64_t>(put);
    }
    return TRUE;
}

BOOL SameFile(int file, const char* path)
{
    struct stat opened {};
    struct stat named {};
    if (fstat(file, &opened) != 0 || stat(path, &named) != 0)
        return FALSE;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

CString ChangeFilePath(const char* path) { return CString(path) + CDbyteFile::kChangeFileSuffix; }

}  // namespace

CDbyteFile::CDbyteFile() = default;

CDbyteFile::~CDbyteFile() { Close(); }

BOOL CDbyteFile::Open(const char* path, uint32_t recordSize, int accessMode)
{
    return OpenWithMarker(path, recordSize, accessMode, MarkerLock::shared);
}

BOOL CDbyteFile::OpenWithMarker(const char* path, uint32_t recordSize, int accessMode, MarkerLock marker)
{
    Close();
    if (path == nullptr || *path == '\0' || uint64_t{recordSize} + 4 > kSlotAreaEnd - kHeaderSize) {
        OSPSetLastErrorFormatted(kCannotOpen, static_cast<unsigned long>(ERROR_INVALID_PARAMETER),
                                 path ? path : "");
        return FALSE;
    }
    m_path = path;
    m_recordSize = recordSize;
    m_slotSize = recordSize + 4;
    m_accessMode = accessMode;

    const BOOL exists = OSPFileExists(path);
    if (exists && OSPIsReadOnly(path))
        OSPClearReadOnly(path);

    if (!OpenDatabaseFile(path, marker)) {
        Close();
        return FALSE;
    }

    if (FileSize() < kHeaderSize && !WriteFreshHeader()) {
        Close();
        return FALSE;
    }

    tagDbyteFileHeader header{};
    if (!SeekTo(m_file, 0) || DbyteFileReadFully(m_file, reinterpret_cast<BYTE*>(&header), sizeof(header)) != sizeof(header)) {
        SetError(kUnsupportedVersionRead);
        Close();
        return FALSE;
    }
    if (header.magic != kMagic) {
        SetError(kNotDatabase);
        Close();
        return FALSE;
    }
    if (header.version > kVersion) {
        SetError(kUnsupportedVersion);
        Close();
        return FALSE;
    }

    m_changeFile.SetLockTimeout(m_lockTimeout);
    if (!m_changeFile.Open(ChangeFilePath(path))) {
        Close();
        return FALSE;
    }
    m_cache.Clear();
    m_cache.Attach(this);
    return TRUE;
}

BOOL CDbyteFile::WriteFreshHeader()
{
    // Under the header lock: another workstation creating the same file at
    // this moment may already have written its header and its first records.
    if (!LockWithTimeout(12, 4, kHeaderLockKey))
        return FALSE;
    BOOL ok = TRUE;
    const uint64_t size = FileSize();
    if (size == 0) {
        // A change file left by an earlier database of this name would tell
        // nothing true of this one. It goes here, under the header lock and
        // before the header is written, by the one workstation that writes
        // it: nobody opens the change file of a database without a header,
        // so none holds this one yet. Removed whenever an open found no
        // database file, it could be the one another workstation had just
        // created and opened meanwhile; the two then read each other's
        // changes from different files, that is never, and each added again
        // every patient the other had added.
        OSPDeleteFile(ChangeFilePath(m_path));
        const tagDbyteFileHeader fresh{kMagic, kVersion, m_recordSize, 0};
        ok = SeekTo(m_file, 0) && WriteFully(m_file, reinterpret_cast<const BYTE*>(&fresh), sizeof(fresh)) &&
             _commit(m_file) == 0;
        if (!ok)
            SetError(kUnsupportedVersionRead);
    } else if (size < kHeaderSize) {
        // Something was there and was cut short: a damaged database, which a
        // fresh header would replace by an empty one.
        SetError(kHeaderCutShort);
        ok = FALSE;
    }
    m_locks.Unlock(kHeaderLockKey);
    return ok;
}

BOOL CDbyteFile::OpenDatabaseFile(const char* path, MarkerLock marker)
{
    for (int attempt = 0; attempt <= kReplacedFileRetries; ++attempt) {
        m_file = _sopen(path, _O_RDWR | _O_CREAT | _O_BINARY, _SH_DENYNO);
        if (m_file == COSPFileLocking::kNoHandle) {
            OSPSetLastErrorFormatted(kCannotOpen, static_cast<unsigned long>(GetLastError()), path);
            return FALSE;
        }
        m_locks.SetFileHandle(m_file);
        if (!TakeOpenMarker(marker))
            return FALSE;
        // A conversion may have replaced the file while this open waited for
        // the marker: the handle then names the old, unlinked file.
        if (SameFile(m_file, path))
            return TRUE;
        qm::platform::UnlockByteRange(m_file, kOpenMarkerOffset, 1);
        m_markerHeld = FALSE;
        m_locks.ClearFileHandle();
        _close(m_file);
        m_file = COSPFileLocking::kNoHandle;
    }
    SetError(kLocked);
    return FALSE;
}

BOOL CDbyteFile::TakeOpenMarker(MarkerLock marker)
{
    if (marker == MarkerLock::exclusive) {
        m_markerHeld = qm::platform::LockByteRange(m_file, kOpenMarkerOffset, 1, true, false);
        if (!m_markerHeld)
            SetError(kBeingUpdated);
        return m_markerHeld;
    }
    int remaining = m_lockTimeout;
    for (;;) {
        if (qm::platform::LockByteRange(m_file, kOpenMarkerOffset, 1, false, false)) {
            m_markerHeld = TRUE;
            return TRUE;
        }
        if (m_lockTimeout >= 0 && remaining <= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs));
        if (m_lockTimeout >= 0)
            remaining -= kWaitStepMs;
    }
    SetError(kLocked);
    return FALSE;
}

void CDbyteFile::Close()
{
    DeferFlushes(FALSE);
    m_locks.UnlockAll();
    m_locks.ClearFileHandle();
    if (m_file != COSPFileLocking::kNoHandle) {
        if (m_markerHeld)
            qm::platform::UnlockByteRange(m_file, kOpenMarkerOffset, 1);
        _close(m_file);
    }
    m_markerHeld = FALSE;
    m_file = COSPFileLocking::kNoHandle;
    m_changeFile.Close();
    m_cache.Clear();
    m_cache.Detach();
    m_freeCandidates.clear();
    m_staleSlots.clear();
    m_slotBuffer.clear();
    m_slotBuffer.shrink_to_fit();
    m_scanBuffer.clear();
    m_scanBuffer.shrink_to_fit();
    m_scanSlots = 0;
    m_path.Empty();
    m_recordSize = 0;
    m_slotSize = 0;
    m_lastSeenCounter = kUnknownCounter;
    m_cacheCounter = kUnknownCounter;
}

void CDbyteFile::SetPreallocation(BOOL enable, uint32_t slotsPerBlock)
{
    m_preallocate = enable;
    m_blockSlots = slotsPerBlock == 0 ? kDefaultBlockSlots : slotsPerBlock;
}

void CDbyteFile::SetLockTimeout(int milliseconds)
{
    m_lockTimeout = milliseconds;
    m_changeFile.SetLockTimeout(milliseconds);
}

BOOL CDbyteFile::IsValidRecordNumber(LONG recordNumber) const
{
    return recordNumber >= 0 && kHeaderSize + (uint64_t(recordNumber) + 1) * m_slotSize <= kSlotAreaEnd;
}

uint64_t CDbyteFile::SlotOffset(LONG recordNumber) const
{
    return kHeaderSize + uint64_t(recordNumber) * m_slotSize;
}

BOOL CDbyteFile::AllocateSlotBuffer()
{
    if (m_slotBuffer.size() == m_slotSize)
        return TRUE;
    try {
        m_slotBuffer.assign(m_slotSize, 0);
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetError(kUnsupportedVersionRead);
        return FALSE;
    }
}

uint64_t CDbyteFile::FileSize() const
{
    // The size alone (SizeOfOpenFile): the flush of each slot would else
    // write the file's inode too on some systems.
    const int64_t size = m_file == COSPFileLocking::kNoHandle ? -1 : qm::platform::SizeOfOpenFile(m_file);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

BOOL CDbyteFile::LockWithTimeout(uint64_t offset, uint64_t length, int key)
{
    if (m_locks.LockRange(offset, length, key) || m_locks.WaitLockRange(offset, length, key, m_lockTimeout))
        return TRUE;
    SetError(kLocked);
    return FALSE;
}

BOOL CDbyteFile::LockFindOrAdd()
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return FALSE;
    }
    // Held only for one lookup and one add, so it is tried often rather
    // than once a second as the long-held locks are.
    constexpr int kStepMs = 5;
    int remaining = m_lockTimeout;
    for (;;) {
        if (m_locks.LockRange(kFindOrAddLockOffset, 1, kFindOrAddLockKey))
            return TRUE;
        if (m_lockTimeout >= 0 && remaining <= 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepMs));
        if (m_lockTimeout >= 0)
            remaining -= kStepMs;
    }
    SetError(kLocked);
    return FALSE;
}

void CDbyteFile::UnlockFindOrAdd()
{
    m_locks.Unlock(kFindOrAddLockKey);
}

BOOL CDbyteFile::IsSlotEmpty(const BYTE* slot) const
{
    uint32_t flags = 0;
    std::memcpy(&flags, slot, sizeof(flags));
    // A deleted slot is wiped before its flag is set: one whose flag word
    // or record holds anything more was damaged, and it is kept out of the
    // free slots so that no add writes over what is left of its record.
    if (flags & kSlotFlagEmpty)
        return flags == kSlotFlagEmpty && (m_slotSize <= 4 || (slot[4] == 0 && std::memcmp(slot + 4, slot + 5, m_slotSize - 5) == 0));
    // All zero: the first byte is zero and every byte equals the next one.
    // A refresh of a grown file tests thousands of pre-allocated slots, so
    // this is compared a word at a time rather than byte by byte.
    return m_slotSize == 0 || (slot[0] == 0 && std::memcmp(slot, slot + 1, m_slotSize - 1) == 0);
}

uint32_t CDbyteFile::CheckedFlags(const BYTE* record, uint32_t recordSize)
{
    if (recordSize == 0 || (record[0] == 0 && std::memcmp(record, record + 1, recordSize - 1) == 0))
        return 0;
    return (OSPCrc32(record, recordSize) << 8) | kSlotCheckMarker;
}

BOOL CDbyteFile::IsSlotSound(const BYTE* slot, uint32_t slotSize)
{
    if (slotSize < 4)
        return FALSE;
    uint32_t flags = 0;
    std::memcpy(&flags, slot, sizeof(flags));
    const BYTE* record = slot + 4;
    const uint32_t recordSize = slotSize - 4;
    const BOOL zeros = recordSize == 0 || (record[0] == 0 && std::memcmp(record, record + 1, recordSize - 1) == 0);
    if (flags == 0 || flags == kSlotFlagEnciphered)
        return TRUE;
    if (flags == kSlotFlagEmpty)
        return zeros;
    if ((flags & 0xFFu) == kSlotCheckMarker)
        return !zeros && CheckedFlags(record, recordSize) == flags;
    return FALSE;
}

uint32_t CDbyteFile::FindDamagedSlots(std::vector<LONG>& damaged)
{
    if (!IsOpen() || m_slotSize == 0)
        return 0;
    const uint32_t count = GetSlotCount();
    const uint64_t slotsPerChunk = std::max<uint64_t>(1, kScanChunkBytes / m_slotSize);
    std::vector<BYTE> chunk;
    try {
        chunk.resize(static_cast<size_t>(slotsPerChunk * m_slotSize));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    uint32_t slotsRead = 0;
    for (uint64_t first = 0; first < count; first += slotsPerChunk) {
        // A hole (a pre-allocated block not written yet) holds empty wanted only.
        const LONG withData = FirstSlotWithData(static_cast<LONG>(first));
        if (static_cast<uint64_t>(withData) >= first + slotsPerChunk) {
            slotsRead += static_cast<uint32_t>(std::min<uint64_t>(slotsPerChunk, count - first));
            continue;
        }
        const uint64_t wanted = std::min<uint64_t>(slotsPerChunk, count - first);
        const uint64_t got = ReadAt(m_file, SlotOffset(static_cast<LONG>(first)), chunk.data(), wanted * m_slotSize) / m_slotSize;
        for (uint64_t i = 0; i < got; ++i)
            if (!IsSlotSound(chunk.data() + i * m_slotSize, m_slotSize))
                damaged.push_back(static_cast<LONG>(first + i));
        slotsRead += static_cast<uint32_t>(got);
        if (got < wanted)
            break;
    }
    return slotsRead;
}

BOOL CDbyteFile::ExtendToSlotCount(uint64_t slotCount)
{
    if (!IsOpen() || slotCount == 0 || slotCount > 0x7FFFFFFF || !IsValidRecordNumber(static_cast<LONG>(slotCount - 1)))
        return FALSE;
    const LONG last = static_cast<LONG>(slotCount - 1);
    if (!AllocateSlotBuffer() || !LockWithTimeout(SlotOffset(last), m_slotSize, last))
        return FALSE;
    BOOL ok = TRUE;
    // Another workstation may have written there meanwhile: nothing of its
    // is ever written over.
    if (FileSize() <= SlotOffset(last)) {
        FillSlotBuffer(nullptr, 0);
        BOOL onDisk = FALSE;
        ok = WriteSlot(last, m_slotBuffer.data(), onDisk) && Commit(onDisk);
    }
    m_locks.Unlock(last);
    return ok;
}

void CDbyteFile::FillSlotBuffer(const void* record, uint32_t flags)
{
    std::fill(m_slotBuffer.begin(), m_slotBuffer.end(), 0);
    if (record != nullptr && m_recordSize > 0) {
        std::memcpy(m_slotBuffer.data() + 4, record, m_recordSize);
        if (flags == 0)
            flags = CheckedFlags(m_slotBuffer.data() + 4, m_recordSize);
    }
    std::memcpy(m_slotBuffer.data(), &flags, sizeof(flags));
}

BOOL CDbyteFile::ReadSlotFromFile(LONG recordNumber, BOOL locked, BYTE* slot, BOOL* reachedEnd)
{
    if (reachedEnd)
        *reachedEnd = FALSE;
    if (locked && !LockWithTimeout(SlotOffset(recordNumber), m_slotSize, recordNumber))
        return FALSE;
    BOOL whole = FALSE;
    {
        const uint64_t got = ReadAt(m_file, SlotOffset(recordNumber), slot, m_slotSize);
        whole = got == m_slotSize;
        if (!whole && reachedEnd)
            *reachedEnd = SlotOffset(recordNumber) + got >= FileSize();
    }
    if (locked)
        m_locks.Unlock(recordNumber);
    return whole;
}

// One flush per change, made by the slot's own write where it could be
// (WriteSlot), else here once the change counter has moved too: the counter
// and the change file only tell the processes that are running which slots
// to read again (every process that opens the file afterwards reads it
// whole), so a crash that keeps the slot and loses either of them leaves
// nothing wrong behind, and the slot is on the disk before the change is
// reported done.
BOOL CDbyteFile::Commit(BOOL slotOnDisk)
{
    if (slotOnDisk)
        return TRUE;
    if (m_deferFlushes || m_carryFlushes) {
        m_flushPending = TRUE;
        ++m_pendingChanges;
        return TRUE;
    }
    // The slot's bytes (and the file's size when it grew), not the file's
    // times, which no reader of the database looks at.
    if (qm::platform::CommitFileData(m_file) != 0)
        return FALSE;
    m_flushPending = FALSE;
    return TRUE;
}

namespace {

// Whether the ext4 file system on the device keeps a journal: its journal
// thread lists the device under /proc/fs/jbd2 ("<name>-8"). Without one a
// flush writes the flushed file's own metadata alone.
BOOL Ext4KeepsJournal(dev_t device)
{
    char link[64];
    std::snprintf(link, sizeof link, "/sys/dev/block/%u:%u", major(device), minor(device));
    char target[PATH_MAX];
    const ssize_t length = readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return FALSE;
    target[length] = '\0';
    const char* slash = std::strrchr(target, '/');
    const std::string journal = std::string("/proc/fs/jbd2/") + (slash ? slash + 1 : target) + "-8";
    return access(journal.c_str(), F_OK) == 0;
}

// The device of the open file, asked for without its times (see
// SizeOfOpenFile for why a look at them costs the next flushes).
BOOL DeviceOfOpenFile(int file, dev_t& device)
{
    struct statx own {};
    if (statx(file, "", AT_EMPTY_PATH, STATX_INO, &own) != 0)
        return FALSE;
    device = makedev(own.stx_dev_major, own.stx_dev_minor);
    return TRUE;
}

}  // namespace

BOOL CDbyteFile::CanCarryFlushes() const
{
    constexpr long kExt4 = 0xEF53;
    constexpr long kXfs = 0x58465342;
    constexpr long kTmpfs = 0x01021994;
    struct statfs info {};
    dev_t device = 0;
    if (!IsOpen() || fstatfs(m_file, &info) != 0 || !DeviceOfOpenFile(m_file, device))
        return FALSE;
    if (m_carryDevice != device) {
        const long type = static_cast<long>(info.f_type);
        m_carryDevice = device;
        m_carryKnown = type == kXfs || type == kTmpfs || (type == kExt4 && Ext4KeepsJournal(device));
    }
    return m_carryKnown;
}

BOOL CDbyteFile::SharesFileSystemWith(const char* path) const
{
    dev_t own = 0;
    struct stat other {};
    return IsOpen() && path != nullptr && DeviceOfOpenFile(m_file, own) && stat(path, &other) == 0 &&
           own == other.st_dev;
}

BOOL CDbyteFile::WriteBackPending()
{
    if (!m_flushPending || !IsOpen())
        return FALSE;
    const uint64_t changes = m_pendingChanges;
    if (sync_file_range(m_file, 0, 0,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0)
        return FALSE;
    m_writtenBackChanges = changes;
    return TRUE;
}

BOOL CDbyteFile::FlushPending()
{
    if (!m_flushPending)
        return TRUE;
    if (!IsOpen() || _commit(m_file) != 0)
        return FALSE;
    m_flushPending = FALSE;
    return TRUE;
}

void CDbyteFile::DeferFlushes(BOOL defer)
{
    m_deferFlushes = defer;
    m_changeFile.DeferFlushes(defer);
    if (!defer && m_flushPending) {
        m_flushPending = FALSE;
        if (IsOpen())
            _commit(m_file);
    }
}

BOOL CDbyteFile::WriteSlot(LONG recordNumber, const BYTE* slot, BOOL& onDisk, uint64_t zerosAfter)
{
    ForgetScanBuffer();
    // With an earlier change's flush still pending, the whole file's flush
    // (Commit) makes both durable; the slot's own would leave that one out.
    onDisk = SlotWriteFlushesItself();
    BOOL written = FALSE;
    if (onDisk) {
        std::vector<struct iovec> pieces;
        pieces.reserve(1 + static_cast<size_t>(zerosAfter / kZeroPieceBytes) + 1);
        pieces.push_back({const_cast<BYTE*>(slot), m_slotSize});
        for (uint64_t left = zerosAfter; left > 0;) {
            const size_t length = static_cast<size_t>(std::min<uint64_t>(left, kZeroPieceBytes));
            pieces.push_back({g_zeroPiece, length});
            left -= length;
        }
        written = qm::platform::WriteFileDataThrough(m_file, SlotOffset(recordNumber), pieces.data(),
                                                     static_cast<int>(pieces.size())) == 0;
        onDisk = written;
    } else {
        written = WriteAt(m_file, SlotOffset(recordNumber), slot, m_slotSize);
        for (uint64_t at = SlotOffset(recordNumber) + m_slotSize, left = zerosAfter; written && left > 0;) {
            const uint64_t length = std::min<uint64_t>(left, kZeroPieceBytes);
            written = WriteAt(m_file, at, g_zeroPiece, length);
            at += length;
            left -= length;
        }
    }
    // The memory copy takes this object's own change at once, so that its
    // next read of the slot answers what it wrote, whether or not it asked
    // to be told of its own changes; the change file still makes every
    // other process reload the slot.
    if (written)
        KeepInCache(SlotOffset(recordNumber), slot, m_slotSize);
    return written;
}

uint64_t CDbyteFile::LockHoleAfter(LONG recordNumber)
{
    // Only a write that goes to the disk by itself gains: a deferred one's
    // blocks are given in the one flush of the whole run.
    if (!SlotWriteFlushesItself())
        return 0;
    const uint64_t slotEnd = SlotOffset(recordNumber) + m_slotSize;
    const uint64_t size = std::min<uint64_t>(FileSize(), kSlotAreaEnd);
    if (slotEnd >= size)
        return 0;
    const off_t hole = lseek(m_file, static_cast<off_t>(SlotOffset(recordNumber)), SEEK_HOLE);
    if (hole < 0 || static_cast<uint64_t>(hole) >= slotEnd)
        return 0;
    const uint64_t fillSlots = std::max<uint64_t>(1, kZeroFillBytes / m_slotSize);
    uint64_t fillEnd = std::min<uint64_t>(slotEnd + fillSlots * m_slotSize, size);
    // Every writer of a slot holds its record lock (or its run's or block's
    // lock) while it writes: under this lock no other one writes into these
    // bytes, so what is a hole now is still one when the zeros land on it,
    // and a record another process wrote here before is never overwritten.
    if (!m_locks.LockRange(slotEnd, fillEnd - slotEnd, kZeroFillLockKey))
        return 0;
    const off_t data = lseek(m_file, static_cast<off_t>(slotEnd), SEEK_DATA);
    if (data >= 0)
        fillEnd = std::min<uint64_t>(fillEnd, static_cast<uint64_t>(data));
    else if (errno != ENXIO)
        fillEnd = slotEnd;
    if (fillEnd <= slotEnd) {
        m_locks.Unlock(kZeroFillLockKey);
        return 0;
    }
    return fillEnd - slotEnd;
}

BOOL CDbyteFile::KeepInCache(uint64_t offset, const BYTE* bytes, uint64_t length)
{
    if (!CacheIsUsable())
        return FALSE;
    COSPSegmentedMemoryObject& memory = m_cache.Memory();
    try {
        // Grown here, a slot at a time as records are added at the end:
        // the copy then covers every slot this object wrote, and its next
        // scan finds them without a refresh.
        memory.Extend(offset + length);
    } catch (const std::bad_alloc&) {
        // Loaded whole again at the next refresh.
        m_cache.Clear();
        m_cacheCounter = kUnknownCounter;
        return FALSE;
    }
    return memory.Write(offset, bytes, length);
}

BOOL CDbyteFile::CacheIsUsable() const
{
    return m_accessMode == 2 && !m_cache.IsEmpty() && m_cache.GetEngine() == this && IsOpen();
}

BOOL CDbyteFile::ReadSlot(LONG recordNumber, BOOL locked, void* destination, BOOL* isEmpty)
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return FALSE;
    }
    if (!IsValidRecordNumber(recordNumber)) {
        SetError(kInvalidRecord);
        return FALSE;
    }
    if (!AllocateSlotBuffer())
        return FALSE;
    BYTE* slot = m_slotBuffer.data();
    // A slot beyond the memory copy (a record this object added since the
    // last refresh) is read from the file rather than reported missing.
    const BOOL fromCache =
        CacheIsUsable() && SlotOffset(recordNumber) + m_slotSize <= m_cache.Memory().GetSize();
    if (fromCache) {
        if (!m_cache.Memory().Read(slot, SlotOffset(recordNumber), m_slotSize))
            return FALSE;
    } else if (!ReadSlotFromFile(recordNumber, locked, slot)) {
        return FALSE;
    }
    if (isEmpty) {
        *isEmpty = IsSlotEmpty(slot);
        if (*isEmpty)
            m_freeCandidates.insert(recordNumber);
    }
    if (destination && m_recordSize > 0)
        std::memcpy(destination, slot + 4, m_recordSize);
    return TRUE;
}

BOOL CDbyteFile::ReadRecord(LONG recordNumber, void* destination, BOOL* isEmpty)
{
    return ReadSlot(recordNumber, TRUE, destination, isEmpty);
}

BOOL CDbyteFile::ReadRecordUnlocked(LONG recordNumber, void* destination, BOOL* isEmpty)
{
    return ReadSlot(recordNumber, FALSE, destination, isEmpty);
}

BOOL CDbyteFile::ReadCounter(uint32_t& counter)
{
    // One positioned read: the counter is asked for once per scan step.
    if (pread(m_file, &counter, 4, 12) != 4) {
        SetError(kUnsupportedVersionRead);
        return FALSE;
    }
    return TRUE;
}

BOOL CDbyteFile::StepChangeCounter(BOOL notifySelf)
{
    if (!LockWithTimeout(12, 4, kHeaderLockKey)) {
        m_lastSeenCounter = kUnknownCounter;
        m_cacheCounter = kUnknownCounter;
        return FALSE;
    }
    uint32_t counter = 0;
    BOOL ok = ReadCounter(counter);
    if (ok) {
        const BOOL changedByOthers = counter != m_lastSeenCounter;
        uint32_t next = counter + 1;
        if (next == kUnknownCounter)
            next = 0;
        ok = WriteAt(m_file, 12, reinterpret_cast<const BYTE*>(&next), 4);
        if (!ok)
            SetError(kUnsupportedVersionRead);
        if (!ok || changedByOthers)
            m_lastSeenCounter = kUnknownCounter;
        else if (!notifySelf)
            m_lastSeenCounter = next;
        // The memory copy took this change itself (or the caller forgets
        // the counter after this): unless another process stepped the
        // counter since the copy's last look, it is still in step.
        m_cacheCounter = ok && counter == m_cacheCounter ? next : kUnknownCounter;
    } else {
        m_lastSeenCounter = kUnknownCounter;
        m_cacheCounter = kUnknownCounter;
    }
    m_locks.Unlock(kHeaderLockKey);
    return ok;
}

BOOL CDbyteFile::IsModified(BOOL remember)
{
    if (!IsOpen())
        return FALSE;
    uint32_t counter = 0;
    if (m_lastSeenCounter == kUnknownCounter) {
        if (remember && ReadCounter(counter))
            m_lastSeenCounter = counter;
        return TRUE;
    }
    if (!ReadCounter(counter))
        return TRUE;
    if (counter == m_lastSeenCounter)
        return FALSE;
    if (remember)
        m_lastSeenCounter = counter;
    return TRUE;
}

void CDbyteFile::ReportSlotChange(uint32_t changeByte, BOOL written, BOOL notifySelf)
{
    // The memory copy took a written slot itself (KeepInCache); the change
    // file's copy then takes the step as this object's own, and the copy
    // stays in step unless another process changed something meanwhile.
    const BOOL kept = written && CacheIsUsable();
    m_changeFile.Step(changeByte, kept);
    StepChangeCounter(notifySelf);
    if (!kept)
        m_cacheCounter = kUnknownCounter;
}

BOOL CDbyteFile::WriteRecord(LONG recordNumber, const void* record, BOOL notifySelf)
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return FALSE;
    }
    if (!IsValidRecordNumber(recordNumber)) {
        SetError(kInvalidRecord);
        return FALSE;
    }
    if (!AllocateSlotBuffer())
        return FALSE;
    if (!LockWithTimeout(SlotOffset(recordNumber), m_slotSize, recordNumber))
        return FALSE;
    FillSlotBuffer(record, 0);
    BOOL onDisk = FALSE;
    const BOOL written = WriteSlot(recordNumber, m_slotBuffer.data(), onDisk);
    m_locks.Unlock(recordNumber);
    // Reported even after a failed write: part of the slot may have changed.
    // Not when the file does not reach the slot: nothing changed, and a
    // change file longer than the database means a database that lost its end.
    if (written || FileSize() > SlotOffset(recordNumber))
        ReportSlotChange(static_cast<uint32_t>(recordNumber), written, notifySelf);
    const BOOL flushed = Commit(onDisk);
    return written && flushed;
}

BOOL CDbyteFile::DeleteRecord(LONG recordNumber, BOOL notifySelf)
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return FALSE;
    }
    if (!IsValidRecordNumber(recordNumber)) {
        SetError(kInvalidRecord);
        return FALSE;
    }
    if (!AllocateSlotBuffer())
        return FALSE;
    if (!LockWithTimeout(SlotOffset(recordNumber), m_slotSize, recordNumber))
        return FALSE;
    FillSlotBuffer(nullptr, kSlotFlagEmpty);
    BOOL onDisk = FALSE;
    const BOOL written = WriteSlot(recordNumber, m_slotBuffer.data(), onDisk);
    m_locks.Unlock(recordNumber);
    m_freeCandidates.insert(recordNumber);
    ReportSlotChange(static_cast<uint32_t>(recordNumber), written, notifySelf);
    const BOOL flushed = Commit(onDisk);
    return written && flushed;
}

BOOL CDbyteFile::ClaimSlot(LONG recordNumber)
{
    if (!LockWithTimeout(SlotOffset(recordNumber), m_slotSize, recordNumber))
        return FALSE;
    BOOL reachedEnd = FALSE;
    const BOOL whole = ReadSlotFromFile(recordNumber, FALSE, m_slotBuffer.data(), &reachedEnd);
    if (reachedEnd || (whole && IsSlotEmpty(m_slotBuffer.data())))
        return TRUE;
    m_locks.Unlock(recordNumber);
    return FALSE;
}

BOOL CDbyteFile::ExtendBlock(LONG& firstSlot)
{
    const uint64_t first = GetSlotCount();
    const uint64_t last = first + m_blockSlots - 1;
    if (last > 0x7FFFFFFF || !IsValidRecordNumber(static_cast<LONG>(last)))
        return FALSE;
    const int key = static_cast<int>(first);
    if (!LockWithTimeout(SlotOffset(static_cast<LONG>(first)), uint64_t{m_blockSlots} * m_slotSize, key))
        return FALSE;
    // Another process may have added at the end before the lock was had; the
    // zero slot must never land on one of its records.
    if (FileSize() > SlotOffset(static_cast<LONG>(first))) {
        m_locks.Unlock(key);
        return FALSE;
    }
    std::vector<BYTE> zeros(m_slotSize, 0);
    BOOL onDisk = FALSE;
    if (!WriteSlot(static_cast<LONG>(last), zeros.data(), onDisk)) {
        m_locks.Unlock(key);
        return FALSE;
    }
    for (uint64_t n = first + 1; n <= last + 1 && n <= 0x7FFFFFFF; ++n)
        m_freeCandidates.insert(static_cast<LONG>(n));
    // The block's slots read as empty in the memory copy too: it grew over
    // them, zeros, with the write of the last one.
    ReportSlotChange(static_cast<uint32_t>(last + 1), TRUE, FALSE);
    m_locks.Unlock(key);
    if (!Commit(onDisk))
        return FALSE;
    firstSlot = static_cast<LONG>(first);
    return TRUE;
}

LONG CDbyteFile::AddRecord(const void* record, BOOL notifySelf)
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return -1;
    }
    if (!AllocateSlotBuffer())
        return -1;
    RefreshCache();

    LONG claimed = -1;
    while (claimed < 0 && !m_freeCandidates.empty()) {
        const LONG candidate = *m_freeCandidates.begin();
        m_freeCandidates.erase(m_freeCandidates.begin());
        if (IsValidRecordNumber(candidate) && ClaimSlot(candidate))
            claimed = candidate;
    }
    if (claimed < 0) {
        LONG start = -1;
        if (!(m_preallocate && ExtendBlock(start)))
            start = static_cast<LONG>(GetSlotCount());
        for (LONG n = start; claimed < 0; ++n) {
            if (!IsValidRecordNumber(n)) {
                SetError(kCannotAdd);
                return -1;
            }
            const BOOL atOrBeyondEnd = SlotOffset(n) + m_slotSize > FileSize();
            if (ClaimSlot(n))
                claimed = n;
            else if (atOrBeyondEnd) {
                SetError(kCannotAdd);
                return -1;
            }
        }
    }

    FillSlotBuffer(record, 0);
    // A slot in a hole (a pre-allocated block's slots are one until written)
    // makes the file system give it a block, and the flush then writes the
    // file's block map as well as the slot, every few adds; zeros written
    // over the hole after it in the same write give the blocks of the next
    // adds at once, so that those write their own pages alone. The zeros
    // read as the empty slots the hole read as, and the file keeps its size.
    const uint64_t zerosAfter = LockHoleAfter(claimed);
    BOOL onDisk = FALSE;
    const BOOL written = WriteSlot(claimed, m_slotBuffer.data(), onDisk, zerosAfter);
    if (zerosAfter > 0)
        m_locks.Unlock(kZeroFillLockKey);
    m_locks.Unlock(claimed);
    // As for a write: a slot past the file's end that got nothing is no change.
    if (written || FileSize() > SlotOffset(claimed))
        ReportSlotChange(static_cast<uint32_t>(claimed), written, notifySelf);
    const BOOL flushed = Commit(onDisk);
    if (!written || !flushed) {
        SetError(kCannotAdd);
        return -1;
    }
    return claimed;
}

LONG CDbyteFile::AddRecords(const BYTE* records, LONG count, std::vector<LONG>& numbers, BOOL notifySelf)
{
    if (count <= 0 || records == nullptr)
        return 0;
    if (!IsOpen()) {
        SetError(kNotOpened);
        return 0;
    }
    if (!AllocateSlotBuffer())
        return 0;
    RefreshCache();
    const BOOL deferred = m_deferFlushes;
    m_deferFlushes = TRUE;
    LONG added = 0;
    BOOL stepped = FALSE;
    BOOL allKept = TRUE;
    std::vector<BYTE> run;
    while (added < count) {
        if (m_freeCandidates.empty()) {
            // The end of the file, or a new block of free slots: as one add.
            const LONG number = AddRecord(records + size_t(added) * m_recordSize, notifySelf);
            if (number == -1)
                break;
            numbers.push_back(number);
            ++added;
            stepped = TRUE;
            continue;
        }
        // The free slots that follow the first one, as many as there are
        // records left.
        const LONG first = *m_freeCandidates.begin();
        LONG length = 1;
        for (auto it = std::next(m_freeCandidates.begin());
             it != m_freeCandidates.end() && *it == first + length && length < count - added; ++it)
            ++length;
        if (!IsValidRecordNumber(first) || !IsValidRecordNumber(first + length - 1)) {
            m_freeCandidates.erase(m_freeCandidates.begin());
            continue;
        }
        const uint64_t offset = SlotOffset(first);
        const uint64_t bytes = uint64_t(length) * m_slotSize;
        if (!LockWithTimeout(offset, bytes, static_cast<int>(first)))
            break;
        run.assign(static_cast<size_t>(bytes), 0);
        const uint64_t got = ReadAt(m_file, offset, run.data(), bytes);
        // The leading slots that are still free (or lie past the end), as
        // ClaimSlot finds them; a slot another process took ends the run.
        LONG claimed = 0;
        while (claimed < length) {
            const uint64_t at = uint64_t(claimed) * m_slotSize;
            const BOOL pastEnd = got < at + m_slotSize;
            if (!pastEnd && !IsSlotEmpty(run.data() + at))
                break;
            ++claimed;
        }
        for (LONG n = 0; n < claimed; ++n) {
            BYTE* slot = run.data() + size_t(n) * m_slotSize;
            std::fill(slot, slot + m_slotSize, 0);
            std::memcpy(slot + 4, records + size_t(added + n) * m_recordSize, m_recordSize);
            const uint32_t flags = CheckedFlags(slot + 4, m_recordSize);
            std::memcpy(slot, &flags, sizeof(flags));
        }
        BOOL written = claimed == 0;
        if (claimed > 0) {
            ForgetScanBuffer();
            const uint64_t used = uint64_t(claimed) * m_slotSize;
            written = WriteAt(m_file, offset, run.data(), used);
            if (written)
                KeepInCache(offset, run.data(), used);
        }
        const BOOL kept = written && CacheIsUsable();
        allKept = allKept && kept;
        m_locks.Unlock(static_cast<int>(first));
        // The slot that was taken is no longer a candidate; the claimed ones
        // are used.
        for (LONG n = 0; n < std::min<LONG>(claimed + 1, length); ++n)
            m_freeCandidates.erase(first + n);
        if (claimed > 0) {
            m_changeFile.StepRun(static_cast<uint32_t>(first), static_cast<uint32_t>(claimed), kept);
            stepped = TRUE;
        }
        if (!written) {
            SetError(kCannotAdd);
            break;
        }
        for (LONG n = 0; n < claimed; ++n)
            numbers.push_back(first + n);
        added += claimed;
    }
    if (stepped) {
        StepChangeCounter(notifySelf);
        if (!allKept)
            m_cacheCounter = kUnknownCounter;
    }
    m_deferFlushes = deferred;
    if (stepped) {
        if (!deferred)
            m_flushPending = FALSE;
        if (!Commit(FALSE)) {
            SetError(kCannotAdd);
            return 0;
        }
    }
    return added;
}

uint32_t CDbyteFile::GetSlotCount()
{
    if (!IsOpen() || m_slotSize == 0)
        return 0;
    const uint64_t size = std::min<uint64_t>(FileSize(), kSlotAreaEnd);
    if (size < kHeaderSize)
        return 0;
    return static_cast<uint32_t>((size - kHeaderSize) / m_slotSize);
}

BOOL CDbyteFile::LockDatabase()
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return FALSE;
    }
    // The whole slot area, not only the current size, so that adds at the
    // end are excluded too.
    return LockWithTimeout(0, kSlotAreaEnd, kDatabaseLockKey);
}

BOOL CDbyteFile::UnlockDatabase() { return m_locks.Unlock(kDatabaseLockKey); }

int CDbyteFile::ScanFrom(LONG start, void* destination, LONG* found)
{
    if (start < 0 || !AllocateSlotBuffer())
        return 0;
    BYTE* slot = m_slotBuffer.data();
    if (CacheIsUsable()) {
        const COSPSegmentedMemoryObject& memory = m_cache.Memory();
        auto hint = m_freeCandidates.end();
        for (LONG n = start; IsValidRecordNumber(n) && SlotOffset(n) + m_slotSize <= memory.GetSize(); ++n) {
            if (!memory.Read(slot, SlotOffset(n), m_slotSize))
                return 0;
            if (IsSlotEmpty(slot)) {
                hint = AddFreeCandidate(n, hint);
                continue;
            }
            if (found)
                *found = n;
            if (destination && m_recordSize > 0)
                std::memcpy(destination, slot + 4, m_recordSize);
            return 1;
        }
        return 0;
    }
    // A scan reads the file a chunk at a time and serves the following
    // FindNextRecord calls from that chunk while the file is unchanged.
    if (m_scanSlots > 0 && !ScanBufferIsCurrent())
        ForgetScanBuffer();
    LONG n = start;
    auto hint = m_freeCandidates.end();
    for (;;) {
        if (!IsValidRecordNumber(n))
            return 0;
        if (n < m_scanFirst || uint64_t(n - m_scanFirst) >= m_scanSlots) {
            // The empty slots of a hole are taken as read: a scan of a
            // database soon after its last block extension would otherwise
            // read that block's thousands of zero slots at every refresh.
            for (const LONG withData = FirstSlotWithData(n); n < withData; ++n)
                hint = AddFreeCandidate(n, hint);
            if (!IsValidRecordNumber(n))
                return 0;
            if (!FillScanBuffer(n))
                return 0;
            if (m_scanSlots == 0)
                return 0;
        }
        const BYTE* s = m_scanBuffer.data() + uint64_t(n - m_scanFirst) * m_slotSize;
        if (IsSlotEmpty(s)) {
            hint = AddFreeCandidate(n, hint);
            ++n;
            continue;
        }
        if (found)
            *found = n;
        if (destination && m_recordSize > 0)
            std::memcpy(destination, s + 4, m_recordSize);
        return 1;
    }
}

LONG CDbyteFile::FirstSlotWithData(LONG n)
{
    const uint64_t from = SlotOffset(n);
    const off_t data = lseek(m_file, static_cast<off_t>(from), SEEK_DATA);
    if (data < 0) {
        // Nothing but a hole from here to the end of the file.
        if (errno == ENXIO && from < FileSize())
            return static_cast<LONG>(std::max<uint64_t>(uint64_t(n), GetSlotCount()));
        return n;
    }
    if (static_cast<uint64_t>(data) <= from)
        return n;
    // The slot that holds the first byte of data; every slot before it ends
    // at or before that byte.
    const uint64_t slot = (static_cast<uint64_t>(data) - kHeaderSize) / m_slotSize;
    return static_cast<LONG>(std::min<uint64_t>(std::max<uint64_t>(uint64_t(n), slot), GetSlotCount()));
}

BOOL CDbyteFile::FillScanBuffer(LONG first)
{
    m_scanSlots = 0;
    m_scanFirst = first;
    // No more than the file holds from there: the read could fill no more,
    // and a small file (a queue, a new database) would else keep a whole
    // chunk cleared for nothing while it is open. Slots added later are
    // read by the next fill.
    const uint64_t offset = SlotOffset(first);
    const uint64_t size = FileSize();
    const uint64_t slotsLeft = size > offset ? (size - offset + m_slotSize - 1) / m_slotSize : 1;
    const uint64_t slotsPerChunk = std::clamp<uint64_t>(slotsLeft, 1, std::max<uint64_t>(1, kScanChunkBytes / m_slotSize));
    try {
        m_scanBuffer.resize(slotsPerChunk * m_slotSize);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    uint32_t counter = 0;
    m_scanCounterKnown = ReadCounter(counter);
    m_scanCounter = counter;
    m_scanSlots = ReadAt(m_file, SlotOffset(first), m_scanBuffer.data(), m_scanBuffer.size()) / m_slotSize;
    return TRUE;
}

BOOL CDbyteFile::ScanBufferIsCurrent()
{
    if (!m_scanCounterKnown)
        return FALSE;
    // Within one pass the caller took the counter as seen before it began,
    // so a change made meanwhile is found at its next look anyway; the
    // chunk is read again only when this object itself wrote.
    if (m_onePass)
        return TRUE;
    // Every change steps the counter: a buffer read before the last change
    // is read again, so mode 1 never serves a slot older than the file's.
    uint32_t counter = 0;
    return ReadCounter(counter) && counter == m_scanCounter;
}

std::set<LONG>::iterator CDbyteFile::AddFreeCandidate(LONG recordNumber, std::set<LONG>::iterator hint)
{
    // A scan meets the empty slots in rising order: each goes in just after
    // the previous one, without a search of the whole set each time.
    return std::next(m_freeCandidates.insert(hint, recordNumber));
}

LONG CDbyteFile::ScanAllRecords(const std::function<void(LONG, const void*)>& visit)
{
    LONG cursor = FindFirstRecord();
    if (cursor == -1)
        return 0;
    struct OnePass {
        explicit OnePass(BOOL& flag) : m_flag(flag) { m_flag = TRUE; }
        ~OnePass() { m_flag = FALSE; }
        BOOL& m_flag;
    } pass(m_onePass);
    std::vector<BYTE> record(m_recordSize);
    LONG visited = 0;
    LONG found = -1;
    while (FindNextRecord(cursor, record.data(), &found) == 1) {
        ++visited;
        visit(found, record.data());
    }
    return visited;
}

LONG CDbyteFile::ReadRecordRuns(const std::vector<LONG>& numbers, BOOL locked,
                                const std::function<void(LONG, const void*)>& visit, LONG* unread)
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return -1;
    }
    if (!AllocateSlotBuffer())
        return 0;
    LONG visited = 0;
    auto offer = [&](LONG n, const BYTE* slot) {
        if (!IsSlotEmpty(slot)) {
            ++visited;
            visit(n, slot + 4);
        }
    };
    // Numbers at most this many slots (or 8 KiB of small slots) apart share
    // one read; the slots between them are read and passed over, as passing
    // over a few KiB costs less than a call to the kernel for each record.
    constexpr uint64_t kNearBytes = 8192;
    const LONG kNearSlots = static_cast<LONG>(std::max<uint64_t>(8, kNearBytes / m_slotSize));
    const LONG slotsPerChunk = static_cast<LONG>(std::max<uint64_t>(1, kScanChunkBytes / m_slotSize));
    // Taken from the object for the call, so that a visitor that reads the
    // file again meanwhile gets a buffer of its own.
    struct KeptBuffer {
        explicit KeptBuffer(std::vector<BYTE>& kept) : m_kept(kept) { bytes.swap(m_kept); }
        ~KeptBuffer() { bytes.swap(m_kept); }
        std::vector<BYTE>& m_kept;
        std::vector<BYTE> bytes;
    } run(m_runBuffer);
    for (size_t i = 0; i < numbers.size();) {
        const LONG first = numbers[i];
        if (!IsValidRecordNumber(first)) {
            ++i;
            continue;
        }
        if (CacheIsUsable() && SlotOffset(first) + m_slotSize <= m_cache.Memory().GetSize()) {
            if (m_cache.Memory().Read(m_slotBuffer.data(), SlotOffset(first), m_slotSize))
                offer(first, m_slotBuffer.data());
            ++i;
            continue;
        }
        size_t last = i;
        while (last + 1 < numbers.size() && numbers[last + 1] > numbers[last] &&
               numbers[last + 1] - numbers[last] <= kNearSlots && numbers[last + 1] - first < slotsPerChunk &&
               IsValidRecordNumber(numbers[last + 1]))
            ++last;
        const uint64_t span = uint64_t(numbers[last] - first) + 1;
        const size_t runBytes = span * m_slotSize;
        if (run.bytes.size() < runBytes)
            run.bytes.resize(runBytes);
        uint64_t slotsRead = 0;
        if (!locked || LockWithTimeout(SlotOffset(first), span * m_slotSize, first)) {
            slotsRead = ReadAt(m_file, SlotOffset(first), run.bytes.data(), runBytes) / m_slotSize;
            if (locked)
                m_locks.Unlock(first);
        }
        for (size_t k = i; k <= last; ++k) {
            const uint64_t at = uint64_t(numbers[k] - first);
            if (at < slotsRead)
                offer(numbers[k], run.bytes.data() + at * m_slotSize);
            else if (unread != nullptr)
                ++*unread;
        }
        i = last + 1;
    }
    return visited;
}

LONG CDbyteFile::FindNextRecords(LONG& position, LONG most, const std::function<void(LONG, const void*)>& visit)
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return -1;
    }
    if (m_scanSlots > 0 && !ScanBufferIsCurrent())
        ForgetScanBuffer();
    const BOOL wasOnePass = m_onePass;
    m_onePass = TRUE;
    std::vector<BYTE> record(m_recordSize);
    LONG visited = 0;
    LONG found = -1;
    while (visited < most && FindNextRecord(position, record.data(), &found) == 1) {
        ++visited;
        visit(found, record.data());
    }
    m_onePass = wasOnePass;
    return visited;
}

void CDbyteFile::ForgetScanBuffer() { m_scanSlots = 0; }

LONG CDbyteFile::FindFirstRecord()
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return -1;
    }
    RefreshCache();
    ForgetScanBuffer();
    LONG found = -1;
    return ScanFrom(0, nullptr, &found) == 1 ? found : -1;
}

int CDbyteFile::FindNextRecord(LONG& position, void* destination, LONG* foundRecordNumber)
{
    if (!IsOpen()) {
        SetError(kNotOpened);
        return -1;
    }
    LONG found = -1;
    if (ScanFrom(position, destination, &found) != 1)
        return 0;
    if (foundRecordNumber)
        *foundRecordNumber = found;
    position = found + 1;
    return 1;
}

BOOL CDbyteFile::LoadWholeFile()
{
    const uint64_t size = std::min<uint64_t>(FileSize(), kSlotAreaEnd);
    COSPSegmentedMemoryObject& memory = m_cache.Memory();
    try {
        memory.Allocate(size, TRUE);
    } catch (const std::bad_alloc&) {
        memory.Free();
        return FALSE;
    }
    if (!SeekTo(m_file, 0) || !memory.ReadFromFile(m_file, 0, size)) {
        memory.Free();
        return FALSE;
    }
    return TRUE;
}

void CDbyteFile::RefreshCache()
{
    if (m_accessMode != 2 || m_cache.GetEngine() != this || !IsOpen())
        return;
    // Every change steps its record's byte in the change file and then the
    // header's counter. A counter that moved by this object's own steps
    // alone, each taken into the copy as it was made, leaves nothing to
    // reload: one read of the counter instead of the change file's byte
    // for every record, which made a run of adds grow with the square of
    // the records. Read before the change file, so that a step another
    // process makes meanwhile shows at the next look.
    uint32_t counter = kUnknownCounter;
    const BOOL counterRead = ReadCounter(counter);
    if (counterRead && counter != kUnknownCounter && counter == m_cacheCounter && !m_cache.IsEmpty() &&
        m_staleSlots.empty())
        return;
    const uint32_t seen = counterRead ? counter : kUnknownCounter;
    const BOOL reloaded = m_changeFile.Reload();
    if (m_cache.IsEmpty()) {
        m_staleSlots.clear();
        m_cacheCounter = kUnknownCounter;
        if (!LoadWholeFile())
            m_cache.Clear();
        else if (reloaded)
            m_cacheCounter = seen;
        return;
    }
    // Without a fresh change-file copy nothing is known to have changed;
    // the same comparison is made at the next refresh.
    if (!reloaded)
        return;
    m_cacheCounter = kUnknownCounter;
    if (!AllocateSlotBuffer())
        return;

    const uint32_t count = m_changeFile.GetLength();
    const uint64_t needed = std::min<uint64_t>(kHeaderSize + uint64_t{count} * m_slotSize, kSlotAreaEnd);
    COSPSegmentedMemoryObject& memory = m_cache.Memory();
    if (memory.GetSize() < needed) {
        try {
            memory.Extend(needed);
        } catch (const std::bad_alloc&) {
            m_cache.Clear();
            m_cache.Detach();
            return;
        }
    }

    std::set<LONG> toReload = std::move(m_staleSlots);
    m_staleSlots.clear();
    for (uint32_t i = 0; i < count; ++i) {
        if (m_changeFile.ReportsChange(i))
            toReload.insert(static_cast<LONG>(i));
    }
    BYTE* slot = m_slotBuffer.data();
    for (LONG n : toReload) {
        if (!IsValidRecordNumber(n) || SlotOffset(n) + m_slotSize > memory.GetSize())
            continue;
        BOOL reachedEnd = FALSE;
        if (ReadSlotFromFile(n, TRUE, slot, &reachedEnd)) {
            memory.Write(SlotOffset(n), slot, m_slotSize);
        } else if (reachedEnd) {
            // Not (or not wholly) in the file: an empty slot.
            std::fill(slot, slot + m_slotSize, 0);
            memory.Write(SlotOffset(n), slot, m_slotSize);
        } else {
            m_staleSlots.insert(n);
        }
    }
    m_cacheCounter = seen;
}

tagDbyteFileCondition CDbyteFile::InspectFile(const char* path, BOOL growsInBlocks)
{
    tagDbyteFileCondition condition;
    // The change file first: every writer grows the database before it, so
    // a database file looked at afterwards is never found shorter than the
    // change file only because another workstation is adding a record now.
    uint64_t changeLength = 0;
    BYTE lastChange = 0;
    if (path != nullptr) {
        const CString changePath = ChangeFilePath(path);
        const int change = _sopen(changePath, _O_RDONLY | _O_BINARY, _SH_DENYNO);
        if (change >= 0) {
            const int64_t length = qm::platform::SizeOfOpenFile(change);
            changeLength = length > 0 ? static_cast<uint64_t>(length) : 0;
            if (changeLength > 0 && ReadAt(change, changeLength - 1, &lastChange, 1) != 1)
                changeLength = 0;
            _close(change);
        }
    }
    struct stat st {};
    if (path == nullptr || stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return condition;
    condition.exists = TRUE;
    condition.fileSize = static_cast<uint64_t>(st.st_size);
    if (condition.fileSize == 0) {
        // A new file gets its header at once, and the change file of an
        // earlier database of that name goes before it: records were
        // written to this one.
        condition.emptied = changeLength > 0;
        condition.expectedSlots = changeLength;
        return condition;
    }
    if (condition.fileSize < kHeaderSize) {
        condition.headerCutShort = TRUE;
        return condition;
    }
    const int file = _sopen(path, _O_RDONLY | _O_BINARY, _SH_DENYNO);
    if (file < 0)
        return condition;
    tagDbyteFileHeader header{};
    const BOOL whole = ReadAt(file, 0, reinterpret_cast<BYTE*>(&header), sizeof(header)) == sizeof(header);
    _close(file);
    if (!whole) {
        condition.headerCutShort = TRUE;
        return condition;
    }
    if (header.magic != kMagic) {
        condition.notDatabase = TRUE;
        return condition;
    }
    condition.recordSize = header.recordSize;
    const uint64_t slotSize = uint64_t{header.recordSize} + 4;
    const uint64_t body = std::min(condition.fileSize, kSlotAreaEnd) - kHeaderSize;
    condition.wholeSlots = body / slotSize;
    condition.cutSlotBytes = body % slotSize;
    const uint64_t held = condition.wholeSlots + (condition.cutSlotBytes != 0 ? 1 : 0);
    uint64_t expected = std::min<uint64_t>(changeLength, (kSlotAreaEnd - kHeaderSize) / slotSize);
    // The byte after a block, stepped once by its extension (made 1, then
    // stepped), and no slot of its own.
    if (growsInBlocks && expected == held + 1 && lastChange == 2)
        expected = held;
    condition.expectedSlots = expected;
    condition.slotsLostAtEnd = expected > held ? expected - held : 0;
    return condition;
}

uint32_t CDbyteFile::GetStoredRecordSize(const char* path)
{
    if (path == nullptr || *path == '\0')
        return 0;
    const int file = _sopen(path, _O_RDONLY | _O_BINARY, _SH_DENYNO);
    if (file == COSPFileLocking::kNoHandle)
        return 0;
    tagDbyteFileHeader header{};
    const BOOL whole = DbyteFileReadFully(file, reinterpret_cast<BYTE*>(&header), sizeof(header)) == sizeof(header);
    _close(file);
    return whole ? header.recordSize : 0;
}

BOOL CDbyteFile::ConvertRecordSize(const char* path, uint32_t newRecordSize, int accessMode,
                                   CDbyteProgressCallback progress)
{
    if (path == nullptr || *path == '\0' || newRecordSize == 0 || !OSPFileExists(path))
        return TRUE;
    const uint32_t storedSize = GetStoredRecordSize(path);
    if (storedSize == 0 || storedSize == newRecordSize)
        return TRUE;

    CDbyteFile old;
    if (!old.OpenWithMarker(path, storedSize, accessMode, MarkerLock::exclusive))
        return FALSE;
    if (!old.LockDatabase())
        return FALSE;

    const CString tempPath = CString(path) + kConversionSuffix;
    const CString tempChangePath = ChangeFilePath(tempPath);
    // Holding the marker exclusively, no other conversion of this database
    // runs: a temporary file found now was left by one that failed or died.
    if (OSPFileExists(tempPath) && !(OSPDeleteFile(tempPath) && OSPDeleteFile(tempChangePath))) {
        SetError(kBeingUpdated);
        return FALSE;
    }
    auto discardTemporary = [&] {
        OSPDeleteFile(tempPath);
        OSPDeleteFile(tempChangePath);
    };

    CDbyteFile converted;
    if (!converted.Open(tempPath, newRecordSize, accessMode)) {
        discardTemporary();
        return FALSE;
    }

    const uint32_t count = old.GetSlotCount();
    std::vector<BYTE> record;
    try {
        // Only a file that holds a slot needs the buffer: the size read from
        // its header is then known to fit in the file.
        if (count > 0)
            record.assign(std::max(storedSize, newRecordSize), 0);
    } catch (const std::bad_alloc&) {
        converted.Close();
        discardTemporary();
        SetError(kCannotAdd);
        return FALSE;
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (progress)
            progress(static_cast<double>(i) / count);
        BOOL empty = TRUE;
        if (!old.ReadRecordUnlocked(static_cast<LONG>(i), record.data(), &empty) || empty)
            continue;
        // A damaged slot goes across as it is, its flag word and all, so
        // that it stays damaged rather than gain a check of its garbage.
        if (!IsSlotSound(old.m_slotBuffer.data(), old.m_slotSize)) {
            std::vector<BYTE> slot(converted.m_slotSize, 0);
            std::memcpy(slot.data(), old.m_slotBuffer.data(), std::min(old.m_slotSize, converted.m_slotSize));
            if (!WriteAt(converted.m_file, converted.SlotOffset(static_cast<LONG>(i)), slot.data(), slot.size())) {
                converted.Close();
                discardTemporary();
                SetError(kCannotAdd);
                return FALSE;
            }
            continue;
        }
        if (!converted.WriteRecord(static_cast<LONG>(i), record.data(), TRUE)) {
            converted.Close();
            discardTemporary();
            return FALSE;
        }
    }
    // As many slots as before (the last ones may be empty): the change file
    // stays and tells how many the file has.
    if (count > 0 && converted.GetSlotCount() < count &&
        ftruncate(converted.m_file, static_cast<off_t>(converted.SlotOffset(static_cast<LONG>(count - 1)) +
                                                       converted.m_slotSize)) != 0) {
        converted.Close();
        discardTemporary();
        SetError(kCannotAdd);
        return FALSE;
    }
    converted.Close();

    // Replaced while the old file is still held: an open waiting for the
    // marker then finds a new file under the name and opens that one.
    const BOOL moved =
        MoveFileEx(tempPath, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH);
    old.Close();
    if (!moved) {
        discardTemporary();
        SetError(kCannotRename);
        return FALSE;
    }
    OSPDeleteFile(tempChangePath);
    return TRUE;
}
