#include "pages/retrieved_images_viewing_commands.h"

#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "pages/compare_dlg.h"
#include "pages/image_bar_manager.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_commands.h"
#include "platform/ui/cursor.h"

namespace qm::pages {

namespace {

BOOL CanCompare(int selected) { return selected >= 2 && selected <= 4; }

// The wrapper with its full image; FALSE when a stamp's image cannot be had.
BOOL EnsureFullImage(CKoDicomImageWrapper* wrapper)
{
    if (!IsImageStamp(*wrapper))
        return TRUE;
    BOOL replaced = FALSE;
    return ReplaceStampWithFullImage(nullptr, wrapper, TRUE, replaced, TRUE);
}

}  // namespace

void CompareSelectedImages(CPageViewImages& page)
{
    if (!CanCompare(page.GetSelectedCount()))
        return;
    CWaitCursor wait;
    page.SuspendViews();
    CCompareDlg dialog;
    BOOL complete = TRUE;
    CKoDicomImageWrapperList& images = page.GetImages();
    for (INT_PTR i = images.GetCount() - 1; i >= 0 && complete; --i) {
        CKoDicomImageWrapper* wrapper = images[i];
        if (!wrapper || !wrapper->selected)
            continue;
        if (!EnsureFullImage(wrapper))
            complete = FALSE;
        else
            dialog.AddImage(wrapper->GetFrameImage(0), wrapper, 0);
    }
    if (complete)
        dialog.DoModal();
    page.ResumeViews();
}

BOOL RunViewingCommand(CPageViewImages& page, UINT id)
{
    switch (id) {
    case kCommandCompareSelected: CompareSelectedImages(page); return TRUE;
    // The main dialog keeps no background downloader: referenced images
    // are fetched from their source when a tile is chosen.
    case kCommandDisplayImageBar: GetImageBarManager().Show(&page.GetImages(), nullptr); return TRUE;
    default: return FALSE;
    }
}

void UpdateViewingCommandStates(CPageViewImages& page)
{
    if (COCTRLPGraphicButtonListCtrl* compare = page.GetCommands().GetSubList(kCommandCompareImages))
        compare->EnableButton(kCommandCompareSelected, CanCompare(page.GetSelectedCount()));
}

}  // namespace qm::pages
