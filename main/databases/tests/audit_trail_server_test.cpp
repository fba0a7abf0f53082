// The audit trail's server mode against a listener written in Python from
// the packet layout (tests/data/audit_listener.py) on 127.0.0.1 at a port
// of the system's choosing: what arrives, what waits while the server is
// down, a server that goes away mid-stream, and a connect that never
// completes.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "configuration/program_configuration.h"
#include "database_test_support.h"
#include "databases/audit_trail_interface.h"
#include "databases/audit_trail_packet.h"
#include "databases/audit_trail_send_queue.h"
#include "databases/audit_trail_server_client.h"
#include "dicom_adapters/dicom_values.h"
#include "dicom_adapters/image_wrapper_list.h"
#include "platform/ole_date_time.h"
#include "platform/ui/message_box.h"
#include "platform/ui/ui_application.h"
#include "testsupport/event_loop.h"
#include "testsupport/key_events.h"
#include "testsupport/peer.h"
#include "testsupport/peer_process.h"
#include "utility/folders_names.h"

namespace {

// One packet as the listener decoded it.
struct Received {
    int connection = 0;
    std::string json;
    // The quoted form is tried first. The second pattern would also match a string, but would
    // return it with its quotes and cut it at a comma. It serves numbers and true or false. A
    // missing key gives a text that names it, so the failed comparison says what was absent.
    std::string Field(const std::string& key) const
    {
        const std::regex string("\"" + key + "\": \"([^\"]*)\"");
        const std::regex other("\"" + key + "\": ([^,}]*)");
        std::smatch match;
        if (std::regex_search(json, match, string) || std::regex_search(json, match, other))
            return match[1].str();
        return "<missing " + key + ">";
    }
};

// What a status entry shows as its title.
std::string Title(COCTRLPGraphicButtonListCtrl& list, UINT id)
{
    // GetIdAt and entries share one index, so the position found by id also picks the caption.
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetIdAt(i) == id)
            return list.entries[static_cast<size_t>(i)]->caption.GetString();
    return "<no entry>";
}

// Runs the Python listener as a child process and turns its printed lines into packets. The port
// stays 0 if the child does not report one, which is why tests check Port before relying on it.
class Listener {
public:
    // The argument is split at its first space: "read 2" becomes the two arguments read and 2,
    // while "never" is passed with an empty second one.
    explicit Listener(const std::string& arguments)
        : m_peer({"python3", std::string(QM_TEST_DATA_DIR) + "/audit_listener.py", arguments.substr(0, arguments.find(' ')),
                  arguments.find(' ') == std::string::npos ? std::string() : arguments.substr(arguments.find(' ') + 1)})
    {
        // Waiting for the port line also ensures that the listener has got that far before a test
        // tries to connect.
        if (const auto port = m_peer.Expect("PORT (\\d+)"))
            m_port = std::stoi(*port);
    }
    int Port() const { return m_port; }
    // Parses the whole output afresh on every call, so it can be polled and returns the earlier
    // packets again along with new ones.
    std::vector<Received> Packets()
    {
        std::vector<Received> packets;
        // A named copy is needed: the regex iterator keeps positions into this string, and a
        // pointer to the pattern below, for the whole loop.
        const std::string output = m_peer.Output();
        const std::regex line("PACKET (\\d+) (\\{[^\\n]*\\})");
        for (auto it = std::sregex_iterator(output.begin(), output.end(), line); it != std::sregex_iterator(); ++it)
            packets.push_back({std::stoi((*it)[1].str()), (*it)[2].str()});
        return packets;
    }
    std::string Output() { return m_peer.Output(); }

private:
    qm::test::PeerProcess m_peer;
    int m_port = 0;
};

// These tests use the process-wide theAuditTrail and its queue, configured for server mode with
// the window shown. Connecting and sending move forward only while events are processed, so tests
// wait through RunUntil and do not sleep. Message boxes are collected in boxes, which is how a
// failed or lost connection becomes visible to a test.
class AuditTrailServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(qm::test::HavePython(), "python3");
        qm::platform::ui::EnsureApplication();
        theConfiguration.m_enableAuditTrails = 1;
        theConfiguration.m_auditTrailMode = 0;
        // The spaces around the address are deliberate: they must be trimmed before connecting,
        // and the messages show the address without them.
        theConfiguration.m_auditTrailAddress = " 127.0.0.1 ";
        theConfiguration.m_auditTrailStationId = "Room 4";
        theConfiguration.m_showAuditTrailWindow = 1;
        theAuditTrailSendQueue.SetCachePath(cache.c_str());
        theAuditTrailSendQueue.Clear();
        qm::platform::ui::SetMessageBoxHook([this](const qm::platform::ui::MessageBoxRequest& request) {
            boxes.push_back(request.caption + ": " + request.text);
            return IDOK;
        });
    }
    void TearDown() override
    {
        // Stop comes first, so no connection is left to take packets from the queue while it is
        // cleared, or to raise a box after the hook is gone.
        theAuditTrail.Stop();
        theAuditTrailSendQueue.Clear();
        theConfiguration.m_enableAuditTrails = 0;
        theConfiguration.m_showAuditTrailWindow = 0;
        theConfiguration.m_auditTrailAddress.Empty();
        theConfiguration.m_auditTrailStationId.Empty();
        // The hook holds a pointer to this fixture and must not outlive it.
        qm::platform::ui::SetMessageBoxHook(nullptr);
    }
    void UsePort(int port) { theConfiguration.m_auditTrailPort = port; }
    // RunUntil gives false when the time runs out, so callers have to assert the result before
    // they go on.
    bool WaitConnected() { return qm::test::RunUntil([] { return theAuditTrail.IsActive() != FALSE; }, 20000); }
    // True as soon as at least count packets have arrived. Tests for duplicates must compare the
    // full list afterwards.
    bool WaitPackets(Listener& listener, size_t count)
    {
        return qm::test::RunUntil([&] { return listener.Packets().size() >= count; }, 30000);
    }
    // Like the next start of the program: the queue from the cache file.
    int Restart()
    {
        theAuditTrail.Stop();
        // This empties the queue in memory only. The cache file keeps its entries, and the next
        // line loads them as a new process would.
        theAuditTrailSendQueue.Clear();
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(theAuditTrailSendQueue.ReadCache(TRUE));
        return theAuditTrailSendQueue.GetCount();
    }
    // Ask again after a Stop and Start instead of keeping the pointer, as the window belongs to
    // the client of that time. The result is null without a client.
    CAuditTrailCommDlg* Window()
    {
        CAuditTrailServerClient* client = theAuditTrail.GetServerClient();
        return client ? client->GetWindow() : nullptr;
    }

    // Has to be declared before cache, whose initializer calls folder.File.
    qm::test::DatabaseFolder folder;
    std::string cache = folder.File("WS_AuditTrailCache.DAT");
    std::vector<std::string> boxes;
};

TEST_F(AuditTrailServer, PacketsArriveWithEveryField)
{
    Listener listener("read");
    ASSERT_GT(listener.Port(), 0) << listener.Output();
    UsePort(listener.Port());
    // Recorded before the first start: it waits for the connection.
    ASSERT_TRUE(theAuditTrail.RecordMessage(0, "User logged in"));
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_TRUE(WaitConnected());
    const std::string longName(200, 'N');
    const double birth = COleDateTime(1961, 2, 3, 0, 0, 0).m_dt;
    ASSERT_TRUE(theAuditTrail.RecordPatientEvent(19, longName.c_str(), "P-7", "A; B", "F", birth, "Print image(s)"));
    // Type 29 has no name and the text is empty: both must still go out, as the smallest packet of
    // 817 bytes.
    ASSERT_TRUE(theAuditTrail.RecordMessage(29, ""));
    ASSERT_TRUE(WaitPackets(listener, 3)) << listener.Output();
    const std::vector<Received> packets = listener.Packets();
    // WaitPackets accepts more than three, so the exact number is checked separately.
    ASSERT_EQ(packets.size(), 3u);

    EXPECT_EQ(packets[0].Field("text"), "User logged in");
    // 817 + 14 characters = 831, the length that the listener counted.
    EXPECT_EQ(packets[0].Field("length"), std::to_string(817 + std::string("User logged in").size()));
    EXPECT_EQ(packets[0].Field("type"), "0");
    EXPECT_EQ(packets[0].Field("patient_name"), "");
    // An event without a patient carries an empty name and a birth date of zero.
    EXPECT_EQ(packets[0].Field("birth"), "0.0");
    for (const Received& p : packets) {
        EXPECT_EQ(p.Field("version"), "1");
        EXPECT_EQ(p.Field("zero"), "0");
        EXPECT_EQ(p.Field("tail_zero"), "true");
        EXPECT_EQ(p.Field("audit_id"), "Room 4");
        EXPECT_EQ(p.Field("windows_user"), OSPGetUserName().GetString());
        EXPECT_EQ(p.Field("computer"), OSPGetComputerName(TRUE).GetString());
        // The packet queued before the start and the two recorded later share one connection.
        EXPECT_EQ(p.connection, 1);
    }
    // Cut from 200 characters to 127, leaving room for the terminator in the 128-byte field.
    EXPECT_EQ(packets[1].Field("patient_name"), std::string(127, 'N'));
    EXPECT_EQ(packets[1].Field("patient_id"), "P-7");
    EXPECT_EQ(packets[1].Field("other_ids"), "A; B");
    EXPECT_EQ(packets[1].Field("sex"), "F");
    EXPECT_NEAR(std::stod(packets[1].Field("birth")), birth, 1e-9);
    EXPECT_EQ(packets[1].Field("type"), "19");
    EXPECT_EQ(packets[2].Field("length"), "817");
    EXPECT_EQ(packets[2].Field("type"), "29");

    // Sent is gone: the queue and its cache are empty.
    ASSERT_TRUE(qm::test::RunUntil([] { return theAuditTrailSendQueue.GetCount() == 0; }, 5000));
    // What remains is the cache header alone: two 4-byte words and a 4-byte version.
    EXPECT_EQ(std::filesystem::file_size(cache), 12u);
    CAuditTrailCommDlg* window = Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsWindowVisible());
    COCTRLPGraphicButtonListCtrl& status = window->GetStatusList();
    EXPECT_EQ(Title(status, CAuditTrailCommDlg::kConnectionEntry), "Audit Trail Server Connected");
    EXPECT_EQ(Title(status, CAuditTrailCommDlg::kQueueEntry), "Send Queue Empty");
    // The last entry sent had type 29, so the title is the fallback name with the number in it.
    EXPECT_EQ(Title(status, CAuditTrailCommDlg::kLastEntry), GetAuditTrailEventTypeName(29).GetString());
    // Runs only when the variable names a folder for the picture. The extra event comes after the
    // packet checks, so it cannot disturb their count.
    if (const char* docs = std::getenv("QM_DATABASES_DOC_DIR")) {
        ASSERT_TRUE(theAuditTrail.RecordPatientEvent(1, "Doe^Jane", "P-1", "", "F", birth, "1.2.3.4; Viewed"));
        qm::test::RunUntil([] { return theAuditTrailSendQueue.GetCount() == 0; }, 5000);
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(window, std::string(docs) + "/audit-trail-window.png"));
    }
    EXPECT_TRUE(boxes.empty());

    // Esc only hides the window: the connection stays.
    qm::test::PressKey(window->GetWidget(), Qt::Key_Escape);
    EXPECT_TRUE(qm::test::RunUntil([window] { return !window->IsWindowVisible(); }, 5000));
    EXPECT_TRUE(theAuditTrail.IsActive());
    // Its place is kept for the next window.
    window->MoveWindow(40, 50, 500, 320);
    CRect placed;
    window->GetWindowRect(&placed);
    theAuditTrail.Stop();
    // Stop is what writes the place into the configuration, and the following Start opens the new
    // window from there.
    EXPECT_EQ(CRect(theConfiguration.m_auditTrailWindowRect), placed);
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_NE(Window(), nullptr);
    CRect reopened;
    Window()->GetWindowRect(&reopened);
    EXPECT_EQ(reopened, placed);
    // TearDown does not reset the rectangle, so without this line later tests would open their
    // windows at this place.
    theConfiguration.m_auditTrailWindowRect = RECT{};
}

TEST_F(AuditTrailServer, EventsWaitForADownServerAndAreSentOnce)
{
    // A free port with nothing listening on it, so the attempt fails quickly and does not run into
    // the timeout.
    UsePort(qm::test::FreeLoopbackPort());
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_TRUE(qm::test::RunUntil([this] { return !boxes.empty(); }, 15000));
    // Searching backwards from position 0 tests for a prefix. The comparison stops before the port
    // number, which differs from run to run.
    EXPECT_EQ(boxes[0].rfind("Unable To Connect To Audit Trail Server: The audit trail server could not be reached at "
                             "127.0.0.1 port ",
                             0),
              0u)
        << boxes[0];
    EXPECT_FALSE(theAuditTrail.IsActive());
    // After the failed connect the result is FALSE, although the event is kept. A caller learns
    // that the server does not have it yet, not that it is lost; the count of 3 below proves the
    // latter.
    for (const char* text : {"first", "second", "third"})
        EXPECT_FALSE(theAuditTrail.RecordMessage(0, text));  // queued, not sent
    EXPECT_EQ(theAuditTrailSendQueue.GetCount(), 3);
    EXPECT_EQ(Title(Window()->GetStatusList(), CAuditTrailCommDlg::kQueueEntry),
              "There Are Currently 3 Packets In Queue To Be Sent");

    // The next run loads them from the cache and sends each once.
    ASSERT_EQ(Restart(), 3);
    Listener listener("read");
    UsePort(listener.Port());
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_TRUE(WaitPackets(listener, 3)) << listener.Output();
    // Arrival at the listener and removal from the queue are separate steps, so wait for the
    // second one too before looking at the cache.
    ASSERT_TRUE(qm::test::RunUntil([] { return theAuditTrailSendQueue.GetCount() == 0; }, 5000));
    std::vector<std::string> texts;
    for (const Received& p : listener.Packets())
        texts.push_back(p.Field("text"));
    // Exact equality covers order, loss and duplicates in one comparison.
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second", "third"}));
    // A further restart finds nothing, so the packets left the cache file as well and a third run
    // would not send them again.
    EXPECT_EQ(Restart(), 0);
}

TEST_F(AuditTrailServer, AServerClosingMidStreamLosesNothing)
{
    // Packets larger than what the two systems' buffers hold, so a packet
    // the server never read cannot have left the socket whole.
    Listener listener("read 2");
    // The listener reads two packets, closes that connection and then accepts another one.
    UsePort(listener.Port());
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_TRUE(WaitConnected());
    constexpr int kPackets = 4;
    for (int i = 1; i <= kPackets; ++i) {
        std::string text = "packet " + std::to_string(i) + " ";
        // Each text is padded to 8 << 20 = 8388608 characters. The number stays at the front,
        // where the first eight characters, such as "packet 1", identify it.
        text.resize(8u << 20, 'x');
        // The result is left unchecked: what matters here is where the packets end up, not what
        // each call reports.
        theAuditTrail.RecordMessage(0, text.c_str());
    }
    // The loss is noticed only while events run, and its message box is the sign that the client
    // has dealt with it.
    ASSERT_TRUE(qm::test::RunUntil([this] { return !boxes.empty(); }, 30000)) << listener.Output();
    EXPECT_EQ(boxes, (std::vector<std::string>{
                         "Connection To Audit Trail Server Lost: The connection to the Audit Trail Server was closed "
                         "on the remote end.  Please note that audit trail recording will be disabled until until the "
                         "connection to the audit trail server can be reestablished."}));
    EXPECT_FALSE(theAuditTrail.IsActive());
    EXPECT_EQ(Title(Window()->GetStatusList(), CAuditTrailCommDlg::kLastEntry), "No Audit Entry Sent Yet");
    const int waiting = theAuditTrailSendQueue.GetCount();
    // Packets 3 and 4 at least must still be queued. A higher count would mean that a packet
    // already read is sent again, which the comparison at the end would reject.
    EXPECT_GE(waiting, kPackets - 2);
    // Reconnected, the rest goes out.
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_TRUE(qm::test::RunUntil([] { return theAuditTrailSendQueue.GetCount() == 0; }, 60000));
    // Two packets came over the first connection, and the waiting ones are added to them, since
    // Packets returns the whole history.
    ASSERT_TRUE(WaitPackets(listener, static_cast<size_t>(2 + waiting))) << listener.Output();
    std::vector<std::string> first, second;
    for (const Received& p : listener.Packets())
        (p.connection == 1 ? first : second).push_back(p.Field("text").substr(0, 8));
    EXPECT_EQ(first, (std::vector<std::string>{"packet 1", "packet 2"}));
    // Joining the two connections gives the order of arrival. Each number must appear once, so
    // nothing was lost at the break and nothing was sent twice.
    std::vector<std::string> all = first;
    all.insert(all.end(), second.begin(), second.end());
    EXPECT_EQ(all, (std::vector<std::string>{"packet 1", "packet 2", "packet 3", "packet 4"}));
}

TEST_F(AuditTrailServer, AConnectThatNeverCompletesTimesOutAfterTenSeconds)
{
    // With this argument the attempt is neither accepted nor refused, so only the client's own
    // timer can end it.
    Listener listener("never");
    ASSERT_GT(listener.Port(), 0) << listener.Output();
    UsePort(listener.Port());
    // Taken before Start, so the measured time covers the whole attempt.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_NE(Window(), nullptr);
    // Start returns TRUE while the attempt is still under way, so its result says nothing about
    // being connected.
    EXPECT_TRUE(Window()->IsConnecting());
    // A second start while connecting starts nothing new.
    ASSERT_TRUE(theAuditTrail.Start());
    ASSERT_TRUE(qm::test::RunUntil([this] { return !boxes.empty(); }, 20000));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_GE(seconds, 9.0);  // window timers may fire a few per cent early
    EXPECT_LT(seconds, 15.0);
    // One box for two calls of Start: the second call neither opened a second attempt nor
    // restarted the first.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Unable To Connect To Audit Trail Server: The connection attempt with the audit trail server "
                        "at 127.0.0.1 port " + std::to_string(listener.Port()) +
                            " timed out.  Please note that audit trail recording will be disabled until until the "
                            "connection to the audit trail server can be reestablished.");
    // After the timeout the client is idle again, neither connecting nor active, and it stays so
    // until another Start.
    EXPECT_FALSE(Window()->IsConnecting());
    EXPECT_FALSE(theAuditTrail.IsActive());
    EXPECT_EQ(Title(Window()->GetStatusList(), CAuditTrailCommDlg::kConnectionEntry),
              "Not Connected To Audit Trail Server");
}

// Dataset and image-list events, read back from the queue (no server).
TEST_F(AuditTrailServer, DatasetAndImageListEventsNameTheirImages)
{
    // No Start is called in this test, so nothing drains the queue and the packets can be examined
    // there.
    theConfiguration.m_auditTrailPort = qm::test::FreeLoopbackPort();
    CKoDicomImageWrapperList list;
    // Fills in the DICOM patient id, name, sex and birth date and the SOP instance UID, which are
    // the values the events are built from.
    auto add = [&list](const char* id, const char* name, const char* uid) {
        CKoDicomImageWrapper* wrapper = list.AddDataset(Ko::Dicom::Dataset());
        SetDicomString(*wrapper, 0x00100020, id, TRUE);
        SetDicomString(*wrapper, 0x00100010, name, TRUE);
        SetDicomString(*wrapper, 0x00100040, "M", TRUE);
        SetDicomString(*wrapper, 0x00100030, "19700102", TRUE);
        SetDicomString(*wrapper, 0x00080018, uid, TRUE);
    };
    for (const char* uid : {"1.1", "1.2", "1.3"})
        add("A", "Able^Ann", uid);
    add("B", "Baker^Bob", "2.1");
    add("B", "Baker^Bob", "2.2");
    // Empties the queue while listing it as type, patient id and text, so each call shows only the
    // events recorded since the previous one. The line is built before the next PeekFirst, because
    // head points into the buffer that call refills.
    auto texts = [] {
        std::vector<std::string> out;
        std::vector<BYTE> packet;
        while (theAuditTrailSendQueue.PeekFirst(packet)) {
            const auto* head = reinterpret_cast<const tagAuditTrailPacket*>(packet.data());
            out.push_back(std::to_string(head->eventType) + " " + head->patientId + " " +
                          AuditTrailPacketText(packet.data(), static_cast<DWORD>(packet.size())));
            theAuditTrailSendQueue.RemoveFirst();
        }
        return out;
    };
    // One event per patient and not per image: the five images give two packets. Each names the
    // UID of the patient's first image and counts that patient's images, 3 for A and 2 for B.
    theAuditTrail.RecordImageListEvent(19, &list, "Print image(s)");
    EXPECT_EQ(texts(), (std::vector<std::string>{"19 A 1.1; Print image(s): 3 image(s)",
                                                 "19 B 2.1; Print image(s): 2 image(s)"}));
    EXPECT_EQ(list.GetCount(), 5);  // the images stay the caller's
    // A null list and an empty one still record the action once, without a patient. The double
    // space in the expected text is the empty patient id.
    theAuditTrail.RecordImageListEvent(5, nullptr, "Export");
    CKoDicomImageWrapperList empty;
    theAuditTrail.RecordImageListEvent(5, &empty, "Export");
    // A null dataset is accepted and leaves just the text, with no UID and no separator before it.
    theAuditTrail.RecordDatasetEvent(1, Ko::Dicom::Dataset(nullptr), "Viewed");
    // Index 3 is the fourth image, 2.1 of patient B. With an empty text the UID stands alone,
    // without a trailing semicolon.
    theAuditTrail.RecordDatasetEvent(1, *list.GetAt(3), "");
    EXPECT_EQ(texts(), (std::vector<std::string>{"5  Export", "5  Export", "1  Viewed", "1 B 2.1"}));
    // The queue was emptied by the texts call above, so the packet peeked at below is this one.
    theAuditTrail.RecordDatasetEvent(1, *list.GetAt(0), "Viewed");
    std::vector<BYTE> packet;
    ASSERT_TRUE(theAuditTrailSendQueue.PeekFirst(packet));
    const auto* head = reinterpret_cast<const tagAuditTrailPacket*>(packet.data());
    EXPECT_STREQ(head->patientName, "Able^Ann");
    EXPECT_STREQ(head->patientSex, "M");
    // The DICOM text 19700102 has to arrive as the date number of 2 January 1970. The tolerance
    // allows for rounding in the conversion.
    EXPECT_NEAR(head->birthDate, COleDateTime(1970, 1, 2, 0, 0, 0).m_dt, 1e-9);
}

}  // namespace
