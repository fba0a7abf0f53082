// Start-up of the capture layer: the program's main calls this before the
// start-up sequence. It fills the sequence's steps for the capture and the
// storage plug-ins, the capture scripts, the progressions and the retake
// reasons, installs the capture session's services and the configuration's
// view of the plug-in switches.
#pragma once

namespace qm::capture {

void InstallCapture();

}  // namespace qm::capture
