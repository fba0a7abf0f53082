// The broadcast socket against an outside sender (tests/data/broadcast_sender.py).
#include "utility_ui/broadcast_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "message_loop_thread.h"
#include "packet_socket_test_support.h"

namespace broadcast_socket_test {

constexpr UINT kMessage = OSP_BROADCAST_DEFAULT_MESSAGE;

// A UDP port nobody uses right now (bound without address reuse, so a port
// still held by one of our sockets is not free).
UINT FreeUdpPort()
{
    int s = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof local;
    // Binding to port 0 makes the kernel pick an unused port, and getsockname then tells which one
    // it was.
    bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local);
    getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
    ::close(s);
    return ntohs(local.sin_port);
}

// Tells whether a port has been released: without address reuse the bind fails as long as another
// UDP socket holds it. The probe is closed before returning, so it does not keep the port itself.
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
    // Each recorded wParam is the address of a block that now belongs to the receiver, so it is
    // freed here. The count must then be zero, which makes a test fail if a block got lost on its
    // way.
    void TearDown() override
    {
        for (const auto& m : m_window.messages)
            OSPFreeBroadcastDatagram(m.wParam);
        m_window.messages.clear();
        EXPECT_EQ(OSPPendingBroadcastDatagrams(), 0);
    }
    static const BYTE* Block(const RecordingWindow::Message& m) { return reinterpret_cast<const BYTE*>(m.wParam); }

    // Declared before the broadcast object and so destroyed after it: the sender of messages goes
    // before the window they are sent to.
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
    // The sender's address travels in lParam in network byte order, hence the htonl on the
    // expected side.
    for (const auto& m : m_window.messages)
        EXPECT_EQ(m.lParam, static_cast<LPARAM>(htonl(INADDR_LOOPBACK)));
    const BYTE* shortBlock = Block(m_window.messages[0]);
    const BYTE* longBlock = Block(m_window.messages[1]);
    const BYTE* emptyBlock = Block(m_window.messages[2]);
    // The short datagram holds the bytes 1 to 10, and the rest of its block must be zero rather
    // than left over from earlier data. An empty datagram still yields a block, made up of zeros.
    for (int i = 0; i < OSP_BROADCAST_DATAGRAM_SIZE; ++i) {
        ASSERT_EQ(shortBlock[i], i < 10 ? i + 1 : 0) << i;
        ASSERT_EQ(longBlock[i], i) << i;
        ASSERT_EQ(emptyBlock[i], 0) << i;
    }
    // Delivery alone does not lower the count; the three blocks stay pending until TearDown frees
    // them.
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
    // Reaching the bound is not enough: the number of messages must also stay there afterwards.
    Settle();
    EXPECT_EQ(m_window.messages.size(), static_cast<size_t>(OSP_BROADCAST_MAX_PENDING));
    EXPECT_EQ(OSPPendingBroadcastDatagrams(), OSP_BROADCAST_MAX_PENDING);

    for (const auto& m : m_window.messages)
        OSPFreeBroadcastDatagram(m.wParam);
    // The blocks are already freed, so the list has to be emptied before TearDown would free them
    // a second time.
    m_window.messages.clear();
    EXPECT_EQ(OSPPendingBroadcastDatagrams(), 0);
    PythonPeer after;
    ASSERT_TRUE(after.Start("broadcast_sender.py", std::to_string(port) + " short"));
    // Checks the newest block's first byte instead of a message count, because datagrams left from
    // the flood may still come in once there is room. The short datagram starts with 1.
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
    // The second Listen must have closed the first socket, or its port would still be taken.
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
    // Without SO_BROADCAST the kernel refuses this address outright, and the probe would mistake
    // that for a missing route.
    int on = 1;
    setsockopt(probe, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in nowhere{};
    nowhere.sin_family = AF_INET;
    nowhere.sin_port = htons(9);
    nowhere.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    // Sending zero bytes returns 0 on success and -1 on failure, so the comparison with 0 tells
    // the two apart.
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
    // The length comes first, then the first eight bytes in hexadecimal: 255 - 0 is ff, down to
    // 255 - 7, which is f8.
    EXPECT_EQ(line, "256 fffefdfcfbfaf9f8\n");
    EXPECT_EQ(listener.Finish(), 0);
}

class BroadcastThreadTargetTest : public BroadcastSocketTest, public ::testing::WithParamInterface<ThreadTargetCase> {};

TEST_P(BroadcastThreadTargetTest, WithoutAWindowBlocksGoToTheTargetThread)
{
    // Guards both vectors, since the handler can run on the target thread while this thread polls
    // the number of blocks.
    std::mutex lock;
    std::vector<std::vector<BYTE>> blocks;
    std::vector<LPARAM> senders;
    auto take = [&](const MSG& msg) -> BOOL {
        // A message posted to a thread carries no window handle; anything else is left to the loop
        // by returning FALSE.
        if (msg.message != kMessage || msg.hwnd)
            return FALSE;
        const BYTE* block = reinterpret_cast<const BYTE*>(msg.wParam);
        std::lock_guard guard(lock);
        blocks.emplace_back(block, block + OSP_BROADCAST_DATAGRAM_SIZE);
        senders.push_back(msg.lParam);
        // Frees the block only after its bytes were copied, because the address is invalid from
        // here on.
        OSPFreeBroadcastDatagram(msg.wParam);
        return TRUE;
    };
    ThreadTarget target(GetParam(), take);
    // Clears the window set by the fixture, so that blocks go to the thread; the last check
    // confirms that the window got none.
    m_broadcast.SetTargetWindow(nullptr);
    m_broadcast.SetTargetThread(target.Id());

    const UINT port = FreeUdpPort();
    ASSERT_TRUE(m_broadcast.Listen(port));
    PythonPeer sender;
    ASSERT_TRUE(sender.Start("broadcast_sender.py", std::to_string(port) + " short long"));
    ASSERT_TRUE(RunUntil([&] {
        std::lock_guard guard(lock);
        return blocks.size() == 2;
    }));
    EXPECT_EQ(sender.Finish(), 0);
    // The loops below read the vectors without the lock, so the target has to be stopped first.
    target.Stop();
    for (int i = 0; i < OSP_BROADCAST_DATAGRAM_SIZE; ++i) {
        ASSERT_EQ(blocks[0][i], i < 10 ? i + 1 : 0) << i;
        ASSERT_EQ(blocks[1][i], i) << i;
    }
    for (LPARAM from : senders)
        EXPECT_EQ(from, static_cast<LPARAM>(htonl(INADDR_LOOPBACK)));
    EXPECT_TRUE(m_window.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Targets, BroadcastThreadTargetTest,
                         ThreadTargetCases(), ThreadTargetName);

// One way for a block to miss its receiver after the datagram was read; PrintTo makes test output
// show the name instead of raw bytes.
struct DropCase {
    const char* name;
    enum Kind { kWindowDestroyedAfterPost, kUnknownThread, kThreadEndsUnread } kind;
    friend void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }
};

class BroadcastDropTest : public BroadcastSocketTest, public ::testing::WithParamInterface<DropCase> {};

// The listening socket's callback is called by hand on a socket of its own,
// so that the window can go between the post and the event loop's turn.
TEST_P(BroadcastDropTest, BlocksThatAreNeverHandedOverAreFreed)
{
    const UINT port = FreeUdpPort();
    COSPBroadcastSocket quiet(nullptr, nullptr, kMessage, 0);
    ASSERT_TRUE(quiet.Create(port, SOCK_DGRAM));
    PythonPeer sender;
    ASSERT_TRUE(sender.Start("broadcast_sender.py", std::to_string(port) + " short"));
    EXPECT_EQ(sender.Finish(), 0);
    // Waits up to 60 seconds for the datagram to be readable, so the direct call below finds one
    // to take.
    pollfd ready{quiet.m_hSocket, POLLIN, 0};
    ASSERT_EQ(poll(&ready, 1, 60000), 1);

    RecordingWindow doomed;
    ASSERT_TRUE(doomed.Make(kMessage, kMessage));
    MessageLoopThread idle;
    // Starts without a window and with thread id 0; the switch then fills in the one target that
    // its case needs.
    _OSPBroadcastReceive receive{&quiet, nullptr, kMessage, 0};
    switch (GetParam().kind) {
    case DropCase::kWindowDestroyedAfterPost:
        receive.window = doomed;
        break;
    case DropCase::kUnknownThread:
        receive.threadId = 0x7FFFFFF0;
        break;
    case DropCase::kThreadEndsUnread:
        idle.Start(nullptr, false);
        receive.threadId = idle.Id();
        break;
    }
    COSPBroadcast::OnDatagram(0, receive);
    pollfd drained{quiet.m_hSocket, POLLIN, 0};
    EXPECT_EQ(poll(&drained, 1, 0), 0);  // the datagram was taken
    // Posting to a thread that does not exist fails at once, so in that case there is no block
    // that must still be pending here.
    if (GetParam().kind != DropCase::kUnknownThread) {
        EXPECT_EQ(OSPPendingBroadcastDatagrams(), 1);  // posted, not handled yet
    }
    // The window goes while its message is still queued, so the handler that would have taken over
    // the block never runs.
    if (GetParam().kind == DropCase::kWindowDestroyedAfterPost)
        doomed.DestroyWindow();
    idle.Stop();
    EXPECT_TRUE(RunUntil([] { return OSPPendingBroadcastDatagrams() == 0; }));
    EXPECT_TRUE(doomed.messages.empty());
}

// The last argument names each test after its case; GoogleTest accepts no spaces or punctuation
// there, so new case names must be plain words run together.
INSTANTIATE_TEST_SUITE_P(Paths, BroadcastDropTest,
                         ::testing::Values(DropCase{"WindowDestroyedAfterPost", DropCase::kWindowDestroyedAfterPost},
                                           DropCase{"UnknownThread", DropCase::kUnknownThread},
                                           DropCase{"ThreadEndsUnread", DropCase::kThreadEndsUnread}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace broadcast_socket_test
