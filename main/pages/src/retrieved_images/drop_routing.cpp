// Where an image or a series dragged out of one of the retrieved-images
// page's views lands: the ghost, retake and delete targets below the command
// list, or the image desktop. A series is never changed as a whole.
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/full_images.h"
#include "pages/image_desktop_launcher.h"
#include "pages/image_desktop_dlg.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_viewing_commands.h"
#include "platform/ui/ui_application.h"
#include "utility_ui/message_box.h"
#include "utility/translator.h"
#include "shell/quillmoss_dlg.h"

void CPageViewImages::RegisterDropTargets()
{
    CImageDesktopDlg* desktop = CImageDesktopLauncher::GetDesktop();
    const HWND desktopWindow = desktop ? desktop->GetSafeHwnd() : nullptr;
    const HWND targets[] = {m_ghostTarget.GetSafeHwnd(), m_retakeTarget.GetSafeHwnd(), m_deleteTarget.GetSafeHwnd(),
                            desktopWindow};
    m_thumbnails.RemoveAllDropWindows();
    m_collection.RemoveAllDropWindows();
    m_layoutStrip.RemoveAllDropWindows();
    if (m_layoutView)
        m_layoutView->ClearDropWindows();
    for (HWND target : targets) {
        if (!target)
            continue;
        m_thumbnails.AddDropWindow(target);
        m_collection.AddDropWindow(target);
        m_layoutStrip.AddDropWindow(target);
        if (m_layoutView)
            m_layoutView->RegisterDropWindow(target);
    }
}

BOOL CPageViewImages::RouteDrop(CKoDicomImageWrapper* wrapper, HWND target)
{
    if (!wrapper)
        return TRUE;
    FullImageWait wait(*this);
    if (!EnsureFullImageOf(wrapper, nullptr))
        return FALSE;
    if (target == m_ghostTarget.GetSafeHwnd())
        ToggleGhosted(wrapper);
    else if (target == m_retakeTarget.GetSafeHwnd())
        ToggleRetaken(wrapper);
    else if (target == m_deleteTarget.GetSafeHwnd())
        DeleteImages(wrapper);
    else
        CImageDesktopLauncher::ForwardImage(CWnd::FromHandle(target), wrapper);
    return TRUE;
}

void CPageViewImages::DropSeries(const CString& key, HWND target)
{
    if (key.IsEmpty())
        return;
    CKoDicomImageWrapperList& list = GetImages();
    CString study;
    for (INT_PTR i = 0; i < list.GetCount() && study.IsEmpty(); ++i)
        if (GetDicomString(*list[i], 0x0020000E) == key)
            study = GetDicomString(*list[i], 0x0020000D);
    FullImageWait wait(*this);
    BOOL replaced = FALSE;
    if (!study.IsEmpty() && !ReplaceStampsOfSeries(&m_dialog.GetBackgroundDownloader(), &list, study, key, TRUE, replaced))
        return;
    if (replaced)
        RebuildImageViews(FALSE);
    const char* refusal = nullptr;
    if (target == m_ghostTarget.GetSafeHwnd())
        refusal = "You cannot ghost an entire series directly.  If you want to ghost all of the images in this "
                  "series, you need to ghost each image individually";
    else if (target == m_retakeTarget.GetSafeHwnd())
        refusal = "You cannot mark all images in a series as retakes directly.  If you want to mark all of the images "
                  "in this series as retakes, you need to do so for each image individually";
    else if (target == m_deleteTarget.GetSafeHwnd())
        refusal = "You cannot delete an entire series directly.  If you want to delete all of the images in this "
                  "series, you need to delete each image individually";
    if (refusal) {
        OSPMessageBoxInfo(AfxGetAppName(), "%s", OSPTranslate(refusal).GetString());
        return;
    }
    if (!CImageDesktopLauncher::ContainsWindow(CWnd::FromHandle(target)))
        return;
    qm::pages::AddSeriesToImageDesktop(*this, key);
}
