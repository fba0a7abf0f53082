// DCMTK's print server, dcmprscp, as the tests' DICOM film printer: its own
// configuration file in a private folder, listening on 127.0.0.1 at a
// run-time port, storing what it prints as Hardcopy Grayscale images in its
// database folder, which the tests read back with dcmdump.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/peer_process.h"

namespace qm::test {

class FilmPrinter {
public:
    static constexpr const char* kAeTitle = "QMPRINT";
    static constexpr const char* kHardcopyGrayscale = "1.2.840.10008.5.1.1.29";

    // filmSizes: the film size IDs it accepts, as its configuration lists
    // them ("8INX10IN\\14INX17IN"); others it refuses.
    explicit FilmPrinter(std::filesystem::path folder, std::string filmSizes = "8INX10IN\\8_5INX11IN\\14INX17IN")
        : m_folder(std::move(folder)), m_filmSizes(std::move(filmSizes))
    {
        std::filesystem::create_directories(m_folder / "db");
        std::filesystem::create_directories(m_folder / "spool");
    }

    static bool Available() { return HavePeer("dcmprscp") && HavePeer("dcmdump"); }

    // False when no attempt at a free port came up.
    bool Start()
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            m_port = FreeLoopbackPort();
            const std::filesystem::path config = m_folder / "dcmpstat.cfg";
            std::ofstream(config) << "[[GENERAL]]\n[PRINT]\nDirectory = " << (m_folder / "spool").string()
                                  << "\nDetailedLog = false\nBinaryLog = false\n[DATABASE]\nDirectory = "
                                  << (m_folder / "db").string()
                                  << "\n[[COMMUNICATION]]\n[QMPRINTER]\nAetitle = " << kAeTitle
                                  << "\nDescription = test printer\nHostname = localhost\nPort = " << m_port
                                  << "\nType = LOCALPRINTER\nDisplayFormat = 1,1\nFilmSizeID = " << m_filmSizes
                                  << "\n"
                                     "MagnificationType = REPLICATE\\NONE\nMediumType = PAPER\\CLEAR FILM\\BLUE FILM\n"
                                     "FilmDestination = MAGAZINE\\PROCESSOR\\BIN_3\nMaxDensity = 320\nMinDensity = 20\n"
                                     "ResolutionID = STANDARD\\HIGH\n"
                                     "MaxPDU = 32768\nImplicitOnly = false\nDisableNewVRs = false\n"
                                     "Supports12Bit = true\nSupportsPresentationLUT = false\n"
                                     "PresentationLUTinFilmSession = false\nPresentationLUTMatchRequired = false\n"
                                     "OmitSOPClassUIDFromCreateResponse = false\n"
                                     "SupportsTrim = true\nSupportsImageSize = true\nSupportsDecimateCrop = true\n";
            auto peer = std::make_unique<PeerProcess>(
                std::vector<std::string>{"dcmprscp", "+d", "-c", config.string(), "-p", "QMPRINTER"},
                m_folder.c_str());
            if (peer->WaitForPort(m_port)) {
                m_peer = std::move(peer);
                return true;
            }
        }
        return false;
    }

    int Port() const { return m_port; }
    std::string Output() const { return m_peer ? m_peer->Output() : std::string(); }

    // The dumps of the stored hardcopy images.
    std::vector<std::string> HardcopyDumps() const
    {
        std::vector<std::string> dumps;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder / "db")) {
            if (!entry.is_regular_file() || entry.path().extension() != ".dcm")
                continue;
            const auto dumped = RunCommand({"dcmdump", "-q", "-Un", entry.path().string()});
            if (dumped.output.find(std::string("(0008,0016) UI [") + kHardcopyGrayscale + "]") != std::string::npos)
                dumps.push_back(dumped.output);
        }
        return dumps;
    }
    // Waits (at most about ten seconds) for that many hardcopy images; what
    // is stored then. The printer writes its files after it answered.
    std::vector<std::string> WaitForHardcopies(size_t count) const
    {
        std::vector<std::string> dumps = HardcopyDumps();
        for (int attempt = 0; attempt < 100 && dumps.size() < count; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            dumps = HardcopyDumps();
        }
        return dumps;
    }

private:
    std::filesystem::path m_folder;
    std::string m_filmSizes;
    int m_port = 0;
    std::unique_ptr<PeerProcess> m_peer;
};

}  // namespace qm::test
