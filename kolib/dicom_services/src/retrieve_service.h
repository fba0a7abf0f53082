// The retrieve service: one C-GET or C-MOVE per identifier the reader gives.
// C-GET instances arrive as C-STORE sub-operations on the same association;
// C-MOVE instances on an association the peer opens to our listener, whose
// receiver and the receiver of the C-MOVE responses run as pool work items
// and hand everything to the run thread through a queue. Either way each
// instance is written before the peer is answered.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Ko/DicomQueryRetrieve.h"
#include "Ko/Sync.h"
#include "delegate_array.h"
#include "kocore/object.h"
#include "move_listener.h"
#include "requested_instances.h"
#include "service_base.h"
#include "service_messages.h"

namespace Vu::Dicom::Services {

// The request for an identifier: the model it names in (0000,0002) when that
// is in the set, else the first GET model of the set, else the first MOVE
// model (none: E_INVALIDARG recorded and a C-GET without a class, which
// cannot be sent). A C-MOVE goes to the identifier's (0000,0600), else to
// `callingAe`. A missing level becomes IMAGE, SERIES or STUDY by the UIDs the
// identifier holds.
MessagePtr BuildRetrieveRequest(const Vu::Dicom::Dataset& identifier, std::uint64_t models, std::string_view callingAe,
                                bool& move, std::string& destination);

class Retrieve final : public ServiceObject<Retrieve, Ko::Dicom::Services::IRetrieve> {
public:
    using ServiceObject::ServiceObject;

    // Also closes the listener and waits until both receivers have ended.
    HRESULT Complete(HRESULT hr) override;
    HRESULT Connect() override;
    HRESULT Run() override;
    HRESULT SetModels(std::uint64_t models) override;
    HRESULT SetServiceProvider(Ko::Dicom::Services::IServiceProvider* provider) override;
    HRESULT SendRetrieve(Ko::Dicom::IDataset* identifier) override;
    HRESULT ReceiveResponse(Ko::Dicom::IDataset** message) override;
    HRESULT Advise(IUnknown* sink) override { return m_sinks.Advise(sink); }
    HRESULT Unadvise(IUnknown* sink) override { return m_sinks.Unadvise(sink); }

    // A pool work item has ended.
    void WorkEnded() noexcept;

private:
    enum class Outcome { Instance, Final, FailureStatus, Broken };
    HRESULT Receive(MessagePtr& message, Outcome& outcome);
    HRESULT ReceiveGet(MessagePtr& message, Outcome& outcome);
    HRESULT ReceiveMove(MessagePtr& message, Outcome& outcome);
    // Hands an instance to the writer (when one is set) and gives the status
    // to answer the peer with.
    std::uint16_t Deliver(Vu::Dicom::Dataset& message);
    // Answers a C-STORE the current C-MOVE did not ask for as unauthorised
    // and reports it; nothing of it is written.
    void RefuseUnrequested(RetrieveItem& item);
    // Adds the match count to a final response.
    void Finish(Vu::Dicom::Dataset& response);
    HRESULT PrepareSubOperations();
    // Runs body as a pool work item counted in the outstanding work.
    HRESULT QueueWork(std::function<void()> body);
    // Pushes the responses of the current C-MOVE until its final one.
    void ReceiveMoveResponses();
    void ReportError(Ko::Dicom::IDataset* message, Ko::IError* error);

    std::atomic<std::uint64_t> m_models{0};
    std::mutex m_providerLock;
    Ko::Handle<Ko::Dicom::Services::IServiceProvider> m_provider;
    std::unique_ptr<RetrieveQueue> m_queue;
    std::unique_ptr<MoveListener> m_listener;
    Ko::Handle<Ko::ISignal> m_signal;
    std::atomic<std::int32_t> m_outstanding{1};
    std::atomic<bool> m_completed{false};
    std::int32_t m_matches = 0;
    bool m_moving = false;
    // What the current C-MOVE asked for; its listener takes nothing else.
    RequestedInstances m_requested;
    HRESULT m_writeFailure = S_OK;
    bool m_emptyInstance = false;  // the last instance had no data set
    Vu::SinkList<Ko::Dicom::Services::IRetrieveEvents> m_sinks;
};

}  // namespace Vu::Dicom::Services
