/*
 * Finds, merges, adds and deletes patient records in a file that other processes may also write,
 * and searches them through lower-case copies of their texts in memory. Those copies and the index
 * of other IDs are filled as records are indexed or written here. A search refreshes the index,
 * gathers record numbers from memory and has VisitEntries read the records. Searches and edits run
 * under the object's lock. Images, worklist entries and datasets are first turned into a patient
 * entry and then go through AddOrUpdatePatient; the summary functions turn an entry into display
 * text with masked IDs.
 */
#include "databases/patients_database.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "configuration/program_configuration.h"
#include "databases/images_database.h"
#include "databases/record_text.h"
#include "databases/worklist_database.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/patient_codes.h"
#include "platform/ole_date_time.h"
#include "utility/date_time_text.h"
#include "utility/id_masker.h"
#include "utility/scoped_lock.h"
#include "utility/status_model.h"
#include "utility/string_functions_build.h"
#include "utility/string_functions_search.h"
#include "utility/translator.h"

CKRMDatabasePatients thePatientsDatabase;

namespace {

DATE Now()
{
    return static_cast<DATE>(COleDateTime::GetCurrentTime());
}

// An empty text on either side counts as unknown and agrees with anything: "" and "M" agree, "F"
// and "M" do not.
BOOL EmptyOrEqualNoCase(const CString& a, const CString& b)
{
    return a.IsEmpty() || b.IsEmpty() || a.CompareNoCase(b) == 0;
}

// Letter case goes as the searches' comparisons drop it (ASCII letters).
std::string Folded(const char* text)
{
    // A null text folds to an empty one. Bytes outside A to Z stay as they are, so folding does
    // not change a text's length.
    std::string folded(text ? text : "");
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The parts of an Other Patient IDs text as the conflict check splits it:
// at commas, semicolons and tabs, each trimmed, empty ones left out.
template <class Visit>
void ForEachOtherIdPart(const CString& otherIds, Visit visit)
{
    int start = 0;
    // The test includes the text's end, where a trailing separator leaves one last empty part. For
    // "A; B" the parts start at 0 and 2 and give "A" and "B"; start then becomes 5, past the
    // length of 4.
    while (start <= otherIds.GetLength()) {
        int end = start;
        while (end < otherIds.GetLength() && otherIds[end] != ',' && otherIds[end] != ';' && otherIds[end] != '\t')
            ++end;
        CString part = otherIds.Mid(start, end - start);
        part.Trim();
        if (!part.IsEmpty())
            visit(part);
        start = end + 1;
    }
}

char FoldedChar(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the text begins with the folded prefix, letter case aside.
bool FoldedStartsWith(const char* text, const std::string& prefix)
{
    // The text's length is not checked here. A NUL ends the comparison, as the prefix holds none,
    // but for a field without a NUL the caller must first make sure it is at least as long as the
    // prefix.
    for (size_t i = 0; i < prefix.size(); ++i)
        if (FoldedChar(text[i]) != prefix[i])
            return false;
    return true;
}

// Whether the text holds the folded part anywhere, letter case aside.
bool FoldedContains(std::string_view text, const std::string& part)
{
    // Only the text is folded while comparing, so the part must come in lower case. An empty part
    // is found in any text.
    if (part.size() > text.size())
        return false;
    for (size_t at = 0; at + part.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < part.size() && FoldedChar(text[at + i]) == part[i])
            ++i;
        if (i == part.size())
            return true;
    }
    return false;
}

// Compares whole parts, so "12" is not found in "123; 45". The list and the part must both be
// folded already.
bool FoldedListHolds(std::string_view foldedList, const std::string& foldedPart)
{
    bool found = false;
    ForEachOtherIdPart(CString(std::string(foldedList).c_str()), [&](const CString& part) {
        found = found || foldedPart == part.GetString();
    });
    return found;
}

}  // namespace

CKRMDatabasePatients::CKRMDatabasePatients()
{
    // Makes the patient ID the key of the records, so the key lookups below, KeyCandidates and
    // MayHoldKey, are given patient IDs.
    SetKeyField(offsetof(_KRMPatientEntry, patientId), sizeof(_KRMPatientEntry::patientId));
}

CString CKRMDatabasePatients::GetDatabasePath()
{
    CString path;
    path.Format("%s/%s", theConfiguration.GetSupplementalFolder(TRUE).GetString(), kFileName);
    return path;
}

BOOL CKRMDatabasePatients::Open()
{
    return OpenPath(GetDatabasePath());
}

BOOL CKRMDatabasePatients::OpenPath(const char* path)
{
    tagKRMDatabaseOpenOptions options;
    options.conversionCaption = "Patient Database";
    options.conversionText = "The patient database could not be updated to the new version.  %s";
    options.growth = TRUE;
    options.progress = TRUE;
    return OpenFile(path, kRecordSize, options);
}

// Both are cleared together because IndexSearchTexts adds a record's other IDs again once its
// texts are unknown; an index left standing would collect the same numbers anew.
void CKRMDatabasePatients::OnIndexesCleared()
{
    m_searchTexts.Clear();
    m_OtherIdIndex.RemoveAll();
}

void CKRMDatabasePatients::OnRecordIndexed(LONG recordNumber, const BYTE* storedRecord)
{
    IndexSearchTexts(recordNumber, *reinterpret_cast<const _KRMPatientEntry*>(storedRecord));
}

// Must follow each successful write of a record by this object, or searches would go on using the
// old texts.
void CKRMDatabasePatients::IndexSearchTexts(LONG recordNumber, const _KRMPatientEntry& entry)
{
    // A negative number would turn into a huge index when cast to size_t.
    if (recordNumber < 0)
        return;
    const size_t at = static_cast<size_t>(recordNumber);
    const std::string otherIds = Folded(KRMFieldText(entry.otherPatientIds));
    // Parts already indexed for this record stay: a stale number costs a
    // comparison in memory, never a wrong answer.
    if (!m_searchTexts.IsKnown(at) || m_searchTexts.GetOtherIds(at) != otherIds)
        ForEachOtherIdPart(CString(otherIds.c_str()), [&](const CString& part) {
            m_OtherIdIndex.Add(part, static_cast<DWORD>(recordNumber));
        });
    // Comes last, since the test above needs the texts from before this change.
    m_searchTexts.Set(at, Folded(KRMFieldText(entry.patientId)), Folded(KRMFieldText(entry.patientName)), otherIds);
}

// Hands the accepted records to visit in rising order and returns how many there were. The caller
// must hold the lock; its list of numbers is sorted and thinned in place. A visitor that wants to
// keep an entry should copy it, as the reference points into the reader's data.
template <class Accept>
INT_PTR CKRMDatabasePatients::VisitEntries(std::vector<LONG>& numbers, const Accept& accept, const EntryVisit& visit)
{
    // The in-memory searches gather the numbers in rising order already.
    if (!std::is_sorted(numbers.begin(), numbers.end()))
        std::sort(numbers.begin(), numbers.end());
    // unique drops only neighbouring duplicates, so it relies on the sorting above. A record found
    // by several lookups is then visited once.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    INT_PTR handed = 0;
    // The entry is packed (of alignment 1): it may be read where it lies.
    ReadEachStoredRecord(numbers, FALSE, [&](LONG number, const BYTE* stored) {
        const _KRMPatientEntry& entry = *reinterpret_cast<const _KRMPatientEntry*>(stored);
        if (accept(entry)) {
            ++handed;
            visit(number, entry);
        }
    });
    return handed;
}

// Returns the first record with the same ID whose birth date, sex and name do not contradict the
// given ones, or -1. Missing values do not contradict: ID 12 with sex "M" matches a stored 12
// without a sex, but not one with "F". The record parameter may be null and is filled only on a
// match.
LONG CKRMDatabasePatients::FindPatient(const _KRMPatientEntry* entry, _KRMPatientRecord* record)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr || !IsOpen())
        return -1;
    RefreshIndex();
    const CString id = KRMFieldText(entry->patientId);
    const CString name = KRMFieldText(entry->patientName);
    const CString sex = KRMFieldText(entry->sex);
    const COTPHashTable::Bucket& bucket = KeyCandidates(id);
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        const LONG number = static_cast<LONG>(bucket.GetAt(i));
        // A bucket can list records with other IDs. This check skips those it can rule out before
        // a read from the file; the comparison with the stored ID below decides.
        if (!MayHoldKey(number, id))
            continue;
        _KRMPatientRecord candidate;
        BOOL empty = FALSE;
        if (!m_File.ReadRecord(number, &candidate.entry, &empty) || empty)
            continue;
        const _KRMPatientEntry& stored = candidate.entry;
        if (!KRMFieldEqualsNoCase(stored.patientId, sizeof(stored.patientId), id))
            continue;
        // A birth date of 0 means none is known, so only two known dates can differ.
        if (stored.birthDate != 0 && entry->birthDate != 0 && stored.birthDate != entry->birthDate)
            continue;
        if (!EmptyOrEqualNoCase(KRMFieldText(stored.sex), sex) ||
            !EmptyOrEqualNoCase(KRMFieldText(stored.patientName), name))
            continue;
        if (record != nullptr) {
            candidate.recordNumber = number;
            candidate.reserved = 0;
            *record = candidate;
        }
        return number;
    }
    return -1;
}

// Looks at the ID, the sex and the two dates. Odd bytes in the name, the other IDs or the
// descriptions do not make a record unsound.
BOOL CKRMDatabasePatients::IsRecordSound(const BYTE* storedRecord) const
{
    const _KRMPatientEntry& e = *reinterpret_cast<const _KRMPatientEntry*>(storedRecord);
    return KRMFieldIsSoundText(e.patientId) && KRMFieldIsSoundText(e.sex) && KRMDateIsSound(e.birthDate) &&
           KRMDateIsSound(e.lastAccessed);
}

// Merges an entry into the record FindPatient picks. Name, other IDs, sex and birth date are
// filled only where the record has none, while species and breed take over a new value. An entry
// without an ID counts as done, and one without a matching record returns FALSE.
BOOL CKRMDatabasePatients::UpdatePatient(const _KRMPatientEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    if (KRMFieldIsEmpty(entry->patientId, sizeof(entry->patientId)))
        return TRUE;
    const DATE now = Now();
    _KRMPatientRecord stored;
    const LONG number = FindPatient(entry, &stored);
    if (number == -1)
        return FALSE;
    _KRMPatientEntry& target = stored.entry;
    bool changed = false;
    // Keeps what is stored: other IDs "A1" stay when "B2" is given, and an empty field takes "B2".
    auto fill = [&changed](char* field, size_t width, const char* given, size_t givenWidth) {
        if (KRMFieldIsEmpty(field, width) && !KRMFieldIsEmpty(given, givenWidth)) {
            KRMSetFieldText(field, width, KRMFieldText(given, givenWidth));
            changed = true;
        }
    };
    fill(target.patientName, sizeof(target.patientName), entry->patientName, sizeof(entry->patientName));
    fill(target.otherPatientIds, sizeof(target.otherPatientIds), entry->otherPatientIds,
         sizeof(entry->otherPatientIds));
    fill(target.sex, sizeof(target.sex), entry->sex, sizeof(entry->sex));
    if (target.birthDate == 0 && entry->birthDate != 0) {
        target.birthDate = entry->birthDate;
        changed = true;
    }
    // The access time is renewed only when OSPSameDate finds another date, so that further updates
    // with nothing new to store can end without a write.
    if (!OSPSameDate(target.lastAccessed, now, FALSE)) {
        target.lastAccessed = now;
        changed = true;
    }
    // An empty given text does not erase the stored one. The comparison heeds letter case, so
    // "dog" is replaced by "Dog".
    auto replace = [&changed](char* field, size_t width, const char* given, size_t givenWidth) {
        const CString text = KRMFieldText(given, givenWidth);
        if (!text.IsEmpty() && text != KRMFieldText(field, width)) {
            KRMSetFieldText(field, width, text);
            changed = true;
        }
    };
    replace(target.speciesDescription, sizeof(target.speciesDescription), entry->speciesDescription,
            sizeof(entry->speciesDescription));
    replace(target.breedDescription, sizeof(target.breedDescription), entry->breedDescription,
            sizeof(entry->breedDescription));
    if (!changed)
        return TRUE;
    // The texts in memory are changed only after the write succeeded; otherwise searches would
    // follow data that is not in the file.
    if (!WriteFileRecord(number, &target, FALSE))
        return FALSE;
    IndexSearchTexts(number, target);
    return TRUE;
}

// Looks for no existing record and takes no lock; AddPatient and AddOrUpdatePatient hold the lock
// when they call it.
BOOL CKRMDatabasePatients::AddNew(const _KRMPatientEntry& entry)
{
    // The key index takes the new record in place; the next refresh rescans
    // only when another process wrote meanwhile (the engine notices it when
    // it steps the counter), not after every patient this object adds.
    const LONG number = AddFileRecord(&entry, FALSE);
    if (number == -1)
        return FALSE;
    IndexSearchTexts(number, entry);
    return TRUE;
}

BOOL CKRMDatabasePatients::AddOrUpdatePatient(const _KRMPatientEntry* entry)
{
    // FindPatient and UpdatePatient take this lock again on the same thread, so it has to allow
    // nested entry.
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    if (KRMFieldIsEmpty(entry->patientId, sizeof(entry->patientId)))
        return TRUE;
    // Two workstations importing the same patient at once must not both find
    // nothing and both add.
    FindOrAddStep step(*this);
    // Without the step the search and the add would not be one unit against other workstations, so
    // the call fails instead of going on.
    if (!step.IsHeld())
        return FALSE;
    // A record with the same ID but another known name, sex or birth date does not count as found,
    // so a second record with that ID is added.
    if (FindPatient(entry) != -1)
        return UpdatePatient(entry);
    return AddNew(*entry);
}

// Adds without a search, so a patient already stored gets another record. Callers that want a
// merge use AddOrUpdatePatient.
BOOL CKRMDatabasePatients::AddPatient(const _KRMPatientEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    if (KRMFieldIsEmpty(entry->patientId, sizeof(entry->patientId)))
        return TRUE;
    return AddNew(*entry);
}

// Returns FALSE for a dataset no entry can be built from. One without a patient ID gives TRUE,
// though nothing is stored.
BOOL CKRMDatabasePatients::AddOrUpdateFromDataset(const Ko::Dicom::Dataset& dataset)
{
    _KRMPatientEntry entry;
    if (!BuildPatientEntryFromDataset(dataset, &entry))
        return FALSE;
    return AddOrUpdatePatient(&entry);
}

BOOL CKRMDatabasePatients::AddOrUpdateFromImageEntry(const _KRMImageEntry* source)
{
    _KRMPatientEntry entry;
    if (!BuildPatientEntryFromImageEntry(source, &entry))
        return FALSE;
    return AddOrUpdatePatient(&entry);
}

BOOL CKRMDatabasePatients::AddOrUpdateFromWorklistEntry(const _KRMWorklistEntry* source)
{
    _KRMPatientEntry entry;
    if (!BuildPatientEntryFromWorklistEntry(source, &entry))
        return FALSE;
    return AddOrUpdatePatient(&entry);
}

BOOL CKRMDatabasePatients::DeletePatient(LONG recordNumber)
{
    COSPCriticalSectionLock lock(this);
    if (!DeleteFileRecord(recordNumber, FALSE))
        return FALSE;
    // Done only after the deletion succeeded, so a record that is still there remains searchable.
    // Its number stays in m_OtherIdIndex.
    if (recordNumber >= 0)
        m_searchTexts.Forget(static_cast<size_t>(recordNumber));
    return TRUE;
}

// Goes on past a record that cannot be deleted and returns TRUE regardless. The outer lock keeps
// other threads out between the single deletions.
BOOL CKRMDatabasePatients::DeletePatients(const std::vector<LONG>& recordNumbers)
{
    COSPCriticalSectionLock lock(this);
    for (LONG number : recordNumbers)
        DeletePatient(number);
    return TRUE;
}

namespace {

// The length of a stored text: up to its NUL, else the field's width.
// Most are a few characters long, shorter than a call to memchr.
size_t FieldLength(const char* field, size_t width)
{
    size_t length = 0;
    while (length < width && field[length] != 0)
        ++length;
    return length;
}

// Expects both texts folded, as the copies in memory are, and compares them byte by byte.
bool StartsWith(std::string_view text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (text[i] != prefix[i])
            return false;
    return true;
}

// A record handed over as a whole, its prefix filled as the record readers
// fill it.
CKRMDatabasePatients::EntryVisit AsRecordVisit(const std::function<void(const _KRMPatientRecord&)>& visit)
{
    // The visitor is captured by reference, so the returned function must not outlive it. The
    // callers here use it within the same call.
    return [&visit](LONG number, const _KRMPatientEntry& entry) {
        _KRMPatientRecord record{};
        record.recordNumber = number;
        record.entry = entry;
        visit(record);
    };
}

}  // namespace

// The searches compare the folded texts in memory and read only the records
// that match there; each read record is compared once more as stored.
INT_PTR CKRMDatabasePatients::ForEachEntryByIdPrefix(const char* text, const EntryVisit& visit)
{
    // An empty search text finds nothing, though as a prefix it would match every patient.
    if (text == nullptr || *text == 0)
        return 0;
    COSPCriticalSectionLock lock(this);
    if (!IsOpen())
        return 0;
    RefreshIndex();
    const std::string prefix = Folded(text);
    std::vector<LONG> numbers;
    // Goes through the texts of all record numbers in rising order; slots without known texts,
    // such as deleted records, are passed over.
    for (size_t n = 0; n < m_searchTexts.GetSize(); ++n)
        if (m_searchTexts.IsKnown(n) && StartsWith(m_searchTexts.GetId(n), prefix))
            numbers.push_back(static_cast<LONG>(n));
    return VisitEntries(
        numbers,
        [&](const _KRMPatientEntry& entry) {
            // The length test must come first, because FoldedStartsWith does not know where the
            // field ends.
            return FieldLength(entry.patientId, sizeof entry.patientId) >= prefix.size() &&
                   FoldedStartsWith(entry.patientId, prefix);
        },
        visit);
}

INT_PTR CKRMDatabasePatients::ForEachEntryByName(const char* text, const EntryVisit& visit)
{
    if (text == nullptr || *text == 0)
        return 0;
    COSPCriticalSectionLock lock(this);
    if (!IsOpen())
        return 0;
    RefreshIndex();
    const std::string part = Folded(text);
    std::vector<LONG> numbers;
    // Finds the text anywhere in the name, so "mit" finds "Smith".
    for (size_t n = 0; n < m_searchTexts.GetSize(); ++n)
        if (m_searchTexts.IsKnown(n) && m_searchTexts.GetName(n).find(part) != std::string_view::npos)
            numbers.push_back(static_cast<LONG>(n));
    return VisitEntries(
        numbers,
        [&](const _KRMPatientEntry& entry) {
            // The view is cut at the NUL or the field's width, so leftovers behind the name cannot
            // match and a full field is not overrun.
            return FoldedContains(
                std::string_view(entry.patientName, FieldLength(entry.patientName, sizeof entry.patientName)), part);
        },
        visit);
}

INT_PTR CKRMDatabasePatients::ForEachByIdPrefix(const char* text,
                                                const std::function<void(const _KRMPatientRecord&)>& visit)
{
    return ForEachEntryByIdPrefix(text, AsRecordVisit(visit));
}

INT_PTR CKRMDatabasePatients::ForEachByName(const char* text,
                                            const std::function<void(const _KRMPatientRecord&)>& visit)
{
    return ForEachEntryByName(text, AsRecordVisit(visit));
}

// Matches are added behind what the vector already holds, and its whole size is returned. Pass an
// empty vector for the result to be the number of matches.
INT_PTR CKRMDatabasePatients::FindByIdPrefix(const char* text, std::vector<_KRMPatientRecord>& records)
{
    if (text == nullptr || *text == 0)
        return 0;
    ForEachByIdPrefix(text, [&](const _KRMPatientRecord& record) { records.push_back(record); });
    return static_cast<INT_PTR>(records.size());
}

// Appends and counts as FindByIdPrefix does, but matches within names.
INT_PTR CKRMDatabasePatients::FindByName(const char* text, std::vector<_KRMPatientRecord>& records)
{
    if (text == nullptr || *text == 0)
        return 0;
    ForEachByName(text, [&](const _KRMPatientRecord& record) { records.push_back(record); });
    return static_cast<INT_PTR>(records.size());
}

// Collects records that may be the same patient. For ID "A1" and other ID "B2" these are records
// with ID A1 or B2, records listing B2 among their other IDs and, with searchOtherIds, those
// listing A1. otherPatientIds is looked up as one ID and is not split into parts.
std::vector<_KRMPatientRecord> CKRMDatabasePatients::FindConflictCandidates(const char* patientId,
                                                                           const char* otherPatientIds,
                                                                           BOOL searchOtherIds)
{
    std::vector<_KRMPatientRecord> records;
    COSPCriticalSectionLock lock(this);
    if (!IsOpen())
        return records;
    RefreshIndex();
    const std::string id = Folded(patientId);
    const std::string other = Folded(otherPatientIds);
    std::vector<LONG> numbers;
    // A number this object holds no texts for is read and compared as stored.
    auto known = [&](DWORD n) { return m_searchTexts.IsKnown(n); };
    auto withId = [&](const std::string& wanted) {
        const COTPHashTable::Bucket& bucket = KeyCandidates(wanted.c_str());
        for (DWORD i = 0; i < bucket.GetSize(); ++i) {
            const DWORD n = bucket.GetAt(i);
            // The bucket may hold numbers of other IDs; where the texts are known, they are sorted
            // out here without a read.
            if (!known(n) || m_searchTexts.GetId(n) == wanted)
                numbers.push_back(static_cast<LONG>(n));
        }
    };
    auto holdingPart = [&](const std::string& wanted) {
        const COTPHashTable::Bucket& bucket = m_OtherIdIndex.GetBucket(wanted.c_str());
        for (DWORD i = 0; i < bucket.GetSize(); ++i) {
            const DWORD n = bucket.GetAt(i);
            if (!known(n) || FoldedListHolds(m_searchTexts.GetOtherIds(n), wanted))
                numbers.push_back(static_cast<LONG>(n));
        }
    };
    withId(id);
    if (!other.empty()) {
        withId(other);
        holdingPart(other);
    }
    // An empty ID is not looked up among the other IDs, as the index holds no empty parts.
    if (searchOtherIds && !id.empty())
        holdingPart(id);
    const auto keep = [&](const _KRMPatientRecord& record) { records.push_back(record); };
    // Every record read is accepted. A number without known texts may thus bring in a record that
    // does not match, so callers must compare the candidates themselves.
    VisitEntries(numbers, [](const _KRMPatientEntry&) { return true; }, AsRecordVisit(keep));
    return records;
}

// Merges the patient of each image record into this database, so many images of one patient update
// the same record. The lock is held for the whole run, and other threads wait until it ends.
void CKRMDatabasePatients::UpdateFromImageDatabase(CKRMDatabaseImages& images)
{
    COSPCriticalSectionLock lock(this);
    COSPStatus& status = COSPStatus::Global();
    const UINT level = status.BeginLevel(OSPTranslate("Updating Patient Database ..."), 1.0, 0);
    RefreshIndex();
    const LONG total = images.GetNumberOfRecords();
    LONG cursor = -1;
    if (images.GetFirst(cursor)) {
        _KRMImageRecord image;
        while (images.GetNext(cursor, &image)) {
            // Shows the cursor's share of the total, 0.25 for 50 of 200. The test above avoids a
            // division by zero, and the cap holds the bar at 1.0 should the cursor pass the total.
            if (total > 0)
                status.SetPosition(level, std::min(1.0, static_cast<double>(cursor) / total));
            _KRMPatientEntry entry;
            // Images without a patient ID are passed over. A patient that cannot be stored does
            // not stop the run either, as the result of AddOrUpdatePatient is not looked at.
            if (!BuildPatientEntryFromImageEntry(&image.entry, &entry) ||
                KRMFieldIsEmpty(entry.patientId, sizeof(entry.patientId)))
                continue;
            AddOrUpdatePatient(&entry);
        }
    }
    status.EndLevel(level);
}

// A null text leaves its field as it is. The birth date has no such mark and is set on every call,
// so passing 0 clears it.
void SetPatientEntryFields(_KRMPatientEntry* entry, const char* patientId, const char* name, DATE birthDate,
                           const char* sex, const char* otherIds, const char* species, const char* breed)
{
    if (entry == nullptr)
        return;
    if (patientId)
        KRMSetFieldText(entry->patientId, patientId);
    if (name)
        KRMSetFieldText(entry->patientName, name);
    entry->birthDate = birthDate;
    if (sex)
        KRMSetFieldText(entry->sex, sex);
    if (otherIds)
        KRMSetFieldText(entry->otherPatientIds, otherIds);
    if (species)
        KRMSetFieldText(entry->speciesDescription, species);
    if (breed)
        KRMSetFieldText(entry->breedDescription, breed);
}

BOOL BuildPatientEntryFromImageEntry(const _KRMImageEntry* source, _KRMPatientEntry* entry)
{
    if (source == nullptr || entry == nullptr)
        return FALSE;
    // Clears the whole record first, since it is later written to the file as raw bytes and would
    // otherwise carry whatever was in memory.
    std::memset(entry, 0, sizeof(*entry));
    entry->lastAccessed = Now();
    // The texts are temporary strings that live until the call returns, which is long enough
    // because SetPatientEntryFields copies them into the entry.
    SetPatientEntryFields(entry, KRMFieldText(source->patientId), KRMFieldText(source->patientName),
                          source->patientBirthDate, KRMFieldText(source->patientSex),
                          KRMFieldText(source->otherPatientIds), KRMFieldText(source->speciesDescription),
                          KRMFieldText(source->breedDescription));
    return TRUE;
}

BOOL BuildPatientEntryFromWorklistEntry(const _KRMWorklistEntry* source, _KRMPatientEntry* entry)
{
    if (source == nullptr || entry == nullptr)
        return FALSE;
    std::memset(entry, 0, sizeof(*entry));
    // The current time goes in as the last access, so a newly added patient counts as used today.
    entry->lastAccessed = Now();
    SetPatientEntryFields(entry, KRMFieldText(source->patientId), KRMFieldText(source->patientName), source->birthDate,
                          KRMFieldText(source->sex), KRMFieldText(source->otherPatientIds),
                          KRMFieldText(source->speciesDescription), KRMFieldText(source->breedDescription));
    return TRUE;
}

// Reads the patient's attributes by DICOM tag: ID, name, birth date and time, other IDs and sex.
// Species and breed come from their own helpers. An attribute without a value should leave an
// empty field, which UpdatePatient then treats as unknown.
BOOL BuildPatientEntryFromDataset(const Ko::Dicom::Dataset& source, _KRMPatientEntry* entry)
{
    if (!source || entry == nullptr)
        return FALSE;
    std::memset(entry, 0, sizeof(*entry));
    entry->lastAccessed = Now();
    KRMSetFieldText(entry->patientId, GetDicomString(source, 0x00100020));
    KRMSetFieldText(entry->patientName, GetDicomString(source, 0x00100010));
    entry->birthDate = GetDicomDateTime(source, 0x00100030, 0x00100032);
    // Other Patient IDs can hold several values. They are joined with "; ", a separator
    // ForEachOtherIdPart splits at, so "A1; B2" is indexed as two IDs.
    KRMSetFieldText(entry->otherPatientIds, GetDicomString(source, 0x00101000, TRUE, "; "));
    KRMSetFieldText(entry->sex, GetDicomString(source, 0x00100040));
    KRMSetFieldText(entry->speciesDescription, GetPatientSpeciesDescription(source));
    KRMSetFieldText(entry->breedDescription, GetPatientBreedDescription(source));
    return TRUE;
}

namespace {

struct SummaryItem {
    const char* label;  // "ID", "OtherID", ...
    CString value;
};

// Gathers the labelled values in the order they are shown, for both summary forms. IDs are masked
// here, so neither form shows them unmasked. Items without a value stay in the list, and the
// callers skip them.
std::vector<SummaryItem> SummaryItems(const _KRMPatientEntry& entry)
{
    std::vector<SummaryItem> items;
    items.push_back({"ID", OSPGetIDMasker().MaskID(KRMFieldText(entry.patientId))});
    items.push_back({"OtherID", OSPGetIDMasker().MaskIDsInText(KRMFieldText(entry.otherPatientIds))});
    // A date of 0 means unknown; formatted, it would show as 1899/12/30, the zero day of OLE
    // dates.
    items.push_back({"DOB", entry.birthDate != 0 ? COleDateTime(entry.birthDate).Format("%Y/%m/%d") : CString()});
    items.push_back({"Sex", KRMFieldText(entry.sex)});
    return items;
}

}  // namespace

// Gives one line such as "Rex ID<12> DOB<2020/05/01> Sex<M>" when masking leaves the ID unchanged.
// A null entry gives an empty text.
CString GetPatientSummaryLine(const _KRMPatientEntry* entry)
{
    if (entry == nullptr)
        return CString();
    CString text = KRMFieldText(entry->patientName);
    for (const SummaryItem& item : SummaryItems(*entry))
        if (!item.value.IsEmpty())
            OSPAppendFormatWithSeparator(text, " ", "%s<%s>", item.label, item.value.GetString());
    return text;
}

// Gives the same values on separate lines, such as "Name: Rex", "ID: 12" and "Sex: M". Unlike in
// the one-line form, the name gets a label, and it is left out when empty.
CString GetPatientSummaryText(const _KRMPatientEntry* entry)
{
    if (entry == nullptr)
        return CString();
    CString text;
    const CString name = KRMFieldText(entry->patientName);
    if (!name.IsEmpty())
        text.Format("Name: %s", name.GetString());
    for (const SummaryItem& item : SummaryItems(*entry))
        if (!item.value.IsEmpty())
            OSPAppendFormatWithSeparator(text, "\n", "%s: %s", item.label, item.value.GetString());
    return text;
}

CString GetPatientRecordSummaryLine(const _KRMPatientRecord* record)
{
    // The null test comes before the entry's address is taken, so a missing record gives an empty
    // text.
    return record ? GetPatientSummaryLine(&record->entry) : CString();
}

CString GetPatientRecordSummaryText(const _KRMPatientRecord* record)
{
    return record ? GetPatientSummaryText(&record->entry) : CString();
}
