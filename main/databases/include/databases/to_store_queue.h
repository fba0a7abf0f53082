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
#include "databases/database_file.h"
#include "databases/image_entry.h"

#pragma pack(push, 1)
struct _KRMToStoreEntry {
    uint32_t reserved1;  // written 0
    uint16_t reserved2;  // written 0
    uint16_t submissionAttempts;
    char sopInstanceUid[64];
    // The server definition's name; "No Applicable Server" when none took
    // the image; empty for every forwarding server ("<All>").
    char serverNickname[64];
};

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
static_assert(sizeof(_KRMToStoreEntry) == 136);
static_assert(offsetof(_KRMToStoreEntry, submissionAttempts) == 6);
static_assert(offsetof(_KRMToStoreEntry, sopInstanceUid) == 8);
static_assert(offsetof(_KRMToStoreEntry, serverNickname) == 72);
static_assert(sizeof(_KRMToStoreRecord) == 140);
static_assert(sizeof(tagKRMToStoreRecordSnapshotEntry) == 1 + 4 + 136 + 1032);

class CKRMDatabaseToStore : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = 136;
    static constexpr uint32_t kPrefix = 4;
    static constexpr const char* kFileName = "KRMDatabaseToStore.KRMDB";
    static constexpr const char* kCsvFileName = "KRMToStoreDatabase.CSV";
    static constexpr const char* kNoApplicableServer = "No Applicable Server";

    CKRMDatabaseToStore();

    // By the to-store scheme: the standard file, the one shared by every
    // workstation of scheme 1, or this configuration name's own.
    static CString GetDatabasePath();
    BOOL Open();
    BOOL OpenPath(const char* path);

    BOOL GetNextRecord(LONG& cursor, _KRMToStoreRecord* record);
    BOOL ReadRecord(LONG recordNumber, _KRMToStoreRecord* record);
    BOOL GetSnapshot(std::vector<tagKRMToStoreRecordSnapshotEntry>& snapshot);

    // The first record of the UID (and the server, when one is given), or -1.
    LONG FindRecord(const char* uid, const char* serverNickname = nullptr, _KRMToStoreRecord* record = nullptr);
    int FindRecordsOfImage(const char* uid, std::vector<LONG>& recordNumbers);
    BOOL IsImageQueued(const char* uid);

    BOOL AddRecord(const _KRMToStoreEntry* entry);
    BOOL QueueImage(const Ko::Dicom::Dataset& dataset, const char* serverNickname, const char* excludedNickname,
                    uint16_t attempts);
    BOOL QueueImageBySopUid(const char* uid, const char* serverNickname, const char* excludedNickname,
                            uint16_t attempts);

    BOOL DeleteImage(const char* uid);
    BOOL DeleteImageForServer(const char* uid, const char* serverNickname);
    BOOL DeleteRecord(LONG recordNumber);

    BOOL ExportCsv(const char* path);
    BOOL ExportCsvToFolder(const char* folder);

protected:
    BOOL IsRecordSound(const BYTE* storedRecord) const override;

private:
    BOOL DeleteMatching(const char* uid, const char* serverNickname);
};

// The program's one to-store queue.
extern CKRMDatabaseToStore theToStoreDatabase;
