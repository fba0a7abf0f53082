// The purge's audit events at the audit trail server written in Python
// from the packet layout (main/databases/tests/data/audit_listener.py) on
// 127.0.0.1 at a port of the system's choosing: "Purge Images" (17) once per
// purge, "Image Purge" (28) per image, saying so when the image did not go;
// and the refusal while a required server is not connected.
#include <gtest/gtest.h>

#include <regex>

#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_send_queue.h"
#include "import_export/forwarded_images_purge.h"
#include "audit_listener.h"
#include "import_export_test_support.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/last_error.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

// Runs purges of forwarded images against a listener process, then checks the packets it received
// and the image files left on disk. SetUp switches forwarding, purging and audit trails on in the
// shared configuration; each test adds the port itself, because it is known only once its listener
// runs. Images go into the database and their UIDs into the purge list, whose questions are met by
// the scripted answers and recorded in boxes. The audit trail and its send queue are globals, so
// TearDown stops the one and empties the other before the base fixture cleans up.
class PurgeAuditTest : public ImportExportTest {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(HavePeer("/usr/bin/python3"), "python3");
        qm::platform::ui::EnsureApplication();
        ImportExportTest::SetUp();
        theConfiguration.m_enableImageForwarding = 1;
        theConfiguration.m_enableImagePurging = 1;
        theConfiguration.m_purgeToRecycleBin = 0;
        theConfiguration.m_enableAuditTrails = 1;
        theConfiguration.m_auditTrailMode = 0;
        theConfiguration.m_auditTrailAddress = "127.0.0.1";
        theConfiguration.m_showAuditTrailWindow = 0;
        // The queue's cache goes into this test's own data folder and is emptied, so packets left
        // from elsewhere cannot upset the exact count of four.
        theAuditTrailSendQueue.SetCachePath((data / "WS_AuditTrailCache.DAT").c_str());
        theAuditTrailSendQueue.Clear();
    }
    void TearDown() override
    {
        theAuditTrail.Stop();
        theAuditTrailSendQueue.Clear();
        ImportExportTest::TearDown();
    }
    // Looks for the image file on disk, not for the database entry.
    bool Stored(const std::string& uid) const { return fs::exists(Database() / "Images" / (uid + ".DIC")); }

    qm::import_export::ForwardedImagePurgeList list;
};

// The two purge calls account for the 17 events and the later flush for the 28 events, which gives
// the expected order 17, 17, 28, 28.
TEST_F(PurgeAuditTest, EachPurgeAndEachImageIsRecordedAlsoWhenAnImageDidNotGo)
{
    AuditListener listener("read");
    ASSERT_GT(listener.Port(), 0) << listener.Output();
    theConfiguration.m_auditTrailPort = listener.Port();
    theConfiguration.m_requireAuditTrailConnection = 1;
    ASSERT_TRUE(theAuditTrail.Start());
    // Start succeeding does not yet mean connected. With the connection required, a purge begun
    // before IsActive turns true would be refused, as the next test shows.
    ASSERT_TRUE(RunUntil([] { return theAuditTrail.IsActive() != FALSE; }, 20000)) << listener.Output();

    for (const char* uid : {"1.9.21", "1.9.22", "1.9.23"}) {
        ASSERT_TRUE(theImageDatabase.AddImage(MakeImage(uid)));
        if (std::string(uid) != "1.9.23")  // never forwarded
            list.NoteForwarded(uid);
    }
    // Collected while a patient is open; one of them goes another way
    // before the flush.
    list.SetDeferred(TRUE);
    // Both answers are for the purge a person starts (FALSE), which asks two questions.
    answers = {IDYES, IDYES};
    ASSERT_TRUE(list.PurgeForwardedImages(FALSE)) << OSPLastError.GetString();
    ASSERT_TRUE(list.PurgeForwardedImages(TRUE));
    // Takes the image away behind the list's back, so the flush still holds a UID it can no longer
    // delete.
    ASSERT_TRUE(theImageDatabase.DeleteImage("1.9.22", FALSE));
    ASSERT_TRUE(list.FlushPending(FALSE));
    EXPECT_FALSE(Stored("1.9.21"));
    EXPECT_TRUE(Stored("1.9.23"));

    // Packets arrive from another process some time after the flush, so the test polls for four
    // and then checks that there are no more than four.
    ASSERT_TRUE(RunUntil([&] { return listener.Packets().size() >= 4; }, 30000)) << listener.Output();
    const std::vector<Packet> packets = listener.Packets();
    ASSERT_EQ(packets.size(), 4u) << listener.Output();
    EXPECT_EQ(packets[0].type, "17");
    EXPECT_EQ(packets[0].text, "Purging images");
    EXPECT_EQ(packets[1].type, "17");
    EXPECT_EQ(packets[1].text, "Auto Purging images");
    EXPECT_EQ(packets[2].type, "28");
    EXPECT_EQ(packets[2].text, "1.9.21");
    EXPECT_EQ(packets[3].type, "28");
    // rfind with position 0 is a prefix test: the reason after the colon may vary.
    EXPECT_EQ(packets[3].text.rfind("1.9.22 - not purged: ", 0), 0u) << packets[3].text;
    // The image that did not go stays pending, although FlushPending returned true.
    EXPECT_EQ(list.Pending(), std::vector<std::string>{"1.9.22"});
}

TEST_F(PurgeAuditTest, ARequiredServerThatIsNotConnectedRefusesThePurge)
{
    AuditListener listener("never");
    ASSERT_GT(listener.Port(), 0) << listener.Output();
    // The port is a real one, but this test does not start the audit trail, so there is no
    // connection when the purge asks for it.
    theConfiguration.m_auditTrailPort = listener.Port();
    theConfiguration.m_requireAuditTrailConnection = 1;
    ASSERT_TRUE(theImageDatabase.AddImage(MakeImage("1.9.24")));
    list.NoteForwarded("1.9.24");
    for (const BOOL automatic : {FALSE, TRUE}) {
        boxes.clear();
        // The third answer closes the error box that follows the two questions; the automatic pass
        // uses none of the three.
        answers = {IDYES, IDYES, IDOK};
        EXPECT_FALSE(list.PurgeForwardedImages(automatic));
        EXPECT_EQ(std::string(OSPLastError.GetString()).rfind("You are not currently connected to an audit trail server.", 0),
                  0u);
        if (automatic) {
            EXPECT_TRUE(boxes.empty());
        } else {
            ASSERT_EQ(boxes.size(), 3u);
            EXPECT_EQ(boxes[2].rfind("Audit Trail Error: You are not currently connected", 0), 0u) << boxes[2];
        }
        EXPECT_TRUE(Stored("1.9.24"));
    }
}

}  // namespace
}  // namespace qm::test
