/*
 * Keeps scheduled procedures as fixed-size records in a database file, with the full DICOM dataset
 * of each one stored beside it. A dataset is first flattened into an entry, whose Study Instance
 * UID serves both as the record key and as the name of the dataset's file. Adding and updating
 * both look that key up first and pass the work to each other when the record turns out to exist
 * or to be absent. The file is written before the record, and the database must be opened first
 * because the folder it remembers is the root of the file paths.
 */
#include "databases/worklist_database.h"

#include <cstring>

#include "Ko/DicomFile.h"
#include "configuration/program_configuration.h"
#include "databases/image_entry_builder.h"
#include "databases/patients_database.h"
#include "databases/record_text.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/ko_error_text.h"
#include "dicom_adapters/patient_codes.h"
#include "platform/ole_date_time.h"
#include "utility/folders.h"
#include "utility/last_error.h"
#include "utility/paths.h"
#include "utility/paths_status.h"
#include "utility/scoped_lock.h"
#include "utility/translator.h"

CKRMDatabaseWorklist theWorklistDatabase;

namespace {

// DICOM tags are packed as group and element: 0x00400100 is (0040,0100).
constexpr uint32_t kStepSequence = 0x00400100;
constexpr uint32_t kStepStartDate = 0x00400002;
constexpr uint32_t kStepStartTime = 0x00400003;

// Taking the field as an array reference keeps its size N in the type; a plain pointer would lose
// the length the text has to fit.
template <size_t N>
void SetText(char (&field)[N], const Ko::Dicom::Dataset& dataset, uint32_t tag, BOOL allValues = FALSE)
{
    KRMSetFieldText(field, GetDicomString(dataset, tag, allValues, "; "));
}

// A path that cannot be converted and a failed write end in the same message, with the toolkit's
// own error text in the middle.
BOOL WriteEntryFile(const Ko::Dicom::Dataset& dataset, const CString& path)
{
    const Ko::Path target(path);
    if (target.Get() != nullptr && SUCCEEDED(Ko_WriteDicomFile(dataset.Get(), target.Get())))
        return TRUE;
    OSPSetLastErrorFormatted("The corresponding image file could not be saved. %s. Please retry the operation at a "
                             "later time.",
                             GetKoLastErrorMessage().GetString());
    return FALSE;
}

// Succeeds when the folder of the given file exists already or can be created, so it may be called
// before each write.
BOOL EnsureFolderOf(const CString& path)
{
    CString fileName, folder;
    OSPSplitPath(path, fileName, folder);
    if (OSPFolderExists(folder) || OSPCreateFolderPath(folder))
        return TRUE;
    OSPSetLastErrorFormatted("Unable to create target image path %s", folder.GetString());
    return FALSE;
}

}  // namespace

// Returns FALSE with the entry untouched for a null dataset, and with the entry zeroed when the
// study UID cannot serve as a file name. A non-null scheduledDate must point to room for a
// SYSTEMTIME.
BOOL BuildWorklistEntryFromDataset(const Ko::Dicom::Dataset& dataset, _KRMWorklistEntry* entry, void* scheduledDate)
{
    if (!dataset || entry == nullptr)
        return FALSE;
    // Clears the padding and reserved bytes as well, so no stray memory reaches the database file.
    std::memset(entry, 0, sizeof(*entry));
    const CString study = GetDicomString(dataset, 0x0020000D);
    // The Study Instance UID names the entry's file.
    if (!IsUidUsableAsFileName(study)) {
        OSPLastError = OSPTranslate("Unable to process DICOM image: study instance UID error.");
        return FALSE;
    }
    KRMSetUidField(entry->studyInstanceUid, study);
    SetText(entry->patientId, dataset, 0x00100020);
    SetText(entry->patientName, dataset, 0x00100010);
    entry->birthDate = GetDicomDateTime(dataset, 0x00100030, 0x00100032);
    SetText(entry->otherPatientIds, dataset, 0x00101000, TRUE);
    SetText(entry->sex, dataset, 0x00100040);
    SetText(entry->patientComments, dataset, 0x00104000, TRUE);
    SetText(entry->scheduledStationAeTitle, dataset, 0x00400001);
    SetText(entry->accessionNumber, dataset, 0x00080050);
    SetText(entry->referringPhysician, dataset, 0x00080090);

    // The scheduled start of the first step, else of the dataset itself.
    Ko::Dicom::Dataset source(nullptr);
    const Ko::Dicom::Element steps = dataset.GetElement(kStepSequence);
    if (!!steps && steps.GetCount() > 0) {
        const Ko::Dicom::Dataset item = steps.GetItem(0);
        // Only the first step is considered, and only if it has a start date. A step with a time
        // but no date is passed over, so date and time are taken from the same level and not
        // mixed.
        if (!!item && GetDicomDate(item, kStepStartDate) != 0)
            source = item;
    }
    if (!source)
        source = dataset;
    entry->scheduledStart = GetDicomDateTime(source, kStepStartDate, kStepStartTime);
    if (scheduledDate != nullptr) {
        // Carries the date only: the hour and smaller parts stay zero, and without a start date
        // the whole structure is zero.
        SYSTEMTIME time{};
        qm::platform::OleDateParts parts;
        const DATE day = GetDicomDate(source, kStepStartDate);
        if (day != 0 && COleDateTime(day).GetParts(parts)) {
            time.wYear = static_cast<WORD>(parts.year);
            time.wMonth = static_cast<WORD>(parts.month);
            time.wDay = static_cast<WORD>(parts.day);
            // COleDateTime counts Sunday as 1 while SYSTEMTIME counts it as 0, so a Wednesday goes
            // from 4 to 3.
            time.wDayOfWeek = static_cast<WORD>(COleDateTime(day).GetDayOfWeek() - 1);
        }
        // Copied bytewise, so the caller's buffer need not be aligned for a SYSTEMTIME.
        std::memcpy(scheduledDate, &time, sizeof(time));
    }

    SetText(entry->requestedProcedureId, dataset, 0x00401001);
    SetText(entry->scheduledStepId, dataset, 0x00400009);
    SetText(entry->modality, dataset, 0x00080060);
    SetText(entry->instanceNumber, dataset, 0x00200013);
    SetText(entry->requestedProcedureDescription, dataset, 0x00321060);
    SetText(entry->scheduledStepDescription, dataset, 0x00400007);
    const CString location = GetDicomString(dataset, 0x00401005);
    KRMSetFieldText(entry->requestedProcedureLocation,
                    location.IsEmpty() ? GetDicomString(dataset, 0x00400007) : location);
    KRMSetFieldText(entry->speciesDescription, GetPatientSpeciesDescription(dataset));
    KRMSetFieldText(entry->breedDescription, GetPatientBreedDescription(dataset));
    return TRUE;
}

CKRMDatabaseWorklist::CKRMDatabaseWorklist()
{
    // Tells the base class where the key lies inside a record. Moving or resizing studyInstanceUid
    // changes both this key and the stored layout.
    SetKeyField(offsetof(_KRMWorklistEntry, studyInstanceUid), sizeof(_KRMWorklistEntry::studyInstanceUid));
}

// FALSE only when access scheme 0 is combined with an exclusive worklist database. Scheme 0
// without exclusive use gives TRUE, and so does any other scheme.
BOOL CKRMDatabaseWorklist::AddRefreshFlag()
{
    return theConfiguration.m_databaseAccessScheme == 0 && theConfiguration.m_exclusiveWorklistDatabase ? FALSE
                                                                                                          : TRUE;
}

BOOL CKRMDatabaseWorklist::Open(const char* folder)
{
    COSPCriticalSectionLock lock(this);
    // Remembered even if opening fails, as the entry file paths are built from it. A null folder
    // becomes an empty string.
    m_strFolder = folder ? folder : "";
    CString path;
    path.Format("%s/%s", m_strFolder.GetString(), kFileName);
    tagKRMDatabaseOpenOptions options;
    options.conversionCaption = "Worklist Database";
    options.conversionText = "The worklist database could not be updated to the new version.  %s";
    options.failureCaption = "Unable To Access Worklist Database";
    options.failureText = "The worklist database could not be accessed.  Please be sure that you have proper "
                          "read/write permissions to access the target database path.\n\n%s";
    options.growth = TRUE;
    options.progress = TRUE;
    return OpenFile(path, kRecordSize, options);
}

BOOL CKRMDatabaseWorklist::OpenDefault()
{
    return Open(theConfiguration.GetDatabaseFolder(TRUE));
}

// With folder "D:/db" and UID 1.2.3 the result is "D:/db/Worklist/1.2.3.DIC". Nothing is checked
// or created here.
CString CKRMDatabaseWorklist::GetEntryFilePath(const _KRMWorklistEntry& entry) const
{
    CString path;
    path.Format("%s/Worklist/%s.DIC", m_strFolder.GetString(), KRMFieldText(entry.studyInstanceUid).GetString());
    return path;
}

// Returns the record number, or -1 when the database is closed, the UID is null or nothing
// matches. The caller's record is written only on a match.
LONG CKRMDatabaseWorklist::FindByStudyUid(const char* uid, _KRMWorklistRecord* record)
{
    COSPCriticalSectionLock lock(this);
    if (!IsOpen() || uid == nullptr)
        return -1;
    RefreshIndex();
    // The bucket is a reference into the index, so it is fetched after the refresh and used while
    // the lock is held.
    const COTPHashTable::Bucket& bucket = KeyCandidates(uid);
    for (DWORD i = 0; i < bucket.GetSize(); ++i) {
        const LONG number = static_cast<LONG>(bucket.GetAt(i));
        // The index yields candidates, not matches. This test skips a record before it is read
        // from the file; the comparison of the stored UID below decides.
        if (!MayHoldKey(number, uid))
            continue;
        _KRMWorklistRecord candidate;
        BOOL empty = FALSE;
        if (!m_File.ReadRecord(number, &candidate.entry, &empty) || empty)
            continue;
        // Compared without regard to case and bounded by the field size, so a UID filling the
        // whole field needs no terminator.
        if (!KRMFieldEqualsNoCase(candidate.entry.studyInstanceUid, sizeof(candidate.entry.studyInstanceUid), uid))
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

BOOL CKRMDatabaseWorklist::AddEntry(const Ko::Dicom::Dataset& dataset)
{
    _KRMWorklistEntry entry;
    if (!dataset || !BuildWorklistEntryFromDataset(dataset, &entry))
        return FALSE;
    // A study that already has a record is updated in place, which keeps one record per UID.
    if (FindByStudyUid(KRMFieldText(entry.studyInstanceUid)) != -1)
        return UpdateEntry(dataset);
    const CString path = GetEntryFilePath(entry);
    // A file without its record (a record add failed before) gets the
    // record now, from this dataset.
    if (!EnsureFolderOf(path))
        return FALSE;
    thePatientsDatabase.AddOrUpdateFromWorklistEntry(&entry);
    // Written before the record, so a failed write does not leave a new record pointing at a
    // missing file.
    if (!WriteEntryFile(dataset, path))
        return FALSE;
    COSPCriticalSectionLock lock(this);
    return AddFileRecord(&entry, AddRefreshFlag()) != -1;
}

BOOL CKRMDatabaseWorklist::UpdateEntry(const Ko::Dicom::Dataset& dataset)
{
    _KRMWorklistEntry entry;
    if (!dataset || !BuildWorklistEntryFromDataset(dataset, &entry))
        return FALSE;
    _KRMWorklistRecord stored;
    const LONG number = FindByStudyUid(KRMFieldText(entry.studyInstanceUid), &stored);
    if (number == -1)
        return AddEntry(dataset);
    // Building the entry zeroed its reserved bytes; without this copy the update would erase what
    // the stored record holds there.
    std::memcpy(entry.reserved, stored.entry.reserved, sizeof(entry.reserved));
    const CString path = GetEntryFilePath(entry);
    if (!EnsureFolderOf(path) || !WriteEntryFile(dataset, path))
        return FALSE;
    COSPCriticalSectionLock lock(this);
    // Rewrites the record under the number found above, so the study keeps its place in the file.
    return WriteFileRecord(number, &entry, FALSE);
}
