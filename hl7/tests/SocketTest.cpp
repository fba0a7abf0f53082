// The listener's socket over real loopback connections.
#include "Socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "IoService.h"
#include "WinSockErrors.h"

namespace Orvane::Net {
namespace {

using namespace std::chrono_literals;

// Collects completions from the workers.
struct Events {
    std::mutex mutex;
    std::condition_variable changed;
    Socket* accepted = nullptr;
    int reads = 0, writes = 0;
    int32_t readError = -1, writeError = -1;
    std::string received;

    template <typename Predicate>
    bool WaitFor(Predicate predicate) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, 30s, predicate);
    }
};
Events* events = nullptr;

void OnAccept(Io::IoBase* object) {
    std::lock_guard lock(events->mutex);
    object->AddRef();  // the test keeps it beyond the creation reference
    events->accepted = static_cast<Socket*>(object);
    events->changed.notify_all();
}

void OnRead(Io::IoBase* object) {
    std::lock_guard lock(events->mutex);
    ++events->reads;
    events->readError = object->Error();
    if (object->Error() == 0) events->received.assign(reinterpret_cast<char*>(object->InputBuffer()->data),
                                                      object->InputBuffer()->size);
    events->changed.notify_all();
}

void OnWrite(Io::IoBase* object) {
    std::lock_guard lock(events->mutex);
    ++events->writes;
    events->writeError = object->Error();
    events->changed.notify_all();
}

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        events = &seen;
        IoService::Create();
        IoService::SetSocketsStarted(true);
        listening = new Socket();
        const auto loopback = asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0);
        ASSERT_TRUE(listening->Create(AddressRecord::From(loopback), Socket::Role::Listening));
        ASSERT_TRUE(listening->BindAndListen(10));
        ASSERT_TRUE(listening->AcceptAsync(OnAccept));
        port = listening->localAddress.Endpoint().port();
        ASSERT_NE(port, 0);

        client = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_TRUE(seen.WaitFor([&] { return seen.accepted != nullptr; }));
        accepted = seen.accepted;
        // The worker drops the pending accept's reference on the listener
        // only after the callback returns; wait for it, so that the count is
        // the creation's and the accepted socket's link alone.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (listening->References() != 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        ASSERT_EQ(listening->References(), 2);
    }

    void TearDown() override {
        if (client >= 0) ::close(client);
        if (accepted != nullptr) {
            accepted->Close();
            accepted->Release();
            accepted->Release();
        }
        listening->Close();
        listening->Release();
    }

    Events seen;
    Socket* listening = nullptr;
    Socket* accepted = nullptr;
    uint16_t port = 0;
    int client = -1;
};

TEST_F(SocketTest, AcceptFillsBothAddresses) {
    EXPECT_EQ(accepted->Error(), 0);
    EXPECT_TRUE(accepted->IsOpen());
    EXPECT_EQ(accepted->role, Socket::Role::Accepted);
    EXPECT_EQ(accepted->localAddress.Endpoint().port(), port);
    sockaddr_in own{};
    socklen_t length = sizeof(own);
    ASSERT_EQ(::getsockname(client, reinterpret_cast<sockaddr*>(&own), &length), 0);
    EXPECT_EQ(accepted->peerAddress.Endpoint().port(), ntohs(own.sin_port));
    EXPECT_EQ(accepted->listener.load(), listening);
}

TEST_F(SocketTest, SecondReadIsRefusedAndTheFirstStaysIntact) {
    ASSERT_EQ(accepted->ReadAsync(OnRead), 0);
    EXPECT_EQ(accepted->ReadAsync(OnRead), -1);
    EXPECT_EQ(accepted->Error(), kWsaAlready);
    ASSERT_EQ(::write(client, "hello", 5), 5);
    ASSERT_TRUE(seen.WaitFor([&] { return seen.reads == 1; }));
    EXPECT_EQ(seen.readError, 0);
    EXPECT_EQ(seen.received, "hello");
}

TEST_F(SocketTest, PeerCloseCompletesTheReadWith10054) {
    ASSERT_EQ(accepted->ReadAsync(OnRead), 0);
    ::close(client);
    client = -1;
    ASSERT_TRUE(seen.WaitFor([&] { return seen.reads == 1; }));
    EXPECT_EQ(seen.readError, kWsaConnectionReset);
}

TEST_F(SocketTest, LargeWriteCompletesOnceWithEveryByteSent) {
    const std::string payload(8 * 1024 * 1024, 'Z');
    const Io::IoBuffer buffer = Io::IoBuffer::FromBytes(payload.data(), static_cast<uint32_t>(payload.size()));
    ASSERT_EQ(accepted->WriteAsync(buffer, OnWrite), 0);
    EXPECT_EQ(accepted->WriteAsync(buffer, OnWrite), -1);
    EXPECT_EQ(accepted->Error(), kWsaAlready);
    size_t total = 0;
    char chunk[65536];
    while (total < payload.size()) {
        const ssize_t got = ::read(client, chunk, sizeof(chunk));
        ASSERT_GT(got, 0);
        total += static_cast<size_t>(got);
    }
    ASSERT_TRUE(seen.WaitFor([&] { return seen.writes >= 1; }));
    EXPECT_EQ(seen.writes, 1);
    EXPECT_EQ(seen.writeError, 0);
    EXPECT_EQ(total, payload.size());
    Io::IoBuffer copy = buffer;
    copy.Release();
}

TEST_F(SocketTest, BlockingReadAndWrite) {
    ASSERT_EQ(::write(client, "ping", 4), 4);
    EXPECT_EQ(accepted->Read(), 4);
    const Io::IoBuffer pong = Io::IoBuffer::FromBytes("pong", 4);
    EXPECT_EQ(accepted->Write(pong), 4);
    char reply[4];
    ASSERT_EQ(::read(client, reply, 4), 4);
    EXPECT_EQ(std::string(reply, 4), "pong");
    Io::IoBuffer copy = pong;
    copy.Release();
}

TEST_F(SocketTest, CloseTwiceAndOperationsAfterClose) {
    const int32_t listenerReferences = listening->References();
    accepted->Close();
    EXPECT_FALSE(accepted->IsOpen());
    EXPECT_EQ(accepted->listener.load(), nullptr);
    EXPECT_EQ(listening->References(), listenerReferences - 1);  // the listener link is dropped
    accepted->Close();
    EXPECT_EQ(listening->References(), listenerReferences - 1);
    EXPECT_EQ(accepted->ReadAsync(OnRead), -1);
    EXPECT_NE(accepted->Error(), 0);
}

TEST(SocketIdleTest, SilentPeerTimesOutThePendingRead) {
    Events seen;
    events = &seen;
    IoService::Create();
    IoService::SetSocketsStarted(true);
    Socket* listening = new Socket();
    listening->SetIdleTimeout(200);
    const auto loopback = asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), 0);
    ASSERT_TRUE(listening->Create(AddressRecord::From(loopback), Socket::Role::Listening));
    ASSERT_TRUE(listening->BindAndListen(10));
    ASSERT_TRUE(listening->AcceptAsync(OnAccept));
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(listening->localAddress.Endpoint().port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_TRUE(seen.WaitFor([&] { return seen.accepted != nullptr; }));
    ASSERT_EQ(seen.accepted->ReadAsync(OnRead), 0);
    ASSERT_TRUE(seen.WaitFor([&] { return seen.reads == 1; }));
    EXPECT_EQ(seen.readError, kWsaTimedOut);
    char byte;
    EXPECT_EQ(::read(client, &byte, 1), 0);  // the peer sees the connection closed
    ::close(client);
    seen.accepted->Close();
    seen.accepted->Release();
    seen.accepted->Release();
    listening->Close();
    listening->Release();
}

TEST(SocketStartupTest, CreateBeforeStartupFailsWith10093) {
    IoService::SetSocketsStarted(false);
    Socket* socket = new Socket();
    EXPECT_FALSE(socket->Create(AddressRecord{}, Socket::Role::Listening, AF_INET));
    EXPECT_EQ(socket->Error(), kWsaNotInitialised);
    socket->Release();
    IoService::SetSocketsStarted(true);
}

TEST(WinSockErrorsTest, ErrnoValuesKeepTheirWindowsNumbers) {
    EXPECT_EQ(WinSockErrorFromErrno(EADDRINUSE), 10048);
    EXPECT_EQ(WinSockErrorFromErrno(ECONNRESET), 10054);
    EXPECT_EQ(WinSockErrorFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(WinSockErrorFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(WinSockErrorFromErrno(EADDRNOTAVAIL), 10049);
    EXPECT_EQ(WinSockErrorFromErrno(0), 0);
    EXPECT_EQ(WinSockErrorFrom(asio::error::eof), 10054);
    EXPECT_EQ(WinSockErrorFrom(asio::error::address_in_use), 10048);
    EXPECT_EQ(WinSockErrorFrom(asio::error::operation_aborted), 995);
}

}  // namespace
}  // namespace Orvane::Net
