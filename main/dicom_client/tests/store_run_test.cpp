// The store run over a scratch database: records settled as soon as their
// outcome is known, a reused slot left alone, an unreachable group failed
// with one more attempt each, and routing refusals filed once.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>

#include "client_database_fixture.h"
#include "dicom_client/server_list.h"
#include "dicom_client/store_run.h"
#include "peer_support.h"

namespace {

namespace fs = std::filesystem;
using client_test::MakeDataset;

// The run with a hook on every row status it shows.
class WatchedRun : public CStoreRun {
public:
    // Called in the middle of the run, so a test can look at the queue or change it at the exact
    // moment a status is shown.
    std::function<void(LONG, const std::string&)> onStatus;

protected:
    // The hook is optional, and calling an empty std::function throws, hence the check; the tests
    // for unreachable and refused records set none.
    void ShowRowStatus(LONG record, const char* text) override
    {
        if (onStatus)
            onStatus(record, text);
    }
};

class StoreRunTest : public client_test::ClientDatabaseTest {
protected:
    // The folder is created before the listener starts, because storescp gets it as its output
    // directory.
    void SetUp() override
    {
        ClientDatabaseTest::SetUp();
        fs::create_directories(received.path());
        peer = client_test::StartListener(
            [&](int p) { return std::vector<std::string>{"storescp", "-od", received.path().string(), std::to_string(p)}; },
            port);
        ASSERT_TRUE(peer);
    }
    // The server list is shared by the tests and outlives the fixture, so it is emptied here;
    // names such as "A" are used again with another port.
    void TearDown() override
    {
        theDicomServers().Clear();
        ClientDatabaseTest::TearDown();
    }
    // The routing text becomes a rule on Modality (0008,0060). With "CR", an image of modality DX
    // is refused; with a null pointer the server gets no rule.
    void AddServer(const char* name, int serverPort, const char* routing = nullptr)
    {
        CKoDicomServerEntry server = client_test::ServerAt(serverPort);
        server.m_name = name;
        server.m_serverType = CKoDicomServerEntry::DataStorage;
        if (routing)
            server.AddRoutingRule(0x00080060, routing);
        ASSERT_TRUE(theDicomServers().Add(server, FALSE, FALSE));
    }
    std::string AddImage(int number, const char* modality = "OT")
    {
        const std::string uid = "1.2.826.0.1.3680043.9.7.40." + std::to_string(number);
        EXPECT_TRUE(theImageDatabase.AddImage(MakeDataset(uid, modality)));
        return uid;
    }
    // FindRecord gives -1 when no record matches both the image and the server. The null last
    // argument means that the caller does not want the record itself.
    bool Queued(const std::string& uid, const char* server)
    {
        return theToStoreDatabase.FindRecord(uid.c_str(), server, nullptr) != -1;
    }

    qm::test::TempFolder received{"qm-run-in"};
    int port = 0;
    std::unique_ptr<qm::test::PeerProcess> peer;
};

TEST_F(StoreRunTest, EachGroupIsSettledBeforeTheNextStarts)
{
    AddServer("A", port);
    AddServer("B", port);
    const std::string a1 = AddImage(1), a2 = AddImage(2), b1 = AddImage(3);
    // The queue order is A, B, A. If the run simply followed it, a2 would still be queued when B's
    // image starts, so the order is what gives the test its force.
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(a1.c_str(), "A", nullptr, 0));
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(b1.c_str(), "B", nullptr, 0));
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(a2.c_str(), "A", nullptr, 0));
    WatchedRun run;
    // Without this flag the test would also pass if the condition in the hook never became true.
    bool checked = false;
    run.onStatus = [&](LONG, const std::string& text) {
        // B's group starts after A's: A's two records have left the queue.
        if (text == "Processing" && Queued(b1, "B") && !Queued(a1, "A")) {
            EXPECT_FALSE(Queued(a2, "A"));
            checked = true;
        }
    };
    ASSERT_TRUE(run.PrepareSnapshot());
    run.RunPasses();
    EXPECT_TRUE(checked);
    EXPECT_EQ(run.GetSucceeded(), 3u);
    EXPECT_EQ(run.GetSettled(), 3u);
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
}

TEST_F(StoreRunTest, ASlotReusedDuringTheRunKeepsItsNewRecord)
{
    AddServer("A", port);
    const std::string first = AddImage(1), later = AddImage(2);
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(first.c_str(), "A", nullptr, 0));
    WatchedRun run;
    bool reused = false;
    run.onStatus = [&](LONG record, const std::string& text) {
        // While the image goes out, another hand settles its record and the
        // freed slot takes a new image.
        if (text == "Transmitting image") {
            // The record is deleted and a new one queued from inside the status call, so the run
            // comes back to a slot number that now belongs to another image. It has to notice this
            // before it settles its own record.
            ASSERT_TRUE(theToStoreDatabase.DeleteRecord(record));
            ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(later.c_str(), "A", nullptr, 0));
            // Only an equal record number proves that the slot was reused; without that the later
            // checks would say nothing about the case.
            reused = theToStoreDatabase.FindRecord(later.c_str(), "A", nullptr) == record;
        }
    };
    ASSERT_TRUE(run.PrepareSnapshot());
    run.RunPasses();
    ASSERT_TRUE(reused) << "the queue did not reuse the freed slot";
    // The run keeps to its snapshot: the first image counts as sent, and the one queued meanwhile
    // is left for a later run.
    EXPECT_EQ(run.GetSucceeded(), 1u);
    EXPECT_TRUE(Queued(later, "A")) << "the new record in the reused slot was deleted";
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 1);
}

TEST_F(StoreRunTest, AnUnreachableGroupFailsWithOneMoreAttemptEach)
{
    AddServer("Gone", qm::test::FreeLoopbackPort());
    std::vector<std::string> uids;
    for (int i = 1; i <= 4; ++i) {
        uids.push_back(AddImage(i));
        // The last argument is the number of attempts already made. The failed record must
        // therefore show 2 + 1 = 3, one more for the whole run and not one for each image of the
        // group.
        ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(uids.back().c_str(), "Gone", nullptr, 2));
    }
    WatchedRun run;
    ASSERT_TRUE(run.PrepareSnapshot());
    run.RunPasses();
    EXPECT_EQ(run.GetFailed(), 4u);
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    for (const std::string& uid : uids) {
        _KRMFailedStoreRecord record;
        ASSERT_NE(theFailedStoresDatabase.FindRecord(uid.c_str(), "Gone", &record), -1);
        EXPECT_EQ(record.entry.resultCode, CKRMDatabaseFailedStores::UnableToConnect);
        EXPECT_EQ(record.entry.toStore.submissionAttempts, 3);
        // The count in the text is the size of the group, so all four records carry the same "4
        // images affected".
        EXPECT_STREQ(KRMFieldText(record.entry.errorDetails).GetString(),
                     "The image server 'Gone' could not be reached (4 images affected).");
    }
}

TEST_F(StoreRunTest, RecordsOfRefusingRulesMissingServersAndImagesAreFiledOnce)
{
    AddServer("OnlyCR", port, "CR");
    const std::string refused = AddImage(1, "DX");
    // Three records that cannot be sent, each for another reason: a DX image for a server that
    // takes only CR, a server name that is not in the list, and a UID that was never added to the
    // image database.
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(refused.c_str(), "OnlyCR", nullptr, 0));
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(AddImage(2).c_str(), "Nowhere", nullptr, 0));
    ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid("9.9.9.9", "OnlyCR", nullptr, 0));
    WatchedRun run;
    ASSERT_TRUE(run.PrepareSnapshot());
    run.RunPasses();
    EXPECT_EQ(run.GetAttempted(), 1u);
    EXPECT_EQ(run.GetFailed(), 1u);
    EXPECT_EQ(run.GetSucceeded(), 0u);
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    // All three are filed as failed stores although the run counts just one as attempted and
    // failed, so the counters and this database must not be expected to agree.
    EXPECT_EQ(theFailedStoresDatabase.GetRecordCount(), 3);
    _KRMFailedStoreRecord record;
    ASSERT_NE(theFailedStoresDatabase.FindRecord(refused.c_str(), "OnlyCR", &record), -1);
    EXPECT_EQ(record.entry.resultCode, CKRMDatabaseFailedStores::NoAcceptingServers);
    ASSERT_NE(theFailedStoresDatabase.FindRecord("9.9.9.9", "OnlyCR", &record), -1);
    EXPECT_STREQ(KRMFieldText(record.entry.errorDetails).GetString(),
                 "The image 9.9.9.9 could not be stored: image UID is no longer in the database!!");
    // The listener was up and "OnlyCR" pointed to it, so an empty folder shows that the refused
    // image was really held back.
    EXPECT_EQ(std::distance(fs::directory_iterator(received.path()), fs::directory_iterator()), 0);
}

}  // namespace
