#include "utility_ui/packet_socket.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "utility/scoped_lock.h"

void OCPFreeReceiveBufferPacket(_OCPOrvaneSocket_ReceiveBufferPacket* packet)
{
    if (!packet)
        return;
    delete[] packet->data;
    delete packet;
}

COCPOrvaneSocket::COCPOrvaneSocket() = default;

COCPOrvaneSocket::~COCPOrvaneSocket()
{
    FreeReceiveBuffer();
    ClearSendQueue();
    for (auto& packet : m_received)
        delete[] packet.data;
    m_received.clear();
    delete[] m_assembly.buffer;
    m_assembly.buffer = nullptr;
}

namespace {

void FillTarget(_OCPOrvaneSocket_NotifyTarget& target, HWND window, UINT message, BOOL synchronous)
{
    target.window = window;
    target.threadId = 0;
    target.message = message;
    target.synchronous = synchronous ? 1 : 0;
}

void FillThreadTarget(_OCPOrvaneSocket_NotifyTarget& target, DWORD threadId, UINT message)
{
    target.window = nullptr;
    target.threadId = threadId;
    target.message = message;
    target.synchronous = 0;
}

}  // namespace

void COCPOrvaneSocket::SetPacketTarget(HWND w, UINT m, BOOL s) { FillTarget(m_packetTarget, w, m, s); }
void COCPOrvaneSocket::SetCloseTarget(HWND w, UINT m, BOOL s) { FillTarget(m_closeTarget, w, m, s); }
void COCPOrvaneSocket::SetConnectTarget(HWND w, UINT m, BOOL s) { FillTarget(m_connectTarget, w, m, s); }
void COCPOrvaneSocket::SetErrorTarget(HWND w, UINT m, BOOL s) { FillTarget(m_errorTarget, w, m, s); }
void COCPOrvaneSocket::SetAcceptTarget(HWND w, UINT m, BOOL s) { FillTarget(m_acceptTarget, w, m, s); }
void COCPOrvaneSocket::SetOutOfBandTarget(HWND w, UINT m, BOOL s) { FillTarget(m_outOfBandTarget, w, m, s); }
void COCPOrvaneSocket::SetPacketTargetThread(DWORD t, UINT m) { FillThreadTarget(m_packetTarget, t, m); }
void COCPOrvaneSocket::SetCloseTargetThread(DWORD t, UINT m) { FillThreadTarget(m_closeTarget, t, m); }
void COCPOrvaneSocket::SetConnectTargetThread(DWORD t, UINT m) { FillThreadTarget(m_connectTarget, t, m); }
void COCPOrvaneSocket::SetErrorTargetThread(DWORD t, UINT m) { FillThreadTarget(m_errorTarget, t, m); }
void COCPOrvaneSocket::SetAcceptTargetThread(DWORD t, UINT m) { FillThreadTarget(m_acceptTarget, t, m); }
void COCPOrvaneSocket::SetOutOfBandTargetThread(DWORD t, UINT m) { FillThreadTarget(m_outOfBandTarget, t, m); }

void COCPOrvaneSocket::SetFixedSizeMode(BOOL fixed, DWORD packetSize)
{
    m_fixedSizeMode = fixed;
    m_fixedPacketSize = packetSize;
}

BOOL COCPOrvaneSocket::SetNoDelay(BOOL noDelay)
{
    int value = noDelay ? 1 : 0;
    return SetSockOpt(TCP_NODELAY, &value, sizeof value, IPPROTO_TCP);
}

BOOL COCPOrvaneSocket::SetDontLinger(BOOL dontLinger)
{
    // Not lingering is the plain close: the system sends what is left in
    // the background.
    // Only the switch changes; the timeout stays what it was.
    linger value{};
    int length = sizeof value;
    if (!GetSockOpt(SO_LINGER, &value, &length))
        return FALSE;
    value.l_onoff = dontLinger ? 0 : 1;
    return SetSockOpt(SO_LINGER, &value, sizeof value);
}

BOOL COCPOrvaneSocket::IsConnected()
{
    if (m_hSocket == INVALID_SOCKET)
        return FALSE;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (GetPeerName(reinterpret_cast<sockaddr*>(&peer), &length))
        return peer.sin_addr.s_addr != 0;
    DWORD error = static_cast<DWORD>(GetLastError());
    return error == WSAEFAULT || error == WSAEINPROGRESS;
}

// Notification

BOOL COCPOrvaneSocket::NotifyTarget(const _OCPOrvaneSocket_NotifyTarget& target, WPARAM wParam,
                                    qm::platform::ui::DropAction onDropped)
{
    if ((!target.window && !target.threadId) || target.message == 0)
        return FALSE;
    LPARAM self = reinterpret_cast<LPARAM>(this);
    if (!target.window)
        return qm::platform::ui::PostThreadMessageOwned(target.threadId, target.message, wParam, self,
                                                        std::move(onDropped));
    if (!::IsWindow(target.window))
        return FALSE;
    if (target.synchronous) {
        // Sockets report on the UI thread, which owns the window: it is
        // handled before this returns.
        ::SendMessage(target.window, target.message, wParam, self);
        return TRUE;
    }
    return qm::platform::ui::PostMessageOwned(target.window, target.message, wParam, self, std::move(onDropped));
}

void COCPOrvaneSocket::NotifyPacket(_OCPOrvaneSocket_ReceiveBufferPacket packet)
{
    // Whoever finds the packet undeliverable frees it: here when the post
    // fails, the queue when the message is dropped later.
    if (m_deliverRecords) {
        auto* record = new (std::nothrow) _OCPOrvaneSocket_ReceiveBufferPacket(packet);
        if (!record || !NotifyTarget(m_packetTarget, reinterpret_cast<WPARAM>(record),
                                     [record] { OCPFreeReceiveBufferPacket(record); })) {
            delete[] packet.data;
            delete record;
        }
        return;
    }
    BYTE* data = packet.data;
    if (!NotifyTarget(m_packetTarget, reinterpret_cast<WPARAM>(data), [data] { delete[] data; }))
        delete[] data;
}

// Receiving

void COCPOrvaneSocket::FreeReceiveBuffer()
{
    delete[] m_receiveBuffer;
    m_receiveBuffer = nullptr;
    m_receiveBufferSize = 0;
}

void COCPOrvaneSocket::AllocateReceiveBuffer()
{
    int size = 0;
    int length = sizeof size;
    if (m_hSocket == INVALID_SOCKET || !GetSockOpt(SO_RCVBUF, &size, &length) || size <= 0)
        size = 16;
    m_receiveBuffer = new (std::nothrow) BYTE[static_cast<size_t>(size)];
    m_receiveBufferSize = m_receiveBuffer ? static_cast<DWORD>(size) : 0;
}

void COCPOrvaneSocket::ResetAssembly()
{
    delete[] m_assembly.buffer;
    m_assembly = _OCPOrvaneSocket_PacketAssembly();
}

DWORD COCPOrvaneSocket::Assemble(const BYTE* data, DWORD count)
{
    return OCPAssemblePacket(m_assembly, m_fixedSizeMode, m_fixedPacketSize, data, count, m_received);
}

void COCPOrvaneSocket::OnReceive(int error)
{
    if (!m_receiveBuffer)
        AllocateReceiveBuffer();
    if (m_receiveBuffer) {
        COSPCriticalSectionLock lock(&m_socketLock);
        int received = Receive(m_receiveBuffer, static_cast<int>(m_receiveBufferSize));
        const BYTE* next = m_receiveBuffer;
        DWORD left = received > 0 ? static_cast<DWORD>(received) : 0;
        while (left > 0) {
            DWORD taken = Assemble(next, left);
            next += taken;
            left -= taken;
        }
        while (!m_received.empty()) {
            _OCPOrvaneSocket_ReceiveBufferPacket packet = m_received.front();
            m_received.pop_front();
            NotifyPacket(packet);
        }
        // A refused stream stays silent from here on: tell the owner once.
        if (m_assembly.state == _OCPOrvaneSocket_PacketAssembly::kRefused && !m_refusalTold) {
            m_refusalTold = TRUE;
            NotifyTarget(m_errorTarget, OCP_SOCKET_ERROR_REFUSED_PACKET);
        }
    }
    if (m_trackActivity)
        m_lastActivity = static_cast<int64_t>(std::time(nullptr));
    CAsyncSocket::OnReceive(error);
}

void COCPOrvaneSocket::OnConnect(int error)
{
    FreeReceiveBuffer();
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (GetPeerName(reinterpret_cast<sockaddr*>(&peer), &length)) {
        m_peerAddress = peer.sin_addr.s_addr;
        m_peerPort = peer.sin_port;
    } else {
        m_peerAddress = 0;
        m_peerPort = 0;
    }
    AllocateReceiveBuffer();
    ClearSendQueue();
    // A new connection starts a new stream: nothing of the last one's
    // half-read packet may be glued to it.
    ResetAssembly();
    m_refusalTold = FALSE;
    if (m_trackActivity)
        m_lastActivity = static_cast<int64_t>(std::time(nullptr));
    NotifyTarget(m_connectTarget, static_cast<WPARAM>(static_cast<DWORD>(error)));
    CAsyncSocket::OnConnect(error);
}

void COCPOrvaneSocket::OnClose(int error)
{
    NotifyTarget(m_closeTarget, 0);
    ClearSendQueue();
    CAsyncSocket::OnClose(error);
}

void COCPOrvaneSocket::OnAccept(int error)
{
    NotifyTarget(m_acceptTarget, 0);
    CAsyncSocket::OnAccept(error);
}

void COCPOrvaneSocket::OnOutOfBandData(int error)
{
    NotifyTarget(m_outOfBandTarget, 0);
    CAsyncSocket::OnOutOfBandData(error);
}

// Sending

int COCPOrvaneSocket::SendPacket(const void* data, DWORD length, DWORD)
{
    COSPCriticalSectionLock lock(&m_socketLock);
    int result = static_cast<int>(length);
    if (!IsConnected() || !data || length == 0)
        return result;
    COSPCriticalSectionLock queueLock(&m_sendLock);
    const size_t header = m_fixedSizeMode ? 0 : 4;
    _OCPOrvaneSocket_SendBufferEntry entry;
    entry.length = header + length;
    entry.data = new (std::nothrow) BYTE[entry.length];
    if (!entry.data)
        return -1;
    for (size_t i = 0; i < header; ++i)
        entry.data[i] = static_cast<BYTE>(length >> (8 * i));
    std::memcpy(entry.data + header, data, length);
    m_sendQueue.push_back(entry);
    if (m_wouldBlock)
        return result;  // OnSend sends it after what waits before it
    return Flush() == -1 ? -1 : result;
}

size_t COCPOrvaneSocket::GetQueuedByteCount()
{
    COSPCriticalSectionLock queueLock(&m_sendLock);
    size_t queued = 0;
    for (const _OCPOrvaneSocket_SendBufferEntry& entry : m_sendQueue)
        queued += entry.length;
    return queued - m_sendOffset;
}

int COCPOrvaneSocket::Flush()
{
    m_wouldBlock = FALSE;
    long long sent = 0;
    while (!m_sendQueue.empty()) {
        _OCPOrvaneSocket_SendBufferEntry& entry = m_sendQueue.front();
        size_t left = std::min<size_t>(entry.length - m_sendOffset, 0x40000000);
        int n = Send(entry.data + m_sendOffset, static_cast<int>(left));
        if (n == SOCKET_ERROR) {
            if (static_cast<DWORD>(GetLastError()) == WSAEWOULDBLOCK) {
                m_wouldBlock = TRUE;
                return static_cast<int>(std::min<long long>(sent, INT32_MAX));
            }
            return -1;
        }
        m_sendOffset += static_cast<size_t>(n);
        sent += n;
        if (m_sendOffset == entry.length) {
            delete[] entry.data;
            m_sendQueue.pop_front();
            m_sendOffset = 0;
        }
    }
    return static_cast<int>(std::min<long long>(sent, INT32_MAX));
}

void COCPOrvaneSocket::OnSend(int error)
{
    {
        COSPCriticalSectionLock lock(&m_socketLock);
        COSPCriticalSectionLock queueLock(&m_sendLock);
        if (Flush() == -1)
            NotifyTarget(m_errorTarget, OCP_SOCKET_ERROR_SEND);
    }
    CAsyncSocket::OnSend(error);
}

void COCPOrvaneSocket::ClearSendQueue()
{
    COSPCriticalSectionLock queueLock(&m_sendLock);
    for (auto& entry : m_sendQueue)
        delete[] entry.data;
    m_sendQueue.clear();
    m_sendOffset = 0;
    m_wouldBlock = FALSE;
}
