/*
 * Accepts the associations a peer opens back to a running job and hands the admitted ones to the
 * job's conversation code. Open must succeed first, since it supplies the listening socket that
 * Serve loops on. Serve creates an association, records it in m_current, accepts it, and puts it
 * through Screen and then the provider before Converse runs, through m_spawn or else on the
 * serving thread. Close may come from another thread: the atomic m_closed and the lock around
 * m_current let it end the loop and abort what is running. WorkGroup counts pool work, so that an
 * owner can wait for it.
 */
#include "provider_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <memory>

#include "association.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dictionary.h"
#include "kodicom/transfer_syntax.h"
#include "presentation_context.h"
#include "service_base.h"
#include "service_exchange.h"

namespace Vu::Dicom::Services {

namespace {

// Set as the current error when Screen refuses an association, or when the provider does not admit
// it yet reports no failure of its own.
constexpr HRESULT kAssociationRejected = 18;

// Both sides must offer the timeouts interface; otherwise the target keeps the limits it has. The
// releases stand outside the condition because the first query may succeed and the second fail.
void CopyTimeouts(Ko::Dicom::IAssociation& from, Ko::Dicom::IAssociation& to)
{
    Ko::Dicom::IAssociationTimeouts* source = nullptr;
    Ko::Dicom::IAssociationTimeouts* target = nullptr;
    if (SUCCEEDED(from.QueryInterface(Ko::Dicom::IAssociationTimeouts::IID, reinterpret_cast<void**>(&source))) &&
        source && SUCCEEDED(to.QueryInterface(Ko::Dicom::IAssociationTimeouts::IID, reinterpret_cast<void**>(&target))) &&
        target) {
        UINT connect = 0, acse = 0, dimse = 0;
        source->GetTimeouts(&connect, &acse, &dimse);
        target->SetTimeouts(connect, acse, dimse);
    }
    if (source)
        source->Release();
    if (target)
        target->Release();
}

std::string TitleOf(Ko::Dicom::IAssociation* association, bool calling)
{
    Ko::Dicom::IAssociationData* request = nullptr;
    if (!association || FAILED(association->GetRequest(&request)) || !request)
        return {};
    // The handle holds a reference of its own, so the one GetRequest gave out is returned at once.
    // The same pairing recurs throughout with other interface pointers.
    Ko::Handle<Ko::Dicom::IAssociationData> held(request);
    request->Release();
    KoString* title = nullptr;
    if (calling)
        request->GetCallingAeTitle(&title);
    else
        request->GetCalledAeTitle(&title);
    return TrimmedText(title);
}

// The IPv4 "any address" endpoint (0.0.0.0) with its port.
bool IsAnyIPv4(Ko::Net::IEndpoint& endpoint, int& port)
{
    BYTE address[16] = {};
    if (FAILED(endpoint.GetAddress(address)))
        return false;
    // Copied instead of cast, because a byte array need not be aligned for a sockaddr_in.
    sockaddr_in in{};
    std::memcpy(&in, address, sizeof(in));
    if (in.sin_family != AF_INET || in.sin_addr.s_addr != htonl(INADDR_ANY))
        return false;
    // The port is written only on success, in host order.
    port = ntohs(in.sin_port);
    return true;
}

// The local IPv4 address of the association's connection, at `port`.
Ko::Handle<Ko::Net::IEndpoint> FacingEndpoint(Ko::Dicom::IAssociation* own, int port)
{
    // Empty when the job's connection has no local endpoint, is not IPv4, or itself reports the
    // any address; Open then keeps the provider's endpoint unchanged.
    const Ko::Handle<Ko::Net::IEndpoint> local = SocketEndpointOf(own, false);
    BYTE address[16] = {};
    if (!local.Get() || FAILED(local->GetAddress(address)))
        return {};
    sockaddr_in in{};
    std::memcpy(&in, address, sizeof(in));
    char text[INET_ADDRSTRLEN] = {};
    if (in.sin_family != AF_INET || in.sin_addr.s_addr == htonl(INADDR_ANY) ||
        !inet_ntop(AF_INET, &in.sin_addr, text, sizeof(text)))
        return {};
    Ko::Net::IEndpoint* made = nullptr;
    if (FAILED(Ko_ResolveAddress(Ko::String(text).Get(), port, &made)) || !made)
        return {};
    Ko::Handle<Ko::Net::IEndpoint> facing(made);
    made->Release();
    return facing;
}

// A socket without ISocketInfo2 counts as not listening, so Open goes on to bind it and Serve
// gives up on it after a failed accept.
bool Listening(Ko::Net::ISocket& listener)
{
    Ko::Net::ISocketInfo2* info = nullptr;
    bool listening = false;
    if (SUCCEEDED(listener.QueryInterface(Ko::Net::ISocketInfo2::IID, reinterpret_cast<void**>(&info))) && info) {
        listening = info->IsListening() == 1;
        info->Release();
    }
    return listening;
}

// Carries the body and its group through the single integer argument that a pool callback
// receives.
struct WorkItem {
    WorkGroup* group;
    std::function<void()> body;
};

}  // namespace

std::string TrimmedText(KoString* text)
{
    const Vu::StringHolder held(text);
    const std::string value(held.View());
    // The explicit length 2 makes the NUL part of the padding set; as a plain C string the set
    // would end before it. " AE1 " gives first 1 and last 3, so 3 characters are kept; spaces
    // inside the text stay. Text of padding alone gives an empty string.
    const auto first = value.find_first_not_of(" \0", 0, 2);
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(" \0", std::string::npos, 2) - first + 1);
}

std::string CallingAeTitleOf(Ko::Dicom::IAssociation* association) { return TitleOf(association, true); }

std::string CalledAeTitleOf(Ko::Dicom::IAssociation* association) { return TitleOf(association, false); }

// ---- counted work ----

bool WorkGroup::Queue(std::function<void()> body)
{
    auto item = std::make_unique<WorkItem>(WorkItem{this, std::move(body)});
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Counted before queuing, because the work may run and end before Ko_QueueWork returns;
        // counted later, Join could miss it and the count could drop below zero.
        ++m_running;
    }
    if (FAILED(Ko_QueueWork(&WorkGroup::Run, reinterpret_cast<uintptr_t>(item.get()), nullptr))) {
        // Nothing will run, so the count is taken back here, and the item is still owned and freed
        // on return.
        Ended();
        return false;
    }
    // Run owns the item now and may already have deleted it, so only the pointer is given up and
    // nothing is read through it.
    item.release();
    return true;
}

void WorkGroup::Run(Ko::IThreadContext* context, uintptr_t argument)
{
    // Takes over the item that Queue released.
    std::unique_ptr<WorkItem> item(reinterpret_cast<WorkItem*>(argument));
    // Whatever the body throws stops here, so that Ended is still reached and Join cannot wait
    // forever.
    try {
        if (context)
            context->MayRunLong();
        item->body();
    } catch (...) {
    }
    // Read out first, since the item that holds the pointer is destroyed before the group is told.
    WorkGroup* group = item->group;
    // What the body holds goes before its owner may.
    item.reset();
    // Must be the last use of the group: once the count is zero, a joiner may return and destroy
    // it.
    group->Ended();
}

// Notifies with the lock held, so that a waiter cannot return and destroy the condition variable
// while it is being signalled.
void WorkGroup::Ended()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (--m_running == 0)
        m_idle.notify_all();
}

// Returns at once when nothing is queued. A body must not join its own group: it is counted
// itself, and the wait would never end.
void WorkGroup::Join()
{
    std::unique_lock<std::mutex> guard(m_lock);
    m_idle.wait(guard, [this] { return m_running == 0; });
}

// After false, bodies are still running and will still call Ended, so the group must stay alive.
bool WorkGroup::JoinFor(unsigned milliseconds)
{
    std::unique_lock<std::mutex> guard(m_lock);
    return m_idle.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return m_running == 0; });
}

// ---- screening ----

std::size_t NarrowIncomingContexts(Ko::Dicom::IAssociationData& response,
                                   const std::function<bool(const std::string& abstractSyntax)>& wanted)
{
    std::size_t open = 0;
    for (UINT i = 0; i < response.GetPresentationContextCount(); ++i) {
        Ko::Dicom::IPresentationContext* face = nullptr;
        if (FAILED(response.GetPresentationContext(i, &face)) || !face)
            continue;
        Ko::Handle<Ko::Dicom::IPresentationContext> held(face);
        face->Release();
        // Relies on the response's contexts being this library's own class, whose syntax lists are
        // edited directly.
        Vu::Dicom::PresentationContext* context = static_cast<Vu::Dicom::PresentationContext*>(face);
        // Tested first, so an unwanted context is refused for its abstract syntax whatever its
        // transfer syntaxes are. With three contexts, one unwanted, one left without a transfer
        // syntax and one usable, the result is 1.
        if (!wanted(context->abstractSyntax)) {
            context->RejectWithReason(3);
            continue;
        }
        // Video and referenced pixel data have no decoder here.
        std::erase_if(context->transferSyntaxes,
                      [](const ko::dicom::transfer_syntax* syntax) { return !syntax || syntax->codec == 0; });
        if (context->transferSyntaxes.empty()) {
            context->RejectWithReason(4);
            continue;
        }
        ++open;
    }
    return open;
}

// ---- the listener ----

ProviderListener::ProviderListener(Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider,
                                   Ko::Handle<Ko::Dicom::IAssociation> own, Spawn spawn)
    : m_provider(std::move(provider)), m_own(std::move(own)), m_spawn(std::move(spawn))
{
}

// Asks through QueryInterface, so that one function serves associations and bare sockets alike. A
// null object gives an empty handle.
Ko::Handle<Ko::Net::IEndpoint> SocketEndpointOf(IUnknown* object, bool remote)
{
    Ko::Net::ISocketInfo* info = nullptr;
    if (!object || FAILED(object->QueryInterface(Ko::Net::ISocketInfo::IID, reinterpret_cast<void**>(&info))) || !info)
        return {};
    Ko::Handle<Ko::Net::ISocketInfo> held(info);
    info->Release();
    Ko::Net::IEndpoint* endpoint = nullptr;
    if (FAILED(remote ? info->GetRemoteEndpoint(&endpoint) : info->GetLocalEndpoint(&endpoint)) || !endpoint)
        return {};
    Ko::Handle<Ko::Net::IEndpoint> found(endpoint);
    endpoint->Release();
    return found;
}

HRESULT ProviderListener::Open()
{
    // The result passed in is not used: the cause is the thread's current error, so it must be set
    // before this is called, as SetError does below for a missing endpoint.
    auto failed = [](HRESULT) {
        const Ko::Handle<Ko::IError> cause = CurrentError();
        return SetServiceError(Ko::Dicom::Services::ServiceErrorSubOperations, cause.Get());
    };
    Ko::Net::ISocket* own = nullptr;
    if (SUCCEEDED(m_provider->QueryInterface(Ko::Net::ISocket::IID, reinterpret_cast<void**>(&own))) && own) {
        m_listener = own;
        own->Release();
    } else {
        Ko::ICredentials* credentials = nullptr;
        m_provider->GetCredentials(&credentials);
        Ko::Handle<Ko::ICredentials> heldCredentials(credentials);
        if (credentials)
            credentials->Release();
        Ko::Net::ISocket* made = nullptr;
        const HRESULT created = Ko_CreateSocket(credentials, &made);
        if (FAILED(created) || !made)
            return failed(created);
        m_listener = made;
        made->Release();
    }
    // A provider's socket that already listens is used as it is, without asking for an endpoint or
    // binding again.
    if (Listening(*m_listener.Get()))
        return S_OK;
    Ko::Net::IEndpoint* endpoint = nullptr;
    HRESULT result = m_provider->GetEndpoint(&endpoint);
    Ko::Handle<Ko::Net::IEndpoint> local(endpoint);
    if (endpoint)
        endpoint->Release();
    if (FAILED(result) || !endpoint)
        return failed(FAILED(result) ? result : Vu::SetError(E_POINTER));
    int port = 0;
    if (IsAnyIPv4(*endpoint, port))
        if (Ko::Handle<Ko::Net::IEndpoint> facing = FacingEndpoint(m_own.Get(), port); facing.Get())
            local = facing;
    result = m_listener->Bind(local.Get());
    if (SUCCEEDED(result))
        result = m_listener->Listen();
    return FAILED(result) ? failed(result) : S_OK;
}

void ProviderListener::Close(bool abortCurrent)
{
    // Set before the list is copied. Serve tests it under the same lock before adding an
    // association, so a new one is either in the copy or not started at all.
    m_closed = true;
    std::vector<Ko::Handle<Ko::Dicom::IAssociation>> current;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        current = m_current;
    }
    // An Accept that fails because of this finds m_closed set, and Serve leaves without reporting
    // a failure.
    if (m_listener.Get())
        m_listener->Close();
    // Aborts from the copy with the lock released, since the conversations need that lock in
    // Forget; the copied handles keep the associations alive meanwhile.
    if (abortCurrent)
        for (const auto& association : current)
            association->Abort();
}

void ProviderListener::Forget(Ko::Dicom::IAssociation* incoming)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_current, [&](const auto& held) { return held.Get() == incoming; });
}

void ProviderListener::Refuse(Ko::Dicom::IAssociation& incoming, std::uint8_t reason)
{
    const Ko::Handle<Ko::Dicom::IAssociationData> response = Response(incoming);
    // A rejection already in the response, such as one the provider wrote, keeps its own reason.
    if (response.Get() && response->GetPduType() != Ko::Dicom::AssociateReject)
        response->SetRejected(1, 1, reason);
    if (response.Get())
        incoming.Reject();
    // Done with or without a response, so the connection does not outlive the refusal.
    incoming.Abort();
}

void ProviderListener::Serve()
{
    // A listener that fails at once, again and again, is broken.
    int failuresInARow = 0;
    while (!m_closed && failuresInARow < 20) {
        Ko::Dicom::IAssociation* made = nullptr;
        if (FAILED(Ko_CreateDicomAssociation(nullptr, nullptr, &made)) || !made) {
            Failed();
            return;
        }
        Ko::Handle<Ko::Dicom::IAssociation> incoming(made);
        made->Release();
        // The job's own time limits hold for the peer's association too, so
        // that a caller who says nothing cannot hold the listener long.
        CopyTimeouts(*m_own.Get(), *incoming.Get());
        // Whoever watches the job's association sees this one too.
        if (const Ko::Handle<Vu::Dicom::Association> ours = Vu::Dicom::Association::From(incoming.Get()),
            theirs = Vu::Dicom::Association::From(m_own.Get());
            ours.Get() && theirs.Get()) {
            ours->Callbacks().SocketSinks().AppendFrom(theirs->Callbacks().SocketSinks());
            ours->Callbacks().AssociationSinks().AppendFrom(theirs->Callbacks().AssociationSinks());
        }
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_closed)
                return;
            // Recorded before Accept, so that Close can also abort an association that is still
            // being negotiated.
            m_current.push_back(incoming);
        }
        const HRESULT accepted = m_listener->Accept(incoming.Get());
        if (FAILED(accepted)) {
            Forget(incoming.Get());
            if (m_closed)
                break;
            Failed();
            // A listener that has stopped listening ends the loop at once; one still listening
            // gets up to 20 failed accepts in a row.
            if (!Listening(*m_listener.Get()))
                break;
            ++failuresInARow;
            continue;
        }
        // Any completed accept clears the count, even if the association is then refused.
        failuresInARow = 0;
        // Taken as the listener closed: the job has ended and admits no one.
        if (m_closed) {
            Refuse(*incoming.Get(), RejectNoReason);
            Forget(incoming.Get());
            break;
        }
        const std::uint8_t reason = Screen(*incoming.Get());
        if (reason != 0) {
            Refuse(*incoming.Get(), reason);
            Forget(incoming.Get());
            // Set after the refusal and just before Failed, which reads the thread's current
            // error.
            DicomError(kAssociationRejected);
            Failed();
            continue;
        }
        const HRESULT decided = m_provider->AcceptAssociation(incoming.Get());
        // Only S_OK admits: another success code, or an association left unestablished, counts as
        // a refusal.
        if (decided != S_OK || incoming->IsEstablished() != 1) {
            // A failing provider has its own error, which is not overwritten.
            if (SUCCEEDED(decided))
                DicomError(kAssociationRejected);
            // A rejection can answer only a request not yet accepted; once established, the
            // association can only be aborted.
            if (incoming->IsEstablished() != 1)
                Refuse(*incoming.Get(), RejectNoReason);
            else
                incoming->Abort();
            Forget(incoming.Get());
            Failed();
            continue;
        }
        // The work holds its own handle to the association but a bare pointer to this listener,
        // which must therefore outlive it. A spawner that returns false must not run the body, or
        // the association would be conversed with twice.
        const bool spawned = m_spawn && m_spawn([this, incoming] {
            Converse(*incoming.Get());
            Forget(incoming.Get());
        });
        if (!spawned) {
            // Without a spawner, the next peer is not accepted until this conversation ends.
            Converse(*incoming.Get());
            Forget(incoming.Get());
        }
    }
}

ProviderListener::Received ProviderListener::ReceiveNext(Ko::Dicom::IAssociation& incoming, MessagePtr& message)
{
    Ko::Dicom::IDataset* received = nullptr;
    const HRESULT got = incoming.Receive(&received);
    Ko::Handle<Ko::Dicom::IDataset> held(received);
    if (received)
        received->Release();
    // Tested before FAILED, because the peer's release arrives as the success code 1 and would
    // otherwise end up as Broken.
    if (got == 1) {
        incoming.ReleaseAssociation();
        return Received::Released;
    }
    if (FAILED(got) || !held.Get() || FAILED(Vu::Dicom::Dataset::From(held.Get(), message)))
        return Received::Broken;
    return Received::Message;
}

}  // namespace Vu::Dicom::Services
