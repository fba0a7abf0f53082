// Abort from a second thread against each operation blocked on a silent
// loopback peer; the blocked operation's error path and Abort both
// disconnect at once. Run under ThreadSanitizer by scripts/tsan.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "association_data.h"
#include "association_test_support.h"
#include "pdu.h"

namespace association_racing_tests {

using namespace assoc_test;
using dicom_test::Bytes;

Bytes AcceptVerification()
{
    Ko::Handle<Vu::Dicom::AssociationData> ac = Vu::Dicom::Adopt(Vu::Dicom::AssociationData::Create(2));
    ac->calledAeTitle = "RAW";
    ac->callingAeTitle = "KOTEST";
    ac->applicationContextName = std::string(Vu::Dicom::DicomApplicationContext);
    // Zero stands for no limit on PDU length in DICOM, so the peer's acceptance puts no cap on
    // what the large Send may put in one PDU.
    ac->maximumLength = 0;
    ac->ResetContext(1).transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kImplicit));
    ko::chunk_buffer buffer;
    ko::dicom::encode_associate(buffer, *ac.Get());
    return dicom_test::Content(buffer);
}

// NameOf uses these values as indexes, so the order here must match its table of names.
enum class Blocked { Request, Receive, Release, Send };

class AssociationRacing : public ::testing::TestWithParam<Blocked> {};

// The peer goes silent at the point where the chosen operation needs it. The operation runs on one
// thread, Abort on another, and the operation must then return by itself.
TEST_P(AssociationRacing, AbortEndsTheBlockedOperation)
{
    const Blocked blocked = GetParam();
    dicom_test::RawListener listener;
    Ko::Dicom::Association association = NewAssociation(listener.port());
    EventLog log;
    ASSERT_EQ(As<Ko::IEventSource>(association.Get())->Advise(static_cast<Ko::Dicom::IAssociationEvents*>(&log)), S_OK);
    Propose(association.Get(), "RAW", {kVerification});
    // Set once the peer has read our request and, except in the Request case, answered it. Only
    // the Request case waits for it, because Request has not returned there.
    std::promise<void> established;
    std::thread peer([&] {
        // An exception that leaves a std::thread function ends the whole process, so everything is
        // caught here.
        try {
            dicom_test::RawSocket raw = listener.Accept();
            raw.ReceivePdu();
            // In the Request case the answer is withheld, which keeps Request waiting in the
            // negotiation.
            if (blocked != Blocked::Request)
                raw.Send(AcceptVerification());
            established.set_value();
            // Silent, reading nothing more, until our side closes.
            pollfd p{raw.fd(), POLLRDHUP, 0};
            ::poll(&p, 1, 20000);
        } catch (...) {
        }
    });
    if (blocked == Blocked::Request) {
        auto request = std::async(std::launch::async, [&] { return association->Request(); });
        established.get_future().wait();
        // The peer already has the request; the pause gives Request time to settle into its wait
        // for the answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(association->Abort(), S_OK);
        EXPECT_LT(request.get(), 0);
    } else {
        ASSERT_EQ(association->Request(), S_OK) << RecordedMessage();
        std::future<HRESULT> operation;
        // Declared outside the switch because the asynchronous Send uses the raw pointer, and the
        // dataset has to live until operation.get() returns.
        Ko::Handle<Vu::Dicom::Dataset> big;
        switch (blocked) {
        case Blocked::Receive:
            operation = std::async(std::launch::async, [&] {
                Ko::Dicom::Dataset message;
                return association->Receive(message.ReleaseAndGetAddressOf());
            });
            break;
        case Blocked::Release:
            operation = std::async(std::launch::async, [&] { return association->ReleaseAssociation(); });
            break;
        default: {
            // More than the socket buffers hold, to a peer that reads nothing.
            big = EchoRequest();
            Ko::Handle<Vu::Dicom::Element> blob = Vu::Dicom::Element::Create(0x00091001, ko::dicom::vr::OB);
            // 64 << 20 is 67,108,864 bytes, 64 MiB.
            std::vector<std::uint8_t> bytes(64 << 20, 0x5A);
            blob->Value().append_numbers(std::span<const std::uint8_t>(bytes.data(), bytes.size()));
            big->Put(blob);
            operation = std::async(std::launch::async, [&] { return association->Send(static_cast<Ko::Dicom::IDataset*>(big.Get())); });
        }
        }
        // Gives the operation time to reach its blocking call, so that Abort meets it there.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(association->Abort(), S_OK);
        const HRESULT result = operation.get();
        // A blocked release ends its exchange quietly and still shuts down.
        if (blocked == Blocked::Release) {
            EXPECT_EQ(result, S_OK);
        } else {
            // The interrupted Receive or Send must report a failure, not the 1 that stands for an
            // orderly release.
            EXPECT_LT(result, 0);
        }
    }
    EXPECT_EQ(association->IsEstablished(), 0);
    EXPECT_EQ(association->Abort(), S_OK);  // a second Abort finds nothing to do
    // The peer's poll ends when our side closes, so the join is quick after Abort; otherwise it is
    // held for at most the 20 seconds of the poll.
    peer.join();
    // Holds for the Release case too: an aborted release must not be logged as answered.
    EXPECT_EQ(log.Count("release received"), 0u);
}

// Gives each case a readable test name in place of a number.
std::string NameOf(const ::testing::TestParamInfo<Blocked>& info)
{
    static const char* const names[] = {"Request", "Receive", "Release", "Send"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachOperation, AssociationRacing,
                         ::testing::Values(Blocked::Request, Blocked::Receive, Blocked::Release, Blocked::Send), NameOf);

}  // namespace association_racing_tests
