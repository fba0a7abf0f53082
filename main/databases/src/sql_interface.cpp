#include "databases/sql_interface.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "configuration/program_configuration.h"
#include "databases/image_query_filter.h"
#include "databases/images_database.h"
#include "databases/query_result_sink.h"
#include "databases/record_text.h"
#include "databases/translate_callback.h"
#include "platform/dynamic_library.h"
#include "platform/ui/ui_application.h"
#include "platform/ui/wnd.h"
#include "platform/win_error.h"
#include "utility/folders_names.h"
#include "utility_ui/message_box.h"
#include "utility/paths_status.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// A progress level that ends however the call leaves.
class ProgressLevel {
public:
    explicit ProgressLevel(const char* caption) : m_level(COSPStatus::Global().BeginLevel(OSPTranslate(caption), 1.0, 0)) {}
    ~ProgressLevel() { COSPStatus::Global().EndLevel(m_level); }
    KRMSqlProgress Callback() const { return COSPStatus::GetPositionCallback(m_level); }

private:
    UINT m_level;
};

void VersionWarning()
{
    OSPMessageBoxWarning(OSPTranslate("SQL DLL Version Error"), "%s",
                         OSPTranslate("The SQL DLL contained an out-of-date implementation.  Please update the SQL "
                                      "DLL and then retry the operation.")
                             .GetString());
}

template <class T>
void Bind(void* module, T& target, const char* name)
{
    target = reinterpret_cast<T>(GetProcAddress(module, name));
}

}  // namespace

CSQLInterface::CSQLInterface() = default;

CSQLInterface::~CSQLInterface()
{
    Unload();
}

CString CSQLInterface::GetPluginPath()
{
    CString path;
    path.Format("%s/%s", OSPGetApplicationFolder().GetString(), kPluginFileName);
    return path;
}

BOOL CSQLInterface::IsPluginPresent()
{
    return OSPFileExists(GetPluginPath());
}

void CSQLInterface::Unload()
{
    Lock lock(m_callLock);
    if (m_hModule != nullptr)
        FreeLibrary(m_hModule);
    m_hModule = nullptr;
    m_pSetMainWindow = nullptr;
    m_pSetTranslateCallback = nullptr;
    m_pSetStorageDirectory = nullptr;
    m_pSetDatabasePath = nullptr;
    m_pSetImagesPath = nullptr;
    m_pSetOptions = nullptr;
    m_pGetErrorMessage = nullptr;
    m_pGetOptionsDescription = nullptr;
    m_pGetDatabaseDescription = nullptr;
    m_pDisplayOptions = nullptr;
    m_pMountDB = nullptr;
    m_pCloseDB = nullptr;
    m_pIsValidDB = nullptr;
    m_pGetFirst = nullptr;
    m_pGetNext = nullptr;
    m_pGetNumberOfRecords = nullptr;
    m_pUpdateDatabase = nullptr;
    m_pAccumulateDateData = nullptr;
    m_pUpdateImageEntry = nullptr;
    m_pAddToDatabase = nullptr;
    m_pGetImageEntryByRecordNumber = nullptr;
    m_pGetImageEntryByImageUID = nullptr;
    m_pQueryStudy = nullptr;
    m_pQuerySeries = nullptr;
    m_pQueryImage = nullptr;
    m_pRetrieveStudy = nullptr;
    m_pDeleteStudy = nullptr;
    m_pDeleteSeries = nullptr;
    m_pDeleteImage = nullptr;
}

BOOL CSQLInterface::Load()
{
    Lock lock(m_callLock);
    if (m_hModule != nullptr)
        return TRUE;
    Unload();
    const CString path = m_strPluginPath.IsEmpty() ? GetPluginPath() : m_strPluginPath;
    auto report = [&](const char* format, DWORD error) {
        if (m_bLoadFailureReported)
            return;
        m_bLoadFailureReported = TRUE;
        CString text;
        text.Format(OSPTranslateFormat(format).GetString(), path.GetString(), static_cast<unsigned long>(error));
        OSPMessageBoxWarning(OSPTranslate("Mount SQL DLL File Error"), "%s", text.GetString());
    };
    if (!OSPFileExists(path)) {
        report("The SQL DLL file '%s' could not be mounted!\n\nSQL database functionality will be unavailable."
               "\n\nOperating system reported error #%lu",
               ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    void* module = LoadLibrary(path);
    if (module == nullptr) {
        report("The SQL DLL file '%s' could not be loaded!\n\nSQL database functionality will be unavailable."
               "\n\nOperating system reported error #%lu",
               GetLastError());
        return FALSE;
    }
    m_hModule = module;
    Bind(module, m_pSetMainWindow, "DBSetMainWindow");
    Bind(module, m_pSetTranslateCallback, "DBSetTranslateCallback");
    Bind(module, m_pSetStorageDirectory, "DBSetStorageDirectory");
    Bind(module, m_pSetDatabasePath, "DBSetDatabasePath");
    Bind(module, m_pSetImagesPath, "DBSetImagesPath");
    Bind(module, m_pSetOptions, "DBSetOptions");
    Bind(module, m_pGetErrorMessage, "DBGetErrorMessage");
    Bind(module, m_pGetOptionsDescription, "DBGetOptionsDescription");
    Bind(module, m_pGetDatabaseDescription, "DBGetDatabaseDescription");
    Bind(module, m_pDisplayOptions, "DBDisplayOptions");
    Bind(module, m_pMountDB, "DBMountDB");
    Bind(module, m_pCloseDB, "DBCloseDB");
    Bind(module, m_pIsValidDB, "DBIsValidDB");
    Bind(module, m_pGetFirst, "DBGetFirst");
    Bind(module, m_pGetNext, "DBGetNext");
    Bind(module, m_pGetNumberOfRecords, "DBGetNumberOfRecords");
    Bind(module, m_pUpdateDatabase, "DBUpdateDatabase");
    Bind(module, m_pAccumulateDateData, "DBAccumulateDateData");
    Bind(module, m_pUpdateImageEntry, "DBUpdateImageEntry");
    Bind(module, m_pAddToDatabase, "DBAddToDatabase");
    Bind(module, m_pGetImageEntryByRecordNumber, "DBGetImageEntry_ByRecordNumber");
    Bind(module, m_pGetImageEntryByImageUID, "DBGetImageEntry_ByImageUID");
    Bind(module, m_pQueryStudy, "DBQuery_Study");
    Bind(module, m_pQuerySeries, "DBQuery_Series");
    Bind(module, m_pQueryImage, "DBQuery_Image");
    Bind(module, m_pRetrieveStudy, "DBRetrieve_Study");
    Bind(module, m_pDeleteStudy, "DBDeleteStudy");
    Bind(module, m_pDeleteSeries, "DBDeleteSeries");
    Bind(module, m_pDeleteImage, "DBDeleteImage");
    if (m_pSetMainWindow != nullptr) {
        if (CWnd* main = AfxGetMainWnd())
            m_pSetMainWindow(reinterpret_cast<uintptr_t>(main->GetSafeHwnd()));
    }
    if (m_pSetTranslateCallback != nullptr)
        m_pSetTranslateCallback(&TranslateCallback);
    if (m_pSetStorageDirectory != nullptr)
        m_pSetStorageDirectory(theConfiguration.GetConfigsFolder(), OSPGetComputerName(TRUE), OSPGetUserName());
    return TRUE;
}

BOOL CSQLInterface::CheckEntryPoint(const void* address, const char* name)
{
    if (address != nullptr)
        return TRUE;
    CString text;
    text.Format(OSPTranslateFormat("The SQL DLL did not contain an entry point for the %s() function.  Please update "
                                   "the DLL and then retry the operation.")
                    .GetString(),
                name);
    OSPMessageBoxWarning(OSPTranslate("SQL DLL Entry Point Error"), "%s", text.GetString());
    return FALSE;
}

void CSQLInterface::SetMainWindow(uintptr_t window)
{
    Lock lock(m_callLock);
    if (Load() && CheckEntryPoint(reinterpret_cast<const void*>(m_pSetMainWindow), "SetMainWindow"))
        m_pSetMainWindow(window);
}

CString CSQLInterface::GetText(KRMSqlGetText CSQLInterface::*entry)
{
    Lock lock(m_callLock);
    // The entry point is read after the load: a plug-in not loaded yet has
    // none bound, and its first answer would be lost.
    if (!Load() || this->*entry == nullptr)
        return CString();
    const KRMSqlGetText getter = this->*entry;
    const uint32_t length = getter(nullptr, 0);
    if (length == 0)
        return CString();
    std::vector<char> buffer(static_cast<size_t>(length) + 1, 0);
    getter(buffer.data(), length);
    buffer[length] = 0;
    return CString(buffer.data());
}

CString CSQLInterface::GetErrorMessage()
{
    return GetText(&CSQLInterface::m_pGetErrorMessage);
}

CString CSQLInterface::GetOptionsDescription()
{
    return GetText(&CSQLInterface::m_pGetOptionsDescription);
}

CString CSQLInterface::GetDatabaseDescription()
{
    return GetText(&CSQLInterface::m_pGetDatabaseDescription);
}

BOOL CSQLInterface::CheckedMountCalls(const char* databaseFolder, const char* imagesFolder)
{
    if (CheckEntryPoint(reinterpret_cast<const void*>(m_pSetDatabasePath), "SetDatabasePath"))
        m_pSetDatabasePath(databaseFolder);
    if (CheckEntryPoint(reinterpret_cast<const void*>(m_pSetImagesPath), "SetImagesPath"))
        m_pSetImagesPath(imagesFolder);
    if (CheckEntryPoint(reinterpret_cast<const void*>(m_pSetOptions), "SetOptions"))
        m_pSetOptions(static_cast<uint32_t>(theConfiguration.m_sqlOption));
    return TRUE;
}

BOOL CSQLInterface::MountDB(const char* databaseFolder, const char* imagesFolder)
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pMountDB), "MountDB"))
        return FALSE;
    CloseDB();
    m_strDatabasePath = databaseFolder ? databaseFolder : "";
    m_strImagesPath = imagesFolder ? imagesFolder : "";
    CheckedMountCalls(m_strDatabasePath, m_strImagesPath);
    if (m_pMountDB() != 0)
        return TRUE;
    OSPMessageBoxWarning(OSPTranslate("Unable To Mount SQL Database"), "%s", GetErrorMessage().GetString());
    return FALSE;
}

BOOL CSQLInterface::CloseDB()
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pCloseDB), "CloseDB"))
        return FALSE;
    if (m_pCloseDB() != 0)
        return TRUE;
    OSPMessageBoxWarning(OSPTranslate("Unable To Close SQL Database"), "%s", GetErrorMessage().GetString());
    return FALSE;
}

BOOL CSQLInterface::IsValidDB()
{
    Lock lock(m_callLock);
    if (!Load() || m_pIsValidDB == nullptr)
        return FALSE;
    return m_pIsValidDB() == 1;
}

void CSQLInterface::DisplayOptions(uintptr_t parent, CKRMDatabaseImages& images)
{
    Lock lock(m_callLock);
    if (m_hModule == nullptr || m_pDisplayOptions == nullptr)
        return;
    if (m_pDisplayOptions(parent) == 1)
        MountDB(images.GetDatabaseFolder(), images.GetImagesFolder());
}

void CSQLInterface::UpdateDatabase()
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pUpdateDatabase), "UpdateDatabase"))
        return;
    ProgressLevel level("Updating SQL Database");
    m_pUpdateDatabase(level.Callback());
}

BOOL CSQLInterface::GetFirst(LONG& cursor)
{
    Lock lock(m_callLock);
    if (!Load())
        return FALSE;
    if (m_pGetFirst != nullptr) {
        int32_t value = cursor;
        const BOOL result = m_pGetFirst(&value) != 0;
        cursor = value;
        return result;
    }
    cursor = 1;
    return TRUE;
}

BOOL CSQLInterface::GetNext(LONG& cursor, _KRMImageRecord* record)
{
    Lock lock(m_callLock);
    if (!Load())
        return FALSE;
    if (m_pGetNext != nullptr) {
        int32_t value = cursor;
        const BOOL result = m_pGetNext(&value, &m_Record) != 0;
        cursor = value;
        if (result && record != nullptr)
            *record = m_Record;
        return result;
    }
    if (!CheckEntryPoint(reinterpret_cast<const void*>(m_pGetImageEntryByRecordNumber),
                         "GetImageEntry_ByRecordNumber"))
        return FALSE;
    for (;;) {
        const int32_t result = m_pGetImageEntryByRecordNumber(cursor, &m_Record, sizeof(_KRMImageRecord), 0);
        if (result < 0)
            return FALSE;
        ++cursor;
        if (result >= 1) {
            if (record != nullptr)
                *record = m_Record;
            return TRUE;
        }
    }
}

LONG CSQLInterface::GetNumberOfRecords()
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pGetNumberOfRecords), "GetNumberOfRecords"))
        return 0;
    return static_cast<LONG>(m_pGetNumberOfRecords());
}

BOOL CSQLInterface::AccumulateDateData(COSPTimeDateItemAccumulator* accumulator, KRMSqlProgress progress)
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pAccumulateDateData), "AccumulateDateData"))
        return FALSE;
    return m_pAccumulateDateData(accumulator, progress) == 1;
}

BOOL CSQLInterface::UpdateImageEntry(const char* uid, const char* path)
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pUpdateImageEntry), "UpdateImageEntry"))
        return FALSE;
    return m_pUpdateImageEntry(uid, path) == 1;
}

BOOL CSQLInterface::AddToDatabase(const char* uid, const char* path)
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pAddToDatabase), "AddToDatabase"))
        return FALSE;
    return m_pAddToDatabase(uid, path) == 1;
}

BOOL CSQLInterface::DeleteImage(const char* uid, BOOL recycle)
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pDeleteImage), "DeleteImage"))
        return FALSE;
    return m_pDeleteImage(uid, recycle ? 1 : 0, 0) == 1;
}

int32_t CSQLInterface::GetImageEntryByRecordNumber(LONG number, _KRMImageRecord* record, uint32_t flags)
{
    Lock lock(m_callLock);
    if (!Load() || !CheckEntryPoint(reinterpret_cast<const void*>(m_pGetImageEntryByRecordNumber),
                                    "GetImageEntry_ByRecordNumber"))
        return -1;
    const int32_t result = m_pGetImageEntryByRecordNumber(number, &m_Record, sizeof(_KRMImageRecord), flags);
    if (result >= 1 && record != nullptr)
        *record = m_Record;
    return result;
}

BOOL CSQLInterface::GetImageEntryByImageUID(const char* uid, _KRMImageRecord* record, uint32_t flags)
{
    Lock lock(m_callLock);
    if (!Load() ||
        !CheckEntryPoint(reinterpret_cast<const void*>(m_pGetImageEntryByImageUID), "GetImageEntry_ByImageUID"))
        return FALSE;
    if (m_pGetImageEntryByImageUID(uid, &m_Record, sizeof(_KRMImageRecord), flags) != 1)
        return FALSE;
    if (record != nullptr)
        *record = m_Record;
    return TRUE;
}

void CSQLInterface::FreeResult(tagSQLQueryResult& result)
{
    if ((result.flags & 1) != 0 && result.records != 0)
        std::free(reinterpret_cast<void*>(static_cast<uintptr_t>(result.records)));
    result.records = 0;
}

CSQLInterface::BlockState CSQLInterface::ReadResultBlock(const tagSQLQueryResult& result,
                                                         std::vector<_KRMImageEntry>& entries)
{
    entries.clear();
    if (result.status == 0)
        return BlockState::NoResult;
    if (result.recordSize != sizeof(_KRMImageRecord))
        return BlockState::WrongRecordSize;
    if (result.recordCount == 0)
        return BlockState::Ok;
    // A count whose bytes could not even be addressed is a broken block.
    if (result.records == 0 || result.recordCount > (UINT64_MAX / sizeof(_KRMImageRecord)) ||
        result.recordCount > (1ull << 31))
        return BlockState::NoResult;
    const BYTE* records = reinterpret_cast<const BYTE*>(static_cast<uintptr_t>(result.records));
    entries.resize(static_cast<size_t>(result.recordCount));
    for (size_t i = 0; i < entries.size(); ++i)
        std::memcpy(&entries[i], records + i * sizeof(_KRMImageRecord) + offsetof(_KRMImageRecord, entry),
                    sizeof(_KRMImageEntry));
    return BlockState::Ok;
}

BOOL CSQLInterface::RunQuery(Level level, const _KRMImageEntry* filter, IQueryResultSink* results,
                             std::vector<_KRMImageEntry>* entries, const CImageQueryExtras* extras)
{
    ProgressLevel progress("Querying");
    Lock lock(m_callLock);
    static constexpr const char* kNames[] = {"Query_Study", "Query_Series", "Query_Image"};
    if (filter == nullptr || !Load())
        return FALSE;
    const KRMSqlQuery query = level == Level::Study ? m_pQueryStudy : level == Level::Series ? m_pQuerySeries : m_pQueryImage;
    if (!CheckEntryPoint(reinterpret_cast<const void*>(query), kNames[static_cast<int>(level)]))
        return FALSE;
    tagSQLQueryResult result =
        query(filter, sizeof(_KRMImageEntry), level == Level::Study ? extras : nullptr, 0, 0, progress.Callback());
    std::vector<_KRMImageEntry> found;
    const BlockState state = ReadResultBlock(result, found);
    FreeResult(result);
    if (state == BlockState::WrongRecordSize)
        VersionWarning();
    if (state != BlockState::Ok)
        return FALSE;
    CImageEntryDatasetBuilder datasets;
    for (const _KRMImageEntry& entry : found) {
        if (results != nullptr) {
            Ko::Dicom::Dataset dataset = datasets.Build(entry);
            const CString study = KRMFieldText(entry.studyInstanceUid);
            const CString series = KRMFieldText(entry.seriesInstanceUid);
            // Each dataset is made for its one answer, so the list may keep it.
            if (level == Level::Study)
                results->TakeStudyQueryResult(std::move(dataset), 1, CKRMDatabaseImages::kLocalTitle,
                                              m_strDatabasePath);
            else if (level == Level::Series)
                results->AddSeriesQueryResult(study, dataset, 1, CKRMDatabaseImages::kLocalTitle, m_strDatabasePath);
            else
                results->AddImageQueryResult(study, series, dataset, 1, CKRMDatabaseImages::kLocalTitle,
                                             m_strDatabasePath);
        }
        if (entries != nullptr)
            entries->push_back(entry);
    }
    return TRUE;
}

BOOL CSQLInterface::QueryStudy(const _KRMImageEntry* filter, IQueryResultSink* results,
                               std::vector<_KRMImageEntry>* entries, const CImageQueryExtras* extras)
{
    return RunQuery(Level::Study, filter, results, entries, extras);
}

BOOL CSQLInterface::QuerySeries(const _KRMImageEntry* filter, IQueryResultSink* results,
                                std::vector<_KRMImageEntry>* entries)
{
    return RunQuery(Level::Series, filter, results, entries, nullptr);
}

BOOL CSQLInterface::QueryImage(const _KRMImageEntry* filter, IQueryResultSink* results,
                               std::vector<_KRMImageEntry>* entries)
{
    return RunQuery(Level::Image, filter, results, entries, nullptr);
}

LONG CSQLInterface::RetrieveStudy(CKRMDatabaseImages* images, const char* studyUid, const char* seriesUid,
                                  const char* sopUid, CKoDicomImageWrapperList* list, BOOL stamps)
{
    ProgressLevel progress("Retrieving");
    Lock lock(m_callLock);
    if (list == nullptr || images == nullptr || !Load() ||
        !CheckEntryPoint(reinterpret_cast<const void*>(m_pRetrieveStudy), "Retrieve_Study"))
        return 0;
    tagSQLQueryResult result = m_pRetrieveStudy(studyUid ? studyUid : "", seriesUid ? seriesUid : "",
                                                sopUid ? sopUid : "", progress.Callback());
    std::vector<_KRMImageEntry> found;
    const BlockState state = ReadResultBlock(result, found);
    FreeResult(result);
    if (state == BlockState::WrongRecordSize)
        VersionWarning();
    if (state != BlockState::Ok)
        return 0;
    LONG added = 0;
    for (const _KRMImageEntry& entry : found)
        if (AddImageToWrapperList(images, &entry, list, CKRMDatabaseImages::kLocalTitle, m_strDatabasePath, stamps))
            ++added;
    return added;
}

LONG CSQLInterface::GetImageFilePaths(CKRMDatabaseImages* images, const char* studyUid, const char* seriesUid,
                                      const char* sopUid, CStringArray* paths)
{
    ProgressLevel progress("Retrieving");
    Lock lock(m_callLock);
    if (images == nullptr || paths == nullptr || !Load() ||
        !CheckEntryPoint(reinterpret_cast<const void*>(m_pRetrieveStudy), "Retrieve_Study"))
        return 0;
    const CString folder = images->GetImagesFolder();
    tagSQLQueryResult result = m_pRetrieveStudy(studyUid ? studyUid : "", seriesUid ? seriesUid : "",
                                                sopUid ? sopUid : "", progress.Callback());
    std::vector<_KRMImageEntry> found;
    const BlockState state = ReadResultBlock(result, found);
    FreeResult(result);
    if (state == BlockState::WrongRecordSize)
        VersionWarning();
    if (state != BlockState::Ok)
        return 0;
    for (const _KRMImageEntry& entry : found) {
        CString path;
        path.Format("%s/%s.DIC", folder.GetString(), KRMFieldText(entry.sopInstanceUid).GetString());
        paths->Add(path);
    }
    return static_cast<LONG>(paths->GetSize());
}
