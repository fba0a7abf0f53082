// COSPBroadcast: 256-byte UDP datagrams on the local network. Send
// broadcasts one datagram to a port; Listen turns every datagram that
// arrives on a port into a posted message: WPARAM a new 256-byte block with
// the datagram (zero-filled after a short one, cut after a long one), LPARAM
// the sender's IPv4 address in network byte order. It goes to the target
// window when one is set, else as a thread message to the target thread.
//
// Any host can send, so what arrives is bounded: each datagram gives one
// block of exactly 256 bytes, and at most OSP_BROADCAST_MAX_PENDING blocks
// are out at a time; datagrams beyond that are read and dropped. The
// receiver frees each block with OSPFreeBroadcastDatagram, which also makes
// room for the next. A block that cannot be posted, or whose message is
// dropped before it is handled (window destroyed, thread ended), is freed
// here.
#pragma once

#include <memory>

#include "platform/ui/win_messages.h"
#include "utility_ui/packet_socket_async.h"

constexpr int OSP_BROADCAST_DATAGRAM_SIZE = 256;
constexpr long OSP_BROADCAST_MAX_PENDING = 256;
constexpr UINT OSP_BROADCAST_DEFAULT_MESSAGE = 14159;

// Frees a block a broadcast message carried (its WPARAM).
void OSPFreeBroadcastDatagram(WPARAM block);
// Blocks handed out and not yet freed.
long OSPPendingBroadcastDatagrams();

class COSPBroadcastSocket;

// What a listening socket passes to its callback.
struct _OSPBroadcastReceive {
    COSPBroadcastSocket* socket;
    HWND window;
    UINT message;
    DWORD threadId;
};

class COSPBroadcastSocket : public CAsyncSocket {
public:
    using Callback = void (*)(int error, const _OSPBroadcastReceive& receive);
    COSPBroadcastSocket(Callback callback, HWND window, UINT message, DWORD threadId)
        : m_callback(callback), m_window(window), m_message(message), m_threadId(threadId)
    {
    }

protected:
    void OnReceive(int error) override;

private:
    Callback m_callback;
    HWND m_window;
    UINT m_message;
    DWORD m_threadId;
};

class COSPBroadcast {
public:
    COSPBroadcast() = default;
    COSPBroadcast(const COSPBroadcast&) = delete;
    COSPBroadcast& operator=(const COSPBroadcast&) = delete;
    virtual ~COSPBroadcast() { Close(); }

    void SetTargetWindow(HWND window) { m_window = window; }
    void SetMessage(UINT message) { m_message = message; }
    void SetTargetThread(DWORD threadId) { m_threadId = threadId; }

    // Replaces any listening socket by one bound to the port and the local
    // address (null: any).
    BOOL Listen(UINT port, LPCTSTR address = nullptr);
    void Close();
    BOOL IsListening() const { return m_socket != nullptr; }
    // Broadcasts the 256 bytes to the port; FALSE only when no datagram
    // socket could be made (the send's own result is not reported).
    BOOL Send(const void* datagram, UINT port);

    // The socket's callback: takes one datagram and posts its block.
    static void OnDatagram(int error, const _OSPBroadcastReceive& receive);

private:
    std::unique_ptr<COSPBroadcastSocket> m_socket;
    HWND m_window = nullptr;
    UINT m_message = OSP_BROADCAST_DEFAULT_MESSAGE;
    DWORD m_threadId = 0;
};
