/*
 * Gives the capture layer the functions that show two of its dialogs, so that layer can open them
 * through its install points at run time.
 */
#include "capture_dialogs/install.h"

#include "capture/host_callbacks.h"
#include "capture/reorganize_layout_images_dlg.h"
#include "capture_dialogs/advanced_image_display_dlg.h"
#include "capture_dialogs/reorganize_layout_images_dlg.h"

namespace qm::capture_dialogs {

void InstallCaptureDialogs()
{
    qm::capture::InstallAdvancedImageDisplay(ShowAdvancedImageDisplay);
    qm::capture::InstallReorganizeLayoutImages(ShowReorganizeLayoutImages);
}

}  // namespace qm::capture_dialogs
