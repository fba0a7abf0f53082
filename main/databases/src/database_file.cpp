/*
 * Wraps one fixed-size record file with locking, an in-memory key index and damage handling.
 * OpenFile inspects the file before anything can write to it, opens it, notes damaged slots and
 * builds the index; RefreshIndex rebuilds that index whenever the file's change counter has moved.
 * Readers pass records through IsSound and hand them out behind a prefix holding the record
 * number, while the writers keep index and count in step without a rescan. Public operations share
 * one lock, which nested calls take again on the same thread. Files standing for unflushed changes
 * are deleted only once those changes are flushed.
 */
#include "databases/database_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "configuration/program_configuration.h"
#include "platform/data_folders.h"
#include "platform/file_system.h"
#include "databases/record_text.h"
#include "utility/last_error.h"
#include "utility/file_names.h"
#include "utility/folders.h"
#include "utility/paths.h"
#include "utility_ui/message_box.h"
#include "utility/scoped_lock.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace {

// Ends the progress level whatever way the open sequence leaves.
class ProgressLevel {
public:
    explicit ProgressLevel(BOOL wanted)
    {
        if (wanted)
            m_level = COSPStatus::Global().BeginLevel(OSPTranslate("Mounting Database"), 1.0, 0);
    }
    ~ProgressLevel()
    {
        if (m_level != OSP_STATUS_NO_LEVEL)
            COSPStatus::Global().EndLevel(m_level);
    }
    // The engine reports through a plain function; the level's callback is
    // handed over through the thread that runs the open.
    CDbyteProgressCallback Callback() const
    {
        // Without a level the engine gets no callback at all.
        if (m_level == OSP_STATUS_NO_LEVEL)
            return nullptr;
        s_position = COSPStatus::GetPositionCallback(m_level);
        // The lambda captures nothing, so it converts to a plain function pointer; the target
        // travels in s_position. Since that is thread-local, the position is reported only when
        // the engine calls back on the thread that called Callback.
        return [](double fraction) {
            if (s_position != nullptr)
                s_position(fraction);
        };
    }

private:
    static thread_local OSPPositionCallback s_position;
    UINT m_level = OSP_STATUS_NO_LEVEL;
};

thread_local OSPPositionCallback ProgressLevel::s_position = nullptr;

// FNV-1a over the ASCII-folded text; never 0, which means "not known".
uint32_t FoldedKeyHash(const char* key)
{
    uint32_t hash = 2166136261u;
    for (const char* c = key; c && *c; ++c) {
        char folded = *c;
        if (folded >= 'A' && folded <= 'Z')
            folded = static_cast<char>(folded - 'A' + 'a');
        hash = (hash ^ static_cast<unsigned char>(folded)) * 16777619u;
    }
    // Setting the lowest bit rules out 0 at the price of merging pairs of hashes, for example 6
    // and 7. That is harmless here, because an equal hash only means that the record may hold the
    // key.
    return hash | 1u;
}

// Keys enter the index folded to lower case, as lookups compare them
// ignoring case: a key in another letter case finds the same bucket.
CString IndexKey(const char* key)
{
    CString folded(key ? key : "");
    folded.MakeLower();
    return folded;
}

// The text is a format with one place for the last error. The finished message goes out through
// "%s", so a percent sign inside the error text is not read as a format again.
void ShowWarning(const char* caption, const char* text)
{
    const CString format = OSPTranslateFormat(text);
    CString message;
    message.Format(format.GetString(), OSPLastError.GetString());
    OSPMessageBoxWarning(OSPTranslate(caption), "%s", message.GetString());
}

// The damaged file as it was found, kept beside it before anything writes to
// it: the record file's name with "DAMAGED" after its extension.
CString KeepDamagedCopy(const char* path)
{
    CString folder, base, extension;
    OSPSplitPathParts(path, folder, base, extension);
    CString keptExtension = extension;
    // Accepts the extension with or without its dot: ".dat" and "dat" both become "datDAMAGED".
    keptExtension.TrimLeft('.');
    keptExtension += "DAMAGED";
    const CString copy = OSPMakeUniqueFilePath(folder, base, keptExtension);
    // TRUE makes CopyFile fail rather than replace a file that already has this name.
    return CopyFile(path, copy, TRUE) ? copy : CString();
}

}  // namespace

// Gives the first reason that applies, worded to follow "is damaged:" in the message of OpenFile.
// The result is empty if none of the three conditions is set.
CString KRMDamagedFileReason(const tagDbyteFileCondition& condition)
{
    if (condition.headerCutShort)
        return OSPTranslate("its header is cut short");
    if (condition.notDatabase)
        return OSPTranslate("it is not a database file");
    if (condition.emptied) {
        CString text;
        text.Format(OSPTranslateFormat("it is empty, though its change file shows that %llu record slots were written to it")
                        .GetString(),
                    static_cast<unsigned long long>(condition.expectedSlots));
        return text;
    }
    return CString();
}

CKRMDatabaseFile::CKRMDatabaseFile() = default;

CKRMDatabaseFile::~CKRMDatabaseFile()
{
    Close();
}

// Scheme 1 gives mode 2; every other scheme gives mode 1.
int CKRMDatabaseFile::AccessModeFromScheme()
{
    return theConfiguration.m_databaseAccessScheme == 1 ? 2 : 1;
}

BOOL CKRMDatabaseFile::TransferQueueRefreshFlag()
{
    // The conditional applies to the whole && expression: FALSE needs both scheme 0 and the
    // exclusive setting, and any other combination gives TRUE.
    return theConfiguration.m_databaseAccessScheme == 0 && theConfiguration.m_exclusiveTransferDatabases ? FALSE
                                                                                                          : TRUE;
}

// Can be called again on an open object; the old file is closed first. A FALSE result leaves
// m_bOpen FALSE, so the other methods turn their work away. The steps depend on their order:
// inspect, keep a copy, convert, open, find damage, report, and only then extend a shortened file.
BOOL CKRMDatabaseFile::OpenFile(const char* path, uint32_t recordSize, const tagKRMDatabaseOpenOptions& options)
{
    COSPCriticalSectionLock lock(this);
    ProgressLevel progress(options.progress);
    // A database folder holds a clinic's data wherever it lies: below it no
    // link is followed and no one else's file is used (data_folders.h).
    CString recordFileName, databaseFolder;
    OSPSplitPath(path, recordFileName, databaseFolder);
    qm::platform::AddDataFolder(databaseFolder.GetString());

    // All state of the previous file goes before the first possible return, so a failed open
    // cannot leave old keys, counts or damage text behind.
    m_File.Close();
    m_bOpen = FALSE;
    m_nRecordCount = 0;
    m_KeyIndex.RemoveAll();
    m_keyFolds.clear();
    OnIndexesCleared();
    m_recordSize = recordSize;
    m_damagedRecords = 0;
    m_damagedSlots.clear();
    m_damageReport.Empty();

    // A file that cannot be read is left as it is: opening it would give it a
    // fresh header and with it an empty database.
    m_condition = CDbyteFile::InspectFile(path, options.growth);
    if (m_condition.IsUnreadable()) {
        m_damageReport.Format(OSPTranslateFormat("The database file '%s' is damaged: %s. Nothing was read from it and it "
                                                 "is left as it is; the database stays off-line until the file is "
                                                 "restored from a backup.")
                                  .GetString(),
                              path, KRMDamagedFileReason(m_condition).GetString());
        OSPLastError = m_damageReport;
        // Shown also where an access failure stays silent: it is no failure
        // to reach the file, and it would go unnoticed.
        if (options.reportDamage)
            OSPMessageBoxWarning(OSPTranslate(kDamagedCaption), "%s", m_damageReport.GetString());
        return FALSE;
    }
    // Kept before the first write can fill the cut slot.
    const CString keptCopy =
        m_condition.cutSlotBytes != 0 || m_condition.slotsLostAtEnd != 0 ? KeepDamagedCopy(path) : CString();

    // Conversion rewrites the file, so it has to follow the damaged copy and precede Open, which
    // expects the new record size.
    if (options.conversionCaption != nullptr) {
        if (!CDbyteFile::ConvertRecordSize(path, recordSize, 2, progress.Callback())) {
            ShowWarning(options.conversionCaption, options.conversionText ? options.conversionText : "%s");
            return FALSE;
        }
    }

    const int mode = options.useAccessScheme ? AccessModeFromScheme() : 1;
    m_bOpen = m_File.Open(path, recordSize, mode);
    if (!m_bOpen && options.warnOnFailure) {
        ShowWarning(options.failureCaption ? options.failureCaption : kStandardFailureCaption,
                    options.failureText ? options.failureText : kStandardFailureText);
    }
    if (options.growth)
        m_File.SetPreallocation(TRUE, CDbyteFile::kDefaultBlockSlots);
    if (m_bOpen) {
        std::vector<LONG> damaged;
        // These slots must be known before the index is built, and forgetting the seen counter
        // makes RefreshIndex in ReportDamage do a full rebuild rather than return the cached
        // count.
        m_File.FindDamagedSlots(damaged);
        m_damagedSlots.insert(damaged.begin(), damaged.end());
        // Counted again with the damaged slots left out.
        m_File.ForgetLastSeenCounter();
        ReportDamage(keptCopy, options.reportDamage);
        // Reported (and the file as found kept): the lost end's slots come
        // back empty, so that the change file and the file agree again.
        if (m_condition.cutSlotBytes == 0 && m_condition.slotsLostAtEnd != 0)
            m_File.ExtendToSlotCount(m_condition.expectedSlots);
    }
    return m_bOpen;
}

// Builds the index as well as the message, so it has to run on every successful open, damaged or
// not.
void CKRMDatabaseFile::ReportDamage(const CString& keptCopy, BOOL show)
{
    // Comes before the test below because the rebuild is what sets m_damagedRecords.
    const LONG kept = RefreshIndex();
    if (m_condition.cutSlotBytes == 0 && m_condition.slotsLostAtEnd == 0 && m_damagedRecords == 0)
        return;
    CString text;
    // A cut slot takes precedence over lost slots, so only one of the two sentences appears.
    // Record numbers start at 0: with 10 whole slots, numbers 0 to 9 are intact and the file ends
    // inside record 10.
    if (m_condition.cutSlotBytes != 0) {
        text.Format(OSPTranslateFormat("The database file '%s' is damaged: it ends inside record %llu, which is lost "
                                       "with anything that followed it.")
                        .GetString(),
                    GetPath().GetString(), static_cast<unsigned long long>(m_condition.wholeSlots));
    } else if (m_condition.slotsLostAtEnd != 0) {
        text.Format(OSPTranslateFormat("The database file '%s' is damaged: it is cut short before record %llu, and the "
                                       "%llu record slots that followed are lost.")
                        .GetString(),
                    GetPath().GetString(), static_cast<unsigned long long>(m_condition.wholeSlots),
                    static_cast<unsigned long long>(m_condition.slotsLostAtEnd));
    }
    if (m_damagedRecords != 0) {
        CString part;
        part.Format(OSPTranslateFormat("%ld records of the database file '%s' are damaged and are not used.").GetString(),
                    static_cast<long>(m_damagedRecords), GetPath().GetString());
        text += text.IsEmpty() ? part : " " + part;
    }
    CString keptText;
    keptText.Format(OSPTranslateFormat(" %ld records were kept.").GetString(), static_cast<long>(kept));
    text += keptText;
    if (!keptCopy.IsEmpty()) {
        CString copyText;
        copyText.Format(OSPTranslateFormat("\n\nThe file as it was found is kept as '%s'.").GetString(),
                        keptCopy.GetString());
        text += copyText;
    }
    m_damageReport = text;
    OSPLastError = text;
    if (show)
        OSPMessageBoxWarning(OSPTranslate(kDamagedCaption), "%s", text.GetString());
}

void CKRMDatabaseFile::Close()
{
    COSPCriticalSectionLock lock(this);
    // The flush has to come before the close, and its result decides below whether the standing
    // files may go.
    const BOOL flushed = m_File.FlushPending();
    m_File.Close();
    m_bOpen = FALSE;
    // Not flushed: the files stay, and a later start redoes what they
    // stand for.
    std::vector<CString> files;
    // The list is emptied in either case, so files left on disk are no longer tracked by this
    // object.
    files.swap(m_standingFiles);
    if (flushed)
        for (const CString& file : files)
            OSPDeleteFile(file);
}

// Hands over a file that can redo a change not yet flushed. It is deleted once a flush succeeds,
// whether by Close, FlushPendingNow or the pair WriteBackForFlush and FlushedWith.
void CKRMDatabaseFile::KeepUntilFlushed(const CString& standingFile)
{
    COSPCriticalSectionLock lock(this);
    m_standingFiles.push_back(standingFile);
}

// First half of a flush shared with the caller. The returned files now belong to the caller, who
// must flush the file system of flushedFolder and then pass them to FlushedWith with the outcome.
// An empty result can mean that nothing was pending or that the flush made here failed; in the
// latter case the standing files stay in the list.
std::vector<CString> CKRMDatabaseFile::WriteBackForFlush(const char* flushedFolder)
{
    COSPCriticalSectionLock lock(this);
    std::vector<CString> files;
    if (m_standingFiles.empty() && !m_File.HasPendingFlush())
        return files;
    // Where the caller's flush would not carry them, they are flushed here,
    // at their own cost.
    const BOOL carried = m_File.SharesFileSystemWith(flushedFolder) && m_File.WriteBackPending();
    if (!carried && !m_File.FlushPending())
        return files;
    files.swap(m_standingFiles);
    return files;
}

// Second half of the shared flush. On success the pending changes count as flushed and the files
// are deleted; otherwise they return to the list for a later attempt. The caller's vector is empty
// afterwards either way.
void CKRMDatabaseFile::FlushedWith(std::vector<CString>& standingFiles, BOOL flushed)
{
    COSPCriticalSectionLock lock(this);
    if (flushed) {
        m_File.TakePendingAsFlushed();
        for (const CString& file : standingFiles)
            OSPDeleteFile(file);
    } else {
        // Inserted at the front, so they stay ahead of files that KeepUntilFlushed added in the
        // meantime and the list keeps its order.
        m_standingFiles.insert(m_standingFiles.begin(), standingFiles.begin(), standingFiles.end());
    }
    standingFiles.clear();
}

// On failure the standing files remain listed and on disk, so the call can be repeated.
BOOL CKRMDatabaseFile::FlushPendingNow()
{
    COSPCriticalSectionLock lock(this);
    if (!m_File.FlushPending())
        return FALSE;
    std::vector<CString> files;
    files.swap(m_standingFiles);
    for (const CString& file : files)
        OSPDeleteFile(file);
    return TRUE;
}

BOOL CKRMDatabaseFile::IsOpen()
{
    COSPCriticalSectionLock lock(this);
    return m_bOpen;
}

// Must be set before the index is built, because a width of 0 means that the record has no key and
// RefreshIndex then adds none.
void CKRMDatabaseFile::SetKeyField(uint32_t offset, uint32_t width)
{
    m_keyOffset = offset;
    m_keyWidth = width;
}

CString CKRMDatabaseFile::KeyOf(const BYTE* storedRecord) const
{
    // The field must lie wholly within the record: offset 100 and width 64 fit a record size of
    // 164, while a size of 163 gives an empty key.
    if (m_keyWidth == 0 || m_keyOffset + m_keyWidth > m_recordSize)
        return CString();
    return KRMFieldText(reinterpret_cast<const char*>(storedRecord) + m_keyOffset, m_keyWidth);
}

// Yields candidates from the case-folded bucket only. The reference points into the index, so it
// should not be held across a call that changes or rebuilds the index, such as RefreshIndex.
const COTPHashTable::Bucket& CKRMDatabaseFile::KeyCandidates(const char* key) const
{
    return m_KeyIndex.GetBucket(IndexKey(key));
}

void CKRMDatabaseFile::RememberKey(LONG recordNumber, const char* key)
{
    if (recordNumber < 0)
        return;
    const size_t index = static_cast<size_t>(recordNumber);
    // Gaps are filled with 0, "not known": storing record 5 in an empty vector gives six entries,
    // with 0 to 4 unknown.
    if (index >= m_keyFolds.size())
        m_keyFolds.resize(index + 1, 0);
    m_keyFolds[index] = FoldedKeyHash(key);
}

void CKRMDatabaseFile::ForgetKey(LONG recordNumber)
{
    if (recordNumber >= 0 && static_cast<size_t>(recordNumber) < m_keyFolds.size())
        m_keyFolds[static_cast<size_t>(recordNumber)] = 0;
}

// FALSE is a firm no and spares reading the record. TRUE only means that it must be read and
// compared, as it also covers unknown records and equal hashes.
BOOL CKRMDatabaseFile::MayHoldKey(LONG recordNumber, const char* key) const
{
    if (recordNumber < 0 || static_cast<size_t>(recordNumber) >= m_keyFolds.size())
        return TRUE;
    const uint32_t known = m_keyFolds[static_cast<size_t>(recordNumber)];
    return known == 0 || known == FoldedKeyHash(key);
}

// Adds the prefix to what ReadEachStoredRecord delivers. One buffer serves all records, so visit
// must copy whatever it wants to keep beyond its call.
LONG CKRMDatabaseFile::ReadEachRecord(const std::vector<LONG>& numbers, BOOL locked,
                                      const std::function<void(const void* inMemoryRecord)>& visit)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen)
        return 0;
    std::vector<BYTE> inMemory(kDefaultPrefix + m_recordSize, 0);
    return ReadEachStoredRecord(numbers, locked, [&](LONG number, const BYTE* stored) {
        const int32_t prefix = number;
        std::memcpy(inMemory.data(), &prefix, sizeof(prefix));
        std::memcpy(inMemory.data() + kDefaultPrefix, stored, m_recordSize);
        visit(inMemory.data());
    });
}

LONG CKRMDatabaseFile::ReadEachStoredRecord(const std::vector<LONG>& numbers, BOOL locked,
                                            const std::function<void(LONG recordNumber, const BYTE* stored)>& visit,
                                            LONG* unread)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen)
        return 0;
    const LONG visited = m_File.ReadRecordRuns(numbers, locked, [&](LONG number, const void* stored) {
        // A damaged record is handed out by no reader.
        if (!IsSound(number, static_cast<const BYTE*>(stored)))
            return;
        visit(number, static_cast<const BYTE*>(stored));
    }, unread);
    // A negative result from the engine is turned into 0. The callback returns nothing, so the
    // engine cannot tell that a damaged record was skipped, and the number need not equal the
    // calls to visit.
    return visited < 0 ? 0 : visited;
}

LONG CKRMDatabaseFile::RefreshIndex()
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen)
        return 0;
    // An unchanged file costs only this check, which is why callers can refresh before each
    // lookup.
    if (!m_File.IsModified(TRUE))
        return m_nRecordCount;

    m_KeyIndex.RemoveAll();
    m_keyFolds.clear();
    OnIndexesCleared();
    // IsModified above took the counter as seen, so one pass suffices: a
    // change another process makes during it is rebuilt at the next refresh.
    m_damagedRecords = 0;
    LONG damaged = 0;
    const LONG count = m_File.ScanAllRecords([this, &damaged](LONG found, const void* stored) {
        const BYTE* record = static_cast<const BYTE*>(stored);
        // A damaged record is neither counted nor found, nor handed out.
        if (!IsSound(found, record)) {
            ++damaged;
            return;
        }
        OnRecordIndexed(found, record);
        if (m_keyWidth != 0) {
            const CString key = KeyOf(record);
            m_KeyIndex.Add(IndexKey(key), static_cast<DWORD>(found));
            RememberKey(found, key);
        }
    });
    m_damagedRecords = damaged;
    // The scan counts every record it passes, damaged ones included: 100 found with 3 damaged
    // leaves 97.
    m_nRecordCount = count - damaged;
    // Passes the number of slots, not of records; record numbers are slot positions, so with
    // deleted records in between they can be higher than the record count.
    OnIndexesRebuilt(static_cast<LONG>(m_File.GetSlotCount()));
    return m_nRecordCount;
}

LONG CKRMDatabaseFile::GetRecordCount()
{
    COSPCriticalSectionLock lock(this);
    return RefreshIndex();
}

// Sets the cursor for GetNext or GetNextRun. It is -1 if there is no record or the file is not
// open, and the readers answer such a cursor with nothing.
BOOL CKRMDatabaseFile::GetFirst(LONG& cursor)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen) {
        cursor = -1;
        return FALSE;
    }
    cursor = m_File.FindFirstRecord();
    RefreshIndex();
    return cursor != -1;
}

BOOL CKRMDatabaseFile::GetNextWithPrefix(LONG& cursor, void* inMemoryRecord, uint32_t prefixSize)
{
    COSPCriticalSectionLock lock(this);
    if (cursor == -1 || !m_bOpen || inMemoryRecord == nullptr)
        return FALSE;
    BYTE* bytes = static_cast<BYTE*>(inMemoryRecord);
    LONG found = -1;
    // Damaged records are passed over here, so the caller sees only the next sound one.
    do {
        if (m_File.FindNextRecord(cursor, bytes + prefixSize, &found) != 1)
            return FALSE;
    } while (!IsSound(found, bytes + prefixSize));
    const int32_t number = found;
    std::memcpy(bytes, &number, sizeof(number));
    // The cursor names the slot where the next search begins: after record 7 it is 8.
    cursor = found + 1;
    return TRUE;
}

BOOL CKRMDatabaseFile::GetRecordWithPrefix(LONG recordNumber, void* inMemoryRecord, uint32_t prefixSize)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || inMemoryRecord == nullptr || recordNumber < 0)
        return FALSE;
    BYTE* bytes = static_cast<BYTE*>(inMemoryRecord);
    // A deleted record's slot still reads, empty: it is no record any more.
    BOOL isEmpty = FALSE;
    if (!m_File.ReadRecord(recordNumber, bytes + prefixSize, &isEmpty) || isEmpty ||
        !IsSound(recordNumber, bytes + prefixSize))
        return FALSE;
    const int32_t number = recordNumber;
    std::memcpy(bytes, &number, sizeof(number));
    return TRUE;
}

// Reads up to "most" records in one go. The optional accept sees the stored form before the prefix
// is added, so refused records cost no copy. As in ReadEachRecord, the buffer is reused between
// visits.
LONG CKRMDatabaseFile::GetNextRun(LONG& cursor, LONG most, const std::function<void(const void* inMemoryRecord)>& visit,
                                  const std::function<bool(LONG recordNumber, const void* storedRecord)>& accept)
{
    COSPCriticalSectionLock lock(this);
    if (cursor == -1 || !m_bOpen)
        return 0;
    std::vector<BYTE> inMemory(kDefaultPrefix + m_recordSize, 0);
    const LONG visited = m_File.FindNextRecords(cursor, most, [&](LONG number, const void* stored) {
        // A damaged record is handed out by no reader.
        if (!IsSound(number, static_cast<const BYTE*>(stored)))
            return;
        if (accept && !accept(number, stored))
            return;
        const int32_t prefix = number;
        std::memcpy(inMemory.data(), &prefix, sizeof(prefix));
        std::memcpy(inMemory.data() + kDefaultPrefix, stored, m_recordSize);
        visit(inMemory.data());
    });
    return visited < 0 ? 0 : visited;
}

BOOL CKRMDatabaseFile::GetNext(LONG& cursor, void* inMemoryRecord)
{
    return GetNextWithPrefix(cursor, inMemoryRecord, kDefaultPrefix);
}

BOOL CKRMDatabaseFile::GetRecord(LONG recordNumber, void* inMemoryRecord)
{
    return GetRecordWithPrefix(recordNumber, inMemoryRecord, kDefaultPrefix);
}

LONG CKRMDatabaseFile::AddFileRecord(const void* storedRecord, BOOL notifySelf)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || storedRecord == nullptr)
        return -1;
    const LONG number = m_File.AddRecord(storedRecord, notifySelf);
    if (number == -1)
        return -1;
    // Count, hooks and index are brought up to date by hand, so the new record can be found
    // without a rebuild.
    ++m_nRecordCount;
    OnRecordWritten(number, static_cast<const BYTE*>(storedRecord));
    if (m_keyWidth != 0) {
        const CString key = KeyOf(static_cast<const BYTE*>(storedRecord));
        m_KeyIndex.Add(IndexKey(key), static_cast<DWORD>(number));
        RememberKey(number, key);
    }
    return number;
}

LONG CKRMDatabaseFile::AddFileRecords(const BYTE* storedRecords, LONG count, std::vector<LONG>& numbers,
                                      BOOL notifySelf)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || storedRecords == nullptr || count <= 0)
        return 0;
    // Numbers already in the caller's vector are kept. With 3 there before and 2 added, entries 3
    // and 4 belong to the first and second stored record.
    const size_t before = numbers.size();
    const LONG added = m_File.AddRecords(storedRecords, count, numbers, notifySelf);
    numbers.resize(before + static_cast<size_t>(std::max<LONG>(added, 0)));
    m_nRecordCount += added;
    for (LONG i = 0; i < added; ++i)
        OnRecordWritten(numbers[before + static_cast<size_t>(i)], storedRecords + size_t(i) * m_File.GetRecordSize());
    if (m_keyWidth != 0) {
        for (LONG i = 0; i < added; ++i) {
            const CString key = KeyOf(storedRecords + size_t(i) * m_File.GetRecordSize());
            const LONG number = numbers[before + static_cast<size_t>(i)];
            m_KeyIndex.Add(IndexKey(key), static_cast<DWORD>(number));
            RememberKey(number, key);
        }
    }
    return added;
}

BOOL CKRMDatabaseFile::WriteFileRecord(LONG recordNumber, const void* storedRecord, BOOL notifySelf)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || storedRecord == nullptr || recordNumber < 0)
        return FALSE;
    if (m_keyWidth != 0)
        RememberKey(recordNumber, KeyOf(static_cast<const BYTE*>(storedRecord)));
    // Announced before the write, while the file still holds the old content; OnRecordWritten
    // follows only if the write succeeds.
    OnRecordChanging(recordNumber);
    if (!m_File.WriteRecord(recordNumber, storedRecord, notifySelf))
        return FALSE;
    // The slot now holds freshly written content, so its old damage mark no longer applies.
    m_damagedSlots.erase(recordNumber);
    OnRecordWritten(recordNumber, static_cast<const BYTE*>(storedRecord));
    return TRUE;
}

// Calls find again after each deletion until it answers -1, so three matches mean four calls. The
// lookup has to reflect the deletions already made, or it would return the same record again. If a
// deletion fails the loop stops with FALSE, and earlier deletions stand.
BOOL CKRMDatabaseFile::DeleteEveryFound(const std::function<LONG()>& find)
{
    COSPCriticalSectionLock lock(this);
    if (!IsOpen())
        return FALSE;
    RefreshIndex();
    for (;;) {
        const LONG number = find();
        if (number == -1)
            return TRUE;
        if (!DeleteFileRecord(number, FALSE))
            return FALSE;
    }
}

// Makes "look it up, add it if absent" one step towards other threads and other processes. The
// object lock is taken first and held until destruction, even if the step fails; m_held tells
// whether the step may be relied on.
CKRMDatabaseFile::FindOrAddStep::FindOrAddStep(CKRMDatabaseFile& database) : m_database(database)
{
    m_database.Lock();
    if (!m_database.m_bOpen) {
        OSPLastError = OSPTranslate("The database is not opened!");
        return;
    }
    // Only the outermost step takes the file lock. A nested one raises the depth from 1 to 2 and
    // leaves the lock alone, and its destructor lowers the depth to 1 again.
    if (m_database.m_findOrAddDepth == 0) {
        if (!m_database.m_File.LockFindOrAdd())
            return;
        m_tookFileLock = TRUE;
    }
    ++m_database.m_findOrAddDepth;
    m_held = TRUE;
    // Refreshed after the file lock is held, so that records other processes added before it are
    // seen by the lookup.
    m_database.RefreshIndex();
}

// Undoes just what the constructor achieved, in reverse order, with the object lock released last.
CKRMDatabaseFile::FindOrAddStep::~FindOrAddStep()
{
    if (m_held)
        --m_database.m_findOrAddDepth;
    if (m_tookFileLock)
        m_database.m_File.UnlockFindOrAdd();
    m_database.Unlock();
}

BOOL CKRMDatabaseFile::DeleteFileRecord(LONG recordNumber, BOOL notifySelf)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || recordNumber < 0)
        return FALSE;
    if (m_keyWidth != 0) {
        // The key is read before the deletion, because it is needed to find the index bucket and
        // an emptied slot no longer holds it.
        std::vector<BYTE> record(m_recordSize);
        BOOL empty = FALSE;
        if (m_File.ReadRecord(recordNumber, record.data(), &empty) && !empty)
            m_KeyIndex.Remove(IndexKey(KeyOf(record.data())), static_cast<DWORD>(recordNumber));
        ForgetKey(recordNumber);
    }
    OnRecordChanging(recordNumber);
    if (!m_File.DeleteRecord(recordNumber, notifySelf))
        return FALSE;
    m_damagedSlots.erase(recordNumber);
    if (m_nRecordCount > 0)
        --m_nRecordCount;
    return TRUE;
}

// Refreshes first, so that the removal works on an index that includes changes by other processes.
BOOL CKRMDatabaseFile::DeleteRecord(LONG recordNumber)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen)
        return FALSE;
    RefreshIndex();
    return DeleteFileRecord(recordNumber, FALSE);
}

void CKRMDatabaseFile::SetRecordCipher(KRMRecordCipher cipher)
{
    COSPCriticalSectionLock lock(this);
    m_cipher = std::move(cipher);
}

// Enciphers a copy, so the caller's record stays in plain form. Returns the new record number, or
// -1 if no cipher is set.
LONG CKRMDatabaseFile::AddEncipheredRecord(const void* storedRecord)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || !m_cipher || storedRecord == nullptr)
        return -1;
    std::vector<BYTE> copy(static_cast<const BYTE*>(storedRecord), static_cast<const BYTE*>(storedRecord) + m_recordSize);
    m_cipher(copy.data(), m_recordSize);
    const LONG number = m_File.AddRecord(copy.data(), TRUE);
    if (number != -1)
        ++m_nRecordCount;
    return number;
}

BOOL CKRMDatabaseFile::UpdateEncipheredRecord(const void* inMemoryRecord)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || !m_cipher || inMemoryRecord == nullptr)
        return FALSE;
    const BYTE* bytes = static_cast<const BYTE*>(inMemoryRecord);
    // The record number comes from the prefix that the readers put there; a negative one marks a
    // record that was never stored and is refused.
    int32_t number = -1;
    std::memcpy(&number, bytes, sizeof(number));
    if (number < 0)
        return FALSE;
    std::vector<BYTE> copy(bytes + kDefaultPrefix, bytes + kDefaultPrefix + m_recordSize);
    m_cipher(copy.data(), m_recordSize);
    return m_File.WriteRecord(number, copy.data(), TRUE);
}

// Needs a cipher, without which it returns FALSE and leaves the cursor where it is.
BOOL CKRMDatabaseFile::GetNextEnciphered(LONG& cursor, void* inMemoryRecord)
{
    COSPCriticalSectionLock lock(this);
    if (!m_bOpen || !m_cipher)
        return FALSE;
    if (!GetNext(cursor, inMemoryRecord))
        return FALSE;
    DecipherRecord(inMemoryRecord);
    return TRUE;
}

// Works in place and skips the prefix, so the record number stays readable. The same callable is
// used for enciphering and deciphering, so applying it twice must give back the original bytes;
// calling this twice on one record would encipher it again.
void CKRMDatabaseFile::DecipherRecord(void* inMemoryRecord)
{
    COSPCriticalSectionLock lock(this);
    if (inMemoryRecord == nullptr || !m_cipher)
        return;
    m_cipher(static_cast<BYTE*>(inMemoryRecord) + kDefaultPrefix, m_recordSize);
}
