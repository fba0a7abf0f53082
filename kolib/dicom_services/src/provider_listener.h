// The listener a service provider gives a job for the associations a peer
// opens back to us: the C-MOVE sub-operations of a retrieve and the
// commitment reports of a storage commitment. It accepts one association
// after another on the provider's listening socket (or one bound to its
// endpoint), lets the job screen each before the provider decides, and has
// each admitted one conversed with on its own work, so that a slow
// conversation never keeps the next peer waiting unrefused.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Ko/DicomQueryRetrieve.h"
#include "Ko/ThreadPool.h"
#include "service_messages.h"

namespace Vu::Dicom::Services {

// A-ASSOCIATE-RJ reasons of the service user (source 1).
inline constexpr std::uint8_t RejectNoReason = 1;
inline constexpr std::uint8_t RejectCallingNotRecognized = 3;
inline constexpr std::uint8_t RejectCalledNotRecognized = 7;

// An AE title or UID text without its padding.
std::string TrimmedText(KoString* text);
// The association's requested parameters' AE titles, unpadded.
std::string CallingAeTitleOf(Ko::Dicom::IAssociation* association);
std::string CalledAeTitleOf(Ko::Dicom::IAssociation* association);

// The remote or local endpoint of an association's (or socket's) connection;
// empty when it has none.
Ko::Handle<Ko::Net::IEndpoint> SocketEndpointOf(IUnknown* object, bool remote);

// Pool work items counted until they end, so that their owner can wait for
// every one before what they use goes away.
class WorkGroup {
public:
    // Runs body as pool work; false when it could not be queued.
    bool Queue(std::function<void()> body);
    // Waits until every queued body has ended.
    void Join();
    // Waits at most `milliseconds`; true when none is left.
    bool JoinFor(unsigned milliseconds);

private:
    static void Run(Ko::IThreadContext* context, uintptr_t argument);
    void Ended();

    std::mutex m_lock;
    std::condition_variable m_idle;
    int m_running = 0;
};

// Which contexts of an incoming association stay open: the abstract syntax
// must pass `wanted` (else reason 3), and the transfer syntaxes whose data
// the library cannot decode are removed (none left: reason 4). The number of
// contexts left open.
std::size_t NarrowIncomingContexts(Ko::Dicom::IAssociationData& response,
                                   const std::function<bool(const std::string& abstractSyntax)>& wanted);

class ProviderListener {
public:
    using Spawn = std::function<bool(std::function<void()>)>;
    // `own` is the job's association: its time limits and event sinks go to
    // each incoming association.
    ProviderListener(Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider,
                     Ko::Handle<Ko::Dicom::IAssociation> own, Spawn spawn);
    virtual ~ProviderListener() = default;
    ProviderListener(const ProviderListener&) = delete;
    ProviderListener& operator=(const ProviderListener&) = delete;

    // The provider's own listening socket, or a new one bound to its
    // endpoint; service error 8 with the cause when neither can listen. An
    // endpoint of every IPv4 address is narrowed to the local address of
    // the job's own connection, the one the server reaches us at, so that
    // the port is not open on every other network the computer is on.
    HRESULT Open();
    // Accepts and screens incoming associations one after another until
    // Close; each admitted one is conversed with on its own work.
    void Serve();
    // Stops Serve: the listener is closed; a running association is aborted
    // at once, or with `abortCurrent` false left to end with the peer's
    // release.
    void Close(bool abortCurrent);

protected:
    // 0 when the association may go to the provider (its response's
    // contexts narrowed to what the job takes); else the A-ASSOCIATE-RJ
    // reason (source 1) it is refused with.
    virtual std::uint8_t Screen(Ko::Dicom::IAssociation& incoming) = 0;
    virtual void Converse(Ko::Dicom::IAssociation& incoming) = 0;
    // A failure of the listener or of an association on it: the thread's
    // current error says which.
    virtual void Failed() {}

    // The next message on an admitted association. The peer's release is
    // answered (Released); a failed receive or an unreadable message leaves
    // the association to the caller to abort (Broken).
    enum class Received { Message, Released, Broken };
    static Received ReceiveNext(Ko::Dicom::IAssociation& incoming, MessagePtr& message);

    const std::atomic<bool>& Closing() const noexcept { return m_closed; }
    Ko::Dicom::IAssociation* Own() const noexcept { return m_own.Get(); }

private:
    void Forget(Ko::Dicom::IAssociation* incoming);
    void Refuse(Ko::Dicom::IAssociation& incoming, std::uint8_t reason);

    Ko::Handle<Ko::Dicom::Services::IServiceProvider> m_provider;
    Ko::Handle<Ko::Dicom::IAssociation> m_own;
    Ko::Handle<Ko::Net::ISocket> m_listener;
    std::atomic<bool> m_closed{false};
    Spawn m_spawn;
    std::mutex m_lock;  // the running associations
    std::vector<Ko::Handle<Ko::Dicom::IAssociation>> m_current;  // being accepted or conversed with
};

}  // namespace Vu::Dicom::Services
