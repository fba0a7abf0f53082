/*
 * Puts the library's coroutine streams behind a blocking socket object with event sinks. Connect,
 * Send, Receive and Close run a stream operation to its end on the calling thread and turn an
 * exception into the returned HRESULT. Bind merely records an address, which Prepare or Listen
 * applies to a fresh native handle. The stream reports events to SocketCallbacks, shared with it
 * by Attach and cut off by Detach; sinks are called from a published list that is replaced, not
 * edited. Fail takes the error, tells the sinks and detaches, in that order.
 */
#include "socket_object.h"

#include <sys/socket.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>

#include "accept_target.h"
#include "net_objects.h"
#include "platform/winsock_error.h"
#include "security_status.h"

namespace Vu::Net {

namespace {

// The form result_of_exception gives a raised Winsock number: 10038 is 0x2736 and becomes
// 0x80072736.
constexpr HRESULT kNotSocket = static_cast<HRESULT>(0x80072736);   // WSAENOTSOCK
constexpr HRESULT kAddressInUse = static_cast<HRESULT>(0x80072740);  // WSAEADDRINUSE

// The endpoint object behind an IEndpoint; the failed query's code otherwise.
HRESULT EndpointOf(Ko::Net::IEndpoint* endpoint, Vu::SocketAddress& address)
{
    Endpoint* ours = nullptr;
    const HRESULT result = endpoint->QueryInterface(Endpoint::ClassId, reinterpret_cast<void**>(&ours));
    if (FAILED(result))
        return result;
    address = ours->Address();
    ours->Release();
    return S_OK;
}

}  // namespace

// Events ---------------------------------------------------------------------

Ko::Handle<SocketCallbacks::SinkList> SocketCallbacks::Snapshot()
{
    std::lock_guard<std::mutex> guard(m_list);
    return m_sinks;
}

// Runs without a lock on the list as it was at the start, so a sink may call Advise or Unadvise
// from inside its event; such a change shows from the next event on. A sink that throws is
// removed, and the others are still called.
template <class Call>
void SocketCallbacks::Fire(Call&& call)
{
    const Ko::Handle<SinkList> sinks = Snapshot();
    if (!sinks.Get())
        return;
    for (const Ko::Handle<Ko::Net::ISocketEvents>& entry : sinks->Sinks()) {
        Ko::Handle<Ko::Net::ISocketEvents> sink = entry;
        try {
            call(sink.Get());
        } catch (...) {
            Unadvise(sink.Get());
        }
    }
}

// Copies the list, edits the copy and publishes it. m_writers spans the whole step, so that two
// writers cannot start from the same list and lose a change; m_list covers just the pointer. False
// means the sink to remove was not there and nothing changed.
bool SocketCallbacks::Replace(Ko::Net::ISocketEvents* add, Ko::Net::ISocketEvents* remove)
{
    std::lock_guard<std::mutex> writers(m_writers);
    const Ko::Handle<SinkList> current = Snapshot();
    std::vector<Ko::Handle<Ko::Net::ISocketEvents>> next;
    if (current.Get())
        next = current->Sinks();
    if (remove) {
        // The first match goes and no other: a sink advised twice needs two Unadvise calls.
        const auto at = std::find_if(next.begin(), next.end(), [&](const auto& h) { return h.Get() == remove; });
        if (at == next.end())
            return false;
        next.erase(at);
    }
    if (add)
        next.emplace_back(add);
    Ko::Handle<SinkList> published;
    SinkList* list = SinkList::Create(std::move(next));
    if (!list)
        throw std::bad_alloc();
    published = list;
    list->Release();
    // After the swap, published holds the old list. It was declared before guard and is therefore
    // destroyed after the unlock, so sinks are not released under m_list.
    std::lock_guard<std::mutex> guard(m_list);
    std::swap(m_sinks, published);
    return true;
}

HRESULT SocketCallbacks::Advise(IUnknown* sink)
{
    if (!sink)
        return Vu::SetError(E_INVALIDARG);
    Ko::Net::ISocketEvents* events = nullptr;
    if (FAILED(sink->QueryInterface(Ko::Net::ISocketEvents::IID, reinterpret_cast<void**>(&events))) || !events)
        return Vu::SetError(E_NOINTERFACE);
    Ko::Handle<Ko::Net::ISocketEvents> held(events);
    events->Release();
    return ko::net::guarded([&] {
        Replace(events, nullptr);
        return S_OK;
    });
}

HRESULT SocketCallbacks::Unadvise(IUnknown* sink)
{
    if (!sink)
        return S_OK;
    Ko::Net::ISocketEvents* events = nullptr;
    if (FAILED(sink->QueryInterface(Ko::Net::ISocketEvents::IID, reinterpret_cast<void**>(&events))) || !events)
        return Vu::SetError(E_NOINTERFACE);
    events->Release();  // compared by address only
    return ko::net::guarded([&]() -> HRESULT {
        // The result is 0 if no list was ever published and 1 if there is a list without this
        // sink. After one Advise, a first Unadvise gives 0 and a second gives 1, since the emptied
        // list stays published.
        if (!Snapshot().Get())
            return S_OK;
        return Replace(nullptr, events) ? S_OK : 1;
    });
}

void SocketCallbacks::on_connected(ko::net::stream&)
{
    Fire([&](Ko::Net::ISocketEvents* s) { s->OnConnected(m_owner->Sender()); });
}

void SocketCallbacks::on_accepting(ko::net::stream&, ko::net::stream&)
{
    Fire([&](Ko::Net::ISocketEvents* s) { s->OnAccepting(m_owner->Sender()); });
}

void SocketCallbacks::on_accepted(ko::net::stream&, ko::net::stream& accepted, ko::io_buffer&)
{
    // The accepted socket's own sinks see it connected.
    if (const auto callbacks = accepted.callbacks.get())
        callbacks->on_connected(accepted);
}

void SocketCallbacks::on_received(ko::net::stream&, ko::io_buffer& buffer)
{
    Fire([&](Ko::Net::ISocketEvents* s) { s->OnReceived(m_owner->Sender(), buffer.data, static_cast<UINT>(buffer.size)); });
}

void SocketCallbacks::on_sent(ko::net::stream&, ko::io_buffer& buffer)
{
    Fire([&](Ko::Net::ISocketEvents* s) { s->OnSent(m_owner->Sender(), buffer.data, static_cast<UINT>(buffer.size)); });
}

void SocketCallbacks::on_closed(ko::net::stream&)
{
    Fire([&](Ko::Net::ISocketEvents* s) { s->OnClosed(m_owner->Sender()); });
}

void SocketCallbacks::on_handshake_done(ko::net::stream&, ko::net::ssl_state&)
{
    Fire([&](Ko::Net::ISocketEvents* s) { s->OnSecured(m_owner->Sender()); });
}

void SocketCallbacks::on_shutdown_done(ko::net::stream&, ko::net::ssl_state&)
{
    Fire([&](Ko::Net::ISocketEvents* s) { s->OnSecureShutdown(m_owner->Sender()); });
}

// The socket ------------------------------------------------------------------

Socket* Socket::Create(Ko::Handle<SslCredentials> credentials)
{
    return new Socket(std::move(credentials));
}

// The callbacks point back at this socket and the stream shares them, so the destructor has to
// detach them before the object goes.
Socket::Socket(Ko::Handle<SslCredentials> credentials)
    : m_credentials(std::move(credentials)), m_stream(ko::net::stream::create()),
      m_callbacks(std::make_shared<SocketCallbacks>(this))
{
}

Socket::~Socket() { Detach(); }

// ClassId is answered with the object itself, which lets Accept get from an interface pointer to
// the Socket behind it.
HRESULT Socket::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = this;
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

void Socket::Attach()
{
    m_stream->callbacks = m_callbacks;
    if (m_stream->secured())
        m_stream->tls.callbacks = m_callbacks;
}

void Socket::Detach() noexcept
{
    m_stream->callbacks.reset();
    m_stream->tls.callbacks.reset();
    m_listener = nullptr;
}

// Order matters: the TLS state comes before Attach, which hooks the TLS callbacks just for a
// secured stream. Listen passes bind as false because it has to set address reuse on the new
// descriptor before binding.
void Socket::Prepare(bool withTls, bool bind)
{
    m_stream->handle = ko::net::socket_handle::create();
    if (withTls && m_credentials.Get()) {
        ko::net::ssl_state fresh(m_credentials->Handle());
        m_stream->tls.swap(fresh);
    }
    if (bind && (m_local.base.sa_family == AF_INET || m_local.base.sa_family == AF_INET6))
        m_stream->handle->bind(m_local);
    Attach();
}

HRESULT Socket::Fail(std::exception_ptr failure)
{
    Ko::IError* error = nullptr;
    // The code and the error object are taken before the sinks run, whose own calls may replace
    // the thread's error record.
    const HRESULT code = ko::net::result_of_exception(failure, &error);
    Ko::Handle<Ko::IError> held(error);
    if (error)
        error->Release();
    m_callbacks->Fire([&](Ko::Net::ISocketEvents* s) { s->OnError(Sender(), held.Get()); });
    Detach();
    return code;
}

HRESULT Socket::Bind(Ko::Net::IEndpoint* local)
{
    if (!local)
        return Vu::SetError(E_INVALIDARG);
    Vu::SocketAddress address{};
    const HRESULT found = EndpointOf(local, address);
    if (FAILED(found))
        return found;
    if (m_stream->handle && (m_stream->handle->flags & (ko::net::socket_connected | ko::net::socket_accepted)))
        return Vu::SetError(kAddressInUse);
    // Remembered here, not yet applied: an address the system refuses shows up in the result of
    // Connect or Listen.
    m_local = address;
    return S_OK;
}

HRESULT Socket::Connect(Ko::Net::IEndpoint* remote)
{
    if (!remote)
        return Vu::SetError(E_INVALIDARG);
    Vu::SocketAddress address{};
    const HRESULT found = EndpointOf(remote, address);
    if (FAILED(found))
        return found;
    try {
        if (!m_stream->handle)
            Prepare(true, true);
        ko::sync_wait(ko::net::connect(m_stream, address));
        return S_OK;
    } catch (...) {
        return Fail(std::current_exception());
    }
}

HRESULT Socket::Listen()
{
    // A closed socket, or one whose last Listen failed, listens anew on a
    // fresh descriptor.
    if (m_stream->handle && m_stream->handle->flags != 0 && !m_stream->handle->cancelled())
        return S_OK;
    try {
        Prepare(true, false);
        // Must precede bind, or a restarted listener could be refused its port while old
        // connections remain in TIME_WAIT.
        m_stream->handle->reuse_address();
        if (m_local.base.sa_family == AF_INET || m_local.base.sa_family == AF_INET6)
            m_stream->handle->bind(m_local);
        // A listener names its address first (an unbound socket is refused,
        // as the system it was made for refuses it).
        if (!(m_stream->handle->flags & ko::net::socket_bound))
            ko::net::throw_socket_error(qm::platform::winsock::kWsaInvalidArgument);
        if (!(m_stream->handle->flags & ko::net::socket_listening))
            m_stream->handle->listen(SOMAXCONN);
        // Keeps the address really bound: after Bind with port 0, a later Listen asks for the port
        // the system chose the first time.
        m_local = m_stream->handle->local;
        return S_OK;
    } catch (...) {
        return Fail(std::current_exception());
    }
}

HRESULT Socket::Accept(IUnknown* target)
{
    if (!target)
        return Vu::SetError(E_INVALIDARG);
    if (!m_stream->handle)
        return Vu::SetError(kNotSocket);
    void* association = nullptr;
    // Serves as a test for the kind of target, so the reference is returned at once; the accept
    // itself goes through IAcceptTarget.
    if (SUCCEEDED(target->QueryInterface(AssociationClassId, &association)) && association) {
        static_cast<IUnknown*>(association)->Release();
        IAcceptTarget* taker = nullptr;
        if (FAILED(target->QueryInterface(IAcceptTarget::IID, reinterpret_cast<void**>(&taker))) || !taker)
            return Vu::SetError(E_NOTIMPL);
        Ko::Handle<IAcceptTarget> held(taker);
        taker->Release();
        return taker->AcceptFrom(this, m_stream);
    }
    Socket* socket = nullptr;
    const HRESULT found = target->QueryInterface(ClassId, reinterpret_cast<void**>(&socket));
    if (FAILED(found))
        return found;
    Ko::Handle<Socket> held(socket);
    socket->Release();
    return AcceptInto(*socket);
}

HRESULT Socket::AcceptInto(Socket& target)
{
    target.m_listener = this;
    target.m_stream->handle.reset();
    // Set before the accept, so that on_accepted finds them and the target's sinks hear
    // OnConnected.
    target.m_stream->callbacks = target.m_callbacks;
    target.m_stream->tls.callbacks = target.m_callbacks;  // it reports OnSecured when the listener is secured
    try {
        ko::sync_wait(ko::net::accept(m_stream, target.m_stream, m_stream->secured()));
        return S_OK;
    } catch (...) {
        target.Detach();
        return Fail(std::current_exception());
    }
}

HRESULT Socket::Send(const void* data, UINT length)
{
    if (!data || length == 0)
        return Vu::SetError(E_INVALIDARG);
    if (!m_stream->handle)
        return Vu::SetError(kNotSocket);
    try {
        m_stream->send_chain.write(data, length);
        ko::sync_wait(ko::net::send(m_stream));
        return S_OK;
    } catch (...) {
        m_stream->send_chain.empty();
        return Fail(std::current_exception());
    }
}

HRESULT Socket::Receive(void* buffer, UINT size, UINT* received)
{
    if (!buffer || size == 0 || !received)
        return Vu::SetError(E_INVALIDARG);
    if (!m_stream->handle)
        return Vu::SetError(kNotSocket);
    try {
        ko::sync_wait(ko::net::receive(m_stream));
        std::size_t copied = 0;
        const ko::chunk_buffer::chunk* chunks = m_stream->receive_chain.chunks();
        // Copies from the front across chunks until the buffer is full. With chunks of 1000 and
        // 500 bytes and a size of 1200, it takes 1000 and then 200; erase_front drops those 1200,
        // and the other 300 stay for the next Receive.
        for (std::size_t i = 0; i < m_stream->receive_chain.content_chunk_count() && copied < size; ++i) {
            const std::size_t n = std::min<std::size_t>(chunks[i].size, size - copied);
            std::memcpy(static_cast<std::uint8_t*>(buffer) + copied, chunks[i].data, n);
            copied += n;
        }
        m_stream->receive_chain.erase_front(copied);
        *received = static_cast<UINT>(copied);
        return S_OK;
    } catch (...) {
        return Fail(std::current_exception());
    }
}

HRESULT Socket::Close()
{
    HRESULT result = S_OK;
    try {
        ko::sync_wait(ko::net::shutdown(m_stream));
    } catch (...) {
        result = ko::net::result_of_exception(std::current_exception());
    }
    // Comes after the shutdown, so that events raised during it still reach the sinks. A failed
    // shutdown is returned but not sent to OnError, unlike in Fail.
    Detach();
    return result;
}

INT_PTR Socket::GetHandle() { return m_stream->handle ? m_stream->handle->native() : -1; }

HRESULT Socket::IsConnected()
{
    // 1 is yes and 0 is no, so SUCCEEDED is true for both and callers must compare the number. The
    // flags say what was recorded; the connection itself is not probed.
    return m_stream->handle && (m_stream->handle->flags & (ko::net::socket_connected | ko::net::socket_accepted)) ? 1 : 0;
}

HRESULT Socket::GetLocalEndpoint(Ko::Net::IEndpoint** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = Endpoint::Create(m_stream->handle ? m_stream->handle->local : Vu::SocketAddress{});
    return S_OK;
}

HRESULT Socket::GetRemoteEndpoint(Ko::Net::IEndpoint** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = Endpoint::Create(m_stream->handle ? m_stream->handle->remote : Vu::SocketAddress{});
    return S_OK;
}

HRESULT Socket::GetCertificate(Ko::ICertificate** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // 1 means a plain socket. out is then left untouched, so callers must test for S_OK, not
    // SUCCEEDED.
    if (!m_stream->secured())
        return 1;
    X509* local = m_stream->tls.session ? SSL_get_certificate(m_stream->tls.session) : nullptr;
    if (!local)
        return Vu::SetError(ko::sec::E_INVALID_HANDLE);  // no context (yet), or none presented
    // SSL_get_certificate lends its pointer, so the entry needs a reference of its own. It is this
    // side's certificate, not the peer's.
    X509_up_ref(local);
    *out = Vu::Certificate::Create(std::make_shared<ko::certificate_entry>(local, nullptr));
    return S_OK;
}

HRESULT Socket::GetLocalCertificate(Ko::ICertificate** out) { return GetCertificate(out); }

HRESULT Socket::GetListener(Ko::Net::ISocket** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // Set by AcceptInto and cleared by Detach, so an accepted socket answers 1 again once it is
    // closed.
    if (!m_listener.Get())
        return 1;
    m_listener->AddRef();
    *out = m_listener.Get();
    return S_OK;
}

HRESULT Socket::IsListening()
{
    return m_stream->handle && (m_stream->handle->flags & ko::net::socket_listening) ? 1 : 0;
}

HRESULT Socket::GetCredentials(Ko::ICredentials** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    if (!m_credentials.Get())
        return 1;
    m_credentials->AddRef();
    *out = m_credentials.Get();
    return S_OK;
}

}  // namespace Vu::Net

KO_API HRESULT Ko_CreateSocket(Ko::ICredentials* credentials, Ko::Net::ISocket** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        Ko::Handle<Vu::SslCredentials> tls;
        // Null credentials give a plain socket: Prepare then sets up no TLS state.
        if (credentials) {
            HRESULT result = S_OK;
            Ko::Handle<Vu::Credentials> ours = Vu::Credentials::From(credentials, result);
            if (FAILED(result))
                return result;
            // The kind check is what makes the downcast below valid.
            if (ours->Kind() != Vu::CredentialsKind::Ssl)
                return Vu::SetError(E_INVALIDARG);
            tls = static_cast<Vu::SslCredentials*>(ours.Get());
        }
        *out = Vu::Net::Socket::Create(std::move(tls));
        return S_OK;
    });
}
