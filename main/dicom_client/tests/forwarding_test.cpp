// The forwarding worker and its rules: the waiting rule on a controlled
// clock, resubmission of failed forwards, stopping while idle, and the real
// worker over a scratch database forwarding to storescp and to a storescp
// that refuses every association.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <thread>

#include "client_database_fixture.h"
#include "databases/audit_trail_interface.h"
#include "dicom_client/forwarding.h"
#include "dicom_client/server_list.h"
#include "dicom_client/service_run.h"
#include "Ko/DicomFile.h"
#include "peer_support.h"
#include "dicom_adapters/dicom_communication_log.h"
#include "dicom_adapters/dicom_logging.h"
#include "dicom_adapters/image_compression.h"
#include "utility/last_error.h"

namespace {

namespace fs = std::filesystem;
using client_test::MakeDataset;

// WaitForQueueChange is driven through the three hooks of QueueWatch, so no real time passes: each
// call of sleepUntilStop counts as one poll, and the other two hooks look up what that poll should
// see. The number of polls taken is checked along with the answer, which pins down exactly when a
// change counts as settled.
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
    // In the second case poll 1 reads 6 against the starting time 5, and polls 2 to 7 are the six
    // quiet readings. In the third the last change is seen at poll 5, so the answer comes at poll
    // 11. In the fourth polls 2 to 5 are paused, poll 6 sees the 9, and six more readings give 12.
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
            // The stop is reported from the chosen poll onwards; 0 stands for a run that is never
            // stopped.
            return c.stopAt != 0 && poll >= c.stopAt;
        };
        // The index is held at the last entry, so {5, 6} reads 6 at poll 1 and at each later poll.
        watch.readTime = [&] { return c.times[std::min<size_t>(static_cast<size_t>(poll), c.times.size() - 1)]; };
        // Polls count from 1 and the flags from 0, so poll 1 uses the first flag. Polls beyond the
        // list are not paused.
        watch.paused = [&] { return poll - 1 < static_cast<int>(c.paused.size()) && c.paused[poll - 1]; };
        // The 5 is the time the queue file is taken to have before the first poll; a reading that
        // differs from it is the first change.
        EXPECT_EQ(WaitForQueueChange(watch, 5), c.result) << c.name;
        EXPECT_EQ(poll, c.polls) << c.name;
    }
}

// Forwarding works on global objects: the configuration, the server list, the audit trail and the
// two queues. The fixture gives each test a scratch database and an audit folder of its own, and
// puts the settings it lists back afterwards, so that one test's resubmission rules or servers do
// not reach the next.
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
    // The audit trail is stopped while its folder still exists, as the logs member is destroyed
    // only after TearDown. The base class comes last, mirroring SetUp.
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
    // The files are joined in whatever order the folder lists them, so callers may search for a
    // phrase but not rely on the order of entries. It may be called while a worker is running,
    // which the twenty-image test does to wait for the summary.
    std::string AuditText() const
    {
        std::string all;
        for (const auto& entry : fs::directory_iterator(logs.path())) {
            std::ifstream in(entry.path(), std::ios::binary);
            all += std::string(std::istreambuf_iterator<char>(in), {});
        }
        return all;
    }
    // The name has to equal the nickname used when queueing, since that is how a queue record
    // refers to its server.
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
        // The zeroed entry keeps the texts terminated: strncpy copies at most one byte less than
        // each field holds, so the last byte stays 0 even for a text that is too long.
        std::memset(&entry, 0, sizeof entry);
        std::strncpy(entry.toStore.sopInstanceUid, uid, sizeof entry.toStore.sopInstanceUid - 1);
        std::strncpy(entry.toStore.serverNickname, "A", sizeof entry.toStore.serverNickname - 1);
        entry.toStore.submissionAttempts = attempts;
        entry.resultCode = kind;
        std::strncpy(entry.errorDetails, message, sizeof entry.errorDetails - 1);
        entry.lastSubmitted = time;
        ASSERT_TRUE(theFailedStoresDatabase.AddRecord(&entry));
    }
    // A set of UIDs leaves out the server and folds duplicates together, so it shows which images
    // are queued but not how many records there are.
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

// Each of the seven records differs in the one property that decides its case. The first pass
// applies a limit of 3 attempts and a delay of 60 seconds; the second lifts both, which shows
// which records were held back by a limit and which by their kind of failure.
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
    // 1.1 has used its 3 attempts and 1.2 was submitted 10 seconds ago, so both wait. 1.3 meets
    // both limits. 1.4 and 1.7 are general failures that go back because of their messages, the
    // first matched despite its capitals, while 1.5 with "refused" stays, as does the commitment
    // failure 1.6.
    EXPECT_EQ(QueuedUids(), (std::set<std::string>{"1.3", "1.4", "1.7"}));
    EXPECT_EQ(theFailedStoresDatabase.GetRecordCount(), 4);

    // An attempt limit of 0 means no limit, so 1.1 goes back in spite of its 3 attempts, and
    // without a delay 1.2 goes too. 1.5 and 1.6 remain filed whatever the limits are.
    theConfiguration.m_resubmitAttempts = 0;
    theConfiguration.m_resubmitDelay = 0;
    ResubmitFailedForwards();
    EXPECT_EQ(QueuedUids(), (std::set<std::string>{"1.1", "1.2", "1.3", "1.4", "1.7"}));
    // A resubmitted record moves from one queue to the other: seven were filed, three left in the
    // first pass and two in the second.
    EXPECT_EQ(theFailedStoresDatabase.GetRecordCount(), 2);
    // The attempts travel with the image.
    _KRMToStoreRecord record;
    ASSERT_NE(theToStoreDatabase.FindRecord("1.1", "A", &record), -1);
    EXPECT_EQ(record.entry.submissionAttempts, 3);
}

// No server is set up, as the pass should end before it needs one. The audit trail is on, so a
// summary of zero files would be found if one were written.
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
    // A second Start is refused while the worker runs, so one object never drives two threads.
    EXPECT_FALSE(worker.Start(3));
    // The worker reaches its idle state on its own thread, so the status is polled for up to 10
    // seconds. The ASSERT after the loop tells reaching idle from running out of time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (GetForwardingStatus() != "Forwarding: Idle" && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_STREQ(GetForwardingStatus().GetString(), "Forwarding: Idle");
    EXPECT_FALSE(worker.IsStoring());
    // Stopping must interrupt the idle wait, not sit through the quiet readings. The bound of 1100
    // ms allows one second and a small margin, well inside the 2000 ms that RequestStop is given.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(worker.RequestStop(2000));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1100));
    EXPECT_STREQ(GetForwardingStatus().GetString(), "Forwarding: Stopped");
    EXPECT_FALSE(worker.IsRunning());
    // The object may run again.
    ASSERT_TRUE(worker.Start(3));
    EXPECT_TRUE(worker.RequestStop(2000));
}

// One pass has to serve a server that works and one that refuses, without the failures of B
// costing A an image. Twenty images for two servers make 40 records, of which half must arrive and
// half must be filed.
TEST_F(ForwardingTest, TheWorkerForwardsTwentyImagesToAOneAcceptingAndOneRefusingServer)
{
    qm::test::TempFolder received{"qm-forward-in"};
    int portA = 0;
    int portB = 0;
    auto peerA = client_test::StartListener(
        [&](int p) { return std::vector<std::string>{"storescp", "-od", received.path().string(), std::to_string(p)}; },
        portA);
    // --refuse makes storescp turn down each association, so B can be reached over the network but
    // never accepts an image.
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
    // The records for A and B alternate in the queue, so neither server's records come in one run.
    for (const std::string& uid : uids) {
        ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(uid.c_str(), "A", nullptr, 0));
        ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(uid.c_str(), "B", nullptr, 0));
    }
    CTHREAD_StoreImages worker;
    ASSERT_TRUE(worker.Start(3));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    // Both conditions are needed: the last record can leave the queue before the summary reaches
    // the audit trail, and stopping in between could lose the text checked below.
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
        // The dump holds both the UID and the patient's name in brackets. The UID has the lower
        // tag and is printed first, so the first pair of brackets is the right one.
        const size_t open = dumped.output.find('[');
        arrived.insert(dumped.output.substr(open + 1, dumped.output.find(']', open) - open - 1));
    }
    // Comparing whole sets finds a missing image as well as one that should not be there.
    EXPECT_EQ(arrived, uids);
    ASSERT_EQ(theFailedStoresDatabase.GetRecordCount(), 20);
    for (const std::string& uid : uids) {
        _KRMFailedStoreRecord record;
        ASSERT_NE(theFailedStoresDatabase.FindRecord(uid.c_str(), "B", &record), -1) << uid;
        // A refusal is an answer from a server that was reached, so it is filed as a general
        // failure, unlike the silent server in the hung-server test, which counts as unable to
        // connect.
        EXPECT_EQ(record.entry.resultCode, CKRMDatabaseFailedStores::GeneralFailure);
        const std::string message = KRMFieldText(record.entry.errorDetails).GetString();
        EXPECT_NE(message.find("could not be sent to server 'B'"), std::string::npos) << message;
        EXPECT_NE(message.find("reject"), std::string::npos) << message;
    }
}

// The real worker is timed here from the moment of queueing to the empty queue. The rule of six
// quiet readings, tested above on a controlled clock, has to show as a delay that is neither
// skipped nor much too long.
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
    // The short sleep of 5 ms lets the record be queued almost as soon as the worker goes idle,
    // which is the case where a time kept in whole seconds might not change.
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
    // At one reading a second, a change seen within the first second and six quiet readings after
    // it come to six or seven seconds. The bounds of 5 and 12 seconds leave room on both sides for
    // timing and for the store itself.
    EXPECT_GE(waited, std::chrono::seconds(5)) << "a pass waits for six quiet readings";
    EXPECT_LT(waited, std::chrono::seconds(12));
    // The distance between the two iterators is the number of files, so the image arrived and
    // nothing else did.
    EXPECT_EQ(std::distance(fs::directory_iterator(received.path()), fs::directory_iterator()), 1);
}

// The test calls ForwardPendingImages and ResubmitFailedForwards itself and starts no worker, so
// each step happens at a known moment: a pass against a silent server, a resubmission that comes
// too early, one that is due, and a pass that succeeds.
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
    // The limits are global to the program, so the old ones are kept and put back. Two seconds for
    // each stage keeps the wait on the silent server short.
    const ServiceTimeLimits saved = GetServiceTimeLimits();
    ServiceTimeLimits shortened = saved;
    shortened.connectMs = 2000;
    shortened.acseMs = 2000;
    shortened.dimseMs = 2000;
    SetServiceTimeLimits(shortened);
    // A stopped process keeps its listening socket, so the system can still complete the TCP
    // connection while nobody answers the association request. This differs from a dead server,
    // where the connection itself is refused.
    ASSERT_EQ(::kill(peer->Pid(), SIGSTOP), 0);
    const auto start = std::chrono::steady_clock::now();
    const ForwardingResult hung = ForwardPendingImages(3, nullptr);
    const auto took = std::chrono::steady_clock::now() - start;
    ::kill(peer->Pid(), SIGCONT);
    // The server is resumed and the limits restored before the first check, since an ASSERT that
    // fails would leave the test at once.
    SetServiceTimeLimits(saved);
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(hung.failed, 3u);
    // Failing empties the queue too: the three records now exist only as failed stores, each with
    // one attempt counted.
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    for (const std::string& uid : uids) {
        _KRMFailedStoreRecord record;
        ASSERT_NE(theFailedStoresDatabase.FindRecord(uid.c_str(), "A", &record), -1) << uid;
        EXPECT_EQ(record.entry.resultCode, CKRMDatabaseFailedStores::UnableToConnect);
        EXPECT_EQ(record.entry.toStore.submissionAttempts, 1);
    }

    // After the delay the failures go back with their attempts and arrive.
    theConfiguration.m_resubmitFailedStores = 1;
    // The attempt limit is still 0, which means none, so only the delay decides when the records
    // go back.
    theConfiguration.m_resubmitDelay = 2;
    ResubmitFailedForwards();
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0) << "resubmitted before the delay";
    // Submission times are whole seconds, so the sleep goes more than a second beyond the delay of
    // 2 to keep rounding from making the records look too recent.
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    ResubmitFailedForwards();
    ASSERT_EQ(theToStoreDatabase.GetRecordCount(), 3);
    _KRMToStoreRecord queued;
    ASSERT_NE(theToStoreDatabase.FindRecord(uids[0].c_str(), "A", &queued), -1);
    // Going back to the queue keeps the count of attempts and does not raise it.
    EXPECT_EQ(queued.entry.submissionAttempts, 1);
    const ForwardingResult later = ForwardPendingImages(3, nullptr);
    EXPECT_EQ(later.succeeded, 3u);
    EXPECT_EQ(theToStoreDatabase.GetRecordCount(), 0);
    EXPECT_EQ(theFailedStoresDatabase.GetRecordCount(), 0);
    // One file for each of the three images shows that the later pass delivered them all.
    EXPECT_EQ(std::distance(fs::directory_iterator(received.path()), fs::directory_iterator()), 3);
}

// One 8 by 8 grey image in JPEG 2000 under "1.2.840.10008.1.2.4.91": coded
// reversibly by the shared library and relabelled, as a modality may send
// it, or its codestream replaced by OpenJPEG's irreversible coding.
fs::path MakeJpeg2000Image(const fs::path& folder, const std::string& uid, bool reversible)
{
    // The image is written as a text dump from which the DICOM file is made, and the same 64
    // pixels are collected as a grey PGM picture for the irreversible coder, so both kinds of
    // image start from identical values.
    std::string dump = "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n(0008,0018) UI [" + uid +
                       "]\n(0008,0060) CS [OT]\n(0010,0010) PN [Doe^Jane]\n(0010,0020) LO [P-1]\n"
                       "(0020,000d) UI [1.2.826.0.1.3680043.9.7.90]\n(0020,000e) UI [1.2.826.0.1.3680043.9.7.90.0]\n"
                       "(0028,0002) US 1\n(0028,0004) CS [MONOCHROME2]\n(0028,0010) US 8\n(0028,0011) US 8\n"
                       "(0028,0100) US 8\n(0028,0101) US 8\n(0028,0102) US 7\n(0028,0103) US 0\n(7fe0,0010) OB ";
    std::string grey = "P5\n8 8\n255\n";
    for (int i = 0; i < 64; ++i) {
        // The values differ for all 64 pixels and stay below 251, so they fit 8 bits: pixel 6 is
        // 222, and pixel 7 is 259 - 251 = 8. Such uneven content gives a lossy coder something to
        // lose.
        dump += (i ? "\\" : "") + std::to_string((i * 37) % 251);
        grey += static_cast<char>((i * 37) % 251);
    }
    dump += "\n";
    const fs::path plain = folder / (uid + ".plain.dcm");
    EXPECT_EQ(qm::test::DumpToDicom(dump, {"+te"}, plain).exitCode, 0);
    const Ko::Dicom::Dataset dataset{Ko::Path(plain.string())};
    EXPECT_TRUE(ChangeImageEncoding(dataset, "1.2.840.10008.1.2.4.90")) << OSPLastError.GetString();
    // Only the label changes here. The codestream was just coded under the lossless-only syntax
    // and is still reversible, although the new label also admits loss.
    SetDicomString(dataset, 0x00020010, "1.2.840.10008.1.2.4.91", TRUE);
    if (!reversible) {
        const fs::path pgm = folder / (uid + ".pgm"), j2k = folder / (uid + ".j2k");
        std::ofstream(pgm, std::ios::binary) << grey;
        // -I selects the irreversible transform and -r 20 asks for a compression ratio of 20. The
        // .j2k ending makes the output a bare codestream without the JP2 wrapper, which is the
        // form a pixel data fragment holds.
        const auto coded =
            qm::test::RunCommand({"opj_compress", "-i", pgm.string(), "-o", j2k.string(), "-I", "-r", "20", "-n", "2"});
        EXPECT_EQ(coded.exitCode, 0) << coded.output;
        std::ifstream in(j2k, std::ios::binary);
        const std::string codestream(std::istreambuf_iterator<char>(in), {});
        const Ko::Dicom::Element pixels = dataset.GetElement(0x7FE00010);
        // Encapsulated pixel data can hold an offset table besides the image, so the fragment to
        // replace is found by the marker FF 4F that opens a JPEG 2000 codestream. The length is
        // checked before the two bytes are read.
        for (UINT i = 0; i < pixels.GetCount(); ++i) {
            const uint8_t* data = nullptr;
            UINT length = 0;
            if (pixels.GetFragment(i, data, length) && length > 2 && data[0] == 0xFF && data[1] == 0x4F) {
                EXPECT_TRUE(pixels.SetFragment(i, codestream.data(), static_cast<UINT>(codestream.size())));
            }
        }
    }
    const fs::path file = folder / (uid + ".dcm");
    EXPECT_EQ(Ko_WriteDicomFile(dataset.Get(), Ko::Path(file.string()).Get()), S_OK);
    return file;
}

// The bytes are returned as a copy, because the fragment belongs to a dataset that ends with this
// function. The result is empty if no fragment starts with the JPEG 2000 marker.
std::vector<uint8_t> FirstCodestream(const fs::path& file)
{
    const Ko::Dicom::Dataset dataset{Ko::Path(file.string())};
    const Ko::Dicom::Element pixels = dataset.GetElement(0x7FE00010);
    for (UINT i = 0; i < pixels.GetCount(); ++i) {
        const uint8_t* data = nullptr;
        UINT length = 0;
        if (pixels.GetFragment(i, data, length) && length > 2 && data[0] == 0xFF && data[1] == 0x4F)
            return {data, data + length};
    }
    return {};
}

std::string ReadText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Forwarded to storescp, a reversibly coded JPEG 2000 image labelled as
// the syntax that admits loss goes under the lossless-only syntax with its
// codestream unchanged where the peer takes JPEG 2000, and decoded where it
// does not; a lossy one keeps its syntax. The forward log names for each
// image the syntax it arrived in, and the program's DICOM communication
// log records the send.
TEST_F(ForwardingTest, EachImageGoesInTheSyntaxItsForwardLogNamesAndALosslessJpeg2000AsLosslessOnly)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("opj_compress"), "OpenJPEG's opj_compress");
    qm::test::TempFolder images{"qm-forward-j2k"};
    const std::string reversible1 = "1.2.826.0.1.3680043.9.7.90.1", reversible2 = "1.2.826.0.1.3680043.9.7.90.2",
                      lossy = "1.2.826.0.1.3680043.9.7.90.3";
    // The map ties each UID to the file it was made from, so the arriving codestream can later be
    // compared with the one that was sent.
    const std::map<std::string, fs::path> files = {
        {reversible1, MakeJpeg2000Image(images.path(), reversible1, true)},
        {reversible2, MakeJpeg2000Image(images.path(), reversible2, true)},
        {lossy, MakeJpeg2000Image(images.path(), lossy, false)},
    };
    for (const auto& [uid, file] : files)
        ASSERT_TRUE(theImageDatabase.AddImage(Ko::Dicom::Dataset{Ko::Path(file.string())})) << uid;
    theConfiguration.m_logDicomCommunications = 1;
    // This is the program's own logs folder from the configuration; inside this test the name
    // hides the fixture's audit folder.
    const fs::path logs = theConfiguration.GetLogsFolder().GetString();
    struct Case {
        const char* option;  // storescp's choice among the offered syntaxes
        std::map<std::string, std::string> arrives;
    };
    // All three images are stored with the label ending in .91. With +xa storescp accepts each
    // syntax it supports, so the two reversible images arrive as .90 and the lossy one as .91.
    // With +x= it prefers uncompressed data, and all three arrive in explicit little endian,
    // 1.2.840.10008.1.2.1.
    const Case cases[] = {
        {"+xa", {{reversible1, "1.2.840.10008.1.2.4.90"}, {reversible2, "1.2.840.10008.1.2.4.90"},
                 {lossy, "1.2.840.10008.1.2.4.91"}}},
        {"+x=", {{reversible1, "1.2.840.10008.1.2.1"}, {reversible2, "1.2.840.10008.1.2.1"},
                 {lossy, "1.2.840.10008.1.2.1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        qm::test::TempFolder received{"qm-forward-in"};
        int port = 0;
        auto peer = client_test::StartListener(
            [&](int p) {
                return std::vector<std::string>{"storescp", c.option, "-od", received.path().string(),
                                                std::to_string(p)};
            },
            port);
        ASSERT_TRUE(peer);
        // Each case starts a new server on a new port, so the old entry for "A" has to go before
        // the nickname is used again.
        theDicomServers().Clear();
        AddServer("A", port);
        CKoDicomLogging& communication = theDicomCommunicationLog();
        communication.OpenFile(logs.c_str(), "HOST_DICOM.LOG");
        for (const auto& [uid, file] : files)
            ASSERT_TRUE(theToStoreDatabase.QueueImageBySopUid(uid.c_str(), "A", nullptr, 0));
        ForwardPendingImages(3, nullptr);
        // The log is closed before its file is read and removed below.
        communication.Close();

        std::map<std::string, std::string> arrived;
        for (const auto& entry : fs::directory_iterator(received.path())) {
            const Ko::Dicom::Dataset got{Ko::Path(entry.path().string())};
            const std::string uid = GetDicomString(got, 0x00080018).GetString();
            arrived[uid] = GetDicomString(got, 0x00020010).GetString();
            // An uncompressed image has no codestream to compare. For the others equal bytes prove
            // that the change from .91 to .90 touched only the label and coded nothing again.
            if (arrived[uid] != "1.2.840.10008.1.2.1") {
                EXPECT_EQ(FirstCodestream(entry.path()), FirstCodestream(files.at(uid))) << uid;
            }
        }
        // Comparing the whole maps also fails when an image is missing, not only when one came in
        // the wrong syntax.
        EXPECT_EQ(arrived, c.arrives);

        // The forward log: each image's syntax after its own lines.
        std::map<std::string, std::string> logged;
        std::string forwardLog, dicomLog;
        for (const auto& entry : fs::directory_iterator(logs)) {
            const std::string name = entry.path().filename().string();
            // The forward log is recognised by the start of its name, which includes the nickname
            // "A"; the rest may vary, and several such files would be joined.
            if (name.rfind("DICOMSERVERImageForwardLOG_A_", 0) == 0)
                forwardLog += ReadText(entry.path());
            else if (name == "HOST_DICOM.LOG")
                dicomLog = ReadText(entry.path());
            // Removing the files lets the second case read only its own entries. Lines left from
            // the first would give each UID two syntaxes.
            fs::remove(entry.path());
        }
        std::istringstream lines(forwardLog);
        std::string line, current;
        const std::string uidMark = "SOPInstanceUID = ", syntaxMark = "Transfer Syntax after compression handling: ";
        // The UID and the syntax stand on different lines, so the last UID seen is remembered and
        // given to the next syntax line. This relies on the log finishing one image's lines before
        // the next image's begin.
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (const size_t at = line.find(uidMark); at != std::string::npos)
                current = line.substr(at + uidMark.size());
            else if (const size_t at = line.find(syntaxMark); at != std::string::npos) {
                // The insertion fails if the UID already has a syntax, so a log that names two for
                // one image is caught here and not silently overwritten.
                EXPECT_TRUE(logged.emplace(current, line.substr(at + syntaxMark.size())).second) << current;
            }
        }
        // The log is held to the same map as the files received, so what it names must be the
        // syntax in which the image really arrived.
        EXPECT_EQ(logged, c.arrives) << forwardLog;
        for (const auto& [uid, file] : files)
            EXPECT_NE(dicomLog.find(uid), std::string::npos) << uid << "\n" << dicomLog;
        EXPECT_NE(dicomLog.find("Store Image"), std::string::npos) << dicomLog;
    }
}

}  // namespace
