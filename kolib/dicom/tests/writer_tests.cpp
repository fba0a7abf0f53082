// The Part 10 writer: layout, padding, sequences, pixel data, character sets,
// byte order and deflate, checked byte by byte and by reading the output back.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "kodicom/deflate.h"
#include "kodicom/element_header.h"
#include "part10_support.h"

namespace writer_tests {

using namespace part10_test;
using ko::dicom::element_value;
using ko::dicom::value_type;
using Vu::Dicom::Dataset;
using Vu::Dicom::Element;

// Builds datasets in memory, writes them as Part 10 files and compares the output with
// hand-assembled bytes or with the dataset read back. The Put helpers wrap values into elements,
// and NewDataset stores the transfer syntax as (0002,0010), which decides how the rest is encoded.
// BodyOf then cuts off the meta group, so that most byte comparisons see only the data set. An
// element_value is filled first and then moved into its dataset, so it is not used again after
// Put.
constexpr const char* kImplicit = "1.2.840.10008.1.2";
constexpr const char* kExplicit = "1.2.840.10008.1.2.1";

// Reads exactly two letters, so the argument must not be null or shorter than that.
uint16_t Vr(const char* letters) { return ko::dicom::vr_code(letters[0], letters[1]); }

void Put(Dataset& dataset, uint32_t tag, const char* vr, element_value&& value)
{
    dataset.Put(Element::CreateWithValue(tag, Vr(vr), std::move(value)));
}

// Each string becomes a value of its own. Texts are given as UTF-8, whatever character set the
// file ends up in.
void PutText(Dataset& dataset, uint32_t tag, const char* vr, std::initializer_list<std::string> texts)
{
    element_value value(value_type::text);
    for (const auto& text : texts)
        value.append_text(text);
    Put(dataset, tag, vr, std::move(value));
}

// The storage kind comes from the tag and VR, not from T, so callers name the matching type
// themselves: uint16_t for US, uint32_t for AT. The span points into the initializer list, which
// lives until the call returns.
template <class T>
void PutNumbers(Dataset& dataset, uint32_t tag, const char* vr, std::initializer_list<T> numbers)
{
    element_value value(ko::dicom::value_storage_kind(tag, Vr(vr)));
    value.append_numbers(std::span<const T>(numbers.begin(), numbers.size()));
    Put(dataset, tag, vr, std::move(value));
}

// With no syntax given, (0002,0010) is left out, and the writer then produces no meta group.
Ko::Handle<Dataset> NewDataset(const char* transferSyntax = nullptr)
{
    auto dataset = Dataset::Create();
    if (transferSyntax)
        PutText(*dataset.Get(), 0x00020010, "UI", {transferSyntax});
    return dataset;
}

// The bytes after the meta group (preamble, "DICM", (0002,0000) and (0002,0010)).
std::string BodyOf(const std::string& file, const char* transferSyntax)
{
    // The sum is 132 for preamble and "DICM", 12 for the group length element, 8 for the UID's
    // header and the UID rounded up to even. For kImplicit, with 17 characters, that is 132 + 12 +
    // 8 + 18 = 170. It holds only while (0002,0010) is the one meta element besides the group
    // length.
    const size_t uid = std::string(transferSyntax).size();
    return file.substr(132 + 12 + 8 + uid + (uid & 1));
}

TEST(DatasetWriter, LayoutWithoutAndWithMeta)
{
    auto bare = NewDataset();
    PutText(*bare.Get(), 0x00100010, "PN", {"Doe"});
    const std::string out = Write(*bare.Get());
    EXPECT_EQ(out.substr(0, 128), std::string(128, '\0'));
    EXPECT_EQ(out.substr(128, 4), "DICM");
    Bytes expected;
    expected.Ex(0x00100010, "PN", "Doe ");  // odd text gets a space
    EXPECT_EQ(out.substr(132), expected.data);

    auto implicit = NewDataset(kImplicit);
    PutText(*implicit.Get(), 0x00080018, "UI", {"1.2.3"});
    PutNumbers<uint8_t>(*implicit.Get(), 0x00091001, "OB", {1, 2, 3});
    PutNumbers<uint32_t>(*implicit.Get(), 0x00091002, "AT", {0x00181063});
    const std::string file = Write(*implicit.Get());
    Bytes meta;
    // The group length counts what follows its own element: 8 header bytes and the 18-byte padded
    // UID make 26, or 0x1A. A UID is padded with NUL, not with a space like other text.
    meta.Ex(0x00020000, "UL", std::string("\x1A\0\0\0", 4)).Ex(0x00020010, "UI", std::string(kImplicit) + '\0');
    EXPECT_EQ(file.substr(132, meta.data.size()), meta.data);
    Bytes body;
    // An AT value is written as two 16-bit words, group first, so 0x00181063 becomes 18 00 63 10.
    // Written as one little-endian 32-bit number it would be 63 10 18 00. The UID and the OB value
    // each get one NUL to reach an even length.
    body.Im(0x00080018, std::string("1.2.3\0", 6))
        .Im(0x00091001, std::string("\x01\x02\x03\0", 4))
        .Im(0x00091002, std::string("\x18\x00\x63\x10", 4));
    EXPECT_EQ(BodyOf(file, kImplicit), body.data);
}

TEST(DatasetWriter, SequencesHaveDefinedLengthsAndNoDelimiters)
{
    auto dataset = NewDataset(kExplicit);
    element_value items(value_type::items);
    for (uint16_t n : {1, 2}) {
        auto item = Dataset::Create();
        PutNumbers<uint16_t>(*item.Get(), 0x00280010, "US", {n});
        items.append_item(item);
    }
    items.append_item(Dataset::Create());
    Put(*dataset.Get(), 0x00081115, "SQ", std::move(items));
    const std::string body = BodyOf(Write(*dataset.Get()), kExplicit);
    Bytes expected;
    // The length covers three item headers of 8 bytes and two US elements of 10 (8 of header, 2 of
    // value), 44 in all. The third item is empty but still takes its header.
    expected.Ex(0x00081115, "SQ", "", 3 * 8 + 2 * 10)
        .Item(10).Ex(0x00280010, "US", std::string("\x01\0", 2))
        .Item(10).Ex(0x00280010, "US", std::string("\x02\0", 2))
        .Item(0);
    EXPECT_EQ(body, expected.data);
}

TEST(DatasetWriter, PixelDataNativeAndEncapsulated)
{
    auto encapsulated = NewDataset("1.2.840.10008.1.2.4.50");
    element_value fragments(value_type::fragments);
    fragments.append_fragment({'a', 'b', 'c'});
    fragments.append_fragment({'d', 'e', 'f', 'g'});
    Put(*encapsulated.Get(), 0x7FE00010, "OB", std::move(fragments));
    Bytes expected;
    // Encapsulated data has undefined length, so it needs the closing delimiter. The first item is
    // the offset table, left empty here. Fragments stay separate items, and each is padded by
    // itself: "abc" grows to 4 bytes.
    expected.Ex(0x7FE00010, "OB", "", 0xFFFFFFFF)
        .Item(0).Item(4).Raw(std::string("abc\0", 4)).Item(4).Raw("defg").SequenceEnd();
    EXPECT_EQ(BodyOf(Write(*encapsulated.Get()), "1.2.840.10008.1.2.4.50"), expected.data);

    auto native = NewDataset(kExplicit);
    element_value pixels(value_type::fragments);
    pixels.append_fragment({1, 2, 3});
    Put(*native.Get(), 0x7FE00010, "OB", std::move(pixels));
    Bytes plain;
    // Native data has no items: the fragment's bytes are the value, with one pad byte after them.
    plain.Ex(0x7FE00010, "OB", std::string("\x01\x02\x03\0", 4));
    EXPECT_EQ(BodyOf(Write(*native.Get()), kExplicit), plain.data);

    // Empty pieces add nothing, also when every piece is empty.
    auto gaps = NewDataset(kExplicit);
    // The pieces are joined before padding, so 0 + 3 + 0 bytes get a single pad byte. Padding each
    // piece by itself would give the same result here, but would put a stray byte inside the data
    // if an odd piece were followed by another.
    element_value pieces(value_type::fragments);
    pieces.append_fragment({});
    pieces.append_fragment({1, 2, 3});
    pieces.append_fragment({});
    Put(*gaps.Get(), 0x7FE00010, "OB", std::move(pieces));
    EXPECT_EQ(BodyOf(Write(*gaps.Get()), kExplicit), plain.data);
    auto empty = NewDataset(kExplicit);
    element_value nothing(value_type::fragments);
    nothing.append_fragment({});
    Put(*empty.Get(), 0x7FE00010, "OB", std::move(nothing));
    // The element is still written, with length zero, so a reader can tell empty pixel data from
    // absent pixel data.
    Bytes none;
    none.Ex(0x7FE00010, "OB", "");
    EXPECT_EQ(BodyOf(Write(*empty.Get()), kExplicit), none.data);
}

// Native samples wider than a byte are words: OW, swapped per word in big
// endian. Bytes of 8-bit images, in items too, stay OB.
TEST(DatasetWriter, NativePixelDataOfWideSamplesIsOw)
{
    // The value field holds the bytes as they stand in the file, so the big-endian case is already
    // swapped: 01 02 03 04 becomes 02 01 04 03.
    struct Case {
        const char* syntax;
        uint16_t bitsAllocated;
        const char* vr;
        std::string value;
        bool big;
    };
    const Case cases[] = {
        {kExplicit, 16, "OW", std::string("\x01\x02\x03\x04", 4), false},
        {"1.2.840.10008.1.2.2", 16, "OW", std::string("\x02\x01\x04\x03", 4), true},
        {kExplicit, 32, "OW", std::string("\x01\x02\x03\x04", 4), false},
        {kExplicit, 8, "OB", std::string("\x01\x02\x03\x04", 4), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.syntax) + " " + std::to_string(c.bitsAllocated));
        auto dataset = NewDataset(c.syntax);
        // This element decides the VR in the output. The pixel data is put as OB in each case, and
        // yet 16 and 32 bits come out as OW.
        PutNumbers<uint16_t>(*dataset.Get(), 0x00280100, "US", {c.bitsAllocated});
        element_value pixels(value_type::fragments);
        pixels.append_fragment({1, 2, 3, 4});
        Put(*dataset.Get(), 0x7FE00010, "OB", std::move(pixels));
        Bytes expected;
        expected.big = c.big;
        // The number is spelled out byte by byte: 16 is 00 10 in big endian and 10 00 in little
        // endian. One char is enough because the values used here are below 256.
        expected.Ex(0x00280100, "US", c.big ? std::string("\0", 1) + static_cast<char>(c.bitsAllocated)
                                            : std::string(1, static_cast<char>(c.bitsAllocated)) + '\0')
            .Ex(0x7FE00010, c.vr, c.value);
        EXPECT_EQ(BodyOf(Write(*dataset.Get()), c.syntax), expected.data);
    }

    // An 8-bit icon inside a 16-bit image keeps its bytes as OB.
    auto outer = NewDataset(kExplicit);
    auto icon = Dataset::Create();
    PutNumbers<uint16_t>(*icon.Get(), 0x00280100, "US", {8});
    element_value iconPixels(value_type::fragments);
    iconPixels.append_fragment({7, 8});
    Put(*icon.Get(), 0x7FE00010, "OB", std::move(iconPixels));
    element_value items(value_type::items);
    items.append_item(icon);
    Put(*outer.Get(), 0x00880200, "SQ", std::move(items));
    // Put after the sequence but expected before it: elements are written in tag order, not in the
    // order they were added.
    PutNumbers<uint16_t>(*outer.Get(), 0x00280100, "US", {16});
    element_value pixels(value_type::fragments);
    pixels.append_fragment({1, 2});
    Put(*outer.Get(), 0x7FE00010, "OB", std::move(pixels));
    Bytes expected;
    // The icon's item holds a 10-byte US element and an OB element of 12 header bytes and 2 value
    // bytes, 24 together; the item's own header makes the sequence 32 long. Each dataset goes by
    // its own (0028,0100), so 8 applies to the icon and 16 to the outer image.
    expected.Ex(0x00280100, "US", std::string("\x10\0", 2))
        .Ex(0x00880200, "SQ", "", 8 + 10 + 14)
        .Item(10 + 14)
        .Ex(0x00280100, "US", std::string("\x08\0", 2))
        .Ex(0x7FE00010, "OB", std::string("\x07\x08", 2))
        .Ex(0x7FE00010, "OW", std::string("\x01\x02", 2));
    EXPECT_EQ(BodyOf(Write(*outer.Get()), kExplicit), expected.data);
}

TEST(DatasetWriter, CharacterSets)
{
    struct Case {
        std::vector<std::string> declared;  // (0008,0005) values; empty: no element
        std::string written;                // (0008,0005) in the output; "" for none
        std::string name;                   // PN bytes in the output
    };
    // The name is U+00E9 throughout: one byte, E9, in Latin 1 and two, C3 A9, in UTF-8. The plain
    // ISO_IR 100 term is kept, while the terms with code extensions are replaced by ISO_IR 192, so
    // the declaration changes together with the bytes.
    const Case cases[] = {
        {{"ISO_IR 100"}, "ISO_IR 100", "\xE9"},
        {{"ISO 2022 IR 100"}, "ISO_IR 192", "\xC3\xA9"},
        {{"", "ISO 2022 IR 87"}, "ISO_IR 192", "\xC3\xA9"},
        // Text beyond ASCII under the default repertoire declares UTF-8.
        {{}, "ISO_IR 192", "\xC3\xA9"},
        {{"ISO_IR 6"}, "ISO_IR 192", "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        auto dataset = NewDataset(kExplicit);
        // An empty list means that no element is added, which differs from an element holding one
        // empty value.
        if (!c.declared.empty()) {
            element_value terms(value_type::text);
            for (const auto& term : c.declared)
                terms.append_text(term);
            Put(*dataset.Get(), 0x00080005, "CS", std::move(terms));
        }
        PutText(*dataset.Get(), 0x00100010, "PN", {"\xC3\xA9"});
        const std::string file = Write(*dataset.Get());
        Bytes expected;
        if (!c.written.empty())
            expected.Ex(0x00080005, "CS", c.written);
        std::string name = c.name;
        // Padding depends on the converted length, not on the input: E9 is one byte and gets a
        // space, C3 A9 is even already.
        if (name.size() & 1)
            name += ' ';
        expected.Ex(0x00100010, "PN", name);
        EXPECT_EQ(BodyOf(file, kExplicit), expected.data) << c.written;
        // Read back, the text is the same.
        EXPECT_EQ(TextOf(Read(file), 0x00100010), "\xC3\xA9");
    }

    // ASCII text alone declares nothing.
    auto ascii = NewDataset(kExplicit);
    PutText(*ascii.Get(), 0x00100010, "PN", {"Doe"});
    EXPECT_EQ(Read(Write(*ascii.Get()))->FindElement(0x00080005), nullptr);
}

TEST(DatasetWriter, ValuesTooLongForTheirLengthFieldFail)
{
    auto dataset = NewDataset(kExplicit);
    // The text alone would just fit a 16-bit length, whose largest value is 65535. Padding takes
    // it one past that, so the check has to use the padded length.
    PutText(*dataset.Get(), 0x00100020, "LO", {std::string(65535, 'A')});  // 65536 padded
    EXPECT_EQ(Raised([&] { Write(*dataset.Get()); }), "Invalid field length");

    // Implicit VR has 32-bit lengths everywhere.
    auto implicit = NewDataset(kImplicit);
    // An even count, so no pad is added and the size read back can be compared directly. LO's
    // nominal limit of 64 does not stop the writer.
    PutText(*implicit.Get(), 0x00100020, "LO", {std::string(70000, 'A')});
    EXPECT_EQ(TextOf(Read(Write(*implicit.Get())), 0x00100020).size(), 70000u);
}

TEST(DatasetWriter, UriValuesAreEscaped)
{
    auto dataset = NewDataset(kExplicit);
    PutText(*dataset.Get(), 0x00081190, "UR", {"http://a.b/c d?e=\xC3\xA9"});
    const std::string file = Write(*dataset.Get());
    // Colon, slash, question mark and equals sign keep their meaning in a URI and stay, and the
    // hex digits are lower case. percent_encode works differently: it escapes the slash and writes
    // upper case.
    EXPECT_NE(file.find("http://a.b/c%20d?e=%c3%a9"), std::string::npos);
    EXPECT_EQ(TextOf(Read(file), 0x00081190), "http://a.b/c d?e=\xC3\xA9");
}

// Datasets written in every byte order and encoding read back with the same values.
TEST(DatasetWriter, EveryEncodingReadsBack)
{
    // Implicit and explicit little endian, explicit big endian, and deflated.
    for (const char* syntax : {kImplicit, kExplicit, "1.2.840.10008.1.2.2", "1.2.840.10008.1.2.1.99"}) {
        auto dataset = NewDataset(syntax);
        PutText(*dataset.Get(), 0x00100010, "PN", {"Doe^John", "Roe"});
        PutNumbers<uint16_t>(*dataset.Get(), 0x00280010, "US", {512, 3});
        PutNumbers<uint16_t>(*dataset.Get(), 0x00280011, "US", {});  // empty: nothing to swap
        PutNumbers<uint32_t>(*dataset.Get(), 0x00209165, "AT", {0x00181063});
        PutNumbers<double>(*dataset.Get(), 0x00186028, "FD", {1.5});
        element_value items(value_type::items);
        auto item = Dataset::Create();
        PutNumbers<int32_t>(*item.Get(), 0x00186020, "SL", {-7});
        // An empty sequence inside an item, with another at top level below, makes sure that a
        // zero length is neither dropped nor read as the start of items.
        Put(*item.Get(), 0x00081111, "SQ", element_value(value_type::items));  // no items
        items.append_item(item);
        Put(*dataset.Get(), 0x00081115, "SQ", std::move(items));
        Put(*dataset.Get(), 0x00400555, "SQ", element_value(value_type::items));
        element_value pixels(value_type::fragments);
        pixels.append_fragment({1, 2, 3, 4});
        // Implicit VR reads native pixel data as OW, as the standard has it.
        Put(*dataset.Get(), 0x7FE00010, "OW", std::move(pixels));

        const std::string file = Write(*dataset.Get());
        auto back = Read(file);
        EXPECT_TRUE(Dataset::Equals(*dataset.Get(), *back.Get())) << syntax;
        // An empty sequence has to come back as a present value with no items. The null check is
        // an ASSERT because the next line dereferences the pointer.
        ASSERT_NE(ValueOf(back, 0x00400555), nullptr) << syntax;
        EXPECT_EQ(ValueOf(back, 0x00400555)->count(), 0u) << syntax;
        // And writing what was read gives the same bytes.
        EXPECT_EQ(Write(*back.Get()), file) << syntax;
    }
}

}  // namespace writer_tests
