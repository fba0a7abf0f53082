/*
 * Checks which texts count as nine-character identifiers and how COSPIDMasker hides them, alone or
 * inside longer text. Separators do not count towards the nine but survive masking, and text that
 * does not qualify comes back unchanged.
 */
#include "utility/id_masker.h"

#include <gtest/gtest.h>

namespace id_masker_test {

// Dashes, spaces and dots are skipped in the count, so "12-345 67.89" has nine characters and is
// dashed although its groups are irregular.
TEST(IDMasker, RecognisesNineLettersAndDigits)
{
    struct {
        const char* text;
        BOOL nine;
        BOOL dashed;
    } cases[] = {
        {"123-45-6789", TRUE, TRUE}, {"123456789", TRUE, FALSE}, {"AB1234567", TRUE, FALSE},
        {"12345678", FALSE, FALSE},  {"1234567890", FALSE, FALSE}, {"12-345 67.89", TRUE, TRUE},
        {"", FALSE, FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OSPIsNineCharacterID(c.text), c.nine) << c.text;
        EXPECT_EQ(OSPIsDashedID(c.text), c.dashed) << c.text;
    }
    EXPECT_STREQ(OSPUnformatID("123-45-6789"), "123456789");
    EXPECT_STREQ(OSPUnformatID("12-34"), "12-34");
}

TEST(IDMasker, DefaultsKeepTheLastFourAndTheDashedForm)
{
    COSPIDMasker masker;
    EXPECT_STREQ(masker.MaskID("123-45-6789"), "***-**-6789");
    EXPECT_STREQ(masker.MaskID("123456789"), "*****6789");
    EXPECT_STREQ(masker.MaskID("AB1234567"), "*****4567");
    EXPECT_STREQ(masker.MaskID("12345678"), "12345678");
    masker.SetVisibleDigits(9);
    EXPECT_STREQ(masker.MaskID("123-45-6789"), "123-45-6789");
    // The number of visible characters is held between 1 and 9: 0 becomes 1, and 12 becomes 9
    // further down, which shows the whole identifier.
    masker.SetVisibleDigits(0);
    EXPECT_EQ(masker.GetVisibleDigits(), 1);
    EXPECT_STREQ(masker.MaskID("123456789"), "********9");
    masker.SetVisibleDigits(12);
    EXPECT_EQ(masker.GetVisibleDigits(), 9);
}

TEST(IDMasker, MaskCharacterMustBePrintable)
{
    COSPIDMasker masker;
    masker.SetMaskChar('#');
    EXPECT_STREQ(masker.MaskID("123456789"), "#####6789");
    // An unprintable character brings back the default '*' rather than keeping the '#' set before.
    masker.SetMaskChar('\t');
    EXPECT_EQ(masker.GetMaskChar(), '*');
}

TEST(IDMasker, DisabledLeavesEveryTextAlone)
{
    COSPIDMasker masker;
    masker.SetEnabled(FALSE);
    EXPECT_STREQ(masker.MaskID("123-45-6789"), "123-45-6789");
    EXPECT_STREQ(masker.MaskIDsInText("Patient 123456789, ok"), "Patient 123456789, ok");
}

TEST(IDMasker, MasksEveryIdentifierTokenInAText)
{
    COSPIDMasker masker;
    // Commas, brackets and full stops around a token stay, and the eight-digit file number is left
    // alone.
    EXPECT_STREQ(masker.MaskIDsInText("Smith, 123-45-6789 (alt 987654321); file 12345678."),
                 "Smith, ***-**-6789 (alt *****4321); file 12345678.");
    EXPECT_STREQ(masker.MaskIDsInText(""), "");
}

}  // namespace id_masker_test
