// DIMSE messages: encoded into P-DATA fragments cut to the peer's maximum,
// and assembled again from fragments arriving in pieces of any size.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "dimse_message.h"
#include "kodicom/dataset_writer.h"
#include "kodicom/element_header.h"
#include "kodicom/errors.h"
#include "kodicom/vr.h"
#include "raw_pdu_socket.h"

namespace dimse_message_tests {

using dicom_test::Bytes;
using ko::dicom::vr_code;
using Vu::Dicom::Adopt;
using Vu::Dicom::AssociationData;
using Vu::Dicom::AssociationDataPtr;
using DatasetPtr = Ko::Handle<Vu::Dicom::Dataset>;

// The transfer syntax governs the data set's VR form, byte order and compression. The command set
// does not depend on it: encode_message_command takes no syntax at all.
constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
constexpr const char* kBigEndian = "1.2.840.10008.1.2.2";
constexpr const char* kDeflated = "1.2.840.10008.1.2.1.99";
constexpr const char* kSecondaryCapture = "1.2.840.10008.5.1.4.1.1.7";

// Builds the complete text value first and creates the element around it. Text is handed over
// unpadded and in UTF-8; padding and character set conversion happen during encoding, as
// ElementEdgeCases checks.
void PutText(Vu::Dicom::Dataset& dataset, std::uint32_t tag, std::uint16_t vr, const std::string& text)
{
    ko::dicom::element_value value(ko::dicom::value_type::text);
    value.append_text(text);
    dataset.Put(Vu::Dicom::Element::CreateWithValue(tag, vr, std::move(value)));
}

// T has to match the width of the VR, as std::uint16_t does for US and std::int64_t for SV. The
// callers name T explicitly, since a braced list alone would not let it be deduced.
template <class T>
void PutNumbers(Vu::Dicom::Dataset& dataset, std::uint32_t tag, std::uint16_t vr, std::vector<T> numbers)
{
    Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(tag, vr);
    element->Value().append_numbers(std::span<const T>(numbers));
    dataset.Put(std::move(element));
}

// A C-ECHO-RQ: command field 0x0030, and data set type 0x0101 for "no data set". No group length
// is put in, because the encoder works it out itself.
DatasetPtr Echo(std::uint16_t messageId = 1)
{
    DatasetPtr message = Vu::Dicom::Dataset::Create();
    PutText(*message.Get(), 0x00000002, ko::dicom::vr::UI, "1.2.840.10008.1.1");
    PutNumbers<std::uint16_t>(*message.Get(), 0x00000100, ko::dicom::vr::US, {0x0030});
    PutNumbers<std::uint16_t>(*message.Get(), 0x00000110, ko::dicom::vr::US, {messageId});
    PutNumbers<std::uint16_t>(*message.Get(), 0x00000800, ko::dicom::vr::US, {0x0101});
    return message;
}

// Implicit VR carries no VRs: the private SV element is left out there.
DatasetPtr Store(std::size_t pixelBytes, bool implicitVr = false)
{
    // Command and data set share one Dataset: group 0000 becomes the command PDVs and the other
    // groups the data set PDVs. Command field 0x0001 is C-STORE-RQ.
    DatasetPtr message = Vu::Dicom::Dataset::Create();
    PutText(*message.Get(), 0x00000002, ko::dicom::vr::UI, kSecondaryCapture);
    PutNumbers<std::uint16_t>(*message.Get(), 0x00000100, ko::dicom::vr::US, {0x0001});
    PutNumbers<std::uint16_t>(*message.Get(), 0x00000110, ko::dicom::vr::US, {7});
    PutNumbers<std::uint16_t>(*message.Get(), 0x00000700, ko::dicom::vr::US, {0});
    // A data set type other than 0x0101 announces that a data set follows the command. Tests that
    // send this command alone rely on the receiver reading it that way.
    PutNumbers<std::uint16_t>(*message.Get(), 0x00000800, ko::dicom::vr::US, {0x0000});
    PutText(*message.Get(), 0x000001000, ko::dicom::vr::UI, "1.2.3.4.5");
    PutText(*message.Get(), 0x00080016, ko::dicom::vr::UI, kSecondaryCapture);
    PutText(*message.Get(), 0x00080018, ko::dicom::vr::UI, "1.2.3.4.5");
    PutText(*message.Get(), 0x00100010, ko::dicom::vr::PN, "Doe^Jane");
    PutNumbers<std::uint16_t>(*message.Get(), 0x00280010, ko::dicom::vr::US, {10});
    // A private tag is in no standard dictionary, so a reader of implicit VR could not recover SV,
    // and the round trip would not compare equal.
    if (!implicitVr)
        PutNumbers<std::int64_t>(*message.Get(), 0x00191001, ko::dicom::vr::SV, {-5});
    // Sequences without items, at the top level and inside an item.
    DatasetPtr request = Vu::Dicom::Dataset::Create();
    // The item of (0040,0275) holds an empty (0040,0008), while (0040,0555) is empty at the top
    // level. Writers and readers must therefore cope with a sequence that ends before its first
    // item at both depths.
    request->Put(Vu::Dicom::Element::Create(0x00400008, ko::dicom::vr::SQ));
    Ko::Handle<Vu::Dicom::Element> requests = Vu::Dicom::Element::Create(0x00400275, ko::dicom::vr::SQ);
    requests->Value().append_item(ko::dicom::item_slot(request));
    message->Put(std::move(requests));
    message->Put(Vu::Dicom::Element::Create(0x00400555, ko::dicom::vr::SQ));
    // With pixelBytes of 0 the pixel element is absent, not empty.
    if (pixelBytes) {
        std::vector<std::uint8_t> pixels(pixelBytes);
        // The pattern runs 0, 7, 14 and so on modulo 256, so offset 40 holds 280 - 256 = 24. It
        // repeats after 256 bytes, and neighbouring bytes always differ, so a lost or doubled byte
        // changes the comparison.
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7);
        Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(0x7FE00010, ko::dicom::vr::OW);
        element->Value().append_fragment(ko::dicom::fragment(std::move(pixels)));
        message->Put(std::move(element));
    }
    return message;
}

// Builds an association as it stands after negotiation, with no network involved. The given result
// goes to every context; to refuse a single one, pass the association through Refusing.
AssociationDataPtr Accepted(std::vector<std::pair<const char*, const char*>> contexts, std::uint32_t maximum = 16384,
                            std::uint8_t result = 0)
{
    AssociationDataPtr data = Adopt(AssociationData::Create(1));
    data->maximumLength = maximum;
    std::uint8_t id = 1;
    for (const auto& [abstract, syntax] : contexts) {
        auto& context = data->ResetContext(id);
        context.abstractSyntax = abstract;
        context.transferSyntaxes.push_back(ko::dicom::find_transfer_syntax(syntax));
        context.result = result;
        // Presentation context IDs are odd, so the contexts get 1, 3, 5 in the order listed. The
        // expected IDs in the tests depend on that order.
        id += 2;
    }
    return data;
}

// The context of that id refused by the peer (abstract syntax not supported).
AssociationDataPtr Refusing(AssociationDataPtr data, std::uint8_t id)
{
    // Works on the association it was given and returns the same handle, so calls can be nested to
    // refuse several contexts. An ID that matches no context changes nothing.
    for (const auto& context : data->contexts)
        if (context->id == id)
            context->result = 3;
    return data;
}

Bytes Encode(const AssociationData& parameters, const Vu::Dicom::Dataset& message)
{
    ko::chunk_buffer buffer;
    ko::dicom::encode_message(buffer, parameters, message);
    return dicom_test::Content(buffer);
}

// One P-DATA PDU holding one PDV. length counts everything after the 6-byte PDU header, so data is
// 6 bytes shorter: 4 for the PDV length, 1 for the context ID and 1 for control. In control, bit 0
// marks a command and bit 1 the last fragment.
struct Pdu {
    std::uint32_t length;
    std::uint8_t id;
    std::uint8_t control;
    Bytes data;
};

std::vector<Pdu> Split(const Bytes& bytes)
{
    std::vector<Pdu> pdus;
    // Expects complete PDUs with one PDV each, as the encoder writes them. The big-endian length
    // is at offset 2, the ID at 10, control at 11 and the data from 12. For the 80-byte C-ECHO,
    // length is 74, data has 68 bytes and the next PDU would start at 6 + 74 = 80.
    for (std::size_t at = 0; at + 12 <= bytes.size();) {
        const std::uint32_t length = std::uint32_t{bytes[at + 2]} << 24 | std::uint32_t{bytes[at + 3]} << 16 |
                                     std::uint32_t{bytes[at + 4]} << 8 | bytes[at + 5];
        pdus.push_back({length, bytes[at + 10], bytes[at + 11],
                        Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at + 12),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + 6 + length))});
        at += 6 + length;
    }
    return pdus;
}

// The received message, fed in pieces of `piece` bytes.
DatasetPtr Assemble(const AssociationData& parameters, const Bytes& bytes, std::size_t piece,
                    ko::dicom::message_assembler** kept = nullptr, std::size_t* consumed = nullptr)
{
    // Static so that the pointer handed out through kept outlives this call. The next call to
    // Assemble destroys the assembler, so callers must finish with the pointer before then.
    static std::unique_ptr<ko::dicom::message_assembler> last;
    last = std::make_unique<ko::dicom::message_assembler>(parameters);
    ko::dicom::pdata_parser parser;
    std::size_t at = 0;
    // Parser and assembler both carry state from piece to piece, so a cut may fall inside a
    // header. at advances by what was consumed, which may be less than the piece offered. A
    // complete message, a release request or the end of the bytes stops the loop.
    while (at < bytes.size() && !last->complete() && !parser.release_requested())
        at += ko::dicom::assemble(parser, *last, bytes.data() + at, bytes.data() + std::min(bytes.size(), at + piece));
    if (kept)
        *kept = last.get();
    if (consumed)
        *consumed = at;
    // An unfinished message yields a null handle, which callers test before using it.
    return last->complete() ? last->message() : DatasetPtr();
}

// Reduces an outcome to a string that case tables can compare: "dicom:14" for a system_error with
// code 14, the what() text for other exceptions, and an empty string when nothing was thrown.
// std::system_error derives from std::exception, so its handler has to come first.
std::string ErrorOf(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::system_error& e) {
        return "dicom:" + std::to_string(e.code().value());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(DimseEncoding, EchoCommandIsOnePduWithItsGroupLength)
{
    AssociationDataPtr parameters = Accepted({{"1.2.840.10008.1.1", kImplicit}});
    const std::vector<Pdu> pdus = Split(Encode(*parameters.Get(), *Echo().Get()));
    ASSERT_EQ(pdus.size(), 1u);
    // Command (bit 0) and last fragment (bit 1) together: the whole command fits into one PDV.
    EXPECT_EQ(pdus[0].control, 0x03);
    EXPECT_EQ(pdus[0].id, 1);
    ASSERT_GE(pdus[0].data.size(), 12u);
    // The element (0000,0000) in implicit little endian: 4 bytes of tag, a length of 4 and the
    // value 56. That is 26 bytes for the padded SOP class UID element plus three US elements of 10
    // bytes each.
    EXPECT_EQ(Bytes(pdus[0].data.begin(), pdus[0].data.begin() + 12), (Bytes{0, 0, 0, 0, 4, 0, 0, 0, 56, 0, 0, 0}));
    EXPECT_EQ(pdus[0].data.size(), 12u + 56u);
}

TEST(DimseEncoding, DataSetsAreCutToThePeersMaximum)
{
    // A maximum of 0 means no limit. 7 is the smallest usable one, as 6 bytes go to the PDV header
    // and one is left for data.
    for (const std::uint32_t maximum : {16384u, 0u, 7u}) {
        SCOPED_TRACE(maximum);
        AssociationDataPtr parameters = Accepted({{kSecondaryCapture, kExplicit}}, maximum);
        const std::vector<Pdu> pdus = Split(Encode(*parameters.Get(), *Store(100000).Get()));
        std::size_t dataPdus = 0;
        std::size_t dataBytes = 0;
        for (std::size_t i = 0; i < pdus.size(); ++i) {
            if (maximum) {
                EXPECT_LE(pdus[i].length, maximum);
            }
            if (pdus[i].control & 1)
                continue;
            ++dataPdus;
            dataBytes += pdus[i].data.size();
            // The data set follows the command, so its closing fragment is also the final PDU of
            // the message. Each data fragment before it must be filled to the maximum.
            const bool last = i + 1 == pdus.size();
            EXPECT_EQ(pdus[i].control, last ? 0x02 : 0x00);
            if (!last && maximum) {
                EXPECT_EQ(pdus[i].length, maximum);
            }
        }
        EXPECT_GT(dataBytes, 100000u);
        if (maximum == 0) {
            EXPECT_EQ(dataPdus, 1u);
        } else {
            // This is dataBytes divided by the maximum - 6 bytes of room per PDU, rounded up. With
            // 100300 bytes at 16384 it gives (100300 + 16377) / 16378 = 7; at 7 it gives one PDU
            // per byte.
            EXPECT_EQ(dataPdus, (dataBytes + maximum - 7) / (maximum - 6));
        }
    }
}

// The data set goes into the send chain as it is encoded: its PDVs, joined,
// must be exactly the data set's encoding, in every byte order and VR form,
// whether the cuts fall inside long values or between short ones.
TEST(DimseEncoding, DataPdvsJoinToTheDataSetEncoding)
{
    for (const char* syntax : {kExplicit, kImplicit, kBigEndian, kDeflated}) {
        // 4096 + 6 leaves exactly 4096 data bytes per PDU, a round size at which cuts could
        // coincide with block boundaries. The limits 7 and 0 cover a cut after every byte and no
        // cut at all.
        for (const std::uint32_t maximum : {16384u, 7u, 4096u + 6u, 0u}) {
            SCOPED_TRACE(std::string(syntax) + " at " + std::to_string(maximum));
            // Comparing through std::string compares the characters; two const char* would compare
            // addresses.
            const bool implicitVr = syntax == std::string(kImplicit);
            AssociationDataPtr parameters = Accepted({{kSecondaryCapture, syntax}}, maximum);
            // At a maximum of 7 each data byte costs a PDU of 13 bytes, so a smaller image keeps
            // that round short.
            const DatasetPtr message = Store(maximum == 7u ? 3001 : 70001, implicitVr);
            // The reference is encoded in one go, without fragments, from the same Dataset.
            // Deflated data is covered too: its pieces must join into one single stream.
            const Bytes expected =
                ko::dicom::encode_message_data_set(*message.Get(), *ko::dicom::find_transfer_syntax(syntax));
            Bytes joined;
            for (const Pdu& pdu : Split(Encode(*parameters.Get(), *message.Get())))
                if (!(pdu.control & 1))
                    joined.insert(joined.end(), pdu.data.begin(), pdu.data.end());
            EXPECT_EQ(joined, expected);
        }
    }
}

TEST(DimseEncoding, ContextChoiceAndRefusals)
{
    // An N-CREATE-RQ (0x0140) without a data set. The SOP class is the part that varies, since it
    // decides which context encode_message picks.
    auto nCreate = [](const char* sopClass) {
        DatasetPtr message = Vu::Dicom::Dataset::Create();
        PutText(*message.Get(), 0x00000002, ko::dicom::vr::UI, sopClass);
        PutNumbers<std::uint16_t>(*message.Get(), 0x00000100, ko::dicom::vr::US, {0x0140});
        PutNumbers<std::uint16_t>(*message.Get(), 0x00000800, ko::dicom::vr::US, {0x0101});
        return message;
    };
    DatasetPtr noSopClass = Vu::Dicom::Dataset::Create();
    PutNumbers<std::uint16_t>(*noSopClass.Get(), 0x00000100, ko::dicom::vr::US, {0x0030});
    // An empty error means that encoding must succeed, and then id is the context expected in the
    // first PDU. For failing cases id is 0 and is not looked at.
    struct Case {
        const char* name;
        AssociationDataPtr parameters;
        DatasetPtr message;
        const char* error;
        std::uint8_t id;
    };
    const Case cases[] = {
        {"color image box on the color meta context",
         Accepted({{"1.2.840.10008.1.1", kImplicit}, {"1.2.840.10008.5.1.1.18", kImplicit}}),
         nCreate("1.2.840.10008.5.1.1.4.1"), "", 3},
        {"film box without the grayscale meta context", Accepted({{"1.2.840.10008.5.1.1.18", kImplicit}}),
         nCreate("1.2.840.10008.5.1.1.2"), "dicom:14", 0},
        {"film box refused on its own context, accepted through the meta class",
         Refusing(Accepted({{"1.2.840.10008.5.1.1.2", kImplicit}, {"1.2.840.10008.5.1.1.9", kImplicit}}), 1),
         nCreate("1.2.840.10008.5.1.1.2"), "", 3},
        {"film box refused on its own context and on the meta class",
         Refusing(Refusing(Accepted({{"1.2.840.10008.5.1.1.2", kImplicit}, {"1.2.840.10008.5.1.1.9", kImplicit}}), 1),
                  3),
         nCreate("1.2.840.10008.5.1.1.2"), "dicom:14", 0},
        {"no SOP class", Accepted({{"1.2.840.10008.1.1", kImplicit}}), noSopClass, "dicom:17", 0},
        {"rejected context", Accepted({{"1.2.840.10008.1.1", kImplicit}}, 16384, 3), Echo(), "dicom:14", 0},
        {"maximum length 1", Accepted({{"1.2.840.10008.1.1", kImplicit}}, 1), Echo(), "dicom:6", 0},
        {"maximum length 6", Accepted({{"1.2.840.10008.1.1", kImplicit}}, 6), Echo(), "dicom:6", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ko::chunk_buffer buffer;
        const std::string error = ErrorOf([&] { ko::dicom::encode_message(buffer, *c.parameters.Get(), *c.message.Get()); });
        EXPECT_EQ(error, c.error);
        // Tests the first character, so it is true when the case expects an error.
        if (*c.error) {
            EXPECT_EQ(buffer.content_length(), 0u);  // nothing of a failed message is sent
        } else {
            // Asserted first because the next line reads element 0.
            ASSERT_FALSE(Split(dicom_test::Content(buffer)).empty());
            EXPECT_EQ(Split(dicom_test::Content(buffer))[0].id, c.id);
        }
    }
}

// The data set's encoded bytes of one element.
Bytes DataSetBytes(const char* syntax, const std::function<void(Vu::Dicom::Dataset&)>& fill)
{
    // Starts from the echo command and makes it announce a data set for the secondary capture
    // class. Both changed elements are taken out before their new values are put in. fill then
    // adds the elements under test.
    DatasetPtr message = Echo();
    message->Take(0x00000800);
    PutNumbers<std::uint16_t>(*message.Get(), 0x00000800, ko::dicom::vr::US, {0});
    message->Take(0x00000002);
    PutText(*message.Get(), 0x00000002, ko::dicom::vr::UI, kSecondaryCapture);
    fill(*message.Get());
    // With no limit on length the command and the data set take one PDU each, so the data set is
    // the second of exactly two. Any other count returns no bytes, which matches none of the
    // expected encodings.
    AssociationDataPtr parameters = Accepted({{kSecondaryCapture, syntax}}, 0);
    const std::vector<Pdu> pdus = Split(Encode(*parameters.Get(), *message.Get()));
    return pdus.size() == 2 ? pdus[1].data : Bytes();
}

TEST(DimseEncoding, ElementEdgeCases)
{
    struct Case {
        const char* name;
        const char* syntax;
        std::function<void(Vu::Dicom::Dataset&)> fill;
        Bytes expected;
    };
    // Values are padded to even length: the UID with a zero byte from 5 to 6, the code string "OT
    // " with a space from 3 to 4. SV takes the long explicit header, with two reserved bytes and a
    // 4-byte length. Big endian swaps tag, length and number, but the VR letters keep their order.
    const Case cases[] = {
        {"UI of five characters", kImplicit,
         [](auto& d) { PutText(d, 0x00080018, ko::dicom::vr::UI, "1.2.3"); },
         {0x08, 0, 0x18, 0, 6, 0, 0, 0, '1', '.', '2', '.', '3', 0}},
        {"CS of three letters", kExplicit, [](auto& d) { PutText(d, 0x00080060, ko::dicom::vr::CS, "OT "); },
         {0x08, 0, 0x60, 0, 'C', 'S', 4, 0, 'O', 'T', ' ', ' '}},
        {"default repertoire left out", kImplicit,
         [](auto& d) {
             // ISO_IR 6 names the default character set, which needs no declaration, so the
             // expected bytes begin directly with the patient name.
             PutText(d, 0x00080005, ko::dicom::vr::CS, "ISO_IR 6");
             PutText(d, 0x00100010, ko::dicom::vr::PN, "AB");
         },
         {0x10, 0, 0x10, 0, 2, 0, 0, 0, 'A', 'B'}},
        {"Latin-1 declared and converted", kImplicit,
         [](auto& d) {
             // The two UTF-8 bytes C3 A9 become the single Latin-1 byte E9, and a space brings the
             // value back to even length. The declaration itself stays, because a reader needs it
             // to decode the name.
             PutText(d, 0x00080005, ko::dicom::vr::CS, "ISO_IR 100");
             PutText(d, 0x00100010, ko::dicom::vr::PN, "\xC3\xA9");
         },
         {0x08, 0, 0x05, 0, 10, 0, 0, 0, 'I', 'S', 'O', '_', 'I', 'R', ' ', '1', '0', '0',
          0x10, 0, 0x10, 0, 2, 0, 0, 0, 0xE9, ' '}},
        {"SV in explicit VR", kExplicit,
         [](auto& d) { PutNumbers<std::int64_t>(d, 0x00191001, ko::dicom::vr::SV, {1}); },
         {0x19, 0, 0x01, 0x10, 'S', 'V', 0, 0, 8, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}},
        {"US in big endian", kBigEndian,
         [](auto& d) { PutNumbers<std::uint16_t>(d, 0x00280010, ko::dicom::vr::US, {0x0102}); },
         {0, 0x28, 0, 0x10, 'U', 'S', 0, 2, 0x01, 0x02}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DataSetBytes(c.syntax, c.fill), c.expected);
    }
    // A sequence and its items are of undefined length.
    const Bytes sequence = DataSetBytes(kImplicit, [](Vu::Dicom::Dataset& d) {
        // A sequence with one item, whose only element is a one-letter text padded to two bytes.
        DatasetPtr item = Vu::Dicom::Dataset::Create();
        PutText(*item.Get(), 0x00080100, ko::dicom::vr::SH, "X");
        Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(0x00081032, ko::dicom::vr::SQ);
        element->Value().append_item(ko::dicom::item_slot(item));
        d.Put(std::move(element));
    });
    // In order: the sequence header and the item header (FFFE,E000), both with length FFFFFFFF,
    // then the element, then the item delimiter (FFFE,E00D) and the sequence delimiter
    // (FFFE,E0DD), each with length 0.
    EXPECT_EQ(sequence, (Bytes{0x08, 0, 0x32, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0, 0xE0, 0xFF, 0xFF, 0xFF, 0xFF,
                               0x08, 0, 0, 0x01, 2, 0, 0, 0, 'X', ' ', 0xFE, 0xFF, 0x0D, 0xE0, 0, 0, 0, 0,
                               0xFE, 0xFF, 0xDD, 0xE0, 0, 0, 0, 0}));
}

TEST(DimseReception, MessagesAssembleFromPiecesOfAnySize)
{
    for (const char* syntax : {kImplicit, kExplicit, kBigEndian, kDeflated}) {
        for (const std::uint32_t maximum : {16384u, 4096u, 0u}) {
            AssociationDataPtr parameters = Accepted({{kSecondaryCapture, syntax}}, maximum);
            DatasetPtr sent = Store(20000, syntax == std::string(kImplicit));
            const Bytes bytes = Encode(*parameters.Get(), *sent.Get());
            // Captures are kept at one maximum, which gives one file name per transfer syntax with
            // nothing written twice.
            if (maximum == 4096)
                dicom_test::KeepCapture((std::string("c-store-") + syntax).c_str(), bytes);
            // Pieces of one byte split every header. At a maximum of 4096 a full PDU is 4102 bytes
            // on the wire, so a piece of 4099 that starts with it ends inside its data.
            for (const std::size_t piece : {bytes.size(), std::size_t{1}, std::size_t{4099}}) {
                SCOPED_TRACE(std::string(syntax) + " maximum " + std::to_string(maximum) + " piece " +
                             std::to_string(piece));
                ko::dicom::message_assembler* assembler = nullptr;
                std::size_t consumed = 0;
                DatasetPtr received = Assemble(*parameters.Get(), bytes, piece, &assembler, &consumed);
                ASSERT_TRUE(received.Get());
                EXPECT_EQ(consumed, bytes.size());
                EXPECT_EQ(assembler->command_field(), 1);
                // A request has no status element, and -1 reports that. A response with status 0
                // must stay distinguishable from it, as EdgeCases checks.
                EXPECT_EQ(assembler->status(), -1);
                // What came is what went, with the accepted syntax named.
                PutText(*sent.Get(), 0x00020010, ko::dicom::vr::UI, syntax);
                // sent never had a group length, as the encoder computes it, so the comparison
                // must not meet one in received.
                received->Take(0x00000000);
                EXPECT_TRUE(Vu::Dicom::Dataset::Equals(*sent.Get(), *received.Get()));
                // Takes the syntax out again, so that sent is back to its original content for the
                // next piece size.
                sent->Take(0x00020010);
            }
        }
    }
}

Bytes CommandPdu(std::uint8_t id, const Vu::Dicom::Dataset& command)
{
    // Writes the command on the ID it is given, bypassing the context choice in encode_message,
    // which would refuse to send. This is how commands reach refused or unknown contexts here.
    // Elements outside the command are not sent, even if the Dataset holds some.
    ko::chunk_buffer buffer;
    ko::dicom::write_fragments(buffer, {0, id, true}, ko::dicom::encode_message_command(command));
    return dicom_test::Content(buffer);
}

TEST(DimseReception, EdgeCases)
{
    AssociationDataPtr parameters = Accepted({{"1.2.840.10008.1.1", kImplicit}, {kSecondaryCapture, kExplicit}});
    // Context 1 stays accepted, while context 3, the second one listed, is refused.
    parameters->contexts[1]->result = 3;

    // A C-ECHO-RSP (0x8030) with status 0 and no data set, so the message is complete after its
    // command.
    DatasetPtr response = Vu::Dicom::Dataset::Create();
    PutNumbers<std::uint16_t>(*response.Get(), 0x00000100, ko::dicom::vr::US, {0x8030});
    PutNumbers<std::uint16_t>(*response.Get(), 0x00000800, ko::dicom::vr::US, {0x0101});
    PutNumbers<std::uint16_t>(*response.Get(), 0x00000900, ko::dicom::vr::US, {0});
    ko::dicom::message_assembler* assembler = nullptr;
    DatasetPtr echoResponse = Assemble(*parameters.Get(), CommandPdu(1, *response.Get()), 1, &assembler);
    ASSERT_TRUE(echoResponse.Get());
    EXPECT_EQ(assembler->status(), 0);
    // The group length serves the transfer and is not passed on. No transfer syntax element is
    // added either, since there is no data set for it to describe.
    EXPECT_FALSE(echoResponse->FindElement(0x00000000));
    EXPECT_FALSE(echoResponse->FindElement(0x00020010));

    // The command announces a data set, so the error has to come from the command on its context,
    // before any data PDV arrives.
    DatasetPtr storeOnRejected = Store(0);
    DatasetPtr noDataSetType = Echo();
    // Without the data set type the receiver cannot tell whether the message ends with its
    // command.
    noDataSetType->Take(0x00000800);
    // An A-RELEASE-RQ: type 5, a reserved byte, the length 4 in big endian and four reserved
    // bytes.
    Bytes releaseBetween = {5, 0, 0, 0, 0, 4, 0, 0, 0, 0};
    // A data set sequence nested deeper than any reader allows.
    DatasetPtr deep = Store(0);
    Ko::Handle<Vu::Dicom::Dataset> innermost = Vu::Dicom::Dataset::Create();
    // Builds from the inside out: each turn wraps the current dataset as the item of a new
    // sequence in a new outer dataset. After 200 turns innermost is the outermost one, and its
    // single element is moved into deep.
    for (int level = 0; level < 200; ++level) {
        Ko::Handle<Vu::Dicom::Element> element = Vu::Dicom::Element::Create(0x00081032, ko::dicom::vr::SQ);
        element->Value().append_item(ko::dicom::item_slot(innermost));
        Ko::Handle<Vu::Dicom::Dataset> outer = Vu::Dicom::Dataset::Create();
        outer->Put(std::move(element));
        innermost = outer;
    }
    deep->Put(innermost->Take(0x00081032));
    // Here the context is accepted and the length unlimited, so encoding succeeds and the error
    // arises from parsing the nested data set.
    AssociationDataPtr storeParameters = Accepted({{kSecondaryCapture, kImplicit}}, 0);
    // parameters is a reference, so the associations declared above must outlive the table.
    struct Case {
        const char* name;
        const AssociationData& parameters;
        Bytes bytes;
        const char* error;
    };
    // A refused context and one that was never negotiated give the same code, 14. Code 17 also
    // stands for a missing SOP class on the sending side.
    const Case cases[] = {
        {"data set on a rejected context", *parameters.Get(), CommandPdu(3, *storeOnRejected.Get()), "dicom:14"},
        {"data set on a context never negotiated", *parameters.Get(), CommandPdu(9, *storeOnRejected.Get()), "dicom:14"},
        {"no command data set type", *parameters.Get(), CommandPdu(1, *noDataSetType.Get()), "dicom:17"},
        {"nesting too deep", *storeParameters.Get(), Encode(*storeParameters.Get(), *deep.Get()), "Invalid DICOM file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Pieces of 7 bytes make the errors come up while the input is still arriving in
        // fragments.
        EXPECT_EQ(ErrorOf([&] { Assemble(c.parameters, c.bytes, 7); }), c.error);
    }
    // A release request between two messages ends the receive.
    ko::dicom::message_assembler between(*parameters.Get());
    ko::dicom::pdata_parser parser;
    // The release request is consumed to its last byte and reported by the parser, while the
    // assembler, which has received nothing, stays incomplete.
    EXPECT_EQ(ko::dicom::assemble(parser, between, releaseBetween.data(), releaseBetween.data() + releaseBetween.size()),
              releaseBetween.size());
    EXPECT_TRUE(parser.release_requested());
    EXPECT_FALSE(between.complete());
}

}  // namespace dimse_message_tests
