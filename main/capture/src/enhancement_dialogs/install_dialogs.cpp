/*
 * Provides the functions that run the custom rotation and auto enhancement dialogs modally, and
 * registers both in InstallCaptureDialogs so that other code can open them without including the
 * dialog classes.
 */
#include "capture/install_dialogs.h"

#include "capture/auto_enhancement_dlg.h"
#include "capture/auto_enhancement_select_dlg.h"
#include "capture/auto_enhancements.h"
#include "capture/custom_rotate_dlg.h"
#include "capture/imgop_custom_rotate_dlg.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

// The rotation record supplies the starting values and receives the result. It is written only
// after IDOK, so a cancelled dialog leaves the caller's values as they were.
BOOL ShowCustomRotateDialog(CWnd* parent, const COIPImage* image, CustomRotation& rotation)
{
    CIMGOPCustomRotateDlg dialog(parent);
    dialog.m_sourceImage = image;
    dialog.m_angle = rotation.angle;
    dialog.m_clockwise = rotation.clockwise;
    dialog.m_maintainImage = rotation.maintainImage;
    dialog.m_antiAlias = rotation.antiAlias;
    if (dialog.DoModal() != IDOK)
        return FALSE;
    rotation.angle = dialog.m_angle;
    rotation.clockwise = dialog.m_clockwise;
    rotation.maintainImage = dialog.m_maintainImage;
    rotation.antiAlias = dialog.m_antiAlias;
    return TRUE;
}

// Returns null for a missing image, a cancelled dialog or no chosen filter, and leaves the name
// untouched in those cases.
COIPImage* ShowAutoEnhancementDialog(const COIPImage* image, CString& name)
{
    if (!image)
        return nullptr;
    CAutoEnhancements& list = GetAutoEnhancements();
    list.IsUnchanged();
    if (list.GetCount() == 0) {
        list.AddDefaults();
        list.Save();
    }
    INT_PTR result = -1;
    CImageFilters* chosen = nullptr;
    // A dialog that cannot be made the first time is tried once more.
    for (int attempt = 0; attempt < 2 && result == -1; ++attempt) {
        CAutoEnhancementDlg dialog(AfxGetMainWnd());
        dialog.SetImage(image, FALSE);
        result = dialog.DoModal();
        // The dialog is destroyed at the end of this pass while the pointer is used after the
        // loop, so it must refer to a filter that outlives the dialog.
        chosen = dialog.GetSelected();
    }
    if (result != IDOK || !chosen)
        return nullptr;
    COSPStatusIndicator status(OSPTranslate("Applying filter"));
    name = chosen->m_name;
    return chosen->ApplyToCopy(image, "", "", COSPStatus::GetPositionCallback(status.GetLevel()));
}

}  // namespace

void InstallCaptureDialogs()
{
    InstallCustomRotateDialog(ShowCustomRotateDialog);
    InstallAutoEnhancementDialog(ShowAutoEnhancementDialog);
}

}  // namespace qm::capture
