// How the retrieved-images page reads an image's standing from its Image
// Type: ghosted (value 2 neither PRIMARY nor SECONDARY, or the term
// GHOSTED; so an image without an Image Type is ghosted), retaken (not
// ghosted, the term RETAKEN), normal otherwise; derived when it names the
// image it was made from.
#pragma once

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

BOOL IsGhostedImage(const Ko::Dicom::Dataset& dataset);
BOOL IsRetakenImage(const Ko::Dicom::Dataset& dataset);
// Holds the term RETAKEN, ghosted or not: what the retake counter counts.
BOOL HasRetakenTerm(const Ko::Dicom::Dataset& dataset);
BOOL IsNormalImage(const Ko::Dicom::Dataset& dataset);
BOOL IsDerivedImage(const Ko::Dicom::Dataset& dataset);

enum class ImageStanding { Normal, Ghosted, Retaken };
// Writes the standing into the Image Type: value 2 becomes PRIMARY unless it
// is PRIMARY or SECONDARY already, an empty value 1 ORIGINAL, and the extra
// terms are replaced by the standing's one.
BOOL WriteImageStanding(const Ko::Dicom::Dataset& dataset, ImageStanding standing);
