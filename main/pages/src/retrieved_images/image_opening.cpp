// Opening an image of the retrieved-images page: on the single-image page,
// or full screen over the page's monitor.
#include "dicom_adapters/image_wrapper_list.h"
#include "imaging/image.h"
#include "imaging/image_viewer_control.h"
#include "pages/dicom_information_dlg.h"
#include "pages/page_view_images.h"
#include "platform/ui/cursor.h"
#include "shell/main_pages.h"
#include "shell/quillmoss_dlg.h"
#include "utility/critical_processes.h"
#include "utility/message_box.h"
#include "utility/translator.h"

void CPageViewImages::OpenSelectedImage()
{
    CKoDicomImageWrapper* wrapper = GetImages().GetFirstSelectedWrapper();
    if (!wrapper)
        return;
    CString process;
    if (OSPGetCriticalProcessManager().IsAnyActive(&process)) {
        OSPMessageBoxWarning(OSPTranslate("Unable To Perform Action"),
                             OSPTranslateFormat("There is currently a critical process open (%s).  You cannot "
                                                "perform other actions until the critical process has completed.")
                                 .GetString(),
                             process.GetString());
        return;
    }
    // The single-image page takes the first selected wrapper as its image.
    SuspendViews();
    if (!m_dialog.ShowPage(kPageViewImage))
        ResumeViews();
}

void CPageViewImages::ShowImageFullScreen(CKoDicomImageWrapper* wrapper)
{
    if (!wrapper)
        return;
    FullImageWait wait(*this);
    SuspendViews();
    if (EnsureFullImageOf(wrapper, nullptr))
        if (COIPImage* image = wrapper->GetFrameImage(0)) {
            // A copy of its own: the page may replace or free the wrapper while it shows.
            COIPImage* copy = image->Clone(TRUE);
            if (copy && !COIPImageViewerControlFullScreenWnd::ShowFullScreen(copy, nullptr, this, nullptr, TRUE))
                delete copy;
        }
    ResumeViews();
}

void CPageViewImages::OnImageEnhancements()
{
    CKoDicomImageWrapper* current = GetCurrentImage();
    if (!current)
        return;
    GetImages().SelectWrapper(current, true, TRUE);
    OpenSelectedImage();
}

void CPageViewImages::OnViewDicomTags()
{
    CKoDicomImageWrapper* current = GetCurrentImage();
    if (!current)
        return;
    SuspendViews();
    {
        CWaitCursor wait;
        CDICOMInformationDlg dialog(this);
        dialog.dataset = *current;
        dialog.DoModal();
    }
    ResumeViews();
}
