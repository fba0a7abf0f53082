// Start-up of the capture layer: the program's main calls this before the
// start-up sequence. It fills the sequence's steps for the capture, storage,
// patient-list, worklist and barcode plug-ins, the capture scripts, the
// worklist server selection, the progressions and the retake reasons,
// installs the capture session's services, the configuration's view of the
// plug-in switches and the barcode manager.
#pragma once

namespace qm::capture {

void InstallCapture();

}  // namespace qm::capture
