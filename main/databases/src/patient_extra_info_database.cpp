/*
 * Keeps extended patient demographics in a file of fixed-size records, keyed by patient id. Mount
 * has to open the file before lookups can succeed. Find narrows the search with the key index and
 * then compares the stored fields themselves. AddOrUpdate uses that search to choose between
 * overwriting a record and adding one, and AddFromDataset feeds it from a DICOM dataset. Find,
 * Update and AddOrUpdate hold the object's lock while they work.
 */
#include "databases/patient_extra_info_database.h"

#include <cstring>

#include "configuration/program_configuration.h"
#include "databases/record_text.h"
#include "dicom_adapters/private_data_block.h"
#include "utility/scoped_lock.h"

CKRMDatabasePatientExtraInfo thePatientExtraInfoDatabase;

namespace {

// A value missing on either side counts as a match. Stored "M" matches "m", a null or an empty
// text, but not "F"; an empty stored field matches anything.
BOOL OptionalTextMatches(const char* stored, size_t width, const char* given)
{
    const CString text = KRMFieldText(stored, width);
    return text.IsEmpty() || given == nullptr || *given == 0 || text.CompareNoCase(given) == 0;
}

}  // namespace

CKRMDatabasePatientExtraInfo::CKRMDatabasePatientExtraInfo()
{
    // The key is the patient id, given by its offset within the demographics and its full field
    // width.
    SetKeyField(offsetof(tagExtendedDemographics, patientId), sizeof(tagExtendedDemographics::patientId));
}

CString CKRMDatabasePatientExtraInfo::GetFilePath()
{
    // Built on each call, so a changed supplemental folder takes effect at the next Mount.
    CString path;
    path.Format("%s/%s", theConfiguration.GetSupplementalFolder(TRUE).GetString(), kFileName);
    return path;
}

BOOL CKRMDatabasePatientExtraInfo::Mount()
{
    return MountPath(GetFilePath());
}

BOOL CKRMDatabasePatientExtraInfo::MountPath(const char* path)
{
    tagKRMDatabaseOpenOptions options;
    options.conversionCaption = "Patient Database";
    options.conversionText = "The patient database could not be updated to the new version.  %s";
    options.growth = TRUE;
    options.progress = TRUE;
    return OpenFile(path, kRecordSize, options);
}

LONG CKRMDatabasePatientExtraInfo::Refresh()
{
    return RefreshIndex();
}

// Returns the number of the first matching record, or -1. The patient id is required and has to
// match apart from case; name, birth date and sex rule a record out only when both sides have a
// value and the values differ.
LONG CKRMDatabasePatientExtraInfo::Find(const char* patientId, const char* patientName, DATE birthDate,
                                        const char* sex, _KRMPatientExtraInfoRecord* record)
{
    COSPCriticalSectionLock lock(this);
    if (!IsOpen() || patientId == nullptr || *patientId == 0)
        return -1;
    // Refreshed before the bucket is fetched, so that the candidates come from the current index.
    RefreshIndex();
    const COTPHashTable::Bucket& bucket = KeyCandidates(patientId);
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        const LONG number = static_cast<LONG>(bucket.GetAt(i));
        // The bucket only suggests records. This test drops some before the file is read, and the
        // comparison of the stored id below decides.
        if (!MayHoldKey(number, patientId))
            continue;
        _KRMPatientExtraInfoRecord candidate;
        BOOL empty = FALSE;
        // An unreadable or empty record is skipped and does not end the search.
        if (!m_File.ReadRecord(number, &candidate.entry, &empty) || empty)
            continue;
        const tagExtendedDemographics& stored = candidate.entry.demographics;
        if (!KRMFieldEqualsNoCase(stored.patientId, sizeof(stored.patientId), patientId))
            continue;
        // A birth date of 0 means unknown and matches any date.
        if (stored.birthDate != 0 && birthDate != 0 && stored.birthDate != birthDate)
            continue;
        if (!OptionalTextMatches(stored.sex, sizeof(stored.sex), sex) ||
            !OptionalTextMatches(stored.patientName, sizeof(stored.patientName), patientName))
            continue;
        // The caller's record is written only on a match and may be null when just the number is
        // wanted.
        if (record != nullptr) {
            candidate.recordNumber = number;
            *record = candidate;
        }
        return number;
    }
    return -1;
}

LONG CKRMDatabasePatientExtraInfo::FindRecord(const tagExtendedDemographics& demographics,
                                              _KRMPatientExtraInfoRecord* record)
{
    return Find(KRMFieldText(demographics.patientId), KRMFieldText(demographics.patientName), demographics.birthDate,
                KRMFieldText(demographics.sex), record);
}

// Changes an existing record and does not add one: without a match it returns FALSE. An entry with
// no patient id has nothing to store and counts as success.
BOOL CKRMDatabasePatientExtraInfo::Update(const _KRMPatientExtraInfoEntry* entry)
{
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    const CString id = KRMFieldText(entry->demographics.patientId);
    if (id.IsEmpty())
        return TRUE;
    RefreshIndex();
    _KRMPatientExtraInfoRecord stored;
    const LONG number = FindRecord(entry->demographics, &stored);
    if (number == -1 || !KRMFieldEqualsNoCase(stored.entry.demographics.patientId,
                                              sizeof(stored.entry.demographics.patientId), id))
        return FALSE;
    // Only the demographics are replaced; whatever else the stored entry holds is written back as
    // it was read.
    std::memcpy(&stored.entry.demographics, &entry->demographics, sizeof(entry->demographics));
    return WriteFileRecord(number, &stored.entry, TRUE);
}

BOOL CKRMDatabasePatientExtraInfo::AddOrUpdate(const _KRMPatientExtraInfoEntry* entry)
{
    // Held across the search and the write, so no other thread that takes this lock can add the
    // same patient in between. Find and Update take the lock again inside it, so it has to allow
    // nested entry by one thread.
    COSPCriticalSectionLock lock(this);
    if (entry == nullptr)
        return FALSE;
    if (KRMFieldIsEmpty(entry->demographics.patientId, sizeof(entry->demographics.patientId)))
        return TRUE;
    RefreshIndex();
    if (FindRecord(entry->demographics) != -1)
        return Update(entry);
    return AddFileRecord(entry, TRUE) != -1;
}

BOOL CKRMDatabasePatientExtraInfo::AddFromDataset(const Ko::Dicom::Dataset& dataset)
{
    if (!dataset)
        return FALSE;
    _KRMPatientExtraInfoEntry entry;
    // Zeroed so that anything the dataset does not supply reads as empty text or 0, which Find
    // treats as unknown.
    std::memset(&entry, 0, sizeof(entry));
    if (!ReadExtendedDemographicsFromDataset(dataset, entry.demographics, TRUE))
        return FALSE;
    return AddOrUpdate(&entry);
}
