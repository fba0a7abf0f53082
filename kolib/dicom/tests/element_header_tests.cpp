// Element headers, tag peeking and value skipping over hand-built bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "kodicom/element_header.h"
#include "kodicom/errors.h"

namespace element_header_tests {

using namespace ko::dicom;

// Little-endian byte builder for element fixtures.
class Bytes {
public:
    // Puts the low byte first, so 0x0010 becomes 10 00. Like the other builder methods it returns
    // the object itself, which is what lets a fixture be written as one chain.
    Bytes& u16(uint16_t value)
    {
        m_bytes.push_back(static_cast<uint8_t>(value));
        m_bytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    // Writes the low half first, then the high half, so a length of 4 becomes 04 00 00 00.
    Bytes& u32(uint32_t value) { return u16(static_cast<uint16_t>(value)).u16(static_cast<uint16_t>(value >> 16)); }
    // A tag is two separate 16-bit words, group before element, each little-endian. 0x00100020
    // becomes 10 00 20 00, whereas u32 would give 20 00 10 00 and swap group and element.
    Bytes& tag(uint32_t value) { return u16(static_cast<uint16_t>(value >> 16)).u16(static_cast<uint16_t>(value)); }
    // Appends the characters as they are, with no length and no padding, embedded NULs included. A
    // test that wants an even length has to pad the text itself.
    Bytes& text(const std::string& value)
    {
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
        return *this;
    }
    // An explicit-VR element with its value.
    Bytes& element(uint32_t t, const char* vr, const std::string& value)
    {
        // Takes exactly two characters from the VR, so the header layout stays fixed whatever
        // string is passed.
        tag(t).text(std::string(vr, 2));
        // Long-form VRs carry two reserved bytes and a 32-bit length, which makes a 12-byte
        // header. The others have a 16-bit length and an 8-byte header, so their value must stay
        // below 65536 bytes or the cast would cut its length.
        if (vr_length_class(vr_code(vr[0], vr[1])) == 4)
            u16(0).u32(static_cast<uint32_t>(value.size()));
        else
            u16(static_cast<uint16_t>(value.size()));
        return text(value);
    }
    // Implicit VR has no VR field: four tag bytes, a 32-bit length, then the value. The header is
    // 8 bytes for every element.
    Bytes& implicitElement(uint32_t t, const std::string& value)
    {
        return tag(t).u32(static_cast<uint32_t>(value.size())).text(value);
    }
    // With kUndefinedLength as the length, the item has to be closed by itemEnd(). With a real
    // length its content simply ends after that many bytes.
    Bytes& item(uint32_t length) { return tag(kItemTag).u32(length); }
    // Delimiters have the shape of an element without a value, so a zero length follows the tag.
    Bytes& itemEnd() { return tag(kItemDelimitationTag).u32(0); }
    Bytes& sequenceEnd() { return tag(kSequenceDelimitationTag).u32(0); }

    // Points into m_bytes without copying. Take the range after the last append, since a growing
    // vector may move its storage, and keep the builder alive while the range is read.
    byte_range range() const { return {m_bytes.data(), m_bytes.size()}; }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

// A default read_context reads explicit VR little-endian, as the tests that leave it unchanged
// rely on. This one replaces the encoding for fixtures made with implicitElement.
read_context ImplicitContext()
{
    read_context context;
    context.encoding = &implicit_vr_little_endian();
    return context;
}

TEST(ElementHeader, ExplicitShortForm)
{
    Bytes bytes;
    // Written with u16 instead of tag(), so the group and element order is spelled out in the
    // fixture itself. The header takes 4 + 2 + 2 = 8 bytes and the name another 8.
    bytes.u16(0x0010).u16(0x0010).text("PN").u16(8).text("DOE^JOHN");
    byte_range range = bytes.range();
    read_context context;
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.tag, 0x00100010u);
    EXPECT_EQ(context.vr, vr::PN);
    EXPECT_EQ(context.length, 8u);
    EXPECT_EQ(context.storageKind, value_type::text);
    EXPECT_EQ(range.left, 8u);  // moved past the header only
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(range.position), 8), "DOE^JOHN");
}

TEST(ElementHeader, ExplicitLongFormNeedsTwelveBytes)
{
    Bytes bytes;
    bytes.tag(0x00091010).text("OB").u16(0).u16(4);  // 10 bytes: the length is cut short
    byte_range range = bytes.range();
    read_context context;
    // A marker value, so that a partial write to the context by the failed read would show.
    context.tag = 0x12345678;
    // A header that is cut short is reported by false, not by an exception. Range and context stay
    // as they were, so the same position can be tried again once more bytes are there.
    EXPECT_FALSE(read_element_header(range, context));
    EXPECT_EQ(range.position, bytes.range().position);
    EXPECT_EQ(range.left, 10u);
    EXPECT_EQ(context.tag, 0x12345678u);  // untouched

    Bytes whole;
    whole.tag(0x00091010).text("OB").u16(0xFFFF).u32(4);  // reserved bytes are not read
    range = whole.range();
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.length, 4u);
    EXPECT_EQ(context.vr, vr::OB);
    // The 12 header bytes are the whole buffer, although the element claims 4 value bytes. Reading
    // a header does not compare the length with what is left; skip_value does that.
    EXPECT_EQ(range.left, 0u);
}

TEST(ElementHeader, FewerThanEightBytes)
{
    Bytes bytes;
    // Ten bytes are built, so each shortened range of 0 to 7 bytes below still lies inside real
    // memory.
    bytes.tag(0x00100010).text("PN").u16(0).u16(0);
    for (size_t left = 0; left < 8; ++left) {
        byte_range range{bytes.range().position, left};
        read_context context;
        EXPECT_FALSE(read_element_header(range, context));
        EXPECT_EQ(range.left, left);
    }
}

TEST(ElementHeader, InvalidVr)
{
    Bytes bytes;
    // Exactly 8 bytes, enough for a short header, so the failure comes from the VR and not from
    // missing data.
    bytes.tag(0x00100010).text("XX").u16(0);
    byte_range range = bytes.range();
    read_context context;
    try {
        read_element_header(range, context);
        FAIL() << "no exception";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), make_error_code(errc::invalid_vr));
        // The text is the bare message of the error code. Giving std::system_error an additional
        // description would change what() and fail here.
        EXPECT_STREQ(error.what(), "Invalid VR");
    }
}

TEST(ElementHeader, ImplicitVrFromDictionary)
{
    Bytes bytes;
    bytes.implicitElement(0x00100010, "DOE^JOHN").implicitElement(0x00091001, "ab").implicitElement(0x60023000, "");
    byte_range range = bytes.range();
    read_context context = ImplicitContext();
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.vr, vr::PN);
    EXPECT_EQ(context.length, 8u);
    // Uses the length that the last header left in the context, here 8 bytes. Without this step
    // the next header read would take the start of the name for a tag.
    skip_value(range, context);
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.vr, vr::UN);  // a private tag the dictionary lacks
    EXPECT_EQ(context.storageKind, value_type::uint8);
    skip_value(range, context);
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.vr, vr::UN);  // a concrete overlay group is not in the table
    skip_value(range, context);
    EXPECT_EQ(range.left, 0u);
}

TEST(ElementHeader, UndefinedLengthObIsASequence)
{
    Bytes bytes;
    bytes.tag(0x00091010).text("OB").u16(0).u32(kUndefinedLength);
    // The item content is explicit VR like the data around it. Read as implicit VR, the bytes P N
    // 02 00 would form the length 0x00024E50 and run far past the end.
    bytes.item(kUndefinedLength).element(0x00100010, "PN", "AB").itemEnd().sequenceEnd();
    bytes.element(0x00100020, "LO", "ID");
    byte_range range = bytes.range();
    read_context context;
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.vr, vr::SQ);
    EXPECT_EQ(context.storageKind, value_type::items);
    skip_value(range, context);
    ASSERT_TRUE(read_element_header(range, context));
    // Reaching this tag shows that the skip went past the nested item and both delimiters, and
    // stopped right behind them.
    EXPECT_EQ(context.tag, 0x00100020u);
}

TEST(ElementHeader, UndefinedLengthPixelDataStaysOb)
{
    Bytes bytes;
    bytes.tag(kPixelDataTag).text("OB").u16(0).u32(kUndefinedLength);
    // An empty first item, then fragments of 4 and 2 bytes. They are raw data, not nested
    // elements, so skipping has to go by item lengths until the sequence delimiter.
    bytes.item(0).item(4).text("abcd").item(2).text("ef").sequenceEnd();
    // An empty SQ element in long form is 4 + 2 + 2 + 4 = 12 bytes, which is the remainder
    // expected after the skip.
    bytes.element(0xFFFAFFFA, "SQ", "");
    byte_range range = bytes.range();
    read_context context;
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.vr, vr::OB);
    EXPECT_EQ(context.storageKind, value_type::fragments);
    skip_value(range, context);
    EXPECT_EQ(range.left, 12u);
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.tag, 0xFFFAFFFAu);
}

TEST(ElementHeader, PixelDataFaults)
{
    {
        Bytes bytes;  // an item longer than the data
        // The header itself is valid, since its length is undefined. The fault shows up when
        // skip_value meets an item claiming 100 bytes with 2 left.
        bytes.tag(kPixelDataTag).text("OB").u16(0).u32(kUndefinedLength).item(0).item(100).text("ab");
        byte_range range = bytes.range();
        read_context context;
        ASSERT_TRUE(read_element_header(range, context));
        try {
            skip_value(range, context);
            FAIL();
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid DICOM file.");
        }
    }
    {
        Bytes bytes;  // data ends before the delimiter
        bytes.tag(kPixelDataTag).text("OB").u16(0).u32(kUndefinedLength).item(0).item(2).text("ab");
        byte_range range = bytes.range();
        read_context context;
        ASSERT_TRUE(read_element_header(range, context));
        // After the fragment no bytes are left for another tag. That gives std::out_of_range,
        // which is a logic_error, so a handler for std::runtime_error does not catch it.
        EXPECT_THROW(skip_value(range, context), std::out_of_range);
    }
    {
        Bytes bytes;  // another tag ends the pixel data without being consumed
        bytes.tag(kPixelDataTag).text("OB").u16(0).u32(kUndefinedLength).item(0).element(0x00100010, "PN", "A");
        byte_range range = bytes.range();
        read_context context;
        ASSERT_TRUE(read_element_header(range, context));
        skip_value(range, context);
        // The whole PN element is still there: 4 tag bytes, 2 for the VR, 2 for the length and 1
        // for the value.
        EXPECT_EQ(range.left, 9u);
    }
}

TEST(ElementHeader, UndefinedLengthOfOtherVrs)
{
    Bytes bytes;
    // The dictionary supplies US for this tag. The header read accepts the undefined length, and
    // skip_value refuses it because a number has no items or fragments that could mark its end.
    bytes.tag(0x00280010).u32(kUndefinedLength);  // implicit US of undefined length
    byte_range range = bytes.range();
    read_context context = ImplicitContext();
    ASSERT_TRUE(read_element_header(range, context));
    try {
        skip_value(range, context);
        FAIL();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), make_error_code(errc::invalid_message_encoding));
    }
}

TEST(ElementHeader, DefinedLengthBeyondTheData)
{
    Bytes bytes;
    bytes.tag(0x00100010).text("PN").u16(20).text("short");
    byte_range range = bytes.range();
    read_context context;
    ASSERT_TRUE(read_element_header(range, context));
    // 20 bytes are declared and 5 are present. The check has to come before the range moves, or
    // the remaining count would wrap below zero.
    EXPECT_THROW(skip_value(range, context), std::runtime_error);
    EXPECT_EQ(range.left, 5u);  // never moved past the end
}

TEST(ElementHeader, NestedSequencesImplicit)
{
    // SQ (undefined) > item (undefined) > SQ (undefined) > item (defined) ; item (defined)
    Bytes inner;
    inner.implicitElement(0x00081150, "1.2");
    Bytes bytes;
    bytes.tag(0x00081140).u32(kUndefinedLength);
    bytes.item(kUndefinedLength);
    // The inner item has a defined length of 4 + 4 + 3 = 11 bytes, so no item delimiter follows
    // it. The next delimiter closes the inner sequence.
    bytes.tag(0x00081199).u32(kUndefinedLength).item(static_cast<uint32_t>(inner.size()));
    bytes.implicitElement(0x00081150, "1.2").sequenceEnd();
    bytes.implicitElement(0x00081155, "1.3.4").itemEnd();
    // Four bytes are too few for an element header, so this item can be passed by its length but
    // not by parsing its content.
    bytes.item(4).text("abcd").sequenceEnd();
    bytes.implicitElement(0x00100010, "X");
    byte_range range = bytes.range();
    read_context context = ImplicitContext();
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.vr, vr::SQ);
    skip_value(range, context);
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.tag, 0x00100010u);
    EXPECT_EQ(context.length, 1u);
}

TEST(ElementHeader, UnSequenceIsReadAsImplicitVr)
{
    // An explicit-VR file with a private UN sequence of undefined length whose
    // items are implicit VR.
    Bytes bytes;
    bytes.tag(0x00091010).text("UN").u16(0).u32(kUndefinedLength);
    // Inside an explicit-VR file these headers have a length where a VR would stand. Read as
    // explicit, the bytes 04 00 of the first length would be taken for a VR.
    bytes.item(kUndefinedLength).implicitElement(0x00091011, "abcd").implicitElement(0x00100010, "NAME").itemEnd();
    bytes.sequenceEnd();
    bytes.element(0x00100020, "LO", "ID");
    byte_range range = bytes.range();
    read_context context;
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.vr, vr::SQ);
    EXPECT_TRUE(context.implicitSequence);
    skip_value(range, context);
    EXPECT_TRUE(context.explicit_vr());  // the outer encoding is back
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.tag, 0x00100020u);
    EXPECT_EQ(context.vr, vr::LO);
}

TEST(ElementHeader, NestingLimit)
{
    Bytes bytes;
    // Each level adds 16 bytes: a sequence header of 8 and an open item of 8. One level above the
    // limit must be refused, so the depth is bounded by the constant and not by the data.
    for (int i = 0; i < kMaxNestingDepth + 1; ++i)
        bytes.tag(0x00081140).u32(kUndefinedLength).item(kUndefinedLength);
    byte_range range = bytes.range();
    read_context context = ImplicitContext();
    ASSERT_TRUE(read_element_header(range, context));
    try {
        skip_value(range, context);
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid DICOM file.");
    }
}

TEST(ElementHeader, BigEndianTagsAndLengths)
{
    // Written out by hand because Bytes produces little-endian data.
    const uint8_t bytes[] = {
        0x00, 0x28, 0x00, 0x10, 'U', 'S', 0x00, 0x02, 0x02, 0x00,                    // (0028,0010) US 2
        0x00, 0x08, 0x11, 0x40, 'S', 'Q', 0, 0, 0xFF, 0xFF, 0xFF, 0xFF,              // sequence, undefined
        0xFF, 0xFE, 0xE0, 0x00, 0x00, 0x00, 0x00, 0x04, 'a', 'b', 'c', 'd',          // item of 4 bytes
        0xFF, 0xFE, 0xE0, 0xDD, 0x00, 0x00, 0x00, 0x00,                              // end of sequence
        0x00, 0x10, 0x00, 0x10, 'P', 'N', 0x00, 0x00,                                // (0010,0010) PN empty
    };
    byte_range range{bytes, sizeof bytes};
    read_context context;
    context.encoding = find_transfer_syntax("1.2.840.10008.1.2.2");
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.tag, 0x00280010u);
    EXPECT_EQ(context.vr, vr::US);
    // The length bytes 00 02 give 2. Taken in little-endian order they would be 512 and run past
    // the data.
    EXPECT_EQ(context.length, 2u);
    skip_value(range, context);
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.tag, 0x00081140u);
    EXPECT_EQ(context.length, kUndefinedLength);
    skip_value(range, context);
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.tag, 0x00100010u);
    EXPECT_EQ(range.left, 0u);
}

TEST(ElementHeader, TransferSyntaxCapturedOnce)
{
    Bytes bytes;
    // The UID has 19 characters and a NUL pads it to 20. The explicit count keeps that NUL, which
    // a plain literal would lose.
    bytes.element(kTransferSyntaxUidTag, "UI", std::string("1.2.840.10008.1.2.1\0", 20));
    bytes.element(kTransferSyntaxUidTag, "UI", "1.2.840.10008.1.2.5 ");
    byte_range range = bytes.range();
    read_context context;
    ASSERT_TRUE(read_element_header(range, context));
    // Reading the header also looks at the value and resolves the UID with its padding ignored.
    // The context then points at the shared syntax object.
    EXPECT_EQ(context.namedTransferSyntax, &explicit_vr_little_endian());
    EXPECT_EQ(range.left, bytes.size() - 8);  // the value stays unconsumed
    skip_value(range, context);
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.namedTransferSyntax, &explicit_vr_little_endian());

    Bytes unknown;
    unknown.element(kTransferSyntaxUidTag, "UI", "1.2.3.4");
    range = unknown.range();
    read_context fresh;
    ASSERT_TRUE(read_element_header(range, fresh));
    // An unknown UID is no error at this level. The header is read and the pointer stays null, so
    // a caller has to test for it.
    EXPECT_EQ(fresh.namedTransferSyntax, nullptr);
}

// One value of the character set element, the context flags to read it with, and the term of the
// character set expected afterwards.
struct CharsetCase {
    std::string value;
    uint32_t flags;
    const char* term;
};

TEST(ElementHeader, SpecificCharacterSet)
{
    // The first term decides. An empty first term followed by others selects ISO 2022 IR 6, while
    // an unknown or blank value falls back to ISO_IR 6. With kKeepCharset the UTF-8 set chosen
    // beforehand survives.
    const CharsetCase cases[] = {
        {"ISO_IR 100", 0, "ISO_IR 100"},
        {"ISO_IR 192", 0, "ISO_IR 192"},
        {"\\ISO 2022 IR 87", 0, "ISO 2022 IR 6"},
        {"ISO 2022 IR 100\\ISO 2022 IR 87", 0, "ISO 2022 IR 100"},
        {"ISO_IR 999 ", 0, "ISO_IR 6"},
        {" ", 0, "ISO_IR 6"},
        {"ISO_IR 100", read_context::kKeepCharset, "ISO_IR 192"},
    };
    for (const CharsetCase& c : cases) {
        std::string value = c.value;
        // DICOM values have an even length. "ISO_IR 999 " has 11 characters and gets a second
        // trailing space, which the lookup has to ignore as well.
        if (value.size() % 2)
            value += ' ';
        Bytes bytes;
        bytes.element(kSpecificCharacterSetTag, "CS", value);
        byte_range range = bytes.range();
        read_context context;
        context.flags = c.flags;
        context.characterSet = &utf8_charset();
        ASSERT_TRUE(read_element_header(range, context));
        ASSERT_NE(context.characterSet, nullptr);
        EXPECT_STREQ(context.characterSet->term, c.term) << c.value;
    }
    Bytes empty;
    empty.element(kSpecificCharacterSetTag, "CS", "");
    byte_range range = empty.range();
    read_context context;
    context.characterSet = &utf8_charset();
    ASSERT_TRUE(read_element_header(range, context));
    EXPECT_EQ(context.characterSet, &utf8_charset());  // an empty value changes nothing
}

TEST(ElementHeader, ReadTagAndWord)
{
    // The same four bytes give two different numbers. As a tag the first word is the high half,
    // 0xFFFEE000; as a 32-bit integer the second word is, 0xE000FFFE.
    const uint8_t item[] = {0xFE, 0xFF, 0x00, 0xE0};
    EXPECT_EQ(read_tag(item, 4), 0xFFFEE000u);
    EXPECT_EQ(peek_tag(item, 4), kItemTag);
    try {
        // Three bytes are one short of a tag, so the reader checks the size it is given and throws
        // before using the bytes.
        read_tag(item, 3);
        FAIL();
    } catch (const std::out_of_range& error) {
        EXPECT_STREQ(error.what(), "Insufficient size");
    }
    EXPECT_EQ(read_uint16(item, 2), 0xFFFEu);
    EXPECT_EQ(peek_vr(item + 2, 2), 0xE000u);
    EXPECT_THROW(read_uint16(item, 1), std::out_of_range);
    EXPECT_EQ(read_uint32(item, 4), 0xE000FFFEu);
}

}  // namespace element_header_tests
