#include "capture_dialogs/install.h"

#include "capture/host_callbacks.h"
#include "capture_dialogs/advanced_image_display_dlg.h"

namespace qm::capture_dialogs {

void InstallCaptureDialogs() { qm::capture::InstallAdvancedImageDisplay(ShowAdvancedImageDisplay); }

}  // namespace qm::capture_dialogs
