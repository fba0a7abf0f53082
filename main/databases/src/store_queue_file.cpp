#include "databases/store_queue_file.h"

#include <cstddef>
#include <type_traits>

#include "databases/failed_store_queue.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/last_error.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"

namespace {

BOOL SameServer(const _KRMToStoreEntry& entry, const char* nickname)
{
    return nickname == nullptr || KRMFieldEqualsNoCase(entry.serverNickname, sizeof(entry.serverNickname), nickname);
}

}  // namespace

template <class Entry, class Record>
CKRMStoreQueueFile<Entry, Record>::CKRMStoreQueueFile(const tagKRMStoreQueueTexts& texts) : m_texts(texts)
{
    SetKeyField(offsetof(_KRMToStoreEntry, sopInstanceUid), sizeof(_KRMToStoreEntry::sopInstanceUid));
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::OpenPath(const char* path)
{
    tagKRMDatabaseOpenOptions options;
    options.conversionCaption = m_texts.conversionCaption;
    options.conversionText = m_texts.conversionText;
    options.growth = TRUE;
    return OpenFile(path, kRecordSize, options);
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::GetNextRecord(LONG& cursor, Record* record)
{
    return GetNextWithPrefix(cursor, record, kPrefix);
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::ReadRecord(LONG recordNumber, Record* record)
{
    return GetRecordWithPrefix(recordNumber, record, kPrefix);
}

template <class Entry, class Record>
LONG CKRMStoreQueueFile<Entry, Record>::FindRecord(const char* uid, const char* serverNickname, Record* record)
{
    COSPCriticalSectionLock lock(this);
    if (!IsOpen() || uid == nullptr || *uid == 0)
        return -1;
    RefreshIndex();
    const COTPHashTable::Bucket& bucket = KeyCandidates(uid);
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        Record candidate;
        BOOL empty = FALSE;
        const LONG number = static_cast<LONG>(bucket.GetAt(i));
        if (!MayHoldKey(number, uid))
            continue;
        if (!m_File.ReadRecord(number, &candidate.entry, &empty) || empty)
            continue;
        const _KRMToStoreEntry& head = Head(candidate.entry);
        if (!KRMFieldEqualsNoCase(head.sopInstanceUid, sizeof(head.sopInstanceUid), uid) ||
            !SameServer(head, serverNickname))
            continue;
        if (record != nullptr) {
            candidate.recordNumber = number;
            *record = candidate;
        }
        return number;
    }
    return -1;
}

template <class Entry, class Record>
int CKRMStoreQueueFile<Entry, Record>::FindRecordsOfImage(const char* uid, std::vector<LONG>& recordNumbers)
{
    COSPCriticalSectionLock lock(this);
    recordNumbers.clear();
    if (!IsOpen() || uid == nullptr || *uid == 0)
        return 0;
    RefreshIndex();
    const COTPHashTable::Bucket& bucket = KeyCandidates(uid);
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        Entry entry;
        BOOL empty = FALSE;
        const LONG number = static_cast<LONG>(bucket.GetAt(i));
        if (!MayHoldKey(number, uid))
            continue;
        if (m_File.ReadRecord(number, &entry, &empty) && !empty &&
            KRMFieldEqualsNoCase(Head(entry).sopInstanceUid, sizeof(Head(entry).sopInstanceUid), uid))
            recordNumbers.push_back(number);
    }
    return static_cast<int>(recordNumbers.size());
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::IsRecordSound(const BYTE* storedRecord) const
{
    return KRMFieldIsSoundUid(Head(*reinterpret_cast<const Entry*>(storedRecord)).sopInstanceUid, TRUE);
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::AddUnlessHeld(const CString& uid, const CString& nickname,
                                                      const Entry& stored, const char* addFailure)
{
    COSPCriticalSectionLock lock(this);
    if (!IsOpen()) {
        OSPLastError = OSPTranslate("The database is not opened!");
        return FALSE;
    }
    FindOrAddStep step(*this);
    if (!step.IsHeld())
        return FALSE;
    if (FindRecord(uid, nickname) != -1)
        return TRUE;
    if (AddFileRecord(&stored, TransferQueueRefreshFlag()) == -1) {
        if (addFailure != nullptr)
            OSPLastError = OSPTranslate(addFailure);
        return FALSE;
    }
    return TRUE;
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::DeleteMatching(const char* uid, const char* serverNickname)
{
    return DeleteEveryFound([&] { return FindRecord(uid, serverNickname); });
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::DeleteImage(const char* uid)
{
    return DeleteMatching(uid, nullptr);
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::DeleteImageForServer(const char* uid, const char* serverNickname)
{
    return DeleteMatching(uid, serverNickname ? serverNickname : "");
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::DeleteRecord(LONG recordNumber)
{
    COSPCriticalSectionLock lock(this);
    if (recordNumber == -1)
        return TRUE;
    RefreshIndex();
    Entry entry;
    BOOL empty = FALSE;
    // Asked whether the slot is empty, the file also notes an empty slot
    // for reuse; the failed-store queue has never asked, and where its next
    // record lands stays as it was.
    BOOL* askEmpty = std::is_same_v<Entry, _KRMToStoreEntry> ? &empty : nullptr;
    if (!IsOpen() || !m_File.ReadRecord(recordNumber, &entry, askEmpty)) {
        OSPLastError = OSPTranslate("The specified entry does not exist");
        return FALSE;
    }
    return DeleteFileRecord(recordNumber, FALSE);
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::WriteCsv(
    const char* path, const char* header,
    const std::function<void(COSPBufferedFile& file, const Record& record)>& line)
{
    COSPCriticalSectionLock lock(this);
    LONG cursor = -1;
    if (!GetFirst(cursor)) {
        OSPLastError = OSPTranslate("Unable to get first record from database.");
        return FALSE;
    }
    COSPBufferedFile file(51200);
    if (!file.OpenWriteText(path, _SH_DENYNO, TRUE)) {
        OSPLastError.Format(OSPTranslateFormat("Unable to open and save to the file '%s'").GetString(),
                            path ? path : "");
        return FALSE;
    }
    file.WriteFormatted("%s", header);
    Record record;
    while (GetNextRecord(cursor, &record))
        line(file, record);
    return file.Close();
}

template <class Entry, class Record>
BOOL CKRMStoreQueueFile<Entry, Record>::ExportCsvToFolder(const char* folder)
{
    CString path;
    path.Format("%s/%s", folder ? folder : "", m_texts.csvFileName);
    return ExportCsv(path);
}

template class CKRMStoreQueueFile<_KRMToStoreEntry, _KRMToStoreRecord>;
template class CKRMStoreQueueFile<_KRMFailedStoreEntry, _KRMFailedStoreRecord>;
