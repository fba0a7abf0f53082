// PDUs against DCMTK: what echoscu sends equals what we build from the same
// parameters, and what storescp answers parses the same whole and byte by byte.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "association_data.h"
#include "dimse_message.h"
#include "kodicom/vr.h"
#include "pdu.h"
#include "raw_pdu_socket.h"
#include "testsupport/peer.h"

namespace dcmtk_pdu_tests {

using dicom_test::Bytes;
using Vu::Dicom::Adopt;
using Vu::Dicom::AssociationData;
using Vu::Dicom::AssociationDataPtr;
using DatasetPtr = Ko::Handle<Vu::Dicom::Dataset>;

// Implicit VR Little Endian, the default DICOM transfer syntax. Request proposes nothing else, so
// an accepted context can name no other syntax.
constexpr const char* kImplicit = "1.2.840.10008.1.2";

// DCMTK's implementation identity, from the version echoscu reports.
std::pair<std::string, std::string> DcmtkImplementation()
{
    const auto version = qm::test::RunCommand({"echoscu", "--version"});
    // The version is read from text such as " v3.6.7 ". Adding 2 to the match skips the space and
    // the "v", and the loop below drops the dots and stops at the next space, leaving "367".
    const std::size_t v = version.output.find(" v3.");
    std::string digits;
    for (std::size_t i = v + 2; i < version.output.size() && version.output[i] != ' '; ++i)
        if (version.output[i] != '.')
            digits += version.output[i];
    // "367" gives "1.2.276.0.7230010.3.0.3.6.7" and "OFFIS_DCMTK_367".
    std::string uid = "1.2.276.0.7230010.3.0";
    // Each digit becomes a UID component of its own, which is how "367" ends in ".3.6.7".
    for (char d : digits)
        uid += std::string(".") + d;
    return {uid, "OFFIS_DCMTK_" + digits};
}

// Builds an A-ASSOCIATE-RQ with a single presentation context, ID 1. The called title comes first,
// so echoscu's "-aet A -aec B" corresponds to Request("B", "A", ...).
AssociationDataPtr Request(const char* called, const char* calling, const char* abstract, std::uint32_t maximum)
{
    AssociationDataPtr data = Adopt(AssociationData::Create(1));
    data->calledAeTitle = called;
    data->callingAeTitle = calling;
    data->maximumLength = maximum;
    auto& context = data->ResetContext(1);
    context.abstractSyntax = abstract;
    context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kImplicit));
    return data;
}

// Turns parameters into PDU bytes. ParseNegotiation also uses it to compare two parsed results,
// since equal bytes mean equal content as far as the PDU can carry it.
Bytes Encode(const AssociationData& data)
{
    ko::chunk_buffer buffer;
    ko::dicom::encode_associate(buffer, data);
    return dicom_test::Content(buffer);
}

// Parses one negotiation PDU whole and one byte at a time; both must agree.
AssociationDataPtr ParseNegotiation(const Bytes& pdu, std::uint8_t expectedType, const AssociationData* proposed)
{
    AssociationDataPtr results[2];
    for (int way = 0; way < 2; ++way) {
        results[way] = Adopt(AssociationData::Create(1));
        // An A-ASSOCIATE-AC identifies contexts by ID and does not repeat their abstract syntaxes.
        // Seeding them from the request gives the parser the other half; a request or a rejection
        // needs no seed and passes nullptr.
        if (proposed)
            for (const auto& c : proposed->contexts) {
                auto& copy = results[way]->ResetContext(c->id);
                copy.abstractSyntax = c->abstractSyntax;
            }
        ko::dicom::associate_parser parser;
        const std::size_t piece = way == 0 ? pdu.size() : 1;
        std::uint8_t completed = 0;
        std::size_t at = 0;
        // The parser returns how many bytes it took and keeps its state between calls. The loop
        // stops at the first completed PDU, so trailing bytes would show up as at falling short of
        // pdu.size() below.
        while (at < pdu.size() && !completed) {
            at += parser.parse(pdu.data() + at, pdu.data() + std::min(pdu.size(), at + piece), *results[way].Get());
            completed = parser.take_completed();
        }
        EXPECT_EQ(completed, expectedType);
        EXPECT_EQ(at, pdu.size());
    }
    // A rejection (type 3) has no associate form to encode, so for it the two ways are compared
    // just by completed type and bytes consumed.
    if (results[0]->pduType != 3) {
        EXPECT_EQ(Encode(*results[0].Get()), Encode(*results[1].Get()));
    }
    return results[0];
}

TEST(DcmtkPdus, EchoscuAssociateRequestEqualsOurs)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("echoscu"), "DCMTK's echoscu");
    dicom_test::RawListener listener;
    // echoscu blocks until its peer answers, so it runs on another thread while this one plays the
    // server. The port is copied into the lambda.
    auto echoscu = std::async(std::launch::async, [port = listener.port()] {
        return qm::test::RunCommand({"echoscu", "-aet", "A", "-aec", "B", "127.0.0.1", std::to_string(port)}, {},
                                    std::chrono::seconds(30));
    });
    Bytes request;
    Bytes echo;
    {
        // The socket lives for this block alone. The C-ECHO is never answered, and peer is
        // destroyed before the wait on echoscu below.
        dicom_test::RawSocket peer = listener.Accept();
        request = peer.ReceivePdu();
        // Accept the verification context so that echoscu sends its C-ECHO.
        AssociationDataPtr parsed = ParseNegotiation(request, 1, nullptr);
        AssociationDataPtr response = Adopt(AssociationData::Create(2));
        response->PrepareResponse(*parsed.Get());
        response->maximumLength = 16384;
        ASSERT_EQ(response->contexts.size(), 1u);
        response->contexts[0]->AcceptTransferSyntax(0);
        ko::chunk_buffer buffer;
        ko::dicom::encode_associate(buffer, *response.Get());
        peer.Send(dicom_test::Content(buffer));
        echo = peer.ReceivePdu();
    }
    echoscu.wait();
    dicom_test::KeepCapture("echoscu-associate-rq", request);
    dicom_test::KeepCapture("echoscu-c-echo-rq", echo);

    const auto [uid, version] = DcmtkImplementation();
    AssociationDataPtr ours = Request("B", "A", "1.2.840.10008.1.1", 16384);
    ours->implementationClassUid = uid;
    ours->implementationVersionName = version;
    // The one difference allowed: the reserved byte after the context ID of
    // a proposed context, which DCMTK fills with 0xFF and we write as 0.
    Bytes theirs = request;
    // The fixed part of an associate request is 74 bytes. The application context item follows
    // with a 4-byte header and a 21-character UID, so the first presentation context item (type
    // 0x20) starts at offset 99. Its ID is at +4, and +6 is where an accept would carry the
    // result.
    const std::size_t context = 74 + 4 + 21;
    ASSERT_GT(theirs.size(), context + 8);
    ASSERT_EQ(theirs[context], 0x20);
    EXPECT_EQ(theirs[context + 6], 0xFF);
    theirs[context + 6] = 0;
    EXPECT_EQ(Encode(*ours.Get()), theirs);

    // Our C-ECHO-RQ equals echoscu's but for the Message ID value.
    DatasetPtr message = Vu::Dicom::Dataset::Create();
    // Creates an empty element, lets fill write its value and moves it into message, so text and
    // numeric elements share one path.
    auto put = [&](std::uint32_t tag, std::uint16_t vr, auto fill) {
        Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, vr);
        fill(element->Value());
        message->Put(std::move(element));
    };
    put(0x00000002, ko::dicom::vr::UI, [](auto& v) { v.append_text("1.2.840.10008.1.1"); });
    // Command field 0x0030 is C-ECHO-RQ and data set type 0x0101 says that no data set follows.
    // The message ID 0x0999 has no effect on the result, because echoscu's ID is copied over it
    // before the comparison.
    for (const auto& [tag, number] : {std::pair{0x00000100u, 0x0030}, {0x00000110u, 0x0999}, {0x00000800u, 0x0101}}) {
        const std::uint16_t value = static_cast<std::uint16_t>(number);
        put(tag, ko::dicom::vr::US, [value](auto& v) { v.append_numbers(std::span<const std::uint16_t>(&value, 1)); });
    }
    // Nobody answered this local proposal, so its context is marked accepted by hand:
    // encode_message refuses to send on a context whose result is not 0.
    ours->SetAccepted();
    ours->contexts[0]->result = 0;
    ko::chunk_buffer buffer;
    ko::dicom::encode_message(buffer, *ours.Get(), *message.Get());
    Bytes ourEcho = dicom_test::Content(buffer);
    // Equal sizes must be established first, because the fixed offsets below index into both
    // buffers.
    ASSERT_EQ(ourEcho.size(), echo.size());
    // The message ID is the value of the third element: after the PDU and PDV
    // headers, (0000,0000) and (0000,0002) of 12 and 26 bytes, and its own header.
    const std::size_t messageId = 12 + 12 + 26 + 10 + 8;
    // The offset comes to 68, so the element header starts at 60. Its tag (0000,0110) reads 00 00
    // 10 01 in little endian, which puts 0x10 at 62. These checks prove that the two bytes copied
    // next really are the message ID.
    ASSERT_EQ(echo[messageId - 8], 0x00);
    ASSERT_EQ(echo[messageId - 6], 0x10);
    ourEcho[messageId] = echo[messageId];
    ourEcho[messageId + 1] = echo[messageId + 1];
    EXPECT_EQ(ourEcho, echo);
    // Offset 20 is 12 bytes of PDU and PDV headers plus the 8-byte header of (0000,0000). The
    // value counts what follows it: 26 bytes for the SOP class and 10 for each of three US
    // elements, 56 in total.
    EXPECT_EQ(echo[20], 56);  // the group length
}

TEST(DcmtkPdus, StorescpAcceptReleaseAndReject)
{
    QM_REQUIRE_PEER(qm::test::HavePeer("storescp"), "DCMTK's storescp");
    // A new storescp is started for each round, since refusing is a command line option of the
    // whole process.
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "refused" : "accepted");
        int port = 0;
        auto storescp = dicom_test::StartListener(
            [refuse](int p) {
                std::vector<std::string> argv = {"storescp", "-aet", "STORESCP", "--ignore"};
                if (refuse)
                    argv.push_back("--refuse");
                argv.push_back(std::to_string(p));
                return argv;
            },
            port);
        ASSERT_TRUE(storescp);
        AssociationDataPtr request = Request("STORESCP", "KOTEST", "1.2.840.10008.1.1", 16384);
        dicom_test::RawSocket connection = dicom_test::RawSocket::Connect(port);
        connection.Send(Encode(*request.Get()));
        const Bytes answer = connection.ReceivePdu();
        if (refuse) {
            dicom_test::KeepCapture("storescp-associate-rj", answer);
            AssociationDataPtr parsed = ParseNegotiation(answer, 3, nullptr);
            BYTE result = 0, source = 0, reason = 0;
            ASSERT_EQ(parsed->GetRejection(&result, &source, &reason), S_OK);
            // A rejection is 10 bytes long with result, source and reason in its last three, so
            // the parsed values are checked against the raw PDU and not against fixed codes.
            EXPECT_EQ(result, answer[7]);
            EXPECT_EQ(source, answer[8]);
            EXPECT_EQ(reason, answer[9]);
            EXPECT_NE(result, 0);
            continue;
        }
        dicom_test::KeepCapture("storescp-associate-ac", answer);
        // The request goes along so that the abstract syntax, checked at the end, can be matched
        // to the answer by context ID.
        AssociationDataPtr parsed = ParseNegotiation(answer, 2, request.Get());
        // The titles travel in 16-byte fields padded with spaces; comparing with the bare names
        // shows that the padding is removed.
        EXPECT_EQ(parsed->calledAeTitle, "STORESCP");
        EXPECT_EQ(parsed->callingAeTitle, "KOTEST");
        EXPECT_EQ(parsed->maximumLength, 16384u);
        EXPECT_EQ(parsed->applicationContextName, "1.2.840.10008.3.1.1.1");
        EXPECT_FALSE(parsed->implementationClassUid.empty());
        ASSERT_EQ(parsed->contexts.size(), 1u);
        EXPECT_EQ(parsed->contexts[0]->result, 0);
        // The pointer is asserted before the next line dereferences it.
        ASSERT_NE(parsed->contexts[0]->Accepted(), nullptr);
        EXPECT_STREQ(parsed->contexts[0]->Accepted()->uid, kImplicit);
        EXPECT_EQ(parsed->contexts[0]->abstractSyntax, "1.2.840.10008.1.1");

        ko::chunk_buffer release;
        ko::dicom::encode_release(release, ko::dicom::pdu_release_rq);
        connection.Send(dicom_test::Content(release));
        const Bytes rp = connection.ReceivePdu();
        dicom_test::KeepCapture("storescp-release-rp", rp);
        // The release reply is parsed whole and then byte by byte, each time with a new parser. A
        // result of 0 means unfinished, which keeps the inner loop going until the PDU is complete
        // or the bytes run out.
        for (std::size_t piece : {rp.size(), std::size_t{1}}) {
            ko::dicom::release_parser parser;
            for (std::size_t at = 0; at < rp.size() && !parser.result();)
                at += parser.parse(rp.data() + at, rp.data() + std::min(rp.size(), at + piece));
            EXPECT_EQ(parser.result(), ko::dicom::pdu_release_rp);
        }
    }
}

}  // namespace dcmtk_pdu_tests
