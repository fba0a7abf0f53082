// The library's TCP socket (plain or TLS), its information and its events.
// Every operation blocks until its network steps are done; events may arrive
// on the library's threads meanwhile.
#pragma once

#include "Ko/Certificate.h"
#include "Ko/Credentials.h"
#include "Ko/Error.h"
#include "Ko/Handle.h"
#include "Ko/Net.h"
#include "Ko/Sync.h"

namespace Ko::Net {

struct ISocket : IUnknown {
    static constexpr GUID IID = {0xBB7E87B8, 0x5511, 0x4A48, {0xAC, 0x77, 0x86, 0xB7, 0xB7, 0xB5, 0x15, 0x65}};
    using BaseInterface = IUnknown;

    // The local address for the next Connect or Listen.
    virtual HRESULT Bind(IEndpoint* local) = 0;
    virtual HRESULT Connect(IEndpoint* remote) = 0;
    virtual HRESULT Listen() = 0;
    // Waits for one connection and hands it to target (a fresh socket).
    virtual HRESULT Accept(IUnknown* target) = 0;
    // Returns when every byte went out.
    virtual HRESULT Send(const void* data, UINT length) = 0;
    // Up to size bytes: what is buffered, else what one read brings.
    virtual HRESULT Receive(void* buffer, UINT size, UINT* received) = 0;
    virtual HRESULT Close() = 0;
    // The native socket, -1 when none.
    virtual INT_PTR GetHandle() = 0;

protected:
    ~ISocket() = default;
};

struct ISocketInfo : IUnknown {
    static constexpr GUID IID = {0x1EDBB96A, 0x419A, 0x4310, {0xB8, 0x4E, 0x8A, 0x59, 0x2A, 0x07, 0xE4, 0x75}};
    using BaseInterface = IUnknown;

    virtual HRESULT IsConnected() = 0;
    virtual HRESULT GetLocalEndpoint(IEndpoint** out) = 0;
    virtual HRESULT GetRemoteEndpoint(IEndpoint** out) = 0;
    // This end's certificate; 1 on a plain socket.
    virtual HRESULT GetCertificate(ICertificate** out) = 0;
    virtual HRESULT GetLocalCertificate(ICertificate** out) = 0;
    // The listening socket that accepted this one; 1 when none.
    virtual HRESULT GetListener(ISocket** out) = 0;

protected:
    ~ISocketInfo() = default;
};

struct ISocketInfo2 : IUnknown {
    static constexpr GUID IID = {0x7FABE106, 0x60CB, 0x41B0, {0xB3, 0xB6, 0x27, 0xC6, 0x45, 0xC0, 0x6F, 0x3D}};
    using BaseInterface = IUnknown;

    virtual HRESULT IsListening() = 0;
    // 1 when the socket was made without credentials.
    virtual HRESULT GetCredentials(ICredentials** out) = 0;

protected:
    ~ISocketInfo2() = default;
};

// Implemented by callers and advised to a socket's IEventSource. A sink that
// throws is unadvised; the others still get every event.
struct ISocketEvents : IUnknown {
    static constexpr GUID IID = {0x89CD433C, 0x6ACF, 0x4D7C, {0x9F, 0xAF, 0x67, 0x98, 0xEF, 0xC3, 0x4D, 0xFC}};
    using BaseInterface = IUnknown;

    virtual void OnAccepting(ISocket* sender) = 0;
    virtual void OnConnected(ISocket* sender) = 0;
    virtual void OnSecured(ISocket* sender) = 0;
    virtual void OnSecureShutdown(ISocket* sender) = 0;
    virtual void OnSent(ISocket* sender, const void* data, UINT length) = 0;
    virtual void OnReceived(ISocket* sender, const void* data, UINT length) = 0;
    virtual void OnClosed(ISocket* sender) = 0;
    virtual void OnError(ISocket* sender, IError* error) = 0;

protected:
    ~ISocketEvents() = default;
};

using Socket = Handle<ISocket>;

}  // namespace Ko::Net

// Credentials, when given, must be TLS credentials.
KO_API HRESULT Ko_CreateSocket(Ko::ICredentials* credentials, Ko::Net::ISocket** out);
