/*
 * Runs one DICOM association over a TCP or TLS stream in two layers. The coroutines of
 * ko::dicom::association exchange the PDUs and move the protocol state, and Vu::Dicom::Association
 * wraps them in blocking calls that return an HRESULT. A requester goes through Connect, an
 * acceptor through AcceptFrom and then Accept or Reject; Send and Receive work only between an
 * accepted negotiation and the release. A step normally passes through Wait, which bounds its
 * time, and a step's exception ends in Fail, which reports it and drops the connection.
 * m_closeLock guards the stream against a cut from another thread, and m_disconnectLock guards the
 * teardown and the listener.
 */
#include "association.h"

#include <sys/socket.h>

#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "a_abort.h"
#include "association_io.h"
#include "certificate.h"
#include "dimse_message.h"
#include "kodicom/errors.h"
#include "kodicom/vr.h"
#include "net_objects.h"
#include "platform/winsock_error.h"
#include "security_status.h"
#include "waiting_thread.h"
#include "socket_object.h"

namespace ko::dicom {

namespace {

// Group 0000 in the upper 16 bits, element 0110 in the lower.
constexpr std::uint32_t kMessageIdTag = 0x00000110;

// Calls one hook when the core has hooks.
template <class Call>
void Hook(association& core, Call&& call)
{
    // The steps also run on a core without hooks; the events are then simply not raised.
    if (core.hooks)
        call(*core.hooks);
}

}  // namespace

// False before a socket exists and again once the socket layer has cleared both flags, so it
// follows the connection and not the protocol state. Either flag is enough, as one socket is
// connected and another accepted.
bool association::connected() const noexcept
{
    const std::shared_ptr<net::socket_handle>& h = stream->handle;
    return h && (h->flags.load() & (net::socket_connected | net::socket_accepted)) != 0;
}

bool association::accepted() const noexcept
{
    const std::shared_ptr<net::socket_handle>& h = stream->handle;
    return h && (h->flags.load() & net::socket_accepted) != 0;
}

// Meaningful only after the negotiation has filled both sides' data; send() asks for it after its
// established() check. If the request says 16384 and the answer 32768, the requester may send up
// to 32768 and the acceptor up to 16384.
std::uint32_t association::peer_maximum() const noexcept
{
    return accepted() ? request->maximumLength : response->maximumLength;
}

task<void> association::connect(Vu::SocketAddress remote)
{
    co_await net::connect(stream, remote);
}

// Returns only for an accept or a reject; another PDU type throws. An abort is reported to the
// hooks and thrown on, so that the caller still takes its error path.
task<std::uint8_t> association::negotiate()
{
    try {
        Hook(*this, [&](association_callbacks& h) { h.on_before_associate(*this); });
        co_await send_associate(stream, request);
        // The answer names its contexts by ID only: prepare them beforehand.
        for (const Vu::Dicom::PresentationContextPtr& proposed : request->contexts) {
            Vu::Dicom::PresentationContext& context = response->ResetContext(proposed->id);
            context.abstractSyntax = proposed->abstractSyntax;
        }
        Hook(*this, [&](association_callbacks& h) { h.on_associate_request_written(*this); });
        Hook(*this, [&](association_callbacks& h) { h.on_before_associate_read(*this); });
        const std::uint8_t type = co_await receive_associate(stream, response);
        // Set before the hooks below run, so a hook that asks established() already gets the new
        // answer.
        state = type;
        if (type == pdu_associate_ac || type == pdu_associate_rj) {
            // What the peer sent after its answer stays for the next read:
            // the parser took its own PDU only.
            if (type == pdu_associate_ac)
                Hook(*this, [&](association_callbacks& h) { h.on_associate_accepted(*this); });
            else
                Hook(*this, [&](association_callbacks& h) { h.on_associate_rejected(*this); });
            co_return type;
        }
        throw_error(errc::unexpected_pdu);
    } catch (const a_abort& abort) {
        Hook(*this, [&](association_callbacks& h) { h.on_abort_read(*this, abort.source(), abort.reason()); });
        throw;
    }
}

// Leaves the state alone: after a good read the association is still not established, and send()
// and receive() refuse to run until answer() has sent an accept.
task<void> association::read_request()
{
    if (!connected())
        net::throw_socket_error(qm::platform::winsock::kWsaNotConnected);
    try {
        Hook(*this, [&](association_callbacks& h) { h.on_before_associate_read(*this); });
        const std::uint8_t type = co_await receive_associate(stream, request);
        if (type != pdu_associate_rq)
            throw_error(errc::unexpected_pdu);
    } catch (const a_abort& abort) {
        Hook(*this, [&](association_callbacks& h) { h.on_abort_read(*this, abort.source(), abort.reason()); });
        throw;
    }
    // Done only once a real request has been read, because the response is derived from what the
    // peer proposed. Accept or Reject later sets just its PDU type.
    response->PrepareResponse(*request.Get());
    Hook(*this, [&](association_callbacks& h) { h.on_associate_request_read(*this); });
}

// The caller must have set response->pduType, which decides both what is sent and which hook
// follows.
task<void> association::answer()
{
    Hook(*this, [&](association_callbacks& h) { h.on_before_associate(*this); });
    co_await send_associate(stream, response);
    // Follows the write, so an answer that could not be sent never makes the association
    // established.
    state = response->pduType;
    if (response->pduType == pdu_associate_ac)
        Hook(*this, [&](association_callbacks& h) { h.on_associate_accepted(*this); });
    else
        Hook(*this, [&](association_callbacks& h) { h.on_associate_rejected(*this); });
}

// Numbers a request before it goes out, while a response keeps the ID it carries. The before-write
// hook runs ahead of the numbering and so does not see the new ID.
task<void> association::send(Ko::Handle<Vu::Dicom::Dataset> message)
{
    if (!established())
        net::throw_socket_error(qm::platform::winsock::kWsaNotConnected);
    Hook(*this, [&](association_callbacks& h) { h.on_before_message_write(*this, *message.Get()); });
    const std::int32_t command = message->GetCommandField();
    // Bit 0x8000 marks a response: a C-STORE request, 0x0001, gets a new ID, but its response,
    // 0x8001, does not. A negative command field also leaves the message as it is.
    if (command >= 0 && (command & 0x8000) == 0) {
        Ko::Handle<Vu::Dicom::Element> id = Vu::Dicom::Element::Create(kMessageIdTag, vr::US);
        if (!id.Get())
            throw std::bad_alloc();
        const std::uint16_t number = messageId;
        id->Value().append_numbers(std::span<const std::uint16_t>(&number, 1));
        message->Put(std::move(id));
        // Counted before the write, so a failed send uses up its number. The first request gets 0,
        // and after 65535 the 16-bit counter starts at 0 again.
        ++messageId;
    }
    const std::uint8_t contextId = co_await send_message(stream, response, message, peer_maximum());
    Hook(*this, [&](association_callbacks& h) { h.on_message_written(*this, *message.Get(), contextId); });
}

// Ends in one of three ways: a message, an empty handle when the peer asked to release, or an
// exception.
task<Ko::Handle<Vu::Dicom::Dataset>> association::receive()
{
    if (!established())
        net::throw_socket_error(qm::platform::winsock::kWsaNotConnected);
    Hook(*this, [&](association_callbacks& h) { h.on_before_message_read(*this); });
    received_message received;
    try {
        received = co_await receive_message(stream, response);
    } catch (const a_abort& abort) {
        Hook(*this, [&](association_callbacks& h) { h.on_abort_read(*this, abort.source(), abort.reason()); });
        throw;
    }
    if (received.releaseRequested) {
        Hook(*this, [&](association_callbacks& h) { h.on_release_read(*this); });
        // From here established() is false, so a further send or receive fails as not connected,
        // and release() knows that the peer's request has already been read.
        state = association_release_requested;
        co_return Ko::Handle<Vu::Dicom::Dataset>();
    }
    // A result with neither a message nor a release request is an error; otherwise the caller
    // would take the empty handle for a release.
    if (!received.message.Get())
        throw std::bad_variant_access();
    Hook(*this, [&](association_callbacks& h) { h.on_message_read(*this, *received.message.Get(), received.contextId); });
    co_return received.message;
}

// The acceptor reads the peer's request and sends the reply; the requester sends the request and
// reads the reply. A requester that is neither established nor asked to release does nothing. No
// exception leaves this coroutine, so its caller cannot tell from the return whether the exchange
// was completed.
task<void> association::release()
{
    try {
        // A requester whose peer asked first answers as an acceptor does.
        if (accepted() || state == association_release_requested) {
            Hook(*this, [&](association_callbacks& h) { h.on_before_release_read(*this); });
            // When receive() has already taken the peer's request the state is release-requested,
            // and waiting for a second request would run into the time limit. Only the reply is
            // then left to send.
            if (state == association_established) {
                // The peer's request may already be held, having come with
                // its last message: nothing held is dropped.
                if (co_await receive_release(stream) != pdu_release_rq)
                    throw_error(errc::unexpected_pdu);
                state = association_release_requested;
                Hook(*this, [&](association_callbacks& h) { h.on_release_read(*this); });
            }
            Hook(*this, [&](association_callbacks& h) { h.on_before_release_write(*this); });
            co_await send_release(stream, pdu_release_rp);
            Hook(*this, [&](association_callbacks& h) { h.on_release_written(*this); });
            Hook(*this, [&](association_callbacks& h) { h.on_release_complete(*this); });
        } else if (connected() && state == association_established) {
            Hook(*this, [&](association_callbacks& h) { h.on_before_release_write(*this); });
            co_await send_release(stream, pdu_release_rq);
            Hook(*this, [&](association_callbacks& h) { h.on_release_written(*this); });
            Hook(*this, [&](association_callbacks& h) { h.on_before_release_read(*this); });
            if (co_await receive_release(stream) != pdu_release_rp)
                throw_error(errc::unexpected_pdu);
            Hook(*this, [&](association_callbacks& h) { h.on_release_read(*this); });
            Hook(*this, [&](association_callbacks& h) { h.on_release_complete(*this); });
        }
    } catch (...) {
        // The exchange just stops; the connection is shut down all the same.
    }
}

}  // namespace ko::dicom

namespace Vu::Dicom {

namespace {

// The upper half, 0x8007, marks a Win32 error and the lower half is its code: 0x2740 is 10048, and
// 0x274C below is 10060.
constexpr HRESULT kAddressInUse = static_cast<HRESULT>(0x80072740);  // WSAEADDRINUSE
constexpr HRESULT kTimedOut = static_cast<HRESULT>(0x8007274C);      // WSAETIMEDOUT
constexpr HRESULT kIllegalMethodCall = static_cast<HRESULT>(0x8000000E);

// Asks for the library's own endpoint class, since only that gives access to the raw address. An
// endpoint of another implementation fails here with the code of its own QueryInterface. The
// address is copied out before the reference is given back.
HRESULT AddressOf(Ko::Net::IEndpoint* endpoint, Vu::SocketAddress& address)
{
    Vu::Net::Endpoint* ours = nullptr;
    const HRESULT result = endpoint->QueryInterface(Vu::Net::Endpoint::ClassId, reinterpret_cast<void**>(&ours));
    if (FAILED(result))
        return result;
    address = ours->Address();
    ours->Release();
    return S_OK;
}

}  // namespace

// Never throws: an exception from the constructor is recorded as out of memory. An object lacking
// its request or response data is not handed out, so the other methods use both without a null
// check.
Association* Association::Create(Ko::Handle<Ko::Net::IEndpoint> remote, Ko::Handle<Vu::SslCredentials> credentials) noexcept
{
    try {
        auto* association = new Association(std::move(remote), std::move(credentials));
        if (association && (!association->m_core.request.Get() || !association->m_core.response.Get())) {
            association->Release();
            Vu::SetError(E_OUTOFMEMORY);
            return nullptr;
        }
        return association;
    } catch (...) {
        Vu::SetError(E_OUTOFMEMORY);
        return nullptr;
    }
}

// The core and the streams share one callbacks object, which therefore lasts across reconnects
// while the sockets are replaced.
Association::Association(Ko::Handle<Ko::Net::IEndpoint> remote, Ko::Handle<Vu::SslCredentials> credentials)
    : m_remote(std::move(remote)), m_credentials(std::move(credentials)),
      m_callbacks(std::make_shared<AssociationCallbacks>(this))
{
    m_core.request = Adopt(AssociationData::Create(Ko::Dicom::AssociateRequest));
    m_core.response = Adopt(AssociationData::Create(Ko::Dicom::AssociateAccept));
    m_core.hooks = m_callbacks;
}

// Disconnect is noexcept and copes with a missing socket, so an association that was never
// connected is destroyed the same way.
Association::~Association()
{
    Disconnect();
    m_listener = nullptr;
}

// The downcast holds because a query for ClassId answers with this class's own IAssociation face.
// The handle keeps its own reference, so the one from the query is released.
Ko::Handle<Association> Association::From(IUnknown* object) noexcept
{
    if (!object)
        return {};
    Ko::Dicom::IAssociation* face = nullptr;
    if (FAILED(object->QueryInterface(ClassId, reinterpret_cast<void**>(&face))) || !face)
        return {};
    Ko::Handle<Association> ours(static_cast<Association*>(face));
    face->Release();
    return ours;
}

// A query for the endpoint interface is passed to the remote endpoint, so the pointer returned
// belongs to that object and not to the association. An association created without a remote, for
// accepting only, answers E_NOINTERFACE there.
HRESULT Association::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = Face();
        return S_OK;
    }
    if (out && Ko::SameId(iid, Ko::Net::IEndpoint::IID)) {
        if (!m_remote.Get())
            return Vu::SetError(E_NOINTERFACE);
        m_remote->AddRef();
        *out = m_remote.Get();
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

// Steps ---------------------------------------------------------------------

template <class T>
T Association::Wait(ko::task<T> work, std::chrono::milliseconds limit, const char* step)
{
    // The flag outlives the step, as ReleaseAssociation reads it afterwards, so a time-out of an
    // earlier step must be cleared first.
    m_timedOut = false;
    // Raises the flag before cutting the connection, so the step that fails because of the cut
    // already finds it set. The lock keeps Install from replacing the stream meanwhile.
    auto expire = [this] {
        m_timedOut = true;
        std::lock_guard<std::mutex> guard(m_closeLock);
        // The waits end with an error; the bookkeeping is the error path's.
        if (const std::shared_ptr<ko::net::socket_handle> h = m_core.stream->handle) {
            ::shutdown(h->native(), SHUT_RDWR);
            h->cancel();
        }
    };
    try {
        // The caller's thread waits for the step's sockets itself: the answer
        // is read and the step completed where the caller waits.
        bool timedOut = false;
        return ko::net::run_here(std::move(work), limit, expire, timedOut);
    } catch (...) {
        // Without a time-out the step's own error passes unchanged. After one, the error is merely
        // the result of the cut, so it is replaced by the time-out code and a text such as
        // "Connecting to the peer timed out".
        if (!m_timedOut)
            throw;
        throw std::system_error(std::error_code(kTimedOut, ko::win32_category()),
                                std::string(step) + " timed out");
    }
}

// Builds the stream completely in a local variable and installs it last: if the bind throws, the
// association keeps its former stream, and another thread never sees a half-built one.
void Association::Prepare()
{
    const ko::net::stream_ptr s = ko::net::stream::create();
    s->handle = ko::net::socket_handle::create();
    if (m_credentials.Get()) {
        ko::net::ssl_state fresh(m_credentials->Handle());
        s->tls.swap(fresh);
    }
    // m_bind starts zeroed, and its family is then neither IPv4 nor IPv6, so the bind is skipped.
    // A stored address stays and applies again to each later socket.
    if (m_bind.base.sa_family == AF_INET || m_bind.base.sa_family == AF_INET6)
        s->handle->bind(m_bind);
    s->callbacks = m_callbacks;
    if (s->secured())
        s->tls.callbacks = m_callbacks;
    Install(s);
}

void Association::Install(const ko::net::stream_ptr& s)
{
    // An Abort on another thread reads the stream under the same lock.
    std::lock_guard<std::mutex> guard(m_closeLock);
    m_core.stream = s;
    // Disconnect detached the hooks at the end of an earlier connection; without this a reused
    // association would raise no events.
    m_callbacks->Attach();
}

// Meant for use inside a catch block, with the current exception. The error event must come before
// Disconnect, which detaches the hooks.
HRESULT Association::Fail(std::exception_ptr failure)
{
    Ko::IError* error = nullptr;
    const HRESULT code = ko::net::result_of_exception(failure, &error);
    Ko::Handle<Ko::IError> held(error);
    if (error)
        error->Release();
    m_callbacks->FireError(held.Get());
    Disconnect();
    return code;
}

// Takes m_closeLock, a mutex that is not recursive, so no caller may hold it. A close that was not
// yet reported is reported here, once, under that lock.
void Association::ShutdownNow()
{
    std::lock_guard<std::mutex> guard(m_closeLock);
    ko::sync_wait(ko::net::close(m_core.stream));
    if (m_core.stream->handle && !m_callbacks->CloseReported())
        m_callbacks->on_closed(*m_core.stream);
    // A failed socket operation has already cleared the flags, which keeps
    // the close above from touching the connection: the peer must still see
    // it end now rather than when the object goes.
    if (const std::shared_ptr<ko::net::socket_handle> h = m_core.stream->handle) {
        ::shutdown(h->native(), SHUT_RDWR);
        h->cancel();
    }
}

// Sends the TLS close notification only if the handshake was completed and the socket is still up.
// If that wait throws, the shutdown below is skipped, and the caller reaches it through Fail and
// Disconnect.
void Association::ShutdownGracefully()
{
    const ko::net::stream_ptr s = m_core.stream;
    if (s->handle && s->secured() && s->tls.established &&
        (s->handle->flags.load() & (ko::net::socket_accepted | ko::net::socket_connected)))
        Wait(ko::net::tls_shutdown(s), std::chrono::milliseconds(m_acseTimeout.load()), "The TLS shutdown");
    ShutdownNow();
}

// Locks are taken in the order m_disconnectLock, then m_closeLock. The inner block must end before
// ShutdownNow, which takes m_closeLock itself. Calling this again is harmless, and errors of the
// shutdown are dropped because nobody is left to receive them.
void Association::Disconnect() noexcept
{
    std::lock_guard<std::mutex> guard(m_disconnectLock);
    {
        // An Abort on another thread fires OnClosed under the close lock:
        // that event goes out before the hooks are detached here.
        std::lock_guard<std::mutex> closing(m_closeLock);
        m_callbacks->Detach();
    }
    try {
        ShutdownNow();
    } catch (...) {
    }
    m_listener = nullptr;
}

// IAssociation ------------------------------------------------------------------

HRESULT Association::IsEstablished() { return m_core.established() ? 1 : 0; }

HRESULT Association::GetRequest(Ko::Dicom::IAssociationData** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = m_core.request.Get();
    (*out)->AddRef();
    return S_OK;
}

HRESULT Association::GetResponse(Ko::Dicom::IAssociationData** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = m_core.response.Get();
    (*out)->AddRef();
    return S_OK;
}

HRESULT Association::Request() { return Connect(m_remote.Get()); }

// Returns S_OK when the peer accepts and 1 when it rejects. As 1 is a success code, FAILED() does
// not catch a rejection; compare with S_OK.
HRESULT Association::Connect(Ko::Net::IEndpoint* remote)
{
    if (!remote)
        return Vu::SetError(E_INVALIDARG);
    Vu::SocketAddress address{};
    const HRESULT found = AddressOf(remote, address);
    if (FAILED(found))
        return found;
    try {
        // A connection that was shut down cannot carry another: a fresh socket.
        if (!m_core.stream->handle || !m_core.connected())
            Prepare();
        else
            m_callbacks->Attach();
        // The connection and the negotiation have separate limits, so with the defaults the call
        // can take 15 plus 30 seconds.
        Wait(m_core.connect(address), std::chrono::milliseconds(m_connectTimeout.load()), "Connecting to the peer");
        const std::uint8_t answer =
            Wait(m_core.negotiate(), std::chrono::milliseconds(m_acseTimeout.load()), "The association negotiation");
        if (answer != ko::dicom::association_rejected)
            return S_OK;
    } catch (...) {
        return Fail(std::current_exception());
    }
    // A rejection is an answer, not a failure: no OnError.
    Disconnect();
    // Thrown and caught on the spot so that the rejection is recorded by the same conversion as
    // other errors, although the method returns no failure code.
    try {
        ko::dicom::throw_error(ko::dicom::errc::association_rejected);
    } catch (...) {
        Vu::SetErrorFromException(std::current_exception());
    }
    return 1;
}

// Takes one connection from the listener and reads its request. S_OK does not mean established:
// the caller can inspect the request and must then call Accept or Reject.
HRESULT Association::AcceptFrom(Vu::Net::Socket* listener, const ko::net::stream_ptr& listening)
{
    try {
        {
            std::lock_guard<std::mutex> guard(m_disconnectLock);
            m_listener = static_cast<Ko::Net::ISocket*>(listener);
        }
        const ko::net::stream_ptr s = ko::net::stream::create();
        s->callbacks = m_callbacks;
        s->tls.callbacks = m_callbacks;
        // An object used before may still hold the state of its last association, which would make
        // it look established as soon as the new socket is accepted.
        m_core.state = ko::dicom::association_none;
        Install(s);
        // Runs outside Wait, so the ACSE limit covers only the reading of the request.
        ko::sync_wait(ko::net::accept(listening, m_core.stream, false));
        Wait(m_core.read_request(), std::chrono::milliseconds(m_acseTimeout.load()), "Reading the association request");
        return S_OK;
    } catch (...) {
        return Fail(std::current_exception());
    }
}

HRESULT Association::Accept()
{
    m_core.response->pduType = Ko::Dicom::AssociateAccept;
    try {
        Wait(m_core.answer(), std::chrono::milliseconds(m_acseTimeout.load()), "Sending the association answer");
        return S_OK;
    } catch (...) {
        return Fail(std::current_exception());
    }
}

// Returns 1 once the rejection is sent. The connection is not shut down here; that is left to a
// later Close, Abort or the destructor.
HRESULT Association::Reject()
{
    m_core.response->pduType = Ko::Dicom::AssociateReject;
    try {
        Wait(m_core.answer(), std::chrono::milliseconds(m_acseTimeout.load()), "Sending the association answer");
        return 1;
    } catch (...) {
        return Fail(std::current_exception());
    }
}

// A bad argument is refused and leaves the connection alone. A failure of the step itself,
// including a call before the association is established, goes through Fail and ends the
// connection.
HRESULT Association::Send(IUnknown* message)
{
    if (!message)
        return Vu::SetError(E_INVALIDARG);
    Ko::Handle<Vu::Dicom::Dataset> dataset;
    const HRESULT found = Vu::Dicom::Dataset::From(message, dataset);
    if (FAILED(found))
        return found;
    try {
        Wait(m_core.send(std::move(dataset)), std::chrono::milliseconds(m_dimseTimeout.load()), "Sending a DIMSE message");
        return S_OK;
    } catch (...) {
        return Fail(std::current_exception());
    }
}

// S_OK comes with a message, and 1 with a null pointer means that the peer asked to release;
// ReleaseAssociation then sends the reply. On failure *out is not written.
HRESULT Association::Receive(Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    try {
        Ko::Handle<Vu::Dicom::Dataset> message =
            Wait(m_core.receive(), std::chrono::milliseconds(m_dimseTimeout.load()), "Receiving a DIMSE message");
        if (!message.Get()) {
            *out = nullptr;
            return 1;
        }
        // The local handle drops its reference on return, so the caller needs one of its own.
        message->AddRef();
        *out = message.Get();
        return S_OK;
    } catch (...) {
        return Fail(std::current_exception());
    }
}

// Does the release exchange, then the shutdown, then the cleanup. A failed exchange does not
// change the result; only a missing socket or an error while shutting down does.
HRESULT Association::ReleaseAssociation()
{
    if (!m_core.stream->handle)
        return Vu::SetError(kIllegalMethodCall);
    bool cut = false;
    try {
        Wait(m_core.release(), std::chrono::milliseconds(m_acseTimeout.load()), "The release");
        // The core's release swallows the error that a time-out causes, so Wait returns normally
        // and this flag is the only sign that the connection was cut.
        cut = m_timedOut;
    } catch (...) {
        // A time-out of the exchange ends it like any other failure there.
        cut = true;
    }
    try {
        // A connection cut by the time limit takes no close notification.
        if (cut)
            ShutdownNow();
        else
            ShutdownGracefully();
    } catch (...) {
        return Fail(std::current_exception());
    }
    Disconnect();
    return S_OK;
}

// Ends the connection without a release exchange. It may come from another thread while a step is
// waiting: the shutdown cancels that wait, and the step then fails in its own thread.
HRESULT Association::Abort()
{
    HRESULT result = S_OK;
    try {
        ShutdownNow();
    } catch (...) {
        result = ko::net::result_of_exception(std::current_exception());
    }
    Disconnect();
    return result;
}

// ISocket, ISocketInfo --------------------------------------------------------

HRESULT Association::Bind(Ko::Net::IEndpoint* local)
{
    if (!local)
        return Vu::SetError(E_INVALIDARG);
    Vu::SocketAddress address{};
    const HRESULT found = AddressOf(local, address);
    if (FAILED(found))
        return found;
    if (m_core.stream->handle)
        return Vu::SetError(kAddressInUse);
    m_bind = address;
    return S_OK;
}

INT_PTR Association::GetHandle() { return m_core.stream->handle ? m_core.stream->handle->native() : -1; }

// Without a socket this still succeeds, with an endpoint holding a zeroed address.
HRESULT Association::GetLocalEndpoint(Ko::Net::IEndpoint** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    Vu::Net::Endpoint* endpoint =
        Vu::Net::Endpoint::Create(m_core.stream->handle ? m_core.stream->handle->local : Vu::SocketAddress{});
    if (!endpoint)
        return E_OUTOFMEMORY;
    *out = endpoint;
    return S_OK;
}

// Reads the address from the socket and not from m_remote, which may be empty on an accepting
// association.
HRESULT Association::GetRemoteEndpoint(Ko::Net::IEndpoint** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    Vu::Net::Endpoint* endpoint =
        Vu::Net::Endpoint::Create(m_core.stream->handle ? m_core.stream->handle->remote : Vu::SocketAddress{});
    if (!endpoint)
        return E_OUTOFMEMORY;
    *out = endpoint;
    return S_OK;
}

HRESULT Association::GetCertificate(Ko::ICertificate** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    const ko::net::stream_ptr s = m_core.stream;
    if (!s->secured() || !s->tls.session)
        return 1;
    X509* local = SSL_get_certificate(s->tls.session);
    if (!local)
        return 1;
    // OpenSSL only lends the pointer to this side's certificate, so the entry created below needs
    // a reference of its own.
    X509_up_ref(local);
    *out = Vu::Certificate::Create(std::make_shared<ko::certificate_entry>(local, nullptr));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Returns 1 for an association that was not accepted from a listener, and after Disconnect has let
// the listener go. The lock keeps the listener alive during the query, which gives the caller its
// own reference.
HRESULT Association::GetListener(Ko::Net::ISocket** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    std::lock_guard<std::mutex> guard(m_disconnectLock);
    if (!m_listener.Get())
        return 1;
    Ko::Net::ISocket* socket = nullptr;
    return SUCCEEDED(m_listener->QueryInterface(Ko::Net::ISocket::IID, reinterpret_cast<void**>(&socket))) && socket
               ? (*out = socket, S_OK)
               : 1;
}

// IEventSource, timeouts ------------------------------------------------------

HRESULT Association::Advise(IUnknown* sink) { return m_callbacks->Advise(sink); }

HRESULT Association::Unadvise(IUnknown* sink) { return m_callbacks->Unadvise(sink); }

// Milliseconds. Each step reads its limit when it starts, so a step already running keeps the old
// one.
HRESULT Association::SetTimeouts(UINT connectMs, UINT acseMs, UINT dimseMs)
{
    m_connectTimeout = connectMs;
    m_acseTimeout = acseMs;
    m_dimseTimeout = dimseMs;
    return S_OK;
}

HRESULT Association::GetTimeouts(UINT* connectMs, UINT* acseMs, UINT* dimseMs)
{
    if (connectMs)
        *connectMs = m_connectTimeout;
    if (acseMs)
        *acseMs = m_acseTimeout;
    if (dimseMs)
        *dimseMs = m_dimseTimeout;
    return S_OK;
}

}  // namespace Vu::Dicom

// Without credentials the association uses plain TCP. The remote may be null if the object is only
// to be accepted into.
KO_API HRESULT Ko_CreateDicomAssociation(Ko::Net::IEndpoint* remote, Ko::ICredentials* credentials,
                                         Ko::Dicom::IAssociation** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return ko::net::guarded([&]() -> HRESULT {
        Ko::Handle<Vu::SslCredentials> tls;
        if (credentials) {
            HRESULT result = S_OK;
            Ko::Handle<Vu::Credentials> ours = Vu::Credentials::From(credentials, result);
            if (FAILED(result))
                return result;
            // Must precede the cast below, which is valid only for credentials of the SSL kind.
            if (ours->Kind() != Vu::CredentialsKind::Ssl)
                return Vu::SetError(E_INVALIDARG);
            tls = static_cast<Vu::SslCredentials*>(ours.Get());
        }
        Vu::Dicom::Association* association = Vu::Dicom::Association::Create(Ko::Handle<Ko::Net::IEndpoint>(remote), std::move(tls));
        if (!association)
            return E_OUTOFMEMORY;
        *out = association->Face();
        return S_OK;
    });
}
