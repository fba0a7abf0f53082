// The association's sink lists: which sinks each list takes, many sinks,
// a sink that throws, and advising while events fire on other threads.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "association_test_support.h"

namespace association_events_tests {

using namespace assoc_test;

// A sink that offers neither event interface. Its reference counts are constants because it lives
// on the test's stack, where a count reaching zero must not destroy it.
class Plain final : public IUnknown {
public:
    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        // Refusing each id but IUnknown's is what brings out E_NOINTERFACE from Advise and
        // Unadvise below.
        if (!Ko::SameId(iid, IUnknown::IID))
            return E_NOINTERFACE;
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; }
};

// Echoes on one association of our own requester and acceptor; returns when
// both sides are closed.
void EchoPair(Ko::Dicom::IAssociation* requester, int count)
{
    Ko::Net::Socket listener;
    ASSERT_EQ(Ko_CreateSocket(nullptr, listener.ReleaseAndGetAddressOf()), S_OK);
    // Port 0 leaves the choice to the system, so the endpoint is read back after Bind and used for
    // the requester's Connect.
    ASSERT_EQ(listener->Bind(Loopback(0).Get()), S_OK);
    ASSERT_EQ(listener->Listen(), S_OK);
    Ko::Net::Endpoint local;
    As<Ko::Net::ISocketInfo>(listener.Get())->GetLocalEndpoint(local.ReleaseAndGetAddressOf());
    // The acceptor needs its own thread because the requester's calls below wait for its answers.
    // It uses the listener by reference; the future is declared later and so destroyed first, and
    // its destructor waits for the task, also when an ASSERT returns early.
    auto acceptor = std::async(std::launch::async, [&] {
        Ko::Dicom::Association accepted = NewAssociation(0);
        if (listener->Accept(accepted.Get()) != S_OK)
            return;
        Ko::Dicom::AssociationData response = ResponseOf(accepted.Get());
        Ko::Dicom::PresentationContext context;
        response->GetPresentationContext(0, context.ReleaseAndGetAddressOf());
        context->AcceptTransferSyntax(0);
        if (accepted->Accept() != S_OK)
            return;
        // One Receive for each echo, then one more that does not return S_OK once the requester
        // releases; that ends the loop and lets this side release as well. With a count of 2 the
        // third Receive leaves the loop.
        for (;;) {
            Ko::Dicom::Dataset message;
            if (accepted->Receive(message.ReleaseAndGetAddressOf()) != S_OK)
                break;
            // The answer repeats the request's message id, element (0000,0110), by which the
            // requester can match the two.
            Ko::Handle<Vu::Dicom::Dataset> answer = EchoResponse(static_cast<std::uint16_t>(Us(message.Get(), 0x00000110)));
            accepted->Send(static_cast<Ko::Dicom::IDataset*>(answer.Get()));
        }
        accepted->ReleaseAssociation();
    });
    Propose(requester, "OURAE", {kVerification});
    // ISocket's Connect with an endpoint of its own is Request's negotiation.
    ASSERT_EQ(As<Ko::Net::ISocket>(requester)->Connect(local.Get()), S_OK) << RecordedMessage();
    for (int i = 0; i < count; ++i) {
        Ko::Handle<Vu::Dicom::Dataset> echo = EchoRequest();
        ASSERT_EQ(requester->Send(static_cast<Ko::Dicom::IDataset*>(echo.Get())), S_OK);
        Ko::Dicom::Dataset answer;
        ASSERT_EQ(requester->Receive(answer.ReleaseAndGetAddressOf()), S_OK);
    }
    EXPECT_EQ(requester->ReleaseAssociation(), S_OK);
    // Callers read their logs as soon as this function returns, so the acceptor has to be finished
    // by then.
    acceptor.get();
    listener->Close();
}

TEST(AssociationEvents, WhichListsASinkJoins)
{
    Ko::Dicom::Association association = NewAssociation(104);
    Ko::Handle<Ko::IEventSource> source = As<Ko::IEventSource>(association.Get());
    Plain neither;
    EXPECT_EQ(source->Advise(&neither), E_NOINTERFACE);
    EXPECT_EQ(source->Unadvise(&neither), E_NOINTERFACE);
    EXPECT_EQ(source->Advise(nullptr), E_INVALIDARG);
    EXPECT_EQ(source->Unadvise(nullptr), S_OK);
    EventLog both;
    // This sink has both interfaces but was not advised: the answer is 1, the value of S_FALSE,
    // and not the E_NOINTERFACE that a sink lacking an interface gets.
    EXPECT_EQ(source->Unadvise(static_cast<Ko::Dicom::IAssociationEvents*>(&both)), 1);
    EventLog dicomOnly(EventLog::AssociationOnly);
    EventLog socketOnly(EventLog::SocketOnly);
    EXPECT_EQ(source->Unadvise(static_cast<Ko::Dicom::IAssociationEvents*>(&dicomOnly)), E_NOINTERFACE);
    // One of the two interfaces is enough for Advise to succeed; the sink then joins just the list
    // it fits.
    EXPECT_EQ(source->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&dicomOnly)), S_OK);
    EXPECT_EQ(source->Advise(static_cast<Ko::Net::ISocketEvents*>(&socketOnly)), S_OK);
    EchoPair(association.Get(), 1);
    for (const std::string& e : dicomOnly.Events())
        EXPECT_TRUE(e.find("bytes") == std::string::npos && e != "connected" && e != "closed") << e;
    // One echo makes two message events, the request sent and the response received.
    EXPECT_EQ(dicomOnly.Count("message"), 2u);
    for (const std::string& e : socketOnly.Events())
        EXPECT_TRUE(e.rfind("bytes", 0) == 0 || e == "connected" || e == "closed") << e;
    EXPECT_EQ(socketOnly.Folded().front(), "connected");
    EXPECT_EQ(socketOnly.Folded().back(), "closed");
    EXPECT_EQ(source->Unadvise(static_cast<Ko::Dicom::IAssociationEvents*>(&dicomOnly)), S_OK);
    // In neither list now, and one interface short: the socket list's refusal.
    EXPECT_EQ(source->Unadvise(static_cast<Ko::Dicom::IAssociationEvents*>(&dicomOnly)), E_NOINTERFACE);
}

TEST(AssociationEvents, TwentySinksEachGetEveryEventAndAThrowingOneIsDropped)
{
    Ko::Dicom::Association association = NewAssociation(104);
    Ko::Handle<Ko::IEventSource> source = As<Ko::IEventSource>(association.Get());
    std::vector<std::unique_ptr<EventLog>> logs;
    for (int i = 0; i < 20; ++i) {
        // Sink 7 alone is given an event to throw on, in the middle of the list, so that sinks
        // before and after it show whether the others were disturbed.
        logs.push_back(std::make_unique<EventLog>(EventLog::Both, i == 7 ? "message sent" : nullptr));
        ASSERT_EQ(source->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(logs.back().get())), S_OK);
    }
    EchoPair(association.Get(), 2);
    // Comparing whole event lists checks the order as well as the number of events. Two echoes
    // give four message events.
    const std::vector<std::string> reference = logs[0]->Events();
    EXPECT_EQ(logs[0]->Count("message"), 4u);
    for (int i = 1; i < 20; ++i) {
        if (i == 7) {
            // Out of the association list after the event it threw from; its
            // socket events go on.
            EXPECT_EQ(logs[i]->Count("message sent"), 1u);
            EXPECT_EQ(logs[i]->Count("message received"), 0u);
            EXPECT_EQ(logs[i]->Count("release"), 0u);
            EXPECT_EQ(logs[i]->Events().back(), "closed");
        } else {
            EXPECT_EQ(logs[i]->Events(), reference) << i;
        }
    }
    // Sink 7 still succeeds here because it has stayed in the socket list. A second Unadvise finds
    // it in neither list and returns 1.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(source->Unadvise(static_cast<Ko::Dicom::IAssociationEvents*>(logs[i].get())), S_OK);
    EXPECT_EQ(source->Unadvise(static_cast<Ko::Dicom::IAssociationEvents*>(logs[7].get())), 1);
    // Every reference the lists took is given back.
    for (const auto& log : logs)
        EXPECT_EQ(log->References(), 1u);
}

TEST(AssociationEvents, RacingAdviseAndUnadviseWhileEventsFire)
{
    Ko::Dicom::Association association = NewAssociation(104);
    Ko::Handle<Ko::IEventSource> source = As<Ko::IEventSource>(association.Get());
    // Advised before the churn starts and left alone, so changes to the list around it must not
    // cost it an event: 50 echoes, 50 messages received.
    EventLog steady;
    ASSERT_EQ(source->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&steady)), S_OK);
    std::atomic<bool> done{false};
    // They outlive the firing: an event taken before an Unadvise may still call them.
    EventLog passing[4];
    std::thread churn([&] {
        while (!done) {
            for (EventLog& log : passing)
                source->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log));
            for (EventLog& log : passing)
                source->Unadvise(static_cast<Ko::Dicom::IAssociationEvents*>(&log));
        }
    });
    EchoPair(association.Get(), 50);
    // Reached even when an ASSERT fails inside EchoPair, since that returns from EchoPair alone.
    // The thread must be joined before it goes out of scope, or std::thread ends the process.
    done = true;
    churn.join();
    EXPECT_EQ(steady.Count("message received"), 50u);
    EXPECT_EQ(steady.Folded().back(), "closed");
}

}  // namespace association_events_tests
