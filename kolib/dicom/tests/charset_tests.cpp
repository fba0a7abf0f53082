// The specific-character-set table.
#include <gtest/gtest.h>

#include <string>

#include "kodicom/charset.h"

namespace charset_tests {

using ko::dicom::find_charset;

struct CharsetCase {
    const char* text;
    const char* term;  // of the record found; null: none
    // Not compared when term is null.
    uint32_t codePage;
};

class CharsetLookup : public ::testing::TestWithParam<CharsetCase> {};

// A null term in the case means that the lookup must fail, so the test ends there; otherwise the
// record found has to carry both the expected term and code page.
TEST_P(CharsetLookup, Finds)
{
    const CharsetCase& c = GetParam();
    const ko::dicom::charset* found = find_charset(c.text);
    if (!c.term) {
        EXPECT_EQ(found, nullptr) << c.text;
        return;
    }
    ASSERT_NE(found, nullptr) << c.text;
    EXPECT_STREQ(found->term, c.term);
    EXPECT_EQ(found->codePage, c.codePage);
}

// The spellings show that case and separators do not count: "isoir100" finds ISO_IR 100. The whole
// name must match, so "ISO_IR 10" finds nothing although it begins a known term. Text made of
// separators alone behaves like empty text.
INSTANTIATE_TEST_SUITE_P(
    Terms, CharsetLookup,
    ::testing::Values(CharsetCase{"ISO_IR 100", "ISO_IR 100", 28591}, CharsetCase{"ISO-IR 100", "ISO_IR 100", 28591},
                      CharsetCase{"iso-8859-1", "ISO_IR 100", 28591}, CharsetCase{"isoir100", "ISO_IR 100", 28591},
                      CharsetCase{"ISO 2022 IR 100", "ISO 2022 IR 100", 28591},
                      CharsetCase{"ISO_IR 6", "ISO_IR 6", 20127}, CharsetCase{"us-ascii", "ISO_IR 6", 20127},
                      CharsetCase{"ISO_IR 192", "ISO_IR 192", 65001}, CharsetCase{"UTF-8", "ISO_IR 192", 65001},
                      CharsetCase{"ISO 2022 IR 87", "ISO 2022 IR 87", 50220},
                      CharsetCase{"iso-2022-jp", "ISO 2022 IR 13", 932},
                      CharsetCase{"shift_jis", "ISO_IR 13", 932}, CharsetCase{"euc-kr", "ISO 2022 IR 149", 51949},
                      CharsetCase{"gb2312", "ISO 2022 IR 58", 936}, CharsetCase{"GB18030", "GB18030", 54936},
                      CharsetCase{"GBK", "GBK", 936}, CharsetCase{"iso-8859-9", "ISO_IR 148", 28599},
                      CharsetCase{"windows-874", "ISO_IR 166", 874}, CharsetCase{"ISO_IR 999", nullptr, 0},
                      CharsetCase{"ISO_IR 10", nullptr, 0}, CharsetCase{"", nullptr, 0},
                      CharsetCase{"__ --", nullptr, 0}));

TEST(CharsetTable, UnicodeFormsWithoutTerms)
{
    for (const char* name : {"utf-7", "utf-16", "utf-16be"}) {
        const ko::dicom::charset* found = find_charset(name);
        ASSERT_NE(found, nullptr) << name;
        // These records have no term, so code that prints or compares terms must allow for null.
        EXPECT_EQ(found->term, nullptr);
        EXPECT_STREQ(found->charsetName, name);
    }
    // Pins the table size; adding or removing a record means changing this number.
    EXPECT_EQ(ko::dicom::charsets().size(), 34u);
    // With an explicit length of 0 nothing is read, whether the pointer is null or points at a
    // valid term.
    EXPECT_EQ(find_charset(nullptr, 0), nullptr);
    EXPECT_EQ(find_charset("ISO_IR 100", 0), nullptr);
}

TEST(CharsetTable, EveryTermFindsItsRecord)
{
    for (const auto& set : ko::dicom::charsets())
        if (set.term) {
            // Compares addresses, not contents: a second record that answered to the same term
            // would be caught here.
            EXPECT_EQ(find_charset(set.term), &set) << set.term;
        }
}

TEST(CharsetTable, SharedRecords)
{
    EXPECT_STREQ(ko::dicom::ascii_charset().term, "ISO_IR 6");
    EXPECT_FALSE(ko::dicom::ascii_charset().has_code_extensions());
    EXPECT_STREQ(ko::dicom::iso2022_ascii_charset().term, "ISO 2022 IR 6");
    EXPECT_TRUE(ko::dicom::iso2022_ascii_charset().has_code_extensions());
    EXPECT_STREQ(ko::dicom::utf8_charset().term, "ISO_IR 192");
}

struct EscapeCase {
    std::string bytes;
    const char* term;
    // Counts the escape byte too, but none of the text after the sequence.
    size_t consumed;
};

TEST(CharsetTable, Iso2022Escapes)
{
    // Two cases carry text after the escape, which must not be counted. The last three are an
    // unknown sequence, one cut short and one without the escape byte; they find nothing and
    // consume 0.
    const EscapeCase cases[] = {
        {"\x1B(B", "ISO 2022 IR 6", 3},      {"\x1B-A\xE9", "ISO 2022 IR 100", 3}, {"\x1B$B\x30\x21", "ISO 2022 IR 87", 3},
        {"\x1B$(D", "ISO 2022 IR 159", 4},   {"\x1B$)C", "ISO 2022 IR 149", 4},    {"\x1B)I", "ISO 2022 IR 13", 3},
        {"\x1B-L", "ISO 2022 IR 144", 3},    {"\x1B$)A", "ISO 2022 IR 58", 4},     {"\x1BZZ", nullptr, 0},
        {"\x1B$", nullptr, 0},               {"A-A", nullptr, 0},
    };
    for (const EscapeCase& c : cases) {
        // 99 is no valid result, so a lookup that left consumed unwritten on failure would show.
        size_t consumed = 99;
        const ko::dicom::charset* found = ko::dicom::find_iso2022_escape(c.bytes.data(), c.bytes.size(), consumed);
        EXPECT_EQ(consumed, c.consumed) << c.bytes;
        if (!c.term) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr) << c.bytes;
        EXPECT_STREQ(found->term, c.term);
        // The reverse direction: iso2022_escape_of gives the sequence without its escape byte, so
        // that byte is put back before comparing with the bytes consumed.
        EXPECT_EQ(std::string("\x1B") + std::string(ko::dicom::iso2022_escape_of(*found)),
                  c.bytes.substr(0, c.consumed));
    }
    EXPECT_TRUE(ko::dicom::iso2022_escape_of(ko::dicom::utf8_charset()).empty());
}

}  // namespace charset_tests
