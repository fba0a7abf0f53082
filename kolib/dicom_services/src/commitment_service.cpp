/*
 * Drives storage commitment as a loop over the reader's datasets: make sure the association is
 * usable, send the request, check its answer, wait for the report, hand it to the writer. The
 * presence of m_listener selects one of two ways to wait: without it a report is simply received
 * on the job's own association, with it that association and the mailbox are watched together. The
 * mailbox is the meeting point of the two threads, and it has to expect a transaction before the
 * request goes out. Helpers return plain results, and the public steps mark the job failed through
 * Failed.
 */
#include "commitment_service.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "association.h"
#include "kocore/error.h"
#include "kodicom/dataset.h"
#include "service_exchange.h"
#include "service_messages.h"
#include "service_models.h"
#include "verify_store_services.h"

namespace Vu::Dicom::Services {

namespace {

constexpr const char* kCommitmentInstance = "1.2.840.10008.1.20.1.1";
constexpr HRESULT kTimedOut = static_cast<HRESULT>(0x8007274C);  // WSAETIMEDOUT
// The command field of an N-EVENT-REPORT request in DICOM; its response carries the same value
// with the 0x8000 bit set.
constexpr std::uint16_t kEventReportRequest = 0x0100;
// A cancel from another thread is looked for this often while nothing comes.
constexpr int kWaitSliceMs = 200;

// The report did not come within the time limit: the job's error says so,
// with the time-out of the association as its cause.
HRESULT ResultNotReceived()
{
    // The current error is taken before SetServiceError puts the new one in its place; in the
    // other order the time-out would no longer be there to serve as the cause.
    const Ko::Handle<Ko::IError> cause = CurrentError();
    const HRESULT result = SetServiceError(Ko::Dicom::Services::ServiceErrorProtocol, cause.Get());
    if (Vu::ErrorRecord* record = Vu::GetErrorRecord())
        record->exception = std::make_exception_ptr(std::runtime_error("result not received"));
    return result;
}

// Swaps the association's DIMSE limit for another while it lives.
class DimseLimit {
public:
    DimseLimit(Ko::Dicom::IAssociation& association, UINT limit)
    {
        // An association without the timeouts interface leaves the handle empty, and both the
        // constructor and the destructor then do nothing.
        association.QueryInterface(Ko::Dicom::IAssociationTimeouts::IID,
                                   reinterpret_cast<void**>(m_timeouts.ReleaseAndGetAddressOf()));
        if (m_timeouts.Get()) {
            // All three limits are read because SetTimeouts takes all three: the first two are
            // written back unchanged and only the third, the DIMSE limit, is replaced.
            m_timeouts->GetTimeouts(&m_limits[0], &m_limits[1], &m_limits[2]);
            m_timeouts->SetTimeouts(m_limits[0], m_limits[1], limit);
        }
    }
    ~DimseLimit()
    {
        // Restores the saved limits on each way out of the scope, so the next exchange does not
        // inherit the report's time limit.
        if (m_timeouts.Get())
            m_timeouts->SetTimeouts(m_limits[0], m_limits[1], m_limits[2]);
    }
    // Not copyable, because a second copy would restore the limits a second time, possibly over a
    // newer setting.
    DimseLimit(const DimseLimit&) = delete;
    DimseLimit& operator=(const DimseLimit&) = delete;

private:
    Ko::Handle<Ko::Dicom::IAssociationTimeouts> m_timeouts;
    UINT m_limits[3] = {0, 0, 0};
};

UINT ReportLimit(ServiceBase& base)
{
    // Starts at the 60000 ms default, which stays in force unless TimeoutSetting writes another
    // value over it.
    UINT report = StorageCommit::DefaultReportTimeoutMs;
    TimeoutSetting(base, "ReportTimeout", report);
    return report;
}

// Something from the peer waits on the association: held by its stream, or
// readable on its socket within `milliseconds`. The wake descriptor (when
// not negative) ends the wait early.
bool HasInput(Ko::Dicom::IAssociation& association, int milliseconds, int wake = -1)
{
    const Ko::Handle<Vu::Dicom::Association> ours = Vu::Dicom::Association::From(&association);
    const bool open = ours.Get() && association.IsEstablished() == 1;
    // The stream is asked before the socket: bytes it has already read are gone from the socket,
    // so poll would wait for input that is in fact at hand.
    if (open && ko::net::holds_input(*ours->Core().stream))
        return true;
    pollfd waits[2] = {};
    nfds_t count = 0;
    // A closed association gives -1 and is left out of the poll, so the wake descriptor then moves
    // into slot 0.
    const int socket = open ? static_cast<int>(ours->GetHandle()) : -1;
    if (socket >= 0)
        waits[count++] = {socket, POLLIN, 0};
    if (wake >= 0)
        waits[count++] = {wake, POLLIN, 0};
    if (count == 0 || ::poll(waits, count, milliseconds) <= 0)
        return false;
    // Slot 0 belongs to the socket whenever there is one. A wake alone therefore returns false,
    // and the caller finds out by looking into the mailbox again. Any event bit counts, including
    // a hang-up or an error, so that the following receive runs and reports it.
    return socket >= 0 && waits[0].revents != 0;
}

// One message from the association: S_OK with it, 1 when the peer asked to
// release (answered here), or the failure.
HRESULT ReceiveOrRelease(Ko::Dicom::IAssociation& association, MessagePtr& message)
{
    // The handle takes a reference of its own, so the one that came with the raw pointer is
    // released right after. From there on each return path frees the dataset.
    Ko::Dicom::IDataset* received = nullptr;
    const HRESULT got = association.Receive(&received);
    Ko::Handle<Ko::Dicom::IDataset> held(received);
    if (received)
        received->Release();
    // Here 1 is a success code, so it must be tested before FAILED, which would let it through to
    // the dataset check.
    if (got == 1) {
        association.ReleaseAssociation();
        return 1;
    }
    if (FAILED(got))
        return got;
    // A success without a dataset, or with one that is not the library's own class, is turned into
    // E_FAIL, so S_OK guarantees a usable message to the caller.
    if (!held.Get() || FAILED(Vu::Dicom::Dataset::From(held.Get(), message)))
        return Vu::SetError(E_FAIL);
    return S_OK;
}

}  // namespace

StorageCommit::~StorageCommit()
{
    // The queued Serve call uses this object's members, so the work has to end before they are
    // destroyed.
    StopListening(false);
}

HRESULT StorageCommit::Failed(HRESULT result) noexcept
{
    // Passes the result through unchanged, so a caller can mark the job failed and return in one
    // statement.
    m_base.MarkFailed();
    return result;
}

HRESULT StorageCommit::SetServiceProvider(Ko::Dicom::Services::IServiceProvider* provider)
{
    // Declared before the guard and so destroyed after it: the old provider's last reference may
    // go here, and its destructor then runs without m_providerLock held.
    Ko::Handle<Ko::Dicom::Services::IServiceProvider> old;
    std::lock_guard<std::mutex> guard(m_providerLock);
    old = std::move(m_provider);
    m_provider = provider;
    return S_OK;
}

HRESULT StorageCommit::Associate()
{
    // The first callback puts the commitment class into the request; the last one inspects the
    // peer's response and makes the connection fail when no context for the class was accepted.
    return m_base.Connect(
        [](Ko::Dicom::IAssociationData& request) {
            return Vu::Guarded([&] {
                ProposeCommitment(request);
                return S_OK;
            });
        },
        {},
        [](Ko::Dicom::IAssociationData& response) {
            std::string syntax;
            return FindAcceptedContext(response, CommitmentClass, syntax);
        });
}

HRESULT StorageCommit::Listen()
{
    // An existing listener is kept, which makes repeated calls harmless.
    if (m_listener)
        return S_OK;
    Ko::Handle<Ko::Dicom::Services::IServiceProvider> provider;
    {
        // Only the copy is made under the lock; opening the listener works on the local reference,
        // so a provider set later does not affect a listener that already runs.
        std::lock_guard<std::mutex> guard(m_providerLock);
        provider = m_provider;
    }
    // No provider is not an error: m_listener stays null, and that is what later sends
    // ReceiveResult down the single-association path.
    if (!provider.Get())
        return S_OK;
    HRESULT result = Vu::Guarded([&] {
        // The mailbox comes first because the listener is given a reference to it.
        m_mailbox = std::make_unique<ReportMailbox>();
        m_listener = std::make_unique<ReportListener>(provider, Ko::Handle<Ko::Dicom::IAssociation>(m_base.Association()),
                                                      *m_mailbox,
                                                      [this](std::function<void()> body) { return m_work.Queue(std::move(body)); });
        return S_OK;
    });
    if (FAILED(result)) {
        // Saved before the two resets, since destroying the half-built objects could disturb the
        // current error.
        const Ko::Handle<Ko::IError> cause = CurrentError();
        m_listener.reset();
        m_mailbox.reset();
        return SetServiceError(Ko::Dicom::Services::ServiceErrorSubOperations, cause.Get());
    }
    // Opening happens on the calling thread, so a failure to open is returned to the caller; only
    // the serving moves to the work group.
    result = m_listener->Open();
    if (SUCCEEDED(result) && !m_work.Queue([this] { m_listener->Serve(); }))
        result = SetServiceError(Ko::Dicom::Services::ServiceErrorSubOperations);
    if (FAILED(result))
        StopListening(false);
    return result;
}

void StorageCommit::StopListening(bool completed) noexcept
{
    if (!m_listener)
        return;
    const KeptError kept;
    // The listener is first closed with false. After a completed job the serving work gets up to
    // 2000 ms to end by itself; if it does not, or the job did not complete, Close(true) follows.
    m_listener->Close(false);
    // A report association about to be released by the peer may end so.
    if (!completed || !m_work.JoinFor(2000))
        m_listener->Close(true);
    // Serve runs on the listener through m_listener, so the work is joined before the listener
    // goes, and the listener goes before the mailbox it refers to.
    m_work.Join();
    m_listener.reset();
    m_mailbox.reset();
}

HRESULT StorageCommit::Connect()
{
    if (!m_base.Association())
        return Vu::SetError(E_NOINTERFACE);
    // Set before associating so that the configured limits already cover the association's own
    // negotiation.
    ApplyTimeouts(m_base);
    HRESULT result = Associate();
    // The listener listens before the first request goes out: a provider
    // may report at once.
    if (SUCCEEDED(result))
        result = Listen();
    // A job cancelled or aborted before it ran keeps that state: Start
    // moves only a job that has not started.
    if (FAILED(result))
        return Failed(result);
    if (!m_base.Start())
        return SetServiceError(Ko::Dicom::Services::ServiceErrorInvalidState);
    return S_OK;
}

HRESULT StorageCommit::ReadyOwnAssociation()
{
    Ko::Dicom::IAssociation* own = m_base.Association();
    // Without a listener the association is left as it is; a release is then met by the ordinary
    // receive.
    if (!m_listener || !own)
        return S_OK;
    // A wait of 0 ms only looks. If a release is found, ReceiveOrRelease answers it and returns 1,
    // which is no failure; the test of IsEstablished below then leads to a new association.
    if (HasInput(*own, 0)) {
        const HRESULT got = Vu::Guarded([&] { return ReceiveOrRelease(*own, m_early); });
        if (FAILED(got))
            return Failed(got);
    }
    if (own->IsEstablished() == 1)
        return S_OK;
    const HRESULT associated = Associate();
    return FAILED(associated) ? Failed(associated) : S_OK;
}

HRESULT StorageCommit::RequestCommitment(Ko::Dicom::IDataset* dataset)
{
    Ko::Dicom::IAssociation* association = nullptr;
    Ko::Handle<Vu::Dicom::Dataset> information;
    if (const HRESULT checked = RequestInput(m_base, dataset, association, information); FAILED(checked))
        return checked;
    const HRESULT result = Vu::Guarded([&]() -> HRESULT {
        // The order matters: the transaction is announced to the mailbox, then the request is
        // sent, then the answer is read.
        MessagePtr request = BuildNActionRequest(CommitmentClass, kCommitmentInstance, information.Get());
        // A report on the provider's association may overtake the answer.
        if (m_mailbox)
            m_mailbox->Expect(TransactionOf(*information.Get()));
        HRESULT sent = SendMessage(*association, *request.Get());
        if (FAILED(sent))
            return sent;
        // The early message is taken out and the member cleared, so it can stand in for one answer
        // only and not for that of the next request.
        MessagePtr answer = std::move(m_early);
        m_early = nullptr;
        std::uint16_t status = 0;
        // A message that came before the request was sent is taken as its
        // answer, and checked as one.
        const HRESULT checked = answer.Get() ? CheckResponse(*answer.Get(), 0x8130, status)
                                             : ReceiveExpected(*association, answer, 0x8130, status);
        // The value 1 is not a failure by the HRESULT rules and would pass the FAILED tests below
        // as if the request had been answered, so it is mapped to E_FAIL.
        return checked == 1 ? E_FAIL : checked;
    });
    // A failed request will get no report that anyone waits for, so the mailbox is told to stop
    // expecting its transaction.
    if (FAILED(result) && m_mailbox)
        m_mailbox->StopExpecting();
    return FAILED(result) ? Failed(result) : result;
}

HRESULT StorageCommit::AwaitReport(UINT limit, MessagePtr& report)
{
    Ko::Dicom::IAssociation& own = *m_base.Association();
    // A fixed deadline on the steady clock: neither the slices nor a release in between extend the
    // total wait, and a change of the system time does not affect it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit);
    for (;;) {
        report = m_mailbox->Take();
        if (report.Get())
            return S_OK;
        // Checked once per round, which is how a cancel from another thread ends the wait.
        if (!m_base.Running())
            return Vu::SetError(E_ABORT);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            Vu::SetError(kTimedOut);
            return kTimedOut;
        }
        // With 450 ms left the waits are at most 200, 200 and 50 ms, so the last one does not
        // overrun the deadline.
        const int slice = static_cast<int>(std::min<long long>(left, kWaitSliceMs));
        // Once the peer has released its association only the listener's
        // report or the time limit ends the wait.
        if (!HasInput(own, slice, m_mailbox->WakeHandle()))
            continue;
        // A report taken meanwhile comes first: a provider may close our
        // association right after reporting on its own.
        report = m_mailbox->Take();
        if (report.Get())
            return S_OK;
        MessagePtr message;
        HRESULT got = S_OK;
        {
            // Input being present does not mean that a whole message is, so the receive is bounded
            // by the time that was left at the start of this round.
            const DimseLimit bounded(own, static_cast<UINT>(std::max<long long>(left, 1)));
            got = Vu::Guarded([&] { return ReceiveOrRelease(own, message); });
        }
        if (got == 1)
            continue;  // the release does not end the job
        if (FAILED(got))
            return got;
        std::uint16_t status = 0;
        const HRESULT checked = CheckResponse(*message.Get(), kEventReportRequest, status);
        // Anything but S_OK must leave as a failure, because the caller treats each success of
        // this function as a delivered report.
        if (checked != S_OK)
            return FAILED(checked) ? checked : E_FAIL;
        // The peer gets its response before the report is accepted; if sending fails, the report
        // is not handed out.
        const HRESULT answered = Vu::Guarded([&]() -> HRESULT {
            MessagePtr response = BuildResponseFor(*message.Get());
            return own.Send(static_cast<Ko::Dicom::IDataset*>(response.Get()));
        });
        if (FAILED(answered))
            return answered;
        // The report came on our own association, so nothing more is due through the mailbox for
        // this transaction.
        m_mailbox->StopExpecting();
        report = message;
        return S_OK;
    }
}

HRESULT StorageCommit::ReceiveResult(Ko::Dicom::IDataset** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    Ko::Dicom::IAssociation* association = m_base.Association();
    if (!association)
        return Vu::SetError(E_NOINTERFACE);
    // Read again for each report, so a changed setting applies from the next wait on.
    const UINT limit = ReportLimit(m_base);
    MessagePtr event;
    if (m_listener) {
        const HRESULT result = AwaitReport(limit, event);
        // The bare time-out is replaced by the service error that carries it as its cause; other
        // failures keep their own code.
        if (result == kTimedOut) {
            m_mailbox->StopExpecting();
            return Failed(ResultNotReceived());
        }
        if (FAILED(result)) {
            m_mailbox->StopExpecting();
            return Failed(result);
        }
        *out = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(event);
        return S_OK;
    }
    // The report has its own time limit; the DIMSE limit returns after it.
    std::uint16_t status = 0;
    HRESULT result = S_OK;
    {
        const DimseLimit bounded(*association, limit);
        result = Vu::Guarded([&] { return ReceiveExpected(*association, event, kEventReportRequest, status); });
    }
    if (result == kTimedOut)
        return Failed(ResultNotReceived());
    // A result above S_OK also means that no report arrived. With no listener there is no other
    // way for it to come, so this ends the job, unlike the release handled in AwaitReport.
    if (result != S_OK)
        return Failed(FAILED(result) ? result : E_FAIL);
    // The response goes out before the report is handed over, so a failed send leaves the caller
    // with the null stored at the start.
    result = Vu::Guarded([&]() -> HRESULT {
        MessagePtr response = BuildResponseFor(*event.Get());
        return association->Send(static_cast<Ko::Dicom::IDataset*>(response.Get()));
    });
    if (FAILED(result))
        return Failed(result);
    *out = Vu::Dicom::HandOut<Ko::Dicom::IDataset>(event);
    return S_OK;
}

HRESULT StorageCommit::Run()
{
    const Ko::Handle<Ko::Dicom::Services::IDataReader> reader = m_base.Reader();
    if (!reader.Get())
        return Vu::SetError(E_INVALIDARG);
    // A job runs once; a second Run, or one after a cancel, is refused here before any connection
    // is made.
    if (m_base.GetState() != Ko::JobNotStarted)
        return SetServiceError(Ko::Dicom::Services::ServiceErrorInvalidState);
    HRESULT result = Connect();
    while (result == S_OK && m_base.Running()) {
        Ko::Handle<Ko::Dicom::IDataset> dataset;
        const HRESULT read = reader->Read(dataset.ReleaseAndGetAddressOf());
        // The end of the reader's data leaves result at S_OK, so the job completes normally, also
        // when there was no dataset at all.
        if (read == 1)
            break;
        if (FAILED(read)) {
            result = read;
            break;
        }
        result = ReadyOwnAssociation();
        if (result != S_OK)
            break;
        result = RequestCommitment(dataset.Get());
        if (result != S_OK)
            break;
        Ko::Handle<Ko::Dicom::IDataset> report;
        result = ReceiveResult(report.ReleaseAndGetAddressOf());
        if (result != S_OK)
            break;
        // The writer is optional, and without one the report is dropped after being answered. The
        // writer's result becomes the loop condition, so anything but S_OK stops further requests.
        if (const Ko::Handle<Ko::Dicom::Services::IDataWriter> writer = m_base.Writer(); writer.Get())
            result = writer->Write(report.Get());
    }
    // A report the writer could not keep is lost: the job failed.
    if (FAILED(result))
        m_base.MarkFailed();
    // Sampled before Complete, which may change the state. It is true only for a job neither
    // failed nor cancelled, and only then does StopListening grant the grace period.
    const bool completing = m_base.GetState() == Ko::JobRunning;
    m_base.Complete(result);
    StopListening(completing);
    return result;
}

}  // namespace Vu::Dicom::Services
