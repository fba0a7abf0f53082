#include "databases/failed_store_queue.h"

#include <cstring>
#include <ctime>

#include "configuration/program_configuration.h"
#include "databases/csv_value.h"
#include "databases/record_text.h"
#include "platform/crt_file.h"
#include "utility/buffered_file.h"
#include "utility/date_time_text.h"
#include "utility/last_error.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"

CKRMDatabaseFailedStores theFailedStoresDatabase;

namespace {

// The local time as "%A, %B %d, %Y", two blanks, "%H:%M".
CString FormatLastSubmitted(uint32_t unixTime)
{
    const std::time_t time = static_cast<std::time_t>(unixTime);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr)
        return CString();
    return OSPFormatTm("%A, %B %d, %Y  %H:%M", local);
}

BOOL SameServer(const _KRMToStoreEntry& entry, const char* nickname)
{
    return nickname == nullptr || KRMFieldEqualsNoCase(entry.serverNickname, sizeof(entry.serverNickname), nickname);
}

}  // namespace

CKRMDatabaseFailedStores::CKRMDatabaseFailedStores()
{
    SetKeyField(offsetof(_KRMToStoreEntry, sopInstanceUid), sizeof(_KRMToStoreEntry::sopInstanceUid));
}

CString CKRMDatabaseFailedStores::GetDatabasePath()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetDatabaseFolder(TRUE).GetString(), kFileName);
    return path;
}

BOOL CKRMDatabaseFailedStores::Open()
{
    return OpenPath(GetDatabasePath());
}

BOOL CKRMDatabaseFailedStores::OpenPath(const char* path)
{
    tagKRMDatabaseOpenOptions options;
    options.conversionCaption = "FailedStores Database";
    options.conversionText = "The FailedStores database could not be updated to the new version.  %s";
    options.growth = TRUE;
    return OpenFile(path, kRecordSize, options);
}

BOOL CKRMDatabaseFailedStores::GetNextRecord(LONG& cursor, _KRMFailedStoreRecord* record)
{
    return GetNextWithPrefix(cursor, record, kPrefix);
}

BOOL CKRMDatabaseFailedStores::ReadRecord(LONG recordNumber, _KRMFailedStoreRecord* record)
{
    return GetRecordWithPrefix(recordNumber, record, kPrefix);
}

LONG CKRMDatabaseFailedStores::FindRecord(const char* uid, const char* serverNickname,
                                          _KRMFailedStoreRecord* record)
{
    COSPCriticalSectionLock lock(this);
    if (!IsOpen() || uid == nullptr || *uid == 0)
        return -1;
    RefreshIndex();
    const COTPHashTable::Bucket& bucket = KeyCandidates(uid);
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        _KRMFailedStoreRecord candidate;
        BOOL empty = FALSE;
        const LONG number = static_cast<LONG>(bucket.GetAt(i));
        if (!MayHoldKey(number, uid))
            continue;
        if (!m_File.ReadRecord(number, &candidate.entry, &empty) || empty)
            continue;
        const _KRMToStoreEntry& head = candidate.entry.toStore;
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

int CKRMDatabaseFailedStores::FindRecordsOfImage(const char* uid, std::vector<LONG>& recordNumbers)
{
    COSPCriticalSectionLock lock(this);
    recordNumbers.clear();
    if (!IsOpen() || uid == nullptr || *uid == 0)
        return 0;
    RefreshIndex();
    const COTPHashTable::Bucket& bucket = KeyCandidates(uid);
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        _KRMFailedStoreEntry entry;
        BOOL empty = FALSE;
        const LONG number = static_cast<LONG>(bucket.GetAt(i));
        if (!MayHoldKey(number, uid))
            continue;
        if (m_File.ReadRecord(number, &entry, &empty) && !empty &&
            KRMFieldEqualsNoCase(entry.toStore.sopInstanceUid, sizeof(entry.toStore.sopInstanceUid), uid))
            recordNumbers.push_back(number);
    }
    return static_cast<int>(recordNumbers.size());
}

BOOL CKRMDatabaseFailedStores::HasImage(const char* uid)
{
    std::vector<LONG> numbers;
    return FindRecordsOfImage(uid, numbers) > 0;
}

BOOL CKRMDatabaseFailedStores::AddFailure(const char* uid, const char* serverNickname, uint32_t resultCode,
                                          const char* errorDetails, uint16_t attempts)
{
    _KRMFailedStoreEntry entry;
    std::memset(&entry, 0, sizeof(entry));
    KRMSetUidField(entry.toStore.sopInstanceUid, uid);
    if (serverNickname != nullptr)
        KRMSetFieldText(entry.toStore.serverNickname, serverNickname);
    entry.resultCode = resultCode;
    KRMSetFieldText(entry.errorDetails, errorDetails);
    entry.toStore.submissionAttempts = attempts;
    entry.lastSubmitted = static_cast<uint32_t>(std::time(nullptr));
    return AddRecord(&entry);
}

BOOL CKRMDatabaseFailedStores::IsRecordSound(const BYTE* storedRecord) const
{
    const _KRMFailedStoreEntry& e = *reinterpret_cast<const _KRMFailedStoreEntry*>(storedRecord);
    return KRMFieldIsSoundUid(e.toStore.sopInstanceUid, TRUE);
}

BOOL CKRMDatabaseFailedStores::AddRecord(const _KRMFailedStoreEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    if (KRMFieldIsEmpty(entry->toStore.sopInstanceUid, sizeof(entry->toStore.sopInstanceUid)))
        return TRUE;
    if (!IsOpen()) {
        OSPLastError = OSPTranslate("The database is not opened!");
        return FALSE;
    }
    FindOrAddStep step(*this);
    if (!step.IsHeld())
        return FALSE;
    const CString uid = KRMFieldText(entry->toStore.sopInstanceUid);
    const CString nickname = KRMFieldText(entry->toStore.serverNickname);
    if (FindRecord(uid, nickname) != -1)
        return TRUE;
    _KRMFailedStoreEntry stored = *entry;
    KRMSetUidField(stored.toStore.sopInstanceUid, uid);
    KRMSetFieldText(stored.toStore.serverNickname, nickname);
    KRMSetFieldText(stored.errorDetails, KRMFieldText(entry->errorDetails));
    stored.toStore.reserved1 = 0;
    stored.toStore.reserved2 = 0;
    return AddFileRecord(&stored, TransferQueueRefreshFlag()) != -1;
}

BOOL CKRMDatabaseFailedStores::DeleteMatching(const char* uid, const char* serverNickname)
{
    return DeleteEveryFound([&] { return FindRecord(uid, serverNickname); });
}

BOOL CKRMDatabaseFailedStores::DeleteImage(const char* uid)
{
    return DeleteMatching(uid, nullptr);
}

BOOL CKRMDatabaseFailedStores::DeleteImageForServer(const char* uid, const char* serverNickname)
{
    return DeleteMatching(uid, serverNickname ? serverNickname : "");
}

BOOL CKRMDatabaseFailedStores::DeleteRecord(LONG recordNumber)
{
    COSPCriticalSectionLock lock(this);
    if (recordNumber == -1)
        return TRUE;
    RefreshIndex();
    _KRMFailedStoreEntry entry;
    if (!IsOpen() || !m_File.ReadRecord(recordNumber, &entry)) {
        OSPLastError = OSPTranslate("The specified entry does not exist");
        return FALSE;
    }
    return DeleteFileRecord(recordNumber, FALSE);
}

CString CKRMDatabaseFailedStores::GetResultText(uint32_t resultCode, const _KRMFailedStoreEntry* entry)
{
    static const char* const kTexts[] = {"Success",        "General Failure",    "No Servers Were Defined",
                                         "Invalid File",   "No Accepting Servers", "Missing Data",
                                         "Duplicate Instance", "Storage Commitment Error"};
    CString text;
    if (resultCode < sizeof(kTexts) / sizeof(kTexts[0]))
        return OSPTranslate(kTexts[resultCode]);
    if (resultCode == UnableToConnect) {
        if (entry == nullptr)
            return OSPTranslate("Unable To Connect");
        text.Format(OSPTranslateFormat("Unable To Connect (attempted %lu time(s))").GetString(),
                    static_cast<unsigned long>(entry->toStore.submissionAttempts));
        return text;
    }
    text.Format(OSPTranslateFormat("Unknown Error %lu").GetString(), static_cast<unsigned long>(resultCode));
    return text;
}

CString CKRMDatabaseFailedStores::GetRecordResultText(const _KRMFailedStoreEntry* entry)
{
    return entry ? GetResultText(entry->resultCode, entry) : CString();
}

CString CKRMDatabaseFailedStores::GetEntryResultText(const _KRMFailedStoreRecord* record)
{
    return record ? GetRecordResultText(&record->entry) : CString();
}

BOOL CKRMDatabaseFailedStores::ExportCsv(const char* path)
{
    COSPCriticalSectionLock lock(this);
    LONG cursor = -1;
    if (!GetFirst(cursor)) {
        OSPLastError = OSPTranslate("Unable to get first record from database.");
        return FALSE;
    }
    COSPBufferedFile file(51200);
    if (!file.OpenWriteText(path, _SH_DENYNO, TRUE)) {
        OSPLastError.Format(OSPTranslateFormat("Unable to open and save to the file '%s'").GetString(), path);
        return FALSE;
    }
    file.WriteFormatted("Image UID, Server Nickname, Submission Attempts, Error, Error Details, Last Submitted\n");
    _KRMFailedStoreRecord record;
    while (GetNextRecord(cursor, &record)) {
        const _KRMToStoreEntry& head = record.entry.toStore;
        CString nickname = KRMFieldText(head.serverNickname);
        if (nickname.IsEmpty())
            nickname = "<All>";
        file.WriteFormatted("%s, %s, %lu, %s, %s, %s\n", KRMCsvValue(KRMFieldText(head.sopInstanceUid)).GetString(),
                            KRMCsvValue(nickname).GetString(), static_cast<unsigned long>(head.submissionAttempts),
                            KRMCsvValue(GetEntryResultText(&record)).GetString(),
                            KRMCsvValue(KRMFieldText(record.entry.errorDetails)).GetString(),
                            KRMCsvValue(FormatLastSubmitted(record.entry.lastSubmitted))
                                .GetString());
    }
    return file.Close();
}

BOOL CKRMDatabaseFailedStores::ExportCsvToFolder(const char* folder)
{
    CString path;
    path.Format("%s/%s", folder ? folder : "", kCsvFileName);
    return ExportCsv(path);
}
