// Vu::Net::Socket: the blocking socket object over one stream, and the
// callbacks object that turns the stream's steps into ISocketEvents.
#pragma once

#include <memory>
#include <mutex>

#include "Ko/Socket.h"
#include "credentials.h"
#include "delegate_array.h"
#include "kocore/object.h"
#include "stream.h"

namespace Vu::Net {

class Socket;

class SocketCallbacks final : public ko::net::socket_callbacks, public ko::net::ssl_callbacks {
public:
    explicit SocketCallbacks(Socket* owner) noexcept : m_owner(owner) {}

    void on_connected(ko::net::stream&) override;
    void on_accepting(ko::net::stream&, ko::net::stream&) override;
    void on_accepted(ko::net::stream& listening, ko::net::stream& accepted, ko::io_buffer& buffer) override;
    void on_received(ko::net::stream&, ko::io_buffer& buffer) override;
    void on_sent(ko::net::stream&, ko::io_buffer& buffer) override;
    void on_closed(ko::net::stream&) override;
    void on_handshake_done(ko::net::stream&, ko::net::ssl_state&) override;
    void on_shutdown_done(ko::net::stream&, ko::net::ssl_state&) override;

    HRESULT Advise(IUnknown* sink);
    HRESULT Unadvise(IUnknown* sink);
    // Calls every sink in order; a sink that throws is unadvised.
    template <class Call>
    void Fire(Call&& call);

private:
    using SinkList = DelegateArray<Ko::Net::ISocketEvents>;
    Ko::Handle<SinkList> Snapshot();
    // false when `remove` is not in the list.
    bool Replace(Ko::Net::ISocketEvents* add, Ko::Net::ISocketEvents* remove);

    Socket* m_owner;
    Ko::Handle<SinkList> m_sinks;
    std::mutex m_writers;
    std::mutex m_list;
};

class Socket final
    : public Ko::Object<Socket, Ko::Net::ISocket, Ko::Net::ISocketInfo, Ko::IEventSource, Ko::Net::ISocketInfo2> {
public:
    static constexpr GUID ClassId = {0xB9D838FC, 0xC7A1, 0x4475, {0xA9, 0xB3, 0xB4, 0x0B, 0x56, 0x3D, 0x3B, 0x9E}};
    // What a DICOM association answers; accepting into one is the association's.
    static constexpr GUID AssociationClassId = {0x48A38436, 0xFBFB, 0x43C1, {0xB6, 0x95, 0x0B, 0x87, 0xE5, 0xBF, 0xD1, 0x84}};

    static Socket* Create(Ko::Handle<SslCredentials> credentials);
    ~Socket() override;

    HRESULT QueryInterface(const GUID& iid, void** out) override;

    HRESULT Bind(Ko::Net::IEndpoint* local) override;
    HRESULT Connect(Ko::Net::IEndpoint* remote) override;
    HRESULT Listen() override;
    HRESULT Accept(IUnknown* target) override;
    HRESULT Send(const void* data, UINT length) override;
    HRESULT Receive(void* buffer, UINT size, UINT* received) override;
    HRESULT Close() override;
    INT_PTR GetHandle() override;

    HRESULT IsConnected() override;
    HRESULT GetLocalEndpoint(Ko::Net::IEndpoint** out) override;
    HRESULT GetRemoteEndpoint(Ko::Net::IEndpoint** out) override;
    HRESULT GetCertificate(Ko::ICertificate** out) override;
    HRESULT GetLocalCertificate(Ko::ICertificate** out) override;
    HRESULT GetListener(Ko::Net::ISocket** out) override;

    HRESULT Advise(IUnknown* sink) override { return m_callbacks->Advise(sink); }
    HRESULT Unadvise(IUnknown* sink) override { return m_callbacks->Unadvise(sink); }

    HRESULT IsListening() override;
    HRESULT GetCredentials(Ko::ICredentials** out) override;

    Ko::Net::ISocket* Sender() noexcept { return this; }
    SocketCallbacks& Callbacks() noexcept { return *m_callbacks; }

private:
    explicit Socket(Ko::Handle<SslCredentials> credentials);

    void Prepare(bool withTls, bool bind);
    void Attach();
    void Detach() noexcept;
    // Records the failure, fires OnError, detaches; the code to return.
    HRESULT Fail(std::exception_ptr failure);
    HRESULT AcceptInto(Socket& target);

    Ko::Handle<SslCredentials> m_credentials;
    Vu::SocketAddress m_local{};
    ko::net::stream_ptr m_stream;
    Ko::Handle<Socket> m_listener;
    std::shared_ptr<SocketCallbacks> m_callbacks;
};

}  // namespace Vu::Net
