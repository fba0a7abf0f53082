/*
 * Fetches instances by C-GET or C-MOVE and hands them to the job's writer. With C-GET the
 * instances come in on the job's own association and ReceiveGet answers them there. With C-MOVE
 * they come in through m_listener while ReceiveMoveResponses reads the job's association; both run
 * on pool threads and feed m_queue, which ReceiveMove empties on the caller's thread. Deliver does
 * the writing for both ways. m_outstanding counts the pool work, and Complete waits on m_signal
 * until it has ended. SendRetrieve comes after Connect, which leaves in m_models the models the
 * peer accepted.
 */
#include "retrieve_service.h"

#include <algorithm>
#include <functional>
#include <string>

#include "Ko/DicomDictionary.h"
#include "Ko/PropertySet.h"
#include "Ko/ThreadPool.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "kodicom/dataset.h"
#include "kodicom/dictionary.h"
#include "kodicom/vr.h"
#include "server_store.h"
#include "service_exchange.h"
#include "service_models.h"
#include "verify_store_services.h"

namespace Vu::Dicom::Services {

namespace {

constexpr std::uint32_t kRetrieveAffectedSopClass = 0x00000002;
constexpr std::uint32_t kMoveDestination = 0x00000600;
constexpr std::uint32_t kRetrieveDataSetType = 0x00000800;
constexpr std::uint32_t kRetrieveStatus = 0x00000900;
constexpr std::uint32_t kRetrieveMatchCount = 0x00000850;
constexpr std::uint32_t kRetrieveLevel = 0x00080052;
constexpr std::uint16_t kRetrieveCommandStore = 0x0001;
constexpr std::uint16_t kRetrieveRefused = 0xA700;
// "Refused: Not Authorized": the instance is not one the move asked for.
constexpr std::uint16_t kRetrieveNotRequested = 0x0124;
constexpr HRESULT kInternalError = 2;
// DICOM error 17, "Invalid message" (a C-STORE without its data set).
constexpr HRESULT kRetrieveNoDataSet = 17;
constexpr HRESULT kRetrievePresentationRejected = 15;

// A Boolean of the service options, else of the server definition, else
// `absent`.
bool Setting(ServiceBase& base, const char* name, bool absent = false)
{
    const Ko::Handle<Server> server = Server::From(base.Server());
    const Ko::PropertySet options(base.Options());
    const Ko::PropertySet definition(server.Get() ? server->Properties() : nullptr);
    // The options come first and win, even with false. A missing value or one that is not a
    // Boolean passes on to the definition, then to absent.
    for (const Ko::PropertySet* set : {&options, &definition}) {
        Ko::Variant value;
        bool flag = false;
        if (set->Get() && set->TryGetValue(name, value) && value.TryGetBool(flag))
            return flag;
    }
    return absent;
}

// The handle keeps the service alive until the queued body has run and WorkEnded has returned.
struct Work {
    Ko::Handle<Retrieve> service;
    std::function<void()> body;
};

void RunWork(Ko::IThreadContext* context, uintptr_t argument)
{
    std::unique_ptr<Work> work(reinterpret_cast<Work*>(argument));
    // An exception may not leave the pool callback or skip WorkEnded: the count would never reach
    // zero and Complete would wait for ever.
    try {
        if (context)
            context->MayRunLong();
        work->body();
    } catch (...) {
    }
    work->service->WorkEnded();
}

}  // namespace

MessagePtr BuildRetrieveRequest(const Vu::Dicom::Dataset& identifier, std::uint64_t models, std::string_view callingAe,
                                bool& move, std::string& destination)
{
    std::uint64_t model = ModelFromUid(MessageText(identifier, kRetrieveAffectedSopClass));
    if (!(model & models)) {
        model = 0;
        for (const int bit : kGetOrder)
            if (!model && (models & ModelBit(bit)))
                model = ModelBit(bit);
        for (const int bit : kMoveOrder)
            if (!model && (models & ModelBit(bit)))
                model = ModelBit(bit);
    }
    move = false;
    destination.clear();
    MessagePtr request;
    const std::string_view uid = ModelToUid(model);
    const ko::dicom::uid_entry* entry = model ? ko::dicom::lookup_uid(uid) : nullptr;
    // The registry entry of the UID, not the order list it came from, decides between move and
    // get, so a model named in the identifier is handled the same way.
    if (entry && (entry->kind & Ko::Dicom::UidKindMove)) {
        destination = std::string(MessageText(identifier, kMoveDestination));
        if (destination.empty())
            destination = std::string(callingAe);
        request = BuildMoveRequestMessage(uid, destination, &identifier);
        move = true;
    } else {
        if (!model)
            Vu::SetError(E_INVALIDARG);
        request = BuildGetRequestMessage(uid, &identifier);
        if (!model)
            request->Take(kRetrieveAffectedSopClass);
    }
    // The most specific key present sets a missing level: an identifier with study and series UIDs
    // but no SOP Instance UID gets SERIES. For a move, RequestedInstances later reads this level
    // to decide whether SOP Instance UIDs count as keys.
    if (!request->FindElement(kRetrieveLevel)) {
        const char* level = identifier.FindElement(0x00080018)   ? "IMAGE"
                            : identifier.FindElement(0x0020000E) ? "SERIES"
                                                                 : "STUDY";
        PutMessageText(*request.Get(), kRetrieveLevel, ko::dicom::vr::CS, level);
    }
    PutMessageUs(*request.Get(), kRetrieveDataSetType, 0x0000);
    return request;
}

HRESULT Retrieve::SetModels(std::uint64_t models)
{
    m_models = models;
    return S_OK;
}

HRESULT Retrieve::SetServiceProvider(Ko::Dicom::Services::IServiceProvider* provider)
{
    // Declared before the guard so that it is destroyed after it: the old provider is released
    // with the lock already open, in case its destruction calls back into this object.
    Ko::Handle<Ko::Dicom::Services::IServiceProvider> old;
    std::lock_guard<std::mutex> guard(m_providerLock);
    old = std::move(m_provider);
    m_provider = provider;
    return S_OK;
}

HRESULT Retrieve::Connect()
{
    ApplyTimeouts(m_base);
    std::uint64_t set = m_models.load();
    bool haveProvider = false;
    {
        std::lock_guard<std::mutex> guard(m_providerLock);
        haveProvider = m_provider.Get() != nullptr;
    }
    const HRESULT connected = m_base.Connect(
        [&set, haveProvider](Ko::Dicom::IAssociationData& request) {
            return Vu::Guarded([&] {
                set |= ProposedModels(request);
                bool get = false;
                for (const int bit : kGetOrder)
                    get |= !ProposeModel(request, set, ModelBit(bit));
                for (const int bit : kMoveOrder)
                    ProposeModel(request, set, ModelBit(bit));
                if (set == 0) {
                    // Nothing chosen: GET is the default, and MOVE joins it only with a provider,
                    // since a move needs one to receive its instances.
                    set = ModelBit(4) | (haveProvider ? ModelBit(5) : 0);
                    ProposeModel(request, set, ModelBit(4));
                    ProposeModel(request, set, ModelBit(5));
                    get = true;
                }
                // C-GET instances arrive on this association, so their storage classes have to be
                // negotiated here. Those of a move come on associations of their own.
                if (get)
                    for (const int bit : kGetOrder)
                        ProposeStorageForGet(request, ModelBit(bit));
                return S_OK;
            });
        },
        ProfileStep(m_base, "Retrieve"),
        [&set](Ko::Dicom::IAssociationData& response) -> HRESULT {
            for (const int bit : kGetOrder)
                KeepAcceptedModel(response, set, ModelBit(bit));
            for (const int bit : kMoveOrder)
                KeepAcceptedModel(response, set, ModelBit(bit));
            return set == 0 ? DicomError(kRetrievePresentationRejected) : S_OK;
        });
    m_models = set;
    return connected;
}

HRESULT Retrieve::QueueWork(std::function<void()> body)
{
    auto work = std::make_unique<Work>();
    work->service = this;
    work->body = std::move(body);
    // Counted before queueing, because the work may finish before Ko_QueueWork returns; counting
    // afterwards could let the total touch zero early and set the signal too soon.
    ++m_outstanding;
    const HRESULT queued = Ko_QueueWork(&RunWork, reinterpret_cast<uintptr_t>(work.get()), nullptr);
    if (FAILED(queued)) {
        --m_outstanding;
        return queued;
    }
    // The worker owns the object now. release merely forgets the pointer, which holds even if the
    // worker has already deleted the object. On the failure path above, the unique_ptr still
    // deletes it.
    work.release();
    return S_OK;
}

void Retrieve::WorkEnded() noexcept
{
    // Without receivers there is no signal and nobody waits.
    if (--m_outstanding == 0 && m_signal.Get())
        m_signal->Set();
}

// Runs on a pool thread, so that the job's association is read while instances arrive through the
// listener. Judging the status is left to ReceiveMove; here a response is looked at only to know
// whether another follows.
void Retrieve::ReceiveMoveResponses()
{
    Retrieve& retrieve = *this;
    Ko::Dicom::IAssociation* association = retrieve.m_base.Association();
    for (;;) {
        MessagePtr message;
        std::uint16_t status = 0xC000;
        if (FAILED(ReceiveMessage(*association, message, status))) {
            retrieve.m_queue->PushError(true);
            return;
        }
        // Anything but a pending C-MOVE response (0x8021) is the last message to read: status
        // 0xFF00 goes round again, 0x0000 ends the loop after being queued.
        const bool pending = GetCommandField(*message.Get()) == 0x8021 &&
                             ClassifyStatus(static_cast<std::uint16_t>(MessageUs(*message.Get(), kRetrieveStatus))) ==
                                 StatusClass::Pending;
        auto item = std::make_unique<RetrieveItem>();
        item->message = message;
        retrieve.m_queue->Push(std::move(item));
        if (!pending)
            return;
    }
}

HRESULT Retrieve::PrepareSubOperations()
{
    if (m_listener)
        return S_OK;
    Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider;
    {
        std::lock_guard<std::mutex> guard(m_providerLock);
        provider = m_provider;
    }
    if (!provider.Get())
        return Vu::SetError(E_INVALIDARG);
    HRESULT result = Vu::Guarded([&] {
        // Queue and signal exist before the listener does: it is given the queue to fill, and work
        // spawned through it ends in WorkEnded, which uses the signal.
        m_queue = std::make_unique<RetrieveQueue>();
        Ko::ISignal* signal = nullptr;
        const HRESULT made = Ko_CreateSignal(nullptr, TRUE, &signal);
        if (FAILED(made))
            return made;
        m_signal = signal;
        signal->Release();
        m_listener = std::make_unique<MoveListener>(provider, Ko::Handle<Ko::Dicom::IAssociation>(m_base.Association()),
                                                    *m_queue, Setting(m_base, "PeerMustBeServer", true),
                                                    [this](std::function<void()> body) { return SUCCEEDED(QueueWork(std::move(body))); });
        return S_OK;
    });
    if (FAILED(result)) {
        const Ko::Handle<Ko::IError> cause = CurrentError();
        m_listener.reset();
        return SetServiceError(Ko::Dicom::Services::ServiceErrorSubOperations, cause.Get());
    }
    result = m_listener->Open();
    // Serve occupies a pool thread of its own. If the listener cannot be opened or queued, it is
    // dropped, so a later SendRetrieve starts afresh.
    if (SUCCEEDED(result))
        result = QueueWork([this] { m_listener->Serve(); });
    if (FAILED(result))
        m_listener.reset();
    return result;
}

HRESULT Retrieve::SendRetrieve(Ko::Dicom::IDataset* identifier)
{
    Ko::Dicom::IAssociation* association = nullptr;
    Ko::Handle<Vu::Dicom::Dataset> ours;
    if (const HRESULT checked = RequestInput(m_base, identifier, association, ours); FAILED(checked))
        return checked;
    return Vu::Guarded([&]() -> HRESULT {
        bool move = false;
        std::string destination;
        MessagePtr request =
            BuildRetrieveRequest(*ours.Get(), m_models.load(), CallingAeTitleOf(association), move, destination);
        m_matches = 0;
        m_moving = move;
        if (!move)
            return SendMessage(*association, *request.Get());
        HRESULT result = PrepareSubOperations();
        if (FAILED(result))
            return result;
        // Both steps come before the send, as the peer may open its first sub-operation before our
        // send has returned. The keys are taken from the request, not the identifier, because
        // BuildRetrieveRequest may have filled in the level.
        m_requested = RequestedInstances(*request.Get());
        m_listener->Admit(destination);
        result = SendMessage(*association, *request.Get());
        if (SUCCEEDED(result))
            result = QueueWork([this] { ReceiveMoveResponses(); });
        if (FAILED(result)) {
            m_listener->Admit({});
            m_requested = RequestedInstances();
        }
        return result;
    });
}

// Returns the status for the C-STORE response. A write failure or an empty instance is noted in a
// member as well, for ReceiveResponse and Run to read. With a writer, 0x0000 means the write has
// succeeded; without one, the instance is accepted and reported through the sinks alone.
std::uint16_t Retrieve::Deliver(Vu::Dicom::Dataset& message)
{
    const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = m_base.Writer();
    if (!m_base.Running())
        return kRetrieveRefused;
    if (!writer.Get())
        return 0x0000;
    Ko::Handle<Vu::Dicom::Dataset> instance = Vu::Dicom::Dataset::Create();
    if (!instance.Get()) {
        m_writeFailure = Vu::SetError(E_OUTOFMEMORY);
        return kRetrieveRefused;
    }
    if (CopyDataElements(*instance.Get(), message) == 0) {
        // Nothing to keep: an empty dataset is never written, and the peer
        // is not told it was stored. The peer's fault, not the writer's.
        m_emptyInstance = true;
        return kRetrieveRefused;
    }
    const HRESULT written = writer->Write(static_cast<Ko::Dicom::IDataset*>(instance.Get()));
    if (FAILED(written)) {
        m_writeFailure = written;
        return kRetrieveRefused;
    }
    return 0x0000;
}

void Retrieve::Finish(Vu::Dicom::Dataset& response)
{
    // m_matches counts the instances that went through Deliver, refused ones included. The field
    // has 16 bits, so 65536 is written as 65535 and does not wrap to 0.
    PutMessageUs(response, kRetrieveMatchCount, static_cast<std::uint16_t>(std::min<std::int32_t>(m_matches, 0xFFFF)));
}

HRESULT Retrieve::ReceiveGet(MessagePtr& message, Outcome& outcome)
{
    Ko::Dicom::IAssociation* association = m_base.Association();
    for (;;) {
        std::uint16_t status = 0xC000;
        HRESULT result = ReceiveMessage(*association, message, status);
        if (FAILED(result))
            return result;
        if (GetCommandField(*message.Get()) == kRetrieveCommandStore) {
            const std::uint16_t answer = Deliver(*message.Get());
            result = Vu::Guarded([&] {
                MessagePtr response = BuildResponseFor(*message.Get());
                PutMessageUs(*response.Get(), kRetrieveStatus, answer);
                return SendMessage(*association, *response.Get());
            });
            if (FAILED(result))
                return result;
            ++m_matches;
            outcome = Outcome::Instance;
            return 1;
        }
        result = CheckStatusedResponse(*message.Get(), 0x8010, status);
        if (FAILED(result))
            return result;
        if (result == S_OK && ClassifyStatus(status) == StatusClass::Pending)
            continue;
        Finish(*message.Get());
        // A result that is neither S_OK nor an error stands for a failure status. The caller gets
        // E_FAIL, but with the message filled in, so Run can tell it from a broken exchange.
        outcome = result == S_OK ? Outcome::Final : Outcome::FailureStatus;
        return result == S_OK ? S_OK : E_FAIL;
    }
}

HRESULT Retrieve::ReceiveMove(MessagePtr& message, Outcome& outcome)
{
    for (;;) {
        std::unique_ptr<RetrieveItem> item = m_queue->Pop();
        if (!item) {
            Ko::Handle<Ko::IError> detail;
            Vu::SetErrorEx(kInternalError, Ko::ErrorCategoryDicom, nullptr, detail.ReleaseAndGetAddressOf());
            return SetServiceError(Ko::Dicom::Services::ServiceErrorStatus, detail.Get());
        }
        if (!item->message.Get()) {
            // A receiver's failure: reported, never taken for an instance.
            if (item->ends) {
                return RecordError(item->error.Get());
            }
            ReportError(nullptr, item->error.Get());
            continue;
        }
        // Instances refused here never reach Deliver: they are neither written nor counted, and
        // the caller does not get them as a response.
        if (GetCommandField(*item->message.Get()) == kRetrieveCommandStore && !m_requested.Includes(*item->message.Get())) {
            RefuseUnrequested(*item);
            continue;
        }
        message = item->message;
        if (GetCommandField(*message.Get()) == kRetrieveCommandStore) {
            // Give hands the status back for the sub-operation's C-STORE response, so a store item
            // needs this call whether it is delivered or refused.
            item->answer->Give(Deliver(*message.Get()));
            ++m_matches;
            outcome = Outcome::Instance;
            return 1;
        }
        std::uint16_t status = 0xC000;
        const HRESULT result = CheckStatusedResponse(*message.Get(), 0x8021, status);
        if (FAILED(result))
            return result;
        if (result == S_OK && ClassifyStatus(status) == StatusClass::Pending)
            continue;
        // The move is over: the listener's admission and the keys are withdrawn, so an instance
        // that arrives after the final response is not taken.
        m_listener->Admit({});
        m_requested = RequestedInstances();
        Finish(*message.Get());
        outcome = result == S_OK ? Outcome::Final : Outcome::FailureStatus;
        return result == S_OK ? S_OK : E_FAIL;
    }
}

void Retrieve::RefuseUnrequested(RetrieveItem& item)
{
    item.answer->Give(kRetrieveNotRequested);
    // A refusal ends nothing: the retrieve's own error stays as it was.
    const KeptError kept;
    Ko::Handle<Ko::IError> error;
    Vu::SetErrorEx(kRetrieveNotRequested, Ko::ErrorCategoryDimse, nullptr, error.ReleaseAndGetAddressOf());
    ReportError(static_cast<Ko::Dicom::IDataset*>(item.message.Get()), error.Get());
}

HRESULT Retrieve::Receive(MessagePtr& message, Outcome& outcome)
{
    outcome = Outcome::Broken;
    if (!m_base.Association())
        return Vu::SetError(E_NOINTERFACE);
    // SendRetrieve sets m_moving before it prepares the listener, so a move that failed there can
    // leave the flag set without a queue.
    if (m_moving && !m_queue)
        return Vu::SetError(E_UNEXPECTED);
    return Vu::Guarded([&] { return m_moving ? ReceiveMove(message, outcome) : ReceiveGet(message, outcome); });
}

void Retrieve::ReportError(Ko::Dicom::IDataset* message, Ko::IError* error)
{
    const KeptError kept;
    m_sinks.Fire([&](Ko::Dicom::Services::IRetrieveEvents* sink) { sink->OnRetrieveError(this, message, error); });
}

HRESULT Retrieve::ReceiveResponse(Ko::Dicom::IDataset** message)
{
    if (!message)
        return Vu::SetError(E_INVALIDARG);
    MessagePtr received;
    Outcome outcome = Outcome::Broken;
    // Cleared per call and left standing on return, because Run looks at m_writeFailure after this
    // method has come back.
    m_writeFailure = S_OK;
    m_emptyInstance = false;
    const HRESULT result = Receive(received, outcome);
    // Called for its side effect: it makes the missing data set the current error, which
    // CurrentError picks up below.
    if (m_emptyInstance)
        DicomError(kRetrieveNoDataSet);
    Ko::Dicom::IDataset* face = received.Get() ? static_cast<Ko::Dicom::IDataset*>(received.Get()) : nullptr;
    // An instance that could not be written is reported as an error here, yet the return value
    // stays 1, as the exchange itself is still in step.
    if ((outcome == Outcome::Instance && SUCCEEDED(m_writeFailure) && !m_emptyInstance) || outcome == Outcome::Final) {
        m_sinks.Fire([&](Ko::Dicom::Services::IRetrieveEvents* sink) { sink->OnRetrieved(this, face); });
    } else {
        const Ko::Handle<Ko::IError> error = CurrentError();
        ReportError(face, error.Get());
    }
    *message = received.Get() ? Vu::Dicom::HandOut<Ko::Dicom::IDataset>(received) : nullptr;
    return result;
}

HRESULT Retrieve::Run()
{
    const Ko::Handle<Ko::Dicom::Services::IDataReader> reader = m_base.Reader();
    if (!reader.Get())
        return Vu::SetError(E_INVALIDARG);
    HRESULT result = S_OK;
    if (!ConnectAndStart(result))
        return result;
    // Taken from the writer's own properties; without a writer, the property or a Boolean value it
    // stays false, and the first write failure ends the job.
    bool continueAfterError = false;
    if (const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = m_base.Writer(); writer.Get()) {
        Ko::IPropertySet* properties = nullptr;
        if (SUCCEEDED(writer->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(&properties))) &&
            properties) {
            const Ko::PropertySet set(properties);
            properties->Release();
            Ko::Variant value;
            bool flag = false;
            continueAfterError = set.TryGetValue("ContinueAfterError", value) && value.TryGetBool(flag) && flag;
        }
    }
    result = S_OK;
    bool ended = false;
    while (m_base.Running() && !ended) {
        Ko::Handle<Ko::Dicom::IDataset> identifier;
        const HRESULT read = reader->Read(identifier.ReleaseAndGetAddressOf());
        if (read == 1)
            break;
        if (FAILED(read)) {
            result = read;
            break;
        }
        result = SendRetrieve(identifier.Get());
        if (FAILED(result))
            break;
        while (m_base.Running()) {
            Ko::Handle<Ko::Dicom::IDataset> message;
            const HRESULT got = ReceiveResponse(message.ReleaseAndGetAddressOf());
            if (got == 1) {
                // The peer has already had its 0xA700 for this instance. With ContinueAfterError
                // set, only this instance is lost and the retrieve goes on.
                if (FAILED(m_writeFailure) && !continueAfterError) {
                    result = m_writeFailure;
                    ended = true;
                    break;
                }
                continue;
            }
            if (got == S_OK)
                break;
            // A failure status ends this identifier; anything else leaves
            // the exchange out of step.
            Ko::Handle<Vu::Dicom::Dataset> response;
            // The order matters: the cast to 16 bits makes sense only once a negative value, which
            // stands for no status, has been ruled out. On this break result still holds the
            // success of the send, so the next identifier follows.
            if (message.Get() && SUCCEEDED(Vu::Dicom::Dataset::From(message.Get(), response)) &&
                (GetCommandField(*response.Get()) & 0x8000) && MessageUs(*response.Get(), kRetrieveStatus) >= 0 &&
                ClassifyStatus(static_cast<std::uint16_t>(MessageUs(*response.Get(), kRetrieveStatus))) == StatusClass::Failure)
                break;
            result = got;
            ended = true;
            break;
        }
    }
    if (FAILED(result))
        m_base.MarkFailed();
    return Complete(result);
}

HRESULT Retrieve::Complete(HRESULT hr)
{
    // Closing, completing and waiting may all overwrite the error record, so a failure's record is
    // copied here and put back at the end.
    Vu::ErrorRecord kept;
    Vu::ErrorRecord* record = FAILED(hr) ? Vu::GetErrorRecord() : nullptr;
    if (record)
        kept = *record;
    // A completed job lets a sub-operation association that is still open
    // end with the peer's release, for a while.
    const bool completing = m_base.GetState() == Ko::JobRunning;
    if (m_listener)
        m_listener->Close(!completing);
    const HRESULT result = m_base.Complete(hr);
    // Complete may be called more than once: the first call alone gives up the job's own count and
    // waits for the pool work; later calls skip both.
    if (!m_completed.exchange(true)) {
        WorkEnded();
        if (m_signal.Get()) {
            // Waits up to five seconds for open sub-operations to end by themselves, then closes
            // the listener by force.
            if (completing && m_signal->Wait(5000) != S_OK)
                m_listener->Close(true);
            // No time limit: the pool work uses this object's members, so the first call does not
            // return while any is left. This wait also follows a successful one above, so the
            // signal has to stay set once it is set.
            m_signal->Wait(0xFFFFFFFFu);
        }
    }
    if (record)
        *Vu::GetErrorRecord() = kept;
    return result;
}

}  // namespace Vu::Dicom::Services
