// The copy to the clipboard of the single-image page and the advanced image
// display: a prepared copy of the shown image (24-bit, its labels drawn
// when asked) cut to the viewer's selection, with the clipboard footnote
// ("Footnote to add to images:") as a bold band under it, put on the
// clipboard as a device-independent bitmap.
#pragma once

#include <memory>

#include "Ko/DicomDataset.h"
#include "platform/afx.h"

class COIPImage;

namespace qm::pages {

// The footnote's replaceable strings are filled from the dataset (an empty
// one when null; missing values read "<Not Provided>"). An empty selection
// keeps the whole image, and so does a cut that fails. FALSE when nothing
// reached the clipboard.
BOOL CopyImageToClipboard(std::unique_ptr<COIPImage> image, const CRect& selection, const Ko::Dicom::Dataset* dataset);

}  // namespace qm::pages
