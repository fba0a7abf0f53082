// The PDU writers and the three receive parsers, fed whole and in pieces.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <system_error>

#include "a_abort.h"
#include "association_data.h"
#include "kodicom/errors.h"
#include "pdu.h"
#include "raw_pdu_socket.h"

namespace pdu_tests {

using dicom_test::Bytes;
using Vu::Dicom::Adopt;
using Vu::Dicom::AssociationData;
using Vu::Dicom::AssociationDataPtr;

// Verification SOP class and Implicit VR Little Endian, 17 characters each. Item lengths expected
// below rest on that count, such as 4 + 17 = 21 for one encoded syntax item.
constexpr const char* kEcho = "1.2.840.10008.1.1";
constexpr const char* kImplicit = "1.2.840.10008.1.2";

// A request (PDU type 1) that proposes one context, id 1, with one transfer syntax. The tests take
// it as a valid baseline and change one thing at a time, so new defaults here shift the offsets
// and lengths they expect.
AssociationDataPtr EchoRequest(const char* called = "SERVER", const char* calling = "CLIENT")
{
    AssociationDataPtr data = Adopt(AssociationData::Create(1));
    data->calledAeTitle = called;
    data->callingAeTitle = calling;
    data->maximumLength = 16384;
    data->implementationClassUid = "1.2.3.4";
    data->implementationVersionName = "KO_TEST";
    auto& context = data->ResetContext(1);
    context.abstractSyntax = kEcho;
    context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(kImplicit));
    return data;
}

// Picks the writer by PDU type: 3 goes to the reject writer, anything else to the one that writes
// both requests and accepts. Comparing two encodings is also how these tests compare two
// AssociationData objects.
Bytes Encode(const AssociationData& data)
{
    ko::chunk_buffer buffer;
    if (data.pduType == 3)
        ko::dicom::encode_associate_reject(buffer, data);
    else
        ko::dicom::encode_associate(buffer, data);
    return dicom_test::Content(buffer);
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// The offset of the first item of a type at or after `from`, walking items.
std::size_t FindItem(const Bytes& pdu, std::uint8_t type, std::size_t from = 74)
{
    // The default start, 74, is the 6-byte PDU header plus 68 bytes of fixed fields. The bound
    // keeps the 4-byte item header readable; an item whose length runs past the end just ends the
    // walk.
    for (std::size_t at = from; at + 4 <= pdu.size();) {
        if (pdu[at] == type)
            return at;
        // Big-endian length that excludes the item's own 4 header bytes, hence the step of 4 +
        // length over a plain item. Context items (0x20, 0x21) have 4 more bytes, starting with
        // the context id, before their first sub-item, hence the step of 8; user information
        // (0x50) starts its sub-items right after the header.
        const std::size_t length = std::size_t{pdu[at + 2]} << 8 | pdu[at + 3];
        // Top-level items hold sub-items: step into them.
        at += (pdu[at] == 0x20 || pdu[at] == 0x21) ? 8 : pdu[at] == 0x50 ? 4 : 4 + length;
    }
    return std::string::npos;
}

// What a parse ended with: the completed PDU type and bytes consumed, or the
// error it raised ("dicom:N" or "abort:S,R").
struct Outcome {
    // Stays 0 when the input runs out before a PDU is complete, and when the parser throws.
    std::uint8_t completed = 0;
    std::size_t consumed = 0;
    std::string error;
};

// Feeds the input in slices of at most `piece` bytes, like a socket handing over partial receives,
// and stops at the first completed PDU. Bytes behind that PDU stay unread, so `consumed` shows
// where the parser stopped.
Outcome ParseAssociate(const Bytes& bytes, AssociationData& into, std::size_t piece)
{
    ko::dicom::associate_parser parser;
    Outcome outcome;
    try {
        for (std::size_t at = 0; at < bytes.size() && !outcome.completed;) {
            const std::size_t end = std::min(bytes.size(), at + piece);
            const std::size_t used = parser.parse(bytes.data() + at, bytes.data() + end, into);
            outcome.completed = parser.take_completed();
            // The parser may leave bytes of a slice unread only when it has just completed a PDU;
            // otherwise it has to take the whole slice.
            if (!outcome.completed && at + used < end)
                ADD_FAILURE() << "the parser stopped early without completing";
            at += used;
            outcome.consumed = at;
        }
    } catch (const std::system_error& e) {
        // The category name is part of the text, so an error with the same number from another
        // category does not match an expected "dicom:N".
        outcome.error = std::string(e.code().category().name()) + ":" + std::to_string(e.code().value());
    } catch (const ko::dicom::a_abort& e) {
        outcome.error = "abort:" + std::to_string(e.source()) + "," + std::to_string(e.reason());
    }
    return outcome;
}

// Whole and one byte at a time must agree; returns the whole-input outcome.
Outcome ParseBothWays(const Bytes& bytes, AssociationDataPtr& whole)
{
    // Each run fills its own fresh object, so nothing parsed in one run can hide a gap in the
    // other.
    whole = Adopt(AssociationData::Create(1));
    AssociationDataPtr single = Adopt(AssociationData::Create(1));
    // A piece larger than the input is clamped to its end, which gives a single parse call with
    // everything in it.
    const Outcome a = ParseAssociate(bytes, *whole.Get(), bytes.size() + 1);
    const Outcome b = ParseAssociate(bytes, *single.Get(), 1);
    EXPECT_EQ(a.error, b.error);
    // After an error only the error text has to agree: how far each run got, and what it had
    // filled in by then, depends on the slicing.
    if (a.error.empty()) {
        EXPECT_EQ(a.completed, b.completed);
        EXPECT_EQ(a.consumed, b.consumed);
        EXPECT_EQ(Encode(*whole.Get()), Encode(*single.Get()));
    }
    return a;
}

TEST(AssociatePdu, RequestLayout)
{
    AssociationDataPtr request = EchoRequest();
    const Bytes pdu = Encode(*request.Get());
    ASSERT_GE(pdu.size(), 74u);
    EXPECT_EQ(pdu[0], 1);
    // The PDU length is a 32-bit big-endian number at offset 2 that does not count the 6 header
    // bytes.
    EXPECT_EQ(std::size_t{pdu[2]} << 24 | std::size_t{pdu[3]} << 16 | std::size_t{pdu[4]} << 8 | pdu[5],
              pdu.size() - 6);
    // AE titles have fixed 16-byte fields, called at 10 and calling at 26, padded with trailing
    // spaces.
    EXPECT_EQ(std::string(pdu.begin() + 10, pdu.begin() + 26), "SERVER          ");
    EXPECT_EQ(std::string(pdu.begin() + 26, pdu.begin() + 42), "CLIENT          ");
    const std::size_t context = FindItem(pdu, 0x20);
    ASSERT_NE(context, std::string::npos);
    // 4 bytes of context id, result and reserved fields, then the abstract and the transfer syntax
    // sub-items: 4 + (4 + 17) + (4 + 17) = 46.
    EXPECT_EQ(pdu[context + 2] << 8 | pdu[context + 3], 46);
    const std::size_t maximum = FindItem(pdu, 0x51);
    ASSERT_NE(maximum, std::string::npos);
    // 16384 is 0x4000, written as four big-endian bytes.
    EXPECT_EQ(Bytes(pdu.begin() + maximum + 4, pdu.begin() + maximum + 8), (Bytes{0x00, 0x00, 0x40, 0x00}));
}

TEST(AssociatePdu, WriterEdgeCases)
{
    struct Case {
        const char* name;
        std::function<void(AssociationData&)> change;
        std::uint8_t item;
        // May be just a prefix of the item, or run past its end to pin down what follows it.
        Bytes expected;  // the item from its header on
    };
    const Case cases[] = {
        {"rejected accept-form context", [](AssociationData& d) {
             // The rejected context has length 4: id 1, a reserved byte, reason 3, a reserved byte
             // and no transfer syntax. The closing 0x50 proves that the user information item
             // follows at once, although the context still lists a syntax.
             d.pduType = 2;
             d.contexts[0]->itemType = 0x21;
             d.contexts[0]->RejectWithReason(3);
         }, 0x21, {0x21, 0, 0, 4, 1, 0, 3, 0, 0x50}},
        {"roles SCU 0 SCP 1", [](AssociationData& d) { d.contexts[0]->SetRoles(0, 1); }, 0x54,
         {0x54, 0, 0, 21, 0, 17, '1', '.', '2', '.', '8', '4', '0', '.', '1', '0', '0', '0', '8', '.', '1', '.', '1', 0, 1}},
        {"long AE title cut to 16", [](AssociationData& d) { d.calledAeTitle = "ABCDEFGHIJKLMNOPQRST"; }, 0x10,
         {0x10, 0, 0, 21}},
        {"identity, request form", [](AssociationData& d) {
             // The length 11 is type (1) + response flag (1) + length and "ann" (2 + 3) + length
             // and "pw" (2 + 2).
             d.identityMark = 0x58;
             d.identity = {2, 1, "ann", "pw"};
         }, 0x58, {0x58, 0, 0, 11, 2, 1, 0, 3, 'a', 'n', 'n', 0, 2, 'p', 'w'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssociationDataPtr data = EchoRequest();
        c.change(*data.Get());
        const Bytes pdu = Encode(*data.Get());
        const std::size_t at = FindItem(pdu, c.item, c.item == 0x10 ? 74 : 74);
        ASSERT_NE(at, std::string::npos);
        // Guards the iterator range on the next line; a PDU that is too short fails here instead
        // of being read past its end.
        ASSERT_LE(at + c.expected.size(), pdu.size());
        EXPECT_EQ(Bytes(pdu.begin() + at, pdu.begin() + at + c.expected.size()), c.expected);
        // Everything we write reads back the same.
        AssociationDataPtr parsed;
        const Outcome outcome = ParseBothWays(pdu, parsed);
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(Encode(*parsed.Get()), pdu);
    }
    // The table compares items from offset 74 on, so the cut title in the fixed fields is checked
    // separately: 20 letters go in and the first 16, A to P, come out.
    AssociationDataPtr data = EchoRequest();
    data->calledAeTitle = "ABCDEFGHIJKLMNOPQRST";
    const Bytes pdu = Encode(*data.Get());
    EXPECT_EQ(std::string(pdu.begin() + 10, pdu.begin() + 26), "ABCDEFGHIJKLMNOP");
}

// An encoded accept (type 2) that answers one context. A null syntax leaves that context without a
// transfer syntax sub-item.
Bytes AcceptFor(std::uint8_t id, std::uint8_t result, const char* syntax)
{
    AssociationDataPtr ac = Adopt(AssociationData::Create(2));
    ac->calledAeTitle = "STORESCP";
    // The inner space matters: ParsedValues expects the parser to end the title there.
    ac->callingAeTitle = "MY AE";
    auto& context = ac->ResetContext(id);
    context.result = result;
    if (syntax)
        context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(syntax));
    ac->maximumLength = 4096;
    return Encode(*ac.Get());
}

TEST(AssociatePdu, ParserEdgeCases)
{
    const Bytes request = Encode(*EchoRequest().Get());
    const Bytes release = {5, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    Bytes acThenMore = AcceptFor(1, 0, kImplicit);
    // Taken before the extra bytes are appended, since it is the count the parser has to stop at.
    const std::size_t acSize = acThenMore.size();
    Append(acThenMore, {4, 0, 0, 0});
    Bytes noUserInfo = request;
    noUserInfo.resize(FindItem(request, 0x50));
    // With the user information item cut off, the length has to be corrected, or the parser would
    // wait for more bytes instead of reporting the missing item. Patching the low byte is enough
    // because the length stays below 256.
    noUserInfo[5] = static_cast<std::uint8_t>(noUserInfo.size() - 6);
    Bytes overrun = request;
    overrun[FindItem(request, 0x52) + 3] += 40;  // a sub-item past its item and PDU
    // 6 header bytes plus 68 zero bytes fill exactly the fixed part, so the parser gets past it
    // and still expects nearly 4 GB of items.
    Bytes huge = {1, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    Append(huge, Bytes(68, 0));
    Bytes unknownSyntax = request;
    // Skips the 4-byte item header and 16 characters to reach the last digit of the UID. The
    // length is unchanged, so only the lookup of the syntax can fail.
    unknownSyntax[FindItem(request, 0x40) + 4 + 16] = '9';  // 1.2.840.10008.1.9
    // A transfer syntax sub-item inside the user information item.
    Bytes unknownContext = AcceptFor(7, 0, nullptr);
    const Bytes syntaxItem = {0x40, 0, 0, 17, '1', '.', '2', '.', '8', '4', '0', '.', '1', '0', '0', '0', '8', '.', '1', '.', '2'};
    Append(unknownContext, syntaxItem);
    // The 21 appended bytes (4 + 17) are added to both the PDU length and the user information
    // length. The framing stays valid and the error comes from the misplaced sub-item alone.
    unknownContext[5] += 21;
    unknownContext[FindItem(unknownContext, 0x50) + 3] += 21;

    struct Case {
        const char* name;
        Bytes input;
        std::uint8_t completed;
        std::size_t consumed;
        const char* error;
    };
    // Error 8 is a known PDU type at the wrong time, 6 a malformed or unknown one, 14 a context
    // mismatch. Several inputs stop right after the 6-byte header, so the parser has to refuse
    // them from the header alone.
    const Case cases[] = {
        {"request", request, 1, request.size(), ""},
        {"accept followed by the next PDU", acThenMore, 2, acSize, ""},
        {"reject", {3, 0, 0, 0, 0, 4, 0, 1, 2, 3}, 3, 10, ""},
        {"abort during negotiation", {7, 0, 0, 0, 0, 4, 0, 0, 2, 0}, 0, 0, "abort:2,0"},
        {"release request during negotiation", release, 0, 0, "dicom:8"},
        {"data during negotiation", {4, 0, 0, 0, 0, 0}, 0, 0, "dicom:8"},
        {"type 9", {9, 0, 0, 0, 0, 4}, 0, 0, "dicom:6"},
        {"PDU length 0", {1, 0, 0, 0, 0, 0}, 0, 0, "dicom:6"},
        {"PDU length 1", {2, 0, 0, 0, 0, 1, 0}, 0, 0, "dicom:6"},
        {"no user information item", noUserInfo, 0, 0, "dicom:6"},
        {"sub-item overruns the PDU", overrun, 0, 0, "dicom:6"},
        {"unknown transfer syntax", unknownSyntax, 0, 0, "dicom:6"},
        {"transfer syntax of no context", unknownContext, 0, 0, "dicom:14"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssociationDataPtr parsed;
        const Outcome outcome = ParseBothWays(c.input, parsed);
        EXPECT_EQ(outcome.error, c.error);
        // For failing inputs the completed type and the count in the table are placeholders and
        // are not compared.
        if (!*c.error) {
            EXPECT_EQ(outcome.completed, c.completed);
            EXPECT_EQ(outcome.consumed, c.consumed);
        }
    }
    // A declared length of 0xFFFFFFFF reserves nothing: the parser just waits.
    AssociationDataPtr parsed = Adopt(AssociationData::Create(1));
    ko::dicom::associate_parser parser;
    // The parser takes the 74 bytes, raises nothing and reports no completed PDU.
    EXPECT_EQ(parser.parse(huge.data(), huge.data() + huge.size(), *parsed.Get()), huge.size());
    EXPECT_EQ(parser.take_completed(), 0);
}

TEST(AssociatePdu, ParsedValues)
{
    AssociationDataPtr parsed;
    // The target object was created as a request; parsing the accept has to change its type to 2.
    ASSERT_EQ(ParseBothWays(AcceptFor(1, 0, kImplicit), parsed).completed, 2);
    EXPECT_EQ(parsed->pduType, 2);
    EXPECT_EQ(parsed->calledAeTitle, "STORESCP");
    // "MY AE" went out, but the title is read up to its first space.
    EXPECT_EQ(parsed->callingAeTitle, "MY");
    EXPECT_EQ(parsed->maximumLength, 4096u);

    ASSERT_EQ(ParseBothWays({3, 0, 0, 0, 0, 4, 0, 1, 2, 3}, parsed).error, "");
    BYTE result = 0, source = 0, reason = 0;
    // The four content bytes of the reject are 0, 1, 2, 3: the first is reserved, the others are
    // result, source and reason.
    ASSERT_EQ(parsed->GetRejection(&result, &source, &reason), S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(source, 2);
    EXPECT_EQ(reason, 3);

    // An accept naming context 5 changes only context 5 of what was proposed.
    AssociationDataPtr request = EchoRequest();
    // Together with context 1 from EchoRequest this gives three contexts, so id 3 is at index 1
    // and id 5 at index 2.
    for (std::uint8_t id : {3, 5}) {
        auto& context = request->ResetContext(id);
        context.abstractSyntax = "1.2.840.10008.5.1.4.1.1.7";
        context.transferSyntaxes = {ko::dicom::find_transfer_syntax(kImplicit),
                                    ko::dicom::find_transfer_syntax("1.2.840.10008.1.2.1")};
    }
    request->contexts[2]->abstractSyntax = "1.2.840.10008.5.1.4.1.1.2";
    const Bytes ac = AcceptFor(5, 0, "1.2.840.10008.1.2.1");
    // Driven directly rather than through ParseBothWays, which would parse into an empty object
    // instead of the proposed contexts.
    ko::dicom::associate_parser parser;
    EXPECT_EQ(parser.parse(ac.data(), ac.data() + ac.size(), *request.Get()), ac.size());
    ASSERT_EQ(parser.take_completed(), 2);
    ASSERT_EQ(request->contexts.size(), 3u);
    EXPECT_EQ(request->contexts[1]->transferSyntaxes.size(), 2u);
    // The accepted syntax replaces the two proposed ones instead of being added to them, while the
    // abstract syntax, which AcceptFor does not set, keeps its proposed value.
    EXPECT_EQ(request->contexts[2]->transferSyntaxes.size(), 1u);
    EXPECT_STREQ(request->contexts[2]->transferSyntaxes[0]->uid, "1.2.840.10008.1.2.1");
    EXPECT_EQ(request->contexts[2]->abstractSyntax, "1.2.840.10008.5.1.4.1.1.2");

    // An identity answered by the peer, its sub-item split across receives.
    AssociationDataPtr acData = Adopt(AssociationData::Create(2));
    acData->identityMark = 0x59;
    // 300 is above 255, so both bytes of the length field count (0x01, 0x2C).
    acData->identity.primary = std::string(300, 'k');
    const Bytes withIdentity = Encode(*acData.Get());
    ASSERT_EQ(ParseBothWays(withIdentity, parsed).error, "");
    EXPECT_EQ(parsed->identityMark, 0x59);
    EXPECT_EQ(parsed->identity.primary, std::string(300, 'k'));
}

// ---- data transfer and release ----

// Collects fragments the way the message assembler is fed.
class RecordingSink : public ko::dicom::pdv_sink {
public:
    std::size_t fragment_bytes(const std::uint8_t* bytes, std::size_t count) override
    {
        data.append(reinterpret_cast<const char*>(bytes), count);
        return count;
    }
    // Returns 1 for the fragment marked last and 0 otherwise. ParseData feeds the parser until it
    // has events pending, so this result decides where a message ends.
    int fragment_end(std::uint8_t, std::uint8_t control) override
    {
        ends.push_back(control);
        return control & ko::dicom::pdv_last ? 1 : 0;
    }
    std::string data;
    std::vector<std::uint8_t> ends;
};

// Builds a P-DATA PDU with one PDV. The PDV length counts id, control byte and fragment; the PDU
// length adds the 4-byte PDV length field. For "ab" that is 4 and 8, 14 bytes in total. A
// pdvLength of 0 or more falsifies the PDV length alone and leaves the PDU length true; the 64-bit
// type lets 0xFFFFFFFF and the default -1 coexist.
Bytes Pdata(std::uint8_t id, std::uint8_t control, const std::string& fragment, std::int64_t pdvLength = -1)
{
    const std::uint32_t item = pdvLength < 0 ? static_cast<std::uint32_t>(fragment.size() + 2)
                                             : static_cast<std::uint32_t>(pdvLength);
    const std::uint32_t pdu = static_cast<std::uint32_t>(fragment.size() + 6);
    Bytes bytes = {4, 0, static_cast<std::uint8_t>(pdu >> 24), static_cast<std::uint8_t>(pdu >> 16),
                   static_cast<std::uint8_t>(pdu >> 8), static_cast<std::uint8_t>(pdu),
                   static_cast<std::uint8_t>(item >> 24), static_cast<std::uint8_t>(item >> 16),
                   static_cast<std::uint8_t>(item >> 8), static_cast<std::uint8_t>(item), id, control};
    for (char c : fragment)
        bytes.push_back(static_cast<std::uint8_t>(c));
    return bytes;
}

struct DataOutcome {
    std::string data;
    std::vector<std::uint8_t> ends;
    bool release = false;
    // Set only when parsing ends without an exception, so it stays 0 after an error.
    std::size_t consumed = 0;
    std::string error;
};

DataOutcome ParseData(const Bytes& bytes, std::size_t piece)
{
    ko::dicom::pdata_parser parser;
    RecordingSink sink;
    DataOutcome outcome;
    try {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const std::size_t end = std::min(bytes.size(), at + piece);
            at += parser.parse(bytes.data() + at, bytes.data() + end, sink);
            // A finished message or a release request ends the run, even with input left over, so
            // that the caller can act on it before the next PDU is read.
            if (parser.pending_events()) {
                outcome.release = parser.release_requested();
                break;
            }
        }
        outcome.consumed = at;
    } catch (const std::system_error& e) {
        outcome.error = "dicom:" + std::to_string(e.code().value());
    } catch (const ko::dicom::a_abort& e) {
        outcome.error = "abort:" + std::to_string(e.source()) + "," + std::to_string(e.reason());
    }
    // Copied after the handlers, so fragments delivered before an error are still reported. The
    // case with another context mid-message relies on it: "ab" arrives, then error 14.
    outcome.data = sink.data;
    outcome.ends = sink.ends;
    return outcome;
}

TEST(DataPdu, ParserEdgeCases)
{
    // Control bit 0x01 marks a command fragment and 0x02 the last one, so 0x03 is the last command
    // fragment and 0x02 alone a last data set fragment.
    Bytes twoFragments = Pdata(1, 0x01, "ab");
    Append(twoFragments, Pdata(1, 0x03, "cd"));
    Append(twoFragments, {5, 0});  // the next PDU's first bytes stay unread
    Bytes otherContext = Pdata(1, 0x01, "ab");
    Append(otherContext, Pdata(3, 0x03, "cd"));
    Bytes hugePdv = Pdata(1, 0x01, "ab", 0xFFFFFFFF);
    // The true PDV length for "abc" is 5; 6 reaches one byte beyond the PDU.
    Bytes pdvPastPdu = Pdata(1, 0x03, "abc", 6);
    Bytes emptyPdu = {4, 0, 0, 0, 0, 0};
    Append(emptyPdu, Pdata(1, 0x03, ""));
    // Three content bytes cannot hold the 4-byte PDV length field.
    Bytes cutHeader = {4, 0, 0, 0, 0, 3, 0, 0, 0};
    struct Case {
        const char* name;
        Bytes input;
        std::string data;
        std::vector<std::uint8_t> ends;
        bool release;
        std::size_t consumed;
        const char* error;
    };
    // Error 7 covers a PDV length too small for id and control byte, and a message that starts
    // with a data set; 6 covers broken framing and unknown types.
    const Case cases[] = {
        {"two fragments then the next PDU", twoFragments, "abcd", {1, 3}, false, twoFragments.size() - 2, ""},
        {"release request", {5, 0, 0, 0, 0, 4, 0, 0, 0, 0}, "", {}, true, 10, ""},
        {"empty P-DATA and an empty last fragment", emptyPdu, "", {3}, false, emptyPdu.size(), ""},
        {"abort", {7, 0, 0, 0, 0, 4, 0, 0, 2, 6}, "", {}, false, 0, "abort:2,6"},
        {"first fragment a data set", Pdata(1, 0x02, "ab"), "", {}, false, 0, "dicom:7"},
        {"PDV length 0", Pdata(1, 0x03, "", 0), "", {}, false, 0, "dicom:7"},
        {"PDV length 1", Pdata(1, 0x03, "", 1), "", {}, false, 0, "dicom:7"},
        {"PDV length 0xFFFFFFFF", hugePdv, "", {}, false, 0, "dicom:6"},
        {"PDV past its PDU", pdvPastPdu, "", {}, false, 0, "dicom:6"},
        {"PDV header cut by the PDU", cutHeader, "", {}, false, 0, "dicom:6"},
        {"another context mid-message", otherContext, "ab", {1}, false, 0, "dicom:14"},
        {"associate request", {1, 0, 0, 0, 0, 4}, "", {}, false, 0, "dicom:8"},
        {"release answer", {6, 0, 0, 0, 0, 4}, "", {}, false, 0, "dicom:8"},
        {"type 8", {8, 0, 0, 0, 0, 4}, "", {}, false, 0, "dicom:6"},
    };
    for (const Case& c : cases) {
        // Pieces of 5 end one byte short of the 6-byte PDU header, so header fields are split at
        // other places than in the byte-by-byte run.
        for (std::size_t piece : {c.input.size() + 1, std::size_t{1}, std::size_t{5}}) {
            SCOPED_TRACE(std::string(c.name) + " in pieces of " + std::to_string(piece));
            const DataOutcome outcome = ParseData(c.input, piece);
            EXPECT_EQ(outcome.error, c.error);
            // Data and fragment ends are compared for failing inputs too, which shows that nothing
            // from a refused PDV reached the sink.
            EXPECT_EQ(outcome.data, c.data);
            EXPECT_EQ(outcome.ends, c.ends);
            if (!*c.error) {
                EXPECT_EQ(outcome.release, c.release);
                EXPECT_EQ(outcome.consumed, c.consumed);
            }
        }
    }
}

TEST(ReleasePdu, WaitOutcomes)
{
    struct Case {
        const char* name;
        Bytes input;
        std::uint8_t result;
        const char* error;
    };
    // While waiting for the release answer, an abort is reported as error 8 like P-DATA, not as an
    // a_abort exception; one of those would escape the handler below and fail the test. A release
    // request from the peer is a valid result, 5, not an error.
    const Case cases[] = {
        {"release answer", {6, 0, 0, 0, 0, 4, 0, 0, 0, 0}, 6, ""},
        {"release collision", {5, 0, 0, 0, 0, 4, 0, 0, 0, 0}, 5, ""},
        {"P-DATA", {4, 0, 0, 0, 0, 4, 0, 0, 0, 0}, 0, "dicom:8"},
        {"abort", {7, 0, 0, 0, 0, 4, 0, 0, 0, 0}, 0, "dicom:8"},
        {"length 5", {6, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0}, 0, "dicom:6"},
        {"type 8", {8, 0, 0, 0, 0, 4, 0, 0, 0, 0}, 0, "dicom:6"},
    };
    for (const Case& c : cases) {
        for (std::size_t piece : {c.input.size(), std::size_t{1}}) {
            SCOPED_TRACE(c.name);
            ko::dicom::release_parser parser;
            std::string error;
            try {
                // A result of 0 means still waiting, so the loop ends with the first accepted PDU
                // or with the exception.
                for (std::size_t at = 0; at < c.input.size() && !parser.result();) {
                    const std::size_t end = std::min(c.input.size(), at + piece);
                    at += parser.parse(c.input.data() + at, c.input.data() + end);
                }
            } catch (const std::system_error& e) {
                error = "dicom:" + std::to_string(e.code().value());
            }
            EXPECT_EQ(error, c.error);
            EXPECT_EQ(parser.result(), c.result);
        }
    }
    ko::chunk_buffer buffer;
    ko::dicom::encode_release(buffer, ko::dicom::pdu_release_rp);
    EXPECT_EQ(dicom_test::Content(buffer), (Bytes{6, 0, 0, 0, 0, 4, 0, 0, 0, 0}));
}

TEST(AAbort, CarriesSourceAndReasonThroughCopies)
{
    const ko::dicom::a_abort original(2, 6);
    // Exceptions may be copied when thrown or caught by value, so source and reason have to
    // survive the copy.
    const ko::dicom::a_abort copy = original;
    EXPECT_STREQ(copy.what(), "Association aborted");
    EXPECT_EQ(copy.source(), 2);
    EXPECT_EQ(copy.reason(), 6);
}

}  // namespace pdu_tests
