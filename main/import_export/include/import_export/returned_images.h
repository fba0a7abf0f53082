// What a DICOM retrieve handed back, made into the caller's image wrappers:
// one wrapper per dataset, each series of single-frame CT slices assembled
// into one multi-frame volume, and the database's file path on every image
// the local database already holds.
#pragma once

#include <vector>

#include "Ko/DicomDataset.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/afx.h"

namespace qm::import_export {

// True when the list holds at least one image afterwards. With messages off
// nothing is shown and the reason stays in OSPLastError; a failed CT series
// is only reported (it leaves the list) and the others go on. Without
// assembleCT single-frame CT slices stay the images they came as.
BOOL ProcessReturnedImages(const std::vector<Ko::Dicom::Dataset>& results, CKoDicomImageWrapperList& images,
                           BOOL showMessages, BOOL assembleCT = TRUE);

}  // namespace qm::import_export
