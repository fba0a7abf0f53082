// The dataset reader over streams built byte by byte: Part 10 detection, the
// transfer-syntax guess, values by VR, sequences, pixel data, byte order,
// deflate, and the refusals.
#include <gtest/gtest.h>

#include <string>

#include "kodicom/deflate.h"
#include "kodicom/element_header.h"
#include "part10_support.h"

namespace reader_tests {

using namespace part10_test;
using ko::dicom::element_value;
using ko::dicom::item_slot;

constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";
constexpr const char* kBigEndian = "1.2.840.10008.1.2.2";
constexpr const char* kDeflated = "1.2.840.10008.1.2.1.99";

TEST(DatasetReader, BareDatasetAndPart10HeaderAreBothRead)
{
    Bytes bare;
    // 16 bytes for the first element, then 8 of header and 107 of value make 131, one short of the
    // 132 that a preamble and "DICM" take up.
    bare.Ex(0x00100010, "PN", "Doe^John").Ex(0x00100020, "LO", std::string(131 - 16 - 8, 'A'));
    ASSERT_EQ(bare.data.size(), 131u);
    auto dataset = Read(bare.data);
    EXPECT_EQ(TextOf(dataset, 0x00100010), "Doe^John");
    EXPECT_EQ(TextOf(dataset, 0x00020010), kExplicit);  // guessed and recorded

    Bytes body;
    body.Ex(0x00100010, "PN", "Doe^Jane");
    // The preamble is not zero here, and the body follows "DICM" with no meta group between.
    std::string file = std::string(128, '\x7F') + "DICM" + body.data;
    // The file has 128 + 4 + 16 = 148 bytes so far, so 52 zeros follow the last element. They must
    // not spoil what was read before them.
    file += std::string(200 - file.size(), '\0');
    dataset = Read(file);
    EXPECT_EQ(TextOf(dataset, 0x00100010), "Doe^Jane");
}

TEST(DatasetReader, MetaTransferSyntaxOrGuessChoosesTheBodyEncoding)
{
    Bytes implicitBody;
    // In little-endian the bytes 00 02 are 0x0200, or 512; a swapped read would give 2.
    implicitBody.Im(0x00100010, "Doe^John").Im(0x00280010, std::string("\x00\x02", 2));
    auto dataset = Read(Part10(kImplicit, implicitBody.data));
    EXPECT_EQ(TextOf(dataset, 0x00100010), "Doe^John");
    ASSERT_NE(ValueOf(dataset, 0x00280010), nullptr);
    EXPECT_EQ(ValueOf(dataset, 0x00280010)->values<uint16_t>()[0], 512);

    // An unknown UID: guessed from bytes 4 and 5 of the body and replaced.
    dataset = Read(Part10("1.2.3.4", implicitBody.data));
    // The body starts 10 00 10 00 08 00 00 00, so bytes 4 and 5 are 08 00, part of a length and
    // not two VR letters.
    EXPECT_EQ(TextOf(dataset, 0x00100010), "Doe^John");
    EXPECT_EQ(TextOf(dataset, 0x00020010), kImplicit);

    // An implicit first element whose length is a multiple of 65536 looks explicit.
    Bytes odd;
    // The length is stored as 00 00 02 00. The guess sees the two zeros where a VR would stand,
    // and the 02 00 after them becomes a 16-bit length that fits "xy" exactly.
    odd.Im(0x00091001, "xy", 0x00020000);  // read as explicit: VR 00 00, 2 bytes
    dataset = Read(odd.data);
    EXPECT_EQ(TextOf(dataset, 0x00020010), kExplicit);
}

TEST(DatasetReader, GroupLengthsAreDropped)
{
    Bytes body;
    // The value 10 counts the element that follows, 8 bytes of header and 2 of value.
    body.Ex(0x00080000, "UL", std::string("\x0A\0\0\0", 4)).Ex(0x00080060, "CS", "CR");
    // Put together by hand because Part10 writes no group length into the meta group.
    std::string file = std::string(128, '\0') + "DICM";
    Bytes meta;
    meta.Ex(0x00020000, "UL", std::string("\x14\0\0\0", 4)).Ex(0x00020010, "UI", std::string(kExplicit) + '\0');
    auto dataset = Read(file + meta.data + body.data);
    // Both the meta group's length and the body's must go, while the element after each is still
    // read.
    EXPECT_EQ(dataset->FindElement(0x00020000), nullptr);
    EXPECT_EQ(dataset->FindElement(0x00080000), nullptr);
    EXPECT_EQ(TextOf(dataset, 0x00080060), "CR");
}

TEST(DatasetReader, NumbersByVr)
{
    Bytes body;
    // All bits set tell signed from unsigned: the same bytes read as UV would give the largest
    // 64-bit number.
    body.Ex(0x00091001, "SV", std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8))
        .Ex(0x00091002, "UV", std::string("\x01\0\0\0\0\0\0\x80", 8))
        .Ex(0x00091003, "AT", std::string("\x18\x00\x63\x10", 4))
        .Ex(0x00091004, "FD", std::string("\0\0\0\0\0\0\xF0\x3F", 8))
        .Ex(0x00091005, "SS", std::string("\xFE\xFF\x01\x00\x07", 5));  // a partial value is ignored
    auto dataset = Read(Part10(kExplicit, body.data));
    EXPECT_EQ(ValueOf(dataset, 0x00091001)->values<int64_t>()[0], -1);
    EXPECT_EQ(ValueOf(dataset, 0x00091002)->values<uint64_t>()[0], 0x8000000000000001ull);
    EXPECT_EQ(ValueOf(dataset, 0x00091003)->values<uint32_t>()[0], 0x00181063u);
    EXPECT_EQ(ValueOf(dataset, 0x00091004)->values<double>()[0], 1.0);
    const auto& shorts = ValueOf(dataset, 0x00091005)->values<int16_t>();
    // Five bytes hold two whole 16-bit values, FE FF for -2 and 01 00 for 1; the fifth byte makes
    // no third value.
    ASSERT_EQ(shorts.size(), 2u);
    EXPECT_EQ(shorts[0], -2);
    EXPECT_EQ(shorts[1], 1);
}

// Each case is read as the single element (0010,0010) with the VR under test, whatever VR that tag
// normally has. This works because the explicit encoding takes the VR from the stream.
TEST(DatasetReader, TextPadsSplitsAndCharacterSets)
{
    struct Case {
        const char* charset;  // (0008,0005), null for none
        const char* vr;
        std::string bytes;
        std::vector<std::string> values;
    };
    // Only one trailing pad goes, so "ABC" with two spaces keeps one. UI loses a NUL instead. An
    // empty part between two backslashes stays as an empty value, but a lone pad gives no values
    // at all. LT is never split, and UR has its percent escapes decoded: %20 becomes a space and
    // %41 an A. Expected texts are in UTF-8.
    const Case cases[] = {
        {nullptr, "CS", "ABC ", {"ABC"}},
        {nullptr, "CS", "ABC  ", {"ABC "}},
        {nullptr, "UI", std::string("1.2.3\0", 6), {"1.2.3"}},
        {nullptr, "CS", "A\\\\B", {"A", "", "B"}},
        {nullptr, "CS", " ", {}},
        {nullptr, "LT", "one\\value ", {"one\\value"}},
        {nullptr, "UR", "a%20b%41", {"a bA"}},
        {"ISO_IR 100", "PN", "Ren\xE9", {"Ren\xC3\xA9"}},
        {"ISO_IR 192", "PN", "Ren\xC3\xA9", {"Ren\xC3\xA9"}},
        {"ISO_IR 100", "LO", "\xE9\\\xE8", {"\xC3\xA9", "\xC3\xA8"}},
        // Two-byte JIS text: its 0x5C bytes are no value delimiters.
        {"\\ISO 2022 IR 87", "PN", "\x1B$B\x3B\x33\x45\x44\x1B(B^\x1B$B\x25\x5C\x1B(B\\x",
         {"\xE5\xB1\xB1\xE7\x94\xB0^\xE3\x83\x9C", "x"}},
    };
    for (const Case& c : cases) {
        Bytes body;
        if (c.charset) {
            std::string term = c.charset;
            // The term "\ISO 2022 IR 87" has 15 characters and needs the space; its empty first
            // value stands for the default character set.
            if (term.size() & 1)
                term += ' ';
            body.Ex(0x00080005, "CS", term);
        }
        body.Ex(0x00100010, c.vr, c.bytes);
        auto dataset = Read(Part10(kExplicit, body.data));
        const auto* value = ValueOf(dataset, 0x00100010);
        // Holds for the lone pad too: the element must be present, with an empty list of texts.
        ASSERT_NE(value, nullptr) << c.bytes;
        const auto& texts = value->values<std::string>();
        ASSERT_EQ(texts.size(), c.values.size()) << c.bytes;
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(texts[i], c.values[i]) << c.bytes;
    }
}

// A character set given in an item counts for that item alone. The same name is therefore written
// in UTF-8 in the first item and in Latin 1 in the second and after the sequence, and must read
// the same in all three places.
TEST(DatasetReader, SequencesItemsAndTheirCharacterSets)
{
    Bytes body;
    body.Ex(0x00080005, "CS", "ISO_IR 100")
        .Ex(0x00081110, "SQ", "", 0)                       // empty, defined length
        .Ex(0x00081111, "SQ", "", 0xFFFFFFFF).SequenceEnd()  // empty, undefined length
        .Ex(0x00081115, "SQ", "", 0xFFFFFFFF)
        .Item()
        .Ex(0x00080005, "CS", "ISO_IR 192")
        .Ex(0x00100010, "PN", "\xC3\xA9 ")
        .Ex(0x00400555, "SQ", "", 0xFFFFFFFF).SequenceEnd()  // empty, inside an item
        .ItemEnd()
        .Item(10)
        .Ex(0x00100010, "PN", "\xE9 ")
        .SequenceEnd()
        .Ex(0x00100010, "PN", "\xE9 ");
    auto dataset = Read(Part10(kExplicit, body.data));
    // A sequence without items is a present element with no items.
    for (const uint32_t tag : {0x00081110u, 0x00081111u}) {
        const auto* empty = ValueOf(dataset, tag);
        ASSERT_NE(empty, nullptr) << std::hex << tag;
        // A count of 0 would also fit an empty text or number, so the type is checked as well.
        EXPECT_EQ(empty->type(), ko::dicom::value_type::items);
        EXPECT_EQ(empty->count(), 0u);
    }
    const auto* sequence = ValueOf(dataset, 0x00081115);
    ASSERT_NE(sequence, nullptr);
    const auto& items = sequence->values<item_slot>();
    ASSERT_EQ(items.size(), 2u);
    const auto* nested = ValueOf(items[0], 0x00400555);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(nested->type(), ko::dicom::value_type::items);
    EXPECT_EQ(nested->count(), 0u);
    // Items are datasets of their own, and the helpers take them just like the outer one. Reading
    // these bytes as Latin 1 would give two characters instead of one.
    EXPECT_EQ(TextOf(items[0], 0x00100010), "\xC3\xA9");
    EXPECT_EQ(TextOf(items[1], 0x00100010), "\xC3\xA9");  // the outer Latin 1 again
    // Also shows that the reader left the sequence at its delimiter and went back to the outer
    // level.
    EXPECT_EQ(TextOf(dataset, 0x00100010), "\xC3\xA9");
}

TEST(DatasetReader, UndefinedLengthUnAndObAreSequences)
{
    // An implicit-VR private sequence of undefined length (VR UN).
    Bytes body;
    body.Im(0x00091010, "", 0xFFFFFFFF).Item().Im(0x00100010, "Doe^John").ItemEnd().SequenceEnd();
    // Follows the sequence so that a reader stopping at the wrong delimiter would miss it.
    body.Im(0x00100020, "ID1 ");
    auto dataset = Read(Part10(kImplicit, body.data));
    const auto* sequence = ValueOf(dataset, 0x00091010);
    ASSERT_NE(sequence, nullptr);
    ASSERT_EQ(sequence->values<item_slot>().size(), 1u);
    EXPECT_EQ(TextOf(sequence->values<item_slot>()[0], 0x00100010), "Doe^John");
    EXPECT_EQ(TextOf(dataset, 0x00100020), "ID1");

    // Explicit UN of undefined length: its items are implicit VR.
    Bytes explicitBody;
    explicitBody.Ex(0x00091010, "UN", "", 0xFFFFFFFF).Item().Im(0x00100010, "Doe^Jane").ItemEnd().SequenceEnd();
    // Stands after the UN element to show that the reader returns to explicit VR there. The item's
    // 10 bytes are an 8-byte header and "AB", so it needs no item delimiter.
    explicitBody.Ex(0x00091011, "OB", "", 0xFFFFFFFF).Item(10).Ex(0x00100010, "PN", "AB").SequenceEnd();
    dataset = Read(Part10(kExplicit, explicitBody.data));
    ASSERT_NE(ValueOf(dataset, 0x00091010), nullptr);
    EXPECT_EQ(TextOf(ValueOf(dataset, 0x00091010)->values<item_slot>()[0], 0x00100010), "Doe^Jane");
    ASSERT_NE(ValueOf(dataset, 0x00091011), nullptr);
    EXPECT_EQ(TextOf(ValueOf(dataset, 0x00091011)->values<item_slot>()[0], 0x00100010), "AB");

    // Any other undefined length is refused.
    Bytes bad;
    bad.Ex(0x00100010, "UT", "", 0xFFFFFFFF);
    EXPECT_EQ(Raised([&] { Read(Part10(kExplicit, bad.data)); }), "Invalid message encoding");
}

TEST(DatasetReader, NestingDeeperThanTheLimitIsRefused)
{
    // Each level is opened and closed in mirrored order, so the stream is well formed at any depth
    // and only the depth can be refused.
    auto nested = [](int depth) {
        Bytes body;
        for (int i = 0; i < depth; ++i)
            body.Ex(0x00081115, "SQ", "", 0xFFFFFFFF).Item();
        body.Ex(0x00100010, "PN", "AB");
        for (int i = 0; i < depth; ++i)
            body.ItemEnd().SequenceEnd();
        return Part10(kExplicit, body.data);
    };
    // The limit itself is still allowed; one level more is not.
    auto dataset = Read(nested(ko::dicom::kMaxNestingDepth));
    EXPECT_NE(dataset->FindElement(0x00081115), nullptr);
    EXPECT_EQ(Raised([&] { Read(nested(ko::dicom::kMaxNestingDepth + 1)); }), "Invalid DICOM file.");
}

TEST(DatasetReader, EncapsulatedPixelData)
{
    Bytes body;
    body.Ex(0x7FE00010, "OB", "", 0xFFFFFFFF)
        .Item(16).Raw(std::string(16, '\0'))
        .Item(2).Raw("ab").Item(4).Raw("cdef").Item(2).Raw("gh")
        .SequenceEnd();
    auto dataset = Read(Part10("1.2.840.10008.1.2.4.50", body.data));
    const auto& fragments = ValueOf(dataset, 0x7FE00010)->values<ko::dicom::fragment>();
    ASSERT_EQ(fragments.size(), 3u);
    EXPECT_EQ(std::string(fragments[1].begin(), fragments[1].end()), "cdef");

    Bytes empty;
    // The leading empty item is again the offset table. The other empty one, between "ab" and
    // "cd", leaves no fragment, so two remain of four items.
    empty.Ex(0x7FE00010, "OB", "", 0xFFFFFFFF).Item(0).Item(2).Raw("ab").Item(0).Item(2).Raw("cd").SequenceEnd();
    dataset = Read(Part10("1.2.840.10008.1.2.4.50", empty.data));
    EXPECT_EQ(ValueOf(dataset, 0x7FE00010)->values<ko::dicom::fragment>().size(), 2u);

    Bytes cut;
    // Ends after a complete fragment with no sequence delimiter. Running out of bytes here must be
    // an error and not count as the end of the pixel data.
    cut.Ex(0x7FE00010, "OB", "", 0xFFFFFFFF).Item(0).Item(2).Raw("ab");
    EXPECT_EQ(Raised([&] { Read(Part10("1.2.840.10008.1.2.4.50", cut.data)); }), "Insufficient size");
}

TEST(DatasetReader, Refusals)
{
    Bytes pastEnd;
    pastEnd.Ex(0x00100010, "PN", "").Raw("");
    pastEnd.data.back() = 0;
    // The header is 8 bytes with its length last, low byte first, so 50 goes into the byte before
    // the last. No value bytes follow it.
    pastEnd.data[pastEnd.data.size() - 2] = 50;  // the 16-bit length says 50 bytes follow
    EXPECT_EQ(Raised([&] { Read(Part10(kExplicit, pastEnd.data)); }), "Invalid DICOM file.");

    Bytes badVr;
    // The meta group names the explicit syntax, so the bad VR is met as an element and not by the
    // guess.
    badVr.Ex(0x00100010, "XX", "AB");
    EXPECT_EQ(Raised([&] { Read(Part10(kExplicit, badVr.data)); }), "Invalid VR");

    Bytes item;
    // The item claims 100 bytes, but only 5 are left in the stream.
    item.Ex(0x00081115, "SQ", "", 0xFFFFFFFF).Item(100).Raw("short");
    EXPECT_EQ(Raised([&] { Read(Part10(kExplicit, item.data)); }), "Invalid DICOM file.");
}

TEST(DatasetReader, RepeatedTagAppendsValues)
{
    Bytes body;
    body.Ex(0x00100010, "PN", "A ").Ex(0x00100010, "PN", "B ");
    auto dataset = Read(Part10(kExplicit, body.data));
    const auto& texts = ValueOf(dataset, 0x00100010)->values<std::string>();
    // The second element adds to the first instead of replacing it, in stream order, and each
    // value loses its own pad.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1], "B");
}

TEST(DatasetReader, BigEndianValuesAreSwappedByVr)
{
    Bytes body;
    // Must come before the first element. It turns tags and lengths only, so the values below are
    // written in big-endian by hand; VR letters and text have no byte order.
    body.big = true;
    body.Ex(0x00280010, "US", std::string("\x02\x00", 2))
        .Ex(0x00091003, "AT", std::string("\x00\x18\x10\x63", 4))
        .Ex(0x00100010, "PN", "Doe^John")
        .Ex(0x00081115, "SQ", "", 0xFFFFFFFF)
        .Item(10).Ex(0x00280011, "US", std::string("\x01\x00", 2))
        .SequenceEnd()
        .Ex(0x7FE00010, "OW", std::string("\x12\x34\x56\x78", 4));
    auto dataset = Read(Part10(kBigEndian, body.data));
    EXPECT_EQ(ValueOf(dataset, 0x00280010)->values<uint16_t>()[0], 512);
    EXPECT_EQ(ValueOf(dataset, 0x00091003)->values<uint32_t>()[0], 0x00181063u);
    EXPECT_EQ(TextOf(dataset, 0x00100010), "Doe^John");
    const auto& item = ValueOf(dataset, 0x00081115)->values<item_slot>()[0];
    EXPECT_EQ(ValueOf(item, 0x00280011)->values<uint16_t>()[0], 256);
    const auto& pixels = ValueOf(dataset, 0x7FE00010)->values<ko::dicom::fragment>()[0];
    // OW is swapped in 16-bit words: 12 34 56 78 becomes 34 12 78 56, little-endian like the
    // pixels of the other syntaxes. Swapping by 32 bits would give 78 56 34 12.
    EXPECT_EQ(std::string(pixels.begin(), pixels.end()), "\x34\x12\x78\x56");
}

TEST(DatasetReader, DeflatedBodyIsInflated)
{
    Bytes body;
    body.Ex(0x00100010, "PN", "Doe^John").Ex(0x00280010, "US", std::string("\x02\x00", 2));
    const auto packed = ko::dicom::deflate_raw(reinterpret_cast<const uint8_t*>(body.data.data()), body.data.size());
    // Only the body is packed; preamble and meta group stay plain, as the reader must find the
    // syntax there before it can inflate.
    auto dataset = Read(Part10(kDeflated, std::string(packed.begin(), packed.end())));
    EXPECT_EQ(TextOf(dataset, 0x00100010), "Doe^John");
    EXPECT_EQ(ValueOf(dataset, 0x00280010)->values<uint16_t>()[0], 2);

    // A raw deflate stream has its block type in bits 1 and 2 of the first byte. Here both are
    // set, a type that deflate reserves, so inflating fails at the first block.
    const std::string garbage = "\xFF\xFF\xFF\xFF\xFF\xFF";
    EXPECT_EQ(Raised([&] { Read(Part10(kDeflated, garbage)); }), "Invalid DICOM file.");
}

}  // namespace reader_tests
