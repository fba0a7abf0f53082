// The outside peers of the runner tests: DCMTK's listeners on ports picked
// at run time, the scripted peer of the shared library's tests, and server
// definitions that point at them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dicom_client/server_entry.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace client_test {

namespace fs = std::filesystem;

// A listener started on a port picked now; retried on a clash.
template <class Command>
std::unique_ptr<qm::test::PeerProcess> StartListener(const Command& command, int& port, const char* workDir = nullptr)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = qm::test::FreeLoopbackPort();
        auto peer = std::make_unique<qm::test::PeerProcess>(command(port), workDir);
        if (peer->WaitForPort(port))
            return peer;
    }
    return nullptr;
}

inline CKoDicomServerEntry ServerAt(int port, const char* called = "SCP", const char* calling = "QMTEST")
{
    CKoDicomServerEntry server;
    server.m_name = "Peer";
    server.m_host = "127.0.0.1";
    server.m_port = static_cast<uint32_t>(port);
    server.m_serverAeTitle = called;
    server.m_clientAeTitle = calling;
    server.m_enabled = TRUE;
    return server;
}

// The scripted peer: prints "listening PORT", then plays MODE.
inline std::unique_ptr<qm::test::PeerProcess> StartScriptedPeer(const std::string& mode, int& port)
{
    const std::string script = std::string(QM_SOURCE_DIR) + "/kolib/dicom_services/tests/peers/malformed_peer.py";
    auto peer = std::make_unique<qm::test::PeerProcess>(std::vector<std::string>{"/usr/bin/python3", script, mode});
    const auto listening = peer->Expect("listening ([0-9]+)");
    if (!listening)
        return nullptr;
    port = std::stoi(*listening);
    return peer;
}

// One secondary capture image made by dump2dcm; extra holds further dump
// lines ("(0008,0023) DA [20260105]\n").
inline fs::path MakeImage(const fs::path& folder, const std::string& patient, const std::string& studyUid, int series,
                          int number, const std::string& extra = {})
{
    const std::string seriesUid = studyUid + "." + std::to_string(series);
    const std::string instanceUid = seriesUid + "." + std::to_string(number);
    const std::string dump = "(0008,0005) CS [ISO_IR 100]\n(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n"
                             "(0008,0018) UI [" + instanceUid + "]\n(0008,0020) DA [20260105]\n"
                             "(0008,0060) CS [OT]\n(0008,1030) LO [Study of " + patient + "]\n"
                             "(0010,0010) PN [" + patient + "]\n(0010,0020) LO [ID-" +
                             patient.substr(0, patient.find('^')) + "]\n(0020,000d) UI [" + studyUid +
                             "]\n(0020,000e) UI [" + seriesUid + "]\n(0020,0010) SH [S1]\n(0020,0011) IS [" +
                             std::to_string(series) + "]\n(0020,0013) IS [" + std::to_string(number) +
                             "]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n"
                             "(0028,0011) US 2\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n"
                             "(0028,0103) US 0\n" + extra + "(7fe0,0010) OB 1\\2\\3\\4\n";
    const std::string name = "i" + std::to_string(std::hash<std::string>{}(instanceUid));
    const fs::path text = folder / (name + ".txt");
    std::ofstream(text) << dump;
    const fs::path file = folder / (name + ".dcm");
    const auto made = qm::test::RunCommand({"dump2dcm", "+te", text.string(), file.string()});
    EXPECT_TRUE(made.exitCode == 0 && fs::exists(file)) << made.output;
    fs::remove(text);
    return file;
}

// dcmqrscp with AE title "QRSCP", holding the files from its start; the
// host table names the move destinations. "-d" logs every identifier.
class Archive {
public:
    Archive(const std::vector<fs::path>& files, const std::vector<std::pair<std::string, int>>& destinations = {},
            const char* verbosity = "-v")
    {
        fs::create_directories(m_folder.path() / "db");
        // The files go into the storage area and its index by dcmqridx, as a
        // store would leave them: loading them through storescu made
        // dcmqrscp take about 90 ms a file, most of each case's time.
        if (!files.empty()) {
            std::vector<std::string> argv{"dcmqridx", (m_folder.path() / "db").string()};
            for (size_t i = 0; i < files.size(); ++i) {
                const fs::path stored = m_folder.path() / "db" / ("loaded" + std::to_string(i) + ".dcm");
                fs::copy_file(files[i], stored);
                argv.push_back(stored.string());
            }
            const auto indexed = qm::test::RunCommand(argv, {}, std::chrono::seconds(120));
            EXPECT_EQ(indexed.exitCode, 0) << indexed.output;
        }
        m_peer = StartListener(
            [&](int port) {
                std::ofstream config(m_folder.path() / "dcmqrscp.cfg");
                config << "NetworkTCPPort = " << port << "\nMaxPDUSize = 16384\nMaxAssociations = 16\n\n"
                       << "HostTable BEGIN\n";
                for (const auto& [ae, destinationPort] : destinations)
                    config << "h" << ae << " = (" << ae << ", 127.0.0.1, " << destinationPort << ")\n";
                config << "HostTable END\n\nVendorTable BEGIN\nVendorTable END\n\nAETable BEGIN\n"
                       << "QRSCP " << (m_folder.path() / "db").string() << " RW (500, 1024mb) ANY\nAETable END\n";
                config.close();
                return std::vector<std::string>{"dcmqrscp", verbosity, "-c",
                                                (m_folder.path() / "dcmqrscp.cfg").string(), std::to_string(port)};
            },
            m_port);
    }
    bool Running() const { return m_peer != nullptr; }
    int Port() const { return m_port; }
    std::string Output() { return m_peer ? m_peer->Output() : std::string(); }

private:
    qm::test::TempFolder m_folder{"qm-client-archive"};
    int m_port = 0;
    std::unique_ptr<qm::test::PeerProcess> m_peer;
};

}  // namespace client_test
