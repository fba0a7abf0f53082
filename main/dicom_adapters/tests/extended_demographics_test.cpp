#include "dicom_adapters/extended_demographics.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "dicom_test_support.h"
#include "utility/ole_date.h"
#include "utility/translator.h"

#include <fstream>

namespace {

// The full patient of demographics.py, field by field.
tagExtendedDemographics FullRecord()
{
    tagExtendedDemographics r;
    InitExtendedDemographics(r);
    std::strcpy(r.patientId, "PAT-0042");
    std::strcpy(r.patientName, "Doe^Jane");
    r.birthDate = 25569.0;
    std::strcpy(r.sex, "F");
    r.weightPounds = 150.5f;
    r.heightInches = 65.25f;
    const int32_t ethnicity[4] = {92, 8, 0, 40};
    std::memcpy(r.ethnicity, ethnicity, sizeof(ethnicity));
    r.handednessWriting = 4;
    r.handednessThrowing = 3;
    r.hairColor = 5;
    r.hairTexture = 4;
    r.eyeColorLeft = (1ULL << 4) | (1ULL << 7);
    r.eyeColorRight = 1ULL << 8;
    r.skinTone = 7;
    r.bloodType = 11;
    r.healthScale = 5;
    r.emotionalState = 4;
    r.painScale = 6;
    r.education = 21;
    r.exercise[0] = {25, 3, 4};
    r.exercise[2] = {61, 1, 7};
    r.ailment[0] = 17;
    r.ailment[1] = 63;
    r.ailment[9] = 251;
    r.allergy[0] = 16;
    r.allergy[2] = 26;  // 27 reads back as 26: the table holds "Food, Garlic" twice
    r.allergy[9] = 69;
    r.birthCountry = 239;
    r.birthState = 7;
    r.employmentStatus = 5;
    r.occupation = 790;
    r.maritalStatus = 3;
    r.facialSurgeries = (1ULL << 3) | (1ULL << 12);
    r.alcohol = 5;
    r.alcoholStatus = 0x3;
    r.alcoholQuitYears = 2;
    r.drinkingYears = 10;
    r.alcoholStarted = 18;
    r.alcoholTypes = 0x802;
    r.drinksPerWeek = 3.5f;
    r.smokes = 4;
    r.smokeStatus = 0x6;
    r.smokeQuitYears = 1;
    r.smokeYears = 12;
    r.smokeStartedAge = 16;
    r.packsPerDay = 0.75f;
    return r;
}

std::string Hex(const tagExtendedDemographics& r)
{
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
    char pair[3];
    for (size_t i = 0; i < sizeof(r); ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

TEST(ExtendedDemographics, PythonWritesTheSameRecordByteForByte)
{
    QM_REQUIRE_PEER(qm::test::HaveCommand("python3"), "python3");
    const std::string command = "python3 " + std::string(QM_TEST_DATA_DIR) + "/demographics.py";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[2048] = {};
    const size_t got = fread(buffer, 1, sizeof(buffer) - 1, pipe);
    pclose(pipe);
    std::string python(buffer, got);
    while (!python.empty() && python.back() == '\n')
        python.pop_back();
    EXPECT_EQ(python, Hex(FullRecord()));
}

TEST(ExtendedDemographics, FullRecordRoundTripsWithBothFlags)
{
    const tagExtendedDemographics full = FullRecord();
    for (BOOL unspecified : {FALSE, TRUE}) {
        const CString text = FormatExtendedDemographics(full, TRUE, unspecified);
        tagExtendedDemographics back;
        EXPECT_TRUE(ParseExtendedDemographics(text, back)) << text.GetString();
        EXPECT_EQ(Hex(back), Hex(full)) << text.GetString();
    }
    const CString text = FormatExtendedDemographics(full, TRUE, FALSE);
    EXPECT_EQ(std::string(text).rfind("ID: PAT-0042; Name: Doe^Jane; Sex: F; DOB: 1970/01/01; Weight lbs: 150.500000; "
                                      "Height inches: 65.250000; Ethnicity 1: White; Ethnicity 2: Asian; "
                                      "Ethnicity 4: Hispanic or Latino; HandednessWriting: Right",
                                      0),
              0u)
        << text.GetString();
    for (const char* item : {"; Eye Color Left: Blue, Green; ", "; Allergy 3: Food, Garlic; ", "; Exercise 3 Times Weekly: 7",
                             "; Alcohol: Quit; Alcohol Status: Active, Quit; Alcohol Quit Yrs: 2", "Alcohol Types: Beer, Liqueur",
                             "; Smokes: Quit; Smoke Status: Quit, Quitting", "Packs A Day: 0.750000"})
        EXPECT_NE(text.Find(item), -1) << item;
    // Without the identity, the capture form.
    const CString capture = FormatExtendedDemographics(full, FALSE, FALSE);
    EXPECT_EQ(capture.Find("ID:"), -1);
    EXPECT_EQ(capture.Find("DOB:"), -1);
    EXPECT_EQ(capture.Find("Weight lbs: 150.500000"), 0);
}

TEST(ExtendedDemographics, EmptyAndItemCases)
{
    tagExtendedDemographics empty;
    InitExtendedDemographics(empty);
    const CString none = FormatExtendedDemographics(empty, FALSE, FALSE);
    const CString unspecified = FormatExtendedDemographics(empty, FALSE, TRUE);
    const CString both = FormatExtendedDemographics(empty, TRUE, TRUE);
    EXPECT_STREQ(none, "");
    EXPECT_STREQ(unspecified,
                 "Weight lbs: Unspecified; Height inches: Unspecified; HandednessWriting: Unspecified; "
                 "HandednessThrowing: Unspecified; Hair Color: Unspecified; Hair Texture: Unspecified; "
                 "Eye Color Left: Unspecified; Eye Color Right: Unspecified; Skin Tone: Unspecified; "
                 "Blood Type: Unspecified; Health Scale: Unspecified; Emotional State: Unspecified; "
                 "Pain Scale: Unspecified; Education: Unspecified; Birth Country: Unspecified; "
                 "Birth State: Unspecified; Employment Status: Unspecified; Occupation: Unspecified; "
                 "Marital Status: Unspecified; Facial Surgeries: Unspecified; Alcohol: Unspecified; "
                 "Smokes: Unspecified");
    EXPECT_EQ(std::string(both), "ID: ; Name: ; Sex: ; DOB: Unspecified; " + std::string(unspecified));
    tagExtendedDemographics parsed;
    EXPECT_TRUE(ParseExtendedDemographics("", parsed));
    EXPECT_EQ(Hex(parsed), Hex(empty));

    struct Case {
        const char* item;
        BOOL result;
        std::function<bool(const tagExtendedDemographics&)> holds;
    };
    auto unchanged = [&](const tagExtendedDemographics& r) { return Hex(r) == Hex(empty); };
    DATE dec31 = 0, y2029 = 0, y1930 = 0;
    OSPOleDateFromFields(1970, 12, 31, 0, 0, 0, dec31);
    OSPOleDateFromFields(2029, 5, 6, 0, 0, 0, y2029);
    OSPOleDateFromFields(1930, 5, 6, 0, 0, 0, y1930);
    const Case cases[] = {
        {"Ailment 0: Acne", FALSE, unchanged},
        {"Ailment 11: Acne", FALSE, unchanged},
        {"Allergy 0: Latex", FALSE, unchanged},
        {"Allergy 11: Latex", FALSE, unchanged},
        {"Exercise 4: Yoga", FALSE, unchanged},
        {"Ethnicity 5: Thai", FALSE, unchanged},
        {"Ailment: Acne", FALSE, unchanged},
        {"Ailment 2: Hiccups", TRUE, [](const auto& r) { return r.ailment[1] == -1; }},
        {"Allergy 10: food, GARLIC", TRUE, [](const auto& r) { return r.allergy[9] == 26; }},
        {"Ethnicity 4: Nowhere", TRUE, [](const auto& r) { return r.ethnicity[3] == -1; }},
        {"Exercise 2: Curling", FALSE, unchanged},
        {"Exercise 2 Level: 9", TRUE, [](const auto& r) { return r.exercise[1].level == 9; }},
        {"exercise 3 times weekly: 5 days", TRUE, [](const auto& r) { return r.exercise[2].timesPerWeek == 5; }},
        {"Hair Color: red", TRUE, [](const auto& r) { return r.hairColor == 12; }},
        {"Hair Color: Plaid", FALSE, unchanged},
        {"Handedness: Left", TRUE, [](const auto& r) { return r.handednessWriting == 3 && r.handednessThrowing == 3; }},
        {"Eye Color: Blue, Green", TRUE,
         [](const auto& r) { return r.eyeColorLeft == 0x90 && r.eyeColorRight == 0x90; }},
        {"Eye Color Left: Blue, Plaid", TRUE, [](const auto& r) { return r.eyeColorLeft == 0x10 && r.eyeColorRight == 0; }},
        {"DOB: 1970/13/40", TRUE, [&](const auto& r) { return r.birthDate == dec31; }},
        {"DOB: 29-5-6", TRUE, [&](const auto& r) { return r.birthDate == y2029; }},
        {"DOB: 30.5.6", TRUE, [&](const auto& r) { return r.birthDate == y1930; }},
        {"DOB: 1970/12", FALSE, unchanged},
        {"no colon here", FALSE, unchanged},
        {"Favourite Colour: Blue", FALSE, unchanged},
        {"Hair Color:   ", TRUE, unchanged},
        {"Skin Tone: UNSPECIFIED", TRUE, unchanged},
        {"  Weight lbs :  12.5 pounds", TRUE, [](const auto& r) { return r.weightPounds == 12.5f; }},
        {"Packs A Day: none", TRUE, unchanged},
        {"Smoke Yrs: 7.9", TRUE, [](const auto& r) { return r.smokeYears == 7; }},
        {"Name: a:b", TRUE, [](const auto& r) { return std::string(r.patientName) == "a:b"; }},
        {"Sex: Female", TRUE, [](const auto& r) { return std::string(r.sex) == "Female"; }},
        {"Sex: Männlich", TRUE, [](const auto& r) { return std::string(r.sex) == "M\xC3\xA4nnli"; }},
        // A cut that ends in blanks drops them, so the text form reads back the same.
        {"ID: xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx   yy", TRUE,
         [](const auto& r) { return std::string(r.patientId) == std::string(62, 'x'); }},
        {"ID: \xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB"
         "\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB"
         "\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB\xAB", TRUE,
         [](const auto& r) { return std::strlen(r.patientId) == 60; }},
        {"Alcohol Types: vodka, milk", TRUE, [](const auto& r) { return r.alcoholTypes == 0x100; }},
    };
    for (const Case& c : cases) {
        tagExtendedDemographics r;
        InitExtendedDemographics(r);
        EXPECT_EQ(ParseExtendedDemographicsItem(c.item, r), c.result) << c.item;
        EXPECT_TRUE(c.holds(r)) << c.item;
    }

    // An unknown ailment formats back as "Unknown".
    tagExtendedDemographics unknown;
    InitExtendedDemographics(unknown);
    unknown.ailment[1] = -1;
    EXPECT_NE(FormatExtendedDemographics(unknown, FALSE, FALSE).Find("Ailment 2: Unknown"), -1);

    // A failed piece fails the whole parse but the others still apply; a
    // name with ";" splits into two items, the second failing.
    tagExtendedDemographics mixed;
    EXPECT_FALSE(ParseExtendedDemographics("Hair Color: Red; broken; Smokes: Never", mixed));
    EXPECT_EQ(mixed.hairColor, 12);
    EXPECT_EQ(mixed.smokes, 3);
    tagExtendedDemographics named;
    InitExtendedDemographics(named);
    std::strcpy(named.patientName, "Smith;Jones");
    const CString text = FormatExtendedDemographics(named, TRUE, FALSE);
    EXPECT_STREQ(text, "Name: Smith;Jones");
    tagExtendedDemographics back;
    EXPECT_FALSE(ParseExtendedDemographics(text, back));
    EXPECT_STREQ(back.patientName, "Smith");
}

}  // namespace

namespace {

TEST(ExtendedDemographics, TranslatedTextsBothWays)
{
    qm::test::TempFolder folder;
    const std::string path = (folder / "language.txt").string();
    std::ofstream(path) << "Testish\n\"Red\" \"Rouge\"\n\"Never\" \"Jamais\"\n";
    ASSERT_TRUE(OSPGetTranslator().LoadLanguageFile(path.c_str()));
    tagExtendedDemographics r;
    InitExtendedDemographics(r);
    r.hairColor = 12;
    r.smokes = 3;
    EXPECT_STREQ(FormatExtendedDemographics(r, FALSE, FALSE), "Hair Color: Rouge; Smokes: Jamais");
    tagExtendedDemographics back;
    EXPECT_TRUE(ParseExtendedDemographics("Hair Color: rouge; Smokes: Never", back));
    EXPECT_EQ(back.hairColor, 12);
    EXPECT_EQ(back.smokes, 3);
    OSPGetTranslator().Reset();
}

}  // namespace
