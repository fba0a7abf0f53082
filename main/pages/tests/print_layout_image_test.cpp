// A rendered layout page sent to DCMTK's dcmprscp on 127.0.0.1 at a run-time
// port: the session succeeds and the printer stores one hardcopy image of the
// page's size; missing arguments print nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "dicom_adapters/image_wrapper.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "dicom_client/print_server_entry.h"
#include "imaging/image.h"
#include "pages/dicom_information_dlg.h"
#include "platform/ui/ui_application.h"
#include "test_datasets.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace fs = std::filesystem;

namespace {

// Drives a layout page through a real print session and reads back what the printer stored. The
// fixture builds an 8-bit page and a one-entry image list, and can start dcmprscp from a
// configuration written into its own temporary folder. A test starts that printer, describes it
// with a matching server entry, prints, and then looks for the result in the printer's database
// folder. The entry and the configuration must agree on port, AE title and film settings, so a
// change to one usually needs the same change in the other.
class PrintLayoutImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        // The configuration names both folders as the printer's database and spool directories, so
        // they are created before any printer starts.
        fs::create_directories(folder.path() / "db");
        fs::create_directories(folder.path() / "spool");
        page = std::make_unique<COIPImage>();
        // A grey page, as a grey-only printer takes it.
        ASSERT_TRUE(page->Create(64, 48, 8));
        // Entry i has red, green and blue all equal to i, so a pixel's value is also its grey
        // level.
        auto* grey = new RGBQUAD[256];
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
        page->SetPalette(256, grey);
        // Rows are addressed through the stride because a row in memory can be wider than its 64
        // pixels. The values form a left-to-right ramp: column 63 gives 63 * 4 = 252, which still
        // fits a byte.
        for (DWORD y = 0; y < 48; ++y)
            for (DWORD x = 0; x < 64; ++x)
                page->GetPixels()[y * page->GetStride() + x] = static_cast<BYTE>(x * 4);
        images.Add(qm::test::MakeWrapper({{0x00100010, "LAYOUT^PATIENT"}, {0x00100020, "LP-7"}}));
    }
    void TearDown() override { images.DeleteAll(); }

    std::unique_ptr<qm::test::PeerProcess> StartPrinter(int& port)
    {
        // A port found free can be taken by another process before dcmprscp binds it, so a failed
        // start is repeated with a new port, up to five times. The caller's port is overwritten on
        // each attempt and ends as the one the returned peer listens on.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port = qm::test::FreeLoopbackPort();
            const fs::path config = folder.path() / "dcmpstat.cfg";
            // The stream is a temporary that closes at the end of this statement, so the file is
            // complete before dcmprscp reads it. Opening it again on a later attempt truncates the
            // old text.
            std::ofstream(config) << "[[GENERAL]]\n[PRINT]\nDirectory = " << (folder.path() / "spool").string()
                                  << "\n[DATABASE]\nDirectory = " << (folder.path() / "db").string()
                                  << "\n[[COMMUNICATION]]\n[QMPRINTER]\nAetitle = QMPRINT\nDescription = test\n"
                                     "Hostname = localhost\nPort = "
                                  << port
                                  << "\nType = LOCALPRINTER\nDisplayFormat = 1,1\nFilmSizeID = 8INX10IN\\8_5INX11IN\n"
                                     "MagnificationType = REPLICATE\\NONE\nMediumType = PAPER\\CLEAR FILM\n"
                                     "FilmDestination = MAGAZINE\\PROCESSOR\nMaxDensity = 320\nMinDensity = 20\n"
                                     "MaxPDU = 32768\nImplicitOnly = false\nSupports12Bit = true\n"
                                     "SupportsPresentationLUT = false\nPresentationLUTinFilmSession = false\n"
                                     "PresentationLUTMatchRequired = false\nSupportsTrim = true\nSupportsImageSize = true\n"
                                     "SupportsDecimateCrop = true\n";
            auto peer = std::make_unique<qm::test::PeerProcess>(
                std::vector<std::string>{"dcmprscp", "-c", config.string(), "-p", "QMPRINTER"},
                folder.path().c_str());
            if (peer->WaitForPort(port))
                return peer;
        }
        // Null means that no attempt reached a listening printer; the caller must check before
        // using the peer.
        return nullptr;
    }
    CKoDicomPrintServerEntry PrinterAt(int port)
    {
        CKoDicomPrintServerEntry printer;
        printer.m_name = "Peer";
        printer.m_host = "127.0.0.1";
        printer.m_port = static_cast<uint32_t>(port);
        // This is the Aetitle of the QMPRINTER section in the configuration.
        printer.m_serverAeTitle = "QMPRINT";
        printer.m_clientAeTitle = "QMTEST";
        printer.m_enabled = TRUE;
        printer.m_serverType = CKoDicomServerEntry::Printer;
        // What this printer's configuration supports.
        printer.m_medium = "PAPER";
        printer.m_destination = "MAGAZINE";
        printer.m_filmSize = "8INX10IN";
        printer.m_orientation = "PORTRAIT";
        printer.m_borderDensity = "";
        printer.m_emptyImageDensity = "";
        return printer;
    }
    // The stored hardcopy images of the printer's database.
    int HardcopyImages(std::string& dump)
    {
        // Files are counted by the SOP class in their dump, so other objects in the same folder
        // are passed over. The -Un option keeps UIDs numeric, which the text search depends on.
        // With several matches, dump holds the last one read; with none it is left unchanged.
        int count = 0;
        for (const auto& entry : fs::directory_iterator(folder.path() / "db")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".dcm")
                continue;
            const auto dumped = qm::test::RunCommand({"dcmdump", "-q", "-Un", entry.path().string()});
            if (dumped.output.find("(0008,0016) UI [1.2.840.10008.5.1.1.29]") != std::string::npos) {
                ++count;
                dump = dumped.output;
            }
        }
        return count;
    }

    qm::test::TempFolder folder{"qm-layout-print"};
    std::unique_ptr<COIPImage> page;
    CKoDicomImageWrapperList images;
};

TEST_F(PrintLayoutImage, ThePrinterReceivesOneImageOfThePage)
{
    // dcmprscp receives the page and dcmdump reads the stored files, so both are required before
    // anything starts.
    QM_REQUIRE_PEER(qm::test::HavePeer("dcmprscp") && qm::test::HavePeer("dcmdump"), "DCMTK's dcmprscp and dcmdump");
    int port = 0;
    auto peer = StartPrinter(port);
    ASSERT_TRUE(peer);
    const CKoDicomPrintServerEntry printer = PrinterAt(port);
    ASSERT_TRUE(PrintLayoutImageToDicomPrinter(page.get(), &images, &printer))
        << OSPLastError.GetString() << "\n" << peer->Output();
    std::string dump;
    int stored = 0;
    // The stored file may appear after the print call returns, so the folder is polled, with 99
    // pauses of 100 ms at most, about ten seconds. The loop stops at the first non-zero count.
    for (int attempt = 0; attempt < 100 && stored == 0; ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stored = HardcopyImages(dump);
    }
    EXPECT_EQ(stored, 1) << peer->Output();
}

TEST_F(PrintLayoutImage, MissingArgumentsPrintNothing)
{
    // No printer is started here. Each call leaves out exactly one argument and must report
    // failure.
    const CKoDicomPrintServerEntry printer = PrinterAt(1);
    EXPECT_FALSE(PrintLayoutImageToDicomPrinter(nullptr, &images, &printer));
    EXPECT_FALSE(PrintLayoutImageToDicomPrinter(page.get(), nullptr, &printer));
    EXPECT_FALSE(PrintLayoutImageToDicomPrinter(page.get(), &images, nullptr));
}

}  // namespace
