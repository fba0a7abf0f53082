// The archive peer of the query and retrieve tests, KoLib's and the
// program's: DCMTK's dcmqrscp with AE title "QRSCP" on a port picked at run
// time, over a database folder of its own loaded with the files given. Its
// host table names the move destinations; `verbosity` ("-v", "-d") is passed
// to dcmqrscp for the tests that read its log.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/isolated_folders.h"
#include "testsupport/peer_process.h"

namespace qr_test {

// A move destination in the archive's host table.
struct Destination {
    std::string aeTitle;
    int port;
};

class Archive {
public:
    explicit Archive(const std::vector<std::filesystem::path>& files, const std::vector<Destination>& destinations = {},
                     const char* verbosity = nullptr)
    {
        namespace fs = std::filesystem;
        const fs::path db = m_folder.path() / "db";
        fs::create_directories(db);
        // The files go into the storage area and its index by dcmqridx, as a
        // store would leave them: loaded through storescu, dcmqrscp took
        // about 90 ms a file. A few calls keep argv short.
        for (std::size_t first = 0; first < files.size(); first += 200) {
            std::vector<std::string> argv{"dcmqridx", db.string()};
            for (std::size_t i = first; i < std::min(files.size(), first + 200); ++i) {
                const fs::path stored = db / ("loaded" + std::to_string(i) + ".dcm");
                fs::copy_file(files[i], stored);
                argv.push_back(stored.string());
            }
            const auto indexed = qm::test::RunCommand(argv, {}, std::chrono::seconds(120));
            EXPECT_EQ(indexed.exitCode, 0) << indexed.output;
        }
        const fs::path config = m_folder.path() / "dcmqrscp.cfg";
        m_peer = qm::test::StartListener(
            [&](int port) {
                std::ofstream out(config);
                out << "NetworkTCPPort = " << port << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n\n"
                    << "HostTable BEGIN\n";
                for (const Destination& d : destinations)
                    out << "h" << d.aeTitle << " = (" << d.aeTitle << ", 127.0.0.1, " << d.port << ")\n";
                out << "HostTable END\n\nVendorTable BEGIN\nVendorTable END\n\nAETable BEGIN\n"
                    << "QRSCP " << db.string() << " RW (500, 1024mb) ANY\nAETable END\n";
                out.close();
                std::vector<std::string> argv{"dcmqrscp"};
                if (verbosity)
                    argv.push_back(verbosity);
                argv.insert(argv.end(), {"-c", config.string(), std::to_string(port)});
                return argv;
            },
            m_port);
    }

    bool Running() const { return m_peer != nullptr; }
    int Port() const { return m_port; }
    std::string Output() { return m_peer ? m_peer->Output() : std::string(); }

private:
    qm::test::TempFolder m_folder{"qm-qr-archive"};
    int m_port = 0;
    std::unique_ptr<qm::test::PeerProcess> m_peer;
};

}  // namespace qr_test
