// CKRMDatabaseImages: the local store of one database folder. The record
// file "KRMDatabase.KRMDB" holds one 1024-byte _KRMImageEntry per image; the
// images lie as DICOM files "Images/<SOP Instance UID>.DIC" beside it, each
// with its stamp. Two in-memory indexes hold slot numbers only (the base's
// key index by SOP Instance UID, and one by patient key); a lookup reads the
// candidate records and compares, so collisions and stale slots cost a read,
// never a wrong answer. Both are rebuilt when the file's change counter
// moved and kept in step in place by this object's own writes.
//
// Every public operation holds the object's (re-entrant) lock for its run.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "Ko/DicomDataset.h"
#include "databases/database_file.h"
#include "databases/image_entry.h"
#include "databases/patient_name_column.h"
#include "platform/afx.h"
#include "utility/hash_table.h"

class CImageEntryFilter;
class CImageQueryExtras;
class CKoDicomImageWrapperList;
class IQueryResultSink;
using OSPPositionCallback = int32_t (*)(double position);

class CKRMDatabaseImages : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = 1024;
    static constexpr LONG kGrowthSlots = 2500;
    static constexpr const char* kFileName = "KRMDatabase.KRMDB";
    static constexpr const char* kLegacyIniName = "ImagesPath.INI";
    static constexpr const char* kLocalTitle = "<Local Database>";
    static constexpr const char* kLocalTitleEx = "<Local Database Ex>";
    static constexpr const char* kVersionCaption = "Unsupported Database Version Detected.";
    static constexpr const char* kOfflineText =
        "The target database contains an unsupported version of the image database.  The database will be "
        "off-line until it is updated to the new version.";

    CKRMDatabaseImages();
    ~CKRMDatabaseImages() override;

    void SetServerTitle(const char* title);
    CString GetServerTitle() const { return m_strServerTitle; }
    int GetKind() const { return m_nKind; }
    CString GetDatabaseFolder() const { return m_strFolder; }
    CString GetImagesFolder() const;
    // "<images folder>/<uid>.DIC"; no lookup, no check that it exists.
    CString GetImagePath(const char* sopInstanceUid) const;
    void ListImageFiles(CStringArray& paths) const;

    BOOL MountDB(const char* folder, int ignored, BOOL localEngine);

    LONG RefreshIndex();
    // The next refresh rebuilds the count and both indexes from the file.
    void ForceRebuildOnNextRefresh();
    // While held (by a run of stores, ImageStoreBatch; the holds count),
    // lookups use the indexes this object's own adds kept in place, and the
    // file is read again at the first lookup after the last release that is
    // due. Other writers' changes are read as ever.
    void HoldOwnAddRereads(BOOL hold);
    LONG GetNumberOfRecords();
    BOOL GetFirst(LONG& cursor);
    LONG GetImageEntry_ByImageUID(const char* uid, _KRMImageRecord* record, BOOL refresh);

    // Stores the image through the one intake (image_store.h) with this
    // engine alone over the installed context (InstalledImageStoreContext);
    // an image already stored is rewritten either way, a failure's reason is
    // left in OSPLastError.
    BOOL AddImage(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB);
    BOOL UpdateImage(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB);
    // The entry alone (the file is the caller's): added, or rewritten when
    // the image is known; UpdateImageEntry refuses an image not yet known.
    BOOL AddToDatabase(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB);
    BOOL UpdateImageEntry(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB);
    // One find-or-add step for every workstation on the folder (the
    // object's lock and the file's find-or-add lock, the index refreshed
    // under them): the entry's slot is found by its SOP Instance UID and
    // rewritten, or a slot is added; the indexes follow. The slot, or -1
    // with OSPLastError (no window opens).
    LONG EnterEntry(const _KRMImageEntry& entry, BOOL* replaced);
    // Entries of images not yet known (the caller has looked each up, and
    // no two share a SOP Instance UID), added as EnterEntry adds each but
    // in runs of slots with one flush, in one find-or-add step that passes
    // over an image another workstation entered since. The count added.
    LONG EnterNewEntries(const std::vector<_KRMImageEntry>& entries);
    // A ready entry, added in one find-or-add step; FALSE (no text) when
    // its image is entered already.
    BOOL AddImageEntry(const _KRMImageEntry* entry);

    BOOL DeleteRecord(LONG slot, BOOL recycle);
    BOOL DeleteImage(const char* uid, BOOL recycle);

    void AddIndexKeys(const _KRMImageEntry& entry, LONG slot);
    void RemoveIndexKeys(const _KRMImageEntry& entry, LONG slot);

    // The patient keys of an entry: its Patient ID reduced to letters and
    // digits and, with the Other Patient IDs option, each of those reduced.
    static std::vector<CString> PatientKeysOf(const _KRMImageEntry& entry);

    // Local queries.
    BOOL Query_Study(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries,
                     BOOL fast, const CImageQueryExtras* extras, OSPPositionCallback progress);
    BOOL Query_Series(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries,
                      BOOL fast, const CImageQueryExtras* extras, OSPPositionCallback progress);
    BOOL Query_Image(const _KRMImageEntry* filter, IQueryResultSink* results, std::vector<_KRMImageEntry>* entries,
                     BOOL fast, const CImageQueryExtras* extras, OSPPositionCallback progress);
    BOOL Query_StudyByKeys(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                           std::vector<_KRMImageEntry>* entries, BOOL fast, OSPPositionCallback progress);
    BOOL Query_SeriesByKeys(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                            std::vector<_KRMImageEntry>* entries, BOOL fast, OSPPositionCallback progress);
    BOOL Query_ImageByKeys(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                           std::vector<_KRMImageEntry>* entries, BOOL fast, OSPPositionCallback progress);
    LONG FindByPatientID(const char* patientId, const CImageEntryFilter& filter,
                         std::vector<_KRMImageRecord>& candidates);
    BOOL Retrieve_Study(const char* studyUid, const char* seriesUid, const char* sopUid,
                        CKoDicomImageWrapperList* list, BOOL stamps);
    BOOL Retrieve_StudyFiles(const char* studyUid, const char* seriesUid, const char* sopUid, CStringArray* paths);

    // The rebuild from the image files.
    void UpdateDatabase();
    BOOL PlaceImageFile(const char* path, Ko::Dicom::Dataset& dataset);
    // The entry of a file already in its place (never queued, the file
    // untouched); TRUE when the file is gone too.
    BOOL AddExistingImageFile(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB);

    // The refresh flag of this database's adds: 0 (own adds taken as seen)
    // only with exclusive access to the images database and a scheme other
    // than cached access; 1 otherwise, and the next lookup rebuilds the
    // indexes from the file.
    static BOOL AddRefreshFlag();

protected:
    BOOL IsRecordSound(const BYTE* storedRecord) const override;
    // A record file that cannot be read: asks, with No the default, whether
    // to keep it aside and rebuild from the image files (TRUE) or to stay
    // off-line (FALSE).
    BOOL OfferRebuildOfDamagedFile(const char* path, const tagDbyteFileCondition& condition);
    // Offers the rebuild when image files have no entry.
    void OfferRebuildWhenFilesDisagree();
    void OnIndexesCleared() override;
    void OnRecordIndexed(LONG recordNumber, const BYTE* storedRecord) override;
    void OnIndexesRebuilt(LONG slotCount) override;
    void OnRecordWritten(LONG recordNumber, const BYTE* storedRecord) override;
    void OnRecordChanging(LONG recordNumber) override;

private:
    enum class QueryLevel { Study, Series, Image };
    BOOL RunQuery(QueryLevel level, const _KRMImageEntry* filter, IQueryResultSink* results,
                  std::vector<_KRMImageEntry>* entries, BOOL fast, const CImageQueryExtras* extras,
                  OSPPositionCallback progress);
    // A query with a patient name, answered from the name column.
    BOOL RunQueryByName(const _KRMImageEntry* filter, const CImageEntryFilter& flags, BOOL fast,
                        const CImageQueryExtras* extras, OSPPositionCallback progress,
                        const std::function<void(const _KRMImageEntry&)>& deliver);
    BOOL QueryByKeys(QueryLevel level, const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                     std::vector<_KRMImageEntry>* entries, BOOL fast, OSPPositionCallback progress);
    template <class Visit>
    void ForEachUidMatch(const char* studyUid, const char* seriesUid, const char* sopUid, Visit visit);
    void WarnOffline(BOOL setLastError);
    BOOL EnterDataset(const Ko::Dicom::Dataset& dataset, uint32_t wordA, uint32_t wordB, BOOL mustExist);
    // Adds a record, indexed in place; without exclusive access the next
    // lookup does not trust that index and reads the file again.
    LONG AddOwnRecord(const _KRMImageEntry& entry);

    // Own adds made without exclusive access since the indexes were last
    // read from the file, and how many.
    BOOL m_ownAddsUnread = FALSE;
    LONG m_ownAddsSinceReread = 0;
    // The file is read again once the own adds since the last reading reach
    // this share of its records (at least one): reading it after every add
    // of a run (a View, an import) would grow with the square of the images,
    // while a re-read at a share keeps each add's part of it constant.
    static constexpr LONG kOwnAddsRereadShare = 64;
    // While the rebuild runs, its lookups use the in-place indexes; the
    // rebuild reads the file once at its end.
    BOOL m_holdOwnAddRereads = FALSE;
    LONG m_ownAddRereadHolds = 0;

    BOOL m_bFlatImages = FALSE;
    CString m_strFolder;
    CString m_strServerTitle;
    int m_nKind = 1;
    COTPHashTable m_PatientIndex;
    // Per slot, two bits of each of its patient keys (0: not known). A bucket
    // of the patient index holds the slots of many keys; this lets a lookup
    // skip the slots that cannot hold the key without reading them.
    std::vector<uint64_t> m_patientFolds;
    static uint64_t PatientFold(const CString& key);
    void RememberPatientKeys(const _KRMImageEntry& entry, LONG slot);
    BOOL MayHoldPatientKey(DWORD slot, uint64_t fold) const;
    // The patient names by slot, for the searches by name.
    CPatientNameColumn m_patientNames;
};

// Whether the folder holds the marker of an older set-up that redirected the
// images folder (only its presence matters).
BOOL HasLegacyImagesPathIni(const char* folder);
// Backs up "KRMDatabase.KRMDB" (to "KRMDatabase.KRMDBBAK", made unique) and
// converts it to 1024-byte records; a warning and FALSE on failure.
BOOL UpdateImagesDatabaseFile(const char* folder);
