// The forwarding marks survive a crash: forwarding with the purge after it,
// in a program of its own, is killed with SIGKILL at seeded moments while it
// forwards to storescp, and once while its purge deletes; after each kill
// the marks file reads as whole UIDs of images that reached the server, and
// the next start (a process of its own) removes exactly the marked images
// that wait in neither queue, never an image the server did not take or one
// that was never queued.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "../../dicom_client/tests/peer_support.h"
#include "import_export/forwarded_images_purge.h"
#include "import_export_test_support.h"
#include "utility/last_error.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

class PurgeCrashTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HavePeer("storescp") && HavePeer("dcmdump"), "DCMTK's storescp and dcmdump");
        ImportExportTest::SetUp();
        theConfiguration.m_enableImageForwarding = 1;
        theConfiguration.m_enableImagePurging = 1;
        theConfiguration.m_purgeToRecycleBin = 0;
        theConfiguration.m_enableAuditTrails = 0;
    }
    bool Stored(const std::string& uid) const { return fs::exists(Database() / "Images" / (uid + ".DIC")); }
    static bool InDatabase(const std::string& uid)
    {
        _KRMImageRecord record;
        return theImageDatabase.GetLocalImages().GetImageEntry_ByImageUID(uid.c_str(), &record, TRUE) >= 0;
    }
    std::vector<std::string> MarkLines() const
    {
        std::vector<std::string> lines;
        std::ifstream in(Database() / qm::import_export::kForwardedMarksFileName, std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
    std::set<std::string> Arrivals()
    {
        std::set<std::string> uids;
        for (const auto& entry : fs::directory_iterator(received.path())) {
            const auto dumped = RunCommand({"dcmdump", "+P", "0008,0018", entry.path().string()});
            const size_t open = dumped.output.find('[');
            if (open != std::string::npos)
                uids.insert(dumped.output.substr(open + 1, dumped.output.find(']', open) - open - 1));
        }
        return uids;
    }
    void CloseQueues()
    {
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
    }
    void OpenQueues()
    {
        ASSERT_TRUE(theToStoreDatabase.OpenPath((Database() / CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath((Database() / CKRMDatabaseFailedStores::kFileName).c_str()));
    }

    TempFolder received{"qm-purge-crash-in"};
};

TEST_F(PurgeCrashTest, KilledWhileForwardingAndPurgingTheNextPurgeRemovesExactlyTheForwardedImagesLeft)
{
    int port = 0;
    auto storescp = client_test::StartListener(
        [&](int p) {
            return std::vector<std::string>{"storescp", "+uf", "-od", received.path().string(), std::to_string(p)};
        },
        port);
    ASSERT_TRUE(storescp);
    std::vector<std::string> queued, unqueued;
    for (int i = 1; i <= 40; ++i) {
        queued.push_back("1.2.826.0.1.3680043.10.1234.61.5." + std::to_string(i));
        ASSERT_TRUE(theImageDatabase.AddImage(MakeImage(queued.back())));
        ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(queued.back().c_str(), "A", nullptr, 0));
    }
    for (int i = 1; i <= 5; ++i) {
        unqueued.push_back("1.2.826.0.1.3680043.10.1234.61.6." + std::to_string(i));
        ASSERT_TRUE(theImageDatabase.AddImage(MakeImage(unqueued.back())));
    }
    CloseQueues();

    // Kills at seeded moments, mostly while images go to the server; the
    // third round waits for the purge after a pass and kills it while it
    // deletes.
    std::mt19937 seeded(20261218);
    std::uniform_int_distribution<int> moment(150, 1500);
    std::uniform_int_distribution<int> intoThePurge(0, 40);
    int kills = 0;
    bool purgeKilled = false;
    for (int round = 0; round < 6; ++round) {
        PeerProcess child({QM_FORWARD_AND_PURGE_CHILD, Database().string(), std::to_string(port)});
        ASSERT_TRUE(child.Expect("running")) << child.Output();
        if (round == 2 && !purgeKilled) {
            if (!child.Expect("purging", std::chrono::seconds(60)))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(intoThePurge(seeded)));
            purgeKilled = child.Output().find("done") == std::string::npos;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(moment(seeded)));
        }
        if (child.Output().find("done") != std::string::npos)
            break;
        ::kill(child.Pid(), SIGKILL);
        child.Stop();
        ++kills;

        SCOPED_TRACE("after kill " + std::to_string(kills));
        const std::set<std::string> arrived = Arrivals();
        const std::set<std::string> known(queued.begin(), queued.end());
        for (const std::string& line : MarkLines()) {
            EXPECT_TRUE(known.count(line)) << "a mark that is no whole UID of a queued image: '" << line << "'";
            EXPECT_TRUE(arrived.count(line)) << line << " is marked but never reached the server";
        }
    }
    RecordProperty("purge_killed", purgeKilled ? 1 : 0);
    EXPECT_GE(kills, 1);

    // The next start: a new process purges what the marks and queues say.
    // This process reads the database afresh, as that start will. A kill
    // between an entry's removal and its file's can leave the file behind:
    // the image is out of the database all the same, so entries count here.
    ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
    OpenQueues();
    const std::set<std::string> marks = qm::import_export::TheForwardedImagePurgeList().ForwardedMarks();
    std::set<std::string> before, expectedGone;
    for (const std::string& uid : queued) {
        if (!InDatabase(uid))
            continue;
        before.insert(uid);
        if (marks.count(uid) && !theToStoreDatabase.IsImageQueued(uid.c_str()) &&
            !theFailedStoresDatabase.HasImage(uid.c_str()))
            expectedGone.insert(uid);
    }
    CloseQueues();
    RecordProperty("killed", kills);
    RecordProperty("in_database_before", static_cast<int>(before.size()));
    RecordProperty("left_to_purge", static_cast<int>(expectedGone.size()));
    {
        PeerProcess next({QM_FORWARD_AND_PURGE_CHILD, Database().string(), "purge"});
        const auto purged = next.Expect("purged ([0-9]+)", std::chrono::seconds(60));
        ASSERT_TRUE(purged) << next.Output();
        EXPECT_EQ(*purged, "0") << "images that could not be deleted";
    }
    ASSERT_TRUE(theImageDatabase.Mount(Database().c_str()));
    const std::set<std::string> arrived = Arrivals();
    for (const std::string& uid : queued) {
        SCOPED_TRACE(uid);
        EXPECT_EQ(InDatabase(uid), before.count(uid) == 1 && expectedGone.count(uid) == 0);
        if (!InDatabase(uid)) {
            EXPECT_TRUE(arrived.count(uid)) << "purged without reaching the server";
        }
    }
    const std::set<std::string> known(queued.begin(), queued.end());
    for (const std::string& line : MarkLines())
        EXPECT_TRUE(known.count(line)) << "the rewritten marks hold '" << line << "'";
    for (const std::string& uid : unqueued)
        EXPECT_TRUE(InDatabase(uid) && Stored(uid)) << uid << " was never forwarded";
}

}  // namespace
}  // namespace qm::test
