// Nothing is lost when the forwarding program or its server dies: the
// forwarding run in a program of its own is killed with SIGKILL at seeded
// moments and started again until the queue is empty; every image then
// arrived exactly once (the one in flight at a kill at most twice) or is in
// the failed-store queue.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "client_database_fixture.h"
#include "peer_support.h"

namespace {

namespace fs = std::filesystem;
using client_test::MakeDataset;

// The test process fills the image database and the queue, closes the queues, and then only
// watches: a child program does the forwarding, storescp writes what it receives into one folder,
// and the test reopens the queues once the child has finished. Whatever survives a kill must
// therefore come from the files on disk, since nothing is shared in memory between one child and
// the next.
class ForwardingCrashTest : public client_test::ClientDatabaseTest {
protected:
    // The checks here are EXPECT, because gtest's ASSERT macros need a function that returns void.
    // The UIDs end in 1 to count, so QueueImages(8) makes eight distinct images, each queued once
    // for the server nicknamed "A".
    std::vector<std::string> QueueImages(int count)
    {
        std::vector<std::string> uids;
        for (int i = 1; i <= count; ++i) {
            uids.push_back("1.2.826.0.1.3680043.9.7.60." + std::to_string(i));
            EXPECT_TRUE(theImageDatabase.AddImage(MakeDataset(uids.back())));
            EXPECT_TRUE(theToStoreDatabase.QueueImageBySopUid(uids.back().c_str(), "A", nullptr, 0));
        }
        // The children open the queues themselves.
        theToStoreDatabase.Close();
        theFailedStoresDatabase.Close();
        return uids;
    }
    std::unique_ptr<qm::test::PeerProcess> StartChild(int port)
    {
        // Waiting for "running" makes the callers' delays count from a child that is up, not from
        // the start of its process.
        auto child = std::make_unique<qm::test::PeerProcess>(
            std::vector<std::string>{QM_FORWARDING_CHILD, database.path().string(), std::to_string(port)});
        EXPECT_TRUE(child->Expect("running")) << child->Output();
        return child;
    }
    // A slow server holds each image about three seconds (storescp sleeps
    // at each step of a store), so that a kill lands while one is in flight.
    std::unique_ptr<qm::test::PeerProcess> StartStorescp(int& port, bool samePort = false, bool slow = true)
    {
        auto command = [&](int p) {
            // +uf gives each received file a unique name. Under the default naming by UID, a
            // second arrival of an image would overwrite the first and Arrivals could not count
            // it.
            std::vector<std::string> arguments{"storescp", "+uf"};
            if (slow)
                arguments.insert(arguments.end(), {"--sleep-during", "1"});
            arguments.insert(arguments.end(), {"-od", received.path().string(), std::to_string(p)});
            return arguments;
        };
        // The port has to stay the same when the server is replaced, and a port just given up may
        // not be free at once. Hence up to 50 tries with 100 ms after each failure, at least 5
        // seconds in all, before a null pointer tells the caller to give up.
        if (samePort) {
            for (int attempt = 0; attempt < 50; ++attempt) {
                auto peer = std::make_unique<qm::test::PeerProcess>(command(port));
                if (peer->WaitForPort(port))
                    return peer;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return nullptr;
        }
        return client_test::StartListener(command, port);
    }
    std::map<std::string, int> Arrivals()
    {
        std::map<std::string, int> counts;
        for (const auto& entry : fs::directory_iterator(received.path())) {
            // The UID is read from the file's content, since the unique file names are no key to
            // the image. It is the text between the first pair of brackets in the dump; a file
            // whose dump shows no bracket is not counted.
            const auto dumped = qm::test::RunCommand({"dcmdump", "+P", "0008,0018", entry.path().string()});
            const size_t open = dumped.output.find('[');
            if (open != std::string::npos)
                ++counts[dumped.output.substr(open + 1, dumped.output.find(']', open) - open - 1)];
        }
        return counts;
    }
    // An ASSERT that fails here leaves only this helper, not the test that called it.
    void Reopen()
    {
        ASSERT_TRUE(theToStoreDatabase.OpenPath((database / CKRMDatabaseToStore::kFileName).c_str()));
        ASSERT_TRUE(theFailedStoresDatabase.OpenPath((database / CKRMDatabaseFailedStores::kFileName).c_str()));
    }

    qm::test::TempFolder received{"qm-crash-in"};
};

TEST_F(ForwardingCrashTest, KilledAtSeededMomentsEveryImageArrivesOnceOrIsFiled)
{
    int port = 0;
    auto peer = StartStorescp(port);
    ASSERT_TRUE(peer);
    const std::vector<std::string> uids = QueueImages(50);
    // A fixed seed repeats the same series of delays on each run with the same library. The range
    // of 1.2 to 3.5 seconds, set against about three seconds for each image, spreads the kills
    // over different steps of a store.
    std::mt19937 seeded(20261218);
    std::uniform_int_distribution<int> moment(1200, 3500);
    int kills = 0;
    bool done = false;
    // Rounds 0 to 7 may end in a kill; rounds 8 to 29 let the child run to its end. The limit of
    // 30 keeps a queue that never empties from holding the test forever.
    for (int round = 0; round < 30 && !done; ++round) {
        if (round == 8) {
            // The kills are over: what is left goes to a server that takes
            // each image at once, in the same folder, rather than about
            // forty more at three seconds each.
            peer->Stop();
            peer = StartStorescp(port, true, false);
            ASSERT_TRUE(peer);
        }
        auto child = StartChild(port);
        if (round < 8) {
            const auto after = std::chrono::milliseconds(moment(seeded));
            // The delay is spent in two parts: whole seconds listening for "done", then the
            // remainder asleep. A moment of 2750 ms waits 2 seconds here and 750 ms below. A child
            // that finishes during the first part ends the loop without a kill being counted.
            if (child->Expect("done", std::chrono::duration_cast<std::chrono::seconds>(after) + std::chrono::seconds(0))) {
                done = true;
                break;
            }
            std::this_thread::sleep_for(after % std::chrono::seconds(1));
            ::kill(child->Pid(), SIGKILL);
            ++kills;
            child->Stop();
            continue;
        }
        done = child->Expect("done", std::chrono::seconds(120)).has_value();
    }
    ASSERT_TRUE(done);
    Reopen();
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    const auto arrived = Arrivals();
    int twice = 0;
    for (const std::string& uid : uids) {
        const auto found = arrived.find(uid);
        const int count = found == arrived.end() ? 0 : found->second;
        // No record is asked for, since only its presence in the failed-store queue matters here.
        const bool filed = theFailedStoresDatabase.FindRecord(uid.c_str(), "A", nullptr) != -1;
        EXPECT_TRUE(count > 0 || filed) << uid << " is neither on the server nor filed";
        EXPECT_LE(count, 2) << uid;
        if (count == 2)
            ++twice;
    }
    // A kill can repeat only the image in flight, stored by the server while its record was still
    // queued. With 8 kills, at most 8 images may therefore have arrived twice.
    EXPECT_LE(twice, kills) << "more images arrived twice than there were kills";
    // Without at least one kill the checks above would pass without having tested a restart.
    EXPECT_GE(kills, 1);
}

TEST_F(ForwardingCrashTest, AServerKilledMidRunFailsTheRestAsUnreachableAndAllArriveOnceItIsBack)
{
    int port = 0;
    auto peer = StartStorescp(port);
    ASSERT_TRUE(peer);
    const std::vector<std::string> uids = QueueImages(8);
    {
        auto child = StartChild(port);
        // At about three seconds for each image, 2.5 seconds is meant to land within the first
        // store, so that most of the eight are still waiting when the server dies.
        std::this_thread::sleep_for(std::chrono::milliseconds(2500));
        ::kill(peer->Pid(), SIGKILL);
        peer->Stop();
        // The child has to come to its end by itself although its server is gone: failures are
        // filed and do not keep the queue from emptying.
        ASSERT_TRUE(child->Expect("done", std::chrono::seconds(60))) << child->Output();
    }
    Reopen();
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    int unreachable = 0;
    for (const std::string& uid : uids) {
        _KRMFailedStoreRecord record;
        if (theFailedStoresDatabase.FindRecord(uid.c_str(), "A", &record) != -1) {
            // Both kinds are allowed, because an association cut off during a store need not be
            // filed like a connection that could not be made. The check after the loop still asks
            // for at least one of the second kind.
            EXPECT_TRUE(record.entry.resultCode == CKRMDatabaseFailedStores::UnableToConnect ||
                        record.entry.resultCode == CKRMDatabaseFailedStores::GeneralFailure)
                << KRMFieldText(record.entry.errorDetails).GetString();
            unreachable += record.entry.resultCode == CKRMDatabaseFailedStores::UnableToConnect;
        }
    }
    // The queues are closed again before the next child opens them.
    theToStoreDatabase.Close();
    theFailedStoresDatabase.Close();
    EXPECT_GT(unreachable, 0);
    // The server is back, without the hold: the resubmitted forwards arrive.
    peer = StartStorescp(port, true, false);
    ASSERT_TRUE(peer);
    theToStoreDatabase.Close();
    theFailedStoresDatabase.Close();
    {
        auto child = StartChild(port);
        ASSERT_TRUE(child->Expect("done", std::chrono::seconds(60))) << child->Output();
    }
    Reopen();
    const auto arrived = Arrivals();
    for (const std::string& uid : uids) {
        const auto found = arrived.find(uid);
        _KRMFailedStoreRecord record;
        // Being filed does not excuse a missing image here; the record only adds its error text to
        // the failure message.
        const bool filed = theFailedStoresDatabase.FindRecord(uid.c_str(), "A", &record) != -1;
        EXPECT_TRUE(found != arrived.end()) << uid << " did not arrive once the server was back"
                                            << (filed ? KRMFieldText(record.entry.errorDetails).GetString() : "");
    }
}

}  // namespace
