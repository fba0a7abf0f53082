// CKRMDatabaseFailedStores: the images a storage server did not take, with
// the server, the result code and text, the attempts and the time of the
// failure. Its 400-byte record begins with the to-store record; a failure is
// never updated in place (the same image and server again keep the first).
// Every to-store scheme shares this one file of the database folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "databases/store_queue_file.h"
#include "databases/to_store_queue.h"

#pragma pack(push, 1)
struct _KRMFailedStoreEntry {
    _KRMToStoreEntry toStore;
    uint32_t resultCode;
    char errorDetails[256];
    uint32_t lastSubmitted;  // seconds since 1970-01-01 00:00 UTC
};

struct _KRMFailedStoreRecord {
    int32_t recordNumber;
    _KRMFailedStoreEntry entry;
};
#pragma pack(pop)
static_assert(sizeof(_KRMFailedStoreEntry) == 400);
static_assert(offsetof(_KRMFailedStoreEntry, resultCode) == 136);
static_assert(offsetof(_KRMFailedStoreEntry, errorDetails) == 140);
static_assert(offsetof(_KRMFailedStoreEntry, lastSubmitted) == 396);
static_assert(sizeof(_KRMFailedStoreRecord) == 404);

class CKRMDatabaseFailedStores : public CKRMStoreQueueFile<_KRMFailedStoreEntry, _KRMFailedStoreRecord> {
public:
    static constexpr const char* kFileName = "KRMDatabaseFailedStores.KRMDB";
    static constexpr const char* kCsvFileName = "KRMFailedStoreDatabase.CSV";

    enum ResultCode : uint32_t {
        Success = 0,
        GeneralFailure = 1,
        NoServersDefined = 2,
        InvalidFile = 3,
        NoAcceptingServers = 4,
        MissingData = 5,
        DuplicateInstance = 6,
        StorageCommitmentError = 7,
        UnableToConnect = 8,
    };

    CKRMDatabaseFailedStores();

    static CString GetDatabasePath();
    BOOL Open();

    BOOL HasImage(const char* uid);

    // Stamped with the current time.
    BOOL AddFailure(const char* uid, const char* serverNickname, uint32_t resultCode, const char* errorDetails,
                    uint16_t attempts);
    BOOL AddRecord(const _KRMFailedStoreEntry* entry);

    BOOL ExportCsv(const char* path) override;

    static CString GetResultText(uint32_t resultCode, const _KRMFailedStoreEntry* entry);
    static CString GetRecordResultText(const _KRMFailedStoreEntry* entry);
    static CString GetEntryResultText(const _KRMFailedStoreRecord* record);
};
static_assert(CKRMDatabaseFailedStores::kRecordSize == 400);

// The program's one failed-store queue.
extern CKRMDatabaseFailedStores theFailedStoresDatabase;
