// CKRMDatabase: "the image database" of a database folder. It mounts up to
// two engines, the local images database and the SQL plug-in, and routes
// every image operation to one or both by the configuration's engine bits
// (1 local, 2 SQL), read again at every call. Finds, counts, iteration,
// queries and retrieves answer from the local engine whenever it is on;
// adds, updates, deletes and rebuilds go to every engine that is on. The
// image file of an entry is always "<folder>/Images/<SOP Instance UID>.DIC".
//
// Only Mount takes the facade's own lock; the engines lock themselves.
#pragma once

#include <vector>

#include "Ko/DicomDataset.h"
#include "databases/image_entry.h"
#include "databases/image_store.h"
#include "databases/image_store_repair.h"
#include "databases/images_database.h"
#include "databases/sql_interface.h"
#include "platform/afx.h"
#include "platform/sync.h"

class CImageEntryFilter;
struct ImageStoreNote;
class CImageQueryExtras;
class COSPTimeDateItemAccumulator;
class CKoDicomImageWrapperList;
class IQueryResultSink;

// Image entries in order, 1024 bytes each.
class CKRMImageEntryArray : public std::vector<_KRMImageEntry> {
public:
    // Throws std::invalid_argument for a negative index or count, or a range
    // past the end; otherwise the tail moves down.
    void RemoveAt(INT_PTR index, INT_PTR count = 1);
};

class CKRMDatabase : public CCriticalSection {
public:
    static constexpr int kLocalEngine = 1;
    static constexpr int kSqlEngine = 2;

    CKRMDatabase();
    ~CKRMDatabase();
    CKRMDatabase(const CKRMDatabase&) = delete;
    CKRMDatabase& operator=(const CKRMDatabase&) = delete;

    BOOL Mount(const char* folder);
    BOOL MountDefault();
    BOOL IsOpen();
    CKRMDatabaseImages& GetLocalImages() { return m_Images; }
    CSQLInterface& GetSQLInterface() { return m_SQL; }
    CString GetImagesFolder() const { return m_Images.GetImagesFolder(); }
    void ForceRefresh();

    static CString GetImageFilePath(const CKRMDatabaseImages& images, const char* sopInstanceUid);

    BOOL FindImage(const char* uid, _KRMImageRecord* record);
    LONG GetNumberOfRecords();
    BOOL GetFirst(LONG& cursor);
    BOOL GetNext(LONG& cursor, _KRMImageRecord* record);
    BOOL DeleteImage(const char* uid, BOOL recycle);
    // The start-up's finishing of interrupted stores and deletions
    // (image_store_repair.h), in the context the interrupted stores ran in.
    ImageStoreRepairReport FinishInterruptedWork(const ImageStoreContext& store = InstalledImageStoreContext());
    // The one intake (image_store.h): every engine that the context's
    // settings switch on, in order; the patient, the queue and the settings
    // are the context's, which the caller was handed at start-up.
    ImageStoreResult StoreImage(const ImageStoreContext& context, const ImageStoreRequest& request);
    // Several stores in their order, the next one prepared while one runs
    // (StoreImagesInEngines); a result for each request.
    std::vector<ImageStoreResult> StoreImages(const ImageStoreContext& context,
                                              const std::vector<ImageStoreRequest>& requests,
                                              const std::function<void(size_t)>& storing = {});
    // Shorthands over the installed context (InstalledImageStoreContext),
    // for tools and tests; the program's code passes the context it was
    // handed. StoreImage and StoreImages as above; the others with the
    // settings' forwarding, a failure's reason left in OSPLastError: AddImage
    // adds the image or rewrites it when it is already stored; UpdateImage
    // only rewrites an image already stored.
    ImageStoreResult StoreImage(const ImageStoreRequest& request);
    std::vector<ImageStoreResult> StoreImages(const std::vector<ImageStoreRequest>& requests,
                                              const std::function<void(size_t)>& storing = {});
    BOOL AddImage(const Ko::Dicom::Dataset& dataset, CString* filePath = nullptr);
    BOOL UpdateImage(const Ko::Dicom::Dataset& dataset);
    BOOL AddImageFromFile(const char* path);
    BOOL AddImageEntry(const _KRMImageEntry* entry);
    void UpdateDatabase();
    void GatherDates(COSPTimeDateItemAccumulator& accumulator);

    BOOL QueryStudy(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries,
                    BOOL fast, const CImageQueryExtras* extras, OSPPositionCallback progress);
    BOOL QuerySeries(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries,
                     BOOL fast, const CImageQueryExtras* extras, OSPPositionCallback progress);
    BOOL QueryImage(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries,
                    BOOL fast, const CImageQueryExtras* extras, OSPPositionCallback progress);
    BOOL QueryStudyFromDataset(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                               std::vector<_KRMImageEntry>* entries, BOOL fast, OSPPositionCallback progress);
    BOOL QuerySeriesFromDataset(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                                std::vector<_KRMImageEntry>* entries, BOOL fast, OSPPositionCallback progress);
    BOOL QueryImageFromDataset(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                               std::vector<_KRMImageEntry>* entries, BOOL fast, OSPPositionCallback progress);
    LONG RetrieveStudy(const char* studyUid, const char* seriesUid, const char* sopUid,
                       CKoDicomImageWrapperList* list, BOOL stamps);
    LONG GetImageFilePaths(const char* studyUid, const char* seriesUid, const char* sopUid, CStringArray* paths);

private:
    // One image of an interrupted store's note finished from its file, or
    // undone when no file of it was written; FALSE when a step failed (the
    // note then stays for the next start).
    BOOL FinishInterruptedIntake(const ImageStoreContext& store, const CString& uid, const ImageStoreNote& note,
                                 ImageStoreRepairReport& report);
    static int Engines();
    static BOOL LocalOn() { return (Engines() & kLocalEngine) != 0; }
    static BOOL SqlOn() { return (Engines() & kSqlEngine) != 0; }

    CKRMDatabaseImages m_Images;
    CSQLInterface m_SQL;
};

// The program's image database, mounted on the configured folder.
extern CKRMDatabase theImageDatabase;

CString KRMDatabaseFilePath(const char* folder);
BOOL KRMDatabaseExists(const char* folder);
BOOL IsProgramFolderDatabase(const char* path);
CString BuildImageFilePath(const CKRMDatabaseImages& images, const _KRMImageEntry& entry);

BOOL MatchWildcard(const char* pattern, const char* text);
BOOL MatchPatientFilter(const CImageEntryFilter& filter, const char* patientName);
BOOL MatchImageUIDs(const char* studyUid, const char* seriesUid, const char* sopUid, const _KRMImageEntry* entry);
INT_PTR SplitIdList(const char* text, CStringArray& list);
BOOL IdListContains(const char* text, const char* patientId);
void KeepLatestPerModality(CKRMImageEntryArray& entries);
void RemoveOlderThanDays(CKRMImageEntryArray& entries, double days);
