// The free parts of the saving road every acquired image takes (the
// session's own steps are CCaptureSession's, capture/capture_session.h):
// the patient-data comparison, the calibration scale and the study
// descriptions of the main dialog's open images.
#pragma once

#include "Ko/DicomDataset.h"
#include "capture/capture_session.h"
#include "databases/database_info.h"

class CKoDicomImageWrapperList;

namespace qm::capture {

// True when the image or the current study is empty; otherwise every
// patient identity attribute agrees with the current study and, when the
// list has images, with its first image.
bool ImagePatientDataMatches(const Ko::Dicom::Dataset& dataset, const CKoDicomImageWrapperList* list);
// Stores the acquiring device's calibration scale when the calibrations
// database knows one other than 0 and 1 and the image has none yet.
void ApplyCalibrationScale(const Ko::Dicom::Dataset& dataset);
// StandardizeStudyDescriptions of the session's open images.
void StandardizeOpenStudyDescriptions();

// The database folder's description as the session holds it.
struct CaptureDatabaseInfo : ICaptureDatabaseInfo {
    void Clear() override { info.Clear(); }
    BOOL Read(const char* folder) override { return info.Read(folder); }
    CKRMDatabaseInfo info;
};

// The capture session's services over the program's configuration,
// DICOM layer and databases; installed at start-up.
void InstallCaptureSessionServices();

}  // namespace qm::capture
