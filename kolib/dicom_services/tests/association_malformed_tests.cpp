// A raw loopback peer plays malformed or unexpected PDUs at both sides of an
// association: every case ends with OnError (after OnAborted for an
// A-ABORT), a failure code and a closed connection.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "association_test_support.h"
#include "association_data.h"
#include "pdu.h"

namespace association_malformed_tests {

using namespace assoc_test;
using dicom_test::Bytes;

// Well-formed PDUs come from the library's own encoder, so only the malformed ones have to be
// spelled out byte by byte.
Bytes Encoded(const Vu::Dicom::AssociationData& parameters)
{
    ko::chunk_buffer buffer;
    ko::dicom::encode_associate(buffer, parameters);
    return dicom_test::Content(buffer);
}

// An A-ASSOCIATE-AC accepting context 1 (verification) in implicit VR.
Bytes Accept()
{
    Ko::Handle<Vu::Dicom::AssociationData> ac = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(2));
    ac->calledAeTitle = "RAW";
    ac->callingAeTitle = "KOTEST";
    ac->applicationContextName = std::string(Vu::Dicom::DicomApplicationContext);
    ac->maximumLength = 16384;
    ac->implementationClassUid = "1.2.826.0.1.3680043.10.1234";
    // An acceptance names its context by id and carries only the chosen transfer syntax. The
    // abstract syntax is left unset because this PDU has no place for it; Request has to set it.
    Vu::Dicom::PresentationContext& context = ac->ResetContext(1);
    context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kImplicit));
    return Encoded(*ac.Get());
}

// An A-ASSOCIATE-RQ proposing verification as context 1 with implicit VR as its single transfer
// syntax. The acceptor tests rely on that shape when they pick context index 0 and transfer syntax
// index 0.
Bytes Request()
{
    Ko::Handle<Vu::Dicom::AssociationData> rq = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(1));
    rq->calledAeTitle = "OURAE";
    rq->callingAeTitle = "RAW";
    rq->maximumLength = 16384;
    rq->implementationClassUid = "1.2.826.0.1.3680043.10.1234";
    Vu::Dicom::PresentationContext& context = rq->ResetContext(1);
    context.abstractSyntax = kVerification;
    context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kImplicit));
    return Encoded(*rq.Get());
}

// PDU type 7, a reserved byte, a four-byte big-endian length of 4, two reserved bytes, then source
// 2 and reason 1. Those last two bytes are what the event log shows as "aborted 2 1".
const Bytes kAbort = {7, 0, 0, 0, 0, 4, 0, 0, 2, 1};
// The header and its length of 4 are consistent, so only the type is wrong: DICOM defines types 1
// to 7.
const Bytes kTypeNine = {9, 0, 0, 0, 0, 4, 1, 2, 3, 4};
// A P-DATA-TF whose one PDV names context 9, never proposed.
const Bytes kUnknownContext = {4, 0, 0, 0, 0, 8, 0, 0, 0, 4, 9, 3, 0, 0};
// The first, unfinished fragment of a command.
const Bytes kHalfCommand = {4, 0, 0, 0, 0, 10, 0, 0, 0, 6, 1, 1, 0, 0, 0, 0};

// Whether the peer's side of the connection was closed (EOF or reset).
bool PeerSeesClose(dicom_test::RawSocket& peer)
{
    try {
        // The bound keeps a side that goes on sending from holding the test forever. Our side is
        // expected to send very little before it closes.
        for (int i = 0; i < 64; ++i)
            peer.ReceivePdu();  // whatever our side still sent (a release request)
    } catch (const std::runtime_error& e) {
        // Only the helper's "peer closed" counts as a close. Another runtime_error gives false,
        // and an exception of a different type travels through the future to peer.get().
        return std::string(e.what()) == "peer closed";
    }
    // Reached only after 64 PDUs have arrived without a close.
    return false;
}

// One script for the raw peer. A non-empty negotiation ends the exchange there and later is never
// sent; an empty one means a proper handshake first, with the fault coming from later.
struct Case {
    const char* name;
    Bytes negotiation;  // what the peer answers our request with; empty: accept
    Bytes later;        // sent once established, while we wait in Receive
    // Whether the log must hold exactly one "aborted 2 1", the source and reason in kAbort;
    // otherwise it must hold none.
    bool aborted;
    // Read by the requester test only. The default lets the other cases leave it out.
    bool halfClose = false;  // the peer stops sending once `later` is out
};

// gtest binds parameter lists to a fixture class, so each side of the association has its own
// class and its own list over the shared Case.
class RequesterMeetsMalformedPeer : public ::testing::TestWithParam<Case> {};

// The peer runs on a second thread because Request and Receive block. A negotiation case has to
// fail in Request; the others must establish, send an echo and then fail in Receive. Both paths
// meet in the same checks at the end.
TEST_P(RequesterMeetsMalformedPeer, EndsWithOnErrorAndAClosedConnection)
{
    const Case& c = GetParam();
    dicom_test::RawListener listener;
    Ko::Dicom::Association association = NewAssociation(listener.port());
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association.Get(), "RAW", {kVerification});
    // The future from std::async waits in its destructor, so the thread cannot outlive the locals
    // it captures by reference, even when an ASSERT returns early.
    auto peer = std::async(std::launch::async, [&] {
        dicom_test::RawSocket raw = listener.Accept();
        // Our A-ASSOCIATE-RQ has to be read off the stream first, or the later read would return
        // it in place of the echo.
        raw.ReceivePdu();
        raw.Send(c.negotiation.empty() ? Accept() : c.negotiation);
        if (c.negotiation.empty()) {
            raw.ReceivePdu();  // the echo request
            raw.Send(c.later);
            if (c.halfClose)
                ::shutdown(raw.fd(), SHUT_WR);
        }
        return PeerSeesClose(raw);
    });
    HRESULT result = association->Request();
    if (c.negotiation.empty()) {
        ASSERT_EQ(result, S_OK) << RecordedMessage();
        Ko::Handle<Vu::Dicom::Dataset> echo = EchoRequest();
        ASSERT_EQ(association->Send(static_cast<Ko::Dicom::IDataset*>(echo.Get())), S_OK);
        Ko::Dicom::Dataset answer;
        result = association->Receive(answer.ReleaseAndGetAddressOf());
        // A failed Receive must leave the out pointer null, even when part of a message had
        // already arrived.
        EXPECT_EQ(answer.Get(), nullptr);
    }
    // Less than zero rather than not S_OK: a result of 1 is how Request reports a rejection and
    // Receive a peer's release, and neither would be right here.
    EXPECT_LT(result, 0);
    // Waits for the peer thread and rethrows whatever it threw, so a broken script fails the test
    // here.
    EXPECT_TRUE(peer.get());
    const auto events = log.Events();
    ASSERT_FALSE(events.empty());
    // rfind from position 0 is a starts-with test. The error has to be the last event, so no
    // "closed" may follow it.
    EXPECT_EQ(events.back().rfind("error", 0), 0u) << events.back();
    EXPECT_EQ(log.Count("aborted 2 1"), c.aborted ? 1u : 0u);
    EXPECT_EQ(association->IsEstablished(), 0);
}

// Lengths are chosen so that one thing is wrong at a time. ItemPastItsPdu declares 72 bytes and
// has them: 4 for version and reserved, 16 and 16 for the titles, 32 reserved and a 4-byte item
// header, which then claims 0x7FFF bytes with none left. PdvPastItsPdu declares 6 bytes, of which
// the PDV length takes 4; it claims 9 where 2 remain. AbortMidMessage joins two PDUs in one send,
// so the abort arrives while a command is unfinished.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequesterMeetsMalformedPeer,
    ::testing::Values(Case{"TypeNineAnswer", kTypeNine, {}, false},
                      // An A-ASSOCIATE-AC too short for its fixed part.
                      Case{"ShortAccept", {2, 0, 0, 0, 0, 4, 0, 1, 0, 0}, {}, false},
                      // An item longer than the PDU that holds it.
                      Case{"ItemPastItsPdu", {2, 0, 0, 0, 0, 72, 0, 1, 0, 0, 'R', 'A', 'W', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                              'K', 'O', 'T', 'E', 'S', 'T', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                              0x10, 0, 0x7F, 0xFF},
                           {}, false},
                      Case{"AbortAnswer", kAbort, {}, true},
                      Case{"UnknownContext", {}, kUnknownContext, false},
                      Case{"AbortMidMessage", {}, [] { Bytes b = kHalfCommand; b.insert(b.end(), kAbort.begin(), kAbort.end()); return b; }(), true},
                      Case{"TypeNineMidAssociation", {}, kTypeNine, false},
                      // A P-DATA-TF whose PDV runs past its PDU.
                      Case{"PdvPastItsPdu", {}, {4, 0, 0, 0, 0, 6, 0, 0, 0, 9, 1, 3}, false},
                      // The peer stops mid-message: the socket's failure must
                      // still close our side of the connection at once.
                      Case{"PeerStopsSending", {}, kHalfCommand, false, true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Here negotiation is what the peer opens with, in place of a valid request, not an answer to
// ours.
class AcceptorMeetsMalformedPeer : public ::testing::TestWithParam<Case> {};

// The roles are turned round: the raw peer connects and our side listens. A bad opening PDU has to
// fail in the listener's Accept; a bad later PDU fails in Receive after the association has been
// accepted.
TEST_P(AcceptorMeetsMalformedPeer, EndsWithOnErrorAndAClosedConnection)
{
    const Case& c = GetParam();
    Ko::Net::Socket listener;
    ASSERT_EQ(Ko_CreateSocket(nullptr, listener.ReleaseAndGetAddressOf()), S_OK);
    // Port 0 lets the system choose a free port, which is then read back through GetLocalEndpoint
    // for the peer to connect to.
    ASSERT_EQ(listener->Bind(Loopback(0).Get()), S_OK);
    ASSERT_EQ(listener->Listen(), S_OK);
    Ko::Net::Endpoint local;
    As<Ko::Net::ISocketInfo>(listener.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf());
    const int port = PortOf(local.Get());
    // The listener is already listening, so the peer may connect before Accept is called below;
    // the connection simply waits in the queue.
    auto peer = std::async(std::launch::async, [&] {
        dicom_test::RawSocket raw = dicom_test::RawSocket::Connect(port);
        raw.Send(c.negotiation.empty() ? Request() : c.negotiation);
        if (c.negotiation.empty()) {
            raw.ReceivePdu();  // the A-ASSOCIATE-AC
            raw.Send(c.later);
        }
        return PeerSeesClose(raw);
    });
    // The port is 0 because this association never connects; the listener's Accept gives it the
    // incoming connection.
    Ko::Dicom::Association association = NewAssociation(0);
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    // Success means the peer's request has been read, not that it has been answered. The answer
    // goes out with association->Accept() below.
    HRESULT result = listener->Accept(association.Get());
    if (c.negotiation.empty()) {
        ASSERT_EQ(result, S_OK) << RecordedMessage();
        Ko::Dicom::AssociationData response = ResponseOf(association.Get());
        Ko::Dicom::PresentationContext context;
        ASSERT_EQ(response->GetPresentationContext(0, context.ReleaseAndGetAddressOf()), S_OK);
        // The choice has to be made in the response before Accept sends it. Index 0 is the one
        // syntax that Request() proposes.
        ASSERT_EQ(context->AcceptTransferSyntax(0), S_OK);
        ASSERT_EQ(association->Accept(), S_OK);
        Ko::Dicom::Dataset message;
        result = association->Receive(message.ReleaseAndGetAddressOf());
    }
    EXPECT_LT(result, 0);
    EXPECT_TRUE(peer.get());
    const auto events = log.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().rfind("error", 0), 0u) << events.back();
    EXPECT_EQ(log.Count("aborted 2 1"), c.aborted ? 1u : 0u);
    listener->Close();
}

// AcceptInsteadOfRequest is well formed and wrong only in its direction. ShortRequest declares 2
// bytes and holds just the version, far less than the fixed part of a request.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptorMeetsMalformedPeer,
    ::testing::Values(Case{"TypeNineFirst", kTypeNine, {}, false},
                      Case{"AcceptInsteadOfRequest", Accept(), {}, false},
                      Case{"ShortRequest", {1, 0, 0, 0, 0, 2, 0, 1}, {}, false},
                      Case{"AbortFirst", kAbort, {}, true},
                      Case{"UnknownContext", {}, kUnknownContext, false},
                      Case{"AbortMidMessage", {}, [] { Bytes b = kHalfCommand; b.insert(b.end(), kAbort.begin(), kAbort.end()); return b; }(), true}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Once a release has been asked for, an unexpected answer no longer counts as a failure: the
// caller gets S_OK, the log shows no error and the connection is closed.
TEST(AssociationRelease, AnAnswerOtherThanTheReleaseStillEndsWithZero)
{
    dicom_test::RawListener listener;
    Ko::Dicom::Association association = NewAssociation(listener.port());
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association.Get(), "RAW", {kVerification});
    auto peer = std::async(std::launch::async, [&] {
        dicom_test::RawSocket raw = listener.Accept();
        raw.ReceivePdu();
        raw.Send(Accept());
        // Handed back to the main thread, which compares it with the expected bytes after the
        // exchange has ended.
        const Bytes release = raw.ReceivePdu();
        raw.Send(kHalfCommand);
        return std::make_pair(release, PeerSeesClose(raw));
    });
    ASSERT_EQ(association->Request(), S_OK) << RecordedMessage();
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
    const auto [release, closed] = peer.get();
    // Type 5, a length of 4 and four reserved zero bytes: an A-RELEASE-RQ.
    EXPECT_EQ(release, (Bytes{5, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
    EXPECT_TRUE(closed);
    // The peer sent P-DATA, so the log must not claim that a release answer came.
    EXPECT_EQ(log.Count("release received"), 0u);
    EXPECT_EQ(log.Count("error"), 0u);
    EXPECT_EQ(log.Events().back(), "closed");
}

}  // namespace association_malformed_tests

namespace association_malformed_tests {

// A peer that asks to release waits for the answer: the requester gives it
// (A-RELEASE-RP, ten bytes) rather than just closing, and then closes.
TEST(AssociationRelease, APeerReleaseSeenByReceiveIsAnsweredByTheRequester)
{
    dicom_test::RawListener listener;
    Ko::Dicom::Association association = NewAssociation(listener.port());
    Propose(association.Get(), "RAW", {kVerification});
    auto peer = std::async(std::launch::async, [&] {
        dicom_test::RawSocket raw = listener.Accept();
        raw.ReceivePdu();
        raw.Send(Accept());
        // Sent right behind the acceptance, so both PDUs may arrive together. Request must return
        // on the first and leave the second for Receive.
        raw.Send({5, 0, 0, 0, 0, 4, 0, 0, 0, 0});
        const Bytes answer = raw.ReceivePdu();
        // Nothing more may arrive before the close.
        try {
            raw.ReceivePdu();
            // Both returns build a pair of Bytes and bool, as the lambda's deduced return type
            // requires.
            return std::pair{answer, false};
        } catch (const std::runtime_error& e) {
            return std::pair{answer, std::string(e.what()) == "peer closed"};
        }
    });
    ASSERT_EQ(association->Request(), S_OK) << RecordedMessage();
    Ko::Dicom::Dataset none;
    // A release by the peer is reported as 1, a success code, so callers can tell it from a
    // message (S_OK) and from a failure (negative).
    EXPECT_EQ(association->Receive(none.ReleaseAndGetAddressOf()), 1);
    EXPECT_EQ(association->IsEstablished(), 0);
    // Releasing again after the peer's release is harmless and still gives S_OK.
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
    const auto [answer, closed] = peer.get();
    EXPECT_EQ(answer, (Bytes{6, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
    EXPECT_TRUE(closed);
}

// Shows that the response is filled in as soon as the request has been read, and that it can still
// be turned into a rejection before anything is sent.
TEST(AssociationAnswer, RejectSendsTenBytesAndAcceptanceStartsWithEveryContext)
{
    Ko::Net::Socket listener;
    ASSERT_EQ(Ko_CreateSocket(nullptr, listener.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(listener->Bind(Loopback(0).Get()), S_OK);
    ASSERT_EQ(listener->Listen(), S_OK);
    Ko::Net::Endpoint local;
    As<Ko::Net::ISocketInfo>(listener.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf());
    // The port is computed and captured by value before the thread starts, so the thread touches
    // no local of the test.
    auto peer = std::async(std::launch::async, [port = PortOf(local.Get())] {
        dicom_test::RawSocket raw = dicom_test::RawSocket::Connect(port);
        raw.Send(Request());
        return raw.ReceivePdu();
    });
    Ko::Dicom::Association association = NewAssociation(0);
    ASSERT_EQ(listener->Accept(association.Get()), S_OK) << RecordedMessage();
    Ko::Dicom::AssociationData response = ResponseOf(association.Get());
    ASSERT_EQ(response->GetPresentationContextCount(), 1u);
    Ko::Dicom::PresentationContext context;
    ASSERT_EQ(response->GetPresentationContext(0, context.ReleaseAndGetAddressOf()), S_OK);
    // Result 0 is acceptance, already set although no one has called AcceptTransferSyntax.
    EXPECT_EQ(context->GetResult(), 0);
    EXPECT_EQ(context->GetTransferSyntaxCount(), 1u);
    // The arguments are result, source and reason. They become the last three bytes of the PDU
    // after one reserved byte: 0, 2, 3, 2.
    ASSERT_EQ(response->SetRejected(2, 3, 2), S_OK);
    // Reject returns 1, the same code a requester gets from Request when it is refused.
    EXPECT_EQ(association->Reject(), 1);
    EXPECT_EQ(peer.get(), (Bytes{3, 0, 0, 0, 0, 4, 0, 2, 3, 2}));
    EXPECT_EQ(association->IsEstablished(), 0);
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
    listener->Close();
}

}  // namespace association_malformed_tests

namespace association_malformed_tests {

// The peer keeps the connection open and never answers the release, so only our own time limit can
// end the wait.
TEST(AssociationRelease, ASilentPeerEndsTheReleaseAfterItsLimit)
{
    dicom_test::RawListener listener;
    Ko::Dicom::Association association = NewAssociation(listener.port());
    // The arguments are the connect, negotiation and DIMSE limits. The second, 500, also bounds
    // the wait for the release answer.
    ASSERT_EQ(As<Ko::Dicom::IAssociationTimeouts>(association.Get())->SetTimeouts(15000, 500, 0), S_OK);
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association.Get(), "RAW", {kVerification});
    auto peer = std::async(std::launch::async, [&] {
        dicom_test::RawSocket raw = listener.Accept();
        raw.ReceivePdu();
        raw.Send(Accept());
        raw.ReceivePdu();  // the release request, never answered
        return PeerSeesClose(raw);
    });
    ASSERT_EQ(association->Request(), S_OK) << RecordedMessage();
    // The exchange ends quietly and the connection is shut down.
    EXPECT_EQ(association->ReleaseAssociation(), S_OK);
    EXPECT_TRUE(peer.get());
    EXPECT_EQ(log.Count("error"), 0u);
    EXPECT_EQ(log.Events().back(), "closed");
}

}  // namespace association_malformed_tests
