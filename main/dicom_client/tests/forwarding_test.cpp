// The forwarding worker and its rules: the waiting rule on a controlled
// clock, resubmission of failed forwards, stopping while idle, and the real
// worker over a scratch database forwarding to storescp and to a storescp
// that refuses every association.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "client_database_fixture.h"
#include "databases/audit_trail_interface.h"
#include "dicom_client/forwarding.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "peer_support.h"

namespace {

namespace fs = std::filesystem;
using client_test::MakeDataset;

TEST(ForwardingWait, QuietReadingsAndThePauseOnAControlledClock)
{
    struct Case {
        const char* name;
        std::vector<int64_t> times;  // the file's time at each poll (the last repeats)
        std::vector<bool> paused;    // the pause flag at each poll (missing: clear)
        int stopAt;                  // the poll at which the stop is asked (0: never)
        BOOL result;
        int polls;                   // polls taken until the answer
    };
    const Case cases[] = {
        {"no change until the stop", {5}, {}, 10, FALSE, 10},
        {"one change, then six quiet readings", {5, 6}, {}, 0, TRUE, 7},
        {"changes keep postponing", {5, 6, 6, 7, 7, 8}, {}, 0, TRUE, 11},
        {"a change while paused is seen after the pause", {5, 5, 9}, {false, true, true, true, true}, 0, TRUE, 12},
        {"paused until the stop", {5, 6}, {true, true, true, true}, 4, FALSE, 4},
    };
    for (const Case& c : cases) {
        int poll = 0;
        QueueWatch watch;
        watch.sleepUntilStop = [&] {
            ++poll;
            return c.stopAt != 0 && poll >= c.stopAt;
        };
        watch.readTime = [&] { return c.times[std::min<size_t>(static_cast<size_t>(poll), c.times.size() - 1)]; };
        watch.paused = [&] { return poll - 1 < static_cast<int>(c.paused.size()) && c.paused[poll - 1]; };
        EXPECT_EQ(WaitForQueueChange(watch, 5), c.result) << c.name;
        EXPECT_EQ(poll, c.polls) << c.name;
    }
}

class ForwardingTest : public client_test::ClientDatabaseTest {
protected:
    void SetUp() override
    {
        ClientDatabaseTest::SetUp();
        fs::create_directories(logs.path());
        theAuditTrail.SetLogFolder(logs.path().c_str());
        theConfiguration.m_enableAuditTrails = 1;
        theConfiguration.m_auditTrailMode = 1;
    }
    void TearDown() override
    {
        theAuditTrail.Stop();
        theConfiguration.m_enableAuditTrails = 0;
        theConfiguration.m_resubmitFailedStores = 0;
        theConfiguration.m_resubmitAttempts = 0;
        theConfiguration.m_resubmitDelay = 0;
        theDicomServers().Clear();
        ClientDatabaseTest::TearDown();
    }
    std::string AuditText() const
    {
        std::string all;
        for (const auto& entry : fs::directory_iterator(logs.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            all += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
    void AddServer(const char* name, int port)
    {
        CKoDicomServerEntry server = client_test::ServerAt(port);
        server.m_name = name;
        server.m_serverType = CKoDicomServerEntry::DataStorage;
        ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));
    }
    // A failed forward written with its kind, message, attempts and time.
    void AddFailed(const char* uid, uint32_t kind, const char* message, uint16_t attempts, uint32_t time)
    {
        _KRMFailedStoreEntry entry;
        std::memset(&entry, 0, sizeof entry);
        std::strncpy(entry.toStore.sopInstanceUid, uid, sizeof entry.toStore.sopInstanceUid - 1);
        std::strncpy(entry.toStore.serverNickname, "A", sizeof entry.toStore.serverNickname - 1);
        entry.toStore.submissionAttempts = attempts;
        entry.resultCode = kind;
        std::strncpy(entry.errorDetails, message, sizeof entry.errorDetails - 1);
        entry.lastSubmitted = time;
        ASSERT_TRUE(theFailedStoresDatabase.AddRecord(&entry));
    }
    std::set<std::string> QueuedUids()
    {
        std::set<std::string> uids;
        std::vector<tagKRMToStoreRecordSnapshotEntry> snapshot;
        theToStoreDatabase.GetSnapshot(snapshot);
        for (const auto& entry : snapshot)
            uids.insert(KRMFieldText(entry.entry.sopInstanceUid).GetString());
        return uids;
    }

    qm::test::TempFolder logs{"qm-forward-logs"};
};

TEST_F(ForwardingTest, ResubmissionFollowsKindAttemptsAndDelay)
{
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    AddFailed("1.1", CKRMDatabaseFailedStores::UnableToConnect, "could not connect", 3, 0);
    AddFailed("1.2", CKRMDatabaseFailedStores::UnableToConnect, "could not connect", 1, now - 10);
    AddFailed("1.3", CKRMDatabaseFailedStores::UnableToConnect, "could not connect", 1, 0);
    AddFailed("1.4", CKRMDatabaseFailedStores::GeneralFailure, "connection was PREMATURELY closed", 0, 0);
    AddFailed("1.5", CKRMDatabaseFailedStores::GeneralFailure, "refused", 0, 0);
    AddFailed("1.6", CKRMDatabaseFailedStores::StorageCommitmentError, "not committed", 0, 0);
    AddFailed("1.7", CKRMDatabaseFailedStores::GeneralFailure, "the image UID is no longer in the database!!", 0, 0);
    theConfiguration.m_resubmitAttempts = 3;
    theConfiguration.m_resubmitDelay = 60;
    ResubmitFailedForwards();
    EXPECT_EQ(QueuedUids(), (std::set<std::string>{"1.3", "1.4", "1.7"}));
    EXPECT_EQ(theFailedStoresDatabase.GetRecordCount(), 4);

    theConfiguration.m_resubmitAttempts = 0;
    theConfiguration.m_resubmitDelay = 0;
    ResubmitFailedForwards();
    EXPECT_EQ(QueuedUids(), (std::set<std::string>{"1.1", "1.2", "1.3", "1.4", "1.7"}));
    EXPECT_EQ(theFailedStoresDatabase.GetRecordCount(), 2);
    // The attempts travel with the image.
    _KRMToStoreRecord record;
    ASSERT_NE(theToStoreDatabase.FindRecord("1.1", "A", &record), -1);
    EXPECT_EQ(record.entry.submissionAttempts, 3);
}

TEST_F(ForwardingTest, AnEmptyQueueRunsNothingAndRecordsNothing)
{
    const ForwardingResult result = ForwardPendingImages(3, nullptr);
    EXPECT_FALSE(result.ran);
    EXPECT_EQ(AuditText().find("forwarded"), std::string::npos);
}

TEST_F(ForwardingTest, StoppingTheIdleWorkerEndsItWithinASecond)
{
    CTHREAD_StoreImages worker;
    ASSERT_TRUE(worker.Start(3));
    EXPECT_FALSE(worker.Start(3));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetForwardingStatus() != "Forwarding: Idle" && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_STREQ(GetForwardingStatus().GetString(), "Forwarding: Idle");
    EXPECT_FALSE(worker.IsStoring());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(worker.RequestStop(2000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1100));
    EXPECT_STREQ(GetForwardingStatus().GetString(), "Forwarding: Stopped");
    EXPECT_FALSE(worker.IsRunning());
    // The object may run again.
    ASSERT_TRUE(worker.Start(3));
    EXPECT_TRUE(worker.RequestStop(2000));
}

TEST_F(ForwardingTest, TheWorkerForwardsTwentyImagesToAOneAcceptingAndOneRefusingServer)
{
    qm::test::TempFolder received{"qm-forward-in"};
    int portA = 0;
    int portB = 0;
    auto peerA = client_test::StartListener(
        [&](int p) { return std::vector<std::string>{"storescp", "-od", received.path().string(), std::to_string(p)}; },
        portA);
    auto peerB =
        client_test::StartListener([&](int p) { return std::vector<std::string>{"storescp", "--refuse", std::to_string(p)}; },
                                   portB);
    ASSERT_TRUE(peerA && peerB);
    AddServer("A", portA);
    AddServer("B", portB);
    std::set<std::string> uids;
    for (int i = 1; i <= 20; ++i) {
        const std::string uid = "1.2.826.0.1.3680043.9.7.20." + std::to_string(i);
        auto dataset = MakeDataset(uid);
        SetDicomString(dataset, 0x00280010, "2", TRUE);
        ASSERT_TRUE(theImageDatabase.AddImage(dataset));
        uids.insert(uid);
    }
    for (const std::string& uid : uids) {
        ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(uid.c_str(), "A", nullptr, 0));
        ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(uid.c_str(), "B", nullptr, 0));
    }
    CTHREAD_StoreImages worker;
    ASSERT_TRUE(worker.Start(3));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while ((theToStoreDatabase.GetRecordCount() > 0 || AuditText().find("files attempted") == std::string::npos) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(worker.RequestStop(5000));
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    EXPECT_NE(AuditText().find("40 files attempted to be forwarded - 20 succeeded - 20 failed"), std::string::npos)
        << AuditText();

    std::set<std::string> arrived;
    for (const auto& entry : fs::directory_iterator(received.path())) {
        const auto dumped = qm::test::RunCommand({"dcmdump", "+P", "0008,0018", "+P", "0010,0010", entry.path().string()});
        EXPECT_NE(dumped.output.find("[Doe^Jane]"), std::string::npos) << dumped.output;
        const size_t open = dumped.output.find('[');
        arrived.insert(dumped.output.substr(open + 1, dumped.output.find(']', open) - open - 1));
    }
    EXPECT_EQ(arrived, uids);
    ASSERT_EQ(theFailedStoresDatabase.GetRecordCount(), 20);
    for (const std::string& uid : uids) {
        _KRMFailedStoreRecord record;
        ASSERT_NE(theFailedStoresDatabase.FindRecord(uid.c_str(), "B", &record), -1) << uid;
        EXPECT_EQ(record.entry.resultCode, CKRMDatabaseFailedStores::GeneralFailure);
        const std::string message = KRMFieldText(record.entry.errorDetails).GetString();
        EXPECT_NE(message.find("could not be sent to server 'B'"), std::string::npos) << message;
        EXPECT_NE(message.find("reject"), std::string::npos) << message;
    }
}

TEST_F(ForwardingTest, RecordsQueuedWhileIdleStartAPassAfterTheQuietReadings)
{
    qm::test::TempFolder received{"qm-forward-idle"};
    int port = 0;
    auto peer = client_test::StartListener(
        [&](int p) { return std::vector<std::string>{"storescp", "-od", received.path().string(), std::to_string(p)}; },
        port);
    ASSERT_TRUE(peer);
    AddServer("A", port);
    ASSERT_TRUE(theImageDatabase.AddImage(MakeDataset("1.2.826.0.1.3680043.9.7.30.1")));
    CTHREAD_StoreImages worker;
    ASSERT_TRUE(worker.Start(3));
    const auto idle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetForwardingStatus() != "Forwarding: Idle" && std::chrono::steady_clock::now() < idle)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Queued at once after the worker went idle, within the same second of
    // the file's time.
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("1.2.826.0.1.3680043.9.7.30.1", "A", nullptr, 0));
    const auto queued = std::chrono::steady_clock::now();
    while (theToStoreDatabase.GetRecordCount() > 0 && std::chrono::steady_clock::now() < queued + std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto waited = std::chrono::steady_clock::now() - queued;
    EXPECT_TRUE(worker.RequestStop(5000));
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    EXPECT_GE(waited, std::chrono::seconds(5)) << "a pass waits for six quiet readings";
    EXPECT_LT(waited, std::chrono::seconds(12));
    EXPECT_EQ(std::distance(fs::directory_iterator(received.path()), fs::directory_iterator()), 1);
}

TEST_F(ForwardingTest, AHungServerFailsItsGroupAsUnreachableAndTheResubmissionArrivesLater)
{
    qm::test::TempFolder received{"qm-forward-hung"};
    int port = 0;
    auto peer = client_test::StartListener(
        [&](int p) { return std::vector<std::string>{"storescp", "-od", received.path().string(), std::to_string(p)}; },
        port);
    ASSERT_TRUE(peer);
    AddServer("A", port);
    std::vector<std::string> uids;
    for (int i = 1; i <= 3; ++i) {
        uids.push_back("1.2.826.0.1.3680043.9.7.50." + std::to_string(i));
        ASSERT_TRUE(theImageDatabase.AddImage(MakeDataset(uids.back())));
        ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(uids.back().c_str(), "A", nullptr, 0));
    }
    const ServiceTimeLimits saved = GetServiceTimeLimits();
    ServiceTimeLimits shortened = saved;
    shortened.connectMs = 2000;
    shortened.acseMs = 2000;
    shortened.dimseMs = 2000;
    SetServiceTimeLimits(shortened);
    ASSERT_EQ(::kill(peer->Pid(), SIGSTOP), 0);
    const auto start = std::chrono::steady_clock::now();
    const ForwardingResult hung = ForwardPendingImages(3, nullptr);
    const auto took = std::chrono::steady_clock::now() - start;
    ::kill(peer->Pid(), SIGCONT);
    SetServiceTimeLimits(saved);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(hung.failed, 3u);
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    for (const std::string& uid : uids) {
        _KRMFailedStoreRecord record;
        ASSERT_NE(theFailedStoresDatabase.FindRecord(uid.c_str(), "A", &record), -1) << uid;
        EXPECT_EQ(record.entry.resultCode, CKRMDatabaseFailedStores::UnableToConnect);
        EXPECT_EQ(record.entry.toStore.submissionAttempts, 1);
    }

    // After the delay the failures go back with their attempts and arrive.
    theConfiguration.m_resubmitFailedStores = 1;
    theConfiguration.m_resubmitDelay = 2;
    ResubmitFailedForwards();
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0) << "resubmitted before the delay";
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    ResubmitFailedForwards();
    ASSERT_EQ(theToStoreDatabase.GetRecordCount(), 3);
    _KRMToStoreRecord queued;
    ASSERT_NE(theToStoreDatabase.FindRecord(uids[0].c_str(), "A", &queued), -1);
    EXPECT_EQ(queued.entry.submissionAttempts, 1);
    const ForwardingResult later = ForwardPendingImages(3, nullptr);
    EXPECT_EQ(later.succeeded, 3u);
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    EXPECT_EQ(theFailedStoresDatabase.GetRecordCount(), 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(received.path()), fs::directory_iterator()), 3);
}

}  // namespace
