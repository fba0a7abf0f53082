/*
 * Holds one installable function that runs the reorganize dialog, so callers here need not know
 * the dialog itself.
 */
#include "capture/reorganize_layout_images_dlg.h"

namespace qm::capture {

namespace {

ReorganizeLayoutImages& Installed()
{
    static ReorganizeLayoutImages dialog;
    return dialog;
}

}  // namespace

void InstallReorganizeLayoutImages(ReorganizeLayoutImages dialog) { Installed() = std::move(dialog); }

BOOL IsReorganizeLayoutImagesInstalled() { return Installed() ? TRUE : FALSE; }

INT_PTR RunReorganizeLayoutImages(CWnd* parent, const CArray<CKoDicomImageWrapper*>& images,
                                  CArray<CKoDicomImageWrapper*>& changed)
{
    // Emptied before the test, so without an installed dialog the caller gets IDCANCEL and no
    // changed images.
    changed.RemoveAll();
    if (!Installed())
        return IDCANCEL;
    return Installed()(parent, images, changed);
}

}  // namespace qm::capture
