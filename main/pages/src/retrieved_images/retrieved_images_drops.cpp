/*
 * Connects drops on the retrieved images page to the action they stand for. The ghost, retake and
 * delete controls and the image desktop are registered as targets with the page's views, and a
 * drop is then routed by comparing window handles. A single image is fetched in full first and
 * then toggled, deleted or forwarded, while a series can only go to the desktop. The toggles and
 * the deletion act on the dragged image together with the current selection, which is confirmed
 * before anything changes.
 */
#include "pages/retrieved_images_drops.h"

#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "pages/image_desktop_launcher.h"
#include "pages/image_desktop_dlg.h"
#include "configuration/program_configuration.h"
#include "databases/permissions.h"
#include "import_export_interface/image_selection.h"
#include "pages/image_standing.h"
#include "pages/image_standing_changes.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_viewing_commands.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "shell/quillmoss_dlg.h"

// Every view first loses its old drop windows and then gets the current ones, so a repeated call
// leaves no duplicates and no handle of a desktop that has since closed. The layout view may be
// absent and is tested both times.
void CRetrievedImagesDrops::RegisterDropTargets()
{
    CImageDesktopDlg* desktop = CImageDesktopLauncher::GetDesktop();
    const HWND desktopWindow = desktop ? desktop->GetSafeHwnd() : nullptr;
    const HWND targets[] = {m_page.GetGhostTarget().GetSafeHwnd(), m_page.GetRetakeTarget().GetSafeHwnd(),
                            m_page.GetDeleteTarget().GetSafeHwnd(), desktopWindow};
    m_page.GetThumbnails().RemoveAllDropWindows();
    m_page.GetCollection().RemoveAllDropWindows();
    m_page.GetLayoutStrip().RemoveAllDropWindows();
    if (m_page.GetLayoutView())
        m_page.GetLayoutView()->ClearDropWindows();
    for (HWND target : targets) {
        // The desktop handle is null while no desktop exists, and a control without a window gives
        // null as well. Such entries are skipped instead of being registered.
        if (!target)
            continue;
        m_page.GetThumbnails().AddDropWindow(target);
        m_page.GetCollection().AddDropWindow(target);
        m_page.GetLayoutStrip().AddDropWindow(target);
        if (m_page.GetLayoutView())
            m_page.GetLayoutView()->RegisterDropWindow(target);
    }
}

// Returns FALSE only when the full image could not be obtained. A null wrapper counts as handled,
// and a window that is none of the three controls is taken to belong to the image desktop.
BOOL CRetrievedImagesDrops::RouteDrop(CKoDicomImageWrapper* wrapper, HWND target)
{
    if (!wrapper)
        return TRUE;
    CPageViewImages::FullImageWait wait(m_page);
    if (!m_page.EnsureFullImageOf(wrapper, nullptr))
        return FALSE;
    if (target == m_page.GetGhostTarget().GetSafeHwnd())
        ToggleGhosted(wrapper);
    else if (target == m_page.GetRetakeTarget().GetSafeHwnd())
        ToggleRetaken(wrapper);
    else if (target == m_page.GetDeleteTarget().GetSafeHwnd())
        DeleteImages(wrapper);
    else
        CImageDesktopLauncher::ForwardImage(CWnd::FromHandle(target), wrapper);
    return TRUE;
}

// The series is identified by its key alone, so its study has to be looked up among the page's
// images before the stamps can be replaced by full images. Those images are in place before the
// series is handed to the desktop.
void CRetrievedImagesDrops::DropSeries(const CString& key, HWND target)
{
    if (key.IsEmpty())
        return;
    CKoDicomImageWrapperList& list = m_page.GetImages();
    CString study;
    // 0020,000E is the Series Instance UID and 0020,000D the Study Instance UID. The search ends
    // at the first image of the series that yields a study; an image of the series without one
    // lets it go on to the next.
    for (INT_PTR i = 0; i < list.GetCount() && study.IsEmpty(); ++i)
        if (GetDicomString(*list[i], 0x0020000E) == key)
            study = GetDicomString(*list[i], 0x0020000D);
    CPageViewImages::FullImageWait wait(m_page);
    BOOL replaced = FALSE;
    // Without a study the replacement is skipped and the drop still goes on; a replacement that
    // was tried and failed ends it.
    if (!study.IsEmpty() && !ReplaceStampsOfSeries(&m_page.GetBackgroundDownloader(), &list, study, key, TRUE, replaced))
        return;
    if (replaced)
        m_page.RebuildImageViews(FALSE);
    const char* refusal = nullptr;
    if (target == m_page.GetGhostTarget().GetSafeHwnd())
        refusal = "You cannot ghost an entire series directly.  If you want to ghost all of the images in this "
                  "series, you need to ghost each image individually";
    else if (target == m_page.GetRetakeTarget().GetSafeHwnd())
        refusal = "You cannot mark all images in a series as retakes directly.  If you want to mark all of the images "
                  "in this series as retakes, you need to do so for each image individually";
    else if (target == m_page.GetDeleteTarget().GetSafeHwnd())
        refusal = "You cannot delete an entire series directly.  If you want to delete all of the images in this "
                  "series, you need to delete each image individually";
    if (refusal) {
        OSPMessageBoxInfo(AfxGetAppName(), "%s", OSPTranslate(refusal).GetString());
        return;
    }
    // A window that is neither one of the three controls nor part of the image desktop is ignored
    // without a message.
    if (!CImageDesktopLauncher::ContainsWindow(CWnd::FromHandle(target)))
        return;
    qm::pages::AddSeriesToImageDesktop(m_page, key);
}

// Gives an empty string when tool tips are switched off or the window is not one of the three
// controls, so the desktop gets no text from here.
CString CRetrievedImagesDrops::DropTargetToolTip(HWND window)
{
    if (!theConfiguration.m_allowToolTips)
        return CString();
    if (window == m_page.GetGhostTarget().GetSafeHwnd())
        return OSPTranslate("Dropping images on this control will label an image as 'ghosted'.  Dropping an already "
                            "ghosted image will return it back to normal.  The number in the lower corner indicates "
                            "how many of each image type there are in the currently selected image group.");
    if (window == m_page.GetRetakeTarget().GetSafeHwnd())
        return OSPTranslate("Dropping images on this control will label an image as 'retaken'.  Dropping an already "
                            "retaken image will return it back to normal.  The number in the lower corner indicates "
                            "how many of each image type there are in the currently selected image group.");
    if (window == m_page.GetDeleteTarget().GetSafeHwnd())
        return OSPTranslate("Dropping images on this control will delete them from the database.");
    return CString();
}

// Fills the array with the selected images plus the dragged one and returns whether the operation
// may go ahead. With two images selected and a third dragged, the array holds three and the user
// is asked; dragging one of the two selected leaves it at two.
BOOL CRetrievedImagesDrops::ConfirmOperationOnSelection(CKoDicomImageWrapper* dragged, const char* title,
                                                        CArray<CKoDicomImageWrapper*>& images)
{
    m_page.CollectSelectedImages(images, FALSE);
    BOOL present = FALSE;
    for (INT_PTR i = 0; i < images.GetSize(); ++i)
        present = present || images[i] == dragged;
    // A dragged image that is already selected must not be added again: a toggle applied to it
    // twice would undo itself.
    if (dragged && !present)
        images.Add(dragged);
    if (images.IsEmpty())
        return FALSE;
    // One image needs no question, since the drop itself shows which image is meant.
    if (images.GetSize() == 1)
        return TRUE;
    qm::import_export::ImageSelectionRequest request;
    request.images.Copy(images);
    request.operationMode = TRUE;
    request.informationText.Format(OSPTranslateFormat("You have multiple images selected.  Are you sure you want to "
                                                      "perform '%s' on all of these images?")
                                       .GetString(),
                                   OSPTranslate(title).GetString());
    return qm::import_export::RunImageSelection(&m_page, request) == IDOK;
}

// Needs a dragged image, unlike DeleteImages, which can also work on the selection alone. The flag
// picks both the wording of the question and the standing that is toggled.
void CRetrievedImagesDrops::ToggleStanding(CKoDicomImageWrapper* dragged, BOOL retake)
{
    if (!dragged)
        return;
    if (!CheckPermission(theConfiguration.m_imageTypeNeedsPermission, KRM_PERM_IMAGE_TYPE_CHANGES, FALSE))
        return;
    CArray<CKoDicomImageWrapper*> images;
    if (!ConfirmOperationOnSelection(dragged, retake ? "Toggle Retaken" : "Toggle Ghosting", images))
        return;
    // Each image is made complete, toggled and written back before the next one is touched, so a
    // failure leaves the images after it unchanged.
    for (INT_PTR i = 0; i < images.GetSize(); ++i) {
        CKoDicomImageWrapper* wrapper = images[i];
        if (!m_page.EnsureFullImageOf(wrapper, nullptr))
            return;
        qm::pages::ToggleImageStanding(*wrapper, retake ? ImageStanding::Retaken : ImageStanding::Ghosted, &m_page);
        if (!qm::pages::WriteBackChangedImage(*wrapper))
            return;
    }
    m_page.RebuildImageViews(TRUE);
    m_page.UpdateInformationBox();
}

void CRetrievedImagesDrops::ToggleGhosted(CKoDicomImageWrapper* dragged) { ToggleStanding(dragged, FALSE); }

void CRetrievedImagesDrops::ToggleRetaken(CKoDicomImageWrapper* dragged) { ToggleStanding(dragged, TRUE); }

// Three gates come before any deletion: the permission, the question about a multiple selection,
// and the confirmation of the deletion itself. A single image skips the second but still meets the
// third.
void CRetrievedImagesDrops::DeleteImages(CKoDicomImageWrapper* dragged)
{
    if (!qm::pages::MayDeleteImages(FALSE))
        return;
    CArray<CKoDicomImageWrapper*> images;
    if (!ConfirmOperationOnSelection(dragged, "Delete Image", images))
        return;
    if (!qm::pages::ConfirmImageDeletion(CWnd::FromHandle(m_page.GetDialog().GetMainWindow())))
        return;
    // The loop runs over its own array, so removing an entry from the page's list does not shift
    // the index. An image whose deletion failed stays in the list and remains on the page.
    for (INT_PTR i = 0; i < images.GetSize(); ++i)
        if (qm::pages::DeleteImageEverywhere(*images[i]))
            m_page.GetImages().Delete(images[i]);
    m_page.RebuildImageViews(TRUE);
    m_page.UpdateInformationBox();
}
