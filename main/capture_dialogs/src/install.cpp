#include "capture_dialogs/install.h"

#include "capture/grid_size_choice.h"
#include "capture/host_callbacks.h"
#include "capture/reorganize_layout_images_dlg.h"
#include "capture_dialogs/advanced_image_display_dlg.h"
#include "capture_dialogs/reorganize_layout_images_dlg.h"
#include "pages/grid_size_selection_dlg.h"

namespace qm::capture_dialogs {

namespace {

BOOL ChooseGridSize(CWnd* parent, int& columns, int& rows)
{
    CGridSizeSelectionDlg dialog(parent);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    columns = static_cast<int>(dialog.columns);
    rows = static_cast<int>(dialog.rows);
    return TRUE;
}

}  // namespace

void InstallCaptureDialogs()
{
    qm::capture::InstallAdvancedImageDisplay(ShowAdvancedImageDisplay);
    qm::capture::InstallReorganizeLayoutImages(ShowReorganizeLayoutImages);
    qm::capture::InstallGridSizeChoice(ChooseGridSize);
}

}  // namespace qm::capture_dialogs
