// Storing a newly acquired or produced image so that it is never lost: the
// image database first, then the fall bin, and last a file the operator
// picks. Only the last step talks to the operator; the others leave their
// reason in OSPLastError. The fall bin names its files by the image's SOP
// Instance UID (GetFallbinFilePath), the one rule for DICOM names in a folder.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

namespace qm::import_export {

// FALSE at once for an empty dataset. The stored path is filled only when
// the image database took the image; after a fall-back it is left alone.
BOOL SaveAcquiredImageToImagingPaths(const Ko::Dicom::Dataset& dataset, CString* storedPath = nullptr);

BOOL SaveImageToImageDatabase(const Ko::Dicom::Dataset& dataset, CString* storedPath);
// Only with the fall bin switched on (FallbinEnabled).
BOOL SaveImageToFallbinFolder(const Ko::Dicom::Dataset& dataset);
// Warns, then offers the Save-As dialog until a file is chosen or the
// operator confirms discarding the image (FALSE). The chosen file becomes
// LastImageSaveAsPath.
BOOL AskWhereToSaveImage(const Ko::Dicom::Dataset& dataset);

}  // namespace qm::import_export
