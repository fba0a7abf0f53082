// The job frame of the DICOM services, through a small echo service built on
// ServiceBase: the state table, cancel and abort while the job waits for a
// silent peer, and the base's answers to QueryInterface.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "association_test_support.h"
#include "kocore/object.h"
#include "association_data.h"
#include "pdu.h"
#include "service_base.h"

namespace service_base_tests {

using namespace assoc_test;
using Vu::Dicom::Services::ServiceBase;

// Counts what a job asks of its writer.
class CountingWriter final : public Ko::Dicom::Services::IDataWriter, public Ko::IJob {
public:
    // The casts matter because each base has its own address inside the object. IUnknown is
    // answered through IDataWriter every time, so identity comparisons between two queries hold.
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (Ko::SameId(iid, IUnknown::IID) || Ko::SameId(iid, Ko::Dicom::Services::IDataWriter::IID))
            *out = static_cast<Ko::Dicom::Services::IDataWriter*>(this);
        else if (Ko::SameId(iid, Ko::IJob::IID))
            *out = static_cast<Ko::IJob*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++references; }
    // Only counts and never deletes, because the tests keep the writer on the stack. A test must
    // detach it with SetWriter(nullptr) before it goes out of scope; it is declared after the job
    // and so dies first, and the job would be left with a dangling pointer.
    ULONG Release() override { return --references; }
    HRESULT Write(Ko::Dicom::IDataset*) override { return S_OK; }
    HRESULT Close() override { return ++closed, S_OK; }
    LONG GetState() override { return 0; }
    HRESULT Complete(HRESULT) override { return S_OK; }
    HRESULT Cancel() override { return ++cancelled, S_OK; }
    HRESULT Abort() override { return ++aborted, S_OK; }

    // Starts at 1 for the test itself, so a value of 1 at the end means the job has given back
    // what it took. The counters are atomic because Cancel and Abort may come from another thread
    // than Run.
    std::atomic<ULONG> references{1};
    std::atomic<int> closed{0}, cancelled{0}, aborted{0};
};

// Echoes `count` times, then completes.
class EchoJob final : public Ko::Object<EchoJob, Ko::Dicom::Services::IService> {
public:
    EchoJob(Ko::Dicom::IAssociation* association, int count) : m_base(association, nullptr), m_count(count) {}

    // The object's own interfaces come first, and only E_NOINTERFACE passes the question on to the
    // base. Any other result is final, and for an unknown interface the caller sees the base's
    // refusal.
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        const HRESULT own = QueryObject(iid, out, true);
        return own == E_NOINTERFACE ? m_base.QueryInterface(iid, out) : own;
    }
    // State, reader and writer are kept in m_base, so these calls only forward. That is how a
    // Cancel from another thread reaches a Run in progress.
    LONG GetState() override { return m_base.GetState(); }
    HRESULT Complete(HRESULT hr) override { return m_base.Complete(hr); }
    HRESULT Cancel() override { return m_base.Cancel(); }
    HRESULT Abort() override { return m_base.Abort(); }
    HRESULT SetReader(Ko::Dicom::Services::IDataReader* reader) override { return m_base.SetReader(reader); }
    HRESULT SetWriter(Ko::Dicom::Services::IDataWriter* writer) override { return m_base.SetWriter(writer); }
    HRESULT Connect() override
    {
        // Fills in the request before the base sends it: the two titles and one context for
        // verification with implicit VR.
        return m_base.Connect([](Ko::Dicom::IAssociationData& request) {
            Text called("SCP");
            Text calling("KOTEST");
            request.SetCalledAeTitle(called);
            request.SetCallingAeTitle(calling);
            Text abstract(kVerification);
            Ko::Dicom::PresentationContext context;
            HRESULT result = request.AddPresentationContext(abstract, context.ReleaseAndGetAddressOf());
            Text implicit(kImplicit);
            // If adding the context failed there may be no context object, so it is used only
            // after a success.
            return FAILED(result) ? result : context->AddTransferSyntax(implicit);
        });
    }
    HRESULT Run() override
    {
        // A job runs at most once. After Cancel, for example, the state is already JobCancelled,
        // so Run returns E_FAIL and records ServiceErrorInvalidState without connecting.
        if (m_base.GetState() != Ko::JobNotStarted)
            return Vu::Dicom::Services::SetServiceError(Ko::Dicom::Services::ServiceErrorInvalidState);
        HRESULT result = Connect();
        // Start is tried only once the connection stands. If it is Start that refuses, result
        // still holds a success code, so E_FAIL is passed on in its place. MarkFailed has to come
        // before Complete for the job to end in JobFailed.
        if (FAILED(result) || !m_base.Start()) {
            m_base.MarkFailed();
            return m_base.Complete(FAILED(result) ? result : E_FAIL);
        }
        // Running is asked before each echo, so a cancel between two exchanges ends the loop. A
        // cancel during Send or Receive shows up as a result other than S_OK.
        for (int i = 0; i < m_count && m_base.Running(); ++i) {
            Ko::Handle<Vu::Dicom::Dataset> echo = EchoRequest();
            result = m_base.Association()->Send(static_cast<Ko::Dicom::IDataset*>(echo.Get()));
            Ko::Dicom::Dataset answer;
            if (SUCCEEDED(result))
                result = m_base.Association()->Receive(answer.ReleaseAndGetAddressOf());
            // Success codes other than S_OK count as failures too. After a cancel this path also
            // runs, but MarkFailed leaves the end state alone: the job stays JobCancelled.
            if (result != S_OK) {
                m_base.MarkFailed();
                m_base.Complete(E_FAIL);
                return E_FAIL;
            }
        }
        // Also reached when the loop stopped because the job was cancelled or aborted. Complete
        // then returns E_FAIL and keeps the state, as the "CP" and "AP" rows show.
        return m_base.Complete(S_OK);
    }

private:
    ServiceBase m_base;
    int m_count;
};

Ko::Handle<EchoJob> NewJob(Ko::Dicom::IAssociation* association, int count = 1)
{
    Ko::Handle<EchoJob> job(new EchoJob(association, count));
    job->Release();
    return job;
}

// One row of the state table. The results hold one value for each letter of the steps, in order,
// so "RC" needs two.
struct Row {
    const char* steps;  // C cancel, A abort, R run, P complete(0)
    LONG state;
    std::vector<HRESULT> results;
    HRESULT recorded;  // the service error last recorded, 0 for none of interest
};

TEST(ServiceJob, StateTable)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto storescp = StartStorescp(port);
    ASSERT_TRUE(storescp);
    // An example, "CA": Cancel returns S_OK and ends the job, then Abort finds an end state,
    // changes nothing and returns that state, JobCancelled, instead of S_OK.
    const std::vector<Row> table = {
        {"R", Ko::JobCompleted, {S_OK}, 0},
        {"RP", Ko::JobCompleted, {S_OK, E_FAIL}, 0},       // Complete twice: E_FAIL, state kept
        {"RC", Ko::JobCompleted, {S_OK, Ko::JobCompleted}, 0},  // an end state is never left
        {"CR", Ko::JobCancelled, {S_OK, E_FAIL}, Ko::Dicom::Services::ServiceErrorInvalidState},
        {"AR", Ko::JobAborted, {S_OK, E_FAIL}, Ko::Dicom::Services::ServiceErrorInvalidState},
        {"CP", Ko::JobCancelled, {S_OK, E_FAIL}, Ko::Dicom::Services::ServiceErrorCompletedCancelled},
        {"AP", Ko::JobAborted, {S_OK, E_FAIL}, Ko::Dicom::Services::ServiceErrorCompletedAborted},
        {"P", Ko::JobCompleted, {E_FAIL}, 0},  // never ran: completed, association aborted
        {"CA", Ko::JobCancelled, {S_OK, Ko::JobCancelled}, 0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.steps);
        // Association, job and writer are new for each row, as a job cannot leave its end state.
        // The one storescp serves them all.
        Ko::Dicom::Association association = NewAssociation(port);
        Ko::Handle<EchoJob> job = NewJob(association.Get());
        CountingWriter writer;
        ASSERT_EQ(job->SetWriter(&writer), S_OK);
        std::vector<HRESULT> results;
        for (const char* step = row.steps; *step; ++step) {
            switch (*step) {
            case 'C': results.push_back(job->Cancel()); break;
            case 'A': results.push_back(job->Abort()); break;
            case 'R': results.push_back(job->Run()); break;
            case 'P': results.push_back(job->Complete(S_OK)); break;
            }
        }
        EXPECT_EQ(results, row.results);
        EXPECT_EQ(job->GetState(), row.state);
        if (row.recorded) {
            EXPECT_EQ(RecordedCode(), row.recorded);
            EXPECT_EQ(RecordedCategory(), static_cast<UINT>(Ko::ErrorCategoryAssociation));
        }
        // Holds for each row: completing, cancelling and aborting all leave the association
        // closed, and so does a job that never connected.
        EXPECT_EQ(association->IsEstablished(), 0);
        // Cancel and Abort of a job that never ran leave the writer alone.
        EXPECT_EQ(writer.cancelled + writer.aborted, 0);
        // Makes the job drop its reference while the writer still exists; the count must then be
        // back at the test's own 1.
        ASSERT_EQ(job->SetWriter(nullptr), S_OK);
        EXPECT_EQ(writer.references, 1u);
    }
}

TEST(ServiceJob, AFailedConnectEndsInStateFiveHundred)
{
    // A port on which nobody listens, so the connection itself fails before any association is
    // negotiated.
    Ko::Dicom::Association association = NewAssociation(qm::test::FreeLoopbackPort());
    Ko::Handle<EchoJob> job = NewJob(association.Get());
    CountingWriter writer;
    job->SetWriter(&writer);
    EXPECT_LT(job->Run(), 0);
    EXPECT_EQ(job->GetState(), Ko::JobFailed);
    // The failure that ended the job stays the thread's last error.
    EXPECT_EQ(RecordedCode(), Ko::Dicom::Services::ServiceErrorConnect);
    EXPECT_EQ(RecordedCategory(), static_cast<UINT>(Ko::ErrorCategoryAssociation));
    // The writer is closed once although the job never reached its exchange, so a receiver of
    // results always learns of the end here.
    EXPECT_EQ(writer.closed, 1);
    job->SetWriter(nullptr);
}

TEST(ServiceJob, ARefusedAssociationIsServiceErrorTwo)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    // With --refuse storescp rejects each association it is asked for, so the connection succeeds
    // and the negotiation fails.
    auto storescp = StartStorescp(port, {"--refuse"});
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = NewAssociation(port);
    Ko::Handle<EchoJob> job = NewJob(association.Get());
    EXPECT_EQ(job->Connect(), E_FAIL);
    EXPECT_EQ(RecordedCode(), Ko::Dicom::Services::ServiceErrorRejected);
    // The first object picks up the error last recorded on this thread. The second starts empty
    // and only receives the detail.
    Ko::Error error;
    Ko::Error detail(nullptr);
    ASSERT_EQ(error->GetDetail(detail.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(detail->GetCode(), 18);
}

// A peer that accepts the association and then never answers.
class SilentPeer {
public:
    SilentPeer()
    {
        // The listener member is already built when the thread starts in the constructor body, so
        // port() is valid as soon as the object exists.
        m_thread = std::thread([this] {
            try {
                dicom_test::RawSocket raw = m_listener.Accept();
                raw.ReceivePdu();
                Ko::Handle<Vu::Dicom::AssociationData> ac = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(2));
                ac->calledAeTitle = "SCP";
                ac->callingAeTitle = "KOTEST";
                ac->applicationContextName = "1.2.840.10008.3.1.1.1";
                // The answer is fixed and does not look at the request. It works because EchoJob
                // proposes a single context, whose id is 1, with this same transfer syntax.
                ac->ResetContext(1).transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kImplicit));
                ko::chunk_buffer buffer;
                ko::dicom::encode_associate(buffer, *ac.Get());
                raw.Send(dicom_test::Content(buffer));
                raw.ReceivePdu();  // the echo; then silence until our side closes
                // Blocks until the connection ends. The exception this raises is the expected way
                // out of the thread and sets m_closed.
                raw.Receive(1);
            } catch (...) {
                m_closed = true;
            }
        });
    }
    // Must join, since destroying a running std::thread terminates the program. The join returns
    // only after our side has closed the connection; in the test the peer is declared first and so
    // outlives job and association.
    ~SilentPeer() { m_thread.join(); }
    int port() const { return m_listener.port(); }
    bool closed() const { return m_closed; }

private:
    dicom_test::RawListener m_listener;
    std::atomic<bool> m_closed{false};
    std::thread m_thread;
};

TEST(ServiceJob, CancelAndAbortEndABlockedExchangeAtOnce)
{
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancel" : "abort");
        SilentPeer peer;
        Ko::Dicom::Association association = NewAssociation(peer.port());
        Ko::Handle<EchoJob> job = NewJob(association.Get());
        CountingWriter writer;
        job->SetWriter(&writer);
        // Run blocks on the silent peer, so it needs a thread of its own. With a deferred launch
        // it would not start before get, and the wait below would run out.
        auto run = std::async(std::launch::async, [&] { return job->Run(); });
        // Waits (bounded) until the job is in its exchange.
        for (int i = 0; i < 500 && job->GetState() != Ko::JobRunning; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(job->GetState(), Ko::JobRunning);
        // The job is marked running before it sends the echo. The pause gives it time to get as
        // far as waiting for the answer, which is the case to be tested.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(cancel ? job->Cancel() : job->Abort(), S_OK);
        EXPECT_LT(run.get(), 0);
        EXPECT_EQ(job->GetState(), cancel ? Ko::JobCancelled : Ko::JobAborted);
        // Cancel or Abort ends the job on this thread while Run leaves through its failure path on
        // the other, yet the writer is closed exactly once.
        EXPECT_EQ(writer.closed, 1);
        EXPECT_EQ(cancel ? writer.cancelled.load() : writer.aborted.load(), 1);
        EXPECT_EQ(association->IsEstablished(), 0);
        job->SetWriter(nullptr);
    }
}

TEST(ServiceJob, TheBaseAnswersForItsFields)
{
    // Nothing listens on this port and nothing needs to, since the association is created but
    // never requested.
    Ko::Dicom::Association association = NewAssociation(104);
    Ko::Handle<EchoJob> job = NewJob(association.Get());
    Ko::IPropertySet* options = nullptr;
    ASSERT_EQ(job->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(&options)), S_OK);
    ASSERT_NE(options, nullptr);
    options->Release();
    Ko::Dicom::IAssociation* back = nullptr;
    ASSERT_EQ(job->QueryInterface(Ko::Dicom::IAssociation::IID, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, association.Get());
    back->Release();
    // Starts as a non-null value so that the null found afterwards must have been written by the
    // call. S_OK with a null pointer means the base knows the field and it is empty.
    void* reader = reinterpret_cast<void*>(1);
    EXPECT_EQ(job->QueryInterface(Ko::Dicom::Services::IDataReader::IID, &reader), S_OK);
    EXPECT_EQ(reader, nullptr);
    void* server = reinterpret_cast<void*>(1);
    EXPECT_EQ(job->QueryInterface(ServiceBase::ServerInterfaceId, &server), S_OK);
    EXPECT_EQ(server, nullptr);
    Ko::IJob* self = nullptr;
    ASSERT_EQ(job->QueryInterface(Ko::IJob::IID, reinterpret_cast<void**>(&self)), S_OK);
    self->Release();
    // An interface that is not one of the base's fields gives E_INVALIDARG, not the usual
    // E_NOINTERFACE.
    EXPECT_EQ(job->QueryInterface(Ko::Net::ISocket::IID, &reader), E_INVALIDARG);
    // No association: Connect cannot ask for one.
    Ko::Handle<EchoJob> orphan = NewJob(nullptr);
    EXPECT_EQ(orphan->Connect(), E_NOINTERFACE);
}

}  // namespace service_base_tests
