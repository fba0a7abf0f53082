// The plain sequences of a stream: connect, accept, receive, send, shutdown
// and close.
#include "stream.h"

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/winsock_error.h"
#include "security_status.h"
#include "waiting_thread.h"

namespace ko::net {

namespace {

// A receive while the peer streams at us waits for this many bytes (or the
// room it has, or what its owner allows, if less) ...
constexpr std::size_t kCoalescedReceiveBytes = 16u << 10;
// ... or this long, whichever comes first: a peer that sent the last of a
// run and now waits for us is answered this much later at most.
constexpr std::chrono::microseconds kCoalescedReceiveWait{500};

[[noreturn]] void fail(socket_handle& h, int code)
{
    h.flags = 0;
    throw_socket_error(code);
}

// Each piece is reported as a buffer of its own, as the chain's chunks are.
io_buffer piece_buffer(const iovec& piece)
{
    io_buffer buffer;
    buffer.data = static_cast<std::uint8_t*>(piece.iov_base);
    buffer.capacity = buffer.size = piece.iov_len;
    return buffer;
}

}  // namespace

task<void> receive_into(stream_ptr s, io_buffer& buffer)
{
    std::shared_ptr<socket_handle> h = s->handle;
    if (!h)
        throw_socket_error(qm::platform::winsock::kWsaNotSocket);
    if (const auto callbacks = s->callbacks.get())
        callbacks->on_receiving(*s, buffer);
    if (buffer.position > buffer.capacity)
        throw buffer_exception("resize");
    const bool answering = h->sent_since_receive.exchange(false, std::memory_order_relaxed);
    // A caller's thread that polls for the socket itself polls first when
    // the last receive left it drained: the PDUs of small answers (query
    // matches) come a segment each, and a receive tried first would fail
    // once for each. The poll returns at once when bytes are there.
    if (h->drained && waiting_thread::current()) {
        const std::size_t room = buffer.capacity - buffer.position;
        const std::size_t mark = std::min({room, kCoalescedReceiveBytes, s->coalesce_at_most});
        if (!answering && mark > 1) {
            // The peer is pushing a run at us (query matches, an image's
            // data) and we keep up with it: waking for each of its small
            // sends costs more than taking them together. Wait until the
            // mark's bytes are there, or for the short bound, whichever
            // comes first; then read whatever came. The mark goes back to 1
            // before anything else looks at the socket.
            if (!h->set_low_water(static_cast<int>(mark)))
                fail(*h, socket_error_of(errno));
            int error = 0;
            try {
                error = co_await h->readable_within(kCoalescedReceiveWait);
            } catch (...) {
                h->set_low_water(1);
                throw;
            }
            if (!h->set_low_water(1))
                fail(*h, socket_error_of(errno));
            if (error)
                fail(*h, error);
        } else if (const int error = co_await h->readable()) {
            fail(*h, error);
        }
    }
    for (;;) {
        const std::size_t room = buffer.capacity - buffer.position;
        const ssize_t n = ::recv(h->native(), buffer.data + buffer.position, room, 0);
        if (n > 0) {
            buffer.size = buffer.position + static_cast<std::size_t>(n);
            h->drained = static_cast<std::size_t>(n) < room;
            co_return;
        }
        if (n == 0)
            fail(*h, error_disconnected);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            fail(*h, socket_error_of(errno));
        if (const int error = co_await h->readable())
            fail(*h, error);
    }
}

task<void> send_from(stream_ptr s, io_buffer& buffer)
{
    std::shared_ptr<socket_handle> h = s->handle;
    if (!h)
        throw_socket_error(qm::platform::winsock::kWsaNotSocket);
    if (const auto callbacks = s->callbacks.get())
        callbacks->on_sending(*s, buffer);
    std::size_t at = buffer.position;
    if (at >= buffer.size)
        fail(*h, error_disconnected);  // a send that moves nothing
    h->sent_since_receive.store(true, std::memory_order_relaxed);
    // The whole buffer goes out, as one overlapped send would take it.
    while (at < buffer.size) {
        const ssize_t n = ::send(h->native(), buffer.data + at, buffer.size - at, MSG_NOSIGNAL);
        if (n > 0) {
            at += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0)
            fail(*h, error_disconnected);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            fail(*h, socket_error_of(errno));
        if (const int error = co_await h->writable())
            fail(*h, error);
    }
}

task<void> connect(stream_ptr s, Vu::SocketAddress remote)
{
    if (!s->handle)
        s->handle = socket_handle::create();
    std::shared_ptr<socket_handle> h = s->handle;
    if (const auto callbacks = s->callbacks.get())
        callbacks->on_connecting(*s);
    if (!(h->flags & socket_bound)) {
        Vu::SocketAddress wildcard{};
        wildcard.base.sa_family = remote.base.sa_family;
        h->bind(wildcard);
    }
    int error = 0;
    if (::connect(h->native(), &remote.base, address_length(remote)) != 0) {
        error = errno;
        if (error == EINPROGRESS || error == EINTR) {
            if (const int waited = co_await h->writable())
                fail(*h, waited);
            socklen_t length = sizeof error;
            if (::getsockopt(h->native(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
        }
    }
    if (error)
        fail(*h, socket_error_of(error));
    h->update_addresses();
    h->flags |= socket_connected;
    if (const auto callbacks = s->callbacks.get())
        callbacks->on_connected(*s);
    if (s->secured())
        co_await tls_handshake(s);
}

task<void> accept(stream_ptr listening, stream_ptr accepted, bool receive_first)
{
    std::shared_ptr<socket_handle> listener = listening->handle;
    if (!listener)
        throw_socket_error(qm::platform::winsock::kWsaNotSocket);
    if (listening->secured()) {
        // A fresh state on the listener's credentials; the accepted stream's
        // owner keeps watching its TLS steps.
        ssl_state fresh(listening->tls.credentials);
        fresh.callbacks = accepted->tls.callbacks;
        accepted->tls.swap(fresh);
    }
    if (const auto callbacks = listening->callbacks.get())
        callbacks->on_accepting(*listening, *accepted);

    io_buffer buffer = make_io_buffer();
    bool retried = false;
    int fd = -1;
    for (;;) {
        // A closed listener takes no connection, even one already waiting.
        if (listener->cancelled()) {
            accepted->handle.reset();
            throw_socket_error(error_operation_aborted);
        }
        fd = ::accept4(listener->native(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0)
            break;
        const int error = errno;
        if (error == EINTR)
            continue;
        // A peer that gave up before its connection was taken: wait for the next once.
        if (error == ECONNABORTED && !retried) {
            retried = true;
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (const int waited = co_await listener->readable()) {
                accepted->handle.reset();
                throw_socket_error(waited);
            }
            continue;
        }
        accepted->handle.reset();
        throw_socket_error(socket_error_of(error));
    }
    // The accepted connection replaces whatever socket the stream had.
    accepted->handle = socket_handle::adopt(fd);
    accepted->handle->update_addresses();
    accepted->handle->flags = socket_accepted;

    if (receive_first) {
        // What arrived with the connection: up to the buffer less the room
        // the system's accept would keep for two addresses.
        buffer.capacity -= 2 * (address_length(listener->local) + 16);
        const int fdAccepted = accepted->handle->native();
        for (;;) {
            const ssize_t n = ::recv(fdAccepted, buffer.data, buffer.capacity, 0);
            if (n > 0) {
                buffer.size = static_cast<std::size_t>(n);
                break;
            }
            if (n == 0)
                break;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                break;
            if (co_await accepted->handle->readable())
                break;
        }
        buffer.capacity = chunk_buffer::chunk_capacity;
    }
    if (const auto callbacks = listening->callbacks.get())
        callbacks->on_accepted(*listening, *accepted, buffer);
    if (buffer.size) {
        if (accepted->secured())
            accepted->tls.input = std::move(buffer);
        else
            accepted->receive_chain.write(buffer.data, buffer.size);
    }
    if (accepted->secured())
        co_await tls_handshake(accepted);
}

task<std::size_t> receive(stream_ptr s)
{
    const std::size_t held = s->receive_chain.content_length();
    if (held > 0)
        co_return held;
    io_buffer& chunk = s->receive_chain.empty_chunk();
    if (!s->secured()) {
        co_await receive_into(s, chunk);
        if (const auto callbacks = s->callbacks.get())
            callbacks->on_received(*s, chunk);
        co_return chunk.size;
    }
    co_return co_await tls_receive(s, chunk);
}

task<void> send(stream_ptr s)
{
    s->send_chain.rewind();
    const std::size_t count = s->send_chain.content_chunk_count();
    for (std::size_t i = 0; i < count; ++i) {
        io_buffer& chunk = s->send_chain.content_chunks()[i];
        if (chunk.size == 0)
            continue;
        if (s->secured()) {
            co_await tls_send(s, chunk);
        } else {
            co_await send_from(s, chunk);
            if (const auto callbacks = s->callbacks.get())
                callbacks->on_sent(*s, chunk);
        }
    }
    s->send_chain.empty();
}

task<void> send_pieces(stream_ptr s, std::span<const iovec> pieces)
{
    if (s->secured()) {
        co_await tls_send_pieces(s, pieces);
        co_return;
    }
    std::shared_ptr<socket_handle> h = s->handle;
    if (!h)
        throw_socket_error(qm::platform::winsock::kWsaNotSocket);
    h->sent_since_receive.store(true, std::memory_order_relaxed);
    constexpr std::size_t kPiecesPerCall = 512;  // well below IOV_MAX
    iovec batch[kPiecesPerCall];
    std::size_t next = 0;       // the first piece not wholly sent
    std::size_t done = 0;       // bytes of it already sent
    std::size_t announced = 0;  // pieces told to on_sending
    while (next < pieces.size()) {
        std::size_t count = 0;
        for (std::size_t i = next; i < pieces.size() && count < kPiecesPerCall; ++i) {
            if (i >= announced) {
                announced = i + 1;
                if (const auto callbacks = s->callbacks.get()) {
                    io_buffer b = piece_buffer(pieces[i]);
                    callbacks->on_sending(*s, b);
                }
            }
            if (pieces[i].iov_len == 0)
                continue;
            batch[count] = pieces[i];
            if (i == next) {
                batch[count].iov_base = static_cast<std::uint8_t*>(batch[count].iov_base) + done;
                batch[count].iov_len -= done;
            }
            ++count;
        }
        std::size_t sent = 0;
        if (count > 0) {
            msghdr message{};
            message.msg_iov = batch;
            message.msg_iovlen = count;
            const ssize_t n = ::sendmsg(h->native(), &message, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                if (errno != EAGAIN && errno != EWOULDBLOCK)
                    fail(*h, socket_error_of(errno));
                if (const int error = co_await h->writable())
                    fail(*h, error);
                continue;
            }
            if (n == 0)
                fail(*h, error_disconnected);
            sent = static_cast<std::size_t>(n);
        }
        // Whole pieces (and empty ones) are reported as sent.
        while (next < pieces.size() && pieces[next].iov_len - done <= sent) {
            sent -= pieces[next].iov_len - done;
            done = 0;
            if (const auto callbacks = s->callbacks.get()) {
                io_buffer b = piece_buffer(pieces[next]);
                callbacks->on_sent(*s, b);
            }
            ++next;
            if (next >= announced)
                break;
        }
        done += sent;
    }
}

void close_socket(stream& s)
{
    if (!s.handle)
        return;
    socket_handle& h = *s.handle;
    if (const auto callbacks = s.callbacks.get())
        callbacks->on_closing(s);
    int error = 0;
    if (!(h.flags & socket_listening) && (h.flags & (socket_accepted | socket_connected))) {
        if (::shutdown(h.native(), SHUT_RDWR) != 0 && errno != ENOTCONN)
            error = socket_error_of(errno);
    } else if (h.flags & socket_listening) {
        // The descriptor lives on while anything still holds the handle; the
        // system must stop listening now, or connections keep arriving at a
        // closed listener and a new one cannot take the port.
        ::shutdown(h.native(), SHUT_RDWR);
    }
    h.cancel();
    h.flags = 0;
    h.remote = {};
    if (error)
        throw_socket_error(error);
}

task<void> shutdown(stream_ptr s)
{
    if (!s->handle)
        co_return;
    const std::uint32_t flags = s->handle->flags;
    if (!(flags & socket_listening) && s->secured() && (flags & (socket_accepted | socket_connected)) &&
        s->tls.established)
        co_await tls_shutdown(s);
    close_socket(*s);
    if (const auto callbacks = s->callbacks.get())
        callbacks->on_closed(*s);
}

task<void> close(stream_ptr s)
{
    if (s->handle && s->handle->flags != 0) {
        close_socket(*s);
        if (const auto callbacks = s->callbacks.get())
            callbacks->on_closed(*s);
    }
    co_return;
}

}  // namespace ko::net
