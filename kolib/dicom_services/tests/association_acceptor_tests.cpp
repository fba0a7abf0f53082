// The association object as acceptor: our listening socket accepts DCMTK's
// echoscu and storescu into associations, plain and over TLS, and our own
// requester, whose messages show the Message ID rules and the contexts.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "../../net/tests/test_pki.h"
#include "association.h"
#include "association_test_support.h"
#include "testsupport/isolated_folders.h"

namespace association_acceptor_tests {

using namespace assoc_test;

// Win32 error 10057, "socket is not connected", as an HRESULT: 10057 is 0x2749, under the 0x8007
// prefix.
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x80072749);

// A socket listening on the loopback address for the length of a test. With credentials it serves
// TLS, without them plain TCP.
class Listener {
public:
    // Checks use EXPECT because the ASSERT macros return from the function, which a constructor
    // doesn't allow.
    explicit Listener(Ko::ICredentials* credentials = nullptr)
    {
        EXPECT_EQ(Ko_CreateSocket(credentials, m_socket.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(m_socket->Bind(Loopback(0).Get()), S_OK);
        EXPECT_EQ(m_socket->Listen(), S_OK);
        // Port 0 lets the system choose a free port, so the real one has to be read back for the
        // peers to connect to.
        Ko::Net::Endpoint local;
        EXPECT_EQ(As<Ko::Net::ISocketInfo>(m_socket.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf()), S_OK);
        m_port = PortOf(local.Get());
    }
    ~Listener() { m_socket->Close(); }
    int port() const { return m_port; }
    Ko::Net::ISocket* socket() const { return m_socket.Get(); }

    // A new association with the next connection accepted into it.
    Ko::Dicom::Association AcceptOne(EventLog* log = nullptr)
    {
        // The association is made with port 0 as it won't connect anywhere itself; the accepted
        // connection is put into it.
        Ko::Dicom::Association association = NewAssociation(0);
        // The log is attached before Accept, or it would miss the "connected" event and the
        // association request.
        if (log) {
            EXPECT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(log)), S_OK);
        }
        // When this returns the peer's request has been read but not answered, so a test can look
        // at it and then choose Accept or Reject.
        EXPECT_EQ(m_socket->Accept(association.Get()), S_OK) << RecordedMessage();
        return association;
    }

private:
    Ko::Net::Socket m_socket;
    int m_port = 0;
};

// Runs the peer program on its own thread, since the test thread must be free to accept and answer
// it. The arguments are copied into the lambda because the thread may outlive this call. Keep the
// returned future: its destructor waits for the program, so dropping it would block before the
// test gets to accept anything.
std::future<qm::test::CommandResult> RunPeer(std::vector<std::string> argv)
{
    return std::async(std::launch::async, [argv] { return qm::test::RunCommand(argv, {}, std::chrono::seconds(30)); });
}

// Keeps each proposed context's first syntax.
void AcceptFirstSyntaxes(Ko::Dicom::IAssociation* association)
{
    // Has to run between AcceptOne and Accept, because it edits the response that Accept sends.
    // The ASSERTs leave only this helper, not the test that called it.
    Ko::Dicom::AssociationData response = ResponseOf(association);
    for (UINT i = 0; i < response->GetPresentationContextCount(); ++i) {
        Ko::Dicom::PresentationContext context;
        ASSERT_EQ(response->GetPresentationContext(i, context.ReleaseAndGetAddressOf()), S_OK);
        EXPECT_EQ(context->GetResult(), 0);  // every context starts accepted
        ASSERT_EQ(context->AcceptTransferSyntax(0), S_OK);
    }
}

// Reads the called AE title out of the peer's request.
std::string Called(Ko::Dicom::IAssociation* association)
{
    KoString* text = nullptr;
    RequestOf(association)->GetCalledAeTitle(&text);
    return ko_net_test::TextOf(text);
}

// Receives an echo request, answers it, then answers the peer's release.
void ServeOneEcho(Ko::Dicom::IAssociation* association)
{
    Ko::Dicom::Dataset echo;
    ASSERT_EQ(association->Receive(echo.ReleaseAndGetAddressOf()), S_OK) << RecordedMessage();
    // 0x0030 in the Command Field (0000,0100) is C-ECHO-RQ.
    EXPECT_EQ(Us(echo.Get(), 0x00000100), 0x0030);
    // The answer carries the request's Message ID (0000,0110), by which the peer matches it to its
    // echo.
    Ko::Handle<Vu::Dicom::Dataset> answer = EchoResponse(static_cast<std::uint16_t>(Us(echo.Get(), 0x00000110)));
    ASSERT_EQ(association->Send(static_cast<Ko::Dicom::IDataset*>(answer.Get())), S_OK) << RecordedMessage();
    Ko::Dicom::Dataset none;
    // The 1 is S_FALSE: the peer sent a release request instead of a message, so there is no
    // dataset.
    EXPECT_EQ(association->Receive(none.ReleaseAndGetAddressOf()), 1);
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(association->IsEstablished(), 0);  // the peer asked to release
    // As the peer has already asked, this sends the release answer rather than a request of its
    // own. Without it echoscu would not see a clean end.
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
}

// Walks through a whole association as the acceptor and checks the exact order of its events.
TEST(AssociationAcceptor, AcceptsEchoscuAndAnswersItsRelease)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("echoscu"), "DCMTK's echoscu");
    Listener listener;
    auto echoscu = RunPeer({"echoscu", "-aec", "OURAE", "127.0.0.1", std::to_string(listener.port())});
    EventLog log;
    Ko::Dicom::Association association = listener.AcceptOne(&log);
    EXPECT_EQ(Called(association.Get()), "OURAE");
    // The request has been read, but the association counts as established only once the answer is
    // sent.
    EXPECT_EQ(association->IsEstablished(), 0);  // not before Accept
    Ko::Net::ISocket* back = nullptr;
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(association.Get())->GetListener(&back), S_OK);
    EXPECT_EQ(back, listener.socket());
    // GetListener handed out a counted reference, which the test gives back.
    back->Release();
    AcceptFirstSyntaxes(association.Get());
    ASSERT_EQ(association->Accept(), S_OK) << RecordedMessage();
    EXPECT_EQ(association->IsEstablished(), 1);
    ServeOneEcho(association.Get());
    const auto ended = echoscu.get();
    EXPECT_EQ(ended.exitCode, 0) << ended.output;
    // The numbers are PDU types and command fields: associate 1 is the request and 2 the
    // acceptance, message 48 is 0x0030 (C-ECHO-RQ) and 32816 is 0x8030 (C-ECHO-RSP). The "id 1" is
    // the Message ID echoscu chose, and "to 1" the one our response refers to.
    const std::vector<std::string> expected = {
        "connected",          "bytes received", "associate received 1", "bytes sent",
        "associate sent 2",   "bytes received", "message received 48 id 1", "bytes sent",
        "message sent 32816 to 1", "bytes received", "release received", "bytes sent",
        "release sent",       "closed"};
    EXPECT_EQ(log.Folded(), expected);
    // The listener is let go once the association is closed.
    EXPECT_EQ(As<Ko::Net::ISocketInfo>(association.Get())->GetListener(&back), 1);
}

// The refusal is written into the response first, then Reject sends it. Reject returns 1 rather
// than S_OK, and an Abort afterwards still succeeds.
TEST(AssociationAcceptor, RejectsEchoscu)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("echoscu"), "DCMTK's echoscu");
    Listener listener;
    auto echoscu = RunPeer({"echoscu", "-aec", "OURAE", "127.0.0.1", std::to_string(listener.port())});
    EventLog log;
    Ko::Dicom::Association association = listener.AcceptOne(&log);
    Ko::Dicom::AssociationData response = ResponseOf(association.Get());
    ASSERT_EQ(response->SetRejected(1, 1, 7), S_OK);  // permanent, user, called AE title not recognised
    EXPECT_EQ(association->Reject(), 1);
    EXPECT_EQ(association->IsEstablished(), 0);
    // PDU type 3 is the association rejection.
    EXPECT_EQ(log.Folded().back(), "associate sent 3");
    const auto ended = echoscu.get();
    EXPECT_NE(ended.output.find("Association Rejected"), std::string::npos) << ended.output;
    EXPECT_EQ(association->Abort(), S_OK);
}

// The same echo inside TLS, with the server certificate taken from a PKCS #12 file and a client
// that presents its own certificate.
TEST(AssociationAcceptor, AcceptsEchoscuOverTls)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("echoscu") && qm::test::HavePeer("openssl"), "DCMTK's echoscu and openssl");
    qm::test::TempFolder root("qm-assoc-tls");
    // Declared before the setenv calls, so that it sees the values they replace, and after the
    // folder, so that it is destroyed first.
    qm::test::SavedEnvironment saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
    setenv("XDG_DATA_HOME", root.path().c_str(), 1);
    ko_net_test::TestPki pki;
    Ko::CertificateStore store;
    Text p12(pki.Path("server.p12"));
    ASSERT_EQ(Ko_OpenCertStore(p12, Ko::CertificateStorePkcs12, store.ReleaseAndGetAddressOf()), S_OK);
    Ko::Certificate serverCertificate;
    ASSERT_EQ(store->First(serverCertificate.ReleaseAndGetAddressOf()), S_OK);
    Ko::Credentials credentials;
    ASSERT_EQ(Ko_CreateSslCredentials(nullptr, serverCertificate.Get(), credentials.ReleaseAndGetAddressOf()), S_OK);
    Listener listener(credentials.Get());
    // +tls names the client's key and certificate, +cf the authority against which it checks ours.
    auto echoscu = RunPeer({"echoscu", "+tls", pki.Path("client.key"), pki.Path("client.crt"), "+cf", pki.Path("ca.crt"),
                        "-aec", "OURAE", "127.0.0.1", std::to_string(listener.port())});
    EventLog log;
    Ko::Dicom::Association association = listener.AcceptOne(&log);
    AcceptFirstSyntaxes(association.Get());
    ASSERT_EQ(association->Accept(), S_OK) << RecordedMessage();
    ServeOneEcho(association.Get());
    const auto ended = echoscu.get();
    EXPECT_EQ(ended.exitCode, 0) << ended.output;
    const auto events = log.Folded();
    // Gives the position of an event's first occurrence. A missing event gets events.size() and so
    // sorts behind all others: without "secured" the second comparison below fails.
    const auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    EXPECT_LT(at("connected"), at("secured"));
    EXPECT_LT(at("secured"), at("associate received 1"));
    // The release answer still travels encrypted; TLS is shut down after it and the socket closed
    // last.
    EXPECT_LT(at("release sent"), at("secure shutdown"));
    EXPECT_EQ(events.back(), "closed");
}

// dump2dcm builds a small file from text, storescu sends it, and the test checks that the dataset
// arrives and that storescu is content with the answer.
TEST(AssociationAcceptor, ReceivesWhatStorescuSendsAndAnswers)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescu") && qm::test::HavePeer("dump2dcm"), "DCMTK's storescu and dump2dcm");
    qm::test::TempFolder folder("qm-assoc-store");
    const std::string dump = folder.path() / "in.txt";
    const std::string file = folder.path() / "in.dcm";
    std::ofstream(dump) << "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.7]\n(0008,0018) UI [1.2.826.0.1.3680043.10.1234.5]\n"
                           "(0010,0010) PN [Store^Scu]\n(0020,000d) UI [1.2.826.0.1.3680043.10.1234.6]\n";
    // +te writes the file in Explicit VR Little Endian.
    ASSERT_EQ(qm::test::RunCommand({"dump2dcm", "+te", dump, file}).exitCode, 0);
    Listener listener;
    auto storescu = RunPeer({"storescu", "-aec", "OURAE", "127.0.0.1", std::to_string(listener.port()), file});
    Ko::Dicom::Association association = listener.AcceptOne();
    AcceptFirstSyntaxes(association.Get());
    ASSERT_EQ(association->Accept(), S_OK) << RecordedMessage();
    Ko::Dicom::Dataset store;
    ASSERT_EQ(association->Receive(store.ReleaseAndGetAddressOf()), S_OK) << RecordedMessage();
    // 0x0001 is C-STORE-RQ.
    EXPECT_EQ(Us(store.Get(), 0x00000100), 0x0001);
    Ko::Handle<Vu::Dicom::Dataset> received;
    ASSERT_EQ(Vu::Dicom::Dataset::From(store.Get(), received), S_OK);
    const Vu::Dicom::Element* name = received->FindElement(0x00100010);
    ASSERT_NE(name, nullptr);
    // The name has nine characters, an odd number, so it travels with a padding space as ten; only
    // the first nine are compared.
    EXPECT_EQ(name->Value().span<std::string>()[0].substr(0, 9), "Store^Scu");
    EXPECT_NE(received->GetTransferSyntax(), nullptr);  // (0002,0010) names the data set's syntax
    // The echo helper also serves for a store response: it takes the class and 0x8001,
    // C-STORE-RSP, in place of its defaults.
    Ko::Handle<Vu::Dicom::Dataset> answer =
        EchoResponse(static_cast<std::uint16_t>(Us(store.Get(), 0x00000110)), kSecondaryCapture, 0x8001);
    // Affected SOP Instance UID (0000,1000), equal to the (0008,0018) written into the dump above.
    PutText(*answer.Get(), 0x00001000, ko::dicom::vr::UI, "1.2.826.0.1.3680043.10.1234.5");
    ASSERT_EQ(association->Send(static_cast<Ko::Dicom::IDataset*>(answer.Get())), S_OK) << RecordedMessage();
    // Release answers the request it reads itself.
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
    const auto ended = storescu.get();
    EXPECT_EQ(ended.exitCode, 0) << ended.output;
}

// Our requester against our acceptor on two threads.
class OwnPair : public ::testing::Test {
protected:
    // Request waits for the acceptor's answer, so it runs on a second thread while this one
    // accepts. The requester is created and filled before that thread starts, and its result is
    // collected before Open returns, so afterwards the test thread has both ends to itself.
    void Open(const std::vector<std::string>& abstracts)
    {
        m_requester = NewAssociation(m_listener.port());
        Propose(m_requester.Get(), "OURAE", abstracts);
        auto requested = std::async(std::launch::async, [this] { return m_requester->Request(); });
        m_acceptor = m_listener.AcceptOne();
        AcceptFirstSyntaxes(m_acceptor.Get());
        ASSERT_EQ(m_acceptor->Accept(), S_OK) << RecordedMessage();
        ASSERT_EQ(requested.get(), S_OK);
    }
    void TearDown() override
    {
        // A test that failed inside Open may have left either handle empty.
        if (m_requester.Get())
            m_requester->Abort();
        if (m_acceptor.Get())
            m_acceptor->Abort();
    }
    // The next message to reach the acceptor. It uses EXPECT since ASSERT needs a void function;
    // after a failure the dataset may be empty.
    Ko::Dicom::Dataset Next()
    {
        Ko::Dicom::Dataset message;
        EXPECT_EQ(m_acceptor->Receive(message.ReleaseAndGetAddressOf()), S_OK) << RecordedMessage();
        return message;
    }

    Listener m_listener;
    Ko::Dicom::Association m_requester;
    Ko::Dicom::Association m_acceptor;
};

TEST_F(OwnPair, MessageIdsCountRequestsOnly)
{
    Open({kVerification});
    // One thread can do both halves, because Send returns without waiting for an answer and the
    // message is then there for the acceptor to read.
    const auto send = [&](Ko::Handle<Vu::Dicom::Dataset> message) {
        EXPECT_EQ(m_requester->Send(static_cast<Ko::Dicom::IDataset*>(message.Get())), S_OK) << RecordedMessage();
        return Next();
    };
    // The counter starts at 0, not 1.
    EXPECT_EQ(Us(send(EchoRequest()).Get(), 0x00000110), 0);
    // A response does not move the counter and keeps its elements.
    Ko::Dicom::Dataset response = send(EchoResponse(42));
    // Us gives -1 for an element that isn't there: a response gets no Message ID and keeps only
    // the one it responds to, 42 in (0000,0120).
    EXPECT_EQ(Us(response.Get(), 0x00000110), -1);
    EXPECT_EQ(Us(response.Get(), 0x00000120), 42);
    // A request's own Message ID is replaced by the counter, as one value.
    Ko::Handle<Vu::Dicom::Dataset> numbered = EchoRequest();
    Ko::Handle<Vu::Dicom::Element> id = Vu::Dicom::Element::Create(0x00000110, ko::dicom::vr::US);
    // Two values, so that the check below can tell a replaced element from one where only the
    // first value was overwritten.
    const std::uint16_t two[] = {77, 78};
    id->Value().append_numbers(std::span<const std::uint16_t>(two, 2));
    numbered->Put(id);
    Ko::Dicom::Dataset got = send(numbered);
    EXPECT_EQ(Us(got.Get(), 0x00000110), 1);
    // The number is put into the sender's own dataset, not just into the bytes sent: 77 and 78 are
    // gone and one value is left.
    EXPECT_EQ(numbered->FindElement(0x00000110)->Value().span<std::uint16_t>().size(), 1u);
    // Without a command field nothing is numbered.
    Ko::Handle<Vu::Dicom::Dataset> plain = Vu::Dicom::Dataset::Create();
    PutText(*plain.Get(), 0x00000002, ko::dicom::vr::UI, kVerification);
    // 0x0101 in (0000,0800) says that no data set follows the command.
    PutUs(*plain.Get(), 0x00000800, 0x0101);
    EXPECT_EQ(Us(send(plain).Get(), 0x00000110), -1);
    // The requests so far were numbered 0 and 1; neither the response nor the message without a
    // command field used up a number.
    EXPECT_EQ(Us(send(EchoRequest()).Get(), 0x00000110), 2);
    // The counter wraps from 65535 to 0.
    Ko::Handle<Vu::Dicom::Association> ours = Vu::Dicom::Association::From(m_requester.Get());
    ASSERT_TRUE(ours.Get());
    // messageId is the next number to hand out, so setting it spares the test 65,535 sends.
    ours->Core().messageId = 65535;
    EXPECT_EQ(Us(send(EchoRequest()).Get(), 0x00000110), 65535);
    EXPECT_EQ(Us(send(EchoRequest()).Get(), 0x00000110), 0);
}

// Checks the response as the requester sees it after the exchange.
TEST_F(OwnPair, ResponseContextsFollowTheRequestOrder)
{
    Open({kVerification, kSecondaryCapture, "1.2.840.10008.5.1.4.1.1.1"});
    Ko::Dicom::AssociationData response = ResponseOf(m_requester.Get());
    ASSERT_EQ(response->GetPresentationContextCount(), 3u);
    const char* abstracts[] = {kVerification, kSecondaryCapture, "1.2.840.10008.5.1.4.1.1.1"};
    for (UINT i = 0; i < 3; ++i) {
        Ko::Dicom::PresentationContext context;
        ASSERT_EQ(response->GetPresentationContext(i, context.ReleaseAndGetAddressOf()), S_OK);
        // Context IDs are odd, here 1, 3 and 5 for indexes 0, 1 and 2.
        EXPECT_EQ(context->GetId(), 2 * i + 1);
        KoString* abstract = nullptr;
        // An acceptance names contexts by ID only, with no meaningful abstract syntax, so the
        // requester must fill these in from its own request.
        context->GetAbstractSyntax(&abstract);
        EXPECT_EQ(ko_net_test::TextOf(abstract), abstracts[i]);
        // Just the syntax that AcceptFirstSyntaxes kept.
        EXPECT_EQ(context->GetTransferSyntaxCount(), 1u);
    }
}

TEST_F(OwnPair, APeerReleaseEndsReceiveAndSend)
{
    Open({kVerification});
    // Runs on its own thread because it waits for the acceptor's side to answer or close.
    auto released = std::async(std::launch::async, [this] { return m_requester->ReleaseAssociation(); });
    Ko::Dicom::Dataset none;
    EXPECT_EQ(m_acceptor->Receive(none.ReleaseAndGetAddressOf()), 1);
    EXPECT_EQ(m_acceptor->IsEstablished(), 0);
    Ko::Handle<Vu::Dicom::Dataset> echo = EchoRequest();
    // After the peer's release request nothing more may be sent, so the message is refused.
    EXPECT_EQ(m_acceptor->Send(static_cast<Ko::Dicom::IDataset*>(echo.Get())), kNotConnected);
    // The failed Send closed the acceptor without a release answer: the
    // requester's release still ends with 0.
    EXPECT_EQ(released.get(), S_OK);
    EXPECT_EQ(m_requester->IsEstablished(), 0);
}

}  // namespace association_acceptor_tests
