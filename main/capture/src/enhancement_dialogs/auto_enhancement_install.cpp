/*
 * Keeps one installed dialog function and runs it on request, returning null when there is no
 * image or nothing is installed.
 */
#include "capture/auto_enhancement_dlg.h"

namespace qm::capture {

namespace {

// A static inside the function is constructed on first use, whichever caller comes first.
AutoEnhancementDialog& Installed()
{
    static AutoEnhancementDialog dialog;
    return dialog;
}

}  // namespace

void InstallAutoEnhancementDialog(AutoEnhancementDialog dialog) { Installed() = std::move(dialog); }

BOOL IsAutoEnhancementDialogInstalled() { return Installed() ? TRUE : FALSE; }

COIPImage* RunAutoEnhancementDialog(const COIPImage* image, CString& name)
{
    if (!image || !Installed())
        return nullptr;
    return Installed()(image, name);
}

}  // namespace qm::capture
