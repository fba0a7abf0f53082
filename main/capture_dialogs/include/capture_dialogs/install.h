// Start-up of the capture dialogs that need the pages' windows: installs the
// advanced image display behind the capture plug-ins' host callback and the
// reorganise layout images dialog behind capture/reorganize_layout_images_dlg.h,
// and the viewing windows' grid size picker behind capture/grid_size_choice.h. The
// program's main calls it; tests that want the dialog call it themselves.
#pragma once

namespace qm::capture_dialogs {

void InstallCaptureDialogs();

}  // namespace qm::capture_dialogs
