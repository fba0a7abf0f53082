// The local image queries and retrieves over a mounted images database.
// They take the database's lock step by step (first record, next record,
// count, candidate lookup), never for the whole search.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "configuration/program_configuration.h"
#include "databases/deferred_entry_answers.h"
#include "databases/image_database.h"
#include "databases/image_query_filter.h"
#include "databases/images_database.h"
#include "databases/query_result_sink.h"
#include "databases/record_text.h"
#include "imaging/escape.h"
#include "utility/id_masker.h"
#include "utility/last_error.h"
#include "utility/paths_status.h"
#include "utility/scoped_lock.h"
#include "utility/status_model.h"
#include "utility/string_functions_replace.h"
#include "utility/translator.h"

namespace {

CString PatientKeyOf(const char* id)
{
    CString key(id ? id : "");
    OSPKeepAlphanumeric(key);
    key.MakeUpper();
    return key;
}

void Report(OSPPositionCallback progress, double position)
{
    if (progress != nullptr)
        progress(std::clamp(position, 0.0, 1.0));
}

}  // namespace

LONG CKRMDatabaseImages::FindByPatientID(const char* patientId, const CImageEntryFilter& filter,
                                         std::vector<_KRMImageRecord>& candidates)
{
    COSPCriticalSectionLock lock(this);
    candidates.clear();
    const CString key = PatientKeyOf(patientId);
    if (filter.m_patientId.wild || key.IsEmpty() || !m_bOpen)
        return -1;
    CString reduced(patientId);
    OSPKeepAlphanumeric(reduced);
    const uint64_t fold = PatientFold(key);
    // The bucket holds every key of its hash, a thousand slots and more for
    // IDs that differ only in their digits: its slots are walked a block at
    // a time and weighed by their folds alone, which rules out nearly all.
    std::vector<LONG> order;
    m_PatientIndex.GetBucket(key).ForEach([&](DWORD slot) {
        if (MayHoldPatientKey(slot, fold))
            order.push_back(static_cast<LONG>(slot));
    });
    // One patient's entries mostly lie side by side: they are read a run of
    // slots at a time, each run under one lock. The bucket's order is the
    // order the slots were indexed in, mostly rising already; an entry
    // indexed under its ID and an other ID of the same key is one candidate.
    std::vector<LONG> rising(order);
    const bool wasRising = std::is_sorted(rising.begin(), rising.end());
    if (!wasRising)
        std::sort(rising.begin(), rising.end());
    rising.erase(std::unique(rising.begin(), rising.end()), rising.end());
    std::vector<_KRMImageRecord> read;
    read.reserve(rising.size());
    ReadEachStoredRecord(rising, TRUE, [&](LONG number, const BYTE* stored) {
        const char* id = reinterpret_cast<const char*>(stored) + offsetof(_KRMImageEntry, patientId);
        const char* otherIds = reinterpret_cast<const char*>(stored) + offsetof(_KRMImageEntry, otherPatientIds);
        const BOOL byId =
            PatientIdPasses(filter.m_patientId, patientId, KRMFieldText(id, sizeof(_KRMImageEntry::patientId)));
        const BOOL byOther = !byId && theConfiguration.m_searchOtherPatientIds &&
                             IdListContains(KRMFieldText(otherIds, sizeof(_KRMImageEntry::otherPatientIds)), reduced);
        if (byId || byOther) {
            read.emplace_back();
            _KRMImageRecord& record = read.back();
            record.recordNumber = number;
            record.reserved = 0;
            std::memcpy(&record.entry, stored, sizeof(record.entry));
        }
    });
    if (!wasRising && read.size() > 1) {
        // Handed out in the bucket's order, each at its first place there.
        std::unordered_map<LONG, size_t> position;
        position.reserve(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            position.emplace(order[i], i);
        std::sort(read.begin(), read.end(), [&](const _KRMImageRecord& a, const _KRMImageRecord& b) {
            return position[a.recordNumber] < position[b.recordNumber];
        });
    }
    candidates = std::move(read);
    return static_cast<LONG>(candidates.size());
}

BOOL CKRMDatabaseImages::RunQuery(QueryLevel level, const _KRMImageEntry* filter, IQueryResultSink* results,
                                  std::vector<_KRMImageEntry>* entries, BOOL fast, const CImageQueryExtras* extras,
                                  OSPPositionCallback progress)
{
    // The count (after a refresh) says whether the database holds an entry;
    // the scan's first slot is looked for only when the patient index
    // cannot answer, since finding it reads the file from its start.
    if (!IsOpen() || filter == nullptr)
        return FALSE;
    const LONG total = GetNumberOfRecords();
    if (total <= 0)
        return FALSE;
    COSPEscapeMonitor& escape = OIPGetEscapeMonitor();
    escape.Reset();
    CImageEntryFilter flags;
    flags.Set(*filter);

    CDeferredEntryAnswers answers;
    auto deliver = [&](const _KRMImageEntry& entry) {
        if (results != nullptr) {
            if (level == QueryLevel::Study) {
                // A study query finds every image of its studies, and the
                // list mostly shows the studies alone: each image's dataset
                // is made when the list first reads it. Else each dataset
                // is made for its one answer, so the list may keep it rather
                // than a copy.
                if (std::shared_ptr<const IDeferredQueryAnswer> answer = answers.Defer(entry))
                    results->TakeDeferredStudyQueryResult(std::move(answer), m_nKind, m_strServerTitle, m_strFolder);
                else
                    results->TakeStudyQueryResult(answers.Build(entry), m_nKind, m_strServerTitle, m_strFolder);
            } else {
                const Ko::Dicom::Dataset dataset = answers.Build(entry);
                const CString study = KRMFieldText(entry.studyInstanceUid);
                if (level == QueryLevel::Series)
                    results->AddSeriesQueryResult(study, dataset, m_nKind, m_strServerTitle, m_strFolder);
                else
                    results->AddImageQueryResult(study, KRMFieldText(entry.seriesInstanceUid), dataset, m_nKind,
                                                 m_strServerTitle, m_strFolder);
            }
        }
        if (entries != nullptr)
            entries->push_back(entry);
    };

    std::vector<_KRMImageRecord> candidates;
    const LONG count = FindByPatientID(KRMFieldText(filter->patientId), flags, candidates);
    if (count >= 0) {
        for (LONG i = 0; i < count; ++i) {
            Report(progress, static_cast<double>(i) / count);
            if (escape.CheckEscape())
                break;
            if (MatchImageEntry(filter, &flags, &candidates[static_cast<size_t>(i)].entry, fast, extras))
                deliver(candidates[static_cast<size_t>(i)].entry);
        }
        return TRUE;
    }

    if (flags.m_namePresent && !flags.m_empty)
        return RunQueryByName(filter, flags, fast, extras, progress, deliver);

    LONG cursor = -1;
    if (!GetFirst(cursor))
        return FALSE;
    // The entries come a run at a time, each run one step of the lock and
    // one look at the change counter, rather than one of each per entry.
    constexpr LONG kRun = 256;
    std::vector<_KRMImageRecord> run;
    run.reserve(kRun);
    BOOL incomplete = FALSE;
    BOOL skipped = FALSE;
    LONG visited = 0;
    // Only the entries that match are copied out of a run; every entry read
    // then reports its progress and lets the operator's Esc stop the search
    // in turn, outside the lock, as when each was handed over.
    struct Step {
        LONG number;
        bool matches;
    };
    std::vector<Step> steps;
    steps.reserve(kRun);
    auto accept = [&](LONG number, const void* stored) {
        const bool matches =
            MatchImageEntry(filter, &flags, static_cast<const _KRMImageEntry*>(stored), fast, extras) != FALSE;
        steps.push_back({number, matches});
        return matches;
    };
    BOOL stopped = FALSE;
    while (!stopped) {
        run.clear();
        steps.clear();
        GetNextRun(
            cursor, kRun, [&](const void* inMemory) { run.push_back(*static_cast<const _KRMImageRecord*>(inMemory)); },
            accept);
        if (steps.empty()) {
            // Fewer entries than counted: a slot could not be read (locked by
            // another computer past the wait). Go on past it; the results then
            // say they are incomplete.
            COSPCriticalSectionLock lock(this);
            if (visited >= total || cursor < 0 || !m_bOpen || static_cast<uint32_t>(cursor) >= m_File.GetSlotCount())
                break;
            ++cursor;
            skipped = TRUE;
            continue;
        }
        if (skipped) {
            incomplete = TRUE;
            skipped = FALSE;
        }
        size_t matched = 0;
        for (const Step& step : steps) {
            ++visited;
            Report(progress, total > 0 ? static_cast<double>(step.number + 1) / total : 1.0);
            if (escape.CheckEscape()) {
                stopped = TRUE;
                break;
            }
            if (step.matches && matched < run.size())
                deliver(run[matched++].entry);
        }
    }
    if (incomplete)
        OSPLastError = OSPTranslate("The search is incomplete: some image records could not be read.");
    return TRUE;
}

BOOL CKRMDatabaseImages::RunQueryByName(const _KRMImageEntry* filter, const CImageEntryFilter& flags, BOOL fast,
                                        const CImageQueryExtras* extras, OSPPositionCallback progress,
                                        const std::function<void(const _KRMImageEntry&)>& deliver)
{
    // Only the slots whose patient name can match are read, each distinct
    // name weighed once; the entries read are then matched whole, as a scan
    // matches them. Every entry, read or not, reports its progress and lets
    // the operator's Esc stop the search in turn, and the matches are handed
    // over in slot order, as the scan does.
    std::vector<CPatientNameColumn::Slot> slots;
    LONG total = 0;
    {
        COSPCriticalSectionLock lock(this);
        if (!m_bOpen)
            return FALSE;
        total = RefreshIndex();
        m_patientNames.Slots(static_cast<LONG>(m_File.GetSlotCount()),
                             [&](const char* name) { return MatchPatientFilter(flags, name) != FALSE; }, slots);
    }
    COSPEscapeMonitor& escape = OIPGetEscapeMonitor();
    // A run of slots at a time, its reads one step of the lock; the steps
    // are taken outside it.
    constexpr size_t kRun = 256;
    std::vector<LONG> toRead;
    toRead.reserve(kRun);
    struct Step {
        LONG number;
        bool matches;
    };
    std::vector<Step> steps;
    steps.reserve(kRun);
    std::vector<_KRMImageEntry> matched;
    matched.reserve(kRun);
    // The slots read that hold a record, and whether it matched.
    std::vector<std::pair<LONG, bool>> read;
    read.reserve(kRun);
    // Slots that could not be read: the results then say they are
    // incomplete, as the scan's do.
    LONG unread = 0;
    auto sayIfIncomplete = [&] {
        if (unread > 0)
            OSPLastError = OSPTranslate("The search is incomplete: some image records could not be read.");
    };
    for (size_t first = 0; first < slots.size(); first += kRun) {
        const size_t end = std::min(slots.size(), first + kRun);
        toRead.clear();
        for (size_t i = first; i < end; ++i)
            if (slots[i].read)
                toRead.push_back(slots[i].number);
        matched.clear();
        read.clear();
        if (!toRead.empty())
            ReadEachStoredRecord(
                toRead, FALSE,
                [&](LONG number, const BYTE* stored) {
                    // The entry is packed (of alignment 1): it is matched
                    // where it lies, and only a match is copied out.
                    const _KRMImageEntry& entry = *reinterpret_cast<const _KRMImageEntry*>(stored);
                    const bool matches = MatchImageEntry(filter, &flags, &entry, fast, extras) != FALSE;
                    if (matches)
                        matched.push_back(entry);
                    read.emplace_back(number, matches);
                },
                &unread);
        steps.clear();
        size_t next = 0;
        for (size_t i = first; i < end; ++i) {
            const LONG number = slots[i].number;
            if (!slots[i].read) {
                steps.push_back({number, false});
                continue;
            }
            if (next < read.size() && read[next].first == number)
                steps.push_back({number, read[next++].second});
        }
        size_t delivered = 0;
        for (const Step& step : steps) {
            Report(progress, total > 0 ? static_cast<double>(step.number + 1) / total : 1.0);
            if (escape.CheckEscape()) {
                sayIfIncomplete();
                return TRUE;
            }
            if (step.matches && delivered < matched.size())
                deliver(matched[delivered++]);
        }
    }
    sayIfIncomplete();
    return TRUE;
}

BOOL CKRMDatabaseImages::Query_Study(const _KRMImageEntry* filter, IQueryResultSink* results,
                                     std::vector<_KRMImageEntry>* entries, BOOL fast,
                                     const CImageQueryExtras* extras, OSPPositionCallback progress)
{
    return RunQuery(QueryLevel::Study, filter, results, entries, fast, extras, progress);
}

BOOL CKRMDatabaseImages::Query_Series(const _KRMImageEntry* filter, IQueryResultSink* results,
                                      std::vector<_KRMImageEntry>* entries, BOOL fast,
                                      const CImageQueryExtras* extras, OSPPositionCallback progress)
{
    return RunQuery(QueryLevel::Series, filter, results, entries, fast, extras, progress);
}

BOOL CKRMDatabaseImages::Query_Image(const _KRMImageEntry* filter, IQueryResultSink* results,
                                     std::vector<_KRMImageEntry>* entries, BOOL fast,
                                     const CImageQueryExtras* extras, OSPPositionCallback progress)
{
    return RunQuery(QueryLevel::Image, filter, results, entries, fast, extras, progress);
}

BOOL CKRMDatabaseImages::QueryByKeys(QueryLevel level, const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                                     std::vector<_KRMImageEntry>* entries, BOOL fast, OSPPositionCallback progress)
{
    if (!keys)
        return FALSE;
    CImageQueryExtras extras;
    _KRMImageEntry filter;
    if (!BuildImageQueryFilter(keys, &filter, &extras))
        return FALSE;
    return RunQuery(level, &filter, results, entries, fast, &extras, progress);
}

BOOL CKRMDatabaseImages::Query_StudyByKeys(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                                           std::vector<_KRMImageEntry>* entries, BOOL fast,
                                           OSPPositionCallback progress)
{
    return QueryByKeys(QueryLevel::Study, keys, results, entries, fast, progress);
}

BOOL CKRMDatabaseImages::Query_SeriesByKeys(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                                            std::vector<_KRMImageEntry>* entries, BOOL fast,
                                            OSPPositionCallback progress)
{
    return QueryByKeys(QueryLevel::Series, keys, results, entries, fast, progress);
}

BOOL CKRMDatabaseImages::Query_ImageByKeys(const Ko::Dicom::Dataset& keys, IQueryResultSink* results,
                                           std::vector<_KRMImageEntry>* entries, BOOL fast,
                                           OSPPositionCallback progress)
{
    return QueryByKeys(QueryLevel::Image, keys, results, entries, fast, progress);
}

template <class Visit>
void CKRMDatabaseImages::ForEachUidMatch(const char* studyUid, const char* seriesUid, const char* sopUid,
                                         Visit visit)
{
    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel(OSPTranslate("Retrieving images from local database"), 1.0, 0);
    LONG cursor = -1;
    if (IsOpen() && GetFirst(cursor)) {
        const LONG total = GetNumberOfRecords();
        _KRMImageRecord record;
        while (GetNext(cursor, &record)) {
            if (total > 0)
                status.SetPosition(level, std::min(1.0, static_cast<double>(cursor) / total));
            if (MatchImageUIDs(studyUid, seriesUid, sopUid, &record.entry))
                visit(record.entry);
        }
    }
    status.EndLevel(level);
}

BOOL CKRMDatabaseImages::Retrieve_Study(const char* studyUid, const char* seriesUid, const char* sopUid,
                                        CKoDicomImageWrapperList* list, BOOL stamps)
{
    if (list == nullptr || !IsOpen())
        return FALSE;
    LONG added = 0;
    ForEachUidMatch(studyUid, seriesUid, sopUid, [&](const _KRMImageEntry& entry) {
        if (AddImageToWrapperList(this, &entry, list, m_strServerTitle, m_strFolder, stamps))
            ++added;
    });
    return added != 0;
}

BOOL CKRMDatabaseImages::Retrieve_StudyFiles(const char* studyUid, const char* seriesUid, const char* sopUid,
                                             CStringArray* paths)
{
    if (paths == nullptr || !IsOpen())
        return FALSE;
    LONG added = 0;
    ForEachUidMatch(studyUid, seriesUid, sopUid, [&](const _KRMImageEntry& entry) {
        const CString path = BuildImageFilePath(*this, entry);
        if (!path.IsEmpty() && OSPFileExists(path)) {
            paths->Add(path);
            ++added;
        }
    });
    return added != 0;
}
