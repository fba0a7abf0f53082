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

constexpr std::uint16_t kCommandStore = 0x0001;
constexpr std::uint16_t kUnrecognizedOperation = 0x0211;
constexpr std::uint16_t kRefused = 0xA700;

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
    return NarrowIncomingContexts(response, [](const std::string& abstractSyntax) {
        const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(abstractSyntax);
        return entry && (entry->kind & Ko::Dicom::UidKindStorage);
    });
}

// ---- the listener ----

MoveListener::MoveListener(Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider,
                           Ko::Handle<Ko::Dicom::IAssociation> own, RetrieveQueue& queue, bool peerMustBeServer,
                           Spawn spawn)
    : ProviderListener(std::move(provider), std::move(own), std::move(spawn)), m_queue(queue)
{
    m_rules.peerMustBeServer = peerMustBeServer;
    m_rules.source = CalledAeTitleOf(Own());
}

void MoveListener::Admit(std::string destination)
{
    std::lock_guard<std::mutex> guard(m_rulesLock);
    m_rules.destination = std::move(destination);
}

std::uint8_t MoveListener::Screen(Ko::Dicom::IAssociation& incoming)
{
    AdmissionRules rules;
    {
        std::lock_guard<std::mutex> guard(m_rulesLock);
        rules = m_rules;
    }
    Ko::Dicom::IAssociationData* request = nullptr;
    if (FAILED(incoming.GetRequest(&request)) || !request)
        return RejectNoReason;
    Ko::Handle<Ko::Dicom::IAssociationData> held(request);
    request->Release();
    KoString* called = nullptr;
    request->GetCalledAeTitle(&called);
    if (rules.destination.empty() || TrimmedText(called) != rules.destination)
        return RejectCalledNotRecognized;
    // Whoever else knows our title and port is not the move source: what it
    // sends would be taken for an instance the retrieve asked for.
    if (rules.source.empty() || CallingAeTitleOf(&incoming) != rules.source)
        return RejectCallingNotRecognized;
    if (rules.peerMustBeServer &&
        !SameHost(SocketEndpointOf(&incoming, true).Get(), SocketEndpointOf(Own(), true).Get()))
        return RejectCallingNotRecognized;
    // An association on which no instance could arrive is refused whole.
    const Ko::Handle<Ko::Dicom::IAssociationData> response = Response(incoming);
    if (!response.Get() || NarrowSubOperationContexts(*response.Get()) == 0)
        return RejectNoReason;
    return 0;
}

void MoveListener::Converse(Ko::Dicom::IAssociation& incoming)
{
    for (;;) {
        MessagePtr message;
        const Received received = ReceiveNext(incoming, message);
        if (received == Received::Released)
            return;
        if (received == Received::Broken) {
            if (!Closing())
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
            if (!answer->Await(Closing(), status)) {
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
            if (!Closing())
                m_queue.PushError(false);
            incoming.Abort();
            return;
        }
    }
}

}  // namespace Vu::Dicom::Services
