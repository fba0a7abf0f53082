// Start-up of the capture layer: the program's main calls this before the
// start-up sequence. It fills the sequence's steps for the capture, storage,
// patient-list, worklist and barcode plug-ins, the capture scripts, the
// worklist server selection, the progressions and the retake reasons,
// installs the capture session's services, the configuration's view of the
// plug-in switches and the barcode manager.
#pragma once

#include "databases/image_store_context.h"

namespace qm::capture {

// The capture road saves its images in the context handed here, which
// outlives it; a test that calls it without one hands the installed context.
void InstallCapture(const ImageStoreContext& store = InstalledImageStoreContext());

}  // namespace qm::capture
