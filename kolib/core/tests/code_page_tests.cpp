// The code-page records and their conversions: plain sets, ISO 2022 escape
// handling, and the ISO-2022-JP reader and writer of code page 50220.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "code_page.h"

namespace code_page_tests {

using Vu::CodePageConverter;

const CodePageConverter& Record(const char* term)
{
    const CodePageConverter* record = CodePageConverter::FindByDefinedTerm(term);
    EXPECT_NE(record, nullptr) << term;
    static const CodePageConverter none{0, 0, "", "", ""};
    return record ? *record : none;
}

std::u16string Wide(const CodePageConverter& record, const std::string& bytes)
{
    return record.ToWide(bytes.data(), bytes.size());
}

TEST(CodePageRecords, EveryDefinedTermSelectsItsOwnRecord)
{
    const auto records = CodePageConverter::All();
    // The position of a record matters as well as the count: the UTF-16 test below takes its
    // records by place, index 32 for low byte first and the last one for high byte first.
    EXPECT_EQ(records.size(), 34u);
    std::set<std::string> terms;
    for (const CodePageConverter& record : records) {
        const std::string term = record.definedTerm;
        // Several records may have no term, so the uniqueness check would trip over them. An empty
        // term finds nothing, as the check after the loop shows.
        if (term.empty())
            continue;
        EXPECT_TRUE(terms.insert(term).second) << term;
        // Addresses are compared, not contents, so All() has to expose the same stored records
        // that the lookup returns, not copies.
        EXPECT_EQ(CodePageConverter::FindByDefinedTerm(term), &record);
        // The ISO 2022 forms, and only they, use code extensions.
        EXPECT_EQ((record.flags & CodePageConverter::CodeExtensions) != 0, term.rfind("ISO 2022", 0) == 0) << term;
    }
    EXPECT_EQ(CodePageConverter::FindByDefinedTerm(""), nullptr);
    EXPECT_EQ(CodePageConverter::FindByDefinedTerm("ISO_IR 999"), nullptr);
    EXPECT_EQ(Record("ISO 2022 IR 87").codePage, 50220u);
    EXPECT_EQ(Record("ISO 2022 IR 13").flags, 3u);
    EXPECT_STREQ(Record("ISO 2022 IR 149").charsetName, "euc-kr");
    EXPECT_STREQ(Record("GB18030").displayName, "Chinese");
}

TEST(CodePageEscapes, SequencesSelectTheirRecordsAndUnknownOnesAscii)
{
    struct Case {
        std::string bytes;
        const char* term;
        size_t length;
    };
    // A complete but unknown sequence such as ESC - Z still reports its 3 bytes, so it can be
    // skipped. One that lacks its final byte reports 0 and is not consumed.
    const Case cases[] = {
        {"\x1b(B", "ISO 2022 IR 6", 3},   {"\x1b$B", "ISO 2022 IR 87", 3},  {"\x1b(J", "ISO 2022 IR 87", 3},
        {"\x1b)I", "ISO 2022 IR 87", 3},  {"\x1b$(D", "ISO 2022 IR 159", 4}, {"\x1b-A", "ISO 2022 IR 100", 3},
        {"\x1b-M", "ISO 2022 IR 148", 3}, {"\x1b-T", "ISO 2022 IR 166", 3}, {"\x1b$)A", "ISO 2022 IR 58", 4},
        {"\x1b$)C", "ISO 2022 IR 149", 4}, {"\x1b-Z", "ISO 2022 IR 6", 3},  {"\x1b$)", "ISO 2022 IR 6", 0},
        {"\x1b(", "ISO 2022 IR 6", 0},
    };
    for (const Case& c : cases) {
        // 99 is no expected length, so a call that fails to write the length cannot pass for one
        // that reports 0.
        size_t length = 99;
        EXPECT_EQ(&CodePageConverter::ForEscape(c.bytes, length), &Record(c.term)) << c.bytes.substr(1);
        EXPECT_EQ(length, c.length) << c.bytes.substr(1);
    }
}

TEST(CodePageToWide, AnEscapeToLatinOneIsSteppedOver)
{
    EXPECT_EQ(Wide(Record("ISO 2022 IR 100"), "\x1b-A\xe9"), u"\u00e9");
    EXPECT_EQ(Wide(Record("ISO_IR 100"), "Caf\xe9"), u"Caf\u00e9");
}

TEST(CodePageToWide, AJapaneseRunIsHandedToCodePage50220WithItsEscapes)
{
    // The bytes after the escape pair up as 0x3B33 and 0x4544, the two characters expected.
    const std::string run = "\x1b$B;3ED";
    EXPECT_EQ(Vu::DecodeIso2022Jp(run), u"\u5c71\u7530");
    EXPECT_EQ(Wide(Record("ISO 2022 IR 6"), "Yamada=" + run + "\x1b(B^Taro"), u"Yamada=\u5c71\u7530^Taro");
}

TEST(CodePageToWide, SimplifiedChineseInG1)
{
    // The set is designated again after the delimiter. The "^" and "=" bytes stay ASCII without an
    // escape back, because only bytes with the high bit set are read from G1.
    EXPECT_EQ(Wide(Record("ISO 2022 IR 6"), "Zhang^XiaoDong=\x1b$)A\xd5\xc5^\x1b$)A\xd0\xa1\xb6\xab="),
              u"Zhang^XiaoDong=\u5f20^\u5c0f\u4e1c=");
}

TEST(CodePageToWide, ConsecutiveEscapesAreAllTakenAsEscapes)
{
    // No text stands between the two escapes, and the later one wins: 0xE9 is read as Latin-1.
    // Under the Cyrillic set of the first it would be U+0449.
    EXPECT_EQ(Wide(Record("ISO 2022 IR 6"), "a\x1b-L\x1b-A\xe9"), u"a\u00e9");
}

TEST(CodePageToWide, AnEscapeTooShortForItsBytesIsText)
{
    // The sequence breaks off before its final byte, so the ESC and the "$" both come out as
    // ordinary characters.
    EXPECT_EQ(Wide(Record("ISO 2022 IR 6"), "ab\x1b$"), u"ab\x1b$");
}

TEST(CodePageToWide, AbsentEmptyAndNulLedTextGivesNothing)
{
    const CodePageConverter& latin = Record("ISO_IR 100");
    EXPECT_EQ(latin.ToWide(nullptr, 3), u"");
    EXPECT_EQ(latin.ToWide("abc", 0), u"");
    // The length says 3, yet a NUL in first place makes the whole text count as empty.
    EXPECT_EQ(latin.ToWide("\0bc", 3), u"");
}

TEST(CodePageToWide, UndecodableBytesBecomeQuestionMarksInsteadOfLosingTheRun)
{
    // The replacement depends on the code page: "?" for ASCII, U+FFFD for UTF-8. The text on both
    // sides survives.
    EXPECT_EQ(Wide(Record("ISO_IR 6"), "a\xe9z"), u"a?z");
    EXPECT_EQ(Wide(Record("ISO_IR 192"), "a\xffz"), u"a\ufffdz");
}

TEST(CodePageToWide, Utf16InBothByteOrders)
{
    // The length is passed explicitly because the literals hold NUL bytes, which would otherwise
    // end the string early.
    EXPECT_EQ(Wide(*CodePageConverter::All().rbegin(), std::string("\x00\x41\x30\x42", 4)), u"A\u3042");
    EXPECT_EQ(Wide(CodePageConverter::All()[32], std::string("A\x00\x42\x30", 4)), u"A\u3042");
    // The leading-NUL rule works on 16-bit units: the first unit is 0, so the "A" behind it is
    // dropped. The next check has an odd byte left over, which becomes U+FFFD.
    EXPECT_EQ(Wide(CodePageConverter::All()[32], std::string("\x00\x00\x41\x00", 4)), u"");
    EXPECT_EQ(Wide(*CodePageConverter::All().rbegin(), std::string("\x00\x41\x30", 3)), u"A\ufffd");
}

TEST(CodePageToNarrow, ConvertsIntoTheRecordsCodePage)
{
    EXPECT_EQ(Record("ISO_IR 100").ToNarrow(u"Caf\u00e9", 4), "Caf\xe9");
    EXPECT_EQ(Record("ISO_IR 192").ToNarrow(u"\u00e9", 1), "\xc3\xa9");
    EXPECT_EQ(Record("ISO 2022 IR 149").ToNarrow(u"\ud64d", 1), "\xc8\xab");
    // Count -1 converts the NUL too.
    EXPECT_EQ(Record("ISO_IR 100").ToNarrow(u"ab", -1), std::string("ab\0", 3));
    EXPECT_EQ(Record("ISO_IR 100").ToNarrow(u"\u4e00", 1), "?");
    EXPECT_EQ(Record("ISO_IR 100").ToNarrow(nullptr, 3), "");
    // A leading NUL gives an empty result even with an explicit count of 2, whereas the NUL that
    // ends a text converted with count -1 is kept.
    EXPECT_EQ(Record("ISO_IR 100").ToNarrow(u"\0a", 2), "");
}

TEST(CodePageIso2022Jp, ReadsEverySetOfCodePage50220)
{
    struct Case {
        std::string bytes;
        std::u16string expected;
    };
    const Case cases[] = {
        {"\x1b$B$d$^$@\x1b(B", u"\u3084\u307e\u3060"},
        {"\x1b(J^\\~", u"^\\~"},                         // JIS Roman read as ASCII
        {"\x1b(I12\x1b(B1", u"\uff71\uff72" u"1"},       // 7-bit katakana
        {"\x1b)I\xb1\xb2", u"\uff71\uff72"},             // 8-bit (G1) katakana
        {"\x1b$(D\x30\x21\x1b(B", u"\u4e02"},            // JIS X 0212
        {"\x1b$B;3\r\n", u"\u5c71\r\n"},                 // controls inside a double-byte run
        {"\x1b$B;", u"?"},                               // half a character
        {"a\x1b", u"a\x1b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Vu::DecodeIso2022Jp(c.bytes), c.expected) << c.bytes;
}

TEST(CodePageIso2022Jp, WritesWhatItReads)
{
    // The text passes through ASCII, JIS X 0208, half-width katakana and JIS X 0212. An escape is
    // written where the set changes, so katakana goes straight to JIS X 0212 without a return to
    // ASCII.
    const std::u16string text = u"Yamada^\u5c71\u7530=\uff71\u4e02.";
    const std::string bytes = Record("ISO 2022 IR 87").ToNarrow(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(bytes, "Yamada^\x1b$B;3ED\x1b(B=\x1b(I1\x1b$(D0!\x1b(B.");
    EXPECT_EQ(Vu::DecodeIso2022Jp(bytes), text);
}

}  // namespace code_page_tests
