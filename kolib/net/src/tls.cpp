// TLS on a stream: one OpenSSL session per stream over a pair of memory BIOs,
// so that every handshake token and record passes through the stream's own
// buffers and callbacks, and the session's outcomes become the security
// statuses callers test.
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "security_status.h"
#include "stream.h"

namespace ko::net {

namespace {

constexpr std::size_t kMaximumRecord = 16384;

HRESULT VerifyStatus(long result)
{
    switch (result) {
    case X509_V_ERR_CERT_HAS_EXPIRED:
    case X509_V_ERR_CERT_NOT_YET_VALID:
        return sec::E_CERT_EXPIRED;
    case X509_V_ERR_HOSTNAME_MISMATCH:
    case X509_V_ERR_IP_ADDRESS_MISMATCH:
        return sec::E_WRONG_PRINCIPAL;
    case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
    case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
    case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
    case X509_V_ERR_CERT_UNTRUSTED:
        return sec::E_UNTRUSTED_ROOT;
    default:
        return sec::E_CERT_UNKNOWN;
    }
}

// Why a handshake failed, as a security status.
HRESULT HandshakeFailure(SSL* session)
{
    const long verified = SSL_get_verify_result(session);
    const unsigned long error = ERR_peek_last_error();
    ERR_clear_error();
    if (verified != X509_V_OK)
        return VerifyStatus(verified);
    switch (ERR_GET_REASON(error)) {
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_NO_PROTOCOLS_AVAILABLE:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    case SSL_R_WRONG_SSL_VERSION:
    case SSL_R_VERSION_TOO_LOW:
        return sec::E_UNSUPPORTED_FUNCTION;
    case SSL_R_NO_SHARED_CIPHER:
    case SSL_R_SSLV3_ALERT_HANDSHAKE_FAILURE:
        return sec::E_ALGORITHM_MISMATCH;
    default:
        return sec::E_ILLEGAL_MESSAGE;
    }
}

// Moves what the session wrote into the output buffer, up to its capacity;
// true when it holds something.
bool TakeOutput(ssl_state& t)
{
    const int n = BIO_read(t.network_out, t.output.data, static_cast<int>(t.output.capacity));
    t.output.size = n > 0 ? static_cast<std::size_t>(n) : 0;
    t.output.position = 0;
    return t.output.size > 0;
}

// Hands the received bytes of the input buffer to the session.
void FeedInput(ssl_state& t)
{
    if (t.input.size > 0) {
        if (BIO_write(t.network_in, t.input.data, static_cast<int>(t.input.size)) != static_cast<int>(t.input.size))
            throw std::bad_alloc();
    }
    t.input.size = 0;
    t.input.position = 0;
}

void AllocateBuffers(ssl_state& t)
{
    if (!t.input.data)
        t.input = make_io_buffer();
    if (!t.output.data)
        t.output = make_io_buffer();
}

void StartSession(stream& s, bool server)
{
    ssl_state& t = s.tls;
    if (t.session)
        return;
    SSL* session = new_tls_session(t.credentials, server);
    BIO* in = BIO_new(BIO_s_mem());
    BIO* out = BIO_new(BIO_s_mem());
    if (!in || !out) {
        BIO_free(in);
        BIO_free(out);
        SSL_free(session);
        throw std::bad_alloc();
    }
    BIO_set_mem_eof_return(in, -1);  // an empty input means "more to come"
    SSL_set_bio(session, in, out);
    if (server)
        SSL_set_accept_state(session);
    else
        SSL_set_connect_state(session);
    t.session = session;
    t.network_in = in;
    t.network_out = out;
}

// Sends whatever the session has written, in buffers of up to 64 KiB.
task<void> Flush(stream_ptr s)
{
    ssl_state& t = s->tls;
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(*t.lock);
            if (!TakeOutput(t))
                co_return;
        }
        co_await send_from(s, t.output);
        if (const auto callbacks = s->callbacks.get())
            callbacks->on_sent(*s, t.output);
    }
}

// Steps `next` and `done` past the pieces sent whole; true while any is left.
bool pieces_left(std::span<const iovec> pieces, std::size_t& next, std::size_t& done)
{
    while (next < pieces.size() && done == pieces[next].iov_len) {
        ++next;
        done = 0;
    }
    return next < pieces.size();
}

}  // namespace

ssl_state::~ssl_state()
{
    SSL_free(session);  // frees both BIOs
}

void ssl_state::swap(ssl_state& other) noexcept
{
    std::swap(credentials, other.credentials);
    std::swap(session, other.session);
    std::swap(network_in, other.network_in);
    std::swap(network_out, other.network_out);
    std::swap(input, other.input);
    std::swap(output, other.output);
    std::swap(sizes, other.sizes);
    callbacks.swap(other.callbacks);
    std::swap(established, other.established);
    std::swap(lock, other.lock);
}

task<void> tls_handshake(stream_ptr s)
{
    ssl_state& t = s->tls;
    const bool server = s->handle && (s->handle->flags & socket_accepted);
    if (const auto callbacks = t.callbacks.get())
        callbacks->on_handshaking(*s, t);
    AllocateBuffers(t);
    StartSession(*s, server);
    // A server reads the client's first message before its first step; a
    // client steps first, without input.
    bool readFirst = server;
    for (;;) {
        if (t.input.size == 0 && readFirst) {
            co_await receive_into(s, t.input);
            if (const auto callbacks = s->callbacks.get())
                callbacks->on_received(*s, t.input);
        }
        readFirst = true;
        int result = 0;
        int error = SSL_ERROR_NONE;
        HRESULT status = sec::E_OK;
        {
            std::lock_guard<std::mutex> guard(*t.lock);
            FeedInput(t);
            result = SSL_do_handshake(t.session);
            if (result != 1) {
                error = SSL_get_error(t.session, result);
                // Read now: OpenSSL's error queue belongs to this thread.
                if (error == SSL_ERROR_WANT_X509_LOOKUP) {
                    ERR_clear_error();
                    status = sec::I_INCOMPLETE_CREDENTIALS;
                } else if (error != SSL_ERROR_WANT_READ) {
                    status = HandshakeFailure(t.session);
                }
            }
        }
        // A token, or the alert that tells the peer why this side gives up.
        co_await Flush(s);
        if (result == 1)
            break;
        if (status != sec::E_OK)
            throw_status(status);
    }
    const bool aead = SSL_version(t.session) >= TLS1_3_VERSION;
    t.sizes.header = aead ? 5 : 13;
    t.sizes.trailer = aead ? 17 : 64;
    t.sizes.maximum_message = static_cast<std::uint32_t>(kMaximumRecord);
    t.sizes.buffers = 4;
    t.sizes.block_size = 16;
    t.established = true;
    if (const auto callbacks = t.callbacks.get())
        callbacks->on_handshake_done(*s, t);
}

bool holds_input(stream& s) noexcept
{
    if (s.receive_chain.content_length() > 0)
        return true;
    ssl_state& t = s.tls;
    if (!t.session || !t.lock)
        return false;
    std::lock_guard<std::mutex> guard(*t.lock);
    try {
        FeedInput(t);
    } catch (...) {
        return true;  // the next read meets the failure
    }
    if (SSL_pending(t.session) > 0)
        return true;
    if (BIO_ctrl_pending(t.network_in) == 0)
        return false;
    // Records that carry no data (session tickets after the handshake) are
    // no input: the session takes them now, as a read would.
    unsigned char byte = 0;
    if (SSL_peek(t.session, &byte, 1) > 0)
        return true;
    const int error = SSL_get_error(t.session, 0);
    ERR_clear_error();
    // Part of a record (the rest is on its way), or a close or failure that
    // the next read reports.
    return error != SSL_ERROR_WANT_READ || BIO_ctrl_pending(t.network_in) > 0;
}

task<std::size_t> tls_receive(stream_ptr s, io_buffer& destination)
{
    ssl_state& t = s->tls;
    if (!t.session)
        throw_status(sec::E_INVALID_HANDLE);
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(*t.lock);
            FeedInput(t);
            if (destination.position >= destination.capacity)
                throw buffer_exception("write");
            const int n = SSL_read(t.session, destination.data + destination.position,
                                   static_cast<int>(destination.capacity - destination.position));
            if (n > 0) {
                destination.size = std::max(destination.size, destination.position + static_cast<std::size_t>(n));
                co_return destination.size;
            }
            const int error = SSL_get_error(t.session, n);
            if (error == SSL_ERROR_ZERO_RETURN) {
                ERR_clear_error();
                throw_status(sec::I_CONTEXT_EXPIRED);  // the peer's close notification
            }
            if (error != SSL_ERROR_WANT_READ) {
                ERR_clear_error();
                throw_status(sec::E_DECRYPT_FAILURE);
            }
            // A full input buffer's worth without one whole record.
            if (BIO_ctrl_pending(t.network_in) >= t.input.capacity)
                throw_status(sec::E_INSUFFICIENT_MEMORY);
        }
        co_await receive_into(s, t.input);
        if (const auto callbacks = s->callbacks.get())
            callbacks->on_received(*s, t.input);
    }
}

task<void> tls_send(stream_ptr s, io_buffer& source)
{
    const iovec piece{source.data + source.position, source.size > source.position ? source.size - source.position : 0};
    co_await tls_send_pieces(s, std::span<const iovec>(&piece, 1));
}

task<void> tls_send_pieces(stream_ptr s, std::span<const iovec> pieces)
{
    ssl_state& t = s->tls;
    if (!t.session || !t.established)
        throw_status(sec::E_INVALID_HANDLE);
    const std::size_t recordOutput = t.sizes.header + t.sizes.maximum_message + t.sizes.trailer;
    if (recordOutput > t.output.capacity)
        throw buffer_exception("resize");
    // Records are full except the last: short pieces (a PDU header) are
    // gathered with what follows them instead of going out as records of
    // their own. A record lying whole inside one piece, or the last piece's
    // rest, is encrypted from where it lies.
    std::unique_ptr<std::uint8_t[]> gathered;
    std::size_t next = 0, done = 0;
    for (;;) {
        bool finished = false;
        {
            std::lock_guard<std::mutex> guard(*t.lock);
            // Anything the session still has to say (a key update) goes
            // first; then one record a send, as the wire shows it.
            if (pieces_left(pieces, next, done) && BIO_ctrl_pending(t.network_out) + recordOutput <= t.output.capacity) {
                const std::uint8_t* record;
                std::size_t length;
                const auto* at = static_cast<const std::uint8_t*>(pieces[next].iov_base) + done;
                bool last = true;  // nothing follows this piece's rest
                for (std::size_t i = next + 1; i < pieces.size() && last; ++i)
                    last = pieces[i].iov_len == 0;
                if (last || pieces[next].iov_len - done >= t.sizes.maximum_message) {
                    record = at;
                    length = std::min<std::size_t>(t.sizes.maximum_message, pieces[next].iov_len - done);
                    done += length;
                } else {
                    if (!gathered)
                        gathered.reset(new std::uint8_t[t.sizes.maximum_message]);
                    length = 0;
                    while (length < t.sizes.maximum_message && pieces_left(pieces, next, done)) {
                        const std::size_t n =
                            std::min(t.sizes.maximum_message - length, pieces[next].iov_len - done);
                        std::memcpy(gathered.get() + length, static_cast<const std::uint8_t*>(pieces[next].iov_base) + done,
                                    n);
                        length += n;
                        done += n;
                    }
                    record = gathered.get();
                }
                if (SSL_write(t.session, record, static_cast<int>(length)) != static_cast<int>(length)) {
                    ERR_clear_error();
                    throw_status(sec::E_INTERNAL_ERROR);
                }
            }
            TakeOutput(t);
            finished = !pieces_left(pieces, next, done) && BIO_ctrl_pending(t.network_out) == 0;
        }
        if (t.output.size > 0) {
            co_await send_from(s, t.output);
            if (const auto callbacks = s->callbacks.get())
                callbacks->on_sent(*s, t.output);
        }
        if (finished)
            break;
    }
}

task<void> tls_shutdown(stream_ptr s)
{
    ssl_state& t = s->tls;
    if (const auto callbacks = t.callbacks.get())
        callbacks->on_shutting_down(*s, t);
    if (t.session) {
        {
            std::lock_guard<std::mutex> guard(*t.lock);
            if (SSL_shutdown(t.session) < 0)
                ERR_clear_error();
        }
        co_await Flush(s);
    }
    if (const auto callbacks = t.callbacks.get())
        callbacks->on_shutdown_done(*s, t);
}

}  // namespace ko::net
