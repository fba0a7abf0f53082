// CKRMDatabaseToStore: the images waiting to be sent to DICOM storage
// servers, one 136-byte record per pair of image and server, looked up by
// SOP Instance UID. The forwarding thread and the store dialog take its
// records; failures go to the failed-store queue, whose records begin with
// this one's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Ko/DicomDataset.h"
#include "databases/image_entry.h"
#include "databases/store_queue_file.h"
#include "databases/to_store_entry.h"

#pragma pack(push, 1)
struct _KRMToStoreRecord {
    int32_t recordNumber;
    _KRMToStoreEntry entry;
};

struct tagKRMToStoreRecordSnapshotEntry {
    BYTE flag;  // 0 when produced; the snapshot's user sets it
    int32_t recordNumber;
    _KRMToStoreEntry entry;
    _KRMImageRecord image;  // zero when produced; filled by the user
};
#pragma pack(pop)
static_assert(sizeof(_KRMToStoreRecord) == 140);
static_assert(sizeof(tagKRMToStoreRecordSnapshotEntry) == 1 + 4 + 136 + 1032);

class CKRMDatabaseToStore : public CKRMStoreQueueFile<_KRMToStoreEntry, _KRMToStoreRecord> {
public:
    static constexpr const char* kFileName = "KRMDatabaseToStore.KRMDB";
    static constexpr const char* kCsvFileName = "KRMToStoreDatabase.CSV";
    static constexpr const char* kNoApplicableServer = "No Applicable Server";

    CKRMDatabaseToStore();

    // By the to-store scheme: the standard file, the one shared by every
    // workstation of scheme 1, or this configuration name's own.
    static CString GetDatabasePath();
    BOOL Open();

    BOOL GetSnapshot(std::vector<tagKRMToStoreRecordSnapshotEntry>& snapshot);
    BOOL IsImageQueued(const char* uid);

    BOOL AddRecord(const _KRMToStoreEntry* entry);
    BOOL QueueImage(const Ko::Dicom::Dataset& dataset, const char* serverNickname, const char* excludedNickname,
                    uint16_t attempts);
    BOOL QueueImageBySopUid(const char* uid, const char* serverNickname, const char* excludedNickname,
                            uint16_t attempts);

    BOOL ExportCsv(const char* path) override;
};
static_assert(CKRMDatabaseToStore::kRecordSize == 136);

// The program's one to-store queue.
extern CKRMDatabaseToStore theToStoreDatabase;
