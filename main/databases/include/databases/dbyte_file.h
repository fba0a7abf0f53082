// CDbyteFile: a file of fixed-size record slots behind a 16-byte header,
// shared by several workstations through a common database folder. The
// owner chooses the record size; the engine knows nothing of the contents.
//
// Workstations coordinate through exclusive byte-range locks (the header's
// change counter, single slots, pre-allocated blocks, the whole file), the
// change counter and the change file beside the database. Every open
// database also holds a shared lock on one reserved byte beyond the format's
// 4 GiB, which a conversion must turn exclusive: a database is never replaced
// under a process that still writes to it.
//
// Every failure leaves a translated message in OSPLastError. One object is
// not safe for concurrent calls; two objects on one file conflict like two
// computers, since locks belong to the file handle.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "databases/dbyte_change_file.h"
#include "databases/dbyte_file_cache.h"
#include "platform/afx.h"
#include "utility/file_locking.h"

// Conversion progress: the fraction of slots copied.
typedef void (*CDbyteProgressCallback)(double fraction);

#pragma pack(push, 1)
struct tagDbyteFileHeader {
    uint32_t magic;
    uint32_t version;
    uint32_t recordSize;
    uint32_t changeCounter;
};
#pragma pack(pop)
static_assert(sizeof(tagDbyteFileHeader) == 16);

// What a look at a database file, before it is opened, finds in it.
//
// A file's length is checked against its change file, which every writer
// of every release grows (to one byte per record number) only after the
// slot it reports is in the database file: a database file with fewer slots
// than its change file has bytes lost its end, even where the cut fell
// exactly between two slots. A block extension steps the byte after its
// block, so a file that grows in blocks may have one change byte more than
// slots.
struct tagDbyteFileCondition {
    BOOL exists = FALSE;
    uint64_t fileSize = 0;
    // 1 to 15 bytes: something was there and was cut short.
    BOOL headerCutShort = FALSE;
    BOOL notDatabase = FALSE;
    // No bytes at all, though the change file shows that records were
    // written to it.
    BOOL emptied = FALSE;
    uint32_t recordSize = 0;
    uint64_t wholeSlots = 0;
    // Bytes of a last slot that the file's end cuts short.
    uint64_t cutSlotBytes = 0;
    // The slot count the change file vouches for, 0 when it tells nothing
    // (missing, empty, or written by no one).
    uint64_t expectedSlots = 0;
    // Slots the change file knows of beyond the last one the file holds
    // whole or in part: lost with the file's end.
    uint64_t slotsLostAtEnd = 0;

    BOOL IsUnreadable() const { return headerCutShort || notDatabase || emptied; }
    BOOL IsDamaged() const { return IsUnreadable() || cutSlotBytes != 0 || slotsLostAtEnd != 0; }
};

class CDbyteFile {
public:
    static constexpr uint32_t kMagic = 0x68688686;
    static constexpr uint32_t kVersion = 1;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kSlotFlagEmpty = 0x1;
    static constexpr uint32_t kSlotFlagEnciphered = 0x2;
    // A written record's check, in the flag word's bits that earlier
    // releases write as 0 and never read: this marker in the low byte (bits
    // 0 and 1 clear, so the slot reads as used and not enciphered) and the
    // low 24 bits of the record's CRC-32 above it. A slot written without
    // it (flag word 0, by an earlier release) is taken as it is.
    static constexpr uint32_t kSlotCheckMarker = 0xB4;
    static constexpr int kHeaderLockKey = 0x12341234;
    static constexpr int kDatabaseLockKey = 0x12341234;
    static constexpr int kDefaultLockTimeout = 3000;
    static constexpr uint32_t kDefaultBlockSlots = 2500;
    static constexpr uint32_t kUnknownCounter = 0xFFFFFFFF;
    // Slots end at or below this offset; the byte at it is the open marker.
    static constexpr uint64_t kSlotAreaEnd = 0x100000000ULL;
    static constexpr uint64_t kOpenMarkerOffset = 0x100000000ULL;
    // The byte after the open marker serialises find-or-add steps.
    static constexpr uint64_t kFindOrAddLockOffset = kOpenMarkerOffset + 1;
    static constexpr int kFindOrAddLockKey = -0x46414444;
    static constexpr const char* kChangeFileSuffix = "Dbyte";
    static constexpr const char* kConversionSuffix = "~CONV~";

    CDbyteFile();
    virtual ~CDbyteFile();
    CDbyteFile(const CDbyteFile&) = delete;
    CDbyteFile& operator=(const CDbyteFile&) = delete;

    // accessMode 1 reads every record from the file; 2 serves reads and scans
    // from a memory copy refreshed by the change file.
    BOOL Open(const char* path, uint32_t recordSize, int accessMode);
    void Close();
    BOOL IsOpen() const { return m_file != COSPFileLocking::kNoHandle; }

    // A slot count of 0 means 2500.
    void SetPreallocation(BOOL enable, uint32_t slotsPerBlock);

    BOOL ReadRecord(LONG recordNumber, void* destination, BOOL* isEmpty = nullptr);
    // For a caller that holds the database lock.
    BOOL ReadRecordUnlocked(LONG recordNumber, void* destination, BOOL* isEmpty = nullptr);
    BOOL WriteRecord(LONG recordNumber, const void* record, BOOL notifySelf);
    // The record number used, or -1.
    LONG AddRecord(const void* record, BOOL notifySelf);
    // `count` records laid one after the other (GetRecordSize() bytes each),
    // added as AddRecord adds each but a run of neighbouring free slots at a
    // time: one lock, one read and one write of the run, and one step of the
    // change counter and one flush for them all. The numbers used, in the
    // records' order, are appended to `numbers`; the count added (fewer
    // when an add failed, and the rest were not tried).
    LONG AddRecords(const BYTE* records, LONG count, std::vector<LONG>& numbers, BOOL notifySelf);

    // Flushes carried by a later flush of the caller's: while set, a change
    // leaves its flush pending, as a deferral does, and the caller makes it
    // durable with a flush of its own on the same disk, once the pending
    // writes went out (WriteBackPending), or else the pending flush is made
    // when flushes are no longer deferred, by FlushPending or at the close.
    void CarryFlushes(BOOL carry) { m_carryFlushes = carry; }
    // Whether a flush of another file makes this one's written-back changes
    // durable too: a local file system whose journal commits every change
    // in order at each flush and flushes the disk's cache (ext4 with its
    // journal, XFS), or
    // one in memory that keeps nothing across a restart anyway (tmpfs). Not
    // a network share, where a change reaches the other workstations only
    // with its own flush.
    BOOL CanCarryFlushes() const;
    // Whether the file or folder lies on the same file system as this file.
    BOOL SharesFileSystemWith(const char* path) const;
    // Sends the changes whose flush is pending to the disk and waits until
    // they are written, without the disk's cache flush that makes them
    // durable. TRUE when some were pending and are now written.
    BOOL WriteBackPending();
    // The caller's flush made the written-back changes durable.
    // A change made since the write-back stays pending.
    void TakePendingAsFlushed()
    {
        if (m_pendingChanges == m_writtenBackChanges)
            m_flushPending = FALSE;
    }
    BOOL HasPendingFlush() const { return m_flushPending; }
    // The pending flush, now; TRUE when none was pending or it succeeded.
    BOOL FlushPending();
    BOOL DeleteRecord(LONG recordNumber, BOOL notifySelf);

    uint32_t GetSlotCount();
    LONG FindFirstRecord();
    // 1 with the record copied and position moved past it, 0 at the end or on
    // a read failure, -1 when the database is not open.
    int FindNextRecord(LONG& position, void* destination, LONG* foundRecordNumber = nullptr);
    // Every record in one pass from slot 0, as FindFirstRecord and then
    // FindNextRecord to the end, for a caller that took the change counter
    // as seen (IsModified with remember) just before: the file is read a
    // chunk at a time without asking the counter at each record. The number
    // of records visited.
    LONG ScanAllRecords(const std::function<void(LONG, const void*)>& visit);
    // The records of the given numbers (in rising order): from the memory
    // copy in mode 2, else a run of near numbers in one read of the file,
    // under one lock of the run's slots when `locked` (as ReadRecord locks
    // one slot) or without locks as a scan reads. Each used one is visited
    // with its number and bytes; empty slots, numbers past the end and runs
    // that cannot be locked or read are passed over. The number of records
    // visited, -1 when the database is not open. `unread`, when given, counts
    // the numbers passed over because their run could not be locked or read
    // (not the empty slots).
    LONG ReadRecordRuns(const std::vector<LONG>& numbers, BOOL locked,
                        const std::function<void(LONG, const void*)>& visit, LONG* unread = nullptr);
    // Up to `most` records from the position on, as that many calls of
    // FindNextRecord would give them, but asking the change counter once:
    // what was read ahead of the file before the call is read again when
    // the file changed, what is read within the call is used as read. The
    // number of records visited; position moves past the last.
    LONG FindNextRecords(LONG& position, LONG most, const std::function<void(LONG, const void*)>& visit);

    BOOL IsModified(BOOL remember);
    // The header's change counter as the file holds it now, which every
    // change by any process steps: two equal readings mean no record
    // changed in between. One positioned read, no lock.
    BOOL ReadChangeCounter(uint32_t& counter) { return IsOpen() && ReadCounter(counter); }
    // Held by an owner across a lookup and the add that follows when nothing
    // was found, so that two workstations adding the same key at once add it
    // once. Other locks and reads go on meanwhile; only another find-or-add
    // on the same file waits (up to the lock timeout).
    BOOL LockFindOrAdd();
    void UnlockFindOrAdd();
    BOOL LockDatabase();
    // While deferred, writes reach the files (and every other process sees
    // them) at once but are flushed to the disk only when the deferral ends
    // or the file closes: one flush for a run of many records instead of
    // one for each (an add, write or delete otherwise returns once its slot
    // is on the disk). For work that is repeated from its sources after a
    // crash, such as the rebuild of an index from the image files.
    void DeferFlushes(BOOL defer);
    BOOL UnlockDatabase();

    // The header's record size of a file that need not be open; 0 when it
    // cannot be read.
    static uint32_t GetStoredRecordSize(const char* path);
    // Header and length of a file that need not be open, without changing
    // it; `growsInBlocks` for a database that pre-allocates.
    static tagDbyteFileCondition InspectFile(const char* path, BOOL growsInBlocks = FALSE);
    // The flag word of a written record: its check, or 0 for a record of
    // zeros (a slot of zeros is an empty one).
    static uint32_t CheckedFlags(const BYTE* record, uint32_t recordSize);
    // Whether a slot reads as one of the engine's writes left it: empty,
    // deleted (wiped), a record without a check, or a record that matches
    // its check. Anything else was damaged after it was written.
    static BOOL IsSlotSound(const BYTE* slot, uint32_t slotSize);
    // The numbers of the slots of the file that are not sound, read from
    // the file in one pass; the number of slots read.
    uint32_t FindDamagedSlots(std::vector<LONG>& damaged);
    // Lets the file reach `slotCount` slots again after its end was lost
    // (the slots it lacks read as empty): the change file and the file
    // then agree and the loss, once reported, is not reported at every
    // open. Written only where the file still ends before the last slot,
    // under that slot's lock.
    BOOL ExtendToSlotCount(uint64_t slotCount);
    // Rewrites the file with the new record size, keeping record numbers;
    // 1 also when nothing needs converting.
    static BOOL ConvertRecordSize(const char* path, uint32_t newRecordSize, int accessMode,
                                  CDbyteProgressCallback progress = nullptr);

    const CString& GetPath() const { return m_path; }
    uint32_t GetRecordSize() const { return m_recordSize; }
    uint32_t GetSlotSize() const { return m_slotSize; }
    int GetAccessMode() const { return m_accessMode; }
    uint32_t GetLastSeenCounter() const { return m_lastSeenCounter; }
    // The next IsModified answers TRUE, as after opening.
    void ForgetLastSeenCounter() { m_lastSeenCounter = kUnknownCounter; }
    void SetLockTimeout(int milliseconds);
    const std::set<LONG>& GetFreeCandidates() const { return m_freeCandidates; }

private:
    enum class MarkerLock { shared, exclusive };
    BOOL OpenWithMarker(const char* path, uint32_t recordSize, int accessMode, MarkerLock marker);
    BOOL OpenDatabaseFile(const char* path, MarkerLock marker);
    BOOL TakeOpenMarker(MarkerLock marker);
    // A file of no bytes gets its header, and a change file left beside it
    // goes first; one cut short inside the header is refused.
    BOOL WriteFreshHeader();

    BOOL IsValidRecordNumber(LONG recordNumber) const;
    uint64_t SlotOffset(LONG recordNumber) const;
    BOOL AllocateSlotBuffer();
    BOOL LockWithTimeout(uint64_t offset, uint64_t length, int key);
    BOOL ReadSlotFromFile(LONG recordNumber, BOOL locked, BYTE* slot, BOOL* reachedEnd = nullptr);
    // Writes the slot, and `zerosAfter` zero bytes after it in the same
    // write. Unless flushes are deferred, carried or already pending, the
    // write returns with the slot on the disk, its own pages alone (the
    // change counter's page, stepped at every change, is left to the
    // system's write-back), and onDisk is TRUE; else Commit flushes or
    // leaves the flush pending.
    BOOL WriteSlot(LONG recordNumber, const BYTE* slot, BOOL& onDisk, uint64_t zerosAfter = 0);
    // The bytes of a hole of the file that follow slot n (claimed, under
    // its lock), up to kZeroFillBytes and never past the file's end or into
    // data, held under the zero-fill lock for the add to write zeros over;
    // 0 (and no lock) when the slot does not lie in a hole, the add's write
    // will not reach the disk by itself, or the range is locked by another.
    uint64_t LockHoleAfter(LONG recordNumber);
    // Whether a slot's write goes to the disk by itself: no flush of the
    // whole file is deferred, carried or pending that would have to take it.
    BOOL SlotWriteFlushesItself() const { return !m_deferFlushes && !m_carryFlushes && !m_flushPending; }
    // A slot's change told to the change file and the change counter, and
    // to the memory copy's bookkeeping (see KeepInCache); `changeByte` is
    // the change file's byte of the slot.
    void ReportSlotChange(uint32_t changeByte, BOOL written, BOOL notifySelf);
    BOOL ReadSlot(LONG recordNumber, BOOL locked, void* destination, BOOL* isEmpty);
    BOOL IsSlotEmpty(const BYTE* slot) const;
    BOOL StepChangeCounter(BOOL notifySelf);
    BOOL ReadCounter(uint32_t& counter);
    BOOL ClaimSlot(LONG recordNumber);
    BOOL ExtendBlock(LONG& firstSlot);
    void FillSlotBuffer(const void* record, uint32_t flags);
    BOOL CacheIsUsable() const;
    // The memory copy takes bytes this object wrote at the offset, growing
    // to hold them; TRUE when it holds them (FALSE in mode 1, before the
    // copy is loaded, or when it could not grow and was dropped).
    BOOL KeepInCache(uint64_t offset, const BYTE* bytes, uint64_t length);
    // Brings the memory copy in step with the file: only when the header's
    // change counter shows a step of another process since the last look,
    // and then the slots whose change byte moved.
    void RefreshCache();
    BOOL LoadWholeFile();
    uint64_t FileSize() const;
    int ScanFrom(LONG start, void* destination, LONG* found);
    BOOL FillScanBuffer(LONG first);
    // The first slot at or after n that the file holds data for; the slots
    // before it lie wholly in a hole of a sparse file (as a pre-allocated
    // block leaves one) and read as zeros. n itself where the file system
    // cannot tell.
    LONG FirstSlotWithData(LONG n);
    BOOL ScanBufferIsCurrent();
    void ForgetScanBuffer();
    // The position after the new (or present) candidate, the hint for the next.
    std::set<LONG>::iterator AddFreeCandidate(LONG recordNumber, std::set<LONG>::iterator hint);

    CString m_path;
    int m_file = COSPFileLocking::kNoHandle;
    COSPFileLocking m_locks;
    CDbyteFileCache m_cache;
    CDbyteChangeFile m_changeFile;
    std::set<LONG> m_freeCandidates;
    uint32_t m_recordSize = 0;
    uint32_t m_slotSize = 0;
    int m_accessMode = 2;
    uint32_t m_lastSeenCounter = kUnknownCounter;
    int m_lockTimeout = kDefaultLockTimeout;
    std::vector<BYTE> m_slotBuffer;
    BOOL m_preallocate = FALSE;
    uint32_t m_blockSlots = kDefaultBlockSlots;
    // Whether the reserved byte is held, and how.
    BOOL m_markerHeld = FALSE;
    // Slots a refresh could not reload; they are tried again at the next one.
    std::set<LONG> m_staleSlots;
    // The header's change counter when the memory copy was last brought in
    // step with the change file, moved on by each step of this object's own
    // whose change the copy took as it was made; kUnknownCounter when a
    // step of another process (or a change the copy missed) came between.
    uint32_t m_cacheCounter = kUnknownCounter;
    // The buffer of ReadRecordRuns, kept from one call to the next: a
    // search reads thousands of runs, and a fresh buffer of a run's size is
    // mapped and cleared by the system at every call.
    std::vector<BYTE> m_runBuffer;
    // Slots read ahead by a scan of the file, from m_scanFirst on.
    std::vector<BYTE> m_scanBuffer;
    LONG m_scanFirst = 0;
    uint64_t m_scanSlots = 0;
    uint32_t m_scanCounter = 0;
    BOOL m_scanCounterKnown = FALSE;
    // Inside ScanAllRecords.
    BOOL m_onePass = FALSE;
    BOOL m_deferFlushes = FALSE;
    BOOL m_carryFlushes = FALSE;
    // What CanCarryFlushes found for the device the file was on.
    mutable dev_t m_carryDevice = 0;
    mutable BOOL m_carryKnown = FALSE;
    BOOL m_flushPending = FALSE;
    // Changes left pending, and how many of them the last write-back sent.
    uint64_t m_pendingChanges = 0;
    uint64_t m_writtenBackChanges = 0;
    // Completes a change whose slot was written: nothing when the write took
    // it to the disk itself, else the flush, or leaves it pending.
    BOOL Commit(BOOL slotOnDisk);
};
