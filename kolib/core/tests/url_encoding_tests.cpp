// Percent encoding and decoding, through the library functions and the exports.
#include <gtest/gtest.h>

#include <string>

#include "Ko/Ko.h"
#include "url_encoding.h"

namespace url_encoding_tests {

// Strings rather than char pointers, so that rows may hold NUL bytes with their length.
struct Case {
    std::string input;
    std::string expected;
};

class UrlEncode : public ::testing::TestWithParam<Case> {};

TEST_P(UrlEncode, EncodesAllButUnreservedBytes)
{
    const Case& c = GetParam();
    EXPECT_EQ(ko::url_encode(c.input.data(), c.input.size()), c.expected);
    // The announced length must match what the encoder writes: a kept byte counts 1 and an escaped
    // one 3, so "a b" gives 5.
    EXPECT_EQ(ko::url_encoded_length(c.input.data(), c.input.size()), c.expected.size());
}

// Bytes are escaped one by one with no look at UTF-8, so a lone C3 is accepted. A space becomes
// %20 and not a plus.
INSTANTIATE_TEST_SUITE_P(Table, UrlEncode,
                         ::testing::Values(Case{"a b", "a%20b"}, Case{"\xC3", "%C3"}, Case{"-._~", "-._~"},
                                           Case{"+", "%2B"}, Case{"AZaz09", "AZaz09"},
                                           Case{std::string("\0/\xFF", 3), "%00%2F%FF"}, Case{"", ""},
                                           Case{"%", "%25"}));

class UrlDecode : public ::testing::TestWithParam<Case> {};

TEST_P(UrlDecode, DecodesPercentTriplets)
{
    const Case& c = GetParam();
    EXPECT_EQ(ko::url_decode(c.input.data(), c.input.size()), c.expected);
}

// A triplet without two digits left stays as text, a plus stays a plus, and a NUL ends the
// decoding. In the last row each z counts as 35: 35 * 16 + 35 = 595, of which the low byte is 83,
// the letter S.
INSTANTIATE_TEST_SUITE_P(Table, UrlDecode,
                         ::testing::Values(Case{"a%2fb", "a/b"}, Case{"a%2Fb", "a/b"}, Case{"a+b", "a+b"},
                                           Case{"%C3%A9", "\xC3\xA9"}, Case{"100%", "100%"}, Case{"%4", "%4"},
                                           Case{"x%41", "xA"}, Case{std::string("\0%41", 4), ""},
                                           // Not hexadecimal: the digit arithmetic still gives a byte.
                                           Case{"%0G", std::string(1, '\x10')}, Case{"%zz", "S"}));

TEST(UrlEncoding, AbsentInputGivesEmptyText)
{
    EXPECT_EQ(ko::url_encode(nullptr, 4), "");
    EXPECT_EQ(ko::url_decode(nullptr, 4), "");
    EXPECT_EQ(ko::url_encoded_length(nullptr, 4), 0u);
}

TEST(UrlEncoding, ADecodeNeverReadsPastTheGivenLength)
{
    // No terminator follows. With length 3 the triplet is incomplete and stays; reading the next
    // byte would give aA.
    const char text[] = {'a', '%', '4', '1'};
    EXPECT_EQ(ko::url_decode(text, 3), "a%4");
    EXPECT_EQ(ko::url_decode(text, 4), "aA");
}

TEST(UrlEncoding, ExportsHandOutLibraryStrings)
{
    KoString* encoded = nullptr;
    ASSERT_EQ(Ko_UrlEncode("a b", 3, &encoded), S_OK);
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(std::string(encoded->data, encoded->length), "a%20b");
    // The encoded string is the input here, so it is freed only after the decode; both strings
    // belong to the caller.
    KoString* decoded = nullptr;
    ASSERT_EQ(Ko_UrlDecode(encoded->data, encoded->length, &decoded), S_OK);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::string(decoded->data, decoded->length), "a b");
    Ko_FreeString(encoded);
    Ko_FreeString(decoded);
}

}  // namespace url_encoding_tests
