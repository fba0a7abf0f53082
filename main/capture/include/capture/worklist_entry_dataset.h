// A worklist plug-in's entry as a modality worklist item: the dataset the
// worklist database stores. Texts are read within their room.
#pragma once

#include "Ko/DicomDataset.h"
#include "capture_sdk/wkldll.h"

namespace qm::capture {

constexpr const char* kModalityWorklistClassUid = "1.2.840.10008.5.1.4.31";

// A new dataset, or an empty handle when none can be made. An empty study
// UID is replaced by a new one; a scheduled start of 0 by now.
Ko::Dicom::Dataset ConvertWorklistEntryToDataset(const WKLDLLWorklistEntry& entry);

}  // namespace qm::capture
