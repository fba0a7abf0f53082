// Finding data servers: which answers are kept, the dialog's countdown and
// list (answers sent over UDP to its reply port), and the discovery run
// against the program's server list. QM_SHELL_DOC_DIR=docs writes
// docs/find-data-servers.png.
#include "shell/find_data_servers_dlg.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <string>

#include "configuration/program_configuration.h"
#include "dicom_client/data_server_discovery.h"
#include "dicom_client/server_list.h"
#include "platform/ui/ui_application.h"
#include "shell_test_support.h"

namespace {

// The record starts as zeros, so a title shorter than its field ends properly. strncpy adds no
// ending zero to one that fills the field. The address is left empty, as the reader is expected to
// supply it.
tagSocketServerPingResponse Answer(uint32_t port, const char* server, const char* client, uint32_t type = 7)
{
    tagSocketServerPingResponse record{};
    record.serverPort = port;
    record.serverType = type;
    std::strncpy(record.serverAeTitle, server, sizeof record.serverAeTitle);
    std::strncpy(record.clientAeTitle, client, sizeof record.clientAeTitle);
    return record;
}

// The result is in network byte order, the form in which a socket reports a sender.
uint32_t Address(const char* text)
{
    in_addr address{};
    inet_pton(AF_INET, text, &address);
    return address.s_addr;
}

BOOL Read(const tagSocketServerPingResponse& answer, tagSocketServerPingResponse& record)
{
    return ReadPingResponse(&answer, sizeof answer, Address("192.168.1.20"), record);
}

// A UDP port no one listens on now.
UINT FreeUdpPort()
{
    // Binding to port 0 lets the system pick a free one, and getsockname tells which. The socket
    // is closed again so that the dialog under test can bind that port itself.
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // Goes in as the size of the buffer and comes back as the length written, so it has to be set
    // before the call.
    socklen_t length = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

void SendTo(UINT port, const void* bytes, size_t size)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::sendto(s, bytes, size, 0, reinterpret_cast<sockaddr*>(&target), sizeof target);
    ::close(s);
}

// Builds the heap block ReceiveAnswer is given, a full datagram in size. The bytes behind the
// record aren't set. The callers hand the block over and don't free it themselves.
BYTE* Block(const tagSocketServerPingResponse& answer)
{
    BYTE* block = new BYTE[OSP_BROADCAST_DATAGRAM_SIZE];
    std::memcpy(block, &answer, sizeof answer);
    return block;
}

void SetDiscovery(int on)
{
    theConfiguration.Change([on](CProgramConfigurationFields& fields) { fields.m_discoveryOption = on; });
}

// The name doubles as the server's AE title, so a test can tell afterwards which of the two was
// changed.
CKoDicomServerEntry Definition(const char* name, const char* host)
{
    CKoDicomServerEntry entry;
    entry.m_name = name;
    entry.m_serverAeTitle = name;
    entry.m_host = host;
    entry.m_port = 104;
    return entry;
}

}  // namespace

TEST(PingResponse, AKeptAnswerGetsTheSendersAddressWhateverTheServerWroteThere)
{
    tagSocketServerPingResponse answer = Answer(104, "KRMSERVER", "KRMCLIENT", 5);
    // The server claims another address than the one it sent from. The claim must lose, so that
    // the list shows where the answer really came from.
    std::strcpy(answer.address, "10.9.9.9");
    tagSocketServerPingResponse record;
    ASSERT_TRUE(Read(answer, record));
    EXPECT_EQ(record.serverPort, 104u);
    EXPECT_EQ(record.serverType, 5u);
    EXPECT_STREQ(record.serverAeTitle, "KRMSERVER");
    EXPECT_STREQ(record.clientAeTitle, "KRMCLIENT");
    EXPECT_STREQ(record.address, "192.168.1.20");
}

// Tests both edges from both sides. 65536 would turn into 0 if it were cut to 16 bits, and
// 0xFFFFFFFF would be -1 as a signed number, so the check has to be made on the full unsigned
// value.
TEST(PingResponse, PortsOutsideOneTo65535AreIgnored)
{
    tagSocketServerPingResponse record;
    EXPECT_FALSE(Read(Answer(0, "S", "C"), record));
    EXPECT_FALSE(Read(Answer(65536, "S", "C"), record));
    EXPECT_FALSE(Read(Answer(0xFFFFFFFF, "S", "C"), record));
    EXPECT_TRUE(Read(Answer(1, "S", "C"), record));
    EXPECT_TRUE(Read(Answer(65535, "S", "C"), record));
}

// Sixteen letters pass and seventeen fail, for either title. An empty title, a control character,
// the delete character and bytes above 127 fail as well.
TEST(PingResponse, AeTitlesMustBeOneToSixteenPrintableCharacters)
{
    tagSocketServerPingResponse record;
    EXPECT_TRUE(Read(Answer(104, "ABCDEFGHIJKLMNOP", "ABCDEFGHIJKLMNOP"), record));
    EXPECT_FALSE(Read(Answer(104, "ABCDEFGHIJKLMNOPQ", "C"), record));
    EXPECT_FALSE(Read(Answer(104, "S", "ABCDEFGHIJKLMNOPQ"), record));
    EXPECT_FALSE(Read(Answer(104, "", "C"), record));
    EXPECT_FALSE(Read(Answer(104, "S", ""), record));
    EXPECT_FALSE(Read(Answer(104, "BAD\x01NAME", "C"), record));
    EXPECT_FALSE(Read(Answer(104, "S", "T\x7F"), record));
    EXPECT_FALSE(Read(Answer(104, "S", "\xC3\xA9t\xC3\xA9"), record));

    tagSocketServerPingResponse unterminated = Answer(104, "S", "C");
    // Fills the whole field, leaving no ending zero. The reader has to stop at the field's end and
    // refuse the title, not run on into the next field.
    std::memset(unterminated.serverAeTitle, 'A', sizeof unterminated.serverAeTitle);
    EXPECT_FALSE(Read(unterminated, record));
}

TEST(PingResponse, AShortDatagramReadsItsMissingBytesAsZero)
{
    tagSocketServerPingResponse answer = Answer(104, "SHORT", "CLIENT");
    tagSocketServerPingResponse record;
    // 88 bytes reach far enough to hold the client title, so the answer is kept although its tail
    // is missing. At 48 bytes that title reads as empty and the answer is refused, as is an empty
    // datagram.
    ASSERT_TRUE(ReadPingResponse(&answer, 88, Address("10.0.0.1"), record));
    EXPECT_STREQ(record.clientAeTitle, "CLIENT");
    EXPECT_FALSE(ReadPingResponse(&answer, 48, Address("10.0.0.1"), record));  // no client AE title
    EXPECT_FALSE(ReadPingResponse(nullptr, 0, Address("10.0.0.1"), record));
}

TEST(PingResponse, TheRequestCarriesTheReplyPortLittleEndian)
{
    BYTE request[256];
    // Filled with a value other than zero first, so that a byte MakePingRequest leaves unwritten
    // is caught by the loop below.
    std::memset(request, 0xEE, sizeof request);
    MakePingRequest(38000, request);
    // 38000 is 0x9470, so the low byte 0x70 (112) comes first and the high byte 0x94 (148) second.
    // The remaining 254 bytes are zero.
    EXPECT_EQ(request[0], 38000 & 0xFF);
    EXPECT_EQ(request[1], 38000 >> 8);
    for (int i = 2; i < 256; ++i)
        ASSERT_EQ(request[i], 0) << i;
}

// Follows the dialog from its running search to the stopped state. Stopping doesn't close it: the
// window stays for the user to look at the answers and click OK.
TEST(FindDataServersDlg, CountsDownFromTheSearchTime)
{
    CFindKRMDataServersDlg dialog;
    // Ports are set before Create, which starts the search. Free ones keep the test away from a
    // real server on the machine and from other tests.
    dialog.replyPort = FreeUdpPort();
    dialog.destinationPort = FreeUdpPort();
    ASSERT_TRUE(dialog.Create(CFindKRMDataServersDlg::IDD, nullptr));
    CString caption;
    dialog.GetWindowText(caption);
    EXPECT_EQ(caption, "Find KRM Data Servers");
    CString text;
    dialog.GetCountdownText().GetText(text);
    EXPECT_EQ(text, "Checking for another 5 seconds");
    EXPECT_TRUE(dialog.GetCountdownTimer().IsRunning());
    EXPECT_TRUE(dialog.GetSearchTimer().IsRunning());
    // The 5000 milliseconds of the search are the 5 seconds in the text above.
    EXPECT_EQ(dialog.GetSearchTimer().GetInterval(), 5000u);

    // Set by hand so that the singular can be checked without waiting for the timer.
    dialog.secondsLeft = 1;
    dialog.UpdateCountdown();
    dialog.GetCountdownText().GetText(text);
    EXPECT_EQ(text, "Checking for another 1 second");

    // Cancel ends the search and not the dialog: both timers stop and the button disappears.
    dialog.OnCancel();  // "Stop Searching"
    dialog.GetCountdownText().GetText(text);
    EXPECT_EQ(text, "Waiting for the user to click the 'OK' button");
    EXPECT_FALSE(dialog.GetCountdownTimer().IsRunning());
    EXPECT_FALSE(dialog.GetSearchTimer().IsRunning());
    EXPECT_FALSE(dialog.GetStopButton().IsWindowVisible());
    EXPECT_TRUE(dialog.IsWindowVisible() || dialog.GetSafeHwnd());

    // An answer that was already on its way when the search stopped is still taken into the
    // records.
    dialog.ReceiveAnswer(Block(Answer(104, "LATE", "CLIENT")), Address("10.1.1.1"));
    EXPECT_EQ(dialog.records.size(), 1u);
    dialog.DestroyWindow();
}

// Zero means no time limit, so the dialog goes straight to the waiting text. Other tests use this
// to feed answers by hand without a timer closing the dialog under them.
TEST(FindDataServersDlg, ASearchTimeOfZeroStartsNoTimer)
{
    CFindKRMDataServersDlg dialog;
    dialog.replyPort = FreeUdpPort();
    dialog.destinationPort = FreeUdpPort();
    dialog.searchTime = 0;
    ASSERT_TRUE(dialog.Create(CFindKRMDataServersDlg::IDD, nullptr));
    EXPECT_FALSE(dialog.GetCountdownTimer().IsRunning());
    EXPECT_FALSE(dialog.GetSearchTimer().IsRunning());
    CString text;
    dialog.GetCountdownText().GetText(text);
    EXPECT_EQ(text, "Waiting for the user to click the 'OK' button");
    dialog.DestroyWindow();
}

// The one test here that sends real datagrams to the dialog. Four are sent and three kept: the one
// with the 21-character title is dropped, while the repeated one stays, as sorting out repeats is
// left to the discovery run.
TEST(FindDataServersDlg, AnswersOverUdpFillTheListNewestFirstAndTheDialogClosesByItself)
{
    CFindKRMDataServersDlg dialog;
    dialog.replyPort = FreeUdpPort();
    dialog.destinationPort = FreeUdpPort();
    // One second is both the time the datagrams have to arrive and the time until the dialog
    // closes.
    dialog.searchTime = 1000;
    const UINT port = dialog.replyPort;
    qm::platform::ui::EnsureApplication();
    // Registered before DoModal, which doesn't return until the dialog ends. The datagrams can go
    // out only once the dialog is shown and its reply port is open.
    shell_test::WhenShown(dialog, [port] {
        const tagSocketServerPingResponse first = Answer(104, "FIRST", "WS1");
        const tagSocketServerPingResponse bad = Answer(104, "FAR-TOO-LONG-AE-TITLE", "WS1");
        const tagSocketServerPingResponse second = Answer(11112, "SECOND", "WS2", 4);
        SendTo(port, &first, sizeof first);
        SendTo(port, &bad, sizeof bad);
        SendTo(port, &first, sizeof first);
        SendTo(port, &second, 120);  // shorter than 256 bytes
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    ASSERT_EQ(dialog.records.size(), 3u);
    // The records keep the order of arrival; it is the list on the screen that puts the newest on
    // top.
    EXPECT_STREQ(dialog.records[0].serverAeTitle, "FIRST");
    EXPECT_STREQ(dialog.records[1].serverAeTitle, "FIRST");
    EXPECT_STREQ(dialog.records[2].serverAeTitle, "SECOND");
    EXPECT_EQ(dialog.records[2].serverPort, 11112u);
    EXPECT_STREQ(dialog.records[2].address, "127.0.0.1");
}

// Sends 300 answers: the first 256 stay and the last 44 are dropped, so a flood of answers can't
// make the list grow without end.
TEST(FindDataServersDlg, OneRunKeepsAtMost256Answers)
{
    CFindKRMDataServersDlg dialog;
    dialog.replyPort = FreeUdpPort();
    dialog.destinationPort = FreeUdpPort();
    dialog.searchTime = 0;
    ASSERT_TRUE(dialog.Create(CFindKRMDataServersDlg::IDD, nullptr));
    for (int i = 0; i < 300; ++i) {
        const std::string name = "SERVER" + std::to_string(i);
        dialog.ReceiveAnswer(Block(Answer(104, name.c_str(), "WS")), Address("10.0.0.1") + (i << 24));
    }
    EXPECT_EQ(dialog.records.size(), 256u);
    EXPECT_EQ(dialog.GetResultList().GetItemCount(), 256);
    // Each new answer goes in at the top, so record i ends up in row 255 - i: SERVER255 in row 0
    // and SERVER0 in row 255.
    EXPECT_EQ(dialog.GetResultList().GetItemText(0, 0), "SERVER255");
    EXPECT_EQ(dialog.GetResultList().GetItemText(0, 2), "104");
    EXPECT_EQ(dialog.GetResultList().GetItemText(255, 0), "SERVER0");
    EXPECT_EQ(dialog.GetResultList().GetItemText(255, 1), "10.0.0.1");
    dialog.DestroyWindow();
}

// Checks the four columns: server title, address, port and client title. The second answer stands
// in row 0.
TEST(FindDataServersDlg, APictureOfTwoAnswersAfterStopSearching)
{
    CFindKRMDataServersDlg dialog;
    dialog.replyPort = FreeUdpPort();
    dialog.destinationPort = FreeUdpPort();
    ASSERT_TRUE(dialog.Create(CFindKRMDataServersDlg::IDD, nullptr));
    dialog.ReceiveAnswer(Block(Answer(104, "KRM_ARCHIVE", "CHAIR_3")), Address("192.168.10.20"));
    dialog.ReceiveAnswer(Block(Answer(11112, "KRM_WORKLIST", "CHAIR_3")), Address("192.168.10.31"));
    dialog.OnStopSearching();
    EXPECT_EQ(dialog.GetResultList().GetItemText(0, 0), "KRM_WORKLIST");
    EXPECT_EQ(dialog.GetResultList().GetItemText(0, 1), "192.168.10.31");
    EXPECT_EQ(dialog.GetResultList().GetItemText(0, 2), "11112");
    EXPECT_EQ(dialog.GetResultList().GetItemText(0, 3), "CHAIR_3");
    // The picture is written only when the variable names a folder; an ordinary run leaves no
    // file.
    if (const char* docs = std::getenv("QM_SHELL_DOC_DIR")) {
        EXPECT_TRUE(qm::platform::ui::RenderWindowToPng(&dialog, std::string(docs) + "/find-data-servers.png"));
    }
    dialog.DestroyWindow();
}

class DiscoveryRun : public ::testing::Test {
protected:
    void SetUp() override { theDicomServers().Clear(); }
    void TearDown() override
    {
        SetFindDataServersRunner(nullptr);
        SetDiscovery(0);
        theDicomServers().Clear();
    }

    // The runner is called after this function has returned, so it holds its own copies of the
    // answers and the result. It does what the dialog would: fill in the records and return the
    // button's code.
    static void Answering(std::vector<tagSocketServerPingResponse> answers, INT_PTR result = IDOK)
    {
        SetFindDataServersRunner([answers, result](CFindKRMDataServersDlg& dialog) {
            dialog.records = answers;
            return result;
        });
    }

    // Fills in the address itself, since these records go straight into the dialog without passing
    // ReadPingResponse.
    static tagSocketServerPingResponse From(const char* host, const char* server, uint32_t port = 104)
    {
        tagSocketServerPingResponse record = Answer(port, server, "WS7", 3);
        std::strcpy(record.address, host);
        return record;
    }
};

// Follows one answer into the definition made from it. The server title serves as the name too,
// and the entry is marked temporary, which sets it apart from one the user entered.
TEST_F(DiscoveryRun, AnswersFromNewHostsBecomeDefinitions)
{
    SetDiscovery(1);
    Answering({From("10.0.0.5", "ARCHIVE", 4242)});
    EXPECT_EQ(RunDataServerDiscovery(), 1);
    ASSERT_EQ(theDicomServers().GetCount(), 1);
    const CKoDicomServerEntry& entry = *theDicomServers().GetAt(0);
    EXPECT_EQ(entry.m_name, "ARCHIVE");
    EXPECT_EQ(entry.m_serverAeTitle, "ARCHIVE");
    EXPECT_EQ(entry.m_host, "10.0.0.5");
    EXPECT_EQ(entry.m_port, 4242u);
    EXPECT_EQ(entry.m_clientAeTitle, "WS7");
    // Answer sets no client port, so this value is the program's own.
    EXPECT_EQ(entry.m_clientPort, 1004u);
    EXPECT_EQ(entry.m_serverType, 3u);
    EXPECT_TRUE(entry.m_enabled);
    EXPECT_TRUE(entry.m_temporary);
}

// The host decides and not the name. Of four answers, the second repeats a host, the third comes
// from a host already defined under another name, and the fourth has no host. One is added, which
// makes two with the known one.
TEST_F(DiscoveryRun, TwoAnswersFromOneHostAddOneAndAKnownHostNone)
{
    CKoDicomServerEntry known = Definition("PACS", "10.0.0.9");
    theDicomServers().Add(known, FALSE, FALSE);
    SetDiscovery(1);
    Answering({From("10.0.0.5", "ARCHIVE"), From("10.0.0.5", "ARCHIVE"), From("10.0.0.9", "OTHER"),
               From("", "NOWHERE")});
    EXPECT_EQ(RunDataServerDiscovery(), 1);
    EXPECT_EQ(theDicomServers().GetCount(), 2);
}

// Names in the list have to differ, so the new entry gets another one. The AE title stays as the
// server sent it.
TEST_F(DiscoveryRun, ANameTakenByAnotherHostIsMadeUnique)
{
    CKoDicomServerEntry known = Definition("ARCHIVE", "10.0.0.9");
    theDicomServers().Add(known, FALSE, FALSE);
    SetDiscovery(1);
    Answering({From("10.0.0.5", "ARCHIVE")});
    EXPECT_EQ(RunDataServerDiscovery(), 1);
    ASSERT_EQ(theDicomServers().GetCount(), 2);
    // Searched by host because the new name isn't known in advance.
    const CKoDicomServerEntry* added = theDicomServers().FindByHost("10.0.0.5");
    ASSERT_NE(added, nullptr);
    EXPECT_NE(added->m_name, "ARCHIVE");
    EXPECT_EQ(added->m_serverAeTitle, "ARCHIVE");
}

// Discovered entries don't pile up: each run starts by removing those of the run before. A
// cancelled dialog adds nothing, yet the removal has already happened.
TEST_F(DiscoveryRun, EveryRunRebuildsTheDiscoveredDefinitions)
{
    SetDiscovery(1);
    Answering({From("10.0.0.5", "ARCHIVE")});
    RunDataServerDiscovery();
    RunDataServerDiscovery();
    EXPECT_EQ(theDicomServers().GetCount(), 1);

    Answering({From("10.0.0.6", "OTHER")}, IDCANCEL);
    EXPECT_EQ(RunDataServerDiscovery(), 0);
    EXPECT_EQ(theDicomServers().GetCount(), 0);  // the previous ones are gone all the same
}

// Switching discovery off isn't a plain return: the dialog stays away, but the entries found
// earlier are still removed.
TEST_F(DiscoveryRun, WithAutoDiscoveryOffNoDialogShowsAndOldOnesGo)
{
    SetDiscovery(1);
    Answering({From("10.0.0.5", "ARCHIVE")});
    RunDataServerDiscovery();
    ASSERT_EQ(theDicomServers().GetCount(), 1);
    SetDiscovery(0);
    // Set by the runner, so it proves that the dialog wasn't even asked for, not merely that its
    // answers were ignored.
    bool shown = false;
    SetFindDataServersRunner([&shown](CFindKRMDataServersDlg&) {
        shown = true;
        return IDOK;
    });
    EXPECT_EQ(RunDataServerDiscovery(), 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(theDicomServers().GetCount(), 0);
}

// Takes the other way in: the server list's own discovery call, which reaches the dialog once
// InstallFindDataServers has connected the two. The records come back as DiscoveredDataServer
// values and aren't added to the list here.
TEST_F(DiscoveryRun, TheServerListsDiscoveryGetsTheDialogsAnswers)
{
    InstallFindDataServers();
    Answering({From("10.0.0.5", "ARCHIVE", 4242)});
    const std::vector<DiscoveredDataServer> found = DiscoverDataServers(nullptr);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].host, "10.0.0.5");
    EXPECT_EQ(found[0].port, 4242u);
    EXPECT_EQ(found[0].serverAeTitle, "ARCHIVE");
    EXPECT_EQ(found[0].clientAeTitle, "WS7");
    EXPECT_EQ(found[0].serverType, 3u);
    // This connection is global and TearDown doesn't undo it, so the test does so itself.
    InstallDataServerDiscovery(nullptr);
}
