// The Windows print dialog of several images, driven by clicks offscreen,
// printing to a private CUPS queue whose job pdfinfo reads.
// QM_UI_DOC_DIR=docs writes docs/print-images-dialog.png.
#include "printing/print_multiple_images_dlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fstream>
#include <string>

#include "configuration/program_configuration.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "printing/printer_list.h"
#include "testsupport/cups_queue.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace {

using qm::test::Quote;

// Three images go through the whole path of writing, loading, choosing in the dialog and spooling.
// A single job file holding three pages then shows both that no image was dropped and that they
// shared one job.
TEST(PrintImagesDialog, EachCheckedImageOnItsOwnPageInOneJob)
{
    qm::platform::ui::EnsureApplication();
    QM_REQUIRE_PEER(qm::test::CupsQueue::Available(), "cupsd and lpadmin");
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "python3-pydicom");
    QM_REQUIRE_PEER(qm::test::HaveTool("pdfinfo"), "pdfinfo");
    qm::test::CupsQueue cups;
    ASSERT_TRUE(cups.Started()) << cups.ErrorLog();
    ASSERT_TRUE(cups.AddQueue("Radiology"));
    ASSERT_TRUE(cups.SetDefault("Radiology"));
    // The queue must exist and be the default before this refresh, so that the list the program
    // reads includes it.
    OPPPrinterList().Refresh();
    qm::test::TempFolder folder{"qm-print-images"};
    const std::string writer = std::string(QM_SOURCE_DIR) + "/main/printing/tests/dialogs/data/layout_images.py";
    std::string spec = "[";
    // The index gives the file name, instance number and grey value: i = 1 yields 1.dcm, instance
    // 2, value 110. The comma goes before an object from the second one on, which keeps the JSON
    // valid.
    for (int i = 0; i < 3; ++i)
        spec += std::string(i ? "," : "") + "{\"file\": \"" + std::to_string(i) +
                ".dcm\", \"patient\": \"Doe^Jane\", \"modality\": \"IO\", \"series\": 1, \"instance\": " +
                std::to_string(i + 1) + ", \"width\": 80, \"height\": 60, \"value\": " + std::to_string(50 + 60 * i) + "}";
    spec += "]";
    const auto wrote = qm::test::Shell("/usr/bin/python3 " + Quote(writer) + " " + Quote(folder.path().string()) + " " +
                                       Quote(spec));
    ASSERT_EQ(wrote.status, 0) << wrote.output;
    CKoDicomImageWrapperList images;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(images.AddFromFile((folder.path() / (std::to_string(i) + ".dcm")).string().c_str()), nullptr);
    // The lambda returns the fields by value, so this is a snapshot that the changes below do not
    // touch.
    const auto saved = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f; });
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_multipleImagePrinter = "Radiology";
        f.m_multipleImagePrintFormat = 0;
    });
    std::vector<std::string> boxes;
    // Answering IDOK keeps an unexpected box from waiting for a user. The hook refers to the local
    // vector, so it must be removed before the test returns.
    qm::platform::ui::SetMessageBoxHook([&boxes](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + ": " + request.text);
        return IDOK;
    });
    CPrintImagesDlg dialog;
    dialog.m_images = &images;
    // The first function opens the dialog and blocks in DoModal; the second works on it while it
    // is open. The click on the print button is what lets DoModal return IDOK.
    qm::test::InDialog<CPrintImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintImagesDlg& d) {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // The stored format 0 must come up as this choice, for which the layout control is
        // disabled.
        EXPECT_EQ(d.m_format.GetCurSel(), CPrintImagesDlg::kEachOnOwnPage);
        EXPECT_FALSE(d.m_layout.IsWindowEnabled());
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&d, std::string(docs) + "/print-images-dialog.png"));
        }
        qm::test::ClickButton(d.m_print);
    });
    qm::platform::ui::SetMessageBoxHook(nullptr);
    // The message after << is evaluated only on failure, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::string job = cups.WaitForJob("Radiology");
    ASSERT_FALSE(job.empty());
    const auto info = qm::test::Shell("pdfinfo " + Quote(cups.JobFile("Radiology").string()));
    // The run of spaces is the padding pdfinfo puts between label and value, so it is part of the
    // match.
    EXPECT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;
    theConfiguration.Change([&saved](CProgramConfigurationFields& f) { f = saved; });
}

}  // namespace
