// The Windows print dialog of several images, driven by clicks offscreen,
// printing to a private CUPS queue whose job pdfinfo reads.
// QM_UI_DOC_DIR=docs writes docs/print-images-dialog.png.
#include "print_dialogs/print_multiple_images_dlg.h"
#include "print_dialogs/print_image_dlg.h"
#include "print_dialogs/print_layout_dlg.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <string>

#include "configuration/program_configuration.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "print_dialogs/edit_print_layout.h"
#include "printing/print_layout_list.h"
#include "printing/printer_list.h"
#include "imaging_ui/thumbnail_button.h"
#include "testsupport/key_events.h"
#include "testsupport/cups_queue.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"
#include "utility/last_error.h"

namespace {

using qm::test::Quote;

// Stores three images with different pixel values, opens the dialog on them, clicks Print without
// changing a setting, and counts the pages of the PDF that reaches the queue. The steps depend on
// each other: the queue has to exist before the printer list is refreshed, and the settings have
// to be stored before the dialog opens.
TEST(PrintImagesDialog, EachCheckedImageOnItsOwnPageInOneJob)
{
    qm::platform::ui::EnsureApplication();
    QM_REQUIRE_PEER(qm::test::CupsQueue::Available(), "cupsd and lpadmin");
    // std::system gives 0 only when the import succeeds. The same interpreter path runs the image
    // writer below, so the check covers the Python that is really used.
    QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "python3-pydicom");
    QM_REQUIRE_PEER(qm::test::HaveTool("pdfinfo"), "pdfinfo");
    qm::test::CupsQueue cups;
    ASSERT_TRUE(cups.Started()) << cups.ErrorLog();
    ASSERT_TRUE(cups.AddQueue("Radiology"));
    ASSERT_TRUE(cups.SetDefault("Radiology"));
    // Read the printers again only after the queue was added and made the default, or the list
    // could lack "Radiology".
    OPPPrinterList().Refresh();
    qm::test::TempFolder folder{"qm-print-images"};
    const std::string writer = std::string(QM_SOURCE_DIR) + "/main/print_dialogs/tests/data/layout_images.py";
    std::string spec = "[";
    // Builds a JSON array with commas between the elements only. For i = 1 the element has file
    // 1.dcm, instance 2 and value 110; the three values are 50, 110 and 170, so no two images are
    // alike.
    for (int i = 0; i < 3; ++i)
        spec += std::string(i ? "," : "") + "{\"file\": \"" + std::to_string(i) +
                ".dcm\", \"patient\": \"Doe^Jane\", \"modality\": \"IO\", \"series\": 1, \"instance\": " +
                std::to_string(i + 1) + ", \"width\": 80, \"height\": 60, \"value\": " + std::to_string(50 + 60 * i) + "}";
    spec += "]";
    // The spec contains spaces, braces and double quotes, so it must be quoted to reach the script
    // as a single argument.
    const auto wrote = qm::test::Shell("/usr/bin/python3 " + Quote(writer) + " " + Quote(folder.path().string()) + " " +
                                       Quote(spec));
    ASSERT_EQ(wrote.status, 0) << wrote.output;
    CKoDicomImageWrapperList images;
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(images.AddFromFile((folder.path() / (std::to_string(i) + ".dcm")).string().c_str()), nullptr);
    // A full copy of the settings, taken before the change below, so that the last line of the
    // test can put them all back.
    const auto saved = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f; });
    theConfiguration.Change([](CProgramConfigurationFields& f) {
        f.m_multipleImagePrinter = "Radiology";
        f.m_multipleImagePrintFormat = 0;
    });
    std::vector<std::string> boxes;
    // Answers every message box at once with IDOK, so that an unexpected one cannot hold up the
    // offscreen run, and keeps its text for the check after the dialog. The lambda refers to the
    // local vector, so the hook is removed before the test returns.
    qm::platform::ui::SetMessageBoxHook([&boxes](const qm::platform::ui::MessageBoxRequest& request) {
        boxes.push_back(request.caption + ": " + request.text);
        return IDOK;
    });
    CPrintImagesDlg dialog;
    // The dialog gets only a pointer. The list is declared before the dialog and so outlives it.
    dialog.m_images = &images;
    // The first function opens the modal dialog and returns only when it closes; the second one
    // drives it meanwhile. The IDOK expected here is therefore the result of the click on Print at
    // the end of the second.
    qm::test::InDialog<CPrintImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintImagesDlg& d) {
        // Lets events queued while the dialog opened be handled before its controls are read or
        // drawn.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(d.m_format.GetCurSel(), CPrintImagesDlg::kEachOnOwnPage);
        EXPECT_FALSE(d.m_layout.IsWindowEnabled());
        // An unset variable gives null and is tested first; a variable set to an empty text also
        // skips the picture.
        if (const char* docs = std::getenv("QM_UI_DOC_DIR"); docs && *docs) {
            EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&d, std::string(docs) + "/print-images-dialog.png"));
        }
        qm::test::ClickButton(d.m_print);
    });
    qm::platform::ui::SetMessageBoxHook(nullptr);
    // The text after << is evaluated only when the expectation fails, so front() is never called
    // on an empty vector.
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    // The job is waited for before its file is read; an empty result counts as no job and ends the
    // test here.
    const std::string job = cups.WaitForJob("Radiology");
    ASSERT_FALSE(job.empty());
    const auto info = qm::test::Shell("pdfinfo " + Quote(cups.JobFile("Radiology").string()));
    // The search text includes the blanks with which pdfinfo aligns its values, so it has to match
    // that layout exactly.
    EXPECT_NE(info.output.find("Pages:           3"), std::string::npos) << info.output;
    theConfiguration.Change([&saved](CProgramConfigurationFields& f) { f = saved; });
}

// The other paths of the two dialogs, each one job on its own private
// queue, read back with pdfinfo and pdfimages.
class WindowsPrinting : public ::testing::Test {
protected:
    // Every test starts with its own queue, fixed print settings, no stored layouts and a hook
    // that collects message boxes. A fatal failure here keeps the test body from running.
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        QM_REQUIRE_PEER(qm::test::CupsQueue::Available(), "cupsd and lpadmin");
        QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "python3-pydicom");
        QM_REQUIRE_PEER(qm::test::HaveTool("pdfinfo") && qm::test::HaveTool("pdfimages"), "poppler-utils");
        // Created here and not as a plain member, so that no CUPS server is started before the
        // checks above have passed.
        cups = std::make_unique<qm::test::CupsQueue>();
        ASSERT_TRUE(cups->Started()) << cups->ErrorLog();
        ASSERT_TRUE(cups->AddQueue("Radiology"));
        ASSERT_TRUE(cups->SetDefault("Radiology"));
        OPPPrinterList().Refresh();
        // Must come before the change below, since TearDown writes this copy back.
        saved = theConfiguration.Read([](const CProgramConfigurationFields& f) { return f; });
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_multipleImagePrinter = "Radiology";
            f.m_singleImagePrinter = "Radiology";
            f.m_multipleImagePrintFormat = 0;
            f.m_printLayouts.RemoveAll();
            // The layout test relies on this setting: it places no image by hand and still expects
            // both on the page.
            f.m_printAutoPopulateLayout = 1;
        });
        // The hook captures the fixture itself, which is why TearDown removes it before anything
        // else.
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
    }
    // The print layouts and the configuration are shared by the whole process, so they are emptied
    // or restored here; otherwise the next test would start with what this one left.
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        images.DeleteAll();
        ThePrintLayouts().RemoveAll();
        theConfiguration.Change([this](CProgramConfigurationFields& f) { f = saved; });
    }
    // Writes count DICOM files into the scratch folder and appends them to the image list, which
    // it does not empty first. Its ASSERTs leave only this function, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop as well.
    void WriteImages(int count)
    {
        const std::string writer = std::string(QM_SOURCE_DIR) + "/main/print_dialogs/tests/data/layout_images.py";
        std::string spec = "[";
        // The values rise by 25 an image: 30 for the first, 180 for the seventh, which is the
        // largest set used here.
        for (int i = 0; i < count; ++i)
            spec += std::string(i ? "," : "") + "{\"file\": \"" + std::to_string(i) +
                    ".dcm\", \"patient\": \"Doe^Jane\", \"modality\": \"IO\", \"series\": 1, \"instance\": " +
                    std::to_string(i + 1) + ", \"width\": 80, \"height\": 60, \"value\": " +
                    std::to_string(30 + 25 * i) + "}";
        spec += "]";
        const auto wrote = qm::test::Shell("/usr/bin/python3 " + Quote(writer) + " " + Quote(folder.path().string()) +
                                           " " + Quote(spec));
        ASSERT_EQ(wrote.status, 0) << wrote.output;
        for (int i = 0; i < count; ++i)
            ASSERT_NE(images.AddFromFile((folder.path() / (std::to_string(i) + ".dcm")).string().c_str()), nullptr);
    }
    // The printed job's pages and the images placed on them.
    std::pair<int, int> PagesAndImages()
    {
        // Without a job there is no file to read; the zero pair then fails the caller's
        // comparison.
        if (cups->WaitForJob("Radiology").empty())
            return {0, 0};
        const std::string file = Quote(cups->JobFile("Radiology").string());
        // The job's file may still be being written when it appears.
        int pages = 0;
        // Tries up to 100 times with 100 ms between tries, so about ten seconds plus the time
        // pdfinfo takes. A file that is still incomplete leaves pages at 0 and the loop goes on.
        for (int attempt = 0; attempt < 100 && pages == 0; ++attempt) {
            if (attempt)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto info = qm::test::Shell("pdfinfo " + file + " 2>/dev/null");
            const size_t at = info.output.find("Pages:");
            // The offset of 6 steps over "Pages:"; atoi then skips the blanks and stops at the
            // line's end.
            if (info.status == 0 && at != std::string::npos)
                pages = std::atoi(info.output.c_str() + at + 6);
        }
        // The list's two heading lines, then one line an image.
        const auto list = qm::test::Shell("pdfimages -list " + file + " | tail -n +3 | grep -c image");
        // grep -c prints 0 when no line matches, so a job without images gives 0 here.
        return {pages, std::atoi(list.output.c_str())};
    }
    // The thumbnail's cell clicked, which turns its check over.
    static void ClickThumbnail(CPrintImagesDlg& dialog, int index)
    {
        // Cells are numbered apart from the images, so the image's index is first turned into the
        // cell that shows it.
        int cell = -1;
        ASSERT_TRUE(dialog.m_thumbnails.FindCell(index, &cell)) << index;
        ASSERT_NE(dialog.m_thumbnails.GetCell(cell), nullptr);
        qm::test::ClickButton(*dialog.m_thumbnails.GetCell(cell));
    }
    // Moves down the combo box by key presses, as a user would, until the wanted entry is current.
    // It can only go down: if the selection already lies past the format, the loop does nothing
    // and the last check fails.
    static void PickFormat(CPrintImagesDlg& dialog, int format)
    {
        dialog.m_format.GetWidget()->setFocus();
        while (dialog.m_format.GetCurSel() < format)
            qm::test::PressKey(dialog.m_format.GetWidget(), Qt::Key_Down);
        ASSERT_EQ(dialog.m_format.GetCurSel(), format);
    }

    std::unique_ptr<qm::test::CupsQueue> cups;
    qm::test::TempFolder folder{"qm-windows-printing"};
    CProgramConfigurationFields saved;
    CKoDicomImageWrapperList images;
    std::vector<std::string> boxes;
};

TEST_F(WindowsPrinting, SeveralPerPageAndOneCheckedImageAlone)
{
    // The unchecked numbers are the thumbnails to click before printing; pages and placed are what
    // the PDF must then hold. Seven images at three a page fill 3 + 3 + 1, so three pages with
    // seven images.
    struct Case {
        int images;
        int format;
        std::vector<int> unchecked;
        int pages, placed;
    } cases[] = {
        {7, CPrintImagesDlg::kThreePerPage, {}, 3, 7},
        // One checked image prints on a single image page of its own.
        {3, CPrintImagesDlg::kFourPerPage, {0, 2}, 1, 1},
        {3, CPrintImagesDlg::kContactSheet, {1, 2}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.images) + " images, format " + std::to_string(c.format));
        // The list would otherwise still hold the previous case's images, because WriteImages only
        // appends.
        images.DeleteAll();
        // The cases share one queue and so one job file path; a PDF left from the previous case
        // could be taken for this one's result. Removing a file that does not exist is no error.
        std::filesystem::remove(cups->JobFile("Radiology"));
        ASSERT_NO_FATAL_FAILURE(WriteImages(c.images));
        CPrintImagesDlg dialog;
        dialog.m_images = &images;
        qm::test::InDialog<CPrintImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintImagesDlg& d) {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            ASSERT_NO_FATAL_FAILURE(PickFormat(d, c.format));
            for (int index : c.unchecked)
                ASSERT_NO_FATAL_FAILURE(ClickThumbnail(d, index));
            // Looks at all thumbnails, not just the clicked ones: with {0, 2} unchecked only image
            // 1 may still be selected. This shows that each click turned over its own image and no
            // other.
            for (int i = 0; i < c.images; ++i)
                EXPECT_EQ(d.m_thumbnails.IsSelected(i) != FALSE,
                          std::find(c.unchecked.begin(), c.unchecked.end(), i) == c.unchecked.end());
            qm::test::ClickButton(d.m_print);
        });
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(PagesAndImages(), std::make_pair(c.pages, c.placed));
    }
}

// Prints through a layout file with two image tiles. The first attempt is cancelled in the layout
// dialog and the second is printed, so the PDF must come from the second alone.
TEST_F(WindowsPrinting, ALayoutOfTwoTilesIsOnePageAndCancellingItPrintsNothing)
{
    ASSERT_NO_FATAL_FAILURE(WriteImages(2));
    const std::filesystem::path bin = folder.path() / "Bin";
    std::filesystem::create_directories(bin);
    // The script turns the JSON into a layout file. The tiles are both 100 wide, from 0 to 100 and
    // from 110 to 210, so they lie side by side with a gap of 10.
    const auto wrote = qm::test::Shell(
        "/usr/bin/python3 " + Quote(std::string(QM_SOURCE_DIR) + "/print_layout/model/tests/data/pil_files.py") +
        " --write " + Quote((bin / "two.PIL").string()) + " " +
        Quote(R"({"name": "Two tiles", "tiles": [{"type": "image", "rect": [0, 0, 100, 100], "id": 1},)"
              R"( {"type": "image", "rect": [110, 0, 210, 100], "id": 2}]})"));
    ASSERT_EQ(wrote.status, 0) << wrote.output;
    ThePrintLayouts().Load(bin.string().c_str());
    // Exactly one layout may be loaded, so that the dialog has no other to choose.
    ASSERT_EQ(ThePrintLayouts().GetCount(), 1);
    InstallEditPrintLayout(nullptr);
    CPrintImagesDlg dialog;
    dialog.m_images = &images;
    qm::test::InDialog<CPrintImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintImagesDlg& d) {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ASSERT_NO_FATAL_FAILURE(PickFormat(d, CPrintImagesDlg::kLayout));
        // The layout control is usable only with this format; the first test finds it disabled for
        // one image a page.
        EXPECT_TRUE(d.m_layout.IsWindowEnabled());
        // Cancelled: the print dialog stays, nothing printed.
        qm::test::InDialog<CPrintLayoutDlg>([&] { qm::test::ClickButton(d.m_print); },
                                            [&](CPrintLayoutDlg& layout) { qm::test::ClickButton(layout.m_cancel); });
        // The click on Print returned only after the layout dialog had closed, so the state seen
        // here is the one after the cancel.
        EXPECT_FALSE(d.HasEnded());
        EXPECT_FALSE(std::filesystem::exists(cups->JobFile("Radiology")));
        qm::test::InDialog<CPrintLayoutDlg>([&] { qm::test::ClickButton(d.m_print); }, [&](CPrintLayoutDlg& layout) {
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            qm::test::ClickButton(layout.m_print);
        });
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(PagesAndImages(), std::make_pair(1, 2));
}

TEST_F(WindowsPrinting, OneImageOnOnePage)
{
    ASSERT_NO_FATAL_FAILURE(WriteImages(1));
    CKoDicomImageWrapper* wrapper = images.GetAt(0);
    // The single frame has to be loaded before GetFrameImage below can be asked for it.
    ASSERT_EQ(wrapper->LoadImages(nullptr), 1u);
    CPrintImageDlg dialog;
    dialog.m_image = wrapper->GetFrameImage(0);
    // The dialog is given both the frame and the record it came from; both belong to the image
    // list of the fixture, which outlives the dialog.
    dialog.m_record = wrapper;
    qm::test::InDialog<CPrintImageDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintImageDlg& d) {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        qm::test::TypeText(d.m_message.GetWidget(), "Seen by Dr Who");
        qm::test::ClickButton(d.m_print);
    });
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(PagesAndImages(), std::make_pair(1, 1));
    // Relies on PagesAndImages above having waited for a complete file. The message is found only
    // if it was printed as text and not as part of a picture; the final "-" sends the text to
    // standard output.
    const auto text = qm::test::Shell("pdftotext " + Quote(cups->JobFile("Radiology").string()) + " -");
    EXPECT_NE(text.output.find("Seen by Dr Who"), std::string::npos) << text.output;
}

}  // namespace
