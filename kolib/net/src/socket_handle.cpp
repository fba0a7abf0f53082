// The native socket of a stream and the waits for it: one Asio reactor thread
// watches the sockets; a ready socket's waiter continues on the completion
// pool, where the sequence makes its next system call itself.
#if defined(__SANITIZE_THREAD__) && defined(__GNUC__) && !defined(__clang__)
// Asio's reactor fences its queues; ThreadSanitizer cannot model fences, but
// the reactor's own locks order everything the waits hand over.
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <thread>

#include "kocore/completion_pool.h"
#include "platform/winsock_error.h"
#include "security_status.h"
#include "stream.h"
#include "waiting_thread.h"

namespace ko::net {

namespace {

// The one reactor of the process; it lives until the process ends.
class reactor {
public:
    // The object is never deleted, so the detached thread and sockets closed during process exit
    // still find a live context.
    static reactor& instance()
    {
        static reactor* const made = new reactor();
        return *made;
    }
    asio::io_context& context() noexcept { return m_context; }

private:
    // run() returns as soon as its context has no work; the guard keeps it running while no socket
    // is waited for.
    reactor() : m_work(asio::make_work_guard(m_context)), m_thread([this] { m_context.run(); }) { m_thread.detach(); }

    // Members are initialised in this order: the guard needs the context, and the thread must
    // start last, once both exist.
    asio::io_context m_context;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    std::thread m_thread;
};

}  // namespace

struct socket_handle::io {
    // From here the descriptor owns fd and closes it, which is why the destructor of socket_handle
    // closes one or the other, not both.
    explicit io(int fd) : descriptor(reactor::instance().context(), fd) {}
    asio::posix::stream_descriptor descriptor;
};

// 16 and 28 are the sizes of sockaddr_in and sockaddr_in6. Another family gives 0, which makes
// bind fail.
unsigned address_length(const Vu::SocketAddress& address) noexcept
{
    return address.base.sa_family == AF_INET ? 16 : address.base.sa_family == AF_INET6 ? 28 : 0;
}

int socket_error_of(int error) noexcept { return qm::platform::winsock::WinSockErrorFromErrno(error); }

void throw_socket_error(int code) { throw_status(static_cast<HRESULT>(code)); }

std::shared_ptr<socket_handle> socket_handle::create()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        throw_socket_error(socket_error_of(errno));
    // An abortive close is never wanted; lingering off lets close return at once.
    const linger off{0, 0};
    if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off) != 0) {
        const int error = errno;
        ::close(fd);
        throw_socket_error(socket_error_of(error));
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    try {
        return std::shared_ptr<socket_handle>(new socket_handle(fd));
    } catch (...) {
        ::close(fd);
        throw;
    }
}

// Takes over a descriptor that is already open. Its non-blocking and close-on-exec modes stay as
// they came, and the options are set without checking, so a refused option does not cost the
// connection.
std::shared_ptr<socket_handle> socket_handle::adopt(int fd)
{
    const linger off{0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    try {
        return std::shared_ptr<socket_handle>(new socket_handle(fd));
    } catch (...) {
        ::close(fd);
        throw;
    }
}

socket_handle::socket_handle(int fd) : m_fd(fd) {}

socket_handle::~socket_handle()
{
    // The reactor's descriptor, when there is one, closes the socket.
    if (m_io) {
        std::error_code ignored;
        m_io->descriptor.close(ignored);
    } else {
        ::close(m_fd);
    }
}

void socket_handle::bind(const Vu::SocketAddress& address)
{
    if (::bind(m_fd, &address.base, address_length(address)) != 0) {
        const int error = errno;
        // Cleared flags tell Socket::Listen that this handle is of no use, so the next call makes
        // a new descriptor instead of reporting success.
        flags = 0;
        throw_socket_error(socket_error_of(error));
    }
    // Reads back what the system chose: binding to port 0 leaves the real port in local.
    update_addresses();
    flags |= socket_bound;
}

void socket_handle::reuse_address() noexcept
{
    const int on = 1;
    ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void socket_handle::listen(int backlog)
{
    if (::listen(m_fd, backlog) != 0)
        throw_socket_error(socket_error_of(errno));
    flags |= socket_listening;
}

void socket_handle::update_addresses() noexcept
{
    socklen_t length = sizeof local;
    if (::getsockname(m_fd, &local.base, &length) != 0)
        local = {};
    // getsockname has overwritten the length, so it is set again. Without a peer the next call
    // fails and remote becomes zero.
    length = sizeof remote;
    if (::getpeername(m_fd, &remote.base, &length) != 0)
        remote = {};
}

socket_handle::waiter socket_handle::readable() { return waiter{this, false}; }
socket_handle::waiter socket_handle::writable() { return waiter{this, true}; }
socket_handle::waiter socket_handle::readable_within(std::chrono::nanoseconds bound)
{
    return waiter{this, false, bound};
}

bool socket_handle::set_low_water(int bytes) noexcept
{
    // Saves a system call when the mark is unchanged. m_lowWater moves after the system took the
    // value, so a failed change is tried again next time.
    if (bytes == m_lowWater)
        return true;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_RCVLOWAT, &bytes, sizeof bytes) != 0)
        return false;
    m_lowWater = bytes;
    return true;
}

void socket_handle::start_wait(bool write, int& error, std::coroutine_handle<> resume, std::chrono::nanoseconds bound)
{
    if (waiting_thread* run = waiting_thread::current()) {
        run->add_wait(*this, write, error, resume, bound);
        return;
    }
    start_reactor_wait(write, error, resume);
}

// The cancelled check and the registration share one lock with cancel, so a cancel either is seen
// here or finds the wait to abort. error is written through the reference before resume is
// submitted, and must live until then.
void socket_handle::start_reactor_wait(bool write, int& error, std::coroutine_handle<> resume)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cancelled) {
        error = error_operation_aborted;
        // Resumed from the pool, not here: the lock is held and the awaiting sequence is still
        // inside its suspension.
        Vu::CompletionPool::Instance().Submit([resume] { resume.resume(); });
        return;
    }
    // A socket only ever waited for by its callers' own threads never joins
    // the reactor, whose thread would otherwise wake for its every packet.
    if (!m_io)
        m_io = std::make_unique<io>(m_fd);
    m_io->descriptor.async_wait(write ? asio::posix::descriptor_base::wait_write : asio::posix::descriptor_base::wait_read,
                                [&error, resume](const std::error_code& failure) {
                                    error = failure ? error_operation_aborted : 0;
                                    // Keeps the sequence's work off the reactor thread, which the
                                    // waits of other sockets depend on.
                                    Vu::CompletionPool::Instance().Submit([resume] { resume.resume(); });
                                });
}

// False means cancelled and not remembered: the caller must not begin to wait, as no wake would
// come. The pointer is not owned, so a run has to be forgotten before it goes away.
bool socket_handle::remember_waiting_thread(waiting_thread* run)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_cancelled)
        return false;
    m_runs.push_back(run);
    return true;
}

void socket_handle::forget_waiting_thread(waiting_thread* run) noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto found = std::find(m_runs.begin(), m_runs.end(), run);
    if (found != m_runs.end())
        m_runs.erase(found);
}

bool socket_handle::cancelled() noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_cancelled;
}

void socket_handle::cancel() noexcept
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_cancelled = true;
    if (m_io) {
        std::error_code ignored;
        m_io->descriptor.cancel(ignored);
    }
    // Done under the lock, so that no run can be forgotten and destroyed before its wake. For the
    // same reason wake must not call back into methods that take m_lock.
    for (waiting_thread* run : m_runs)
        run->wake();
}

}  // namespace ko::net
