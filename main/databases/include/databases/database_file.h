// CKRMDatabaseFile: what every local database shares. The object is its own
// re-entrant lock, held for the whole of each call; it owns one CDbyteFile
// (which is not safe for concurrent calls, so nothing reaches the file
// without the lock); it opens through one sequence with record-size
// conversion and the same two warnings; and it keeps a record count and,
// when the derived database names a key field, an index from key text to
// record numbers, both rebuilt only when the file's change counter moved.
//
// A derived database gives the record layout, the key field, its file and
// the options of the open sequence, and builds its adds and updates on
// AddFileRecord/WriteFileRecord. Records handed out carry a prefix before
// the stored bytes: 8 bytes (record number, reserved word) by default, 4 for
// the transfer queues; the protected readers take the prefix width.
//
// Enciphered databases (users, groups) set their record cipher; without one
// the enciphered variants fail and write nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "databases/dbyte_file.h"
#include "platform/afx.h"
#include "platform/sync.h"
#include "utility/hash_table.h"

struct tagKRMDatabaseOpenOptions {
    // Record-size conversion, with the warning's caption and text ("%s" takes
    // the engine's message). Null leaves conversion off.
    const char* conversionCaption = nullptr;
    const char* conversionText = nullptr;
    // Take the engine's mode from the access scheme; FALSE opens direct.
    BOOL useAccessScheme = TRUE;
    BOOL warnOnFailure = TRUE;
    // Null for the standard caption and text of the access-failure warning.
    const char* failureCaption = nullptr;
    const char* failureText = nullptr;
    BOOL growth = FALSE;
    BOOL progress = FALSE;
    // The "Damaged Database" box of a cut or damaged file; a database that
    // reports its own damage (the users database) turns it off. The report
    // is left in GetDamageReport and OSPLastError either way.
    BOOL reportDamage = TRUE;
};

// Why a file that InspectFile found unreadable cannot be read, for reports.
CString KRMDamagedFileReason(const tagDbyteFileCondition& condition);

// Applied in place to the stored bytes of a record; applying it twice
// restores them.
using KRMRecordCipher = std::function<void(BYTE* record, uint32_t size)>;

class CKRMDatabaseFile : public CCriticalSection {
public:
    static constexpr uint32_t kDefaultPrefix = 8;
    static constexpr const char* kDamagedCaption = "Damaged Database";
    static constexpr const char* kStandardFailureCaption = "Unable To Access Database";
    static constexpr const char* kStandardFailureText =
        "The database could not be accessed.  Please be sure that you have proper read/write permissions to "
        "access the target database path.\n\n%s";

    CKRMDatabaseFile();
    virtual ~CKRMDatabaseFile();
    CKRMDatabaseFile(const CKRMDatabaseFile&) = delete;
    CKRMDatabaseFile& operator=(const CKRMDatabaseFile&) = delete;

    BOOL OpenFile(const char* path, uint32_t recordSize, const tagKRMDatabaseOpenOptions& options);
    // The flush of the pending changes (see below) comes first; a file
    // that stands for them goes once they are on the disk.
    void Close();
    BOOL IsOpen();

    // Changes whose flush a later flush of the caller's carries
    // (CDbyteFile::CarryFlushes), each with a file that stands for it until
    // it is durable (a note that lets a later start redo it): while
    // `CarryFlushes` is set on the engine, the changes leave their flush
    // pending; KeepUntilFlushed names the standing file. Before its next
    // flush of a file on the same disk, the caller takes the files
    // (WriteBackForFlush, which sends the changes to the disk), and after
    // the flush it removes them (FlushedWith). Unless the file system can
    // carry the flushes (CDbyteFile::CanCarryFlushes), nothing is carried.
    BOOL CanCarryFlushes() const { return m_File.CanCarryFlushes(); }
    void CarryFlushes(BOOL carry) { m_File.CarryFlushes(carry); }
    void KeepUntilFlushed(const CString& standingFile);
    // `flushedFolder`: where the caller's file to be flushed lies; on
    // another file system the changes are flushed here instead.
    std::vector<CString> WriteBackForFlush(const char* flushedFolder);
    // `flushed`: the caller's flush succeeded, so the changes written back
    // before it are durable and their files go; else the files are kept.
    void FlushedWith(std::vector<CString>& standingFiles, BOOL flushed);
    // The pending changes flushed here and now, and the files that stand
    // for them gone once they are durable; FALSE when the flush failed (the
    // files stay).
    BOOL FlushPendingNow();

    LONG RefreshIndex();
    LONG GetRecordCount();
    // See CDbyteFile::ReadChangeCounter.
    BOOL ReadChangeCounter(uint32_t& counter) { return m_File.ReadChangeCounter(counter); }

    // The iteration: GetFirst on a cursor, then GetNext on it until FALSE.
    BOOL GetFirst(LONG& cursor);
    // The in-memory record is the 8-byte prefix then the stored record.
    BOOL GetNext(LONG& cursor, void* inMemoryRecord);
    // Up to `most` records in one step of the lock, as that many GetNext
    // calls would give them, each handed over as an in-memory record; the
    // number read (0 where GetNext would answer FALSE). When `accept` is
    // given, it sees each record that would be handed over, and only those
    // it accepts are: a search passes over the many it does not want
    // without copying them.
    LONG GetNextRun(LONG& cursor, LONG most, const std::function<void(const void* inMemoryRecord)>& visit,
                    const std::function<bool(LONG recordNumber, const void* storedRecord)>& accept = nullptr);
    BOOL GetRecord(LONG recordNumber, void* inMemoryRecord);
    BOOL DeleteRecord(LONG recordNumber);

    LONG AddEncipheredRecord(const void* storedRecord);
    BOOL UpdateEncipheredRecord(const void* inMemoryRecord);
    BOOL GetNextEnciphered(LONG& cursor, void* inMemoryRecord);
    void DecipherRecord(void* inMemoryRecord);
    void SetRecordCipher(KRMRecordCipher cipher);

    uint32_t GetRecordSize() const { return m_recordSize; }
    CString GetPath() const { return m_File.GetPath(); }
    // What the last open found wrong with the file (its report, shown and
    // left in OSPLastError at the open), empty when nothing.
    const CString& GetDamageReport() const { return m_damageReport; }
    const tagDbyteFileCondition& GetFileCondition() const { return m_condition; }
    // Records of the file that the last rebuild of the index found damaged.
    LONG GetDamagedRecordCount() const { return m_damagedRecords; }

    // The refresh flag of the transfer queues' adds: 0 (own changes taken as
    // seen) only with standard access and their exclusive-access option.
    static BOOL TransferQueueRefreshFlag();
    // The engine mode the access scheme asks for.
    static int AccessModeFromScheme();

protected:
    // The key field of the stored record; width 0 means no key index.
    void SetKeyField(uint32_t offset, uint32_t width);
    CString KeyOf(const BYTE* storedRecord) const;

    BOOL GetNextWithPrefix(LONG& cursor, void* inMemoryRecord, uint32_t prefixSize);
    BOOL GetRecordWithPrefix(LONG recordNumber, void* inMemoryRecord, uint32_t prefixSize);
    // Adds and writes through the engine; the count and index follow.
    LONG AddFileRecord(const void* storedRecord, BOOL notifySelf);
    // Many records at once (CDbyteFile::AddRecords); the numbers used are
    // appended to `numbers`, the count added is returned.
    LONG AddFileRecords(const BYTE* storedRecords, LONG count, std::vector<LONG>& numbers, BOOL notifySelf);
    BOOL WriteFileRecord(LONG recordNumber, const void* storedRecord, BOOL notifySelf);
    BOOL DeleteFileRecord(LONG recordNumber, BOOL notifySelf);
    // Deletes, under the lock and after a refresh, each record that `find`
    // names until it names none (-1). Each deletion changes the index, so the
    // finder runs again after every one. FALSE when closed or a delete fails.
    BOOL DeleteEveryFound(const std::function<LONG()>& find);
    // Held for one find-or-add: takes the object's lock and the file's
    // find-or-add lock, then refreshes the index, so that the lookup sees
    // every other workstation's adds and no other workstation adds the same
    // key before this one's add. Nested steps take the file lock once.
    // When the file lock cannot be had, IsHeld is FALSE and the locking
    // message is in OSPLastError: the caller adds nothing.
    class FindOrAddStep {
    public:
        explicit FindOrAddStep(CKRMDatabaseFile& database);
        ~FindOrAddStep();
        FindOrAddStep(const FindOrAddStep&) = delete;
        FindOrAddStep& operator=(const FindOrAddStep&) = delete;
        BOOL IsHeld() const { return m_held; }

    private:
        CKRMDatabaseFile& m_database;
        BOOL m_held = FALSE;
        BOOL m_tookFileLock = FALSE;
    };
    // The record numbers under the key's bucket; the caller compares the
    // records (a bucket holds the numbers of several keys).
    const COTPHashTable::Bucket& KeyCandidates(const char* key) const;
    // FALSE only when the index knows that the record's key differs from the
    // key even ignoring case, so a lookup need not read it. Valid right after
    // RefreshIndex, like the index itself.
    BOOL MayHoldKey(LONG recordNumber, const char* key) const;
    // Reads the used records of the given numbers (rising), a run of near
    // numbers at a time (locked as ReadRecord locks, or not as a scan
    // reads), and hands each over with the in-memory prefix filled; the
    // number handed over.
    LONG ReadEachRecord(const std::vector<LONG>& numbers, BOOL locked,
                        const std::function<void(const void* inMemoryRecord)>& visit);
    // The same, handing over the record number and the stored bytes as
    // read (no prefix, no alignment promised), for a reader that looks at a
    // few fields before it keeps a copy of its own.
    // `unread` as CDbyteFile::ReadRecordRuns counts it.
    LONG ReadEachStoredRecord(const std::vector<LONG>& numbers, BOOL locked,
                              const std::function<void(LONG recordNumber, const BYTE* stored)>& visit,
                              LONG* unread = nullptr);

    // A database with indexes of its own beyond the key index keeps them in
    // step through these: every rebuild clears them and then offers each used
    // record (the stored bytes) in slot order.
    // Whether a stored record reads as this database writes its records; a
    // damaged one is skipped by the index, the count and the iteration, as
    // is a slot whose check the open found broken.
    virtual BOOL IsRecordSound(const BYTE* /*storedRecord*/) const { return TRUE; }
    virtual void OnIndexesCleared() {}
    virtual void OnRecordIndexed(LONG /*recordNumber*/, const BYTE* /*storedRecord*/) {}
    // The rebuild's end: every record of the file's `slotCount` slots as
    // that pass read them has been offered.
    virtual void OnIndexesRebuilt(LONG /*slotCount*/) {}
    // Every add and write through AddFileRecord(s)/WriteFileRecord, once it
    // succeeded (the stored bytes), and every slot a write or delete is about
    // to change, before it does: an index that must never vouch for what a
    // slot no longer holds follows each change in place.
    virtual void OnRecordWritten(LONG /*recordNumber*/, const BYTE* /*storedRecord*/) {}
    virtual void OnRecordChanging(LONG /*recordNumber*/) {}

    CDbyteFile m_File;
    BOOL m_bOpen = FALSE;
    LONG m_nRecordCount = 0;
    COTPHashTable m_KeyIndex;

private:
    uint32_t m_recordSize = 0;
    uint32_t m_keyOffset = 0;
    uint32_t m_keyWidth = 0;
    KRMRecordCipher m_cipher;
    int m_findOrAddDepth = 0;
    tagDbyteFileCondition m_condition;
    LONG m_damagedRecords = 0;
    // Slots the open found damaged (CDbyteFile::FindDamagedSlots): no
    // reader hands them out, until this object writes or deletes them.
    std::set<LONG> m_damagedSlots;
    BOOL IsSound(LONG recordNumber, const BYTE* storedRecord) const
    {
        return (m_damagedSlots.empty() || m_damagedSlots.count(recordNumber) == 0) && IsRecordSound(storedRecord);
    }
    CString m_damageReport;
    void ReportDamage(const CString& keptCopy, BOOL show);
    // Per record number, a case-folded hash of its key (0: not known). A
    // bucket of the key index holds the numbers of many keys; this lets a
    // lookup skip the others without reading their slots.
    std::vector<uint32_t> m_keyFolds;
    // The files that stand for changes whose flush is carried.
    std::vector<CString> m_standingFiles;
    void RememberKey(LONG recordNumber, const char* key);
    void ForgetKey(LONG recordNumber);
};
