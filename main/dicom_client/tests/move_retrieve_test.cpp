// A C-MOVE retrieve against DCMTK's dcmqrscp takes only what it asked for: a
// stranger's storescu calling our listener from the server's address, with
// the server's AE title, while the move runs (the server's own sub-operation
// association held back by a relay until the stranger is done) is refused,
// and every requested image arrives with the server's pixels. An image that
// does not arrive is named in the answer, not passed over as success.
#include <gtest/gtest.h>

#include <future>
#include <map>
#include <set>

#include "dicom_adapters/dicom_values.h"
#include "dicom_client/service_run.h"
#include "dicom_client/service_runners.h"
#include "testsupport/gated_relay.h"
#include "peer_support.h"
#include "utility/last_error.h"

namespace move_retrieve_test {

namespace fs = std::filesystem;
using client_test::Archive;
using client_test::ImageParts;
using client_test::MakeImage;
using client_test::ServerAt;
using Ko::Dicom::Dataset;

const std::string kRoot = "1.2.826.0.1.3680043.10.1234.62.";
const std::string kStudy = kRoot + "1";
const ImageParts kForged{"9\\9\\9\\9"};

bool HaveMovePeers()
{
    for (const char* tool : {"dcmqrscp", "dcmqridx", "storescu", "storescp", "dump2dcm"})
        if (!qm::test::HavePeer(tool))
            return false;
    return true;
}

// Whether the image carries the pixel data of the file.
bool SamePixels(const Dataset& image, const fs::path& file)
{
    const Dataset stored{Ko::Path(file.c_str())};
    const Ko::Dicom::Element pixels = image.GetElement(0x7FE00010);
    return !!stored && !!pixels && pixels.Equals(stored.GetElement(0x7FE00010));
}

std::string Uid(int series, int number) { return kStudy + "." + std::to_string(series) + "." + std::to_string(number); }

// The study of the server: series 1 with three images, series 2 with two.
struct ServerImages {
    qm::test::TempFolder folder{"qm-move-server"};
    std::vector<fs::path> files;
    std::map<std::string, fs::path> byUid;
    ServerImages()
    {
        for (int series = 1; series <= 2; ++series)
            for (int number = 1; number <= (series == 1 ? 3 : 2); ++number) {
                files.push_back(MakeImage(folder.path(), "DOE^JOHN", kStudy, series, number));
                byUid[Uid(series, number)] = files.back();
            }
    }
    // Whether the image is one of the server's, with the server's pixels.
    bool Served(const Dataset& image) const
    {
        const auto file = byUid.find(GetDicomString(image, 0x00080018).GetString());
        return file != byUid.end() && SamePixels(image, file->second);
    }
};

// The retrieve of `keys` from a move-only definition of the archive, with
// our listener on `clientPort`.
int Retrieve(int archivePort, int clientPort, const std::vector<std::pair<uint32_t, std::string>>& keys,
             std::vector<Dataset>& results)
{
    CKoDicomServerEntry server = ServerAt(archivePort, "QRSCP", "QMTEST");
    server.m_clientPort = static_cast<uint32_t>(clientPort);
    server.m_options |= CKoDicomServerEntry::MoveOnly;
    Dataset identifier;
    for (const auto& [tag, value] : keys)
        SetDicomString(identifier, tag, value.c_str(), TRUE);
    return DicomRetrieveData(&server, identifier, results, nullptr, nullptr, 0);
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(MoveRetrieve, UnrequestedImagesAreRefusedDuringTheMove)
{
    QM_REQUIRE_PEER(HaveMovePeers(), "DCMTK's dcmqrscp, dcmqridx, storescu, storescp and dump2dcm");
    ServerImages server;
    qm::test::TempFolder strangers{"qm-move-stranger"};
    // A made-up patient, an image of series 2 the server does not have, and
    // the server's own second image of series 1 with other pixels.
    const fs::path madeUp = MakeImage(strangers.path(), "INJECTED^BY NOBODY", kRoot + "666", 1, 1, {}, kForged);
    const fs::path newcomer = MakeImage(strangers.path(), "DOE^JOHN", kStudy, 2, 7, {}, kForged);
    const fs::path forgedSibling = MakeImage(strangers.path(), "DOE^JOHN", kStudy, 1, 2, {}, kForged);
    struct Case {
        const char* level;
        std::vector<std::pair<uint32_t, std::string>> keys;
        std::set<std::string> expected;
        std::vector<fs::path> unrequested;
    };
    const Case cases[] = {
        {"STUDY",
         {{0x00080052, "STUDY"}, {0x0020000D, kStudy}},
         {Uid(1, 1), Uid(1, 2), Uid(1, 3), Uid(2, 1), Uid(2, 2)},
         {madeUp}},
        {"SERIES",
         {{0x00080052, "SERIES"}, {0x0020000D, kStudy}, {0x0020000E, kStudy + ".1"}},
         {Uid(1, 1), Uid(1, 2), Uid(1, 3)},
         {madeUp, newcomer}},
        {"IMAGE",
         {{0x00080052, "IMAGE"}, {0x0020000D, kStudy}, {0x0020000E, kStudy + ".1"}, {0x00080018, Uid(1, 1)}},
         {Uid(1, 1)},
         {madeUp, newcomer, forgedSibling}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const int clientPort = qm::test::FreeLoopbackPort();
        qm::test::GatedRelay relay(clientPort);
        ASSERT_NE(relay.Port(), 0);
        // The archive reaches our AE title through the relay.
        Archive archive(server.files, {{"QMTEST", relay.Port()}});
        ASSERT_TRUE(archive.Running());
        std::vector<Dataset> results;
        auto run = std::async(std::launch::async, [&] { return Retrieve(archive.Port(), clientPort, c.keys, results); });
        const bool moving = relay.WaitForCaller(std::chrono::seconds(30));
        // The move runs: its sub-operations wait at the relay. A stranger
        // calls as the server, from the server's address.
        std::vector<std::string> argv{"storescu", "-v", "--no-halt", "-aet", "QRSCP", "-aec", "QMTEST", "127.0.0.1",
                                      std::to_string(clientPort)};
        for (const fs::path& file : c.unrequested)
            argv.push_back(file.string());
        const auto stranger = moving ? qm::test::RunCommand(argv, {}, std::chrono::seconds(30)) : qm::test::CommandResult{};
        relay.Open();
        ASSERT_TRUE(moving) << "the archive never called: " << archive.Output();
        EXPECT_EQ(run.get(), kServiceSucceeded) << OSPLastError.GetString() << archive.Output();
        // Every unrequested image was answered, and none as stored.
        EXPECT_EQ(Count(stranger.output, "Received Store Response"), c.unrequested.size()) << stranger.output;
        EXPECT_EQ(Count(stranger.output, "Received Store Response (Success)"), 0u) << stranger.output;
        std::set<std::string> received;
        for (const Dataset& image : results) {
            received.insert(GetDicomString(image, 0x00080018).GetString());
            EXPECT_STREQ(GetDicomString(image, 0x00100010), "DOE^JOHN");
            EXPECT_TRUE(server.Served(image)) << GetDicomString(image, 0x00080018);
        }
        EXPECT_EQ(received, c.expected);
        EXPECT_EQ(results.size(), c.expected.size());
    }
}

TEST(MoveRetrieve, ImagesThatDidNotArriveAreNamed)
{
    QM_REQUIRE_PEER(HaveMovePeers(), "DCMTK's dcmqrscp, dcmqridx, storescu, storescp and dump2dcm");
    ServerImages server;
    // Beside the study, one of a class no storage context carries: the
    // server cannot send it.
    std::vector<fs::path> files = server.files;
    files.push_back(MakeImage(server.folder.path(), "DOE^JOHN", kStudy, 3, 1, {},
                              ImageParts{"1\\2\\3\\4", "1.2.826.0.1.3680043.10.1234.62.99"}));
    const int clientPort = qm::test::FreeLoopbackPort();
    qm::test::TempFolder elsewhere{"qm-move-elsewhere"};
    int storescpPort = 0;
    auto storescp = qm::test::StartListener(
        [&](int p) {
            return std::vector<std::string>{"storescp", "-aet", "QMTEST", "-od", elsewhere.path().string(),
                                            std::to_string(p)};
        },
        storescpPort);
    ASSERT_TRUE(storescp);
    Archive archive(files, {{"QMTEST", clientPort}});
    Archive misdirected(server.files, {{"QMTEST", storescpPort}});
    ASSERT_TRUE(archive.Running() && misdirected.Running());
    struct Case {
        const char* name;
        Archive* archive;
        std::vector<std::pair<uint32_t, std::string>> keys;
        std::size_t arrived;
        std::string named;  // what the answer must say
    };
    const std::string unknown = Uid(1, 9);
    const Case cases[] = {
        {"an image the server does not have",
         &archive,
         {{0x00080052, "IMAGE"}, {0x0020000D, kStudy}, {0x0020000E, kStudy + ".1"}, {0x00080018, unknown}},
         0,
         unknown},
        {"an image the server cannot send", &archive, {{0x00080052, "STUDY"}, {0x0020000D, kStudy}}, 5, Uid(3, 1)},
        {"images sent elsewhere", &misdirected, {{0x00080052, "STUDY"}, {0x0020000D, kStudy}}, 0, "5 images"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Dataset> results;
        EXPECT_EQ(Retrieve(c.archive->Port(), clientPort, c.keys, results), kServiceFailed) << c.archive->Output();
        EXPECT_NE(OSPLastError.Find(c.named.c_str()), -1) << OSPLastError.GetString();
        // What did arrive is kept, with the server's pixels.
        EXPECT_EQ(results.size(), c.arrived);
        for (const Dataset& image : results)
            EXPECT_TRUE(server.Served(image)) << GetDicomString(image, 0x00080018);
    }
}

}  // namespace move_retrieve_test
