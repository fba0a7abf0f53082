// Vu::Dicom::Association: one DICOM association (a TCP or TLS connection to
// one peer application entity) behind Ko::Dicom::IAssociation. It is also a
// socket, socket information and an event source, and a listening socket
// accepts connections into it. Its protocol core ko::dicom::association runs
// each step as a coroutine on the socket layer; the object's operations
// block their caller until the step is done.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>

#include "Ko/DicomAssociation.h"
#include "Ko/Socket.h"
#include "accept_target.h"
#include "association_callbacks.h"
#include "association_data.h"
#include "credentials.h"
#include "kodicom/dataset.h"
#include "kocore/object.h"
#include "stream.h"
#include "task.h"

namespace Vu::Net {
class Socket;
}

namespace ko::dicom {

// Association states (the PDU type that led to them).
inline constexpr std::uint8_t association_none = 0;
inline constexpr std::uint8_t association_established = 2;
inline constexpr std::uint8_t association_rejected = 3;
inline constexpr std::uint8_t association_release_requested = 5;

// The connection and the association's protocol state; the steps are its
// coroutines.
struct association {
    net::stream_ptr stream = net::stream::create();
    std::atomic<std::uint8_t> state{association_none};
    std::uint16_t messageId = 0;
    Vu::Dicom::AssociationDataPtr request;
    Vu::Dicom::AssociationDataPtr response;
    std::shared_ptr<association_callbacks> hooks;

    bool connected() const noexcept;  // a connected or accepted socket
    bool accepted() const noexcept;   // this side accepted the connection
    bool established() const noexcept { return connected() && state == association_established; }
    // The peer's maximum PDU length: in the answer for a requester, in the
    // request for an acceptor.
    std::uint32_t peer_maximum() const noexcept;

    // Requester: TCP connect (and TLS handshake), then the negotiation; the
    // answer's PDU type (2 or 3).
    task<void> connect(Vu::SocketAddress remote);
    task<std::uint8_t> negotiate();
    // Acceptor: reads the request and prepares the response from it.
    task<void> read_request();
    // Acceptor: the A-ASSOCIATE-AC or -RJ of the response parameters.
    task<void> answer();
    task<void> send(Ko::Handle<Vu::Dicom::Dataset> message);
    // The next message, or none when the peer asked to release.
    task<Ko::Handle<Vu::Dicom::Dataset>> receive();
    // The A-RELEASE exchange of this side's role; a failure ends it quietly.
    task<void> release();
};

}  // namespace ko::dicom

namespace Vu::Dicom {

class Association final
    : public Ko::Object<Association, Ko::Dicom::IAssociation, Ko::Net::ISocket, Ko::Net::ISocketInfo, Ko::IEventSource,
                        Ko::Dicom::IAssociationTimeouts, Vu::Net::IAcceptTarget> {
public:
    static constexpr GUID ClassId = {0x48A38436, 0xFBFB, 0x43C1, {0xB6, 0x95, 0x0B, 0x87, 0xE5, 0xBF, 0xD1, 0x84}};

    static constexpr std::chrono::milliseconds DefaultConnectTimeout{15000};
    static constexpr std::chrono::milliseconds DefaultAcseTimeout{30000};

    // Null (recorded) when out of memory. The endpoint may be null for an
    // association that is only accepted into.
    static Association* Create(Ko::Handle<Ko::Net::IEndpoint> remote, Ko::Handle<Vu::SslCredentials> credentials) noexcept;
    // The library's association behind an interface, or empty.
    static Ko::Handle<Association> From(IUnknown* object) noexcept;
    ~Association() override;

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    // Ko::Dicom::IAssociation
    HRESULT IsEstablished() override;
    HRESULT GetRequest(Ko::Dicom::IAssociationData** out) override;
    HRESULT GetResponse(Ko::Dicom::IAssociationData** out) override;
    HRESULT Request() override;
    HRESULT Accept() override;
    HRESULT Reject() override;
    HRESULT Send(IUnknown* message) override;
    HRESULT Receive(Ko::Dicom::IDataset** out) override;
    HRESULT ReleaseAssociation() override;
    HRESULT Abort() override;

    // Ko::Net::ISocket
    HRESULT Bind(Ko::Net::IEndpoint* local) override;
    HRESULT Connect(Ko::Net::IEndpoint* remote) override;
    HRESULT Listen() override { return E_NOTIMPL; }
    HRESULT Accept(IUnknown*) override { return E_NOTIMPL; }
    HRESULT Send(const void*, UINT) override { return E_NOTIMPL; }
    HRESULT Receive(void*, UINT, UINT*) override { return E_NOTIMPL; }
    HRESULT Close() override { return ReleaseAssociation(); }
    INT_PTR GetHandle() override;

    // Ko::Net::ISocketInfo
    HRESULT IsConnected() override { return IsEstablished(); }
    HRESULT GetLocalEndpoint(Ko::Net::IEndpoint** out) override;
    HRESULT GetRemoteEndpoint(Ko::Net::IEndpoint** out) override;
    HRESULT GetCertificate(Ko::ICertificate** out) override;
    HRESULT GetLocalCertificate(Ko::ICertificate** out) override { return GetCertificate(out); }
    HRESULT GetListener(Ko::Net::ISocket** out) override;

    // Ko::IEventSource
    HRESULT Advise(IUnknown* sink) override;
    HRESULT Unadvise(IUnknown* sink) override;

    // Ko::Dicom::IAssociationTimeouts
    HRESULT SetTimeouts(UINT connectMs, UINT acseMs, UINT dimseMs) override;
    HRESULT GetTimeouts(UINT* connectMs, UINT* acseMs, UINT* dimseMs) override;

    // Vu::Net::IAcceptTarget
    HRESULT AcceptFrom(Vu::Net::Socket* listener, const ko::net::stream_ptr& listening) override;

    Ko::Dicom::IAssociation* Face() noexcept { return this; }
    Ko::Net::ISocket* SocketFace() noexcept { return this; }
    AssociationCallbacks& Callbacks() noexcept { return *m_callbacks; }
    ko::dicom::association& Core() noexcept { return m_core; }

private:
    Association(Ko::Handle<Ko::Net::IEndpoint> remote, Ko::Handle<Vu::SslCredentials> credentials);

    // A fresh socket (with TLS state when credentials were given), bound when
    // a bind address is set, with the hooks attached.
    void Prepare();
    // Runs a step, ending it when the limit runs out: the connection is cut
    // and the step fails with WSAETIMEDOUT naming `step`.
    template <class T>
    T Wait(ko::task<T> work, std::chrono::milliseconds limit, const char* step);
    // The error path: records the failure, OnError, Disconnect; the code.
    HRESULT Fail(std::exception_ptr failure);
    // Detaches the hooks, shuts the connection down and lets the listener go;
    // safe from several threads at once.
    void Disconnect() noexcept;
    // Shuts the connection down at once (cancels pending socket waits).
    void ShutdownNow();
    // TLS close notification when secured, then the shutdown.
    void ShutdownGracefully();

    Ko::Handle<Ko::Net::IEndpoint> m_remote;
    Ko::Handle<Vu::SslCredentials> m_credentials;
    Vu::SocketAddress m_bind{};
    ko::dicom::association m_core;
    std::shared_ptr<AssociationCallbacks> m_callbacks;
    Ko::Handle<IUnknown> m_listener;
    std::mutex m_disconnectLock;
    std::mutex m_closeLock;
    std::atomic<bool> m_timedOut{false};
    std::atomic<std::uint32_t> m_connectTimeout{static_cast<std::uint32_t>(DefaultConnectTimeout.count())};
    std::atomic<std::uint32_t> m_acseTimeout{static_cast<std::uint32_t>(DefaultAcseTimeout.count())};
    std::atomic<std::uint32_t> m_dimseTimeout{0};
};

}  // namespace Vu::Dicom
