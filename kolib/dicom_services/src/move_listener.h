// What a retrieve's C-MOVE needs besides its own association: the listener on
// which the peer's sub-operation associations arrive, the screening of each
// one before the service provider decides, and the queue through which the
// receivers hand instances, responses and their own failures to the run
// thread. The run thread writes each instance before the receiver answers
// the peer, so a failed write is answered as a failure and nothing the peer
// thinks stored is lost.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "Ko/DicomQueryRetrieve.h"
#include "Ko/Sync.h"
#include "provider_listener.h"
#include "service_messages.h"

namespace Vu::Dicom::Services {

// The status a received C-STORE-RQ is to be answered with, given by the run
// thread once it has written the instance.
class SubOperationAnswer {
public:
    void Give(std::uint16_t status);
    // Waits for the status; false when `stopping` was set first.
    bool Await(const std::atomic<bool>& stopping, std::uint16_t& status);
    bool Given();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::optional<std::uint16_t> m_status;
};

// One item of the queue: a received message, or a receiver's failure.
struct RetrieveItem {
    ~RetrieveItem();  // an instance dropped unwritten is answered as refused

    MessagePtr message;
    Ko::Handle<Ko::IError> error;
    // Set by the response receiver when it stops without the final response.
    bool ends = false;
    // Set for a C-STORE-RQ.
    std::shared_ptr<SubOperationAnswer> answer;
};

// Ko::IConcurrentQueue of owned items; items left at destruction are freed.
class RetrieveQueue {
public:
    RetrieveQueue();  // throws bad_alloc
    ~RetrieveQueue();
    RetrieveQueue(const RetrieveQueue&) = delete;
    RetrieveQueue& operator=(const RetrieveQueue&) = delete;

    void Push(std::unique_ptr<RetrieveItem> item);
    // A failure item with the calling thread's current error.
    void PushError(bool ends);
    // Waits for the next item.
    std::unique_ptr<RetrieveItem> Pop();

private:
    Ko::Handle<Ko::IConcurrentQueue> m_queue;
};

// Which incoming associations the receiver lets through to the provider.
struct AdmissionRules {
    // The called AE title admitted (the current C-MOVE's destination); empty
    // while no C-MOVE runs, so that every association is refused.
    std::string destination;
    // The calling AE title admitted: the move source, the server the
    // retrieve's own association calls (it sends the instances as itself).
    std::string source;
    // When set, the peer's address must be the address of the server the
    // retrieve talks to.
    bool peerMustBeServer = true;
};

// Rejects every context that is not a storage class (reason 3) and removes
// the transfer syntaxes whose pixel data the library cannot decode; a
// storage context left without one is rejected with reason 4. The number of
// contexts left open.
std::size_t NarrowSubOperationContexts(Ko::Dicom::IAssociationData& response);

// The C-MOVE sub-operation listener: admits the move source calling the
// current destination, from the server's address unless told otherwise, with
// storage contexts, and queues each C-STORE-RQ for the
// run thread, answering it with the status the run thread gives.
class MoveListener final : public ProviderListener {
public:
    MoveListener(Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider,
                 Ko::Handle<Ko::Dicom::IAssociation> own, RetrieveQueue& queue, bool peerMustBeServer, Spawn spawn);

    // The called AE title admitted from now on; empty admits none.
    void Admit(std::string destination);

protected:
    std::uint8_t Screen(Ko::Dicom::IAssociation& incoming) override;
    // An instance still arriving when the listener closes is refused.
    void Converse(Ko::Dicom::IAssociation& incoming) override;
    void Failed() override { m_queue.PushError(false); }

private:
    RetrieveQueue& m_queue;
    std::mutex m_rulesLock;
    AdmissionRules m_rules;
};

}  // namespace Vu::Dicom::Services
