#include "databases/failed_store_queue.h"

#include <cstring>
#include <ctime>

#include "configuration/program_configuration.h"
#include "databases/csv_value.h"
#include "databases/record_text.h"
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

constexpr tagKRMStoreQueueTexts kTexts{"FailedStores Database",
                                       "The FailedStores database could not be updated to the new version.  %s",
                                       CKRMDatabaseFailedStores::kCsvFileName};

}  // namespace

CKRMDatabaseFailedStores::CKRMDatabaseFailedStores() : CKRMStoreQueueFile(kTexts) {}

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

BOOL CKRMDatabaseFailedStores::AddRecord(const _KRMFailedStoreEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    if (KRMFieldIsEmpty(entry->toStore.sopInstanceUid, sizeof(entry->toStore.sopInstanceUid)))
        return TRUE;
    const CString uid = KRMFieldText(entry->toStore.sopInstanceUid);
    const CString nickname = KRMFieldText(entry->toStore.serverNickname);
    _KRMFailedStoreEntry stored = *entry;
    KRMSetUidField(stored.toStore.sopInstanceUid, uid);
    KRMSetFieldText(stored.toStore.serverNickname, nickname);
    KRMSetFieldText(stored.errorDetails, KRMFieldText(entry->errorDetails));
    stored.toStore.reserved1 = 0;
    stored.toStore.reserved2 = 0;
    return AddUnlessHeld(uid, nickname, stored, nullptr);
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
    return WriteCsv(
        path, "Image UID, Server Nickname, Submission Attempts, Error, Error Details, Last Submitted\n",
        [](COSPBufferedFile& file, const _KRMFailedStoreRecord& record) {
            const _KRMToStoreEntry& head = record.entry.toStore;
            CString nickname = KRMFieldText(head.serverNickname);
            if (nickname.IsEmpty())
                nickname = "<All>";
            file.WriteFormatted("%s, %s, %lu, %s, %s, %s\n", KRMCsvValue(KRMFieldText(head.sopInstanceUid)).GetString(),
                                KRMCsvValue(nickname).GetString(), static_cast<unsigned long>(head.submissionAttempts),
                                KRMCsvValue(GetEntryResultText(&record)).GetString(),
                                KRMCsvValue(KRMFieldText(record.entry.errorDetails)).GetString(),
                                KRMCsvValue(FormatLastSubmitted(record.entry.lastSubmitted)).GetString());
        });
}
