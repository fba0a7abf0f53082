// The retrieved-images page inside a real main dialog (modeless, offscreen),
// with its message boxes recorded and answered, a data root of its own, and
// optionally a layout organizer and view made here from the study layout
// library.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "pages/install.h"
#include "pages/page_view_images.h"
#include "pages/retrieved_images_settings.h"
#include "platform/known_folders.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "layouts/layout_organizer.h"
#include "shell/quillmoss_dlg.h"
#include "testsupport/event_loop.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/mouse_events.h"

namespace qm::test {

inline void Settle()
{
    for (int i = 0; i < 6; ++i)
        QCoreApplication::processEvents();
}

// The test's own factory: the study layout library's organizer and view.
inline void InstallTestLayouts()
{
    qm::printing::LayoutFactory factory;
    factory.newOrganizer = [] { return std::make_unique<COLPLayoutOrganizer>(); };
    factory.newView = [] { return std::make_unique<COLPLayoutView>(); };
    qm::printing::InstallLayoutFactory(factory);
}

class PageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        qm::platform::SetDataRootOverride(root.path().string());
        std::filesystem::create_directories(root.path() / "Bin");
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption);
            return IDOK;
        });
        setenv("NUMBER_OF_PROCESSORS", "4", 1);
        qm::pages::GetRetrievedImagesSettings() = qm::pages::RetrievedImagesSettings{};
        theConfiguration.Change([this](CProgramConfigurationFields& f) {
            // The start page offers what is left in the fall bin: this test's own.
            f.m_fallBinFolder = (root.path() / "Fallbin").string().c_str();
            f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails;
            f.m_retrievedImagesPageOption = 0;
            f.m_singleImagePageOption = 0;
            f.m_floatingViews = 0;
            f.m_retrievedImagesPageRect = RECT{};
        });
        qm::pages::InstallPages();
    }
    void TearDown() override
    {
        if (dialog && dialog->GetSafeHwnd())
            dialog->DestroyWindow();
        dialog.reset();
        qm::pages::UninstallPages();
        qm::printing::InstallLayoutFactory({});
        qm::platform::ui::SetMessageBoxHook(nullptr);
        qm::pages::GetRetrievedImagesSettings() = qm::pages::RetrievedImagesSettings{};
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_retrievedImagesPageValue = qm::pages::ViewThumbnails;
            f.m_retrievedImagesPageOption = 0;
            f.m_singleImagePageOption = 0;
            f.m_floatingViews = 0;
            f.m_retrievedImagesPageRect = RECT{};
        });
    }

    void MakeDialog()
    {
        dialog = std::make_unique<CQuillmossKRMDlg>();
        ASSERT_TRUE(dialog->Create(CQuillmossKRMDlg::IDD, nullptr));
        dialog->MoveWindow(0, 0, 1100, 760);
        ASSERT_TRUE(dialog->HasPage(CPageViewImages::IDD));
    }
    // Shows the page over the dialog's open image list. Without
    // automaticCapture the capture the page starts 100 ms after it shows is
    // stopped before the events run, which on a busy machine can take longer.
    CPageViewImages& Show(BOOL retrieved, bool automaticCapture = true)
    {
        dialog->SetViewingMode(retrieved);
        // Shown again: the page is activated afresh, as after another page.
        if (dialog->GetCurrentPageId() == CPageViewImages::IDD && dialog->GetSheet().GetActivePage())
            Page().OnSetActive();
        else
            EXPECT_TRUE(dialog->ShowPage(CPageViewImages::IDD));
        if (!automaticCapture)
            Page().Capture().CancelAutomaticCapture();
        Settle();
        return Page();
    }
    CPageViewImages& Page() { return *dynamic_cast<CPageViewImages*>(dialog->GetSheet().GetActivePage()); }
    CKoDicomImageWrapperList& Images() { return dialog->GetCurrentImages(); }
    bool Saw(const std::string& caption) const
    {
        return std::find(boxes.begin(), boxes.end(), caption) != boxes.end();
    }
    // The events run after each click, as between a user's clicks.
    void ClickCommand(COCTRLPGraphicButtonListCtrl& list, UINT id)
    {
        int index = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetIdAt(i) == id)
                index = i;
        ASSERT_GE(index, 0) << "command " << id;
        CRect rect = list.GetEntryScreenRect(index);
        list.ScreenToClient(&rect);
        Click(list, rect.CenterPoint());
        Settle();
    }

    TempFolder root{"qm-pages-root"};
    SavedEnvironment saved{"NUMBER_OF_PROCESSORS"};
    std::vector<std::string> boxes;
    std::unique_ptr<CQuillmossKRMDlg> dialog;
};

}  // namespace qm::test
