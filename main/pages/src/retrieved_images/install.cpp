#include "pages/install.h"

#include "configuration/mixed_modality_block.h"
#include "pages/mixed_modality_map.h"
#include "pages/page_view_images.h"
#include "shell/main_pages.h"

namespace qm::pages {

void InstallPages()
{
    InstallMixedModalityBlock(&GetDisplayStudyMixedModalities());
    qm::shell::SetMainPageFactory(CPageViewImages::IDD, [](CQuillmossKRMDlg& dialog) -> std::unique_ptr<CPropertyPage> {
        return std::make_unique<CPageViewImages>(dialog);
    });
}

void UninstallPages()
{
    InstallMixedModalityBlock(nullptr);
    qm::shell::SetMainPageFactory(CPageViewImages::IDD, {});
}

}  // namespace qm::pages
