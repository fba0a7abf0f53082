// Blocking loopback sockets that move whole PDUs, for recording what DCMTK
// peers send and answering them with bytes we built. Every read has a time
// limit so that a silent peer fails the test instead of hanging it.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "kocore/chunk_buffer.h"

namespace dicom_test {

using Bytes = std::vector<std::uint8_t>;

// Joins a chunked buffer into one run of bytes, so that it can be sent or compared as a whole.
inline Bytes Content(const ko::chunk_buffer& buffer)
{
    Bytes bytes;
    // The limit is content_chunk_count(), so any chunks beyond the content are left out.
    for (std::size_t i = 0; i < buffer.content_chunk_count(); ++i)
        bytes.insert(bytes.end(), buffer.chunks()[i].data, buffer.chunks()[i].data + buffer.chunks()[i].size);
    return bytes;
}

// Owns one descriptor, with -1 for none. Declaring the move constructor rules out copying, so two
// objects cannot close the same descriptor.
class RawSocket {
public:
    explicit RawSocket(int fd = -1) : m_fd(fd) {}
    // The source is set to -1 so that its destructor leaves the moved descriptor open.
    RawSocket(RawSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    ~RawSocket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    static RawSocket Connect(int port)
    {
        // The descriptor has its owner before connect is tried, so the throw below also closes it.
        RawSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::connect(s.m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed");
        return s;
    }

    // send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
    // turns a closed peer into an error that throws, where SIGPIPE would end the test program.
    // Empty input sends nothing.
    void Send(const Bytes& bytes)
    {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                throw std::runtime_error("send failed");
            done += static_cast<std::size_t>(n);
        }
    }

    // Exactly count bytes, or throws (peer closed, 20 s without data).
    Bytes Receive(std::size_t count)
    {
        Bytes bytes(count);
        std::size_t done = 0;
        while (done < count) {
            pollfd p{m_fd, POLLIN, 0};
            // The 20 s start again with each wait, so they limit silence and not the whole
            // transfer.
            if (::poll(&p, 1, 20000) <= 0)
                throw std::runtime_error("peer silent");
            // recv returns 0 when the peer has closed, which is an error here because bytes are
            // still due.
            const ssize_t n = ::recv(m_fd, bytes.data() + done, count - done, 0);
            if (n <= 0)
                throw std::runtime_error("peer closed");
            done += static_cast<std::size_t>(n);
        }
        return bytes;
    }

    // One whole PDU, header included.
    Bytes ReceivePdu()
    {
        // The header is a type byte, a reserved byte and a four-byte big-endian length of what
        // follows. Length bytes 00 00 01 00 mean 256, so the PDU returned has 262 bytes. With
        // length 0 the second Receive returns at once and the header alone comes back.
        Bytes pdu = Receive(6);
        const std::uint32_t length = std::uint32_t{pdu[2]} << 24 | std::uint32_t{pdu[3]} << 16 |
                                     std::uint32_t{pdu[4]} << 8 | pdu[5];
        const Bytes body = Receive(length);
        pdu.insert(pdu.end(), body.begin(), body.end());
        return pdu;
    }

    int fd() const noexcept { return m_fd; }

private:
    int m_fd;
};

// A listener on 127.0.0.1 at a port the system picks.
class RawListener {
public:
    RawListener() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        // The zeroed port asks the system for a free one; getsockname then overwrites the address
        // with the port chosen.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The order matters, and || stops at the first failure. Once this has passed, a peer can
        // connect even before Accept is called.
        if (::bind(m_socket.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket.fd(), 4) != 0 ||
            ::getsockname(m_socket.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("listen failed");
        m_port = ntohs(address.sin_port);
    }
    int port() const noexcept { return m_port; }

    // Waits up to 20 s for a caller. The listening socket stays open, so it can be called again
    // for a further connection.
    RawSocket Accept()
    {
        pollfd p{m_socket.fd(), POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            throw std::runtime_error("no connection");
        return RawSocket(::accept4(m_socket.fd(), nullptr, nullptr, SOCK_CLOEXEC));
    }

private:
    RawSocket m_socket;
    int m_port = 0;
};

}  // namespace dicom_test

#include <fstream>

#include "testsupport/peer_process.h"

namespace dicom_test {

using qm::test::StartListener;

// With QM_DUL_CAPTURE_DIR set, recorded PDUs are kept there as fuzz seeds.
inline void KeepCapture(const char* name, const Bytes& bytes)
{
    const char* dir = std::getenv("QM_DUL_CAPTURE_DIR");
    if (!dir)
        return;
    // Binary mode keeps the bytes as they are. A later capture of the same name replaces the
    // earlier one.
    std::ofstream(std::string(dir) + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace dicom_test
