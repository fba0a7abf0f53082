#include "capture/install_dialogs.h"

#include "capture/custom_rotate_dlg.h"
#include "capture/imgop_custom_rotate_dlg.h"

namespace qm::capture {

namespace {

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

}  // namespace

void InstallCaptureDialogs()
{
    InstallCustomRotateDialog(ShowCustomRotateDialog);
}

}  // namespace qm::capture
