// CAsyncSocket: the event-driven socket the packet and broadcast sockets
// derive from. A non-blocking POSIX socket whose readiness is watched on the
// event loop of the thread that made it (the UI thread), so that OnReceive,
// OnSend, OnAccept, OnConnect, OnClose and OnOutOfBandData run there, as the
// window-message-driven sockets they stand in for did. Failures leave a
// Winsock error number (WSAE...) as the thread's last error.
#pragma once

#include <sys/socket.h>

#include <memory>

#include "platform/afx.h"

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

// The Winsock error numbers the sockets report.
constexpr DWORD WSAEINTR = 10004;
constexpr DWORD WSAEACCES = 10013;
constexpr DWORD WSAEFAULT = 10014;
constexpr DWORD WSAEINVAL = 10022;
constexpr DWORD WSAEMFILE = 10024;
constexpr DWORD WSAEWOULDBLOCK = 10035;
constexpr DWORD WSAEINPROGRESS = 10036;
constexpr DWORD WSAEALREADY = 10037;
constexpr DWORD WSAENOTSOCK = 10038;
constexpr DWORD WSAEMSGSIZE = 10040;
constexpr DWORD WSAEAFNOSUPPORT = 10047;
constexpr DWORD WSAEADDRINUSE = 10048;
constexpr DWORD WSAEADDRNOTAVAIL = 10049;
constexpr DWORD WSAENETDOWN = 10050;
constexpr DWORD WSAENETUNREACH = 10051;
constexpr DWORD WSAECONNABORTED = 10053;
constexpr DWORD WSAECONNRESET = 10054;
constexpr DWORD WSAENOBUFS = 10055;
constexpr DWORD WSAEISCONN = 10056;
constexpr DWORD WSAENOTCONN = 10057;
constexpr DWORD WSAESHUTDOWN = 10058;
constexpr DWORD WSAETIMEDOUT = 10060;
constexpr DWORD WSAECONNREFUSED = 10061;
constexpr DWORD WSAEHOSTUNREACH = 10065;
constexpr DWORD WSANOTINITIALISED = 10093;

// Winsock number for an errno value of a socket call.
DWORD OSPWinsockErrorFromErrno(int err);

// The events a socket asks for (Create's last argument).
constexpr long FD_READ = 0x01;
constexpr long FD_WRITE = 0x02;
constexpr long FD_OOB = 0x04;
constexpr long FD_ACCEPT = 0x08;
constexpr long FD_CONNECT = 0x10;
constexpr long FD_CLOSE = 0x20;
constexpr long FD_ALL_EVENTS = FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE;

class CAsyncSocket {
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    SOCKET m_hSocket = INVALID_SOCKET;

    // An IPv4 socket of the type, bound to the port (0: any) and address
    // (null: any); SO_REUSEADDR for datagram sockets, so listeners may share
    // a port as on Windows.
    BOOL Create(UINT port = 0, int type = SOCK_STREAM, long events = FD_ALL_EVENTS, LPCTSTR address = nullptr);
    // Starts connecting: TRUE when connected at once, else FALSE with
    // WSAEWOULDBLOCK while OnConnect is still to come.
    BOOL Connect(LPCTSTR host, UINT port);
    BOOL Listen(int backlog = 5);
    // Takes a waiting connection into the given (not yet created) socket.
    BOOL Accept(CAsyncSocket& connected, sockaddr* address = nullptr, socklen_t* length = nullptr);
    void Close();

    // Bytes sent or received, or SOCKET_ERROR (WSAEWOULDBLOCK when the call
    // would have to wait: OnSend or OnReceive follows when it can go on).
    int Send(const void* data, int length, int flags = 0);
    int Receive(void* data, int length, int flags = 0);
    int SendTo(const void* data, int length, UINT port, LPCTSTR address, int flags = 0);
    int ReceiveFrom(void* data, int length, sockaddr* address, socklen_t* addressLength, int flags = 0);

    BOOL GetPeerName(sockaddr* address, socklen_t* length);
    BOOL SetSockOpt(int option, const void* value, int length, int level = SOL_SOCKET);
    BOOL GetSockOpt(int option, void* value, int* length, int level = SOL_SOCKET);

    // The last socket error of the calling thread.
    static int GetLastError();

protected:
    virtual void OnReceive(int error);
    virtual void OnSend(int error);
    virtual void OnOutOfBandData(int error);
    virtual void OnAccept(int error);
    virtual void OnConnect(int error);
    virtual void OnClose(int error);

private:
    struct Watcher;
    friend struct Watcher;
    BOOL Adopt(SOCKET socket, int type, long events, bool connecting);
    void ArmSend();

    std::unique_ptr<Watcher> m_watcher;
};
