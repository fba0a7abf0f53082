#include "pages/install.h"

#include "capture/ixdll_manager.h"
#include "configuration/mixed_modality_block.h"
#include "pages/capture_extension_lookup.h"
#include "pages/image_bar_manager.h"
#include "pages/mixed_modality_map.h"
#include "pages/page_view_images.h"
#include "pages/page_view_query.h"
#include "pages/single_image_page.h"
#include "shell/main_pages.h"

namespace qm::pages {

void InstallPages()
{
    qm::shell::GetMainDialogTeardownSlots().closeImageBar = [] { GetImageBarManager().Close(); };
    InstallMixedModalityBlock(&GetDisplayStudyMixedModalities());
    // An embedded file's name is a capture extension's identifier (its GUID).
    InstallCaptureExtensionLookup([](const char* identifier, CString& descriptiveName) {
        qm::capture::CIXDLLObject* found = nullptr;
        if (!qm::capture::GetIXDLLManager().FindByGUID(identifier, found) || !found)
            return false;
        descriptiveName = found->GetDescriptiveName();
        return true;
    });
    qm::shell::SetMainPageFactory(CPageViewImages::IDD, [](CQuillmossKRMDlg& dialog) -> std::unique_ptr<CPropertyPage> {
        return std::make_unique<CPageViewImages>(dialog);
    });
    qm::shell::SetMainPageFactory(CPageViewImage::IDD, [](CQuillmossKRMDlg& dialog) -> std::unique_ptr<CPropertyPage> {
        return std::make_unique<CPageViewImage>(dialog);
    });
    qm::shell::SetMainPageFactory(CPageViewQuery::IDD, [](CQuillmossKRMDlg& dialog) -> std::unique_ptr<CPropertyPage> {
        return std::make_unique<CPageViewQuery>(dialog);
    });
}

void UninstallPages()
{
    GetImageBarManager().Close();
    qm::shell::GetMainDialogTeardownSlots().closeImageBar = {};
    InstallMixedModalityBlock(nullptr);
    InstallCaptureExtensionLookup({});
    qm::shell::SetMainPageFactory(CPageViewImages::IDD, {});
    qm::shell::SetMainPageFactory(CPageViewImage::IDD, {});
    qm::shell::SetMainPageFactory(CPageViewQuery::IDD, {});
}

}  // namespace qm::pages
