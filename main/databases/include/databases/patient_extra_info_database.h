// CKRMDatabasePatientExtraInfo: the extended demographics of patients,
// learnt from the "PDATA{...}" block of their images' patient comments so
// that later images of the same patient carry them again. One 768-byte
// record per patient: the 496-byte demographics, then reserved bytes an
// update leaves as they are. Several records may share a patient ID when
// names, birth dates or sexes contradict each other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/DicomDataset.h"
#include "databases/database_file.h"
#include "dicom_adapters/extended_demographics.h"
#include "platform/ole_date_time.h"

#pragma pack(push, 1)
struct _KRMPatientExtraInfoEntry {
    tagExtendedDemographics demographics;
    BYTE reserved[272];
};

// The slot number, then the record.
struct _KRMPatientExtraInfoRecord {
    int32_t recordNumber;
    _KRMPatientExtraInfoEntry entry;
};
#pragma pack(pop)
static_assert(sizeof(_KRMPatientExtraInfoEntry) == 768);
static_assert(offsetof(_KRMPatientExtraInfoEntry, reserved) == 496);
static_assert(sizeof(_KRMPatientExtraInfoRecord) == 772);

class CKRMDatabasePatientExtraInfo : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = 768;
    static constexpr uint32_t kPrefix = 4;
    static constexpr const char* kFileName = "KRMDatabasePatientExtraInfo.KRMDB";

    CKRMDatabasePatientExtraInfo();

    static CString GetFilePath();
    BOOL Mount();
    BOOL MountPath(const char* path);
    LONG Refresh();

    // A stored empty name, sex or birth date (0) matches any given value, and
    // so does an empty given one.
    LONG Find(const char* patientId, const char* patientName, DATE birthDate, const char* sex,
              _KRMPatientExtraInfoRecord* record = nullptr);
    LONG FindRecord(const tagExtendedDemographics& demographics, _KRMPatientExtraInfoRecord* record = nullptr);
    // Replaces the demographics part of the patient's stored record.
    BOOL Update(const _KRMPatientExtraInfoEntry* entry);
    BOOL AddOrUpdate(const _KRMPatientExtraInfoEntry* entry);
    // FALSE for a dataset without a readable private data block.
    BOOL AddFromDataset(const Ko::Dicom::Dataset& dataset);
};

// The program's extra patient information.
extern CKRMDatabasePatientExtraInfo thePatientExtraInfoDatabase;
