// CKRMDatabaseWorklist: the worklist entries the worklist plug-ins import,
// each kept twice: a 968-byte record of the fields that identify and
// schedule it, keyed by Study Instance UID, and the whole dataset in
// "Worklist/<Study Instance UID>.DIC" of the folder it was opened in.
// Storing an entry also records its patient.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/DicomDataset.h"
#include "databases/database_file.h"
#include "platform/afx.h"

#pragma pack(push, 1)
struct _KRMWorklistEntry {
    BYTE reserved[8];  // 0 in a new record; an update keeps the stored bytes
    char studyInstanceUid[64];
    char patientId[64];
    char patientName[64];
    double birthDate;
    char otherPatientIds[64];
    char sex[16];
    char patientComments[224];
    char scheduledStationAeTitle[32];
    char accessionNumber[32];
    char referringPhysician[64];
    double scheduledStart;
    char requestedProcedureId[16];
    char scheduledStepId[16];
    char modality[16];
    char instanceNumber[16];
    char requestedProcedureDescription[64];
    char scheduledStepDescription[64];
    char requestedProcedureLocation[64];
    char speciesDescription[32];
    char breedDescription[32];
};

struct _KRMWorklistRecord {
    int32_t recordNumber;
    uint32_t reserved;
    _KRMWorklistEntry entry;
};
#pragma pack(pop)
static_assert(sizeof(_KRMWorklistEntry) == 968);
static_assert(offsetof(_KRMWorklistEntry, studyInstanceUid) == 8);
static_assert(offsetof(_KRMWorklistEntry, birthDate) == 200);
static_assert(offsetof(_KRMWorklistEntry, otherPatientIds) == 208);
static_assert(offsetof(_KRMWorklistEntry, sex) == 272);
static_assert(offsetof(_KRMWorklistEntry, patientComments) == 288);
static_assert(offsetof(_KRMWorklistEntry, scheduledStationAeTitle) == 512);
static_assert(offsetof(_KRMWorklistEntry, accessionNumber) == 544);
static_assert(offsetof(_KRMWorklistEntry, referringPhysician) == 576);
static_assert(offsetof(_KRMWorklistEntry, scheduledStart) == 640);
static_assert(offsetof(_KRMWorklistEntry, requestedProcedureId) == 648);
static_assert(offsetof(_KRMWorklistEntry, scheduledStepId) == 664);
static_assert(offsetof(_KRMWorklistEntry, modality) == 680);
static_assert(offsetof(_KRMWorklistEntry, instanceNumber) == 696);
static_assert(offsetof(_KRMWorklistEntry, requestedProcedureDescription) == 712);
static_assert(offsetof(_KRMWorklistEntry, scheduledStepDescription) == 776);
static_assert(offsetof(_KRMWorklistEntry, requestedProcedureLocation) == 840);
static_assert(offsetof(_KRMWorklistEntry, speciesDescription) == 904);
static_assert(offsetof(_KRMWorklistEntry, breedDescription) == 936);
static_assert(sizeof(_KRMWorklistRecord) == 976);

class CKRMDatabaseWorklist : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = 968;
    static constexpr const char* kFileName = "KRMDatabaseWorklist.KRMDB";

    CKRMDatabaseWorklist();

    BOOL Open(const char* folder);
    BOOL OpenDefault();
    CString GetFolder() const { return m_strFolder; }
    CString GetEntryFilePath(const _KRMWorklistEntry& entry) const;
    LONG FindByStudyUid(const char* uid, _KRMWorklistRecord* record = nullptr);
    BOOL AddEntry(const Ko::Dicom::Dataset& dataset);
    BOOL UpdateEntry(const Ko::Dicom::Dataset& dataset);

private:
    static BOOL AddRefreshFlag();
    CString m_strFolder;
};

// The program's one worklist database.
extern CKRMDatabaseWorklist theWorklistDatabase;

// Fills a zeroed entry from the dataset; the optional output receives the
// scheduled start date as a 16-byte system time. FALSE for a null dataset
// or output, or a Study Instance UID that cannot name a file.
BOOL BuildWorklistEntryFromDataset(const Ko::Dicom::Dataset& dataset, _KRMWorklistEntry* entry,
                                   void* scheduledDate = nullptr);
