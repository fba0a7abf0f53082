// CRetrievedImagesDrops: where an image or a series dragged out of one of
// the retrieved-images page's views lands. It owns the drop targets'
// registration with the views, their tool-tips, and their operations on the
// dragged image together with the selected ones (several are confirmed in
// the image selection dialog first): the ghost and retake targets toggle
// the image's standing, the delete target deletes it everywhere, and the
// image desktop takes a copy. A series is never changed as a whole. The page
// keeps the window, the targets' controls and the views.
#pragma once

#include "platform/afx.h"
#include "platform/win_messages.h"

class CKoDicomImageWrapper;
class CPageViewImages;

class CRetrievedImagesDrops {
public:
    explicit CRetrievedImagesDrops(CPageViewImages& page) : m_page(page) {}
    CRetrievedImagesDrops(const CRetrievedImagesDrops&) = delete;
    CRetrievedImagesDrops& operator=(const CRetrievedImagesDrops&) = delete;

    // The targets (and an open image desktop) made drop windows of every view.
    void RegisterDropTargets();
    // The drop targets' tip for the window asked about; empty: no tip.
    CString DropTargetToolTip(HWND window);
    // An image of a view dropped on a window: the drop targets' operations,
    // else the image desktop. FALSE when a stamp's full image could not be had.
    BOOL RouteDrop(CKoDicomImageWrapper* wrapper, HWND target);
    // A layout strip entry (a series or study key) dropped on a window.
    void DropSeries(const CString& key, HWND target);

    // The drop targets' operations, on the dragged image with the selected
    // ones; deletion may go without a dragged image.
    void ToggleGhosted(CKoDicomImageWrapper* dragged);
    void ToggleRetaken(CKoDicomImageWrapper* dragged);
    void DeleteImages(CKoDicomImageWrapper* dragged);
    // The selected images plus the dragged one when it is not among them;
    // several are confirmed in the image selection dialog. FALSE: none, or
    // the operator did not go on.
    BOOL ConfirmOperationOnSelection(CKoDicomImageWrapper* dragged, const char* title,
                                     CArray<CKoDicomImageWrapper*>& images);

private:
    void ToggleStanding(CKoDicomImageWrapper* dragged, BOOL retake);

    CPageViewImages& m_page;
};
