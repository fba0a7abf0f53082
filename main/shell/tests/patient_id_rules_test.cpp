/*
 * Runs tables of patient IDs through the quality check and the prefix functions and compares the
 * results. The quality check grades a text as 1, 0 or -1 and writes its reasons into a message; a
 * prefix format is graded in the same way. The prefix functions are first given their prefix and
 * format as arguments, so those cases do not depend on the configuration. The last test goes
 * through the variants that read theConfiguration, and puts the two settings it changes back at
 * its end.
 */
#include <gtest/gtest.h>

#include "configuration/program_configuration.h"
#include "shell/patient_id_rules.h"

namespace {

struct QualityCase {
    const char* text;
    int expected;
    // Several reasons are joined by a line break, as for "12345". For an expected 1 this text is
    // not compared.
    const char* message;
};

TEST(PatientIdQuality, Table) {
    // The length limit lies between "ABC-", four characters and too short, and "12345", five
    // characters and faulted for other reasons. An empty ID passes with 1.
    const QualityCase cases[] = {
        {"", 1, ""},
        {"ABCDE-", 1, ""},
        {"ABC-", 0, "Is too short"},
        {"12345", 0, "Contains only digits\nDoes not end with punctuation"},
        {" ABCDE-", -1, "Starts with a space"},
        {"   ", -1, "All spaces"},
        {"-- .", -1, "All spaces and punctuation"},
        {"AB CD-", 0, "Contains a space"},
        {"ABCDEF", 0, "Does not end with punctuation"},
    };
    for (const QualityCase& c : cases) {
        // The starting text shows whether the check wrote its reason: a grade of 0 or -1 has to
        // replace it.
        CString message("untouched");
        EXPECT_EQ(CheckPatientIDQuality(c.text, &message), c.expected) << c.text;
        if (c.expected != 1) {
            EXPECT_STREQ(message, c.message) << c.text;
        }
    }
    // A null text is graded like an empty one, and the message pointer may be null.
    EXPECT_EQ(CheckPatientIDQuality(nullptr, nullptr), 1);
}

TEST(PatientIdQuality, FormatIsCheckedAsItsSample) {
    CString message;
    // Three letters and a hyphen make a sample of four characters, which is too short; the four
    // letters and hyphen on the next line make five and pass.
    EXPECT_EQ(CheckPatientIDPrefixFormatQuality("%A%A%A-", &message), 0);
    EXPECT_EQ(CheckPatientIDPrefixFormatQuality("%A%A%A%A-", nullptr), 1);
    EXPECT_STREQ(message, "Is too short");
    EXPECT_EQ(CheckPatientIDPrefixFormatQuality("%?%?%?%?%?-", &message), 1);
}

struct PrefixCase {
    const char* format;
    const char* id;
    const char* applied;
    const char* rest;
    const char* normalised;
};

TEST(PatientIdPrefix, ApplySplitNormaliseTable) {
    const char* prefix = "KRMAB-";
    // In the third row "ZZ9Q1-" fits the format, so no prefix is added and the rest is "7 7/A*?".
    // Normalising keeps the matched part with its hyphen, drops the space and the slash from the
    // rest and leaves "*" and "?", which gives "ZZ9Q1-77A*?".
    const PrefixCase cases[] = {
        {"%?%?%?%?%?-", "123456", "KRMAB-123456", "123456", "123456"},
        {"%?%?%?%?%?-", "ZZ9Q1-77", "ZZ9Q1-77", "77", "ZZ9Q1-77"},
        {"%?%?%?%?%?-", "ZZ9Q1-7 7/A*?", "ZZ9Q1-7 7/A*?", "7 7/A*?", "ZZ9Q1-77A*?"},
        // Shorter than the format: never matches, so it is prefixed.
        {"%?%?%?%?%?-", "AB-", "KRMAB-AB-", "AB-", "AB"},
        {"", "12-34", "12-34", "12-34", "1234"},
        {"%?%?%?%?%?-", "", "", "", ""},
        // A "%" in the format means a literal character after it.
        {"%%%N", "%5-x", "%5-x", "-x", "%5x"},
    };
    for (const PrefixCase& c : cases) {
        EXPECT_STREQ(ApplyPatientIDPrefixWith(prefix, c.format, c.id), c.applied) << c.format << " " << c.id;
        CString split;
        EXPECT_STREQ(SplitPatientIDPrefixWith(prefix, c.format, c.id, &split), c.rest) << c.id;
        // Normalising changes the string in place, so it works on a copy of the ID.
        CString normalised(c.id);
        NormalizeQueryPatientIDWith(prefix, c.format, normalised);
        EXPECT_STREQ(normalised, c.normalised) << c.id;
    }
}

TEST(PatientIdPrefix, ConfigurationRuleIsUsed) {
    // The checks in this test are EXPECT ones, which go on after a failure, so the restoring lines
    // at the end still run.
    const CString oldPrefix = theConfiguration.m_patientIdPrefix;
    const CString oldFormat = theConfiguration.m_patientIdPrefixFormat;
    theConfiguration.m_patientIdPrefix = "VET%1-";
    theConfiguration.m_patientIdPrefixFormat = "";
    // A prefix without a format is not a rule, so the ID comes back unchanged.
    EXPECT_FALSE(IsPatientIDPrefixRuleDefined());
    EXPECT_STREQ(ApplyPatientIDPrefix("42"), "42");
    theConfiguration.m_patientIdPrefixFormat = "%A%A%A%N-";
    EXPECT_TRUE(IsPatientIDPrefixRuleDefined());
    // The prefix text is plain text: its "%" is kept.
    EXPECT_STREQ(ApplyPatientIDPrefix("42"), "VET%1-42");
    CString matched;
    EXPECT_TRUE(MatchPatientIDPrefixFormat("ABC7-42", &matched));
    EXPECT_STREQ(matched, "ABC7-");
    // "%A" takes capital letters, so the same ID in lower case does not match. The output pointer
    // may be null.
    EXPECT_FALSE(MatchPatientIDPrefixFormat("abc7-42", nullptr));
    // The hyphen belongs to the matched prefix "ABC7-" and stays; the point is in the rest and is
    // dropped.
    CString id("ABC7-4.2");
    NormalizeQueryPatientID(id);
    EXPECT_STREQ(id, "ABC7-42");
    theConfiguration.m_patientIdPrefix = oldPrefix;
    theConfiguration.m_patientIdPrefixFormat = oldFormat;
}

}  // namespace
