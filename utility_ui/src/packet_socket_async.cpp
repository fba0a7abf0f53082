#include "utility_ui/packet_socket_async.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <cstring>

#include "platform/ui/ui_application.h"

DWORD OSPWinsockErrorFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK;  // a non-blocking connect under way
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: case EBADF: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

namespace {

int Fail(int err)
{
    SetLastError(OSPWinsockErrorFromErrno(err));
    return SOCKET_ERROR;
}

// A dotted address or a host name; null or empty means any (for binding).
bool ResolveIPv4(LPCTSTR host, UINT port, sockaddr_in& address)
{
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    if (!host || !*host) {
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        return true;
    }
    if (inet_pton(AF_INET, host, &address.sin_addr) == 1)
        return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) {
        SetLastError(WSAEINVAL);
        return false;
    }
    address.sin_addr = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

}  // namespace

// The readiness watch on the socket's own thread. Each event handler may
// end with the socket deleted by its owner, so nothing is touched after the
// virtual call.
struct CAsyncSocket::Watcher {
    CAsyncSocket* owner = nullptr;
    int type = SOCK_STREAM;
    long events = 0;
    bool listening = false;
    bool connecting = false;
    QPointer<QSocketNotifier> read, write, exception;

    void Start(SOCKET socket)
    {
        read = new QSocketNotifier(socket, QSocketNotifier::Read);
        write = new QSocketNotifier(socket, QSocketNotifier::Write);
        exception = new QSocketNotifier(socket, QSocketNotifier::Exception);
        write->setEnabled(connecting);
        read->setEnabled(!connecting);
        exception->setEnabled(!connecting && type == SOCK_STREAM && (events & FD_OOB));
        QObject::connect(read, &QSocketNotifier::activated, [this] { Readable(); });
        QObject::connect(write, &QSocketNotifier::activated, [this] { Writable(); });
        QObject::connect(exception, &QSocketNotifier::activated, [this] { Urgent(); });
    }

    void Stop()
    {
        for (QSocketNotifier* notifier : {read.data(), write.data(), exception.data()})
            if (notifier) {
                notifier->setEnabled(false);
                notifier->disconnect();
                notifier->deleteLater();  // it may be the one whose signal runs now
            }
    }

    void Quiet()
    {
        for (QSocketNotifier* notifier : {read.data(), write.data(), exception.data()})
            if (notifier)
                notifier->setEnabled(false);
    }

    void Readable()
    {
        if (listening) {
            if (events & FD_ACCEPT)
                owner->OnAccept(0);
            return;
        }
        if (type != SOCK_STREAM) {
            if (events & FD_READ)
                owner->OnReceive(0);
            return;
        }
        // Readable with nothing to read is the peer's close (or reset).
        char probe;
        ssize_t n = recv(owner->m_hSocket, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) {
            if (events & FD_READ)
                owner->OnReceive(0);
            return;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        int error = n == 0 ? 0 : static_cast<int>(OSPWinsockErrorFromErrno(errno));
        Quiet();
        if (events & FD_CLOSE)
            owner->OnClose(error);
    }

    void Writable()
    {
        write->setEnabled(false);
        if (connecting) {
            connecting = false;
            int error = 0;
            socklen_t length = sizeof error;
            getsockopt(owner->m_hSocket, SOL_SOCKET, SO_ERROR, &error, &length);
            // A reset or a broken pipe means the connection was made and has
            // already ended: connected, and the close follows.
            if (error == ECONNRESET || error == EPIPE)
                error = 0;
            if (error == 0) {
                read->setEnabled(true);
                exception->setEnabled(type == SOCK_STREAM && (events & FD_OOB));
            }
            if (events & FD_CONNECT)
                owner->OnConnect(static_cast<int>(OSPWinsockErrorFromErrno(error)));
            return;
        }
        if (events & FD_WRITE)
            owner->OnSend(0);
    }

    void Urgent()
    {
        // Like FD_OOB, told once until the urgent byte is read.
        exception->setEnabled(false);
        owner->OnOutOfBandData(0);
    }
};

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket()
{
    Close();
}

BOOL CAsyncSocket::Adopt(SOCKET socket, int type, long events, bool connecting)
{
    qm::platform::ui::EnsureApplication();
    m_hSocket = socket;
    m_watcher = std::make_unique<Watcher>();
    m_watcher->owner = this;
    m_watcher->type = type;
    m_watcher->events = events;
    m_watcher->connecting = connecting;
    m_watcher->Start(socket);
    return TRUE;
}

BOOL CAsyncSocket::Create(UINT port, int type, long events, LPCTSTR address)
{
    if (m_hSocket != INVALID_SOCKET) {
        SetLastError(WSAEINVAL);
        return FALSE;
    }
    sockaddr_in local;
    if (!ResolveIPv4(address, port, local))
        return FALSE;
    SOCKET s = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s < 0) {
        Fail(errno);
        return FALSE;
    }
    if (type == SOCK_DGRAM) {
        int on = 1;
        setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if ((port != 0 || (address && *address)) && bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        Fail(errno);
        ::close(s);
        return FALSE;
    }
    return Adopt(s, type, events, false);
}

BOOL CAsyncSocket::Connect(LPCTSTR host, UINT port)
{
    sockaddr_in remote;
    if (m_hSocket == INVALID_SOCKET) {
        SetLastError(WSAENOTSOCK);
        return FALSE;
    }
    if (!ResolveIPv4(host, port, remote))
        return FALSE;
    int result = ::connect(m_hSocket, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
    int err = result == 0 ? 0 : errno;
    if (result == 0 || err == EINPROGRESS) {
        // OnConnect follows either way, as it does for an event-driven socket.
        m_watcher->connecting = true;
        m_watcher->Quiet();
        m_watcher->write->setEnabled(true);
    }
    if (result == 0)
        return TRUE;
    Fail(err);
    return FALSE;
}

BOOL CAsyncSocket::Listen(int backlog)
{
    if (m_hSocket == INVALID_SOCKET || ::listen(m_hSocket, backlog) != 0) {
        Fail(m_hSocket == INVALID_SOCKET ? ENOTSOCK : errno);
        return FALSE;
    }
    m_watcher->listening = true;
    return TRUE;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& connected, sockaddr* address, socklen_t* length)
{
    if (connected.m_hSocket != INVALID_SOCKET) {
        SetLastError(WSAEINVAL);
        return FALSE;
    }
    SOCKET s = accept4(m_hSocket, address, length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (s < 0) {
        Fail(errno);
        return FALSE;
    }
    return connected.Adopt(s, SOCK_STREAM, m_watcher->events & ~FD_ACCEPT, false);
}

void CAsyncSocket::Close()
{
    if (m_watcher)
        m_watcher->Stop();
    m_watcher.reset();
    if (m_hSocket != INVALID_SOCKET)
        ::close(m_hSocket);
    m_hSocket = INVALID_SOCKET;
}

void CAsyncSocket::ArmSend()
{
    QSocketNotifier* write = m_watcher ? m_watcher->write.data() : nullptr;
    if (!write)
        return;
    if (QThread::currentThread() == write->thread())
        write->setEnabled(true);
    else
        QMetaObject::invokeMethod(write, [write] { write->setEnabled(true); }, Qt::QueuedConnection);
}

int CAsyncSocket::Send(const void* data, int length, int flags)
{
    if (m_hSocket == INVALID_SOCKET)
        return Fail(ENOTSOCK);
    ssize_t n;
    do
        n = ::send(m_hSocket, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
        int err = errno;
        if (err == EAGAIN)
            ArmSend();  // OnSend follows once the socket takes more
        return Fail(err);
    }
    return static_cast<int>(n);
}

int CAsyncSocket::Receive(void* data, int length, int flags)
{
    return ReceiveFrom(data, length, nullptr, nullptr, flags);
}

int CAsyncSocket::SendTo(const void* data, int length, UINT port, LPCTSTR address, int flags)
{
    if (m_hSocket == INVALID_SOCKET)
        return Fail(ENOTSOCK);
    sockaddr_in remote;
    if (!ResolveIPv4(address, port, remote))
        return SOCKET_ERROR;
    ssize_t n = ::sendto(m_hSocket, data, static_cast<size_t>(length), flags | MSG_NOSIGNAL | MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&remote), sizeof remote);
    return n < 0 ? Fail(errno) : static_cast<int>(n);
}

int CAsyncSocket::ReceiveFrom(void* data, int length, sockaddr* address, socklen_t* addressLength, int flags)
{
    if (m_hSocket == INVALID_SOCKET)
        return Fail(ENOTSOCK);
    ssize_t n;
    do
        n = ::recvfrom(m_hSocket, data, static_cast<size_t>(length), flags | MSG_DONTWAIT, address, addressLength);
    while (n < 0 && errno == EINTR);
    if ((flags & MSG_OOB) && m_watcher && m_watcher->exception)
        m_watcher->exception->setEnabled(true);
    return n < 0 ? Fail(errno) : static_cast<int>(n);
}

BOOL CAsyncSocket::GetPeerName(sockaddr* address, socklen_t* length)
{
    if (m_hSocket == INVALID_SOCKET) {
        SetLastError(WSAENOTSOCK);
        return FALSE;
    }
    if (getpeername(m_hSocket, address, length) != 0) {
        Fail(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::SetSockOpt(int option, const void* value, int length, int level)
{
    if (setsockopt(m_hSocket, level, option, value, static_cast<socklen_t>(length)) != 0) {
        Fail(errno);
        return FALSE;
    }
    return TRUE;
}

BOOL CAsyncSocket::GetSockOpt(int option, void* value, int* length, int level)
{
    socklen_t size = static_cast<socklen_t>(*length);
    if (getsockopt(m_hSocket, level, option, value, &size) != 0) {
        Fail(errno);
        return FALSE;
    }
    *length = static_cast<int>(size);
    return TRUE;
}

int CAsyncSocket::GetLastError()
{
    return static_cast<int>(::GetLastError());
}

void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
