/*
 * Checks the demographic code tables and the flag-word conversions: index to text, text to index,
 * and bit masks in both directions. The first test compares the size, the ends and the
 * out-of-range answers of the tables it lists. The second runs a list of small named checks with
 * no language loaded, then loads a language file into the shared translator and repeats some of
 * the lookups. That order matters, because the same calls give other texts once a language is
 * loaded. The fixture resets the translator afterwards, so later tests start from the built-in
 * texts.
 */
#include "dicom_adapters/demographic_code_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "dicom_adapters/demographic_flags.h"
#include "testsupport/isolated_folders.h"
#include "utility/translator.h"

namespace {

// A language in which a few entries read otherwise; unloaded again after each test.
class TranslatedTest : public ::testing::Test {
protected:
    void Load()
    {
        const std::string path = (m_folder / "language.txt").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the translator opens the path.
        std::ofstream(path) << "Testish\n"
                               "\"Red\" \"Rouge\"\n"
                               "\"Unknown\" \"Inconnu\"\n"
                               "\"Unspecified\" \"Non précisé\"\n"
                               "\"Amber\" \"Ambre\"\n";
        // A failure here leaves Load() only; the calling test goes on, and its translated
        // expectations then fail as well.
        ASSERT_TRUE(OSPGetTranslator().LoadLanguageFile(path.c_str()));
    }
    // Runs even when the test body stopped at a failed assertion, so a loaded language does not
    // reach the next test.
    void TearDown() override { OSPGetTranslator().Reset(); }
    qm::test::TempFolder m_folder;
};

TEST(DemographicCodeTables, CountsAndFirstEntries)
{
    struct Case {
        const char* name;
        const DemographicCodeTable& table;
        // Includes the two leading entries "Unspecified" and "Other". The last valid index is one
        // less: Handedness has 5 entries and "Right" at index 4.
        int count;
        const char* last;
    };
    const Case cases[] = {
        {"Alcohol", DemographicCodeTable::Alcohol(), 6, "Quit"},
        {"Smokes", DemographicCodeTable::Smokes(), 6, "Quitting"},
        {"Blood Type", DemographicCodeTable::BloodType(), 14, "O Unknown"},
        {"Education", DemographicCodeTable::Education(), 24, "Doctorate Degree"},
        {"Emotional State", DemographicCodeTable::EmotionalState(), 7, "5 - Excellent"},
        {"Health Scale", DemographicCodeTable::HealthScale(), 7, "5 - Excellent"},
        {"Pain Scale", DemographicCodeTable::PainScale(), 13, "10 - Worst Possible"},
        {"Employment Status", DemographicCodeTable::EmploymentStatus(), 13, "Unemployed"},
        {"Eye Color", DemographicCodeTable::EyeColor(), 12, "Yellow"},
        {"Facial Surgeries", DemographicCodeTable::FacialSurgeries(), 16, "Reconstruction Due To Trauma"},
        {"Hair Color", DemographicCodeTable::HairColor(), 16, "Yellow"},
        {"Hair Texture", DemographicCodeTable::HairTexture(), 6, "Wavy"},
        {"Handedness", DemographicCodeTable::Handedness(), 5, "Right"},
        {"Marital Status", DemographicCodeTable::MaritalStatus(), 8, "Widowed"},
        {"Skin Tone", DemographicCodeTable::SkinTone(), 11, "Yellow"},
        {"Ailment", DemographicCodeTable::Ailment(), 252, "Yellow Fever"},
        {"Allergy", DemographicCodeTable::Allergy(), 70, "Sun"},
        {"Ethnicity", DemographicCodeTable::Ethnicity(), 96, "Yuman"},
        {"Exercise", DemographicCodeTable::Exercise(), 76, "Yoga"},
        {"Birth Country", DemographicCodeTable::BirthCountry(), 241, "Zimbabwe"},
        {"Birth State", DemographicCodeTable::BirthState(), 59, "Wyoming"},
        {"Occupation", DemographicCodeTable::Occupation(), 791, "Writers and Authors"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.table.Count(), c.count) << c.name;
        EXPECT_STREQ(c.table.ToText(0), "Unspecified") << c.name;
        EXPECT_STREQ(c.table.ToText(1), "Other") << c.name;
        EXPECT_STREQ(c.table.ToText(c.count - 1), c.last) << c.name;
        // One past the end and -1 both give "Unknown", so the -1 that FromText returns for a text
        // it does not find can be passed to ToText.
        EXPECT_STREQ(c.table.ToText(c.count), "Unknown") << c.name;
        EXPECT_STREQ(c.table.ToText(-1), "Unknown") << c.name;
    }
}

TEST_F(TranslatedTest, EdgeCasesOfTheTables)
{
    const DemographicCodeTable& hair = DemographicCodeTable::HairColor();
    const DemographicCodeTable& eyes = DemographicCodeTable::EyeColor();
    struct Case {
        const char* name;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"FromTextIgnoresCase", [&] {
             EXPECT_EQ(hair.FromText("RED"), 12);
             EXPECT_EQ(hair.FromText("red"), 12);
         }},
        {"FromTextDoesNotTrim", [&] { EXPECT_EQ(hair.FromText("Red "), -1); }},
        {"MulticoloredPurpleIsOneEntry", [&] {
             // The joined word is one entry at index 11, right before "Red" at 12. Splitting it in
             // two would move "Red" to 13.
             EXPECT_EQ(hair.FromText("Multicolored"), -1);
             EXPECT_EQ(hair.FromText("MulticoloredPurple"), 11);
         }},
        {"GarlicStandsTwice", [&] {
             // The text stands at 26 and 27 and the search returns the first, so code 27 turned
             // into text and back becomes 26.
             EXPECT_EQ(DemographicCodeTable::Allergy().FromText("Food, Garlic"), 26);
             EXPECT_STREQ(DemographicCodeTable::Allergy().ToText(27), "Food, Garlic");
         }},
        {"MaskIgnoresBitsBeyondTheTable", [&] {
             // Bit n stands for entry n, so bit 2 is "Amber". The table has 12 entries, so bit 40
             // adds neither a text nor a separator.
             EXPECT_STREQ(eyes.MaskToText((1ULL << 2) | (1ULL << 40), ", ", FALSE), "Amber");
             EXPECT_STREQ(eyes.MaskToText(0, ", ", FALSE), "");
         }},
        {"MaskFromTextTrimsAndSkipsUnknownWords", [&] {
             // Blue is bit 4 and Green bit 7, together 0x90. Unlike FromText, the mask parser
             // trims each word, and "Plaid" sets no bit without spoiling the others.
             EXPECT_EQ(eyes.MaskFromText(" Blue ,  Green, Plaid", ","), (1ULL << 4) | (1ULL << 7));
         }},
        {"AlcoholStatusBothWays", [] {
             // 0x5 has bits 0 and 2 set; the texts come out from the lowest bit up.
             EXPECT_STREQ(AlcoholStatusToText(0x5, " | "), "Active | Recovery");
             EXPECT_EQ(AlcoholStatusFromText("  qUIt ", ", "), 0x2u);
             // An unknown word gives 0, the same as no flags at all, so the result does not tell
             // the two apart.
             EXPECT_EQ(AlcoholStatusFromText("Sober", ", "), 0u);
             // 13 bits are set but only bits 0 to 11 have a name; bit 12 is passed over.
             EXPECT_STREQ(AlcoholTypesToText(0x1FFF, ","), "Other,Beer,WineRed,WineWhite,WineOther,Whisky,Gin,Tequila,Vodka,Brandy,Rum,Liqueur");
             // Beer is bit 1 and Liqueur bit 11, so the order of the words in the text does not
             // matter.
             EXPECT_EQ(AlcoholTypesFromText("liqueur, Beer", ", "), 0x802u);
             EXPECT_STREQ(SmokeStatusToText(0x6, ", "), "Quit, Quitting");
         }},
        {"DrinkersAndSmokers", [] {
             for (int i = 0; i < 6; ++i) {
                 // Index 0, "Unspecified", counts as no in both functions, but the second excluded
                 // code differs: 4 for drinking, 3 for smoking. Index 5, "Quit" in one table and
                 // "Quitting" in the other, counts as yes in both.
                 EXPECT_EQ(IsDrinker(i), i != 0 && i != 4) << i;
                 EXPECT_EQ(IsSmoker(i), i != 0 && i != 3) << i;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }

    // The same lookups with a language loaded: both texts are found, and
    // shown texts are the translations.
    Load();
    EXPECT_EQ(hair.FromText("rouge"), 12);
    EXPECT_EQ(hair.FromText("Red"), 12);
    EXPECT_STREQ(hair.ToText(12), "Rouge");
    // The text for an index outside the table goes through the translator too.
    EXPECT_STREQ(hair.ToText(99), "Inconnu");
    // With TRUE an empty mask is shown as the translation of "Unspecified", the text of entry 0.
    EXPECT_STREQ(eyes.MaskToText(0, ", ", TRUE), "Non précisé");
    EXPECT_STREQ(eyes.MaskToText(1ULL << 2, ", ", TRUE), "Ambre");
    // "Blue" has no line in the language file and is found by its built-in text, next to a
    // translated word in the same list.
    EXPECT_EQ(eyes.MaskFromText("Ambre, Blue", ", "), (1ULL << 2) | (1ULL << 4));
    // Flag words are never translated.
    EXPECT_STREQ(AlcoholStatusToText(1, ", "), "Active");
}

}  // namespace
