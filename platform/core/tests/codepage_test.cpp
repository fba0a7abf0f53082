/*
 * Checks the text conversions between UTF-8, UTF-16, wide strings and named charsets, and the
 * cutting of UTF-8 to a byte limit. Inputs are spelled as byte escapes, so the results do not
 * depend on the source file's encoding.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

using namespace qm::platform;

TEST(Codepage, Utf8Utf16RoundTripIncludingSurrogates)
{
    const std::string text = "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // A é € 😀
    const std::u16string u16 = Utf8ToUtf16(text);
    // Three characters take one unit each and the last takes a surrogate pair: 3 + 2 = 5.
    ASSERT_EQ(u16.size(), 5u);
    EXPECT_EQ(u16[3], 0xD83D);
    EXPECT_EQ(u16[4], 0xDE00);
    EXPECT_EQ(Utf16ToUtf8(u16), text);
    EXPECT_EQ(WideToUtf16(Utf16ToWide(u16)), u16);
    EXPECT_EQ(WideToUtf8(Utf8ToWide(text)), text);
}

TEST(Codepage, MalformedInputBecomesReplacement)
{
    // Truncated sequence, overlong form, lone surrogate in UTF-16.
    EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), std::u16string(1, u'\xFFFD'));
    // Two bad bytes give one replacement character here, not two.
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF"), std::u16string(1, u'\xFFFD'));
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), "\xEF\xBF\xBD");
}

TEST(Codepage, IconvConversions)
{
    std::string out;
    ASSERT_TRUE(ConvertCharset("\xE9t\xE9", "ISO-8859-1", "UTF-8", out));
    EXPECT_EQ(out, "\xC3\xA9t\xC3\xA9");
    // Latin-1 has no euro sign, so the strict call fails; the extra true argument substitutes a
    // question mark instead.
    EXPECT_FALSE(ConvertCharset("\xE2\x82\xAC", "UTF-8", "ISO-8859-1", out));
    ASSERT_TRUE(ConvertCharset("\xE2\x82\xAC", "UTF-8", "ISO-8859-1", out, true));
    EXPECT_EQ(out, "?");
    EXPECT_FALSE(ConvertCharset("x", "NO-SUCH-CHARSET", "UTF-8", out));
}

TEST(Codepage, TruncatesOnCharacterBoundary)
{
    const std::string text = "ab\xC3\xA9";  // 'ab' + é (2 bytes)
    // The two-byte character fills bytes 2 and 3, so a limit of 3 would split it and the cut falls
    // back to 2.
    EXPECT_EQ(Utf8TruncatedLength(text, 3), 2u);
    EXPECT_EQ(Utf8TruncatedLength(text, 4), 4u);
    EXPECT_EQ(Utf8TruncatedLength(text, 10), 4u);
}
