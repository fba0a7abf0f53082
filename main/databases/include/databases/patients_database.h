// CKRMDatabasePatients: the workstation's known patients, one 296-byte
// record per patient, keyed by Patient ID. Images, worklist entries and
// retrieved datasets add their patients here; a merge fills only empty
// fields (species and breed may be replaced by another non-empty text) and
// moves the last-accessed date once a day. Two records may share a Patient
// ID when their birth dates, sexes or names, all given, differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Ko/DicomDataset.h"
#include "databases/database_file.h"
#include "databases/image_entry.h"
#include "databases/patient_search_texts.h"
#include "platform/afx.h"
#include "platform/ole_date_time.h"

struct _KRMWorklistEntry;

#pragma pack(push, 1)
struct _KRMPatientEntry {
    BYTE reserved[8];  // written 0
    char patientId[64];
    char patientName[64];
    double birthDate;
    char otherPatientIds[64];
    char sex[16];
    double lastAccessed;  // local time, OLE date
    char speciesDescription[32];
    char breedDescription[32];
};

struct _KRMPatientRecord {
    int32_t recordNumber;
    uint32_t reserved;
    _KRMPatientEntry entry;
};
#pragma pack(pop)
static_assert(sizeof(_KRMPatientEntry) == 296);
static_assert(offsetof(_KRMPatientEntry, patientId) == 8);
static_assert(offsetof(_KRMPatientEntry, patientName) == 72);
static_assert(offsetof(_KRMPatientEntry, birthDate) == 136);
static_assert(offsetof(_KRMPatientEntry, otherPatientIds) == 144);
static_assert(offsetof(_KRMPatientEntry, sex) == 208);
static_assert(offsetof(_KRMPatientEntry, lastAccessed) == 224);
static_assert(offsetof(_KRMPatientEntry, speciesDescription) == 232);
static_assert(offsetof(_KRMPatientEntry, breedDescription) == 264);
static_assert(sizeof(_KRMPatientRecord) == 304);

class CKRMDatabaseImages;

class CKRMDatabasePatients : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = 296;
    static constexpr const char* kFileName = "KRMDatabasePatient.KRMDB";

    CKRMDatabasePatients();

    static CString GetDatabasePath();
    BOOL Open();
    BOOL OpenPath(const char* path);

    LONG FindPatient(const _KRMPatientEntry* entry, _KRMPatientRecord* record = nullptr);
    BOOL AddOrUpdatePatient(const _KRMPatientEntry* entry);
    BOOL UpdatePatient(const _KRMPatientEntry* entry);
    BOOL AddPatient(const _KRMPatientEntry* entry);
    BOOL AddOrUpdateFromDataset(const Ko::Dicom::Dataset& dataset);
    BOOL AddOrUpdateFromImageEntry(const _KRMImageEntry* entry);
    BOOL AddOrUpdateFromWorklistEntry(const _KRMWorklistEntry* entry);
    BOOL DeletePatient(LONG recordNumber);
    BOOL DeletePatients(const std::vector<LONG>& recordNumbers);
    INT_PTR FindByIdPrefix(const char* text, std::vector<_KRMPatientRecord>& records);
    INT_PTR FindByName(const char* text, std::vector<_KRMPatientRecord>& records);
    // The same searches handing each match over in record order as it is
    // read; the number of matches.
    INT_PTR ForEachByIdPrefix(const char* text, const std::function<void(const _KRMPatientRecord&)>& visit);
    INT_PTR ForEachByName(const char* text, const std::function<void(const _KRMPatientRecord&)>& visit);
    // The same handing over each match's number and its entry where it lies
    // in the read buffer (valid during the call only), for a reader that
    // copies out the fields it needs: no whole record is copied first.
    using EntryVisit = std::function<void(LONG recordNumber, const _KRMPatientEntry& entry)>;
    INT_PTR ForEachEntryByIdPrefix(const char* text, const EntryVisit& visit);
    INT_PTR ForEachEntryByName(const char* text, const EntryVisit& visit);
    // Merges the patient of every image entry the images database holds.
    void UpdateFromImageDatabase(CKRMDatabaseImages& images);
    // In record order, every patient that can conflict with the entered one
    // (the conflict check reads only these): those whose Patient ID equals the entered
    // Patient ID or Other Patient IDs, and those whose Other Patient IDs hold
    // the entered Other Patient IDs (or, with searchOtherIds, the entered
    // Patient ID) as one part; all compared without regard to case.
    std::vector<_KRMPatientRecord> FindConflictCandidates(const char* patientId, const char* otherPatientIds,
                                                          BOOL searchOtherIds);

protected:
    void OnIndexesCleared() override;
    void OnRecordIndexed(LONG recordNumber, const BYTE* storedRecord) override;

protected:
    BOOL IsRecordSound(const BYTE* storedRecord) const override;

private:
    BOOL AddNew(const _KRMPatientEntry& entry);
    // What the searches compare, per record number, folded to lower case as
    // they compare it (letter case aside): rebuilt with the key index and
    // kept in step by this object's own adds and merges, so that a search
    // reads only the records that match instead of every record.
    CPatientSearchTexts m_searchTexts;
    // Each part of the Other Patient IDs (split at commas, semicolons and
    // tabs, trimmed), folded, to record numbers.
    COTPHashTable m_OtherIdIndex;
    void IndexSearchTexts(LONG recordNumber, const _KRMPatientEntry& entry);
    // The entries of the numbers (sorted here) that `accept` takes, read and
    // handed to `visit` in record order; the number handed over.
    template <class Accept>
    INT_PTR VisitEntries(std::vector<LONG>& numbers, const Accept& accept, const EntryVisit& visit);
};

// The program's one patients database.
extern CKRMDatabasePatients thePatientsDatabase;

// Copies each text given (null leaves its field) and always the birth date.
void SetPatientEntryFields(_KRMPatientEntry* entry, const char* patientId, const char* name, DATE birthDate,
                           const char* sex, const char* otherIds, const char* species, const char* breed);
BOOL BuildPatientEntryFromImageEntry(const _KRMImageEntry* source, _KRMPatientEntry* entry);
BOOL BuildPatientEntryFromWorklistEntry(const _KRMWorklistEntry* source, _KRMPatientEntry* entry);
BOOL BuildPatientEntryFromDataset(const Ko::Dicom::Dataset& source, _KRMPatientEntry* entry);

CString GetPatientSummaryLine(const _KRMPatientEntry* entry);
CString GetPatientSummaryText(const _KRMPatientEntry* entry);
CString GetPatientRecordSummaryLine(const _KRMPatientRecord* record);
CString GetPatientRecordSummaryText(const _KRMPatientRecord* record);
