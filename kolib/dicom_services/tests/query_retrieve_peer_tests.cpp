// Query and retrieve against peers that misbehave - a python3 peer answering
// with another command, without a status, or with one pending response and
// then silence cut by the DIMSE time-out - and over TLS through socat in
// front of dcmqrscp, with the test CA trusted.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "../../net/tests/test_pki.h"
#include "dicom_query_retrieve_peer.h"
#include "query_retrieve_peers.h"

namespace query_retrieve_peer_tests {

namespace fs = std::filesystem;
using namespace qr_test;
namespace vr = ko::dicom::vr;
using namespace Ko::Dicom::Services::QueryRetrieveModel;

using assoc_test::Provider;

// One service under test: `iid` selects the query or the retrieve interface and `models` is handed
// to its SetModels. `needsProvider` matters only to the tests that hand a provider to some kinds
// and null to others; the socat test passes one to every kind.
struct Kind {
    const char* name;
    GUID iid;
    std::uint64_t models;
    bool needsProvider;
};

// The order is part of the contract, since tests pick entries by index: 0 is the query, 1 the
// C-GET, 2 the C-MOVE. C-GET and C-MOVE share one interface id, so the model alone tells them
// apart.
const Kind kKinds[] = {
    {"query", Ko::Dicom::Services::IQuery::IID, StudyRootFind, false},
    {"C-GET", Ko::Dicom::Services::IRetrieve::IID, StudyRootGet, false},
    {"C-MOVE", Ko::Dicom::Services::IRetrieve::IID, StudyRootMove, true},
};

// The service of the kind over `over`, with one study identifier.
Ko::Handle<Ko::Dicom::Services::IService> Prepare(IUnknown* over, const Kind& kind, Provider* provider)
{
    Ko::Handle<Ko::Dicom::Services::IService> service = NewService(over, kind.iid);
    // Both interfaces have a SetModels of their own, so the kind decides which one is asked for.
    // The provider is used on the retrieve side only; a query ignores whatever was passed.
    if (Ko::SameId(kind.iid, Ko::Dicom::Services::IQuery::IID)) {
        assoc_test::As<Ko::Dicom::Services::IQuery>(service.Get())->SetModels(kind.models);
    } else {
        auto retrieve = assoc_test::As<Ko::Dicom::Services::IRetrieve>(service.Get());
        retrieve->SetModels(kind.models);
        // Null for a C-GET over an association: its instances come back on that same association,
        // while a C-MOVE has them sent to a separate listener.
        retrieve->SetServiceProvider(provider);
    }
    // Study-level identifier naming study 1, the study that MakeImage(..., 1, 1, n) writes, so the
    // same identifier finds data in the archive tests. A test that needs other identifiers calls
    // SetReader again before Run.
    service->SetReader(
        ReaderOf({Identifier({{0x00080052, vr::CS, "STUDY"}, {0x0020000D, vr::UI, StudyUid(1)}})}).Get());
    return service;
}

TEST(QueryRetrieveMalformedPeer, EveryBrokenAnswerFailsTheJob)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    const char* modes[] = {"wrong-command", "no-status", "endless-pending"};
    for (const char* mode : modes) {
        // One peer process per mode serves all three kinds in turn. It picks its own port and
        // prints it, so nothing can connect before Expect has seen the PORT line.
        qm::test::PeerProcess peer({"python3", QM_SERVICES_TEST_DIR "/malformed_qr_peer.py", mode});
        const std::optional<std::string> port = peer.Expect("PORT (\\d+)");
        ASSERT_TRUE(port) << peer.Output();
        for (const Kind& kind : kKinds) {
            SCOPED_TRACE(std::string(mode) + " to " + kind.name);
            Ko::Handle<Provider> provider = Adopted(new Provider(qm::test::FreeLoopbackPort()));
            // Each kind gets a new association, so the state a broken answer leaves behind cannot
            // affect the next job.
            Ko::Dicom::Association association = AssociationTo(std::stoi(*port), "PEER", "KOMOVE");
            Ko::Handle<Ko::Dicom::Services::IService> service =
                Prepare(association.Get(), kind, kind.needsProvider ? provider.Get() : nullptr);
            // The time-out in seconds, as a definition or the options give it.
            Ko::PropertySet options(assoc_test::As<Ko::IPropertySet>(service.Get()).Get());
            // Two seconds keep the endless-pending mode short: there the peer falls silent after
            // one pending response and the time-out is what ends the wait. It has to be set before
            // Run.
            Ko::Variant seconds;
            Ko_InitVariantFromUInt32(&seconds, 2);
            options.SetValue("DimseTimeout", seconds);
            Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
            ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
            service->SetWriter(writer.Get());
            const auto started = std::chrono::steady_clock::now();
            EXPECT_TRUE(FAILED(service->Run()));
            EXPECT_EQ(service->GetState(), Ko::JobFailed);
            // The bound lies far above the 2 second time-out to allow for a slow machine, yet
            // still shows that the job did not sit waiting on the silent peer.
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
            // A response without data is never written as a match or an instance.
            EXPECT_TRUE(Written(writer.Get()).empty());
        }
    }
}

// Counts both services' events.
class Counts final : public Ko::Object<Counts, Ko::Dicom::Services::IQueryEvents, Ko::Dicom::Services::IRetrieveEvents> {
public:
    // Counts the final success response as well as the matches, which is why tests with no data at
    // all still expect good to be 1.
    void OnMatch(Ko::Dicom::Services::IQuery*, Ko::Dicom::IDataset*) override { ++good; }
    void OnQueryError(Ko::Dicom::Services::IQuery*, Ko::Dicom::IDataset* response, Ko::IError*) override
    {
        ++failed;
        // Reads Status (0000,0900) from the response, keeping only the latest one. As an int,
        // lastStatus can hold 0xC001 unchanged, and its initial -1 can't be mistaken for a 16-bit
        // status.
        lastStatus = assoc_test::Us(response, 0x00000900);
    }
    void OnRetrieved(Ko::Dicom::Services::IRetrieve*, Ko::Dicom::IDataset*) override { ++good; }
    void OnRetrieveError(Ko::Dicom::Services::IRetrieve*, Ko::Dicom::IDataset* message, Ko::IError*) override
    {
        ++failed;
        lastStatus = assoc_test::Us(message, 0x00000900);
    }
    // Plain integers without a lock: the tests read them only after Run has returned.
    int good = 0;
    int failed = 0;
    int lastStatus = -1;
};

// A failure status fails its own identifier; the next one is still asked
// and the job completes.
TEST(QueryRetrieveMalformedPeer, AFailureStatusEndsOnlyItsIdentifier)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::PeerProcess peer({"python3", QM_SERVICES_TEST_DIR "/malformed_qr_peer.py", "refuse-first"});
    const std::optional<std::string> port = peer.Expect("PORT (\\d+)");
    ASSERT_TRUE(port) << peer.Output();
    // Only the two kinds that work without a provider are run here, so Prepare gets null.
    for (const Kind& kind : {kKinds[0], kKinds[1]}) {
        SCOPED_TRACE(kind.name);
        Ko::Dicom::Association association = AssociationTo(std::stoi(*port), "PEER", "KOMOVE");
        Ko::Handle<Ko::Dicom::Services::IService> service = Prepare(association.Get(), kind, nullptr);
        const auto study = Identifier({{0x00080052, vr::CS, "STUDY"}, {0x0020000D, vr::UI, StudyUid(1)}});
        // Replaces the single identifier from Prepare with the same one twice. As both requests
        // ask for the same thing, the differing outcomes can come only from the peer refusing the
        // first.
        service->SetReader(ReaderOf({study, study}).Get());
        Ko::Handle<Counts> counts = Adopted(new Counts());
        // Counts inherits two event interfaces, each with its own IUnknown base, so a direct cast
        // to IUnknown would be ambiguous. The inner cast names the base that fits the service and
        // the outer one gives both arms of the conditional the same type.
        ASSERT_EQ(assoc_test::As<Ko::IEventSource>(service.Get())
                      ->Advise(Ko::SameId(kind.iid, Ko::Dicom::Services::IQuery::IID)
                                   ? static_cast<IUnknown*>(static_cast<Ko::Dicom::Services::IQueryEvents*>(counts.Get()))
                                   : static_cast<IUnknown*>(static_cast<Ko::Dicom::Services::IRetrieveEvents*>(counts.Get()))),
                  S_OK);
        // Run succeeds although one identifier was refused: that failure is visible only through
        // the error event, so the counts below carry the real check.
        EXPECT_EQ(service->Run(), S_OK);
        EXPECT_EQ(service->GetState(), Ko::JobCompleted);
        EXPECT_EQ(counts->failed, 1);
        EXPECT_EQ(counts->lastStatus, 0xC001);
        EXPECT_EQ(counts->good, 1);  // the second identifier's final response
    }
}

// A C-STORE sub-operation without a data set is refused on the wire (not
// answered as stored), reported, and no empty dataset is written; the job
// goes on to the final response.
TEST(QueryRetrieveMalformedPeer, AnInstanceWithoutDataIsRefusedNotWritten)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::PeerProcess peer({"python3", QM_SERVICES_TEST_DIR "/malformed_qr_peer.py", "empty-store"});
    const std::optional<std::string> port = peer.Expect("PORT (\\d+)");
    ASSERT_TRUE(port) << peer.Output();
    Ko::Dicom::Association association = AssociationTo(std::stoi(*port), "PEER", "KOMOVE");
    // The C-GET entry, because there the peer sends its C-STORE requests over the association the
    // test opened, and so the script itself sees our answer.
    Ko::Handle<Ko::Dicom::Services::IService> service = Prepare(association.Get(), kKinds[1], nullptr);
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
    service->SetWriter(writer.Get());
    Ko::Handle<Counts> counts = Adopted(new Counts());
    ASSERT_EQ(assoc_test::As<Ko::IEventSource>(service.Get())
                  ->Advise(static_cast<Ko::Dicom::Services::IRetrieveEvents*>(counts.Get())),
              S_OK);
    EXPECT_EQ(service->Run(), S_OK);
    EXPECT_EQ(service->GetState(), Ko::JobCompleted);
    // The peer prints the status it received in four lowercase hex digits; a700 lies in the range
    // DICOM sets aside for a refused C-STORE. If no such line appears, value_or turns the missing
    // match into an ordinary mismatch.
    EXPECT_EQ(peer.Expect("STORE-RSP ([0-9a-f]{4})").value_or(""), "a700") << peer.Output();
    EXPECT_TRUE(Written(writer.Get()).empty());
    // The refused instance is the one failure. It must show up here, as Run and the job state both
    // report success.
    EXPECT_EQ(counts->failed, 1);
    EXPECT_EQ(counts->good, 1);  // the final response
}

// A cancel while the job waits for a peer that says nothing more ends it at
// once, the C-MOVE's receivers too.
TEST(QueryRetrieveMalformedPeer, ACancelWhileWaitingEndsTheJob)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("python3"), "python3");
    qm::test::PeerProcess peer({"python3", QM_SERVICES_TEST_DIR "/malformed_qr_peer.py", "endless-pending"});
    const std::optional<std::string> port = peer.Expect("PORT (\\d+)");
    ASSERT_TRUE(port) << peer.Output();
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        Ko::Handle<Provider> provider = Adopted(new Provider(qm::test::FreeLoopbackPort()));
        Ko::Dicom::Association association = AssociationTo(std::stoi(*port), "PEER", "KOMOVE");
        Ko::Handle<Ko::Dicom::Services::IService> service =
            Prepare(association.Get(), kind, kind.needsProvider ? provider.Get() : nullptr);
        // Run blocks, so it gets its own thread and the cancel comes from this one. The future is
        // declared after the service, association and provider, so on an early return its
        // destructor waits for the job before they are released.
        auto run = std::async(std::launch::async, [&] { return service->Run(); });
        // Wait until the job runs and its request is out.
        for (int i = 0; i < 200 && service->GetState() == Ko::JobNotStarted; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Having left JobNotStarted does not prove that the request was sent. The pause lets the
        // job get as far as waiting for the next response, which is the state this test wants to
        // cancel in.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(service->Cancel(), S_OK);
        // No DimseTimeout is set in this test, so the job is expected to end through the cancel.
        // The 10 seconds only limit how long the test waits for that.
        ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        run.get();
        // Cancelled has to stay distinct from failed, although the peer never finished its answer.
        // Run's own result is not checked.
        EXPECT_EQ(service->GetState(), Ko::JobCancelled);
    }
}

// Points the data folders at a temporary root, so the test CA that a test adds to its certificate
// store does not end up among the user's own. SetUp runs before the test body, hence before a
// store is opened, and m_root outlives the body.
class QueryRetrieveTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QUILLMOSS_DATA_ROOT", m_root.path().c_str(), 1);
        setenv("XDG_DATA_HOME", m_root.path().c_str(), 1);
    }
    qm::test::TempFolder m_root{"qm-qr-tls"};
};

TEST_F(QueryRetrieveTls, QueryAndRetrieveThroughSocat)
{
    QM_REQUIRE_PEER(HaveDcmtk() && qm::test::HavePeer("socat") && qm::test::HavePeer("openssl"),
                    "DCMTK's dcmqrscp and tools, socat and openssl");
    ko_net_test::TestPki pki;
    {
        // Puts the test CA into the library store that the TLS client consults, so the certificate
        // socat presents is accepted. This has to be saved before the first job connects.
        Ko::CertificateStore own;
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore ca;
        ko_net_test::Text caPath(pki.Path("ca.crt"));
        ASSERT_EQ(Ko_OpenCertStore(caPath, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        ASSERT_EQ(own->Save(), S_OK);
    }
    qm::test::TempFolder sources{"qm-qr-tls-src"};
    // Two instances of one series: a study-level query must give one match, a retrieve two
    // instances.
    const std::vector<fs::path> files = {MakeImage(sources.path(), "Ames^Ann", 1, 1, 1),
                                         MakeImage(sources.path(), "Ames^Ann", 1, 1, 2)};
    // Chosen before the archive starts because the archive writes its host table once, at start.
    // The provider must later listen on this same port.
    const int movePort = qm::test::FreeLoopbackPort();
    Archive archive(files, {{"KOMOVE", movePort}});
    ASSERT_TRUE(archive.Running());
    int tlsPort = 0;
    // Ends TLS in front of the plain archive. With fork, socat serves each connection in a child
    // and stays up for all three jobs; verify=0 means it asks for no client certificate.
    auto socat = dicom_test::StartListener(
        [&](int p) {
            return std::vector<std::string>{
                "socat", "OPENSSL-LISTEN:" + std::to_string(p) + ",bind=127.0.0.1,reuseaddr,fork,cert=" +
                             pki.Path("server.crt") + ",key=" + pki.Path("server.key") + ",verify=0",
                "TCP:127.0.0.1:" + std::to_string(archive.Port())};
        },
        tlsPort);
    ASSERT_TRUE(socat);
    Ko::PropertySet definition("Tls");
    // The dicoms scheme is what asks for TLS; the port is socat's, not the archive's.
    definition.SetValue("Uri", Ko::Variant(("dicoms://localhost:" + std::to_string(tlsPort)).c_str()));
    definition.SetValue("Called", Ko::Variant("QRSCP"));
    definition.SetValue("Calling", Ko::Variant("KOMOVE"));
    Ko::Handle<Ko::Dicom::Services::IServer> server;
    ASSERT_EQ(Ko_CreateDicomServer(definition.Get(), server.ReleaseAndGetAddressOf()), S_OK);
    Ko::Handle<Provider> provider = Adopted(new Provider(movePort));
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // The service is built over a server definition here, not over an open association, so
        // address, titles and TLS all come from the definition. The C-MOVE instances return to
        // movePort directly, without passing through socat.
        Ko::Handle<Ko::Dicom::Services::IService> service = Prepare(server.Get(), kind, provider.Get());
        Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
        ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
        service->SetWriter(writer.Get());
        EXPECT_EQ(service->Run(), S_OK) << socat->Output();
        EXPECT_EQ(service->GetState(), Ko::JobCompleted);
        const auto written = Written(writer.Get());
        // For a query the set collects Study Instance UIDs, for a retrieve SOP Instance UIDs. The
        // size check comes first: it guards the begin() below against an empty set, and two
        // written datasets that match a set of two UIDs cannot be duplicates.
        const bool query = Ko::SameId(kind.iid, Ko::Dicom::Services::IQuery::IID);
        // One study match, or the study's two instances.
        ASSERT_EQ(written.size(), query ? 1u : 2u);
        std::set<std::string> instances;
        for (const auto& d : written)
            instances.insert(query ? Text(*d.Get(), 0x0020000D)
                                                                          : Text(*d.Get(), 0x00080018));
        if (query)
            EXPECT_EQ(*instances.begin(), StudyUid(1));
        else
            EXPECT_EQ(instances, InstancesIn(sources.path()));
    }
}

// The provider's credentials make the C-MOVE listener a TLS one: the
// archive's sub-operations reach it through socat, which secures them.
TEST_F(QueryRetrieveTls, MoveToATlsListener)
{
    QM_REQUIRE_PEER(HaveDcmtk() && qm::test::HavePeer("socat") && qm::test::HavePeer("openssl"),
                    "DCMTK's dcmqrscp and tools, socat and openssl");
    ko_net_test::TestPki pki;
    Ko::CertificateStore store;
    // PKCS #12 can carry the private key along with the certificate, and a TLS listener needs
    // both.
    ASSERT_EQ(Ko_OpenCertStore(ko_net_test::Text(pki.Path("server.p12")), Ko::CertificateStorePkcs12,
                               store.ReleaseAndGetAddressOf()),
              S_OK);
    Ko::Certificate certificate;
    ASSERT_EQ(store->First(certificate.ReleaseAndGetAddressOf()), S_OK);
    Ko::Credentials credentials;
    ASSERT_EQ(Ko_CreateSslCredentials(nullptr, certificate.Get(), credentials.ReleaseAndGetAddressOf()), S_OK);
    qm::test::TempFolder sources{"qm-qr-tls-src"};
    const std::vector<fs::path> files = {MakeImage(sources.path(), "Ames^Ann", 1, 1, 1),
                                         MakeImage(sources.path(), "Ames^Ann", 1, 1, 2)};
    // Two ports are in play: the archive sends in plain to plainPort, where socat listens, and
    // socat opens TLS to listenerPort, where the provider listens. Swapping them would take socat
    // out of the path.
    const int listenerPort = qm::test::FreeLoopbackPort();
    int plainPort = 0;
    auto socat = dicom_test::StartListener(
        [&](int p) {
            // socat connects onward only once a connection has come in, so it can start before the
            // provider listens. The cafile makes it check the listener's certificate against the
            // test CA.
            return std::vector<std::string>{"socat", "TCP-LISTEN:" + std::to_string(p) + ",bind=127.0.0.1,reuseaddr,fork",
                                            "OPENSSL:localhost:" + std::to_string(listenerPort) + ",cafile=" +
                                                pki.Path("ca.crt")};
        },
        plainPort);
    ASSERT_TRUE(socat);
    Archive archive(files, {{"KOMOVE", plainPort}});
    ASSERT_TRUE(archive.Running());
    Ko::Handle<Provider> provider = Adopted(new Provider(listenerPort, credentials.Get()));
    // The C-MOVE request itself travels in plain straight to the archive; only the instances
    // coming back are secured.
    Ko::Dicom::Association association = AssociationTo(archive.Port(), "QRSCP", "KOMOVE");
    Ko::Handle<Ko::Dicom::Services::IService> service = Prepare(association.Get(), kKinds[2], provider.Get());
    Ko::Handle<Ko::Dicom::Services::IDataWriter> writer;
    ASSERT_EQ(Ko_CreateDicomDataWriter(nullptr, writer.ReleaseAndGetAddressOf()), S_OK);
    service->SetWriter(writer.Get());
    EXPECT_EQ(service->Run(), S_OK) << socat->Output() << archive.Output();
    EXPECT_EQ(service->GetState(), Ko::JobCompleted);
    std::set<std::string> instances;
    for (const auto& d : Written(writer.Get()))
        instances.insert(Text(*d.Get(), 0x00080018));
    EXPECT_EQ(instances, InstancesIn(sources.path()));
}

// The query and C-GET fuzz corpus replayed under the ordinary compiler:
// every input ends the job cleanly, and the whole conversations it was
// seeded with give the job's own matches and instances.
TEST(QueryRetrieveFuzzCorpus, EverySeedEndsCleanlyAndTheConversationsGiveTheirData)
{
    struct Expected {
        const char* seed;
        LONG state;
        std::size_t written;
    };
    // Even the refused and cancelled conversations are expected to complete, so the number of
    // written datasets is what tells the cases apart. The names must equal the corpus file names
    // exactly.
    const Expected expected[] = {
        {"query-study-matches", Ko::JobCompleted, 3},
        {"query-study-refused", Ko::JobCompleted, 0},
        {"query-study-cancelled", Ko::JobCompleted, 1},
        {"query-worklist-matches", Ko::JobCompleted, 2},
        {"get-two-instances", Ko::JobCompleted, 2},
        {"get-one-failed", Ko::JobCompleted, 2},
        {"get-refused", Ko::JobCompleted, 0},
    };
    std::size_t seeds = 0;
    // Inputs not named in the table are fed too; for them the check is that the call returns
    // without a crash.
    for (const auto& entry : fs::directory_iterator(fs::path(QM_DUL_FUZZ_CORPUS) / "fuzz_dicom_query_retrieve_peer")) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().string());
        const dicom_fuzz::QueryRetrieveOutcome outcome = dicom_fuzz::FeedQueryRetrievePeer(bytes.data(), bytes.size());
        for (const Expected& seed : expected)
            if (entry.path().filename() == seed.seed) {
                EXPECT_EQ(outcome.state, seed.state);
                EXPECT_EQ(outcome.written, seed.written);
                ++seeds;
            }
    }
    // Catches a seed that was renamed or lost: its expectations would otherwise be skipped without
    // notice. All seven must have been found.
    EXPECT_EQ(seeds, std::size(expected));
}

}  // namespace query_retrieve_peer_tests
