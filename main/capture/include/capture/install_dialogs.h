// Start-up of the capture layer's dialogs: installs them behind the
// install points the pages call (custom_rotate_dlg.h, auto_enhancement_dlg.h).
// InstallCapture() calls it; tests that want the dialogs call it themselves.
#pragma once

namespace qm::capture {

void InstallCaptureDialogs();

}  // namespace qm::capture
