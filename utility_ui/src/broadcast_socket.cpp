#include "utility_ui/broadcast_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>

#include "platform/ui/posted_messages.h"

namespace {

std::atomic<long> g_pending{0};

}  // namespace

void OSPFreeBroadcastDatagram(WPARAM block)
{
    if (!block)
        return;
    delete[] reinterpret_cast<BYTE*>(block);
    --g_pending;
}

long OSPPendingBroadcastDatagrams()
{
    return g_pending;
}

void COSPBroadcastSocket::OnReceive(int error)
{
    if (m_callback)
        m_callback(error, {this, m_window, m_message, m_threadId});
    CAsyncSocket::OnReceive(error);
}

BOOL COSPBroadcast::Listen(UINT port, LPCTSTR address)
{
    m_socket.reset();
    auto socket = std::make_unique<COSPBroadcastSocket>(&COSPBroadcast::OnDatagram, m_window, m_message, m_threadId);
    if (!socket->Create(port, SOCK_DGRAM, FD_ALL_EVENTS, address))
        return FALSE;
    m_socket = std::move(socket);
    return TRUE;
}

void COSPBroadcast::Close()
{
    m_socket.reset();
}

void COSPBroadcast::OnDatagram(int, const _OSPBroadcastReceive& receive)
{
    // The datagram is always taken off the socket, even when it is dropped,
    // so that a flood cannot keep the socket ready for ever.
    BYTE datagram[OSP_BROADCAST_DATAGRAM_SIZE] = {};
    sockaddr_in sender{};
    socklen_t senderLength = sizeof sender;
    if (receive.socket->ReceiveFrom(datagram, sizeof datagram, reinterpret_cast<sockaddr*>(&sender),
                                    &senderLength) == SOCKET_ERROR)
        return;
    if (g_pending >= OSP_BROADCAST_MAX_PENDING)
        return;
    BYTE* block = new (std::nothrow) BYTE[OSP_BROADCAST_DATAGRAM_SIZE];
    if (!block)
        return;
    ++g_pending;
    std::memcpy(block, datagram, sizeof datagram);
    const WPARAM wParam = reinterpret_cast<WPARAM>(block);
    const LPARAM lParam = static_cast<LPARAM>(sender.sin_addr.s_addr);
    // A block whose message is dropped after the post is freed by the
    // queue, one that cannot be posted here.
    auto release = [wParam] { OSPFreeBroadcastDatagram(wParam); };
    BOOL posted = FALSE;
    if (receive.window)
        posted = qm::platform::ui::PostMessageOwned(receive.window, receive.message, wParam, lParam, release);
    else if (receive.threadId)
        posted = qm::platform::ui::PostThreadMessageOwned(receive.threadId, receive.message, wParam, lParam, release);
    if (!posted)
        OSPFreeBroadcastDatagram(wParam);
}

BOOL COSPBroadcast::Send(const void* datagram, UINT port)
{
    int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        SetLastError(OSPWinsockErrorFromErrno(errno));
        return FALSE;
    }
    int on = 1;
    setsockopt(s, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(static_cast<uint16_t>(port));
    target.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    ::sendto(s, datagram, OSP_BROADCAST_DATAGRAM_SIZE, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&target),
             sizeof target);
    ::close(s);
    return TRUE;
}
