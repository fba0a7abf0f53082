// The storage commitment service against a provider on DCMTK's network
// library (tests/peers/commitment_scp.cpp) on 127.0.0.1: both kinds of
// report reach the writer whole, in the conversation's order, on the same
// association and on one the provider opens to our listener (with and
// without role selection, with the provider releasing our association
// first); a report nobody hears or that is not ours ends the job at the
// report time-out; a failure status ends it without waiting; the listener
// refuses other classes and commands; and the job's state follows cancels
// and lost reports.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>

#include "kodicom/vr.h"
#include "service_messages.h"
#include "service_test_support.h"

#ifndef QM_COMMITMENT_SCP
#define QM_COMMITMENT_SCP ""
#endif

namespace commitment_service_tests {

using namespace service_test;
using Ko::Dicom::Services::IStorageCommit;

// CT image storage, the class named for all instances in these requests. No image is sent, so only
// the identifiers matter.
constexpr const char* kCt = "1.2.840.10008.5.1.4.1.1.2";

std::unique_ptr<qm::test::PeerProcess> StartProvider(int& port, std::vector<std::string> options = {})
{
    return dicom_test::StartListener(
        [&](int p) {
            // This peer takes its port first and the options after it, the other way round from
            // storescp in StartStorescp.
            std::vector<std::string> argv{QM_COMMITMENT_SCP, std::to_string(p)};
            argv.insert(argv.end(), options.begin(), options.end());
            return argv;
        },
        port);
}

// The action information of one request: a transaction and its instances.
Ko::Handle<Ko::Dicom::IDataset> CommitmentRequest(const std::string& transaction,
                                                  const std::vector<std::string>& instances)
{
    // The data set of an N-ACTION request: the transaction UID (0008,1195), then the referenced
    // SOP sequence (0008,1199) with one item per instance, each naming its class (0008,1150) and
    // instance (0008,1155). An empty list leaves a sequence without items.
    Ko::Handle<Vu::Dicom::Dataset> request = Vu::Dicom::Dataset::Create();
    assoc_test::PutText(*request.Get(), 0x00081195, ko::dicom::vr::UI, transaction);
    Ko::Handle<Vu::Dicom::Element> sequence = Vu::Dicom::Element::Create(0x00081199, ko::dicom::vr::SQ);
    for (const std::string& instance : instances) {
        Ko::Handle<Vu::Dicom::Dataset> item = Vu::Dicom::Dataset::Create();
        assoc_test::PutText(*item.Get(), 0x00081150, ko::dicom::vr::UI, kCt);
        assoc_test::PutText(*item.Get(), 0x00081155, ko::dicom::vr::UI, instance);
        sequence->Value().append_item(item);
    }
    request->Put(sequence);
    return Ko::Handle<Ko::Dicom::IDataset>(static_cast<Ko::Dicom::IDataset*>(request.Get()));
}

Ko::Handle<Ko::Dicom::Services::IDataReader> ReaderOf(const std::vector<Ko::Handle<Ko::Dicom::IDataset>>& datasets)
{
    // The service reads the datasets in the order given here, and the tests rely on it when they
    // expect the reports in turn. An empty list gives a reader that is at its end from the start.
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader;
    EXPECT_EQ(Ko_CreateDicomDataReader(nullptr, reader.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Ko::Dicom::Services::IDataWriter> fill = assoc_test::As<Ko::Dicom::Services::IDataWriter>(reader.Get());
    for (const auto& d : datasets)
        EXPECT_EQ(fill->Write(d.Get()), S_OK);
    return reader;
}

std::string TextIn(Ko::Dicom::IDataset* dataset, std::uint32_t tag)
{
    // Only the first value is returned. A dataset of another kind gives "?", while a missing,
    // empty or non-text element gives an empty string.
    Ko::Handle<Vu::Dicom::Dataset> ours;
    if (FAILED(Vu::Dicom::Dataset::From(dataset, ours)))
        return "?";
    const Vu::Dicom::Element* element = ours->FindElement(tag);
    if (!element || element->Value().type() != ko::dicom::value_type::text || element->Value().empty())
        return {};
    std::string text = element->Value().span<std::string>()[0];
    // DICOM pads values to an even length, UIDs with a zero byte. The 31 characters of
    // "1.2.826.0.1.3680043.10.1234.5.1" travel as 32, and without the trim the comparison with the
    // plain text would fail.
    while (!text.empty() && (text.back() == '\0' || text.back() == ' '))
        text.pop_back();
    return text;
}

// The instance UIDs of a sequence's items, with the failure reason when an
// item has one ("uid:reason").
std::vector<std::string> Instances(Ko::Dicom::IDataset* dataset, std::uint32_t tag)
{
    // A missing sequence and one without items both give an empty list, so an empty result does
    // not tell the two apart.
    std::vector<std::string> found;
    Ko::Handle<Vu::Dicom::Dataset> ours;
    if (FAILED(Vu::Dicom::Dataset::From(dataset, ours)))
        return found;
    const Vu::Dicom::Element* sequence = ours->FindElement(tag);
    if (!sequence || sequence->Value().type() != ko::dicom::value_type::items)
        return found;
    for (const ko::dicom::item_slot& item : sequence->Value().span<ko::dicom::item_slot>()) {
        std::string entry = TextIn(static_cast<Ko::Dicom::IDataset*>(item.Get()), 0x00081155);
        // Us returns a negative number when the item has no failure reason (0008,1197), so a
        // reason of 0 would still be shown as ":0". Items of the success sequence carry none and
        // stay bare UIDs.
        const int reason = assoc_test::Us(static_cast<Ko::Dicom::IDataset*>(item.Get()), 0x00081197);
        if (reason >= 0)
            entry += ":" + std::to_string(reason);
        found.push_back(entry);
    }
    return found;
}

void SetSeconds(IUnknown* service, const char* name, UINT seconds)
{
    // Services and server definitions both expose their options as a property set. Set them before
    // Run(). The ASSERT ends only this helper, and the caller goes on without the option.
    Ko::Handle<Ko::IPropertySet> options = assoc_test::As<Ko::IPropertySet>(service);
    ASSERT_TRUE(options.Get());
    Ko::Variant value;
    Ko_InitVariantFromUInt32(&value, seconds);
    Ko::PropertySet(options.Get()).SetValue(name, value);
}

// The writer holds the two reports of BothReports as they came: the first
// commits `good` (event type 1), the second fails `bad` (event type 2).
void ExpectBothReports(Ko::Dicom::Services::IDataWriter* reports, const std::string& good, const std::string& bad)
{
    // The in-memory writer has a reader face as well, through which the reports come back in the
    // order in which the service wrote them.
    Ko::Handle<Ko::Dicom::Services::IDataReader> written = assoc_test::As<Ko::Dicom::Services::IDataReader>(reports);
    Ko::Handle<Ko::Dicom::IDataset> first;
    ASSERT_EQ(written->Read(first.ReleaseAndGetAddressOf()), S_OK);
    // The event request as it came: command elements and event information.
    EXPECT_EQ(assoc_test::Us(first.Get(), 0x00000100), 0x0100);
    // Event type 1 says that all instances are committed, so the failed sequence (0008,1198) is
    // expected to be empty. Type 2 below says that there are failures, and both sequences are
    // filled.
    EXPECT_EQ(assoc_test::Us(first.Get(), 0x00001002), 1);
    EXPECT_EQ(TextIn(first.Get(), 0x00000002), "1.2.840.10008.1.20.1");
    EXPECT_EQ(TextIn(first.Get(), 0x00001000), "1.2.840.10008.1.20.1.1");
    EXPECT_EQ(TextIn(first.Get(), 0x00081195), "1.2.826.0.1.3680043.10.1234.5.1");
    EXPECT_EQ(Instances(first.Get(), 0x00081199), std::vector<std::string>{good});
    EXPECT_TRUE(Instances(first.Get(), 0x00081198).empty());
    Ko::Handle<Ko::Dicom::IDataset> second;
    ASSERT_EQ(written->Read(second.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(assoc_test::Us(second.Get(), 0x00001002), 2);
    EXPECT_EQ(TextIn(second.Get(), 0x00081195), "1.2.826.0.1.3680043.10.1234.5.2");
    EXPECT_EQ(Instances(second.Get(), 0x00081199), std::vector<std::string>{good});
    // The reason goes through std::to_string on both sides, so 0x0110 is compared as ":272".
    EXPECT_EQ(Instances(second.Get(), 0x00081198), std::vector<std::string>{bad + ":" + std::to_string(0x0110)});
    Ko::Handle<Ko::Dicom::IDataset> none;
    // 1 is the reader's end. The third read shows that exactly two reports were written and none
    // of them twice.
    EXPECT_EQ(written->Read(none.ReleaseAndGetAddressOf()), 1);
}

// Two requests: one that the provider commits, one with a failing instance.
Ko::Handle<Ko::Dicom::Services::IDataReader> BothReports(const std::string& good, const std::string& bad)
{
    // The first transaction holds only `good`, the second both. `bad` is a UID ending in .666, the
    // text that the tests pass to the provider with --fail, so the second request leads to a mixed
    // report.
    return ReaderOf({CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.1", {good}),
                     CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.2", {good, bad})});
}

// Shared ground of the tests that need the DCMTK peer. SetUp checks for it before each test; Over
// builds a service on a new association that has not connected yet.
class StorageCommitService : public ::testing::Test {
protected:
    void SetUp() override
    {
        QM_REQUIRE_PEER(*QM_COMMITMENT_SCP && qm::test::HavePeer(QM_COMMITMENT_SCP),
                        "the DCMTK storage commitment test provider");
    }

    Ko::Handle<Ko::Dicom::Services::IService> Over(int port)
    {
        // "COMMIT" is the called AE title. It counts beyond the request: the listener later
        // accepts reports only from a caller that uses this same title.
        Ko::Dicom::Association association = assoc_test::NewAssociation(port);
        SetTitles(association.Get(), "COMMIT");
        Ko::Handle<Ko::Dicom::Services::IService> service = NewService(association.Get(), IStorageCommit::IID);
        // SetSeconds queries the service, so an empty handle has to be kept away from it; the
        // tests then assert on the handle returned. The 20 seconds limit the wait for a DIMSE
        // answer, apart from the wait for a report.
        if (service.Get())
            SetSeconds(service.Get(), "DimseTimeout", 20);
        return service;
    }
};

TEST_F(StorageCommitService, BothKindsOfReportReachTheWriterWholeInTurn)
{
    int port = 0;
    auto provider = StartProvider(port, {"--fail", ".666"});
    ASSERT_TRUE(provider);
    Ko::Handle<Ko::Dicom::Services::IService> commit = Over(port);
    ASSERT_TRUE(commit.Get());
    const std::string good = "1.2.826.0.1.3680043.10.1234.99.1";
    const std::string bad = "1.2.826.0.1.3680043.10.1234.99.666";
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader = BothReports(good, bad);
    // The test keeps its own handle on the writer, because it reads the reports back from the same
    // object after the run.
    Ko::Handle<Ko::Dicom::Services::IDataWriter> reports;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, reports.ReleaseAndGetAddressOf()), S_OK);
    commit->SetReader(reader.Get());
    commit->SetWriter(reports.Get());
    EXPECT_EQ(commit->Run(), S_OK);
    EXPECT_EQ(commit->GetState(), Ko::JobCompleted);

    ExpectBothReports(reports.Get(), good, bad);

    // Each request, its response, the report and its answer, strictly in turn;
    // the answer names the report's message ID with status 0.
    ASSERT_TRUE(provider->Expect("release"));
    // Read only after the release line was seen, so that the log holds the whole conversation.
    const std::string log = provider->Output();
    // Message IDs are matched as \d+ because the peers choose them. The back references \1 and \2
    // require each answer to name the ID of the very report before it. The line breaks are spelled
    // out, so a message out of turn breaks the match.
    const std::regex turn("N-ACTION-RQ id \\d+ class 1\\.2\\.840\\.10008\\.1\\.20\\.1 instance 1\\.2\\.840\\.10008\\.1\\.20\\.1\\.1 "
                          "type 1 transaction 1\\.2\\.826\\.0\\.1\\.3680043\\.10\\.1234\\.5\\.1\\n"
                          "N-ACTION-RSP status 0\\nN-EVENT-REPORT-RQ id (\\d+) type 1\\nN-EVENT-REPORT-RSP to \\1 status 0\\n"
                          "N-ACTION-RQ id \\d+ .* transaction 1\\.2\\.826\\.0\\.1\\.3680043\\.10\\.1234\\.5\\.2\\n"
                          "N-ACTION-RSP status 0\\nN-EVENT-REPORT-RQ id (\\d+) type 2\\nN-EVENT-REPORT-RSP to \\2 status 0\\n"
                          "release");
    EXPECT_TRUE(std::regex_search(log, turn)) << log;
}

// With reporting off the report time-out ends the job, from the service's
// options or from the server definition.
TEST_F(StorageCommitService, AReportThatNeverComesEndsTheJobAtTheReportTimeout)
{
    // Both rounds expect the same result; they differ only in where the one-second limit is set:
    // on the property set of the service, or on the server definition from which the service is
    // made.
    for (const bool fromDefinition : {false, true}) {
        SCOPED_TRACE(fromDefinition ? "definition" : "options");
        int port = 0;
        auto provider = StartProvider(port, {"--no-report"});
        ASSERT_TRUE(provider);
        Ko::Handle<Ko::Dicom::Services::IService> commit;
        if (fromDefinition) {
            Ko::Handle<Ko::Dicom::Services::IServer> server = LocalServer(port, "Commit", {}, {}, "COMMIT");
            Ko::Handle<Ko::IPropertySet> definition = assoc_test::As<Ko::IPropertySet>(server.Get());
            ASSERT_TRUE(definition.Get());
            Ko::Variant seconds;
            Ko_InitVariantFromUInt32(&seconds, 1);
            // Set before NewService, so that the service finds the value in the definition when it
            // is created.
            Ko::PropertySet(definition.Get()).SetValue("ReportTimeout", seconds);
            commit = NewService(server.Get(), IStorageCommit::IID);
        } else {
            commit = Over(port);
            SetSeconds(commit.Get(), "ReportTimeout", 1);
        }
        ASSERT_TRUE(commit.Get());
        Ko::Handle<Ko::Dicom::Services::IDataReader> reader =
            ReaderOf({CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.3", {"1.2.826.0.1.3680043.10.1234.99.2"})});
        commit->SetReader(reader.Get());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(FAILED(commit->Run()));
        // Taken directly after Run(), so that the checks that follow do not count as waiting time.
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(commit->GetState(), Ko::JobFailed);
        Ko::Error error;
        ASSERT_TRUE(error.Get());
        KoString* message = nullptr;
        ASSERT_EQ(error->GetMessage(&message), S_OK);
        EXPECT_EQ(ko_net_test::TextOf(message), "result not received");
        // The limit was the report's second, not the DIMSE limit of 20.
        EXPECT_LT(waited, std::chrono::seconds(10));
        // Shows that the provider did accept the request. The failure therefore comes from the
        // missing report and not from a refused or lost N-ACTION.
        EXPECT_TRUE(provider->Expect("N-ACTION-RSP status 0"));
    }
}

// A cancel from another thread ends the wait for the report at once: the
// association is aborted and the job stays cancelled; so too while the job
// also listens, and after the provider released our association and only
// the listener is left to wait on.
TEST_F(StorageCommitService, ACancelEndsTheWaitForTheReport)
{
    // What the job waits on in each case: its own association, that association and a listener, or
    // the listener alone. The last needs both flags, as the release takes the first association
    // away.
    struct Case {
        const char* name;
        bool listening;
        bool releaseFirst;
    };
    for (const Case& c : {Case{"same association", false, false}, Case{"listening too", true, false},
                          Case{"listening only", true, true}}) {
        SCOPED_TRACE(c.name);
        // The port of our listener. It is not the port given to --report-to, so in the last case
        // the provider's call fails and nothing arrives that could end the wait.
        const int ours = qm::test::FreeLoopbackPort();
        std::vector<std::string> options{"--no-report"};
        if (c.releaseFirst)  // reports where nobody listens, after the release
            options = {"--release-first", "--report-to", std::to_string(qm::test::FreeLoopbackPort())};
        int port = 0;
        auto peer = StartProvider(port, options);
        ASSERT_TRUE(peer);
        Ko::Handle<Ko::Dicom::Services::IService> commit = Over(port);
        ASSERT_TRUE(commit.Get());
        // Far above the 10 and 15 second limits checked below, so a run that ends within them was
        // ended by the cancel and not by the report time-out.
        SetSeconds(commit.Get(), "ReportTimeout", 60);
        Ko::Handle<assoc_test::Provider> provider = Adopted(new assoc_test::Provider(ours));
        if (c.listening)
            assoc_test::As<IStorageCommit>(commit.Get())->SetServiceProvider(provider.Get());
        Ko::Handle<Ko::Dicom::Services::IDataReader> reader =
            ReaderOf({CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.8", {"1.2.826.0.1.3680043.10.1234.99.8"})});
        commit->SetReader(reader.Get());
        const auto started = std::chrono::steady_clock::now();
        // Run() blocks until the job ends, so it needs a thread of its own. The future waits in
        // its destructor and is declared after `commit`: a failing ASSERT leaves the test only
        // once Run() has returned, while the service still exists.
        std::future<HRESULT> run = std::async(std::launch::async, [&] { return commit->Run(); });
        // The cancel must hit the wait for the report and not the connecting or sending. These
        // lines of the peer show that the request was answered and, in the last case, that the
        // report attempt is over too.
        ASSERT_TRUE(peer->Expect(c.releaseFirst ? "report association failed" : "N-ACTION-RSP status 0"));
        if (c.releaseFirst) {
            EXPECT_TRUE(peer->Expect("released first ok"));
        }
        EXPECT_EQ(commit->Cancel(), S_OK);
        ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // Run() has to report a failure while the state says cancelled, not failed: callers tell
        // the two apart by the state.
        EXPECT_TRUE(FAILED(run.get()));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
        EXPECT_EQ(commit->GetState(), Ko::JobCancelled);
    }
}

// Two requests go in and the first is refused. The run must stop there: no wait for a report and
// no second N-ACTION.
TEST_F(StorageCommitService, AFailureStatusEndsTheJobWithoutAwaitingAReport)
{
    int port = 0;
    // The option is written in hexadecimal, so the peer answers 0x0110, the general processing
    // failure, which must come back unchanged as the detail code.
    auto provider = StartProvider(port, {"--action-status", "0110"});
    ASSERT_TRUE(provider);
    Ko::Handle<Ko::Dicom::Services::IService> commit = Over(port);
    ASSERT_TRUE(commit.Get());
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader =
        ReaderOf({CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.4", {"1.2.826.0.1.3680043.10.1234.99.3"}),
                  CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.5", {"1.2.826.0.1.3680043.10.1234.99.4"})});
    commit->SetReader(reader.Get());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(commit->Run(), E_FAIL);
    // Below the 20 seconds of the DIMSE limit set in Over, so the job cannot have ended by waiting
    // for a message.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    const Recorded recorded = RecordedError();
    EXPECT_EQ(recorded.category, Ko::ErrorCategoryAssociation);
    // The code says that the service met a failure status, and the detail code carries the DICOM
    // status itself.
    EXPECT_EQ(recorded.code, Ko::Dicom::Services::ServiceErrorStatus);
    EXPECT_EQ(recorded.detailCode, 0x0110);
    EXPECT_EQ(commit->GetState(), Ko::JobFailed);
    // Either way of closing the association will do. What matters is that the conversation is
    // over, so that the absence of text in the log below means something.
    ASSERT_TRUE(provider->Expect("ended|release"));
    const std::string log = provider->Output();
    EXPECT_EQ(log.find("N-EVENT-REPORT"), std::string::npos) << log;
    // The second transaction must not appear at all: it was still in the reader when the job
    // ended.
    EXPECT_EQ(log.find("transaction 1.2.826.0.1.3680043.10.1234.5.5"), std::string::npos) << log;
}

// No dataset: the association comes and goes without a message, and a
// context the caller proposed keeps its single transfer syntax.
TEST_F(StorageCommitService, AnEmptyReaderOnlyAssociatesAndTheCallersContextStays)
{
    int port = 0;
    auto provider = StartProvider(port);
    ASSERT_TRUE(provider);
    Ko::Dicom::Association association = assoc_test::NewAssociation(port);
    SetTitles(association.Get(), "COMMIT");
    {
        // The extra block drops these handles before the service is created. The request is
        // fetched again after the run, so the check sees what the association holds by then.
        Ko::Dicom::AssociationData request = assoc_test::RequestOf(association.Get());
        Ko::Dicom::PresentationContext context;
        ASSERT_EQ(request->AddPresentationContext(Ko::String("1.2.840.10008.1.20.1").Get(),
                                                  context.ReleaseAndGetAddressOf()),
                  S_OK);
        // Implicit VR alone. The service must neither add a second context for the class nor add a
        // syntax to this one, so both counts are expected to be 1 afterwards.
        ASSERT_EQ(context->AddTransferSyntax(Ko::String("1.2.840.10008.1.2").Get()), S_OK);
    }
    Ko::Handle<Ko::Dicom::Services::IService> commit = NewService(association.Get(), IStorageCommit::IID);
    Ko::Handle<Ko::Dicom::Services::IDataReader> empty = ReaderOf({});
    commit->SetReader(empty.Get());
    EXPECT_EQ(commit->Run(), S_OK);
    EXPECT_EQ(commit->GetState(), Ko::JobCompleted);
    Ko::Dicom::AssociationData request = assoc_test::RequestOf(association.Get());
    ASSERT_EQ(request->GetPresentationContextCount(), 1u);
    Ko::Dicom::PresentationContext kept;
    ASSERT_EQ(request->GetPresentationContext(0, kept.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(kept->GetTransferSyntaxCount(), 1u);
    ASSERT_TRUE(provider->Expect("release"));
    // The association was opened and released, yet no request was sent, since the reader had
    // nothing to give.
    EXPECT_EQ(provider->Output().find("N-ACTION"), std::string::npos);
    // No events, no job or service face of its own.
    Ko::Handle<Ko::IEventSource> source = assoc_test::As<Ko::IEventSource>(commit.Get());
    // The event source interface can be queried, but subscribing is declined with E_NOTIMPL.
    EXPECT_EQ(source->Advise(commit.Get()), E_NOTIMPL);
    void* face = nullptr;
    // The object is used through IService pointers, yet asking it for that interface by ID is
    // refused with E_INVALIDARG. The specific face, IStorageCommit, is the one to ask for.
    EXPECT_EQ(commit->QueryInterface(Ko::Dicom::Services::IService::IID, &face), E_INVALIDARG);
    EXPECT_TRUE(assoc_test::As<IStorageCommit>(commit.Get()).Get());
}

// A writer that cannot keep a report: the report is lost, so the job failed.
class RefusingWriter final : public Ko::Object<RefusingWriter, Ko::Dicom::Services::IDataWriter> {
public:
    HRESULT Write(Ko::Dicom::IDataset*) override
    {
        ++writes;
        // Records the error and returns its code. Run() is expected to pass this same code on, not
        // to replace it with one of its own.
        return Ko_SetError(E_ACCESSDENIED, nullptr);
    }
    HRESULT Close() override
    {
        ++closes;
        return S_OK;
    }
    // The counters are public so that the test can see how often the service wrote and that it
    // closed the writer despite the refusal.
    int writes = 0;
    int closes = 0;
};

// Covers how a run ends or never starts: a report that could not be stored, a cancel before the
// run, and a run without a reader. Each must leave its own state behind.
TEST_F(StorageCommitService, ALostReportOrACancelBeforeTheRunShowInTheState)
{
    int port = 0;
    auto provider = StartProvider(port);
    ASSERT_TRUE(provider);
    Ko::Handle<Ko::Dicom::Services::IService> commit = Over(port);
    Ko::Handle<RefusingWriter> writer = Adopted(new RefusingWriter());
    Ko::Handle<Ko::Dicom::Services::IDataReader> reader =
        ReaderOf({CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.6", {"1.2.826.0.1.3680043.10.1234.99.5"}),
                  CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.7", {"1.2.826.0.1.3680043.10.1234.99.6"})});
    commit->SetReader(reader.Get());
    commit->SetWriter(writer.Get());
    EXPECT_EQ(commit->Run(), E_ACCESSDENIED);
    EXPECT_EQ(commit->GetState(), Ko::JobFailed);
    // One write although two requests were queued: the job stops at the first report it cannot
    // keep. It still closes the writer, exactly once.
    EXPECT_EQ(writer->writes, 1);
    EXPECT_EQ(writer->closes, 1);

    // Cancelled before it ran: it does not run, and the state stays.
    Ko::Handle<Ko::Dicom::Services::IService> cancelled = Over(qm::test::FreeLoopbackPort());
    // Nobody listens on this port. Had the cancelled job tried to run, it would have met a
    // connection error and not the invalid state checked below. The service keeps the reader, as
    // the temporary handle ends with this line.
    cancelled->SetReader(ReaderOf({}).Get());
    EXPECT_EQ(cancelled->Cancel(), S_OK);
    EXPECT_TRUE(FAILED(cancelled->Run()));
    EXPECT_EQ(RecordedError().code, Ko::Dicom::Services::ServiceErrorInvalidState);
    EXPECT_EQ(cancelled->GetState(), Ko::JobCancelled);
    Ko::Handle<Ko::Dicom::Services::IService> readerless = Over(qm::test::FreeLoopbackPort());
    // The missing reader is noticed before the job starts, so the state stays at not started and
    // does not turn to failed.
    EXPECT_EQ(readerless->Run(), E_INVALIDARG);
    EXPECT_EQ(readerless->GetState(), Ko::JobNotStarted);
}

// The provider reports on an association it opens to our listener, calling
// our AE title from the one we called; both reports reach the writer whole,
// with and without role selection, and when the provider first asks to
// release our association (answered, and the next request associates again).
TEST_F(StorageCommitService, ReportsOnANewAssociationReachTheWriterWhole)
{
    // `options` go to the peer on top of the common ones. `role` is the word it prints for the
    // negotiated role, and `releaseFirst` changes both what is waited for and the expected log.
    struct Case {
        const char* name;
        std::vector<std::string> options;
        const char* role;
        bool releaseFirst;
    };
    const Case cases[] = {
        {"default roles", {}, "default", false},
        {"role selection", {"--roles"}, "scp", false},
        {"released first", {"--release-first"}, "default", true},
        {"role selection, released first", {"--roles", "--release-first"}, "scp", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ours = qm::test::FreeLoopbackPort();
        // --report-to makes the provider open an association to our listener for each report.
        // --fail gives the mixed second report, as in the test on the same association.
        std::vector<std::string> options{"--fail", ".666", "--report-to", std::to_string(ours)};
        options.insert(options.end(), c.options.begin(), c.options.end());
        int port = 0;
        auto peer = StartProvider(port, options);
        ASSERT_TRUE(peer);
        Ko::Handle<Ko::Dicom::Services::IService> commit = Over(port);
        ASSERT_TRUE(commit.Get());
        SetSeconds(commit.Get(), "ReportTimeout", 20);
        Ko::Handle<assoc_test::Provider> provider = Adopted(new assoc_test::Provider(ours));
        // The job learns from this object where to listen and lets it accept the incoming
        // association. It must be set before Run().
        ASSERT_EQ(assoc_test::As<IStorageCommit>(commit.Get())->SetServiceProvider(provider.Get()), S_OK);
        const std::string good = "1.2.826.0.1.3680043.10.1234.99.1";
        const std::string bad = "1.2.826.0.1.3680043.10.1234.99.666";
        Ko::Handle<Ko::Dicom::Services::IDataWriter> reports;
        ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, reports.ReleaseAndGetAddressOf()), S_OK);
        // The handle from BothReports goes away at the end of the line, so from here on the
        // service's own reference keeps the reader alive.
        commit->SetReader(BothReports(good, bad).Get());
        commit->SetWriter(reports.Get());
        EXPECT_EQ(commit->Run(), S_OK);
        EXPECT_EQ(commit->GetState(), Ko::JobCompleted);
        ExpectBothReports(reports.Get(), good, bad);
        // One incoming association per report, not one for both.
        EXPECT_EQ(provider->accepted.load(), 2);

        // When the provider releases first, our association is already gone at the end and the log
        // has no closing release line of ours.
        const std::string end = c.releaseFirst ? "" : "release\n";
        // Output may lag behind Run(), so this waits for the last expected line. [^] matches line
        // breaks as well, which lets {2} span the log up to the second "report released ok". The
        // plain case looks for "release" as a line of its own.
        ASSERT_TRUE(peer->Expect(c.releaseFirst ? "(?:report released ok\n[^]*){2}" : "\nrelease\n"));
        const std::string log = peer->Output();
        const std::string first = c.releaseFirst ? "released first ok\n" : "";
        // Put together from the case's parts. With release first, each response is followed by
        // "released first ok" and the second request by a new "associated" line; otherwise both
        // requests share one association. \1 and \2 again tie each answer to its report.
        const std::string turn = "associated\nN-ACTION-RQ id \\d+ .* transaction 1\\.2\\.826\\.0\\.1\\.3680043\\.10\\.1234\\.5\\.1\n"
                                 "N-ACTION-RSP status 0\n" + first +
                                 "report association accepted role " + c.role + "\nreport N-EVENT-REPORT-RQ id (\\d+) type 1\n"
                                 "report N-EVENT-REPORT-RSP to \\1 status 0\nreport released ok\n" +
                                 (c.releaseFirst ? "associated\n" : "") +
                                 "N-ACTION-RQ id \\d+ .* transaction 1\\.2\\.826\\.0\\.1\\.3680043\\.10\\.1234\\.5\\.2\n"
                                 "N-ACTION-RSP status 0\n" + first +
                                 "report association accepted role " + c.role + "\nreport N-EVENT-REPORT-RQ id (\\d+) type 2\n"
                                 "report N-EVENT-REPORT-RSP to \\2 status 0\nreport released ok\n" + end;
        EXPECT_TRUE(std::regex_search(log, std::regex(turn))) << log;
    }
}

// A report on a new association that the job does not hear, or that is not
// its own, leaves it waiting until the report time-out: no listener where
// the provider calls, a wrong transaction (answered as a processing failure),
// a calling AE title other than the one we called (the association is
// rejected, calling AE title not recognised).
TEST_F(StorageCommitService, AReportOnANewAssociationThatIsNotOursEndsAtTheReportTimeout)
{
    // `peerSays` is a pattern for the line that proves how the provider's attempt to report ended.
    struct Case {
        const char* name;
        bool listening;
        std::vector<std::string> options;
        const char* peerSays;
    };
    // Status 272 is 0x0110, processing failure, and rejection reason 3 is the calling AE title
    // that is not recognised. The peer prints both in decimal.
    const Case cases[] = {
        {"nobody listens", false, {}, "report association failed"},
        {"wrong transaction", true, {"--report-transaction", "1.2.826.0.1.3680043.10.1234.5.99"},
         "report N-EVENT-REPORT-RSP to \\d+ status 272"},
        {"wrong calling AE title", true, {"--report-calling", "INTRUDER"}, "report association rejected reason 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int ours = qm::test::FreeLoopbackPort();
        std::vector<std::string> options{"--report-to", std::to_string(ours)};
        options.insert(options.end(), c.options.begin(), c.options.end());
        int port = 0;
        auto peer = StartProvider(port, options);
        ASSERT_TRUE(peer);
        Ko::Handle<Ko::Dicom::Services::IService> commit = Over(port);
        ASSERT_TRUE(commit.Get());
        // Short enough to wait out in each case, yet long enough for the provider to make its
        // attempt while the job still waits.
        SetSeconds(commit.Get(), "ReportTimeout", 2);
        Ko::Handle<assoc_test::Provider> provider = Adopted(new assoc_test::Provider(ours));
        // In the first case no provider is set, so the job opens no listener; `ours` stays unused
        // and the call to it fails.
        if (c.listening)
            assoc_test::As<IStorageCommit>(commit.Get())->SetServiceProvider(provider.Get());
        Ko::Handle<Ko::Dicom::Services::IDataWriter> reports;
        ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, reports.ReleaseAndGetAddressOf()), S_OK);
        commit->SetReader(
            ReaderOf({CommitmentRequest("1.2.826.0.1.3680043.10.1234.5.9", {"1.2.826.0.1.3680043.10.1234.99.9"})}).Get());
        commit->SetWriter(reports.Get());
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(FAILED(commit->Run()));
        const auto waited = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(commit->GetState(), Ko::JobFailed);
        Ko::Error error;
        ASSERT_TRUE(error.Get());
        KoString* message = nullptr;
        ASSERT_EQ(error->GetMessage(&message), S_OK);
        EXPECT_EQ(ko_net_test::TextOf(message), "result not received");
        // The lower limit shows that the job went on waiting after the unwanted report and did not
        // fail on it. It leaves 100 ms for differences in timing below the two seconds.
        EXPECT_GE(waited, std::chrono::milliseconds(1900));
        EXPECT_LT(waited, std::chrono::seconds(10));
        // Without this line the test would also pass if the provider had never tried to report.
        EXPECT_TRUE(peer->Expect(c.peerSays)) << peer->Output();
        Ko::Handle<Ko::Dicom::IDataset> none;
        // 1 is the end of the reader: a report that is not ours is not written either.
        EXPECT_EQ(assoc_test::As<Ko::Dicom::Services::IDataReader>(reports.Get())->Read(none.ReleaseAndGetAddressOf()), 1);
        // Only the wrong transaction gets as far as the provider, as it shows in the report
        // itself. The wrong calling title is rejected before AcceptAssociation is called.
        EXPECT_EQ(provider->accepted.load(), c.name == std::string("wrong transaction") ? 1 : 0);
    }
}

// An N-EVENT-REPORT request from a reporting peer of our own making.
Ko::Handle<Vu::Dicom::Dataset> EventReport(const std::string& transaction)
{
    // Command elements and event information share one dataset, as in the reports the service
    // writes. No message ID is put in; as with EchoRequest, the association numbers the message.
    Ko::Handle<Vu::Dicom::Dataset> report = Vu::Dicom::Dataset::Create();
    assoc_test::PutText(*report.Get(), 0x00000002, ko::dicom::vr::UI, "1.2.840.10008.1.20.1");
    assoc_test::PutUs(*report.Get(), 0x00000100, 0x0100);
    // Any command data set type other than 0x0101 announces a data set, here the one holding the
    // transaction UID.
    assoc_test::PutUs(*report.Get(), 0x00000800, 0x0000);
    assoc_test::PutText(*report.Get(), 0x00001000, ko::dicom::vr::UI, "1.2.840.10008.1.20.1.1");
    assoc_test::PutUs(*report.Get(), 0x00001002, 1);
    assoc_test::PutText(*report.Get(), 0x00081195, ko::dicom::vr::UI, transaction);
    return report;
}

// The status our listener answers a message with.
int Answered(Ko::Dicom::IAssociation* association, Vu::Dicom::Dataset& message)
{
    // The codes -3 and -4 lie below the -1 and -2 of Us, so a failed comparison tells whether
    // sending, receiving or the answer's status was at fault.
    if (association->Send(static_cast<Ko::Dicom::IDataset*>(&message)) != S_OK)
        return -3;
    Ko::Handle<Ko::Dicom::IDataset> answer;
    // Only S_OK brings a message. Other results are reported with their code in hexadecimal and
    // the recorded text, because the number returned would not say why.
    if (const HRESULT got = association->Receive(answer.ReleaseAndGetAddressOf()); got != S_OK) {
        Ko::Error error;
        KoString* text = nullptr;
        if (error.Get())
            error->GetMessage(&text);
        ADD_FAILURE() << "no answer: " << std::hex << got << " " << (text ? ko_net_test::TextOf(text) : "");
        return -4;
    }
    return assoc_test::Us(answer.Get(), 0x00000900);
}

// What the listener admits, seen from a reporting peer of our own library
// while the job waits: another called AE title is rejected (reason 7); of
// the proposed contexts only the push model is accepted, with the reporting
// role asked for; a command other than the report, and a report of another
// transaction, are answered with failures and not taken; the right report
// is answered with success and ends the wait, and the peer's release is
// answered.
TEST_F(StorageCommitService, TheListenerTakesOnlyTheAwaitedReport)
{
    int port = 0;
    auto peer = StartProvider(port, {"--no-report"});
    ASSERT_TRUE(peer);
    Ko::Handle<Ko::Dicom::Services::IService> commit = Over(port);
    ASSERT_TRUE(commit.Get());
    SetSeconds(commit.Get(), "ReportTimeout", 30);
    const int ours = qm::test::FreeLoopbackPort();
    Ko::Handle<assoc_test::Provider> provider = Adopted(new assoc_test::Provider(ours));
    assoc_test::As<IStorageCommit>(commit.Get())->SetServiceProvider(provider.Get());
    const std::string transaction = "1.2.826.0.1.3680043.10.1234.5.11";
    Ko::Handle<Ko::Dicom::Services::IDataWriter> reports;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, reports.ReleaseAndGetAddressOf()), S_OK);
    commit->SetReader(ReaderOf({CommitmentRequest(transaction, {"1.2.826.0.1.3680043.10.1234.99.11"})}).Get());
    commit->SetWriter(reports.Get());
    // The job has to be waiting while this thread plays the reporting peer, so it runs on a thread
    // of its own. --no-report keeps the DCMTK provider from ending the wait itself.
    std::future<HRESULT> run = std::async(std::launch::async, [&] { return commit->Run(); });
    // Once the request is answered the transaction is known to both sides, and the job awaits its
    // report.
    ASSERT_TRUE(peer->Expect("N-ACTION-RSP status 0"));

    // Builds an association to our listener with "COMMIT" as calling title, the one the job itself
    // called, so that only `called` decides whether it is admitted. Verification is proposed
    // beside the push model to see it refused.
    auto reporter = [&](const char* called) {
        Ko::Dicom::Association association = assoc_test::NewAssociation(ours);
        SetTitles(association.Get(), called, "COMMIT");
        Ko::Dicom::AssociationData request = assoc_test::RequestOf(association.Get());
        for (const char* abstract : {"1.2.840.10008.1.1", "1.2.840.10008.1.20.1"}) {
            Ko::Dicom::PresentationContext context;
            EXPECT_EQ(request->AddPresentationContext(Ko::String(abstract).Get(), context.ReleaseAndGetAddressOf()), S_OK);
            EXPECT_EQ(context->AddTransferSyntax(Ko::String("1.2.840.10008.1.2").Get()), S_OK);
            // Both roles are proposed, so an answer of 0 and 1 can only come from a choice made by
            // the listener.
            EXPECT_EQ(context->SetRoles(1, 1), S_OK);
        }
        return association;
    };
    Ko::Dicom::Association stranger = reporter("SOMEONE");
    // A rejection is not a failure code: Request() returns 1, and the details are then found in
    // the response.
    EXPECT_EQ(stranger->Request(), 1);
    BYTE result = 0, source = 0, reason = 0;
    EXPECT_EQ(assoc_test::ResponseOf(stranger.Get())->GetRejection(&result, &source, &reason), S_OK);
    // Reason 7 is the called AE title that is not recognised. The job listens under "KOTEST", the
    // title it calls from.
    EXPECT_EQ(reason, 7);

    Ko::Dicom::Association association = reporter("KOTEST");
    ASSERT_EQ(association->Request(), S_OK);
    Ko::Dicom::AssociationData response = assoc_test::ResponseOf(association.Get());
    ASSERT_EQ(response->GetPresentationContextCount(), 2u);
    Ko::Dicom::PresentationContext echo, commitment;
    ASSERT_EQ(response->GetPresentationContext(0, echo.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(response->GetPresentationContext(1, commitment.ReleaseAndGetAddressOf()), S_OK);
    // 3 means that the abstract syntax is not supported. The test's provider would accept any
    // context left at 0, so the listener must have refused this one before it asked the provider.
    EXPECT_EQ(echo->GetResult(), 3);
    EXPECT_EQ(commitment->GetResult(), 0);
    // Started at 9, a value that no role has, so that the 0 expected below must have been written
    // by GetRoles.
    BYTE scu = 9, scp = 9;
    EXPECT_EQ(commitment->GetRoles(&scu, &scp), S_OK);
    // The peer that opens this association is the provider of the service, so it keeps only the
    // SCP role. Reports run from SCP to SCU.
    EXPECT_EQ(scu, 0);
    EXPECT_EQ(scp, 1);

    // A well-formed N-ACTION for the awaited transaction, so that the command alone is the reason
    // for refusing it.
    Ko::Handle<Vu::Dicom::Dataset> information = Vu::Dicom::Dataset::Create();
    assoc_test::PutText(*information.Get(), 0x00081195, ko::dicom::vr::UI, transaction);
    Vu::Dicom::Services::MessagePtr action =
        Vu::Dicom::Services::BuildNActionRequest("1.2.840.10008.1.20.1", "1.2.840.10008.1.20.1.1", information.Get());
    // 0x0211 is the status for an unrecognised operation. The association stays open after it, as
    // the next messages use the same one.
    EXPECT_EQ(Answered(association.Get(), *action.Get()), 0x0211);
    // Differs from the awaited report only in its transaction UID and is answered with 0x0110,
    // processing failure.
    EXPECT_EQ(Answered(association.Get(), *EventReport("1.2.826.0.1.3680043.10.1234.5.12").Get()), 0x0110);
    // A time-out is the wanted result here: after both refused messages the job must still be
    // waiting.
    EXPECT_EQ(run.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    EXPECT_EQ(Answered(association.Get(), *EventReport(transaction).Get()), 0x0000);
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
    // Two seconds are far below the 30 of the report time-out, so the end has to come from the
    // accepted report.
    ASSERT_EQ(run.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(run.get(), S_OK);
    EXPECT_EQ(commit->GetState(), Ko::JobCompleted);
    Ko::Handle<Ko::Dicom::IDataset> kept;
    ASSERT_EQ(assoc_test::As<Ko::Dicom::Services::IDataReader>(reports.Get())->Read(kept.ReleaseAndGetAddressOf()), S_OK);
    // The first report read is the right one, so the refused messages before it were not written.
    EXPECT_EQ(TextIn(kept.Get(), 0x00081195), transaction);
    EXPECT_EQ(assoc_test::Us(kept.Get(), 0x00001002), 1);
    // The job also closes the association on which it sent the request, with a proper release and
    // not an abort.
    EXPECT_TRUE(peer->Expect("\nrelease\n"));
}

}  // namespace commitment_service_tests
