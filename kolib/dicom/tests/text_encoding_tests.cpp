// Character-set decoding and the writer's text conversion.
#include <gtest/gtest.h>

#include <string>

#include "kodicom/charset.h"
#include "kodicom/text_encoding.h"

namespace text_encoding_tests {

using namespace ko::dicom;

// Checks that bytes in DICOM character sets become UTF-16 and back, and that UTF-8 text is turned
// into the bytes a file will hold. Set looks a charset up by term and falls back to ASCII after
// recording a failure, so a missing term fails the test without a null dereference. The writer
// cases share one write_context across calls: it names the target set and collects results in
// convertedTexts, so call order decides which entry each check reads.
const charset& Set(const char* term)
{
    const charset* found = find_charset(term);
    EXPECT_NE(found, nullptr) << term;
    return found ? *found : ascii_charset();
}

TEST(CharsetDecode, SingleCode)
{
    EXPECT_EQ(Set("ISO_IR 100").decode("Caf\xE9"), u"Caf\u00E9");
    // ISO_IR 144 is ISO 8859-5, whose Cyrillic letters lie 0x360 below Unicode: 0xB8 + 0x360 =
    // 0x418.
    EXPECT_EQ(Set("ISO_IR 144").decode("\xB8\xD2\xD0\xDD"), u"\u0418\u0432\u0430\u043D");
    EXPECT_EQ(Set("ISO_IR 192").decode("\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(Set("ISO_IR 13").decode("\xB6\xC0"), u"\uFF76\uFF80");  // half-width katakana
    EXPECT_EQ(Set("GB18030").decode("\xD6\xD0"), u"\u4E2D");
}

TEST(CharsetDecode, CodeExtensions)
{
    // "Yamada^Tarou=" then the kanji in JIS X 0208 after ESC $ B.
    const std::string japanese = "Yamada^Tarou=\x1B$B;3ED\x1B(B^\x1B$BB@O:\x1B(B";
    // ESC ( B goes back to ASCII before the caret; left in two-byte mode, the caret would be taken
    // as half of a kanji pair.
    EXPECT_EQ(iso2022_ascii_charset().decode(japanese), u"Yamada^Tarou=\u5C71\u7530^\u592A\u90CE");
    const std::string korean = "Hong^Gildong=\x1B$)C\xFB\xF3^\x1B$)C\xD1\xCE\xD4\xD7";
    // The Korean set takes only bytes with the high bit set, so the caret is still plain ASCII and
    // needs no escape back.
    EXPECT_EQ(iso2022_ascii_charset().decode(korean), u"Hong^Gildong=\u6D2A^\u5409\u6D1E");
    EXPECT_EQ(Set("ISO 2022 IR 100").decode("\xE9\x1B-L\xB8"), u"\u00E9\u0418");
}

TEST(CharsetDecode, BufferAndCounts)
{
    const charset& latin1 = Set("ISO_IR 100");
    char16_t buffer[8] = {};
    EXPECT_EQ(latin1.decode("Caf\xE9", 4, buffer, 8), 4u);
    EXPECT_EQ(std::u16string(buffer, 4), u"Caf\u00E9");
    EXPECT_EQ(latin1.decode("Caf\xE9", 4, nullptr, 0), 4u);  // measuring only
    char16_t small[2] = {u'x', u'x'};
    // The result is the full length even when the buffer is short, so 3 against a capacity of 2
    // tells the caller that text was cut.
    EXPECT_EQ(latin1.decode("abc", 3, small, 2), 3u);
    EXPECT_EQ(std::u16string(small, 2), u"ab");
    EXPECT_EQ(latin1.decode("", 0, buffer, 8), 0u);
    EXPECT_EQ(latin1.decode(nullptr, 3, buffer, 8), 0u);
}

TEST(CharsetEncode, CodePages)
{
    EXPECT_EQ(Set("ISO_IR 100").encode(u"Caf\u00E9"), "Caf\xE9");
    EXPECT_EQ(Set("ISO_IR 100").encode(u"\u4E2D"), "?");
    EXPECT_EQ(utf8_charset().encode(u"\u20AC"), "\xE2\x82\xAC");
}

TEST(WriterText, PassThroughForAsciiAndUtf8)
{
    for (const charset* set : {&ascii_charset(), &utf8_charset(), static_cast<const charset*>(nullptr)}) {
        write_context context;
        context.characterSet = set;
        EXPECT_EQ(converted_text_length("Caf\xC3\xA9", 5, context, 64), 5u);
        EXPECT_EQ(converted_text_length("Caf\xC3\xA9", 5, context, 3), 3u);
        EXPECT_TRUE(context.convertedTexts.empty());
    }
}

TEST(WriterText, ConvertedIntoTheCharacterSet)
{
    write_context context;
    context.characterSet = &Set("ISO_IR 100");
    EXPECT_EQ(converted_text_length("\xC3\xA9", 2, context, 64), 1u);  // e acute is one Latin 1 byte
    ASSERT_EQ(context.convertedTexts.size(), 1u);
    EXPECT_EQ(context.convertedTexts[0], "\xE9");
    // A limit of zero still adds an entry, an empty one, which keeps entries in step with calls.
    EXPECT_EQ(converted_text_length("\xC3\xA9", 2, context, 0), 0u);
    ASSERT_EQ(context.convertedTexts.size(), 2u);
    EXPECT_TRUE(context.convertedTexts[1].empty());

    // Values of one element join into one entry, with the writer's backslash.
    EXPECT_EQ(converted_text_length("A\xC3\xA9", 3, context, 64), 2u);
    context.convertedTexts.back() += '\\';
    // The append extends the last entry, so converted_text_length has to run first for the
    // element's first value.
    append_converted_text("B", 1, context, 64);
    EXPECT_EQ(context.convertedTexts.back(), "A\xE9\\B");
    append_converted_text("", 0, context, 64);
    EXPECT_EQ(context.convertedTexts.back(), "A\xE9\\B");
}

TEST(WriterText, CutBetweenCharacters)
{
    write_context context;
    context.characterSet = &Set("GB18030");
    // Three two-byte characters cut at five bytes keep two whole characters.
    EXPECT_EQ(converted_text_length("\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", 9, context, 5), 4u);
    // The limit counts output bytes: three characters need six in GB18030, and a fifth byte would
    // be half a character.
    EXPECT_EQ(context.convertedTexts.back(), "\xD6\xD0\xD6\xD0");
    EXPECT_EQ(converted_text_length("abc", 3, context, 2), 2u);
    EXPECT_EQ(context.convertedTexts.back(), "ab");
}

TEST(PercentEncoding, KeepsUnreservedBytes)
{
    const std::string text = "a-Z_0.~ /%\xE9";
    EXPECT_EQ(percent_encode(text.data(), text.size()), "a-Z_0.~%20%2F%25%E9");
    // Seven bytes stay as they are and four become three characters each: 7 + 4 * 3 = 19.
    EXPECT_EQ(percent_encoded_length(text.data(), text.size()), 19u);
    EXPECT_EQ(percent_encode(nullptr, 0), "");
}

}  // namespace text_encoding_tests
