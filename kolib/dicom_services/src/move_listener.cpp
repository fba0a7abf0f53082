#include "move_listener.h"

#include <algorithm>
#include <cstring>

#include "Ko/DicomDictionary.h"
#include "association.h"
#include "association_data.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dictionary.h"
#include "kodicom/transfer_syntax.h"
#include "presentation_context.h"
#include "service_base.h"
#include "service_exchange.h"

namespace Vu::Dicom::Services {

namespace {

constexpr HRESULT kAssociationRejected = 18;
constexpr std::uint16_t kCommandStore = 0x0001;
constexpr std::uint16_t kUnrecognizedOperation = 0x0211;
constexpr std::uint16_t kRefused = 0xA700;
// A-ASSOCIATE-RJ reasons of the service user (source 1).
constexpr std::uint8_t kNoReason = 1;
constexpr std::uint8_t kCalledNotRecognized = 7;
constexpr std::uint8_t kCallingNotRecognized = 3;

std::string Trimmed(KoString* text)
{
    const Vu::StringHolder held(text);
    const std::string value(held.View());
    const auto first = value.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

// The host part of an endpoint's address: the family and the address bytes,
// without the port.
bool SameHost(Ko::Net::IEndpoint* a, Ko::Net::IEndpoint* b)
{
    BYTE first[16] = {};
    BYTE second[16] = {};
    if (!a || !b || FAILED(a->GetAddress(first)) || FAILED(b->GetAddress(second)))
        return false;
    return std::memcmp(first, second, 2) == 0 && std::memcmp(first + 4, second + 4, 12) == 0;
}

Ko::Handle<Ko::Net::IEndpoint> RemoteOf(IUnknown* object)
{
    Ko::Net::ISocketInfo* info = nullptr;
    if (!object || FAILED(object->QueryInterface(Ko::Net::ISocketInfo::IID, reinterpret_cast<void**>(&info))) || !info)
        return {};
    Ko::Handle<Ko::Net::ISocketInfo> held(info);
    info->Release();
    Ko::Net::IEndpoint* endpoint = nullptr;
    if (FAILED(info->GetRemoteEndpoint(&endpoint)) || !endpoint)
        return {};
    Ko::Handle<Ko::Net::IEndpoint> remote(endpoint);
    endpoint->Release();
    return remote;
}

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

}  // namespace

// ---- answers, items and the queue ----

void SubOperationAnswer::Give(std::uint16_t status)
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_status)
            return;
        m_status = status;
    }
    m_changed.notify_all();
}

bool SubOperationAnswer::Given()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_status.has_value();
}

bool SubOperationAnswer::Await(const std::atomic<bool>& stopping, std::uint16_t& status)
{
    std::unique_lock<std::mutex> guard(m_lock);
    // The stop flag has no signal of its own: look at it now and then.
    while (!m_status && !stopping.load())
        m_changed.wait_for(guard, std::chrono::milliseconds(100));
    if (!m_status)
        return false;
    status = *m_status;
    return true;
}

RetrieveItem::~RetrieveItem()
{
    if (answer)
        answer->Give(kRefused);
}

RetrieveQueue::RetrieveQueue()
{
    Ko::IConcurrentQueue* queue = nullptr;
    if (FAILED(Ko_CreateConcurrentQueue(0, &queue)) || !queue)
        throw std::bad_alloc();
    m_queue = queue;
    queue->Release();
}

RetrieveQueue::~RetrieveQueue()
{
    uintptr_t item = 0;
    while (m_queue->TryPop(&item) == S_OK)
        delete reinterpret_cast<RetrieveItem*>(item);
}

void RetrieveQueue::Push(std::unique_ptr<RetrieveItem> item)
{
    if (SUCCEEDED(m_queue->Push(reinterpret_cast<uintptr_t>(item.get()))))
        item.release();
}

void RetrieveQueue::PushError(bool ends)
{
    auto item = std::make_unique<RetrieveItem>();
    item->error = CurrentError();
    item->ends = ends;
    Push(std::move(item));
}

std::unique_ptr<RetrieveItem> RetrieveQueue::Pop()
{
    uintptr_t item = 0;
    if (FAILED(m_queue->Pop(&item)))
        return {};
    return std::unique_ptr<RetrieveItem>(reinterpret_cast<RetrieveItem*>(item));
}

// ---- screening ----

std::size_t NarrowSubOperationContexts(Ko::Dicom::IAssociationData& response)
{
    std::size_t open = 0;
    for (UINT i = 0; i < response.GetPresentationContextCount(); ++i) {
        Ko::Dicom::IPresentationContext* face = nullptr;
        if (FAILED(response.GetPresentationContext(i, &face)) || !face)
            continue;
        Ko::Handle<Ko::Dicom::IPresentationContext> held(face);
        face->Release();
        Vu::Dicom::PresentationContext* context = static_cast<Vu::Dicom::PresentationContext*>(face);
        const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(context->abstractSyntax);
        if (!entry || !(entry->kind & Ko::Dicom::UidKindStorage)) {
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

MoveListener::MoveListener(Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider,
                           Ko::Handle<Ko::Dicom::IAssociation> own, RetrieveQueue& queue, bool peerMustBeServer,
                           Spawn spawn)
    : m_provider(std::move(provider)), m_own(std::move(own)), m_queue(queue), m_spawn(std::move(spawn))
{
    m_rules.peerMustBeServer = peerMustBeServer;
}

HRESULT MoveListener::Open()
{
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
    Ko::Net::ISocketInfo2* info = nullptr;
    bool listening = false;
    if (SUCCEEDED(m_listener->QueryInterface(Ko::Net::ISocketInfo2::IID, reinterpret_cast<void**>(&info))) && info) {
        listening = info->IsListening() == 1;
        info->Release();
    }
    if (listening)
        return S_OK;
    Ko::Net::IEndpoint* endpoint = nullptr;
    HRESULT result = m_provider->GetEndpoint(&endpoint);
    Ko::Handle<Ko::Net::IEndpoint> local(endpoint);
    if (endpoint)
        endpoint->Release();
    if (FAILED(result) || !endpoint)
        return failed(FAILED(result) ? result : Vu::SetError(E_POINTER));
    result = m_listener->Bind(endpoint);
    if (SUCCEEDED(result))
        result = m_listener->Listen();
    return FAILED(result) ? failed(result) : S_OK;
}

void MoveListener::Admit(std::string destination)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_rules.destination = std::move(destination);
}

void MoveListener::Close(bool abortCurrent)
{
    m_closed = true;
    std::vector<Ko::Handle<Ko::Dicom::IAssociation>> current;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        current = m_current;
    }
    if (m_listener.Get())
        m_listener->Close();
    if (abortCurrent)
        for (const auto& association : current)
            association->Abort();
}

void MoveListener::Forget(Ko::Dicom::IAssociation* incoming)
{
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_current, [&](const auto& held) { return held.Get() == incoming; });
}

std::uint8_t MoveListener::Screen(Ko::Dicom::IAssociation& incoming)
{
    AdmissionRules rules;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        rules = m_rules;
    }
    Ko::Dicom::IAssociationData* request = nullptr;
    if (FAILED(incoming.GetRequest(&request)) || !request)
        return kNoReason;
    Ko::Handle<Ko::Dicom::IAssociationData> held(request);
    request->Release();
    KoString* called = nullptr;
    request->GetCalledAeTitle(&called);
    if (rules.destination.empty() || Trimmed(called) != rules.destination)
        return kCalledNotRecognized;
    if (rules.peerMustBeServer && !SameHost(RemoteOf(&incoming).Get(), RemoteOf(m_own.Get()).Get()))
        return kCallingNotRecognized;
    return 0;
}

void MoveListener::Refuse(Ko::Dicom::IAssociation& incoming, std::uint8_t reason)
{
    const Ko::Handle<Ko::Dicom::IAssociationData> response = Response(incoming);
    if (response.Get() && response->GetPduType() != Ko::Dicom::AssociateReject)
        response->SetRejected(1, 1, reason);
    if (response.Get())
        incoming.Reject();
    incoming.Abort();
}

void MoveListener::Serve()
{
    // A listener that fails at once, again and again, is broken.
    int failuresInARow = 0;
    while (!m_closed && failuresInARow < 20) {
        Ko::Dicom::IAssociation* made = nullptr;
        if (FAILED(Ko_CreateDicomAssociation(nullptr, nullptr, &made)) || !made) {
            m_queue.PushError(false);
            return;
        }
        Ko::Handle<Ko::Dicom::IAssociation> incoming(made);
        made->Release();
        // The retrieve's own time limits hold for the peer's association too,
        // so that a caller who says nothing cannot hold the listener long.
        CopyTimeouts(*m_own.Get(), *incoming.Get());
        // Whoever watches the retrieve's association sees this one too.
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
            m_current.push_back(incoming);
        }
        const HRESULT accepted = m_listener->Accept(incoming.Get());
        if (FAILED(accepted)) {
            Forget(incoming.Get());
            if (m_closed)
                break;
            m_queue.PushError(false);
            Ko::Net::ISocketInfo2* info = nullptr;
            bool listening = false;
            if (SUCCEEDED(m_listener->QueryInterface(Ko::Net::ISocketInfo2::IID, reinterpret_cast<void**>(&info))) && info) {
                listening = info->IsListening() == 1;
                info->Release();
            }
            if (!listening)
                break;
            ++failuresInARow;
            continue;
        }
        failuresInARow = 0;
        std::uint8_t reason = Screen(*incoming.Get());
        // An association on which no instance could arrive is refused whole.
        if (const Ko::Handle<Ko::Dicom::IAssociationData> response = Response(*incoming.Get());
            reason == 0 && (!response.Get() || NarrowSubOperationContexts(*response.Get()) == 0))
            reason = kNoReason;
        if (reason != 0) {
            Refuse(*incoming.Get(), reason);
            Forget(incoming.Get());
            DicomError(kAssociationRejected);
            m_queue.PushError(false);
            continue;
        }
        const HRESULT decided = m_provider->AcceptAssociation(incoming.Get());
        if (decided != S_OK || incoming->IsEstablished() != 1) {
            if (SUCCEEDED(decided))
                DicomError(kAssociationRejected);
            if (incoming->IsEstablished() != 1)
                Refuse(*incoming.Get(), kNoReason);
            else
                incoming->Abort();
            Forget(incoming.Get());
            m_queue.PushError(false);
            continue;
        }
        const bool spawned = m_spawn && m_spawn([this, incoming] {
            Converse(*incoming.Get());
            Forget(incoming.Get());
        });
        if (!spawned) {
            Converse(*incoming.Get());
            Forget(incoming.Get());
        }
    }
}

void MoveListener::Converse(Ko::Dicom::IAssociation& incoming)
{
    for (;;) {
        Ko::Dicom::IDataset* received = nullptr;
        const HRESULT got = incoming.Receive(&received);
        Ko::Handle<Ko::Dicom::IDataset> held(received);
        if (received)
            received->Release();
        if (got == 1) {
            incoming.ReleaseAssociation();
            return;
        }
        MessagePtr message;
        if (FAILED(got) || !held.Get() || FAILED(Vu::Dicom::Dataset::From(held.Get(), message))) {
            if (!m_closed)
                m_queue.PushError(false);
            incoming.Abort();
            return;
        }
        const std::uint16_t command = GetCommandField(*message.Get());
        if (command & 0x8000)
            continue;  // a response answers nothing we asked
        std::uint16_t status = kUnrecognizedOperation;
        if (command == kCommandStore) {
            auto item = std::make_unique<RetrieveItem>();
            item->message = message;
            item->answer = std::make_shared<SubOperationAnswer>();
            const std::shared_ptr<SubOperationAnswer> answer = item->answer;
            m_queue.Push(std::move(item));
            if (!answer->Await(m_closed, status)) {
                incoming.Abort();
                return;
            }
        }
        const HRESULT sent = Vu::Guarded([&] {
            MessagePtr response = BuildResponseFor(*message.Get());
            PutMessageUs(*response.Get(), 0x00000900, status);
            return SendMessage(incoming, *response.Get());
        });
        if (FAILED(sent)) {
            if (!m_closed)
                m_queue.PushError(false);
            incoming.Abort();
            return;
        }
    }
}

}  // namespace Vu::Dicom::Services
