// The broadcast socket against an outside sender (tests/data/broadcast_sender.py).
#include "utility/broadcast_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "packet_socket_test_support.h"

namespace {

constexpr UINT kMessage = OSP_BROADCAST_DEFAULT_MESSAGE;

// A UDP port nobody uses right now (bound without address reuse, so a port
// still held by one of our sockets is not free).
UINT FreeUdpPort()
{
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof local;
    bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(s);
    return ntohs(local.sin_port);
}

bool CanBindWithoutReuse(UINT port)
{
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    bool bound = bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
    ::close(s);
    return bound;
}

class BroadcastSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_window.Make(kMessage, kMessage));
        m_broadcast.SetTargetWindow(m_window);
    }
    void TearDown() override
    {
        for (const auto& m : m_window.messages)
            OSPFreeBroadcastDatagram(m.wParam);
        m_window.messages.clear();
        EXPECT_EQ(OSPPendingBroadcastDatagrams(), 0);
    }
    static const BYTE* Block(const RecordingWindow::Message& m) { return reinterpret_cast<const BYTE*>(m.wParam); }

    RecordingWindow m_window;
    COSPBroadcast m_broadcast;
};

TEST_F(BroadcastSocketTest, ShortLongAndEmptyDatagramsArriveAsWhole256ByteBlocks)
{
    const UINT port = FreeUdpPort();
    ASSERT_TRUE(m_broadcast.Listen(port));
    PythonPeer sender;
    ASSERT_TRUE(sender.Start("broadcast_sender.py", std::to_string(port) + " short long empty"));
    ASSERT_TRUE(RunUntil([&] { return m_window.messages.size() == 3; }));
    EXPECT_EQ(sender.Finish(), 0);
    for (const auto& m : m_window.messages)
        EXPECT_EQ(m.lParam, static_cast<LPARAM>(htonl(INADDR_LOOPBACK)));
    const BYTE* shortBlock = Block(m_window.messages[0]);
    const BYTE* longBlock = Block(m_window.messages[1]);
    const BYTE* emptyBlock = Block(m_window.messages[2]);
    for (int i = 0; i < OSP_BROADCAST_DATAGRAM_SIZE; ++i) {
        ASSERT_EQ(shortBlock[i], i < 10 ? i + 1 : 0) << i;
        ASSERT_EQ(longBlock[i], i) << i;
        ASSERT_EQ(emptyBlock[i], 0) << i;
    }
    EXPECT_EQ(OSPPendingBroadcastDatagrams(), 3);
}

TEST_F(BroadcastSocketTest, FloodYieldsNoMoreThanTheBoundAndListeningGoesOnOnceFreed)
{
    const UINT port = FreeUdpPort();
    ASSERT_TRUE(m_broadcast.Listen(port));
    PythonPeer flood;
    ASSERT_TRUE(flood.Start("broadcast_sender.py", std::to_string(port) + " flood:4000"));
    ASSERT_TRUE(RunUntil([&] { return m_window.messages.size() >= static_cast<size_t>(OSP_BROADCAST_MAX_PENDING); }));
    EXPECT_EQ(flood.Finish(), 0);
    Settle();
    EXPECT_EQ(m_window.messages.size(), static_cast<size_t>(OSP_BROADCAST_MAX_PENDING));
    EXPECT_EQ(OSPPendingBroadcastDatagrams(), OSP_BROADCAST_MAX_PENDING);

    for (const auto& m : m_window.messages)
        OSPFreeBroadcastDatagram(m.wParam);
    m_window.messages.clear();
    EXPECT_EQ(OSPPendingBroadcastDatagrams(), 0);
    PythonPeer after;
    ASSERT_TRUE(after.Start("broadcast_sender.py", std::to_string(port) + " short"));
    ASSERT_TRUE(RunUntil([&] { return !m_window.messages.empty() && Block(m_window.messages.back())[0] == 1; }));
    EXPECT_EQ(after.Finish(), 0);
}

TEST_F(BroadcastSocketTest, ListeningTwiceReplacesTheFirstSocket)
{
    const UINT first = FreeUdpPort();
    ASSERT_TRUE(m_broadcast.Listen(first));
    EXPECT_FALSE(CanBindWithoutReuse(first));
    const UINT second = FreeUdpPort();
    ASSERT_TRUE(m_broadcast.Listen(second));
    EXPECT_TRUE(CanBindWithoutReuse(first));
    PythonPeer sender;
    ASSERT_TRUE(sender.Start("broadcast_sender.py", std::to_string(second) + " short"));
    ASSERT_TRUE(RunUntil([&] { return m_window.messages.size() == 1; }));
    EXPECT_EQ(sender.Finish(), 0);
    m_broadcast.Close();
    EXPECT_FALSE(m_broadcast.IsListening());
    EXPECT_TRUE(CanBindWithoutReuse(second));
}

TEST_F(BroadcastSocketTest, SendBroadcastsOneDatagramOfExactly256Bytes)
{
    const UINT port = FreeUdpPort();
    PythonPeer listener;
    ASSERT_TRUE(listener.Start("broadcast_sender.py", std::to_string(port) + " listen"));
    // Without a route for the limited broadcast address there is nothing to
    // test here (the result is not reported by design).
    int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
    int on = 1;
    setsockopt(probe, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in nowhere{};
    nowhere.sin_family = AF_INET;
    nowhere.sin_port = htons(9);
    nowhere.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    bool routed = sendto(probe, "", 0, 0, reinterpret_cast<sockaddr*>(&nowhere), sizeof nowhere) == 0;
    ::close(probe);
    if (!routed)
        GTEST_SKIP() << "no route for broadcasts";

    BYTE datagram[OSP_BROADCAST_DATAGRAM_SIZE];
    for (int i = 0; i < OSP_BROADCAST_DATAGRAM_SIZE; ++i)
        datagram[i] = static_cast<BYTE>(255 - i);
    EXPECT_TRUE(m_broadcast.Send(datagram, port));
    // The listener prints what it got, then ends.
    std::string line = listener.ReadLine();
    EXPECT_EQ(line, "256 fffefdfcfbfaf9f8\n");
    EXPECT_EQ(listener.Finish(), 0);
}

}  // namespace
