/*
 * Checks texts against tagOSPStringRequirements records and compares the verdict, the message and
 * the readable description. A record combines a length rule (0 exactly, 1 at least, 2 at most)
 * with a bit mask of permitted characters. Requirements builds such a record, and Verdict runs the
 * check and picks up the message from the shared OSPLastError. The last test installs a
 * translation callback that the fixture takes out again, because the other tests expect the plain
 * English texts.
 */
#include "utility/string_requirements.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "utility/last_error.h"
#include "utility/translator.h"

namespace string_requirements_test {

// Bits of allowed, as the cases below show: 0x01 lower case, 0x02 upper case, 0x04 digits, 0x08
// punctuation, 0x10 spaces, 0x20 the custom set, 0x40 empty text. The copy stops one byte short of
// the field's size.
tagOSPStringRequirements Requirements(int32_t rule, uint32_t length, int32_t allowed, const char* customSet = "")
{
    tagOSPStringRequirements requirements;
    requirements.lengthRule = rule;
    requirements.length = length;
    requirements.allowed = allowed;
    std::strncpy(requirements.customSet, customSet, sizeof(requirements.customSet) - 1);
    return requirements;
}

// The check's verdict, and the message it left ("" when it passed).
std::string Verdict(const char* text, const tagOSPStringRequirements& requirements)
{
    // A marker put in before the check: a failure that set no message would show up as "untouched"
    // instead of repeating the message of an earlier check.
    OSPLastError = "untouched";
    if (OSPCheckStringRequirements(text, &requirements))
        return "";
    return OSPLastError.str();
}

TEST(StringRequirements, RecordLayoutAndDefaults)
{
    const tagOSPStringRequirements fresh;
    EXPECT_EQ(fresh.lengthRule, 0);
    EXPECT_EQ(fresh.length, 0u);
    // -33 has every bit set except 0x20, so all character classes and the empty text are allowed
    // and the custom set is not in use.
    EXPECT_EQ(fresh.allowed, -33);
    EXPECT_EQ(fresh.reserved, -1);
    EXPECT_EQ(fresh.customSet[0], '\0');

    // The stored bytes: little-endian integers, then the custom set.
    tagOSPStringRequirements stored = Requirements(2, 0x01020304, 0x24, "0-9");
    // Reads the record as raw bytes to pin the offsets: rule at 0, length at 4, allowed at 8,
    // reserved at 12 and the custom set at 16. The length 0x01020304 is stored low byte first, so
    // byte 4 is 0x04 and byte 7 is 0x01.
    unsigned char bytes[sizeof(stored)];
    std::memcpy(bytes, &stored, sizeof(bytes));
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[4], 0x04);
    EXPECT_EQ(bytes[7], 0x01);
    EXPECT_EQ(bytes[8], 0x24);
    EXPECT_EQ(bytes[12], 0xFF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 16)), "0-9");

    tagOSPStringRequirements reset = Requirements(0, 9, 0x20, "abc");
    EXPECT_EQ(OSPResetStringRequirements(&reset), &reset);
    // Reset differs from a fresh record here: rule 1 with length 0 means "at least 0", which any
    // length meets, while the fresh rule 0 would ask for exactly 0 characters.
    EXPECT_EQ(reset.lengthRule, 1);
    EXPECT_EQ(reset.length, 0u);
    EXPECT_EQ(reset.allowed, -33);
    EXPECT_EQ(reset.reserved, -1);
    EXPECT_EQ(reset.customSet[0], '\0');
    // The function returns its argument, so null comes back as null.
    EXPECT_EQ(OSPResetStringRequirements(nullptr), nullptr);
}

TEST(StringRequirements, ResetRecordAcceptsEveryText)
{
    tagOSPStringRequirements requirements;
    OSPResetStringRequirements(&requirements);
    for (const char* text : {static_cast<const char*>(nullptr), "", "a", "Ab 1-2.", "\xC3\xA9t\xC3\xA9", "   "})
        EXPECT_EQ(Verdict(text, requirements), "") << (text ? text : "(null)");
}

TEST(StringRequirements, FirstFailingRuleGivesTheMessage)
{
    // Each record isolates one thing: digits only at a fixed length, a custom set alone, an upper
    // limit, a lower limit with all five classes but no empty text (0x1F), and the empty text
    // alone (0x40). An empty text under exactDigits breaks the length rule as well, yet it gets
    // the blank message, so that check comes first.
    const auto exactDigits = Requirements(0, 8, 0x04);
    // The digit bit 0x04 is not set, so "12-34" passes purely because its characters are in the
    // custom set. A miss gives the general message without naming a class.
    const auto customDigits = Requirements(1, 0, 0x20, "0123456789-");
    const auto atMostThree = Requirements(2, 3, -33);
    const auto atLeastTwo = Requirements(1, 2, 0x1F);
    const auto noClasses = Requirements(1, 0, 0x40);
    struct Case {
        const char* text;
        const tagOSPStringRequirements* requirements;
        const char* message;  // "" when the text passes
    };
    const Case cases[] = {
        {"12345678", &exactDigits, ""},
        {"1234567", &exactDigits, "The string must be 8 character(s) in length."},
        {"123456789", &exactDigits, "The string must be 8 character(s) in length."},
        {"1234567a", &exactDigits, "The string contains characters that are not permitted: lower case letters."},
        {"1234567A", &exactDigits, "The string contains characters that are not permitted: upper case letters."},
        {"1234567.", &exactDigits, "The string contains characters that are not permitted: punctuation."},
        {"1234 567", &exactDigits, "The string contains characters that are not permitted: spaces."},
        {"", &exactDigits, "The string cannot be blank/empty."},
        {nullptr, &exactDigits, "The string cannot be blank/empty."},
        {"12-34", &customDigits, ""},
        {"12 34", &customDigits, "The string contains invalid characters."},
        {"abc", &atMostThree, ""},
        {"abcd", &atMostThree, "The string must be at most 3 character(s) in length."},
        // Lengths count characters: three two-byte letters are three.
        {"\xC3\xA9\xC3\xA9\xC3\xA9", &atMostThree, ""},
        {"a", &atLeastTwo, "The string must be at least 2 character(s) in length."},
        {"a1", &atLeastTwo, ""},
        {"a1", &noClasses, "The string contains characters that are not permitted: lower case letters."},
        {"1", &noClasses, "The string contains characters that are not permitted: numerics."},
        {"", &noClasses, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Verdict(c.text, *c.requirements), c.message) << (c.text ? c.text : "(null)");
}

TEST(StringRequirements, EmptyTextPassesEveryLengthRuleWhenAllowed)
{
    for (int32_t rule : {0, 1, 2}) {
        // Length 5 would rule out an empty text under rules 0 and 1. Bit 0x40 takes precedence
        // over the length, and null counts as empty.
        const auto requirements = Requirements(rule, 5, 0x40 | 0x04);
        EXPECT_EQ(Verdict(nullptr, requirements), "") << rule;
        EXPECT_EQ(Verdict("", requirements), "") << rule;
    }
}

TEST(StringRequirements, CustomSetComparesWholeCharacters)
{
    // "é" is C3 A9 and "ã" is C3 A3: a set holding "é" and "£" (C2 A3) holds
    // the bytes of "ã" but not the character.
    const auto requirements = Requirements(1, 0, 0x20, "\xC3\xA9\xC2\xA3");
    EXPECT_EQ(Verdict("\xC3\xA9\xC2\xA3\xC3\xA9", requirements), "");
    EXPECT_EQ(Verdict("\xC3\xA3", requirements), "The string contains invalid characters.");

    // A custom set that fills all 128 bytes without a terminator is read no further.
    tagOSPStringRequirements full = Requirements(1, 0, 0x20);
    // Overwrites the terminator too, so the reader has to stop at the field's size. "y" must still
    // be refused after all 128 bytes were compared.
    std::memset(full.customSet, 'x', sizeof(full.customSet));
    EXPECT_EQ(Verdict("xx", full), "");
    EXPECT_EQ(Verdict("y", full), "The string contains invalid characters.");
}

TEST(StringRequirements, Descriptions)
{
    tagOSPStringRequirements everything;
    OSPResetStringRequirements(&everything);
    struct Case {
        tagOSPStringRequirements requirements;
        const char* description;
    };
    // The noun follows the number, "1 character" but "8 characters". With bit 0x20 only "Special"
    // is named, even though the digit bit is set too. An unknown rule such as 7 leaves the length
    // part empty but keeps the separator after it.
    const Case cases[] = {
        {everything,
         "At least 0 characters long\nNULL strings permitted\n"
         "Alpha(lower); Alpha(UPPER); Numeric; Punctuation; Space"},
        {Requirements(0, 1, 0x04), "Exactly 1 character long\nNumeric"},
        {Requirements(2, 12, 0x02 | 0x10), "At most 12 characters long\nAlpha(UPPER); Space"},
        {Requirements(0, 8, 0x20 | 0x04, "0-9"), "Exactly 8 characters long\nSpecial"},
        {Requirements(1, 2, 0x40), "At least 2 characters long\nNULL strings permitted\n<String Must Be Empty>"},
        {Requirements(7, 2, 0x01), "\nAlpha(lower)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OSPDescribeStringRequirements(&c.requirements, "\n").str(), c.description);

    // The caller's separator goes between the parts, while the classes within a part are joined by
    // "; ".
    EXPECT_EQ(OSPDescribeStringRequirements(&cases[1].requirements, " / ").str(), "Exactly 1 character long / Numeric");
    EXPECT_EQ(OSPDescribeStringRequirements(nullptr, "\n").str(), "");
}

// A translation that brackets every text, so untranslated texts show.
int BracketingTranslation(const char* text, char* buffer, int size)
{
    std::snprintf(buffer, static_cast<size_t>(size), "[%s]", text);
    return 0;
}

// Installs the callback for each test and resets the translator afterwards, since a callback left
// in place would put brackets into the messages that later tests compare.
class TranslatedStringRequirements : public ::testing::Test {
protected:
    void SetUp() override { OSPSetTranslateCallback(BracketingTranslation); }
    void TearDown() override { OSPGetTranslator().Reset(); }
};

TEST_F(TranslatedStringRequirements, MessagesAndDescriptionsAreTranslated)
{
    EXPECT_EQ(Verdict("", Requirements(0, 8, 0x04)), "[The string cannot be blank/empty.]");
    EXPECT_EQ(Verdict("1", Requirements(0, 8, 0x04)), "[The string must be 8 character(s) in length.]");
    EXPECT_EQ(Verdict("a", Requirements(1, 0, 0x04)),
              "[The string contains characters that are not permitted: lower case letters.]");
    const auto requirements = Requirements(0, 1, 0x40 | 0x04 | 0x08);
    // The brackets show what is translated as one piece. "character" is translated by itself and
    // then placed in the length text. "|NULL strings permitted" and "; Punctuation" carry their
    // leading separator into the translation, while the "|" before "Numeric" stays outside it.
    EXPECT_EQ(OSPDescribeStringRequirements(&requirements, "|").str(),
              "[Exactly 1 [character] long][|NULL strings permitted]|[Numeric][; Punctuation]");
}

}  // namespace string_requirements_test
