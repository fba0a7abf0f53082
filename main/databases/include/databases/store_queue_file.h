// CKRMStoreQueueFile: what the to-store and the failed-store queues share.
// Each is a file of fixed records that begin with a to-store record (image
// and server), looked up by the SOP Instance UID through the file's index;
// a pair of image and server is held once, and a record is never changed in
// place. A queue adds its own record's fields, its path and its CSV columns.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "databases/database_file.h"
#include "databases/to_store_entry.h"

class COSPBufferedFile;

// The texts a queue names itself by; each outlives the queue.
struct tagKRMStoreQueueTexts {
    const char* conversionCaption;
    const char* conversionText;  // one "%s" for the reason
    const char* csvFileName;
};

// Entry: the stored record, beginning with the to-store record; Record: the
// record number then the entry, as the queue hands records out.
template <class Entry, class Record>
class CKRMStoreQueueFile : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = sizeof(Entry);
    static constexpr uint32_t kPrefix = 4;

    BOOL OpenPath(const char* path);

    BOOL GetNextRecord(LONG& cursor, Record* record);
    BOOL ReadRecord(LONG recordNumber, Record* record);

    // The first record of the UID (and the server, when one is given), or -1.
    LONG FindRecord(const char* uid, const char* serverNickname = nullptr, Record* record = nullptr);
    int FindRecordsOfImage(const char* uid, std::vector<LONG>& recordNumbers);

    BOOL DeleteImage(const char* uid);
    BOOL DeleteImageForServer(const char* uid, const char* serverNickname);
    BOOL DeleteRecord(LONG recordNumber);

    virtual BOOL ExportCsv(const char* path) = 0;
    // The queue's CSV file name in the folder.
    BOOL ExportCsvToFolder(const char* folder);

    static const _KRMToStoreEntry& Head(const Entry& entry)
    {
        if constexpr (std::is_same_v<Entry, _KRMToStoreEntry>)
            return entry;
        else
            return entry.toStore;
    }

protected:
    explicit CKRMStoreQueueFile(const tagKRMStoreQueueTexts& texts);

    BOOL IsRecordSound(const BYTE* storedRecord) const override;

    // The bounded copy `stored` of the image `uid` for the server
    // `nickname`, added unless the pair is held already (TRUE then too);
    // the duplicate check and the insertion are one step for every
    // workstation sharing the queue. When the file takes no record, the
    // last error says `addFailure` where one is given.
    BOOL AddUnlessHeld(const CString& uid, const CString& nickname, const Entry& stored, const char* addFailure);

    // The header line, then one line for every record by `line`.
    BOOL WriteCsv(const char* path, const char* header,
                  const std::function<void(COSPBufferedFile& file, const Record& record)>& line);

private:
    BOOL DeleteMatching(const char* uid, const char* serverNickname);

    const tagKRMStoreQueueTexts& m_texts;
};
