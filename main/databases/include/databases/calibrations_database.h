// CKRMDatabaseCalibrations: one calibration factor per imaging device
// (manufacturer and model), image size and resolution, established once by
// measuring a known length and applied to every later image of that kind.
// Both pairs are kept in ascending order, so a turned image finds the same
// calibration. A factor that is not a finite number above 0 (a corrupt
// shared file) counts as no calibration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Ko/DicomDataset.h"
#include "databases/database_file.h"

class COIPImage;

#pragma pack(push, 1)
struct _KRMCalibrationRecord {
    uint32_t reserved1;
    uint32_t reserved2;
    char manufacturer[64];  // (0008,0070)
    char model[64];         // (0008,1090), else the manufacturer again
    uint32_t sizeSmall;     // pixels
    uint32_t sizeLarge;
    double factor;           // true length / length at the stated resolution
    uint32_t resolutionSmall;  // dots per inch; 0 matches any
    uint32_t resolutionLarge;
    BYTE reserved3[40];
};

struct _KRMCalibrationInMemoryRecord {
    int32_t recordNumber;
    uint32_t reserved;
    _KRMCalibrationRecord record;
};
#pragma pack(pop)
static_assert(sizeof(_KRMCalibrationRecord) == 200);
static_assert(offsetof(_KRMCalibrationRecord, manufacturer) == 8);
static_assert(offsetof(_KRMCalibrationRecord, model) == 72);
static_assert(offsetof(_KRMCalibrationRecord, sizeSmall) == 136);
static_assert(offsetof(_KRMCalibrationRecord, factor) == 144);
static_assert(offsetof(_KRMCalibrationRecord, resolutionSmall) == 152);
static_assert(offsetof(_KRMCalibrationRecord, reserved3) == 160);
static_assert(sizeof(_KRMCalibrationInMemoryRecord) == 208);

class CKRMDatabaseCalibrations : public CKRMDatabaseFile {
public:
    static constexpr uint32_t kRecordSize = 200;
    static constexpr const char* kFileName = "KRMDatabaseCalibrations.KRMDB";

    BOOL Open();
    BOOL OpenPath(const char* path);

    LONG FindCalibration(const char* manufacturer, const char* model, uint32_t sizeSmall, uint32_t sizeLarge,
                         uint32_t resolutionSmall, uint32_t resolutionLarge,
                         _KRMCalibrationInMemoryRecord* record = nullptr);
    // 1.0 when nothing matches or the stored factor is not usable.
    double GetScale(const char* manufacturer, const char* model, uint32_t sizeSmall, uint32_t sizeLarge,
                    uint32_t resolutionSmall, uint32_t resolutionLarge);
    BOOL AddCalibration(const _KRMCalibrationRecord* record);
    BOOL UpdateCalibration(LONG recordNumber, const _KRMCalibrationRecord* record);

    // TRUE for a finite factor above 0.
    static BOOL IsUsableFactor(double factor);
};

CString GetCalibrationsDatabasePath();
// Zeroes the record and fills manufacturer and model from the dataset.
BOOL FindCalibrationKey(const Ko::Dicom::Dataset& dataset, _KRMCalibrationRecord* record);

// The image itself (or its copy when asked) without a calibration; else a
// copy at resolution x / factor and y / factor, owned by the caller. Null
// without an image.
COIPImage* CalibrateImageCopy(CKRMDatabaseCalibrations& calibrations, COIPImage* image,
                              const Ko::Dicom::Dataset& dataset, BOOL copy);
// The same for a dataset: the calibrated clone carries the new Pixel Spacing
// and Imager Pixel Spacing.
Ko::Dicom::Dataset CalibrateDatasetCopy(CKRMDatabaseCalibrations& calibrations, const Ko::Dicom::Dataset& dataset,
                                        const COIPImage* image, BOOL copy);
// A dataset for DICOM printing: a clone of the record whose pixels are the
// image's (so the labels a caller drew in reach the film) with the same
// calibration applied. Empty when either is missing or the pixels cannot be
// written.
Ko::Dicom::Dataset BuildCalibratedPrintDataset(CKRMDatabaseCalibrations& calibrations, const COIPImage* image,
                                               const Ko::Dicom::Dataset& dataset);

// The program's calibrations.
extern CKRMDatabaseCalibrations theCalibrationsDatabase;
