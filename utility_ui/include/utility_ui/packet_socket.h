// COCPOrvaneSocket: an asynchronous TCP socket that carries packets. Each
// packet goes on the wire as a 4-byte little-endian payload length L
// (1..0xA00000) followed by L bytes, or, in fixed-size mode, as bare payloads
// the receiver cuts into packets of the configured size. Outgoing packets
// are queued and sent as far as the socket takes them; complete incoming
// packets, and connect, close, accept, out-of-band and error events, reach
// the owner as window or thread messages whose LPARAM is the socket.
//
// A packet message's WPARAM is a buffer the receiver owns and frees with
// delete[] (with deliver records on, a new _OCPOrvaneSocket_ReceiveBufferPacket
// it frees with OCPFreeReceiveBufferPacket). A packet that is never handed
// over (no target, the window or thread is gone, the post fails, or the
// queued message is dropped before it is handled) is freed here.
#pragma once

#include <ctime>
#include <deque>

#include "platform/sync.h"
#include "platform/ui/posted_messages.h"
#include "utility_ui/packet_assembly.h"
#include "utility_ui/packet_socket_async.h"

// The error target's WPARAM: a send failed, or the peer sent a length
// outside 1..OCP_MAX_PACKET_LENGTH; after that the connection carries
// nothing more and the owner should drop the peer.
constexpr WPARAM OCP_SOCKET_ERROR_SEND = 1;
constexpr WPARAM OCP_SOCKET_ERROR_REFUSED_PACKET = 2;

struct _OCPOrvaneSocket_NotifyTarget {
    HWND window = nullptr;
    DWORD threadId = 0;
    UINT message = 0;
    BOOLEAN synchronous = 0;  // send rather than post
};

struct _OCPOrvaneSocket_SendBufferEntry {
    BYTE* data = nullptr;  // the whole framed packet, owned
    size_t length = 0;
};

// Frees a delivered record and its buffer.
void OCPFreeReceiveBufferPacket(_OCPOrvaneSocket_ReceiveBufferPacket* packet);

class COCPOrvaneSocket : public CAsyncSocket {
public:
    COCPOrvaneSocket();
    ~COCPOrvaneSocket() override;

    // Queues the packet and sends what the socket takes now. The length, or
    // -1 when the entry could not be made or a send failed; a socket that is
    // not connected drops the packet and still gives the length. The caller
    // keeps its buffer.
    virtual int SendPacket(const void* data, DWORD length, DWORD unused = 0);

    void SetPacketTarget(HWND window, UINT message, BOOL synchronous = FALSE);
    void SetCloseTarget(HWND window, UINT message, BOOL synchronous = FALSE);
    void SetConnectTarget(HWND window, UINT message, BOOL synchronous = FALSE);
    void SetErrorTarget(HWND window, UINT message, BOOL synchronous = FALSE);
    void SetAcceptTarget(HWND window, UINT message, BOOL synchronous = FALSE);
    void SetOutOfBandTarget(HWND window, UINT message, BOOL synchronous = FALSE);
    // The same targets as thread messages (PostThreadMessage) to the thread;
    // the window is cleared.
    void SetPacketTargetThread(DWORD threadId, UINT message);
    void SetCloseTargetThread(DWORD threadId, UINT message);
    void SetConnectTargetThread(DWORD threadId, UINT message);
    void SetErrorTargetThread(DWORD threadId, UINT message);
    void SetAcceptTargetThread(DWORD threadId, UINT message);
    void SetOutOfBandTargetThread(DWORD threadId, UINT message);

    // Bytes handed to SendPacket that the socket has not written yet (their
    // frames included); a packet's bytes are with the system once this
    // drops below what was queued after it.
    size_t GetQueuedByteCount();

    BOOL SetNoDelay(BOOL noDelay);
    BOOL SetDontLinger(BOOL dontLinger);
    BOOL IsConnected();

    void SetDeliverRecords(BOOL deliver) { m_deliverRecords = deliver; }
    void SetTrackActivity(BOOL track) { m_trackActivity = track; }
    int64_t GetLastActivity() const { return m_lastActivity; }
    // Fixed-size mode with the packet size, or back to length-prefixed.
    void SetFixedSizeMode(BOOL fixed, DWORD packetSize = 1);
    // Network byte order, 0 when the peer name could not be read at connect.
    DWORD GetPeerAddress() const { return m_peerAddress; }
    DWORD GetPeerPort() const { return m_peerPort; }

protected:
    void OnReceive(int error) override;
    void OnSend(int error) override;
    void OnOutOfBandData(int error) override;
    void OnAccept(int error) override;
    void OnConnect(int error) override;
    void OnClose(int error) override;

private:
    // Posts or sends to the target; onDropped frees what wParam owns when
    // a queued message is never handled.
    BOOL NotifyTarget(const _OCPOrvaneSocket_NotifyTarget& target, WPARAM wParam,
                      qm::platform::ui::DropAction onDropped = {});
    void NotifyPacket(_OCPOrvaneSocket_ReceiveBufferPacket packet);
    void AllocateReceiveBuffer();
    void FreeReceiveBuffer();
    // Consumes bytes into the assembly; how many it took.
    DWORD Assemble(const BYTE* data, DWORD count);
    void ResetAssembly();
    int Flush();
    void ClearSendQueue();

    DWORD m_peerAddress = 0;
    DWORD m_peerPort = 0;
    DWORD m_receiveBufferSize = 0;
    BYTE* m_receiveBuffer = nullptr;
    BOOL m_deliverRecords = FALSE;
    BOOL m_trackActivity = FALSE;
    int64_t m_lastActivity = 0;
    BOOL m_fixedSizeMode = FALSE;
    DWORD m_fixedPacketSize = 1;
    _OCPOrvaneSocket_NotifyTarget m_packetTarget, m_outOfBandTarget, m_closeTarget, m_connectTarget, m_acceptTarget,
        m_errorTarget;
    std::deque<_OCPOrvaneSocket_ReceiveBufferPacket> m_received;
    _OCPOrvaneSocket_PacketAssembly m_assembly;
    BOOL m_refusalTold = FALSE;
    std::deque<_OCPOrvaneSocket_SendBufferEntry> m_sendQueue;
    size_t m_sendOffset = 0;
    BOOL m_wouldBlock = FALSE;
    CCriticalSection m_sendLock;
    CCriticalSection m_socketLock;
};
