// The packet socket against an outside peer (tests/data/packet_peer.py)
// that frames packets from the wire format on its own.
#include "utility_ui/packet_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "message_loop_thread.h"
#include "packet_socket_allocations.h"
#include "packet_socket_test_support.h"

namespace packet_socket_test {

constexpr UINT kPacket = 0x9A2, kClose = 0x9A3, kConnect = 0x9A4, kError = 0x9A5;

std::vector<uint8_t> Pattern(uint32_t seq, size_t size)
{
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = static_cast<uint8_t>(seq * 7 + (i % 256));
    return data;
}

// A window that takes the packets it is sent; packets carry no length, so
// each is kept as far as the test says it reaches (the length it expects).
class PacketSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Make(kPacket, kError));
        m_window.onMessage = [this](const RecordingWindow::Message& m) {
            if (m.message != kPacket)
                return;
            auto* record = reinterpret_cast<_OCPOrvaneSocket_ReceiveBufferPacket*>(m.wParam);
            m_packets.emplace_back(record->data, record->data + record->length);
            OCPFreeReceiveBufferPacket(record);
        };
    }

    // Connects to the peer playing the scenario, with the audit client's
    // messages, and waits for the connect; retarget may change the targets
    // before the connection is made.
    void Connect(const std::string& arguments, const std::function<void()>& retarget = {})
    {
        ASSERT_TRUE(m_peer.Start("packet_peer.py", arguments));
        ASSERT_TRUE(m_socket->Create());
        m_socket->SetPacketTarget(m_window, kPacket);
        m_socket->SetCloseTarget(m_window, kClose);
        m_socket->SetConnectTarget(m_window, kConnect);
        m_socket->SetErrorTarget(m_window, kError);
        m_socket->SetDeliverRecords(TRUE);
        m_socket->SetNoDelay(TRUE);
        if (retarget)
            retarget();
        if (!m_socket->Connect("127.0.0.1", static_cast<UINT>(m_peer.Port()))) {
            ASSERT_EQ(static_cast<DWORD>(CAsyncSocket::GetLastError()), WSAEWOULDBLOCK);
        }
        ASSERT_TRUE(RunUntil([&] { return m_window.Count(kConnect) == 1; }));
        ASSERT_EQ(m_window.messages[0].wParam, 0u);
        ASSERT_EQ(m_window.messages[0].lParam, reinterpret_cast<LPARAM>(m_socket.get()));
    }

    static std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

    RecordingWindow m_window;
    PythonPeer m_peer;
    std::unique_ptr<COCPOrvaneSocket> m_socket = std::make_unique<COCPOrvaneSocket>();
    std::vector<std::vector<uint8_t>> m_packets;
};

TEST_F(PacketSocketTest, NeverConnectedSendsNothingAndReportsTheLength)
{
    const char data[] = "dropped";
    EXPECT_FALSE(m_socket->IsConnected());
    EXPECT_EQ(m_socket->SendPacket(data, 7), 7);
    ASSERT_TRUE(m_socket->Create());
    EXPECT_FALSE(m_socket->IsConnected());
    EXPECT_EQ(m_socket->SendPacket(data, 7), 7);
    EXPECT_EQ(m_socket->SendPacket(nullptr, 0), 0);
}

TEST_F(PacketSocketTest, SplitHeadersAndPacketsAndTwoInOneRead)
{
    Connect("split");
    EXPECT_TRUE(m_socket->IsConnected());
    EXPECT_EQ(m_socket->GetPeerAddress(), htonl(INADDR_LOOPBACK));
    EXPECT_EQ(ntohs(static_cast<uint16_t>(m_socket->GetPeerPort())), m_peer.Port());
    ASSERT_TRUE(RunUntil([&] { return m_packets.size() == 4; }));
    EXPECT_EQ(Text(m_packets[0]), "split-header");
    ASSERT_EQ(m_packets[1].size(), 200u);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ(m_packets[1][i], i);
    EXPECT_EQ(Text(m_packets[2]), "one");
    EXPECT_EQ(Text(m_packets[3]), "two");
    EXPECT_EQ(m_window.Count(kError), 0u);
    m_socket->Close();
    EXPECT_EQ(m_peer.Finish(), 0);
}

TEST_F(PacketSocketTest, FixedSizeModeCutsTheStreamAndSendsBarePayloads)
{
    m_socket->SetFixedSizeMode(TRUE, 4);
    Connect("fixed");
    m_socket->SetDeliverRecords(FALSE);
    m_window.onMessage = [this](const RecordingWindow::Message& m) {
        if (m.message != kPacket)
            return;
        BYTE* data = reinterpret_cast<BYTE*>(m.wParam);
        m_packets.emplace_back(data, data + 4);
        delete[] data;
    };
    ASSERT_TRUE(RunUntil([&] { return m_packets.size() == 2; }));
    EXPECT_EQ(Text(m_packets[0]), "abcd");
    EXPECT_EQ(Text(m_packets[1]), "efgh");
    // "ij" waits for two more bytes; the answer completes its packet.
    EXPECT_EQ(m_socket->SendPacket("wxyz", 4), 4);
    ASSERT_TRUE(RunUntil([&] { return m_packets.size() == 3; }));
    EXPECT_EQ(Text(m_packets[2]), "ijok");
    m_socket->Close();
    EXPECT_EQ(m_peer.Finish(), 0);
}

TEST_F(PacketSocketTest, AfterAResetInAPartlySentPacketTheNextConnectionGetsWholePackets)
{
    Connect("reconnect");
    int sendBuffer = 4096;
    ASSERT_TRUE(m_socket->SetSockOpt(SO_SNDBUF, &sendBuffer, sizeof sendBuffer));
    std::vector<uint8_t> big(1 << 20, 0x5A);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(m_socket->SendPacket(big.data(), static_cast<DWORD>(big.size())), 1 << 20);
    ASSERT_TRUE(RunUntil([&] { return m_window.Count(kClose) == 1; }));

    m_socket->Close();
    ASSERT_TRUE(m_socket->Create());
    if (!m_socket->Connect("127.0.0.1", static_cast<UINT>(m_peer.Port()))) {
        ASSERT_EQ(static_cast<DWORD>(CAsyncSocket::GetLastError()), WSAEWOULDBLOCK);
    }
    ASSERT_TRUE(RunUntil([&] { return m_window.Count(kConnect) == 2; }));
    EXPECT_EQ(m_socket->SendPacket("second", 6), 6);
    ASSERT_TRUE(RunUntil([&] { return !m_packets.empty(); }));
    EXPECT_EQ(Text(m_packets[0]), "ok");
    m_socket->Close();
    EXPECT_EQ(m_peer.Finish(), 0);
}

struct RefusalCase {
    const char* scenario;
    size_t packetLength;  // the one packet that arrives before the refused header
};

class PacketSocketRefusalTest : public PacketSocketTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(PacketSocketRefusalTest, LimitIsAcceptedAndARefusedLengthSilencesTheStreamOnce)
{
    Connect(GetParam().scenario);
    ASSERT_TRUE(RunUntil([&] { return m_window.Count(kError) == 1; }));
    Settle();
    ASSERT_EQ(m_packets.size(), 1u);
    EXPECT_EQ(m_packets[0].size(), GetParam().packetLength);
    if (GetParam().packetLength == OCP_MAX_PACKET_LENGTH)
        EXPECT_TRUE(m_packets[0] == Pattern(1, OCP_MAX_PACKET_LENGTH));
    else
        EXPECT_EQ(Text(m_packets[0]), "before");
    EXPECT_EQ(m_window.Count(kError), 1u);
    EXPECT_EQ(m_window.messages.back().wParam, OCP_SOCKET_ERROR_REFUSED_PACKET);
    m_socket->Close();
    EXPECT_EQ(m_peer.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Lengths, PacketSocketRefusalTest,
                         ::testing::Values(RefusalCase{"limit", OCP_MAX_PACKET_LENGTH}, RefusalCase{"zero", 6}));

TEST_F(PacketSocketTest, AbruptCloseInThePacketTellsTheOwnerAndDeliversNothing)
{
    qm::test::WatchArraySize(1000);
    Connect("abrupt");
    ASSERT_TRUE(RunUntil([&] { return m_window.Count(kClose) == 1; }));
    EXPECT_TRUE(m_packets.empty());
    EXPECT_EQ(m_window.messages.back().lParam, reinterpret_cast<LPARAM>(m_socket.get()));
    EXPECT_EQ(m_peer.Finish(), 0);
    // The half-filled packet goes with the socket.
    EXPECT_EQ(qm::test::OutstandingArrays(), 1);
    m_socket->~COCPOrvaneSocket();
    new (m_socket.get()) COCPOrvaneSocket;
    EXPECT_EQ(qm::test::OutstandingArrays(), 0);
    qm::test::WatchArraySize(0);
}

TEST_F(PacketSocketTest, PacketsForAWindowThatIsGoneAreFreed)
{
    qm::test::WatchArraySize(200);
    Connect("gone");
    RecordingWindow gone;
    ASSERT_TRUE(gone.Make(kPacket, kPacket));
    m_socket->SetPacketTarget(gone, kPacket);
    gone.DestroyWindow();
    ASSERT_EQ(m_socket->SendPacket("go", 2), 2);
    // The close comes after every byte before it has been read.
    ASSERT_TRUE(RunUntil([&] { return m_window.Count(kClose) == 1; }));
    EXPECT_TRUE(gone.messages.empty());
    EXPECT_EQ(qm::test::OutstandingArrays(), 0);
    qm::test::WatchArraySize(0);
    m_socket->Close();
    EXPECT_EQ(m_peer.Finish(), 0);
}

TEST_F(PacketSocketTest, ManyQueuedSendsFromAnotherThreadArriveWholeAndInOrder)
{
    constexpr uint32_t kCount = 48;
    constexpr size_t kSize = 256 * 1024;
    Connect("slow " + std::to_string(kCount));
    int sendBuffer = 4096;
    ASSERT_TRUE(m_socket->SetSockOpt(SO_SNDBUF, &sendBuffer, sizeof sendBuffer));

    std::vector<int> results(kCount, 0);
    std::thread sender([&] {
        for (uint32_t seq = 0; seq < kCount; ++seq) {
            std::vector<uint8_t> payload = Pattern(seq, kSize);
            std::memcpy(payload.data(), &seq, 4);
            results[seq] = m_socket->SendPacket(payload.data(), static_cast<DWORD>(payload.size()));
        }
    });
    sender.join();  // everything is queued long before the peer has read it
    for (uint32_t seq = 0; seq < kCount; ++seq)
        ASSERT_EQ(results[seq], static_cast<int>(kSize)) << seq;
    // What the socket still holds, frames included; the system took at most
    // a few buffers of it.
    const size_t queued = m_socket->GetQueuedByteCount();
    EXPECT_LE(queued, kCount * (kSize + 4));
    EXPECT_GT(queued, (kCount - 8) * (kSize + 4));

    ASSERT_TRUE(RunUntil([&] { return !m_packets.empty(); }, 120000));
    EXPECT_EQ(m_socket->GetQueuedByteCount(), 0u);  // the peer read everything
    EXPECT_EQ(Text(m_packets[0]), "ok " + std::to_string(kCount) + " " + std::to_string(kCount * kSize));
    EXPECT_EQ(m_window.Count(kError), 0u);
    m_socket->Close();
    EXPECT_EQ(m_peer.Finish(), 0);
}

class PacketSocketThreadTargetTest : public PacketSocketTest, public ::testing::WithParamInterface<ThreadTargetCase> {};

TEST_P(PacketSocketThreadTargetTest, PacketsReachAThreadTargetWholeAndInOrder)
{
    std::mutex lock;
    std::vector<std::vector<uint8_t>> got;
    std::vector<LPARAM> senders;
    auto take = [&](const MSG& msg) -> BOOL {
        if (msg.message != kPacket || msg.hwnd)
            return FALSE;
        auto* record = reinterpret_cast<_OCPOrvaneSocket_ReceiveBufferPacket*>(msg.wParam);
        std::lock_guard guard(lock);
        got.emplace_back(record->data, record->data + record->length);
        senders.push_back(msg.lParam);
        OCPFreeReceiveBufferPacket(record);
        return TRUE;
    };
    ThreadTarget target(GetParam(), take);

    Connect("split", [&] { m_socket->SetPacketTargetThread(target.Id(), kPacket); });
    ASSERT_TRUE(RunUntil([&] {
        std::lock_guard guard(lock);
        return got.size() == 4;
    }));
    target.Stop();
    EXPECT_EQ(Text(got[0]), "split-header");
    ASSERT_EQ(got[1].size(), 200u);
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ(got[1][i], i);
    EXPECT_EQ(Text(got[2]), "one");
    EXPECT_EQ(Text(got[3]), "two");
    for (LPARAM sender : senders)
        EXPECT_EQ(sender, reinterpret_cast<LPARAM>(m_socket.get()));
    EXPECT_TRUE(m_packets.empty());  // the window gets none of them
    m_socket->Close();
    EXPECT_EQ(m_peer.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Targets, PacketSocketThreadTargetTest,
                         ThreadTargetCases(), ThreadTargetName);

// Destroys a window right after a read has queued its packets for it, before
// the event loop hands them over.
class DestroyAfterReadSocket : public COCPOrvaneSocket {
public:
    CWnd* doomed = nullptr;

protected:
    void OnReceive(int error) override
    {
        COCPOrvaneSocket::OnReceive(error);
        if (doomed && doomed->GetSafeHwnd())
            doomed->DestroyWindow();
    }
};

struct DropCase {
    const char* name;
    enum Kind { kWindowDestroyedAfterPost, kUnknownThread, kThreadEndsUnread } kind;
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class PacketSocketDropTest : public PacketSocketTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(PacketSocketDropTest, PacketsThatAreNeverHandedOverAreFreed)
{
    qm::test::WatchArraySize(200);
    RecordingWindow doomed;
    ASSERT_TRUE(doomed.Make(kPacket, kPacket));
    MessageLoopThread idle;
    auto socket = std::make_unique<DestroyAfterReadSocket>();
    DestroyAfterReadSocket* destroying = socket.get();
    m_socket = std::move(socket);
    Connect("gone", [&] {
        switch (GetParam().kind) {
        case DropCase::kWindowDestroyedAfterPost:
            m_socket->SetPacketTarget(doomed, kPacket);
            destroying->doomed = &doomed;
            break;
        case DropCase::kUnknownThread:
            m_socket->SetPacketTargetThread(0x7FFFFFF0, kPacket);
            break;
        case DropCase::kThreadEndsUnread:
            idle.Start(nullptr, false);
            m_socket->SetPacketTargetThread(idle.Id(), kPacket);
            break;
        }
    });
    ASSERT_EQ(m_socket->SendPacket("go", 2), 2);
    // The close comes after both packets have been read and posted.
    ASSERT_TRUE(RunUntil([&] { return m_window.Count(kClose) == 1; }));
    if (GetParam().kind == DropCase::kThreadEndsUnread) {
        EXPECT_EQ(qm::test::OutstandingArrays(), 2);  // queued for the thread
        idle.Stop();
    }
    EXPECT_TRUE(doomed.messages.empty());
    EXPECT_TRUE(m_packets.empty());
    EXPECT_EQ(qm::test::OutstandingArrays(), 0);
    qm::test::WatchArraySize(0);
    m_socket->Close();
    EXPECT_EQ(m_peer.Finish(), 0);
}

INSTANTIATE_TEST_SUITE_P(Paths, PacketSocketDropTest,
                         ::testing::Values(DropCase{"WindowDestroyedAfterPost", DropCase::kWindowDestroyedAfterPost},
                                           DropCase{"UnknownThread", DropCase::kUnknownThread},
                                           DropCase{"ThreadEndsUnread", DropCase::kThreadEndsUnread}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace packet_socket_test
