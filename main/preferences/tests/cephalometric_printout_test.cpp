// "Right justify cephlametric printouts" as the operator meets it: ticked or
// left on the single image printing page (with "Real size"), saved by OK,
// the configuration files read again, then a cephalometric and an intraoral
// image printed by clicks through both Windows print dialogs into a private
// CUPS queue. The printed page shows which part of an image too wide for the
// page stays visible: its right end (a black band) only for the
// cephalometric image with the option on, its middle otherwise.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "configuration/program_configuration.h"
#include "dicom_adapters/dicom_values.h"
#include "page_files_fixture.h"
#include "platform/ui/message_box.h"
#include "preferences/pages/pref_page_print_ex.h"
#include "print_dialogs/print_image_dlg.h"
#include "print_dialogs/print_multiple_images_dlg.h"
#include "printing/printer_list.h"
#include "testsupport/cups_queue.h"
#include "testsupport/modal_dialog_driving.h"
#include "testsupport/peer.h"
#include "testsupport/shell.h"

namespace {

using namespace qm::test;
using X = CPrefPagePrintEx;

constexpr UINT kPrintingCategory = 1031;
constexpr const char* kQueue = "Radiology";

// What share of the printed picture, along its middle row, is the black
// band at the image's right end: none when the middle of the image was
// printed. -1 when no picture is found on the page.
double RightBandShare(const QImage& page)
{
    auto grey = [](QRgb pixel) { return qGray(pixel) > 100 && qGray(pixel) < 160; };
    auto black = [](QRgb pixel) { return qGray(pixel) < 50; };
    int bestRow = -1, bestCount = 0;
    for (int y = 0; y < page.height(); ++y) {
        int count = 0;
        for (int x = 0; x < page.width(); ++x)
            count += grey(page.pixel(x, y)) ? 1 : 0;
        if (count > bestCount) {
            bestCount = count;
            bestRow = y;
        }
    }
    if (bestRow < 0 || bestCount < page.width() / 4)
        return -1;
    int x = 0;
    while (x < page.width() && !grey(page.pixel(x, bestRow)))
        ++x;
    int greys = 0, blacks = 0;
    for (; x < page.width() && grey(page.pixel(x, bestRow)); ++x)
        ++greys;
    for (; x < page.width() && black(page.pixel(x, bestRow)); ++x)
        ++blacks;
    return static_cast<double>(blacks) / (greys + blacks);
}

class CephalometricPrintout : public PageFilesTest {
protected:
    void SetUp() override
    {
        PageFilesTest::SetUp();
        QM_REQUIRE_PEER(CupsQueue::Available(), "cupsd and lpadmin");
        QM_REQUIRE_PEER(std::system("/usr/bin/python3 -c 'import pydicom' >/dev/null 2>&1") == 0, "python3-pydicom");
        QM_REQUIRE_PEER(HaveTool("pdfinfo") && HaveTool("pdftoppm"), "poppler-utils");
        cups = std::make_unique<CupsQueue>();
        ASSERT_TRUE(cups->Started()) << cups->ErrorLog();
        ASSERT_TRUE(cups->AddQueue(kQueue));
        ASSERT_TRUE(cups->SetDefault(kQueue));
        OPPPrinterList().Refresh();
        // 16 inches wide at 100 dots an inch, wider than any page: grey
        // with its last eighth black.
        const std::string writer = std::string(QM_SOURCE_DIR) + "/main/print_dialogs/tests/data/layout_images.py";
        const std::string bands = "\"bands\": [128, 128, 128, 128, 128, 128, 128, 0], \"spacing\": 0.254";
        const std::string spec =
            "[{\"file\": \"ceph.dcm\", \"patient\": \"Doe^Jane\", \"modality\": \"DX\", \"bodyPart\": \"SKULL\", "
            "\"series\": 1, \"instance\": 1, \"width\": 1600, \"height\": 100, " + bands + "},"
            " {\"file\": \"io.dcm\", \"patient\": \"Doe^Jane\", \"modality\": \"IO\", "
            "\"series\": 2, \"instance\": 1, \"width\": 1600, \"height\": 100, " + bands + "}]";
        const fs::path folder = root.Root() / "images";
        fs::create_directories(folder);
        const auto wrote = Shell("/usr/bin/python3 " + Quote(writer) + " " + Quote(folder.string()) + " " + Quote(spec));
        ASSERT_EQ(wrote.status, 0) << wrote.output;
        for (const char* name : {"ceph.dcm", "io.dcm"})
            ASSERT_NE(images.AddFromFile((folder / name).string().c_str()), nullptr) << name;
        SetMessageBoxHook();
    }
    void TearDown() override
    {
        qm::platform::ui::SetMessageBoxHook(nullptr);
        images.DeleteAll();
        cups.reset();
        PageFilesTest::TearDown();
    }
    void SetMessageBoxHook()
    {
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
    }
    // The single image printing page as the operator leaves it, saved, and
    // the files read again; the printers are the queue's.
    void ChooseOnThePage(bool rightJustify)
    {
        Reset();
        SetMessageBoxHook();
        const INT_PTR result = RunDialog([&](CPreferencesDlg& shown) {
            Show(shown, kPrintingCategory);
            ChooseByKeys(Item(shown, X::IDD, X::IDC_SIZE), 1);
            if (rightJustify)
                TickBox(Item(shown, X::IDD, X::IDC_RIGHT_JUSTIFY));
            ClickButton(shown.GetOkButton());
        });
        ASSERT_EQ(result, IDOK);
        Load();
        theConfiguration.Change([](CProgramConfigurationFields& f) {
            f.m_singleImagePrinter = kQueue;
            f.m_multipleImagePrinter = kQueue;
            f.m_multipleImagePrintFormat = 0;
        });
    }
    // The pages of the queue's next job, rasterised at 100 dots an inch.
    std::vector<QImage> PrintedPages()
    {
        std::vector<QImage> pages;
        if (cups->WaitForJob(kQueue).empty())
            return pages;
        const std::string file = cups->JobFile(kQueue).string();
        // The job's file may still be being written when it appears.
        int count = 0;
        for (int attempt = 0; attempt < 100 && count == 0; ++attempt) {
            if (attempt)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const auto info = Shell("pdfinfo " + Quote(file) + " 2>/dev/null");
            const size_t at = info.output.find("Pages:");
            if (info.status == 0 && at != std::string::npos)
                count = std::atoi(info.output.c_str() + at + 6);
        }
        for (int page = 1; page <= count; ++page) {
            const std::string png = (root.Root() / ("page" + std::to_string(++rasters))).string();
            Shell("pdftoppm -r 100 -png -singlefile -f " + std::to_string(page) + " -l " + std::to_string(page) + " " +
                  Quote(file) + " " + Quote(png));
            pages.emplace_back(QString::fromStdString(png + ".png"));
        }
        fs::remove(file);
        return pages;
    }

    bool IsCephalometric(INT_PTR index) const
    {
        return GetDicomString(*images.GetAt(index), 0x00080060) == "DX";
    }

    std::unique_ptr<CupsQueue> cups;
    CKoDicomImageWrapperList images;
    std::vector<std::string> boxes;
    int rasters = 0;
};

TEST_F(CephalometricPrintout, OnlyACephalometricImageWithTheOptionOnPrintsItsRightEnd)
{
    for (const bool rightJustify : {false, true}) {
        SCOPED_TRACE(rightJustify ? "right justified" : "not right justified");
        ASSERT_NO_FATAL_FAILURE(ChooseOnThePage(rightJustify));
        EXPECT_EQ(theConfiguration.m_rightJustifyCephalometric, rightJustify ? 1 : 0);
        EXPECT_EQ(theConfiguration.m_printExtendedOption, 1);
        // One image at a time, as the single image page prints the shown one.
        for (INT_PTR i = 0; i < images.GetCount(); ++i) {
            const bool cephalometric = IsCephalometric(i);
            SCOPED_TRACE(cephalometric ? "cephalometric" : "intraoral");
            CKoDicomImageWrapper* wrapper = images.GetAt(i);
            ASSERT_EQ(wrapper->LoadImages(nullptr), 1u);
            CPrintImageDlg dialog;
            dialog.m_image = wrapper->GetFrameImage(0);
            dialog.m_record = wrapper;
            InDialog<CPrintImageDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintImageDlg& d) {
                for (int k = 0; k < 5; ++k)
                    QCoreApplication::processEvents();
                ClickButton(d.m_print);
            });
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            const std::vector<QImage> pages = PrintedPages();
            ASSERT_EQ(pages.size(), 1u);
            const double share = RightBandShare(pages[0]);
            ASSERT_GE(share, 0) << "no picture on the page";
            if (rightJustify && cephalometric)
                EXPECT_GT(share, 0.15);
            else
                EXPECT_LT(share, 0.02);
        }
        // Both in one job, each on its own page, each with its own alignment.
        CPrintImagesDlg dialog;
        dialog.m_images = &images;
        InDialog<CPrintImagesDlg>([&] { EXPECT_EQ(dialog.DoModal(), IDOK); }, [&](CPrintImagesDlg& d) {
            for (int k = 0; k < 5; ++k)
                QCoreApplication::processEvents();
            ASSERT_EQ(d.m_format.GetCurSel(), CPrintImagesDlg::kEachOnOwnPage);
            ClickButton(d.m_print);
        });
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        const std::vector<QImage> pages = PrintedPages();
        ASSERT_EQ(pages.size(), 2u);
        const int first = IsCephalometric(0) ? 0 : 1;
        const double cephalometric = RightBandShare(pages[first]);
        const double intraoral = RightBandShare(pages[1 - first]);
        ASSERT_GE(cephalometric, 0);
        ASSERT_GE(intraoral, 0);
        if (rightJustify)
            EXPECT_GT(cephalometric, 0.15);
        else
            EXPECT_LT(cephalometric, 0.02);
        EXPECT_LT(intraoral, 0.02);
    }
}

}  // namespace
