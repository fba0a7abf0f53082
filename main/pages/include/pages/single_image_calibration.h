// The measurement calibration of the image on the single-image page: the
// calibrations database's record for the image's equipment, size and
// resolution, whose factor is the scale the measurement labels use (1.0:
// uncalibrated), and whether that factor came from the image's own
// calibration element (C000,0006). The page keeps one and hands it, with
// the current wrapper's dataset and its working image, to these steps.
#pragma once

#include "Ko/DicomDataset.h"
#include "databases/calibrations_database.h"
#include "platform/afx.h"

class COIPImage;
class CWnd;

namespace qm::pages {

struct SingleImageCalibration {
    SingleImageCalibration();

    double GetScale() const { return record.factor; }
    // Scale 0 or 1.0: the measuring tools ask for a calibration first.
    BOOL IsUncalibrated() const;

    _KRMCalibrationRecord record;
    BOOL scaleFromImage = FALSE;
};

// The factor the image itself carries, when it is usable: a finite value
// above 0. Anything else in the element (0, NaN, infinite, negative) is
// outside data that must not scale a measurement, so it counts as none.
BOOL GetUsableImageCalibration(const Ko::Dicom::Dataset& dataset, double& factor);

// Fills the record for the image (a null dataset or image, or one without
// equipment data, zeroes it with scale 1.0). Unless ignoreImage is set the
// image's own usable factor wins; otherwise the database's factor is taken
// and written into the image when it is not 1.0 or the image already holds
// an element. TRUE when that write changed the dataset.
BOOL UpdateImageCalibration(SingleImageCalibration& calibration, const Ko::Dicom::Dataset& dataset,
                            const COIPImage* image, BOOL ignoreImage, CKRMDatabaseCalibrations& database);

// A calibration label set a new factor: the scale becomes it, the image's
// element takes it when it differs (Content Date and Time then become now)
// and the database records it for the equipment. TRUE when the dataset was
// changed, so the page marks it modified.
BOOL ApplyImageCalibrationFactor(SingleImageCalibration& calibration, const Ko::Dicom::Dataset& dataset,
                                 double factor, CKRMDatabaseCalibrations& database);

// Remove Current Calibration Factor: asks before removing the image's
// element, then looks the factor up again without the image, which writes a
// matching database factor back. FALSE without the permission or when the
// operator declines; datasetChanged tells whether the element went.
BOOL RemoveImageCalibration(SingleImageCalibration& calibration, const Ko::Dicom::Dataset& dataset,
                            const COIPImage* image, CKRMDatabaseCalibrations& database, BOOL& datasetChanged);

// Calibration Factor Management: the calibrations list dialog, then the
// factor looked up again with the image's own. FALSE without the permission.
// datasetChanged tells whether the image's element was rewritten.
BOOL ManageCalibrationFactors(CWnd* parent, SingleImageCalibration& calibration, const Ko::Dicom::Dataset& dataset,
                              const COIPImage* image, CKRMDatabaseCalibrations& database, BOOL& datasetChanged);

}  // namespace qm::pages
