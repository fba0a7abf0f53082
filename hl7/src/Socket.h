// A TCP socket of the listener: listening or accepted, driven by
// asynchronous Asio operations whose completions arrive on I/O workers.
#pragma once

#include <asio/ip/tcp.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/steady_timer.hpp>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

#include "IoBase.h"

namespace Orvane::Net {

class IoService;

// Address length followed by room for an IPv6 socket address.
struct AddressRecord {
    uint32_t length = 0;
    uint8_t address[28] = {};

    static AddressRecord From(const asio::ip::tcp::endpoint& endpoint);
    asio::ip::tcp::endpoint Endpoint() const;
    int Family() const;  // AF_INET, AF_INET6, or AF_UNSPEC when empty
};
static_assert(sizeof(AddressRecord) == 32);

class Socket : public Io::IoHandle {
public:
    enum class Role : uint32_t { Listening, Accepted };
    static constexpr uint32_t kReceiveSize = 65536;

    Socket();

    // Prepares the socket for its role: a listening socket opens its handle
    // of the address's family (fallbackFamily when the record is empty); an
    // accepted socket gets its handle from the accept itself.
    bool Create(const AddressRecord& address, Role role, int fallbackFamily = 0);

    // Listening role: bind to localAddress, read back the bound address, listen.
    bool BindAndListen(int backlog);
    // Listening role: prepares the next incoming connection; the accepted
    // socket is handed to `acceptCallback` with its creation reference.
    bool AcceptAsync(Io::CompletionCallback acceptCallback);

    // Accepted sockets finish a read or write that sees no progress for this
    // long (0 = no limit); inherited from the listening socket.
    void SetIdleTimeout(uint32_t milliseconds) { idleTimeoutMs_ = milliseconds; }
    uint32_t IdleTimeout() const { return idleTimeoutMs_; }

    Io::IoBase* Lower() override { return this; }
    bool IsOpen() override { return open_.load(); }
    Io::IoBase* Underlying() override { return this; }
    Io::IoBuffer* InputBuffer() override { return &input; }
    int ReadAsync(Io::CompletionCallback callback) override;
    int Read() override;
    int WriteAsync(const Io::IoBuffer& buffer, Io::CompletionCallback callback) override;
    int Write(const Io::IoBuffer& buffer) override;
    void Close() override;

    Role role = Role::Accepted;
    AddressRecord localAddress;
    AddressRecord peerAddress;
    Io::CompletionCallback acceptCallback = nullptr;
    // Accepted sockets: the listening socket, holding one reference on it.
    std::atomic<Socket*> listener{nullptr};

protected:
    ~Socket() override;

private:
    void OnAccepted(Socket* accepted, const std::error_code& error);
    void OnReadComplete(const std::error_code& error, size_t bytes);
    void OnWriteComplete(const std::error_code& error, size_t bytes);
    void IssueWriteLocked();
    void ArmIdleTimerLocked();
    void DisarmIdleTimer();
    void OnIdle(uint64_t mark);
    void CloseHandleLocked();
    int32_t CompletionError(const std::error_code& error) const;

    IoService* binding_ = nullptr;
    std::mutex mutex_;  // guards the handle against a close from another thread
    std::optional<asio::ip::tcp::socket> stream_;
    std::optional<asio::ip::tcp::acceptor> acceptor_;
    std::optional<asio::steady_timer> idleTimer_;
    std::atomic<bool> open_{false};
    std::atomic<bool> timedOut_{false};
    std::atomic<uint64_t> activity_{0};
    uint32_t idleTimeoutMs_ = 0;
};

}  // namespace Orvane::Net
