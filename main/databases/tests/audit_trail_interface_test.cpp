// Where audited events go: nowhere while audit trails are off, into the
// local AUDITTRAIL text log, or queued as packets for the server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_packet.h"
#include "databases/audit_trail_send_queue.h"
#include "platform/ole_date_time.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"

namespace {

// Each test gets its own log folder and cache file, while the configuration and the send queue are
// shared by the whole process. SetUp therefore redirects and empties the queue, and TearDown puts
// the two saved settings back. Tests choose a destination with Use, record through trail, then
// look at both the log folder and the queue, since an event must reach one of them and leave the
// other alone.
class AuditTrailInterface : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm::platform::ui::EnsureApplication();
        saved[0] = theConfiguration.m_enableAuditTrails;
        saved[1] = theConfiguration.m_auditTrailMode;
        // Answer message boxes with IDOK at once, so that a warning cannot hold up the run waiting
        // for a user.
        qm::platform::ui::SetMessageBoxHook([](const qm::platform::ui::MessageBoxRequest&) { return IDOK; });
        theAuditTrailSendQueue.SetCachePath(folder.File("WS_AuditTrailCache.DAT").c_str());
        theAuditTrailSendQueue.Clear();
        logs = folder.File("Logs");
        std::filesystem::create_directories(logs);
        trail.SetLogFolder(logs.c_str());
    }
    void TearDown() override
    {
        // Stop the trail while its folder still exists and before the settings it ran under are
        // put back.
        trail.Stop();
        theAuditTrailSendQueue.Clear();
        theConfiguration.m_enableAuditTrails = saved[0];
        theConfiguration.m_auditTrailMode = saved[1];
        qm::platform::ui::SetMessageBoxHook(nullptr);
    }
    // With enabled at 1, mode 1 selects the local log and mode 0 the server queue. With enabled at
    // 0 the mode makes no difference.
    void Use(int enabled, int mode)
    {
        theConfiguration.m_enableAuditTrails = enabled;
        theConfiguration.m_auditTrailMode = mode;
    }
    std::vector<std::string> LogFiles() const
    {
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(logs))
            files.push_back(entry.path().filename().string());
        return files;
    }
    // Files are joined in directory order, which is unspecified, so a check on the order of two
    // texts means something only while there is a single log file.
    std::string LogText() const
    {
        std::string all;
        for (const auto& entry : std::filesystem::directory_iterator(logs)) {
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            all += text.str();
        }
        return all;
    }

    qm::test::DatabaseFolder folder;
    std::string logs;
    CAuditTrailInterface trail;
    // Index 0 holds m_enableAuditTrails and index 1 m_auditTrailMode, as SetUp found them.
    int saved[2] = {};
};

TEST_F(AuditTrailInterface, OffRecordsNothingAnywhere)
{
    Use(0, 1);
    // Starting while audit trails are off counts as success, although nothing becomes active and
    // later events are turned away with FALSE.
    EXPECT_TRUE(trail.Start());
    EXPECT_FALSE(trail.IsActive());
    EXPECT_FALSE(trail.RecordMessage(1, "User tech logged in"));
    Use(0, 0);
    EXPECT_FALSE(trail.RecordMessage(1, "User tech logged in"));
    EXPECT_TRUE(LogFiles().empty());
    EXPECT_EQ(theAuditTrailSendQueue.GetCount(), 0);
}

TEST_F(AuditTrailInterface, TheLocalLogGetsTheTypeThePatientAndTheText)
{
    Use(1, 1);
    // No Start: the first event opens the log itself.
    const double birth = COleDateTime(1954, 10, 3, 0, 0, 0).m_dt;
    // The line break in the text must give two log lines. The empty fourth argument must leave no
    // gap in the patient line: the sex follows directly after the masked identifier.
    ASSERT_TRUE(trail.RecordPatientEvent(12, "Doe^Jane", "123456789", "", "F", birth, "Study opened\nfrom the list"));
    EXPECT_TRUE(trail.IsActive());
    ASSERT_TRUE(trail.RecordMessage(1, "User tech logged in"));

    const std::vector<std::string> files = LogFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("_AUDITTRAIL_"), std::string::npos) << files[0];
    EXPECT_EQ(files[0].substr(files[0].size() - 4), ".TXT") << files[0];

    // Flushed line by line: readable while the log is still open.
    const std::string text = LogText();
    struct Expected {
        std::string line;
        bool present;
    };
    // The mask keeps the length and the last four characters: the nine of 123456789 become five
    // stars and 6789.
    const Expected cases[] = {
        {GetAuditTrailEventTypeName(12).GetString(), true},
        {"     Patient: Doe^Jane; *****6789; F; 1954/10/03", true},
        {"Study opened", true},
        {"from the list", true},
        {GetAuditTrailEventTypeName(1).GetString(), true},
        {"User tech logged in", true},
        {"123456789", false},  // the identifier only ever masked
        {"Patient: ;", false},  // a message without a patient has no patient line
    };
    for (const Expected& c : cases)
        EXPECT_EQ(text.find(c.line) != std::string::npos, c.present) << c.line << "\n" << text;
    // Comparing positions is sound because the test has already asserted that there is one file.
    EXPECT_LT(text.find("Study opened"), text.find("User tech logged in"));
    EXPECT_EQ(theAuditTrailSendQueue.GetCount(), 0);
}

TEST_F(AuditTrailInterface, ServerModeQueuesPacketsThatOutliveARestart)
{
    Use(1, 0);
    // No Start has run, yet TRUE comes back: in server mode an event counts as recorded once it is
    // queued.
    ASSERT_TRUE(trail.RecordPatientEvent(12, "Doe^Jane", "P-1", "A; B", "F", 20000.0, "Study opened"));
    ASSERT_TRUE(trail.RecordMessage(1, "User tech logged in"));
    // Not connected to a server: guarded operations must not count on it.
    EXPECT_FALSE(trail.IsActive());
    EXPECT_TRUE(LogFiles().empty());
    ASSERT_EQ(theAuditTrailSendQueue.GetCount(), 2);

    std::vector<BYTE> first;
    ASSERT_TRUE(theAuditTrailSendQueue.PeekFirst(first));
    const char* text = AuditTrailPacketText(first.data(), static_cast<DWORD>(first.size()));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Study opened");
    // This views the bytes of first in place, so first must not change while packet is in use.
    const auto* packet = reinterpret_cast<const tagAuditTrailPacket*>(first.data());
    EXPECT_STREQ(packet->patientName, "Doe^Jane");
    EXPECT_EQ(packet->eventType, 12u);

    // The cache holds both, and a new start reads them back without doubling.
    CAuditTrailSendQueue reread;
    reread.SetCachePath(folder.File("WS_AuditTrailCache.DAT").c_str());
    ASSERT_TRUE(reread.ReadCache(TRUE));
    EXPECT_EQ(reread.GetCount(), 2);
    // Start finds the same two packets in memory and in the cache file. Adding the file's entries
    // to those in memory would give 4.
    ASSERT_TRUE(trail.Start());
    EXPECT_EQ(theAuditTrailSendQueue.GetCount(), 2);
}

// No Stop or Start comes between the two modes, so the setting has to take effect with the next
// event. What was queued earlier stays queued and is not copied into the log.
TEST_F(AuditTrailInterface, SwitchingModesMovesTheEventsAlong)
{
    Use(1, 0);
    ASSERT_TRUE(trail.RecordMessage(1, "to the server"));
    Use(1, 1);
    ASSERT_TRUE(trail.RecordMessage(1, "to the log"));
    EXPECT_EQ(theAuditTrailSendQueue.GetCount(), 1);
    EXPECT_NE(LogText().find("to the log"), std::string::npos);
    EXPECT_EQ(LogText().find("to the server"), std::string::npos);
}

}  // namespace
