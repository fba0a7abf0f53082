// The association object as requester against DCMTK's storescp on
// 127.0.0.1: echoes, rejection, refusal, abort from another thread, TLS and
// the time limits of the negotiation and of DIMSE receives.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <thread>

#include "../../net/tests/test_pki.h"
#include "association_test_support.h"
#include "socket_object.h"
#include "testsupport/isolated_folders.h"

namespace association_requester_tests {

using namespace assoc_test;

// Windows socket error numbers in HRESULT form, also used on this platform: 0x8007 marks a system
// error and the low half is the number, so 0x274D is 10061, connection refused.
constexpr HRESULT kConnectionRefused = static_cast<HRESULT>(0x8007274D);
constexpr HRESULT kTimedOut = static_cast<HRESULT>(0x8007274C);
constexpr HRESULT kNotConnected = static_cast<HRESULT>(0x80072749);

// Two echoes through Request, Send, Receive and Release; the sink's log.
std::vector<std::string> EchoTwice(Ko::Dicom::IAssociation* association)
{
    // The sink lives on this stack frame while the association belongs to the caller, so it has to
    // be unadvised before the function returns.
    EventLog log;
    // EXPECT is used throughout because gtest's ASSERT macros can return only from a void
    // function.
    EXPECT_EQ(As<Ko::IEventSource>(association)->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association, "SCP", {kVerification});
    EXPECT_EQ(association->IsEstablished(), 0);
    EXPECT_EQ(association->Request(), S_OK) << RecordedMessage();
    EXPECT_EQ(association->IsEstablished(), 1);
    // Message ids count up from 0 within one association, so the two echoes must carry 0 and 1.
    for (std::uint16_t expected : {0, 1}) {
        Ko::Handle<Vu::Dicom::Dataset> echo = EchoRequest();
        EXPECT_EQ(association->Send(static_cast<Ko::Dicom::IDataset*>(echo.Get())), S_OK) << RecordedMessage();
        // Read after Send, which has by then put the message id into the caller's dataset.
        EXPECT_EQ(Us(echo.Get(), 0x00000110), expected);
        Ko::Dicom::Dataset answer;
        EXPECT_EQ(association->Receive(answer.ReleaseAndGetAddressOf()), S_OK) << RecordedMessage();
        // A response's command field is the request's with the top bit set: C-ECHO goes out as
        // 0x0030 and comes back as 0x8030.
        EXPECT_EQ(Us(answer.Get(), 0x00000100), 0x8030);
        // The response names the id of the message it answers, which ties it to the echo just
        // sent.
        EXPECT_EQ(Us(answer.Get(), 0x00000120), expected);
        EXPECT_EQ(Us(answer.Get(), 0x00000900), 0);
    }
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
    EXPECT_EQ(association->IsEstablished(), 0);
    // Nothing reaches the sinks once the association is closed.
    Ko::Dicom::Dataset none;
    // This failing call comes before the sink is removed, so an event raised by it would follow
    // "closed" in the returned log and break the callers' comparisons.
    EXPECT_EQ(association->Receive(none.ReleaseAndGetAddressOf()), static_cast<HRESULT>(kNotConnected));
    EXPECT_EQ(As<Ko::IEventSource>(association)->Unadvise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    return log.Folded();
}

// Fixes the whole order of events for a plain association, then checks that closing through
// ISocket ends one just as well.
TEST(AssociationRequester, TwoEchoesAndAReleaseWithStorescp)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto storescp = StartStorescp(port);
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = NewAssociation(port);
    // The numbers after "message sent" and "message received" are command fields in decimal: 48 is
    // 0x0030 and 32816 is 0x8030. Those after "associate" are PDU types, 1 for the request and 2
    // for the acceptance.
    const std::vector<std::string> expected = {
        "connected",        "bytes sent", "associate sent 1",        "bytes received", "associate received 2",
        "bytes sent",       "message sent 48 id 0",                  "bytes received", "message received 32816 to 0",
        "bytes sent",       "message sent 48 id 1",                  "bytes received", "message received 32816 to 1",
        "bytes sent",       "release sent",                          "bytes received", "release received",
        "closed"};
    EXPECT_EQ(EchoTwice(association.Get()), expected);
    // ISocket's Close is the same release.
    Ko::Dicom::Association again = NewAssociation(port);
    Propose(again.Get(), "SCP", {kVerification});
    ASSERT_EQ(again->Request(), S_OK);
    // A second association is needed because the first has already been released.
    EXPECT_EQ(As<Ko::Net::ISocket>(again.Get())->Close(), S_OK);
    EXPECT_EQ(again->IsEstablished(), 0);
}

TEST(AssociationRequester, RefusedAssociationIsResultOneWithoutError)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto storescp = StartStorescp(port, {"--refuse"});
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = NewAssociation(port);
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association.Get(), "SCP", {kVerification});
    // A rejection is a valid answer, so Request gives 1 rather than a failure code. The details
    // are still recorded as the last error and kept in the response.
    EXPECT_EQ(association->Request(), 1);
    EXPECT_EQ(RecordedCode(), 18);
    EXPECT_EQ(RecordedCategory(), static_cast<UINT>(Ko::ErrorCategoryDicom));
    EXPECT_EQ(RecordedMessage(), "Association rejected");
    EXPECT_EQ(association->IsEstablished(), 0);
    Ko::Dicom::AssociationData response = ResponseOf(association.Get());
    // The response object, an acceptance by default, has taken on the type of the PDU that
    // actually arrived.
    EXPECT_EQ(response->GetPduType(), Ko::Dicom::AssociateReject);
    BYTE result = 0, source = 0, reason = 0;
    EXPECT_EQ(response->GetRejection(&result, &source, &reason), S_OK);
    // Result 1 is a permanent rejection in DICOM; 2 would be a transient one.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(log.Count("error"), 0u);
    // The rejection itself is the last thing logged, as PDU type 3.
    EXPECT_EQ(log.Folded().back(), "associate received 3");
}

TEST(AssociationRequester, NobodyListeningGivesTheSocketRefusalAndOnError)
{
    // A port that was just found free, so the connection attempt has no listener to reach.
    const int port = qm::test::FreeLoopbackPort();
    Ko::Dicom::Association association = NewAssociation(port);
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association.Get(), "SCP", {kVerification});
    EXPECT_EQ(association->Request(), kConnectionRefused);
    EXPECT_EQ(RecordedCode(), kConnectionRefused);
    // The whole log is compared: a connection that never came about gives one error and neither
    // "connected" nor "closed".
    EXPECT_EQ(log.Events(), std::vector<std::string>{"error " + std::to_string(kConnectionRefused)});
    EXPECT_EQ(association->IsEstablished(), 0);
}

// storescp is told to sleep while storing, so its response stays away and Receive blocks until
// Abort, called from a second thread, ends it.
TEST(AssociationRequester, AbortFromAnotherThreadEndsABlockedReceive)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    // Keeps the file that storescp may write out of the working folder, and outlives the process
    // because it is declared first.
    qm::test::TempFolder stored("qm-assoc");
    int port = 0;
    auto storescp = StartStorescp(port, {"--sleep-during", "30", "-od", stored.path().string()});
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = NewAssociation(port);
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association.Get(), "SCP", {kSecondaryCapture});
    ASSERT_EQ(association->Request(), S_OK) << RecordedMessage();

    // Command elements (group 0000) and the object's own attributes share one dataset. The message
    // id is not set here, since Send assigns it.
    Ko::Handle<Vu::Dicom::Dataset> store = Vu::Dicom::Dataset::Create();
    PutText(*store.Get(), 0x00000002, ko::dicom::vr::UI, kSecondaryCapture);
    // Command field 0x0001 is a C-STORE request.
    PutUs(*store.Get(), 0x00000100, 0x0001);
    PutUs(*store.Get(), 0x00000700, 0);
    // Any value but 0x0101 says that a data set follows the command.
    PutUs(*store.Get(), 0x00000800, 0x0000);
    // The instance UID in the command must equal the one in the object, element (0008,0018) below;
    // the same goes for the class UID.
    PutText(*store.Get(), 0x00001000, ko::dicom::vr::UI, "1.2.826.0.1.3680043.10.1234.77");
    PutText(*store.Get(), 0x00080016, ko::dicom::vr::UI, kSecondaryCapture);
    PutText(*store.Get(), 0x00080018, ko::dicom::vr::UI, "1.2.826.0.1.3680043.10.1234.77");
    PutText(*store.Get(), 0x00100010, ko::dicom::vr::PN, "Sleep^Ing");
    ASSERT_EQ(association->Send(static_cast<Ko::Dicom::IDataset*>(store.Get())), S_OK) << RecordedMessage();

    // Carries Abort's result back to the main thread, where it is checked after the join.
    std::promise<HRESULT> aborted;
    std::thread aborter([&] {
        // Leaves the main thread time to enter Receive before the abort.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        aborted.set_value(association->Abort());
    });
    Ko::Dicom::Dataset answer;
    const HRESULT received = association->Receive(answer.ReleaseAndGetAddressOf());
    // Joined before the first check, since destroying a thread that is still joinable would end
    // the process.
    aborter.join();
    EXPECT_LT(received, 0);
    EXPECT_EQ(answer.Get(), nullptr);
    EXPECT_EQ(aborted.get_future().get(), S_OK);
    EXPECT_EQ(association->IsEstablished(), 0);
    // Abort and the failing Receive both take part in ending the connection, yet the sinks may
    // hear of it only once.
    EXPECT_EQ(log.Count("closed"), 1u) << ::testing::PrintToString(log.Events()) << storescp->Output();
    // The storescp sleeping in its store is not waited for.
}

// Runs the same two echoes over TLS. The test CA is first put into the library's own certificate
// store, and only then are the credentials made and the association opened.
TEST(AssociationRequester, EchoesOverTlsWithStorescp)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp") && qm::test::HavePeer("openssl"), "DCMTK's storescp and openssl");
    qm::test::TempFolder root("qm-assoc-tls");
    // Remembers the current values before they are overwritten below, so that later tests get them
    // back.
    qm::test::SavedEnvironment saved{"QUILLMOSS_DATA_ROOT", "XDG_DATA_HOME"};
    // Moves the library's data into the temporary folder. It has to happen before the store is
    // opened, or the test CA would go into the user's real store.
    setenv("QUILLMOSS_DATA_ROOT", root.path().c_str(), 1);
    setenv("XDG_DATA_HOME", root.path().c_str(), 1);
    ko_net_test::TestPki pki;
    {
        Ko::CertificateStore own;
        // The library's own store, to which the CA is added. The other store is just the CA file,
        // opened to read its first certificate.
        ASSERT_EQ(Ko_OpenCertStore(nullptr, Ko::CertificateStoreLibrary, own.ReleaseAndGetAddressOf()), S_OK);
        Ko::CertificateStore ca;
        Text caPath(pki.Path("ca.crt"));
        ASSERT_EQ(Ko_OpenCertStore(caPath, Ko::CertificateStoreFile, ca.ReleaseAndGetAddressOf()), S_OK);
        Ko::Certificate c;
        ASSERT_EQ(ca->First(c.ReleaseAndGetAddressOf()), S_OK);
        ASSERT_EQ(own->Add(c.Get(), nullptr), S_OK);
        // Saved before the credentials are created below, so the CA is already in the stored set
        // when the server's certificate is checked.
        ASSERT_EQ(own->Save(), S_OK);
    }
    int port = 0;
    // The key and certificate make storescp a TLS server; -ic keeps it from verifying a client
    // certificate.
    auto storescp = StartStorescp(port, {"+tls", pki.Path("server.key"), pki.Path("server.crt"), "-ic"});
    ASSERT_TRUE(storescp);
    Ko::Credentials credentials;
    // The credentials are for the name localhost, although the connection goes to the loopback
    // address.
    Text target("localhost");
    ASSERT_EQ(Ko_CreateSslCredentials(target, nullptr, credentials.ReleaseAndGetAddressOf()), S_OK);
    Ko::Dicom::Association association = NewAssociation(port, credentials.Get());
    const std::vector<std::string> events = EchoTwice(association.Get());
    // The handshake's records come before "secured"; the close notification
    // goes out after the release.
    const auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
    // An event that never came has the position events.size(), so this proves that "secured" is
    // present before positions are compared.
    ASSERT_LT(at("secured"), static_cast<long>(events.size()));
    EXPECT_EQ(events.front(), "connected");
    EXPECT_LT(at("secured"), at("associate sent 1"));
    EXPECT_LT(at("release received"), at("secure shutdown"));
    EXPECT_EQ(events.back(), "closed");
    Ko::Certificate mine;
    // The result is 1, as for an association that has never connected: there is no certificate of
    // our own to return.
    EXPECT_EQ(As<Ko::Net::ISocketInfo>(association.Get())->GetCertificate(mine.ReleaseAndGetAddressOf()), 1);
}

// The TCP connection succeeds but no PDU ever comes back, so the connect limit plays no part and
// the negotiation limit has to end Request.
TEST(AssociationRequester, ASilentPeerEndsTheRequestAfterTheNegotiationLimit)
{
    dicom_test::RawListener silent;
    Ko::Dicom::Association association = NewAssociation(silent.port());
    ASSERT_EQ(As<Ko::Dicom::IAssociationTimeouts>(association.Get())->SetTimeouts(15000, 1000, 0), S_OK);
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association.Get(), "SCP", {kVerification});
    std::thread accepter([&] {
        dicom_test::RawSocket peer = silent.Accept();
        // Holds the connection open without a word until our side gives up.
        try {
            // Takes our request off the stream. The read after it waits for a byte that never
            // comes, until our side closes.
            peer.ReceivePdu();
            peer.Receive(1);
        } catch (...) {
        }
    });
    EXPECT_EQ(association->Request(), kTimedOut);
    accepter.join();
    EXPECT_EQ(RecordedCode(), kTimedOut);
    // The same code could come from other waits, so the text is checked to show which limit ran
    // out.
    EXPECT_NE(RecordedMessage().find("negotiation timed out"), std::string::npos) << RecordedMessage();
    EXPECT_EQ(log.Events().back(), "error " + std::to_string(kTimedOut));
    // The starting values differ from the defaults expected below; the 7 proves that GetTimeouts
    // really writes the zero.
    UINT connect = 0, acse = 0, dimse = 7;
    // A new association is needed to see the defaults, since the first one had its limits changed.
    Ko::Dicom::Association fresh = NewAssociation(0);
    As<Ko::Dicom::IAssociationTimeouts>(fresh.Get())->GetTimeouts(&connect, &acse, &dimse);
    EXPECT_EQ(connect, 15000u);
    EXPECT_EQ(acse, 30000u);
    // A DIMSE limit of 0 does not end Receive at once: the abort test above blocks in it with this
    // default.
    EXPECT_EQ(dimse, 0u);
}

TEST(AssociationRequester, AStoppedPeerEndsTheReceiveAfterTheDimseLimit)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto storescp = StartStorescp(port);
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = NewAssociation(port);
    // The first two limits stay generous so that only the third, for DIMSE receives, can run out.
    ASSERT_EQ(As<Ko::Dicom::IAssociationTimeouts>(association.Get())->SetTimeouts(15000, 15000, 1000), S_OK);
    Propose(association.Get(), "SCP", {kVerification});
    ASSERT_EQ(association->Request(), S_OK) << RecordedMessage();
    // A stopped process answers nothing, but the system keeps its connection open and goes on
    // taking in data. That makes the peer look silent rather than gone.
    ASSERT_EQ(::kill(storescp->Pid(), SIGSTOP), 0);
    Ko::Handle<Vu::Dicom::Dataset> echo = EchoRequest();
    // Still succeeds, since a small echo fits into the socket buffers without the peer reading it.
    EXPECT_EQ(association->Send(static_cast<Ko::Dicom::IDataset*>(echo.Get())), S_OK);
    Ko::Dicom::Dataset answer;
    EXPECT_EQ(association->Receive(answer.ReleaseAndGetAddressOf()), kTimedOut);
    ::kill(storescp->Pid(), SIGCONT);
    EXPECT_NE(RecordedMessage().find("DIMSE message timed out"), std::string::npos) << RecordedMessage();
    // A timed-out receive ends the association; the late answer cannot be picked up by another
    // Receive.
    EXPECT_EQ(association->IsEstablished(), 0);
}

// Walks through the interfaces of an association that has never connected. Each call has to give
// its defined result at once, without a connection and without raising an event.
TEST(AssociationRequester, OperationsBeforeAnyConnection)
{
    Ko::Dicom::Association association = NewAssociation(104);
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    EXPECT_EQ(RequestOf(association.Get())->GetPduType(), Ko::Dicom::AssociateRequest);
    EXPECT_EQ(RequestOf(association.Get())->GetPresentationContextCount(), 0u);
    EXPECT_EQ(ResponseOf(association.Get())->GetPduType(), Ko::Dicom::AssociateAccept);
    EXPECT_EQ(association->GetRequest(nullptr), E_INVALIDARG);
    EXPECT_EQ(association->GetResponse(nullptr), E_INVALIDARG);
    // Differs from releasing an association that has already ended, which gives S_OK: here there
    // was never one to release.
    EXPECT_EQ(association->ReleaseAssociation(), static_cast<HRESULT>(0x8000000E));
    EXPECT_EQ(RecordedCode(), static_cast<HRESULT>(0x8000000E));
    // The null pointer is reported although there is no connection either, so the argument is
    // checked first.
    EXPECT_EQ(association->Receive(nullptr), E_INVALIDARG);
    EXPECT_EQ(association->Send(nullptr), E_INVALIDARG);
    Ko::Net::Endpoint endpoint = Loopback(104);
    // An object of the wrong kind is told apart from a null pointer: an endpoint is a valid object
    // but offers no dataset interface.
    EXPECT_EQ(association->Send(endpoint.Get()), E_NOINTERFACE);
    Ko::Handle<Ko::Net::ISocket> socket = As<Ko::Net::ISocket>(association.Get());
    // Listening, accepting and raw byte transfer make no sense on an association, which moves
    // whole messages; these ISocket methods answer E_NOTIMPL.
    EXPECT_EQ(socket->Listen(), E_NOTIMPL);
    EXPECT_EQ(socket->Accept(nullptr), E_NOTIMPL);
    EXPECT_EQ(socket->Send("x", 1), E_NOTIMPL);
    UINT got = 0;
    char buffer[4];
    EXPECT_EQ(socket->Receive(buffer, 4, &got), E_NOTIMPL);
    EXPECT_EQ(socket->GetHandle(), -1);
    EXPECT_EQ(socket->Bind(nullptr), E_INVALIDARG);
    EXPECT_EQ(socket->Connect(nullptr), E_INVALIDARG);
    Ko::Handle<Ko::Net::ISocketInfo> info = As<Ko::Net::ISocketInfo>(association.Get());
    Ko::Certificate certificate;
    // Result 1 with a null pointer means there is nothing to return, which is not a failure.
    EXPECT_EQ(info->GetCertificate(certificate.ReleaseAndGetAddressOf()), 1);
    EXPECT_EQ(certificate.Get(), nullptr);
    Ko::Net::ISocket* listener = nullptr;
    EXPECT_EQ(info->GetListener(&listener), 1);
    EXPECT_EQ(info->GetListener(nullptr), E_INVALIDARG);
    // The implementation identifiers: the association itself and its endpoint.
    void* self = nullptr;
    ASSERT_EQ(association->QueryInterface(Vu::Net::Socket::AssociationClassId, &self), S_OK);
    EXPECT_EQ(self, static_cast<void*>(association.Get()));
    // Gives back the reference that QueryInterface added; self is the association itself, so the
    // call goes through the object already at hand.
    association->Release();
    Ko::Net::IEndpoint* remote = nullptr;
    ASSERT_EQ(association->QueryInterface(Ko::Net::IEndpoint::IID, reinterpret_cast<void**>(&remote)), S_OK);
    // The endpoint interface reports the remote address given at creation, even before any
    // connection.
    EXPECT_EQ(PortOf(remote), 104);
    remote->Release();
    EXPECT_EQ(association->QueryInterface(Ko::IJob::IID, &self), E_NOINTERFACE);
    // Wrong arguments and calls out of order are told to the caller alone; OnError is not raised
    // for them.
    EXPECT_TRUE(log.Events().empty());
}

TEST(AssociationRequester, BindBeforeConnectingAndNotAfter)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    int port = 0;
    auto storescp = StartStorescp(port);
    ASSERT_TRUE(storescp);
    Ko::Dicom::Association association = NewAssociation(port);
    Ko::Handle<Ko::Net::ISocket> socket = As<Ko::Net::ISocket>(association.Get());
    // A specific local port, so that the check after connecting can tell it from one the system
    // picked.
    const int local = qm::test::FreeLoopbackPort();
    // Has to come before Request, which opens the connection from the bound address.
    ASSERT_EQ(socket->Bind(Loopback(local).Get()), S_OK);
    Propose(association.Get(), "SCP", {kVerification});
    ASSERT_EQ(association->Request(), S_OK) << RecordedMessage();
    Ko::Net::Endpoint mine;
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(association.Get())->GetLocalEndpoint(mine.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(PortOf(mine.Get()), local);
    Ko::Net::Endpoint theirs;
    ASSERT_EQ(As<Ko::Net::ISocketInfo>(association.Get())->GetRemoteEndpoint(theirs.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(PortOf(theirs.Get()), port);
    // Once connected, the local address is fixed and a further Bind has to fail, even with port 0.
    EXPECT_EQ(socket->Bind(Loopback(0).Get()), static_cast<HRESULT>(0x80072740));
    // A connected association has a real socket handle, in contrast to the -1 before any
    // connection.
    EXPECT_NE(socket->GetHandle(), -1);
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
}

}  // namespace association_requester_tests
