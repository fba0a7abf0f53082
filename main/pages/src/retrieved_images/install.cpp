/*
 * Connects the pages to the main dialog, the start page and the capture code, which reach them
 * only through the slots, lookups and factories filled in here. InstallPages registers callbacks
 * that find their target when they are called. UninstallPages closes the open image windows and
 * then empties each of these registrations again, so an entry added to one function needs its
 * counterpart in the other.
 */
#include "pages/install.h"

#include "capture/ixdll_manager.h"
#include "configuration/mixed_modality_block.h"
#include "pages/capture_extension_lookup.h"
#include "pages/image_bar_manager.h"
#include "pages/image_desktop_launcher.h"
#include "pages/image_saving_questions.h"
#include "pages/mixed_modality_map.h"
#include "pages/page_view_images.h"
#include "pages/page_view_query.h"
#include "pages/page_worklist.h"
#include "pages/pages_image_store.h"
#include "pages/single_image_page.h"
#include "platform/ui/ui_application.h"
#include "shell/main_pages.h"
#include "shell/start_page_tools.h"

namespace qm::pages {

void InstallPages(const ImageStoreContext& store)
{
    HoldPagesImageStore(store);
    qm::shell::GetMainDialogTeardownSlots().closeImageBar = [] { GetImageBarManager().Close(); };
    qm::shell::GetMainDialogTeardownSlots().closeImageDesktop = [] { CImageDesktopLauncher::Close(); };
    qm::shell::GetStartPageTools().refreshImageDesktop = [] { CImageDesktopLauncher::Refresh(AfxGetMainWnd()); };
    qm::shell::GetStartPageTools().reloadMixedModalityLayouts = [] {
        GetDisplayStudyMixedModalities().ReloadLayouts();
    };
    // A pointer to the shared object is handed over, not a copy; UninstallPages withdraws it with
    // null.
    InstallMixedModalityBlock(&GetDisplayStudyMixedModalities());
    InstallImageSavingQuestions();
    // An embedded file's name is a capture extension's identifier (its GUID).
    InstallCaptureExtensionLookup([](const char* identifier, CString& descriptiveName) {
        qm::capture::CIXDLLObject* found = nullptr;
        // Success with a null extension counts as not found, and descriptiveName is then left
        // untouched.
        if (!qm::capture::GetIXDLLManager().FindByGUID(identifier, found) || !found)
            return false;
        descriptiveName = found->GetDescriptiveName();
        return true;
    });
    // The dialog resource number is the key for each page. The page itself is made when the
    // factory is called, with the dialog passed at that time, and the caller owns it through the
    // unique_ptr.
    qm::shell::SetMainPageFactory(CPageViewImages::IDD, [](CQuillmossKRMDlg& dialog) -> std::unique_ptr<CPropertyPage> {
        return std::make_unique<CPageViewImages>(dialog);
    });
    qm::shell::SetMainPageFactory(CPageViewImage::IDD, [](CQuillmossKRMDlg& dialog) -> std::unique_ptr<CPropertyPage> {
        return std::make_unique<CPageViewImage>(dialog);
    });
    qm::shell::SetMainPageFactory(CPageViewQuery::IDD, [](CQuillmossKRMDlg& dialog) -> std::unique_ptr<CPropertyPage> {
        return std::make_unique<CPageViewQuery>(dialog);
    });
    qm::shell::SetMainPageFactory(CPageWorklist::IDD, [](CQuillmossKRMDlg& dialog) -> std::unique_ptr<CPropertyPage> {
        return std::make_unique<CPageWorklist>(dialog);
    });
}

void UninstallPages()
{
    // Closed directly and first: once the slots below are empty, the main dialog can no longer
    // close these windows through them.
    GetImageBarManager().Close();
    CImageDesktopLauncher::Close();
    qm::shell::GetMainDialogTeardownSlots().closeImageBar = {};
    qm::shell::GetMainDialogTeardownSlots().closeImageDesktop = {};
    qm::shell::GetStartPageTools().refreshImageDesktop = {};
    qm::shell::GetStartPageTools().reloadMixedModalityLayouts = {};
    InstallMixedModalityBlock(nullptr);
    UninstallImageSavingQuestions();
    InstallCaptureExtensionLookup({});
    // An empty factory under the same number takes the page's registration back.
    qm::shell::SetMainPageFactory(CPageViewImages::IDD, {});
    qm::shell::SetMainPageFactory(CPageViewImage::IDD, {});
    qm::shell::SetMainPageFactory(CPageViewQuery::IDD, {});
    qm::shell::SetMainPageFactory(CPageWorklist::IDD, {});
}

}  // namespace qm::pages
