// CSQLInterface: the binding of the SQL database plug-in "SQL.KRMDBDLL", a
// shared object in the program folder that keeps the image list in an SQL
// database. Loaded on first use and bound by its 29 export names; every
// entry point is wrapped with the checks, warnings and result conventions
// the facade relies on. Calls into the plug-in are serialised, each with
// the copy of its result, so that threads never share its record buffer.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "databases/image_entry.h"
#include "platform/afx.h"

class CImageQueryExtras;
class CKRMDatabaseImages;
class CKoDicomImageWrapperList;
class COSPTimeDateItemAccumulator;
class IQueryResultSink;

// The plug-in's progress callback: the completed fraction.
using KRMSqlProgress = int32_t (*)(double position);

#pragma pack(push, 1)
// What the query and retrieve entry points return by value.
struct tagSQLQueryResult {
    uint64_t flags;       // bit 0: the host frees the records with free()
    uint64_t status;      // 0: no result
    uint64_t recordSize;  // must be 1032
    uint64_t recordCount;
    // The first record's address. The block keeps its 40 bytes; the address
    // is 64 bits wide here, its high half where 4 unread bytes used to be.
    uint64_t records;
};
#pragma pack(pop)
static_assert(sizeof(tagSQLQueryResult) == 40);

// The entry points' C types (windows are uintptr_t).
extern "C" {
typedef void (*KRMSqlSetMainWindow)(uintptr_t window);
typedef int (*KRMSqlTranslateCallback)(const char* text, char* buffer, int bufferSize);
typedef void (*KRMSqlSetTranslateCallback)(KRMSqlTranslateCallback callback);
typedef void (*KRMSqlSetStorageDirectory)(const char* configsFolder, const char* computer, const char* user);
typedef void (*KRMSqlSetText)(const char* text);
typedef void (*KRMSqlSetOptions)(uint32_t options);
typedef uint32_t (*KRMSqlGetText)(char* buffer, uint32_t size);
typedef int64_t (*KRMSqlDisplayOptions)(uintptr_t parent);
typedef int64_t (*KRMSqlNoArguments)();
typedef int32_t (*KRMSqlGetFirst)(int32_t* cursor);
typedef int32_t (*KRMSqlGetNext)(int32_t* cursor, _KRMImageRecord* record);
typedef uint32_t (*KRMSqlGetNumberOfRecords)();
typedef void (*KRMSqlUpdateDatabase)(KRMSqlProgress progress);
typedef int64_t (*KRMSqlAccumulateDateData)(void* accumulator, KRMSqlProgress progress);
typedef int64_t (*KRMSqlUidAndPath)(const char* uid, const char* path);
typedef int32_t (*KRMSqlGetByRecordNumber)(int32_t number, _KRMImageRecord* record, uint32_t size, uint32_t flags);
typedef int32_t (*KRMSqlGetByImageUid)(const char* uid, _KRMImageRecord* record, uint32_t size, uint32_t flags);
typedef tagSQLQueryResult (*KRMSqlQuery)(const _KRMImageEntry* filter, uint32_t size, const void* extras, uint32_t a,
                                         uint32_t b, KRMSqlProgress progress);
typedef tagSQLQueryResult (*KRMSqlRetrieve)(const char* studyUid, const char* seriesUid, const char* sopUid,
                                            KRMSqlProgress progress);
typedef int64_t (*KRMSqlDeleteImage)(const char* uid, int32_t recycle, uint32_t reserved);
}

class CSQLInterface {
public:
    static constexpr const char* kPluginFileName = "SQL.KRMDBDLL";

    CSQLInterface();
    virtual ~CSQLInterface();
    CSQLInterface(const CSQLInterface&) = delete;
    CSQLInterface& operator=(const CSQLInterface&) = delete;

    static CString GetPluginPath();
    static BOOL IsPluginPresent();
    // Tests and other installations point the binding at another file.
    void SetPluginPath(const char* path) { m_strPluginPath = path ? path : ""; }

    BOOL Load();
    void Unload();
    BOOL CheckEntryPoint(const void* address, const char* name);

    void SetMainWindow(uintptr_t window);
    BOOL MountDB(const char* databaseFolder, const char* imagesFolder);
    BOOL CloseDB();
    BOOL IsValidDB();
    CString GetErrorMessage();
    CString GetOptionsDescription();
    CString GetDatabaseDescription();
    void DisplayOptions(uintptr_t parent, CKRMDatabaseImages& images);
    void UpdateDatabase();
    BOOL GetFirst(LONG& cursor);
    BOOL GetNext(LONG& cursor, _KRMImageRecord* record);
    LONG GetNumberOfRecords();
    BOOL AccumulateDateData(COSPTimeDateItemAccumulator* accumulator, KRMSqlProgress progress);
    BOOL UpdateImageEntry(const char* uid, const char* path);
    BOOL AddToDatabase(const char* uid, const char* path);
    BOOL DeleteImage(const char* uid, BOOL recycle);
    int32_t GetImageEntryByRecordNumber(LONG number, _KRMImageRecord* record, uint32_t flags);
    // Reads into the binding's own record under the call lock and copies
    // the result out before the lock is released.
    BOOL GetImageEntryByImageUID(const char* uid, _KRMImageRecord* record, uint32_t flags);
    BOOL QueryStudy(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries,
                    const CImageQueryExtras* extras);
    BOOL QuerySeries(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries);
    BOOL QueryImage(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries);
    LONG RetrieveStudy(CKRMDatabaseImages* images, const char* studyUid, const char* seriesUid, const char* sopUid,
                       CKoDicomImageWrapperList* list, BOOL stamps);
    LONG GetImageFilePaths(CKRMDatabaseImages* images, const char* studyUid, const char* seriesUid,
                           const char* sopUid, CStringArray* paths);
    static void FreeResult(tagSQLQueryResult& result);

    CString GetDatabasePath() const { return m_strDatabasePath; }
    BOOL IsLoaded() const { return m_hModule != nullptr; }

    // The records of a result block, checked: empty for status 0 or for a
    // block whose size or count cannot be right (the version warning is the
    // caller's). Never reads beyond count * 1032 bytes from the address.
    enum class BlockState { NoResult, WrongRecordSize, Ok };
    static BlockState ReadResultBlock(const tagSQLQueryResult& result, std::vector<_KRMImageEntry>& entries);

private:
    enum class Level { Study, Series, Image };
    BOOL RunQuery(Level level, const _KRMImageEntry* filter, IQueryResultSink* results,
                  std::vector<_KRMImageEntry>* entries, const CImageQueryExtras* extras);
    CString GetText(KRMSqlGetText CSQLInterface::*entry);
    BOOL CheckedMountCalls(const char* databaseFolder, const char* imagesFolder);

    KRMSqlSetMainWindow m_pSetMainWindow = nullptr;
    KRMSqlSetTranslateCallback m_pSetTranslateCallback = nullptr;
    KRMSqlSetStorageDirectory m_pSetStorageDirectory = nullptr;
    KRMSqlSetText m_pSetDatabasePath = nullptr;
    KRMSqlSetText m_pSetImagesPath = nullptr;
    KRMSqlSetOptions m_pSetOptions = nullptr;
    KRMSqlGetText m_pGetErrorMessage = nullptr;
    KRMSqlGetText m_pGetOptionsDescription = nullptr;
    KRMSqlGetText m_pGetDatabaseDescription = nullptr;
    KRMSqlDisplayOptions m_pDisplayOptions = nullptr;
    KRMSqlNoArguments m_pMountDB = nullptr;
    KRMSqlNoArguments m_pCloseDB = nullptr;
    KRMSqlNoArguments m_pIsValidDB = nullptr;
    KRMSqlGetFirst m_pGetFirst = nullptr;
    KRMSqlGetNext m_pGetNext = nullptr;
    KRMSqlGetNumberOfRecords m_pGetNumberOfRecords = nullptr;
    KRMSqlUpdateDatabase m_pUpdateDatabase = nullptr;
    KRMSqlAccumulateDateData m_pAccumulateDateData = nullptr;
    KRMSqlUidAndPath m_pUpdateImageEntry = nullptr;
    KRMSqlUidAndPath m_pAddToDatabase = nullptr;
    KRMSqlGetByRecordNumber m_pGetImageEntryByRecordNumber = nullptr;
    KRMSqlGetByImageUid m_pGetImageEntryByImageUID = nullptr;
    KRMSqlQuery m_pQueryStudy = nullptr;
    KRMSqlQuery m_pQuerySeries = nullptr;
    KRMSqlQuery m_pQueryImage = nullptr;
    KRMSqlRetrieve m_pRetrieveStudy = nullptr;
    KRMSqlNoArguments m_pDeleteStudy = nullptr;
    KRMSqlNoArguments m_pDeleteSeries = nullptr;
    KRMSqlDeleteImage m_pDeleteImage = nullptr;

    void* m_hModule = nullptr;
    BOOL m_bLoadFailureReported = FALSE;
    CString m_strDatabasePath;
    CString m_strImagesPath;
    CString m_strPluginPath;
    _KRMImageRecord m_Record{};
    // One call into the plug-in at a time (re-entrant: a wrapper may call
    // another, as MountDB calls CloseDB).
    std::recursive_mutex m_callLock;
};
