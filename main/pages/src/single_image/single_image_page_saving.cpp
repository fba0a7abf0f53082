// The save prompt of the single-image page. Until the page saves images,
// leaving an image discards its changes: nothing reaches the wrapper, its
// dataset or its file.
#include "pages/single_image_page.h"

BOOL CPageViewImage::CommitViewerAdjustments(BOOL)
{
    return FALSE;
}

BOOL CPageViewImage::SaveChanges(BOOL, BOOL explicitSave)
{
    if (!CommitViewerAdjustments(explicitSave)) {
        delete m_workingImage;
        m_workingImage = nullptr;
    }
    return TRUE;
}

BOOL CPageViewImage::OnSavingCommand(UINT)
{
    return FALSE;
}
