/*
 * Holds one rotate dialog for the whole process and runs it: the installed callable asks for a
 * rotation, and the image is then rotated by the answer. With no image, no dialog installed or a
 * refusal by the user, the result is null.
 */
#include "capture/custom_rotate_dlg.h"

#include "imaging/rotate_custom.h"
#include "utility_ui/status_indicator.h"
#include "utility/status_model.h"
#include "utility/translator.h"

namespace qm::capture {

namespace {

CustomRotateDialog& CustomRotateInstallInstalled()
{
    // Built on first use, so installing from another file's static initialiser works.
    static CustomRotateDialog dialog;
    return dialog;
}

}  // namespace

void InstallCustomRotateDialog(CustomRotateDialog dialog) { CustomRotateInstallInstalled() = std::move(dialog); }

BOOL IsCustomRotateDialogInstalled() { return CustomRotateInstallInstalled() ? TRUE : FALSE; }

COIPImage* RunCustomRotateDialog(CWnd* parent, const COIPImage* image, CustomRotation* chosen)
{
    if (!image || !CustomRotateInstallInstalled())
        return nullptr;
    CustomRotation rotation;
    if (!CustomRotateInstallInstalled()(parent, image, rotation))
        return nullptr;
    // Handed out before the rotation runs, so the caller has the choice whatever the rotation
    // returns.
    if (chosen)
        *chosen = rotation;
    COSPStatusIndicator status(OSPTranslate("Rotating Image ... "));
    return OIPRotateCustom(image, rotation.angle, rotation.clockwise != FALSE, rotation.maintainImage != FALSE,
                           rotation.antiAlias != FALSE, static_cast<COLORREF>(-1), false,
                           COSPStatus::GetPositionCallback(status.GetLevel()));
}

}  // namespace qm::capture
