#include "databases/image_database.h"

#include <stdexcept>
#include <string_view>

#include "configuration/program_configuration.h"
#include "databases/failed_store_queue.h"
#include "databases/image_query_filter.h"
#include "databases/image_store_notes.h"
#include "databases/image_entry_builder.h"
#include "databases/record_text.h"
#include "databases/to_store_queue.h"
#include "dicom_adapters/person_names.h"
#include "platform/ole_date_time.h"
#include "utility/date_accumulator.h"
#include "utility/date_time_text.h"
#include "utility/folders.h"
#include "utility/folders_names.h"
#include "utility/id_masker.h"
#include "utility/paths_status.h"
#include "utility/scoped_lock.h"
#include "utility/status_model.h"
#include "utility/string_functions_replace.h"
#include "utility/string_functions_search.h"
#include "utility/translator.h"
#include "utility/wildcard_match.h"

CKRMDatabase theImageDatabase;

void CKRMImageEntryArray::RemoveAt(INT_PTR index, INT_PTR count)
{
    if (index < 0 || count < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > size())
        throw std::invalid_argument("CKRMImageEntryArray::RemoveAt: range outside the array");
    erase(begin() + index, begin() + index + count);
}

CKRMDatabase::CKRMDatabase() = default;
CKRMDatabase::~CKRMDatabase() = default;

int CKRMDatabase::Engines()
{
    return theConfiguration.m_databaseEngines;
}

BOOL CKRMDatabase::Mount(const char* folder)
{
    COSPCriticalSectionLock lock(this);
    if (!m_Images.MountDB(folder, 0, LocalOn()))
        return FALSE;
    if (SqlOn())
        return m_SQL.MountDB(m_Images.GetDatabaseFolder(), m_Images.GetImagesFolder());
    return TRUE;
}

BOOL CKRMDatabase::MountDefault()
{
    return Mount(theConfiguration.GetDatabaseFolder(TRUE));
}

BOOL CKRMDatabase::IsOpen()
{
    if (LocalOn() && !m_Images.IsOpen())
        return FALSE;
    if (SqlOn() && !m_SQL.IsValidDB())
        return FALSE;
    return TRUE;
}

void CKRMDatabase::ForceRefresh()
{
    if (LocalOn())
        m_Images.ForceRebuildOnNextRefresh();
}

CString CKRMDatabase::GetImageFilePath(const CKRMDatabaseImages& images, const char* sopInstanceUid)
{
    return images.GetImagePath(sopInstanceUid);
}

CString BuildImageFilePath(const CKRMDatabaseImages& images, const _KRMImageEntry& entry)
{
    return images.GetImagePath(KRMFieldText(entry.sopInstanceUid));
}

CString KRMDatabaseFilePath(const char* folder)
{
    CString path;
    path.Format("%s/%s", folder ? folder : "", CKRMDatabaseImages::kFileName);
    return path;
}

BOOL KRMDatabaseExists(const char* folder)
{
    return OSPFileExists(KRMDatabaseFilePath(folder));
}

BOOL IsProgramFolderDatabase(const char* path)
{
    return KRMDatabaseFilePath(OSPGetApplicationFolder()).CompareNoCase(path ? path : "") == 0;
}

BOOL CKRMDatabase::FindImage(const char* uid, _KRMImageRecord* record)
{
    if (LocalOn()) {
        _KRMImageRecord found;
        if (m_Images.GetImageEntry_ByImageUID(uid, &found, TRUE) == -1)
            return FALSE;
        if (record)
            *record = found;
        return TRUE;
    }
    if (SqlOn())
        return m_SQL.GetImageEntryByImageUID(uid, record, 0);
    return FALSE;
}

LONG CKRMDatabase::GetNumberOfRecords()
{
    if (LocalOn())
        return m_Images.GetNumberOfRecords();
    if (SqlOn())
        return m_SQL.GetNumberOfRecords();
    return 0;
}

BOOL CKRMDatabase::GetFirst(LONG& cursor)
{
    if (LocalOn())
        return m_Images.GetFirst(cursor);
    if (SqlOn())
        return m_SQL.GetFirst(cursor);
    return FALSE;
}

BOOL CKRMDatabase::GetNext(LONG& cursor, _KRMImageRecord* record)
{
    if (LocalOn())
        return m_Images.GetNext(cursor, record);
    if (SqlOn())
        return m_SQL.GetNext(cursor, record);
    return FALSE;
}

BOOL CKRMDatabase::DeleteImage(const char* uid, BOOL recycle)
{
    // The note stands from before the entry goes until the file and the
    // queue records are gone: a kill in between leaves the start-up to
    // finish the deletion (or, while the entry still stands, to forget it).
    const BOOL namesFile = IsUidUsableAsFileName(uid);
    const CString notes = ImageStoreNotesFolder(m_Images.GetDatabaseFolder());
    const CString notePath = namesFile ? ImageDeletionNotePath(notes, uid) : CString();
    AnnounceImageStoreStep(image_store_step::kDeleteNote, uid);
    if (namesFile && OSPFolderExists(m_Images.GetImagesFolder()) &&
        (OSPFolderExists(notes) || OSPCreateFolderPath(notes))) {
        ImageStoreNote note = MakeImageStoreNote();
        note.recycle = recycle;
        WriteImageStoreNote(notePath, note);
    }
    BOOL result = TRUE;
    AnnounceImageStoreStep(image_store_step::kDeleteRecord, uid);
    if (LocalOn() && !m_Images.DeleteImage(uid, recycle))
        result = FALSE;
    AnnounceImageStoreStep(image_store_step::kDeleteSql, uid);
    if (SqlOn() && !m_SQL.DeleteImage(uid, recycle))
        result = FALSE;
    if (!LocalOn() && !SqlOn())
        result = FALSE;
    AnnounceImageStoreStep(image_store_step::kDeleteQueue, uid);
    theToStoreDatabase.DeleteImage(uid);
    theFailedStoresDatabase.DeleteImage(uid);
    AnnounceImageStoreStep(image_store_step::kDeleteDone, uid);
    if (!notePath.IsEmpty())
        OSPDeleteFile(notePath);
    return result;
}

BOOL CKRMDatabase::AddImageEntry(const _KRMImageEntry* entry)
{
    if (LocalOn())
        return m_Images.AddImageEntry(entry);
    return TRUE;
}

void CKRMDatabase::UpdateDatabase()
{
    if (LocalOn())
        m_Images.UpdateDatabase();
    if (SqlOn())
        m_SQL.UpdateDatabase();
}

void CKRMDatabase::GatherDates(COSPTimeDateItemAccumulator& accumulator)
{
    accumulator.RemoveAll();
    COSPStatus& status = COSPStatus::Global();
    if (LocalOn()) {
        const UINT level = status.BeginLevel(OSPTranslate("Gathering information"), 1.0, 0);
        LONG cursor = -1;
        const LONG count = m_Images.GetNumberOfRecords();
        if (m_Images.GetFirst(cursor)) {
            _KRMImageRecord record;
            while (m_Images.GetNext(cursor, &record)) {
                if (count > 0)
                    status.SetPosition(level, std::min(1.0, static_cast<double>(cursor) / count));
                const uint64_t number = static_cast<uint32_t>(record.recordNumber);
                accumulator.Add(number, number, KRMFieldText(record.entry.sopInstanceUid),
                                record.entry.studyDateTime, FALSE);
            }
        }
        status.EndLevel(level);
    } else if (SqlOn()) {
        const UINT level = status.BeginLevel(OSPTranslate("Gathering information"), 1.0, 0);
        m_SQL.AccumulateDateData(&accumulator, COSPStatus::GetPositionCallback(level));
        status.EndLevel(level);
    }
}

BOOL CKRMDatabase::QueryStudy(const _KRMImageEntry* filter, IQueryResultSink* results,
                              std::vector<_KRMImageEntry>* entries, BOOL fast, const CImageQueryExtras* extras,
                              OSPPositionCallback progress)
{
    if (LocalOn())
        return m_Images.Query_Study(filter, results, entries, fast, extras, progress);
    if (SqlOn())
        return m_SQL.QueryStudy(filter, results, entries, extras);
    return FALSE;
}

BOOL CKRMDatabase::QuerySeries(const _KRMImageEntry* filter, IQueryResultSink* results,
                               std::vector<_KRMImageEntry>* entries, BOOL fast, const CImageQueryExtras* extras,
                               OSPPositionCallback progress)
{
    if (LocalOn())
        return m_Images.Query_Series(filter, results, entries, fast, extras, progress);
    if (SqlOn())
        return m_SQL.QuerySeries(filter, results, entries);
    return FALSE;
}

BOOL CKRMDatabase::QueryImage(const _KRMImageEntry* filter, IQueryResultSink* results,
                              std::vector<_KRMImageEntry>* entries, BOOL fast, const CImageQueryExtras* extras,
                              OSPPositionCallback progress)
{
    if (LocalOn())
        return m_Images.Query_Image(filter, results, entries, fast, extras, progress);
    if (SqlOn())
        return m_SQL.QueryImage(filter, results, entries);
    return FALSE;
}

namespace {

template <class Query>
BOOL QueryFromDataset(const Ko::Dicom::Dataset& keys, Query query)
{
    if (!keys)
        return FALSE;
    _KRMImageEntry filter;
    CImageQueryExtras extras;
    if (!BuildImageQueryFilter(keys, &filter, &extras))
        return FALSE;
    return query(filter, extras);
}

}  // namespace

BOOL CKRMDatabase::QueryStudyFromDataset(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                                         std::vector<_KRMImageEntry>* entries, BOOL fast,
                                         OSPPositionCallback progress)
{
    return QueryFromDataset(keys, [&](const _KRMImageEntry& filter, const CImageQueryExtras& extras) {
        return QueryStudy(&filter, results, entries, fast, &extras, progress);
    });
}

BOOL CKRMDatabase::QuerySeriesFromDataset(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                                          std::vector<_KRMImageEntry>* entries, BOOL fast,
                                          OSPPositionCallback progress)
{
    return QueryFromDataset(keys, [&](const _KRMImageEntry& filter, const CImageQueryExtras& extras) {
        return QuerySeries(&filter, results, entries, fast, &extras, progress);
    });
}

BOOL CKRMDatabase::QueryImageFromDataset(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                                         std::vector<_KRMImageEntry>* entries, BOOL fast,
                                         OSPPositionCallback progress)
{
    return QueryFromDataset(keys, [&](const _KRMImageEntry& filter, const CImageQueryExtras& extras) {
        return QueryImage(&filter, results, entries, fast, &extras, progress);
    });
}

LONG CKRMDatabase::RetrieveStudy(const char* studyUid, const char* seriesUid, const char* sopUid,
                                 CKoDicomImageWrapperList* list, BOOL stamps)
{
    if (LocalOn())
        return m_Images.Retrieve_Study(studyUid, seriesUid, sopUid, list, stamps);
    if (SqlOn())
        return m_SQL.RetrieveStudy(&m_Images, studyUid, seriesUid, sopUid, list, stamps);
    return 0;
}

LONG CKRMDatabase::GetImageFilePaths(const char* studyUid, const char* seriesUid, const char* sopUid,
                                     CStringArray* paths)
{
    if (LocalOn())
        return m_Images.Retrieve_StudyFiles(studyUid, seriesUid, sopUid, paths);
    if (SqlOn())
        return m_SQL.GetImageFilePaths(&m_Images, studyUid, seriesUid, sopUid, paths);
    return 0;
}

namespace {

// A pattern that every text matches, under either matcher: a query's name
// key such as "SMITH^*" asks it of every entry's given name.
bool MatchesEveryText(const char* pattern) { return pattern != nullptr && pattern[0] == '*' && pattern[1] == 0; }

}  // namespace

BOOL MatchWildcard(const char* pattern, const char* text)
{
    if (MatchesEveryText(pattern))
        return TRUE;
    if (theConfiguration.m_wildcardSupport == 1) {
        COSPWildcardMatch matcher(pattern, FALSE);
        return matcher.Match(text ? text : "");
    }
    COSPWildcardQuickMatch matcher(pattern, FALSE);
    return matcher.Match(text ? text : "");
}

namespace {

char PatientNameLetterLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// CString::CompareNoCase(part) == 0 of a part without NULs, in place.
bool PatientNamePartEquals(const CString& text, std::string_view part)
{
    const char* a = text.GetString();
    for (char c : part) {
        if (*a == 0 || PatientNameLetterLower(*a) != PatientNameLetterLower(c))
            return false;
        ++a;
    }
    return *a == 0;
}

}  // namespace

BOOL MatchPatientFilter(const CImageEntryFilter& filter, const char* patientName)
{
    // The family and given names as ParsePersonName gives them, looked at in
    // place: a scan asks this of every entry.
    const std::string_view name(patientName ? patientName : "");
    const size_t first = name.find('^');
    const std::string_view family = name.substr(0, first);
    std::string_view given;
    if (first != std::string_view::npos) {
        const std::string_view rest = name.substr(first + 1);
        given = rest.substr(0, rest.find('^'));
    }
    auto passes = [](const CString& pattern, BOOL present, BOOL wild, std::string_view text) {
        if (wild)
            return MatchesEveryText(pattern) || MatchWildcard(pattern, CString(text)) ? TRUE : FALSE;
        if (present)
            return static_cast<BOOL>(PatientNamePartEquals(pattern, text));
        return TRUE;
    };
    return passes(filter.m_familyName, filter.m_familyPresent, filter.m_familyWild, family) &&
           passes(filter.m_givenName, filter.m_givenPresent, filter.m_givenWild, given);
}

BOOL MatchImageUIDs(const char* studyUid, const char* seriesUid, const char* sopUid, const _KRMImageEntry* entry)
{
    if (entry == nullptr)
        return FALSE;
    auto passes = [](const char* uid, const char* field, size_t width) {
        return uid == nullptr || *uid == 0 || KRMFieldEqualsNoCase(field, width, uid);
    };
    return passes(studyUid, entry->studyInstanceUid, sizeof(entry->studyInstanceUid)) &&
           passes(seriesUid, entry->seriesInstanceUid, sizeof(entry->seriesInstanceUid)) &&
           passes(sopUid, entry->sopInstanceUid, sizeof(entry->sopInstanceUid));
}

INT_PTR SplitIdList(const char* text, CStringArray& list)
{
    CStringArray pieces;
    OSPSplitString(text ? text : "", pieces, ",;\t/\\", FALSE, FALSE);
    for (INT_PTR i = 0; i < pieces.GetSize(); ++i) {
        CString piece = pieces[i];
        OSPKeepAlphanumeric(piece);
        if (!piece.IsEmpty())
            list.Add(piece);
    }
    return list.GetSize();
}

BOOL IdListContains(const char* text, const char* patientId)
{
    CStringArray list;
    SplitIdList(text, list);
    const CString id = OSPUnformatID(patientId ? patientId : "");
    for (INT_PTR i = 0; i < list.GetSize(); ++i)
        if (list[i].CompareNoCase(id) == 0)
            return TRUE;
    return FALSE;
}

void KeepLatestPerModality(CKRMImageEntryArray& entries)
{
    COSPCategorizedMinMaxDateAccumulator latest;
    for (const _KRMImageEntry& entry : entries)
        latest.Add(KRMFieldText(entry.modality), entry.acquisitionDateTime);
    CKRMImageEntryArray kept;
    for (const _KRMImageEntry& entry : entries)
        if (latest.IsLatest(KRMFieldText(entry.modality), entry.acquisitionDateTime))
            kept.push_back(entry);
    entries.swap(kept);
}

void RemoveOlderThanDays(CKRMImageEntryArray& entries, double days)
{
    const COleDateTime now = COleDateTime::GetCurrentTime();
    const DATE today = now.GetStatus() == COleDateTime::valid ? static_cast<DATE>(now) : 0;
    CKRMImageEntryArray kept;
    for (const _KRMImageEntry& entry : entries)
        if (OSPDaysBetween(entry.acquisitionDateTime, today) <= days)
            kept.push_back(entry);
    entries.swap(kept);
}
