// Bytes through streams into a sink thread on 127.0.0.1, each against its
// peer library in the same process and into the same sink:
//   plain: our stream against an Asio socket, 1 GiB in 1 MiB sends;
//   TLS: our TLS stream against OpenSSL's SSL_write on a blocking socket,
//        256 MiB in 1 MiB sends (records of 16 KiB either way);
//   handshakes: our connect with TLS against OpenSSL's SSL_connect, each
//        followed by a close, against one OpenSSL server.
//
//   bench_net_stream [plain MiB] [TLS MiB] [handshakes]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/write.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench_peak_memory.h"
#include "bench_scratch_home.h"
#include "stream.h"

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the system time during a run cannot distort the result.
double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Binds to port 0, which lets the kernel pick a free port, and hands that port back through the
// reference. The caller owns the returned descriptor and closes it once the sink is done. A
// failing bind or listen ends the process with status 2.
int Listen(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // getsockname reads this as the room available and writes back the size it used, so it has to
    // be set beforehand.
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0)
        std::exit(2);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// The port comes in host order, as Listen reports it, and is stored in network order. The raw
// socket clients pass the result as address.base with length 16, the size of a sockaddr_in.
Vu::SocketAddress Loopback(int port)
{
    Vu::SocketAddress address{};
    address.v4.sin_family = AF_INET;
    address.v4.sin_port = htons(static_cast<uint16_t>(port));
    address.v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// Accepts `connections` connections one after the other and reads each to its end.
std::thread PlainSink(int listener, int connections, std::atomic<long long>& received)
{
    // The counter is captured by reference, so it must outlive the thread; main joins the thread
    // before the counter's block ends. The thread finishes only after the given number of
    // connections, so a join waits until that many clients have come and gone.
    return std::thread([=, &received] {
        std::vector<char> buffer(1 << 16);
        for (int i = 0; i < connections; ++i) {
            const int fd = ::accept(listener, nullptr, nullptr);
            ssize_t n = 0;
            // Zero means the client closed its side and a negative value means an error; both end
            // this connection and move on to the next.
            while ((n = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0)
                received += n;
            ::close(fd);
        }
    });
}

// Made once and used by both TLS sinks. Each SSL_CTX takes its own references, so freeing a sink's
// context leaves both objects usable for the next.
struct ServerIdentity {
    EVP_PKEY* key = nullptr;
    X509* certificate = nullptr;
};

// Builds a self-signed certificate: subject and issuer are the same name and the signature comes
// from the certificate's own key. It is valid for 3600 seconds from now.
ServerIdentity MakeIdentity()
{
    ServerIdentity identity;
    identity.key = EVP_RSA_gen(2048);
    identity.certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(identity.certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(identity.certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(identity.certificate), 3600);
    X509_set_pubkey(identity.certificate, identity.key);
    X509_NAME* name = X509_get_subject_name(identity.certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(identity.certificate, name);
    // Signing comes last because the signature covers the serial number, dates, key and names set
    // above.
    X509_sign(identity.certificate, identity.key, EVP_sha256());
    return identity;
}

// An OpenSSL server: per connection a handshake, then reading to the end.
std::thread TlsSink(int listener, int connections, const ServerIdentity& identity, std::atomic<long long>& received)
{
    // Built on the calling thread, so its cost falls before the caller starts its clock. The sink
    // thread takes it over and frees it after the last connection.
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(context, identity.certificate);
    SSL_CTX_use_PrivateKey(context, identity.key);
    // Without TLS 1.3 session tickets the server sends nothing after the handshake that the
    // OpenSSL client, which never calls SSL_read, would leave unread.
    SSL_CTX_set_num_tickets(context, 0);
    return std::thread([=, &received] {
        std::vector<char> buffer(1 << 16);
        for (int i = 0; i < connections; ++i) {
            const int fd = ::accept(listener, nullptr, nullptr);
            SSL* ssl = SSL_new(context);
            SSL_set_fd(ssl, fd);
            // A failed handshake adds no bytes but still uses up one of the expected connections.
            if (SSL_accept(ssl) == 1) {
                int n = 0;
                // SSL_read returns decrypted bytes, so the counter can be compared directly with
                // the payload sent, without record overhead.
                while ((n = SSL_read(ssl, buffer.data(), static_cast<int>(buffer.size()))) > 0)
                    received += n;
            }
            // OpenSSL's error queue belongs to the thread, so entries from this connection would
            // otherwise still be there during the next one.
            ERR_clear_error();
            SSL_free(ssl);
            ::close(fd);
        }
        SSL_CTX_free(context);
    });
}

// The certificate from MakeIdentity is self-signed and chains to no known root, hence the flag.
ko::credentials_handle UntrustingCredentials()
{
    ko::credentials_handle handle = ko::acquire_tls_credentials(nullptr, u"");
    handle->accept_untrusted = true;  // the bench's own throwaway server
    return handle;
}

// The ratio is one of times: 0.5 s against 1.0 s prints 0.500, and below 1 our side is faster.
void Ratio(const char* what, double ours, double peer, const char* peerName)
{
    std::printf("%s: ours %.3f s, %s %.3f s, ratio %.3f\n", what, ours, peerName, peer, ours / peer);
}

}  // namespace

int main(int argc, char** argv)
{
    // KoLib keeps its certificate stores and keys below XDG_DATA_HOME.
    const ScratchUserFolders scratch("net-stream");
    const long plainMiB = argc > 1 ? std::atol(argv[1]) : 1024;
    const long tlsMiB = argc > 2 ? std::atol(argv[2]) : 256;
    const int handshakes = argc > 3 ? std::atoi(argv[3]) : 300;
    std::vector<unsigned char> piece(1 << 20, 0x5A);

    // Plain.
    {
        int port = 0;
        const int listener = Listen(port);
        std::atomic<long long> received{0};
        // Two connections, ours first and then Asio's. The sink serves them in turn, so our stream
        // has to end before it turns to the second.
        std::thread sink = PlainSink(listener, 2, received);
        auto start = Clock::now();
        ko::net::stream_ptr s = ko::net::stream::create();
        ko::sync_wait(ko::net::connect(s, Loopback(port)));
        for (long i = 0; i < plainMiB; ++i) {
            s->send_chain.write(piece.data(), piece.size());
            ko::sync_wait(ko::net::send(s));
        }
        ko::sync_wait(ko::net::shutdown(s));
        s.reset();
        // The clock stops when the sink has read every byte, not when the last send returns. With
        // 1024 MiB the loop waits for 1073741824 bytes; the long long factor keeps the product in
        // 64 bits.
        while (received < plainMiB * (1LL << 20))
            std::this_thread::yield();
        const double ours = Seconds(start);

        start = Clock::now();
        asio::io_context io;
        asio::ip::tcp::socket socket(io);
        socket.connect(asio::ip::tcp::endpoint(asio::ip::address_v4::loopback(), static_cast<unsigned short>(port)));
        socket.set_option(asio::ip::tcp::no_delay(true));
        for (long i = 0; i < plainMiB; ++i)
            asio::write(socket, asio::buffer(piece));
        socket.shutdown(asio::ip::tcp::socket::shutdown_both);
        socket.close();
        // The peer's counterpart to the counter loop: the sink thread ends once it has read this
        // second connection to its end.
        sink.join();
        const double peer = Seconds(start);
        ::close(listener);
        char what[64];
        std::snprintf(what, sizeof what, "plain %ld MiB", plainMiB);
        Ratio(what, ours, peer, "Asio");
    }

    // Generated outside the timed sections, so the RSA key costs neither side anything.
    const ServerIdentity identity = MakeIdentity();
    // TLS bulk.
    {
        int port = 0;
        const int listener = Listen(port);
        std::atomic<long long> received{0};
        std::thread sink = TlsSink(listener, 2, identity, received);
        auto start = Clock::now();
        ko::net::stream_ptr s = ko::net::stream::create();
        // Has to be set before connect, which carries out the handshake with it.
        s->tls.credentials = UntrustingCredentials();
        ko::sync_wait(ko::net::connect(s, Loopback(port)));
        for (long i = 0; i < tlsMiB; ++i) {
            s->send_chain.write(piece.data(), piece.size());
            ko::sync_wait(ko::net::send(s));
        }
        ko::sync_wait(ko::net::shutdown(s));
        s.reset();
        while (received < tlsMiB * (1LL << 20))
            std::this_thread::yield();
        const double ours = Seconds(start);

        start = Clock::now();
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const Vu::SocketAddress address = Loopback(port);
        ::connect(fd, &address.base, 16);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, fd);
        SSL_connect(ssl);
        // Each piece goes out as 64 writes of 16384 bytes. The piece size is an exact multiple, so
        // the last write ends at the end of the buffer.
        for (long i = 0; i < tlsMiB; ++i)
            for (std::size_t at = 0; at < piece.size(); at += 16384)
                SSL_write(ssl, piece.data() + at, 16384);
        // Sends the close notification without waiting for the server's; the sink's SSL_read then
        // stops returning data and its loop ends.
        SSL_shutdown(ssl);
        ::shutdown(fd, SHUT_RDWR);
        sink.join();
        SSL_free(ssl);
        ::close(fd);
        SSL_CTX_free(context);
        const double peer = Seconds(start);
        ::close(listener);
        char what[64];
        std::snprintf(what, sizeof what, "TLS %ld MiB", tlsMiB);
        Ratio(what, ours, peer, "OpenSSL SSL_write");
    }

    // Handshakes.
    {
        int port = 0;
        const int listener = Listen(port);
        std::atomic<long long> received{0};
        // Both sides use the same sink, so 300 handshakes make 600 connections, the first 300 of
        // them ours.
        std::thread sink = TlsSink(listener, 2 * handshakes, identity, received);
        ko::credentials_handle credentials = UntrustingCredentials();
        auto start = Clock::now();
        for (int i = 0; i < handshakes; ++i) {
            ko::net::stream_ptr s = ko::net::stream::create();
            s->tls.credentials = credentials;
            ko::sync_wait(ko::net::connect(s, Loopback(port)));
            ko::sync_wait(ko::net::shutdown(s));
        }
        const double ours = Seconds(start);

        start = Clock::now();
        SSL_CTX* context = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
        const Vu::SocketAddress address = Loopback(port);
        for (int i = 0; i < handshakes; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(fd, &address.base, 16);
            SSL* ssl = SSL_new(context);
            SSL_set_fd(ssl, fd);
            SSL_connect(ssl);
            SSL_shutdown(ssl);
            ::shutdown(fd, SHUT_RDWR);
            SSL_free(ssl);
            ::close(fd);
        }
        SSL_CTX_free(context);
        // Taken before the join, as our time was taken without waiting for the sink, so both sides
        // measure the client's loop alone.
        const double peer = Seconds(start);
        sink.join();
        ::close(listener);
        // Rates and ratio point in opposite directions: 300 handshakes in 0.6 s print as 500/s,
        // where higher is better, while the ratio divides times and is better when lower.
        std::printf("handshakes: ours %.0f/s, OpenSSL SSL_connect %.0f/s, ratio (time) %.3f\n", handshakes / ours,
                    handshakes / peer, ours / peer);
    }
    PrintPeakMemory();
    return 0;
}
