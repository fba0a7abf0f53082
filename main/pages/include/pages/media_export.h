// One image of the DICOMDIR export onto a medium folder: passed over when
// the folder's DICOMDIR references it already, else a copy in the chosen
// compression written under the next free media file name of its kind
// (IMG00001..., CT000001...). The DICOMDIR itself is written once all
// images are there.
#pragma once

#include "Ko/DicomDirectory.h"
#include "Ko/DicomDataset.h"
#include "dicom_adapters/dataset_fields.h"
#include "platform/afx.h"

namespace qm::pages {

enum class MediaExportResult { Held, Exported, NoCopy, WriteFailed };

// held may be null (no DICOMDIR, or one that could not be read); numbers
// are the run's media file numbers (dicom_adapters/dataset_fields.h).
MediaExportResult ExportImageToMedia(const char* folder, const Ko::Dicom::Directory& held,
                                     const Ko::Dicom::Dataset& image, int32_t compression, MediaFileNumbers& numbers);

}  // namespace qm::pages
