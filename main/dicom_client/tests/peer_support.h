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

#include "../../../kolib/dicom_services/tests/qr_archive.h"
#include "dicom_client/server_entry.h"
#include "testsupport/dump_to_dicom.h"
#include "testsupport/isolated_folders.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"

namespace client_test {

namespace fs = std::filesystem;

using qm::test::StartListener;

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

// What an image may have besides its patient and place: its pixel bytes and
// its SOP class.
struct ImageParts {
    std::string pixels = "1\\2\\3\\4";
    std::string sopClass = "1.2.840.10008.5.1.4.1.1.7";
};

// One secondary capture image made by dump2dcm; extra holds further dump
// lines ("(0008,0023) DA [20260105]\n").
inline fs::path MakeImage(const fs::path& folder, const std::string& patient, const std::string& studyUid, int series,
                          int number, const std::string& extra = {}, const ImageParts& parts = {})
{
    const std::string seriesUid = studyUid + "." + std::to_string(series);
    const std::string instanceUid = seriesUid + "." + std::to_string(number);
    const std::string dump = "(0008,0005) CS [ISO_IR 100]\n(0008,0016) UI [" + parts.sopClass + "]\n"
                             "(0008,0018) UI [" + instanceUid + "]\n(0008,0020) DA [20260105]\n"
                             "(0008,0060) CS [OT]\n(0008,1030) LO [Study of " + patient + "]\n"
                             "(0010,0010) PN [" + patient + "]\n(0010,0020) LO [ID-" +
                             patient.substr(0, patient.find('^')) + "]\n(0020,000d) UI [" + studyUid +
                             "]\n(0020,000e) UI [" + seriesUid + "]\n(0020,0010) SH [S1]\n(0020,0011) IS [" +
                             std::to_string(series) + "]\n(0020,0013) IS [" + std::to_string(number) +
                             "]\n(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 2\n"
                             "(0028,0011) US 2\n(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n"
                             "(0028,0103) US 0\n" + extra + "(7fe0,0010) OB " + parts.pixels + "\n";
    const std::string name = "i" + std::to_string(std::hash<std::string>{}(instanceUid));
    const fs::path file = folder / (name + ".dcm");
    const auto made = qm::test::DumpToDicom(dump, {"+te"}, file);
    EXPECT_EQ(made.exitCode, 0) << made.output;
    return file;
}

// The archive of KoLib's query and retrieve tests, logging each association
// ("-v") unless told otherwise; "-d" logs every identifier.
class Archive : public qr_test::Archive {
public:
    explicit Archive(const std::vector<fs::path>& files, const std::vector<qr_test::Destination>& destinations = {},
                     const char* verbosity = "-v")
        : qr_test::Archive(files, destinations, verbosity)
    {
    }
};

}  // namespace client_test
