/*
 * Wraps Asio's accept, read, write and timer operations in a reference-counted socket that reports
 * Windows Sockets error codes. Each pending operation holds a reference on the socket, and its
 * completion handler releases it as the last step, so the object cannot vanish beneath a handler.
 * Create must succeed before other operations; a listener then goes through BindAndListen and
 * AcceptAsync, while an accepted socket gets its open stream from the accept. The mutex serialises
 * starting asynchronous operations against closing, and completion callbacks run without it
 * because they may start new operations or close the socket.
 */
#include "Socket.h"

#include <sys/socket.h>

#include <chrono>
#include <cstring>

#include "IoService.h"
#include "WinSockErrors.h"

namespace Orvane::Net {

using asio::ip::tcp;

AddressRecord AddressRecord::From(const tcp::endpoint& endpoint) {
    AddressRecord record;
    record.length = static_cast<uint32_t>(std::min<size_t>(endpoint.size(), sizeof(record.address)));
    std::memcpy(record.address, endpoint.data(), record.length);
    return record;
}

// AddressText and BindAndListen both rule out an empty record before they call this.
tcp::endpoint AddressRecord::Endpoint() const {
    tcp::endpoint endpoint;
    std::memcpy(endpoint.data(), address, length);
    endpoint.resize(length);
    return endpoint;
}

// Reads the family from the start of the stored socket address; a record too short to hold one
// gives AF_UNSPEC, which makes Create use its fallback family.
int AddressRecord::Family() const {
    if (length < sizeof(sa_family_t)) return AF_UNSPEC;
    sa_family_t family;
    std::memcpy(&family, address, sizeof(family));
    return family;
}

Socket::Socket() { input.SetSize(kReceiveSize, kReceiveSize); }

// Close may already have run; a second call finds the handles closed and the listener link null,
// and does nothing more.
Socket::~Socket() {
    Close();
}

// The time-out flag comes first because OnIdle ends an operation by closing the handle, which Asio
// reports as a plain abort. Once the flag is set, even a completion without an error reports the
// time-out.
int32_t Socket::CompletionError(const std::error_code& error) const {
    if (timedOut_.load()) return kWsaTimedOut;
    return WinSockErrorFrom(error);
}

bool Socket::Create(const AddressRecord& address, Role newRole, int fallbackFamily) {
    role = newRole;
    if (!IoService::SocketsStarted() || IoService::Existing() == nullptr) {
        SetError(kWsaNotInitialised);
        return false;
    }
    IoService& service = *IoService::Existing();
    std::lock_guard lock(mutex_);
    localAddress = address;
    if (role == Role::Listening) {
        // An unresolved address still gets a handle of the requested family, so the failure
        // surfaces in BindAndListen as kWsaFault.
        const int family = address.Family() != AF_UNSPEC ? address.Family() : fallbackFamily;
        std::error_code error;
        acceptor_.emplace(service.Context());
        acceptor_->open(family == AF_INET6 ? tcp::v6() : tcp::v4(), error);
        // Linux keeps a stopped listener's closed connections in TIME_WAIT on
        // the port; reuse lets a new listener bind while another live
        // listener on the port is still refused.
        if (!error) acceptor_->set_option(asio::socket_base::reuse_address(true), error);
        // Restricts an IPv6 listener to IPv6 peers, so it does not claim the same port for IPv4 as
        // well.
        if (!error && family == AF_INET6) acceptor_->set_option(asio::ip::v6_only(true), error);
        if (error) {
            acceptor_.reset();
            SetError(WinSockErrorFrom(error));
            return false;
        }
        open_.store(true);
    } else {
        // The stream is only constructed here, not opened; open_ stays false until OnAccepted sees
        // a connected handle.
        stream_.emplace(service.Context());
        idleTimer_.emplace(service.Context());
    }
    binding_ = &service;
    return true;
}

bool Socket::BindAndListen(int backlog) {
    std::lock_guard lock(mutex_);
    if (!acceptor_ || !acceptor_->is_open()) {
        SetError(kWsaNotSocket);
        return false;
    }
    if (localAddress.length == 0) {  // the address did not resolve
        SetError(kWsaFault);
        return false;
    }
    std::error_code error;
    acceptor_->bind(localAddress.Endpoint(), error);
    if (!error) {
        // With port 0 the system picks the port during bind, so the real endpoint is read back
        // into localAddress.
        const tcp::endpoint bound = acceptor_->local_endpoint(error);
        if (!error) localAddress = AddressRecord::From(bound);
    }
    if (!error) acceptor_->listen(backlog, error);
    if (error) {
        SetError(WinSockErrorFrom(error));
        return false;
    }
    return true;
}

// On success the listener gains two references, one for the listener link and one for the pending
// accept, and the new socket has two, creation and pending accept. A false return means the
// callback will not run.
bool Socket::AcceptAsync(Io::CompletionCallback callback) {
    Socket* accepted = new Socket();
    if (!accepted->Create(localAddress, Role::Accepted)) {
        SetError(accepted->Error());
        accepted->Close();
        accepted->Release();
        return false;
    }
    accepted->SetIdleTimeout(idleTimeoutMs_);
    AddRef();
    accepted->listener.store(this);
    accepted->acceptCallback = callback;

    // One reference on each for the pending accept.
    AddRef();
    accepted->AddRef();
    {
        // Under the lock a concurrent Close either comes first, and the accept is not started, or
        // comes later and cancels it.
        std::lock_guard lock(mutex_);
        if (acceptor_ && acceptor_->is_open()) {
            acceptor_->async_accept(*accepted->stream_,
                                    [this, accepted](const std::error_code& error) { OnAccepted(accepted, error); });
            return true;
        }
    }
    SetError(kWsaNotSocket);
    // Undoes the steps above: the first two calls drop the pending-accept references, Close drops
    // the listener link, and the last Release takes the new socket from 1 to 0 and deletes it.
    Release();
    accepted->Release();
    accepted->Close();
    accepted->Release();
    return false;
}

void Socket::OnAccepted(Socket* accepted, const std::error_code& error) {
    accepted->SetError(WinSockErrorFrom(error));
    if (!error) {
        std::lock_guard lock(accepted->mutex_);
        std::error_code ignored;
        const tcp::endpoint local = accepted->stream_->local_endpoint(ignored);
        if (!ignored) accepted->localAddress = AddressRecord::From(local);
        const tcp::endpoint peer = accepted->stream_->remote_endpoint(ignored);
        if (!ignored) accepted->peerAddress = AddressRecord::From(peer);
        accepted->open_.store(accepted->stream_->is_open());
    }
    // The callback is taken out before it runs and is called without the lock, since it normally
    // starts a read, which locks this non-recursive mutex.
    Io::CompletionCallback callback = accepted->acceptCallback;
    accepted->acceptCallback = nullptr;
    if (callback != nullptr) callback(accepted);
    Release();
    accepted->Release();
}

// The caller holds mutex_. Re-arming cancels the previous wait, whose handler then only releases
// its reference. The mark covers a handler that was already queued as expired: if it carries 7 and
// activity_ has moved to 8, OnIdle ignores it.
void Socket::ArmIdleTimerLocked() {
    if (idleTimeoutMs_ == 0 || !idleTimer_) return;
    const uint64_t mark = ++activity_;
    AddRef();
    idleTimer_->expires_after(std::chrono::milliseconds(idleTimeoutMs_));
    idleTimer_->async_wait([this, mark](const std::error_code& error) {
        if (!error) OnIdle(mark);
        Release();
    });
}

void Socket::DisarmIdleTimer() {
    // The counter moves before the lock is taken, so an OnIdle still waiting for the mutex sees a
    // stale mark and leaves the socket open.
    ++activity_;
    std::lock_guard lock(mutex_);
    if (idleTimer_) idleTimer_->cancel();
}

// Uses CloseHandleLocked rather than Close, which would lock mutex_ again and also drop the
// listener link that the completion callback still needs.
void Socket::OnIdle(uint64_t mark) {
    std::lock_guard lock(mutex_);
    if (activity_.load() != mark || !stream_ || !stream_->is_open()) return;
    // The pending operation completes as aborted and reports the time-out.
    timedOut_.store(true);
    CloseHandleLocked();
}

// A set readCallback marks a read in progress. After Close binding_ is null and the error is
// kErrorInvalidHandle; after an idle close only the stream is shut and it is kWsaNotSocket.
int Socket::ReadAsync(Io::CompletionCallback callback) {
    if (readCallback != nullptr) {
        SetError(kWsaAlready);
        return -1;
    }
    std::lock_guard lock(mutex_);
    if (binding_ == nullptr || !stream_ || !stream_->is_open()) {
        SetError(binding_ == nullptr ? kErrorInvalidHandle : kWsaNotSocket);
        return -1;
    }
    readCallback = callback;
    AddRef();
    input.SetSize(kReceiveSize, kReceiveSize);
    ArmIdleTimerLocked();
    stream_->async_read_some(asio::buffer(input.data, kReceiveSize),
                             [this](const std::error_code& error, size_t bytes) { OnReadComplete(error, bytes); });
    return 0;
}

void Socket::OnReadComplete(const std::error_code& error, size_t bytes) {
    // Must precede CompletionError: once the timer is disarmed, OnIdle can no longer set timedOut_
    // for this read.
    DisarmIdleTimer();
    int32_t code = CompletionError(error);
    if (code == 0) {
        input.size = static_cast<uint32_t>(bytes);
        if (bytes == 0) code = kWsaConnectionReset;
    }
    SetError(code);
    // Cleared before the call so that the callback can start the next read without getting
    // kWsaAlready.
    Io::CompletionCallback callback = readCallback.exchange(nullptr);
    if (callback != nullptr) callback(this);
    Release();
}

// Blocking form of ReadAsync, with no callback, timer or extra reference. Zero bytes count as a
// reset connection, so a successful return is above 0.
int Socket::Read() {
    if (!stream_ || !stream_->is_open()) {
        SetError(kWsaNotSocket);
        return -1;
    }
    input.SetSize(kReceiveSize, kReceiveSize);
    std::error_code error;
    const size_t bytes = stream_->read_some(asio::buffer(input.data, kReceiveSize), error);
    if (error || bytes == 0) {
        SetError(error ? WinSockErrorFrom(error) : kWsaConnectionReset);
        return -1;
    }
    input.size = static_cast<uint32_t>(bytes);
    return static_cast<int>(bytes);
}

int Socket::WriteAsync(const Io::IoBuffer& buffer, Io::CompletionCallback callback) {
    if (writeCallback != nullptr) {
        SetError(kWsaAlready);
        return -1;
    }
    // The operation writes from output, not from the caller's buffer, because it may need several
    // partial writes after this method has returned.
    output.Assign(buffer.data, buffer.size);
    std::lock_guard lock(mutex_);
    if (binding_ == nullptr || !stream_ || !stream_->is_open()) {
        SetError(binding_ == nullptr ? kErrorInvalidHandle : kWsaNotSocket);
        return -1;
    }
    writeCallback = callback;
    AddRef();
    ArmIdleTimerLocked();
    IssueWriteLocked();
    return 0;
}

void Socket::IssueWriteLocked() {
    stream_->async_write_some(asio::buffer(output.data, output.size),
                              [this](const std::error_code& error, size_t bytes) { OnWriteComplete(error, bytes); });
}

// A partial write keeps the callback and the reference and issues the rest: if 65536 of 100000
// bytes went out, 34464 remain. The timer is re-armed each time, so the limit applies to a lack of
// progress, not to the whole message.
void Socket::OnWriteComplete(const std::error_code& error, size_t bytes) {
    int32_t code = CompletionError(error);
    if (code == 0 && bytes == 0) code = kWsaConnectionReset;
    if (code == 0) {
        output.Consume(static_cast<uint32_t>(bytes));
        if (output.size > 0) {
            std::lock_guard lock(mutex_);
            if (stream_->is_open()) {
                ArmIdleTimerLocked();
                IssueWriteLocked();  // the next completion continues
                return;
            }
            code = timedOut_.load() ? kWsaTimedOut : kWsaNotSocket;
        }
    }
    DisarmIdleTimer();
    SetError(code);
    Io::CompletionCallback callback = writeCallback.exchange(nullptr);
    if (callback != nullptr) callback(this);
    Release();
}

// Blocks until everything is sent. An empty buffer returns 0 without touching the stream; a
// failure returns -1 even if some bytes have already gone out.
int Socket::Write(const Io::IoBuffer& buffer) {
    if (!stream_ || !stream_->is_open()) {
        SetError(kWsaNotSocket);
        return -1;
    }
    uint32_t sent = 0;
    while (sent < buffer.size) {
        std::error_code error;
        const size_t bytes = stream_->write_some(asio::buffer(buffer.data + sent, buffer.size - sent), error);
        if (error || bytes == 0) {
            SetError(error ? WinSockErrorFrom(error) : kWsaConnectionReset);
            return -1;
        }
        sent += static_cast<uint32_t>(bytes);
    }
    return static_cast<int>(buffer.size);
}

// The caller holds mutex_. Closing makes pending operations complete with an error, which lets
// their handlers release their references. The optionals stay filled because those handlers still
// look at stream_.
void Socket::CloseHandleLocked() {
    std::error_code ignored;
    if (stream_ && stream_->is_open()) {
        stream_->shutdown(tcp::socket::shutdown_both, ignored);
        stream_->close(ignored);
    }
    if (acceptor_ && acceptor_->is_open()) acceptor_->close(ignored);
    open_.store(false);
}

void Socket::Close() {
    {
        std::lock_guard lock(mutex_);
        CloseHandleLocked();
        if (idleTimer_) idleTimer_->cancel();
        binding_ = nullptr;
    }
    // The exchange lets only one call release the link, however often Close runs. It is done after
    // the mutex is unlocked because this Release may destroy the listening socket.
    if (Socket* link = listener.exchange(nullptr)) link->Release();
}

}  // namespace Orvane::Net
