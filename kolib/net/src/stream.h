// ko::net::stream: one TCP socket with its owner's callbacks, optional TLS,
// and a receive and a send chain of 64 KiB chunks. Every network action is an
// asynchronous sequence (a ko::task) that continues, after a wait, on a thread
// of the library's completion pool; a failure is raised to whoever awaits it
// as a system error holding a Windows Sockets code (10101 for a peer that
// closed) or a security status.
//
// A sequence keeps its stream alive until it ends, so an owner may drop its
// stream while a receive is still pending.
#pragma once

#include <sys/uio.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "credentials_handle.h"
#include "identifiers.h"
#include "kocore/chunk_buffer.h"
#include "task.h"

typedef struct bio_st BIO;

namespace ko::net {

class stream;
class waiting_thread;
using stream_ptr = std::shared_ptr<stream>;

// State flags of a socket handle.
inline constexpr std::uint32_t socket_bound = 0x1;
inline constexpr std::uint32_t socket_accepted = 0x2;
inline constexpr std::uint32_t socket_connected = 0x4;
inline constexpr std::uint32_t socket_listening = 0x8;

// Windows Sockets and Win32 codes the layer raises.
inline constexpr int error_disconnected = 10101;     // WSAEDISCON
inline constexpr int error_no_buffer_space = 10055;  // WSAENOBUFS
inline constexpr int error_operation_aborted = 995;  // ERROR_OPERATION_ABORTED

// The length of a socket address from its family: 16 (AF_INET), 28
// (AF_INET6), 0 otherwise.
unsigned address_length(const Vu::SocketAddress& address) noexcept;

// The native IPv4 socket (non-blocking) with its state flags and addresses.
class socket_handle {
public:
    // A new socket; raises the failing call's error.
    static std::shared_ptr<socket_handle> create();
    // Takes over a connected non-blocking socket (an accepted one).
    static std::shared_ptr<socket_handle> adopt(int fd);
    ~socket_handle();
    socket_handle(const socket_handle&) = delete;
    socket_handle& operator=(const socket_handle&) = delete;

    int native() const noexcept { return m_fd; }

    // Binds to the address (flag 0x1, local address stored); raises the error.
    void bind(const Vu::SocketAddress& address);
    // Listens (flag 0x8); raises the error.
    void listen(int backlog);
    // Lets a listener bind a port whose last connections still wait out
    // their close (TIME_WAIT), as Windows lets it; call before bind.
    void reuse_address() noexcept;
    // Reads the local and the peer address back from the system.
    void update_addresses() noexcept;

    std::atomic<std::uint32_t> flags{0};
    // The last receive took less than it had room for, so the socket is
    // likely empty (one receive runs at a time).
    bool drained = false;
    // Something was sent since the last receive began: the peer may now be
    // waiting for the answer to it rather than pushing a run of its own.
    std::atomic<bool> sent_since_receive{false};

    // The fewest bytes that make the socket readable (its receive low-water
    // mark; 1 unless a receive raised it for one wait). Sets it only when it
    // changes; false, with errno, when the system refused.
    bool set_low_water(int bytes) noexcept;
    Vu::SocketAddress local{};
    Vu::SocketAddress remote{};

    // Suspends until the socket is readable or writable; the Win32 code 995
    // when the wait was cancelled (close), else 0. Inside run_here the
    // waiting thread polls for it itself; elsewhere the reactor watches and
    // the completion pool resumes.
    struct waiter;
    waiter readable();
    waiter writable();
    // As readable, but inside run_here it also ends, with 0, once `bound`
    // has passed (the caller then reads whatever is there); elsewhere it is
    // readable itself.
    waiter readable_within(std::chrono::nanoseconds bound);
    // Cancels every wait, now and later.
    void cancel() noexcept;
    bool cancelled() noexcept;

    // For waiting_thread: a run that polls for this socket (false when it is
    // cancelled already), and a wait handed to the reactor.
    bool remember_waiting_thread(waiting_thread* run);
    void forget_waiting_thread(waiting_thread* run) noexcept;
    void start_reactor_wait(bool write, int& error, std::coroutine_handle<> resume);

private:
    struct io;
    explicit socket_handle(int fd);
    void start_wait(bool write, int& error, std::coroutine_handle<> resume, std::chrono::nanoseconds bound);

    int m_fd;
    int m_lowWater = 1;
    std::unique_ptr<io> m_io;  // made by the first reactor wait
    std::mutex m_lock;
    bool m_cancelled = false;
    std::vector<waiting_thread*> m_runs;
};

struct socket_handle::waiter {
    socket_handle* handle;
    bool write;
    std::chrono::nanoseconds bound{0};  // zero: none
    int error = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> resume) { handle->start_wait(write, error, resume, bound); }
    int await_resume() const noexcept { return error; }
};

// The owner's view of the plain steps; every callback has an empty default.
// The buffers are those that went over the wire (TLS records and handshake
// tokens on a secured stream).
class socket_callbacks {
public:
    virtual ~socket_callbacks() = default;
    virtual void on_connecting(stream&) {}
    virtual void on_connected(stream&) {}
    virtual void on_accepting(stream& /*listening*/, stream& /*accepted*/) {}
    virtual void on_accepted(stream& /*listening*/, stream& /*accepted*/, io_buffer& /*accept buffer*/) {}
    virtual void on_receiving(stream&, io_buffer&) {}
    virtual void on_received(stream&, io_buffer&) {}
    virtual void on_sending(stream&, io_buffer&) {}
    virtual void on_sent(stream&, io_buffer&) {}
    virtual void on_closing(stream&) {}
    virtual void on_closed(stream&) {}
};

struct ssl_state;

// The owner's view of the TLS steps.
class ssl_callbacks {
public:
    virtual ~ssl_callbacks() = default;
    virtual void on_handshaking(stream&, ssl_state&) {}
    virtual void on_handshake_done(stream&, ssl_state&) {}
    virtual void on_shutting_down(stream&, ssl_state&) {}
    virtual void on_shutdown_done(stream&, ssl_state&) {}
};

struct stream_sizes {
    std::uint32_t header = 0;
    std::uint32_t trailer = 0;
    std::uint32_t maximum_message = 0;
    std::uint32_t buffers = 0;
    std::uint32_t block_size = 0;
};

// The owner's callbacks of a stream. The owner lets them go when it closes
// the socket, which may be on another thread while an accept, a receive or
// a send on this one reports through them: each report takes a reference of
// its own first, so the callbacks it calls stay alive through the call.
template <class Callbacks>
class callback_slot {
public:
    callback_slot() = default;
    callback_slot(const callback_slot&) = delete;
    callback_slot& operator=(const callback_slot& other)
    {
        std::shared_ptr<Callbacks> theirs = other.get();
        const std::lock_guard<std::mutex> hold(m_lock);
        m_held.swap(theirs);
        return *this;
    }
    callback_slot& operator=(std::shared_ptr<Callbacks> callbacks)
    {
        {
            const std::lock_guard<std::mutex> hold(m_lock);
            m_held.swap(callbacks);
        }
        return *this;  // the ones let go, released outside the lock
    }
    void reset() { *this = nullptr; }
    // The callbacks now (null when there are none), held for the caller.
    std::shared_ptr<Callbacks> get() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_held;
    }
    void swap(callback_slot& other)
    {
        std::shared_ptr<Callbacks> mine = get();
        std::shared_ptr<Callbacks> theirs = other.get();
        *this = std::move(theirs);
        other = std::move(mine);
    }

private:
    mutable std::mutex m_lock;
    std::shared_ptr<Callbacks> m_held;
};

// The TLS state of a stream: credentials, the session (OpenSSL, over a pair
// of memory BIOs), the 64 KiB input and output buffers and the record sizes.
struct ssl_state {
    ssl_state() = default;
    explicit ssl_state(credentials_handle credentials) noexcept : credentials(std::move(credentials)) {}
    ssl_state(const ssl_state&) = delete;
    ssl_state& operator=(const ssl_state&) = delete;
    ~ssl_state();
    void swap(ssl_state& other) noexcept;

    credentials_handle credentials;
    SSL* session = nullptr;
    BIO* network_in = nullptr;   // bytes from the peer, for the session to read
    BIO* network_out = nullptr;  // bytes the session wrote, for the peer
    io_buffer input;
    io_buffer output;
    stream_sizes sizes;
    callback_slot<ssl_callbacks> callbacks;
    bool established = false;
    // The session is shared by the receive and the send path.
    std::unique_ptr<std::mutex> lock = std::make_unique<std::mutex>();
};

class stream : public std::enable_shared_from_this<stream> {
public:
    static stream_ptr create() { return std::make_shared<stream>(); }

    // Secured when TLS credentials are present and valid.
    bool secured() const noexcept { return tls.credentials.valid(); }

    std::shared_ptr<socket_handle> handle;
    // A receive inside run_here while the peer pushes a run at us (nothing
    // sent since the last receive, which drained the socket) may wait for
    // more than it needs, up to this many bytes or a short bound: the owner
    // raises it when it knows more follows at once (pending query answers),
    // and keeps it to what the peer is sure still to send when the peer then
    // waits for an answer (the rest of a request). 0: take what is there.
    std::size_t coalesce_at_most = 0;
    callback_slot<socket_callbacks> callbacks;
    ssl_state tls;
    chunk_buffer receive_chain;
    chunk_buffer send_chain;
};

// TCP connect, on_connected, then the TLS handshake (client) when secured.
task<void> connect(stream_ptr s, Vu::SocketAddress remote);
// Waits for one connection on the listening stream and makes it the accepted
// stream's socket (a secured listener gives it TLS on the same credentials,
// and it then plays the server's part). With receive_first the first bytes
// are read with the connection.
task<void> accept(stream_ptr listening, stream_ptr accepted, bool receive_first);
// The number of bytes held in the receive chain, reading when it holds none.
task<std::size_t> receive(stream_ptr s);
// Sends, then empties, the send chain.
task<void> send(stream_ptr s);
// Sends the pieces in their order, from where they lie (plain: gathered
// writes; TLS: records filled across pieces); they must stay until it ends.
task<void> send_pieces(stream_ptr s, std::span<const iovec> pieces);
// TLS close notification when secured and connected, then close.
task<void> shutdown(stream_ptr s);
// Close only (when any state flag is set).
task<void> close(stream_ptr s);

// True when bytes from the peer wait in the stream for the next read
// (received into the chain, or application data held by the TLS session): a
// poll of the socket does not see those. Call only while no receive runs.
bool holds_input(stream& s) noexcept;

// The TLS steps (used by the sequences above).
task<void> tls_handshake(stream_ptr s);
task<std::size_t> tls_receive(stream_ptr s, io_buffer& destination);
task<void> tls_send(stream_ptr s, io_buffer& source);
task<void> tls_send_pieces(stream_ptr s, std::span<const iovec> pieces);
task<void> tls_shutdown(stream_ptr s);

// The plain operations on the stream's socket (with their callbacks).
task<void> receive_into(stream_ptr s, io_buffer& buffer);
task<void> send_from(stream_ptr s, io_buffer& buffer);
void close_socket(stream& s);

// Raises a Windows Sockets code (or Win32 code) as a system error.
[[noreturn]] void throw_socket_error(int code);
// The Windows Sockets code of an errno value.
int socket_error_of(int error) noexcept;

}  // namespace ko::net
