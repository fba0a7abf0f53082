/*
 * Loads tooth definition files and checks the outlines, flags and error messages that result. The
 * six-section fixture serves as the good case, and the faulty ones are made from its text by
 * replacing or cutting pieces and writing the result to a temporary file. Two human sections are
 * required and the animal ones are optional, which decides whether a fault fails the whole load.
 * Messages arrive through the global OSPLastError, so its text has to be read before another load
 * changes it.
 */
#include "controls/teeth_definition.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "testsupport/isolated_folders.h"
#include "utility/last_error.h"

namespace teeth_definition_test {

const std::string kFixture = std::string(QM_TEST_DATA_DIR) + "/six_sections.TDF";

// Does not check the object number; callers first make sure that the tooth has that many objects.
std::vector<COSPRealPoint> Points(const _OSPToothDefinition& tooth, int object = 0)
{
    return tooth.outline.GetAt(object)->GetPoints();
}

// Expects a tooth of exactly one object. The counts are asserted before the loop, so a short
// outline ends the comparison instead of being read past its end. The tolerance covers rounding in
// the scaling.
void ExpectPoints(const _OSPToothDefinition& tooth, std::vector<COSPRealPoint> expected, const char* what)
{
    ASSERT_EQ(tooth.outline.GetCount(), 1) << what;
    const auto points = Points(tooth);
    ASSERT_EQ(points.size(), expected.size()) << what;
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-12) << what << " point " << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-12) << what << " point " << i;
    }
}

// A file that cannot be opened gives an empty string. The searches in the tests would then find
// nothing, and replacing at such a position throws.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TeethDefinitionFile : public ::testing::Test {
protected:
    // The counter gives each text its own file, so several variants can be written within one
    // test.
    std::string Write(const std::string& text)
    {
        const std::string path = (m_folder / ("case" + std::to_string(m_count++) + ".TDF")).string();
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the caller hands the path to Load.
        std::ofstream(path) << text;
        return path;
    }
    qm::test::TempFolder m_folder{"qm-teeth"};
    int m_count = 0;
};

TEST_F(TeethDefinitionFile, SixSectionsLoadToNormalisedOutlines)
{
    COSPTeethDefinition definition;
    ASSERT_TRUE(definition.Load(kFixture.c_str())) << OSPLastError.GetString();
    // Teeth are stored from position 0 while the file numbers them from 1, so teeth[3] is the
    // tooth labelled 4.
    const _OSPTeethDefinitionSection& adult = definition.sections[COSPTeethDefinition::kHumanAdult];
    EXPECT_EQ(adult.species, 0u);  // "humanoid": five letters are enough
    EXPECT_EQ(adult.dentition, 0u);
    EXPECT_EQ(adult.version, 2u);
    EXPECT_TRUE(adult.realCoordinates);
    EXPECT_FALSE(adult.flipX || adult.flipY);
    ASSERT_EQ(adult.toothCount, 32u);
    // 10 wide, 40 tall: half a unit wide, 2 tall, centred on the origin.
    const std::vector<COSPRealPoint> first = {{-0.25, -1}, {0.25, -1}, {0.25, 1}, {-0.25, 0}};
    ExpectPoints(adult.teeth[0], first, "counted points");
    EXPECT_EQ(adult.teeth[0].index, 0);
    // This outline is 30 tall and 8 wide. Scaling the height to 2 gives a factor of 2 / 30, so x
    // runs from -4 * s to 4 * s, about -0.267 to 0.267.
    const double s = 2.0 / 30;
    ExpectPoints(adult.teeth[1], {{-4 * s, -1}, {4 * s, -1}, {4 * s, 1}}, "terminated points");
    // A copy takes over the outline of the tooth before it.
    ExpectPoints(adult.teeth[2], {{-4 * s, -1}, {4 * s, -1}, {4 * s, 1}}, "copy");
    ExpectPoints(adult.teeth[3], {{0.25, -1}, {-0.25, -1}, {-0.25, 1}, {0.25, 0}}, "left-right");
    // The file says 1 and the stored reference is the position, 0.
    EXPECT_EQ(adult.teeth[3].reference, 0);
    EXPECT_EQ(adult.teeth[3].reflection, 1u);
    ExpectPoints(adult.teeth[4], {{-0.25, 1}, {0.25, 1}, {0.25, -1}, {-0.25, 0}}, "top-bottom");
    // A reflection of a reflection resolves in a later pass: both negations of tooth 4.
    ExpectPoints(adult.teeth[5], {{-0.25, 1}, {0.25, 1}, {0.25, -1}, {-0.25, 0}}, "reflection chain");
    // Both directions combined, where a left-right reflection alone gives 1.
    EXPECT_EQ(adult.teeth[5].reflection, 3u);
    EXPECT_TRUE(adult.teeth[6].noOutline);
    EXPECT_EQ(adult.teeth[6].outline.GetCount(), 0);
    EXPECT_TRUE(adult.teeth[7].noOutline);  // mirrors a tooth without outline
    EXPECT_TRUE(adult.teeth[7].outline.IsEmpty());
    ASSERT_EQ(adult.teeth[8].outline.GetCount(), 2);
    // Two objects: the bounds of both (0..5 by 0..5) are centred and scaled together.
    EXPECT_NEAR(Points(adult.teeth[8], 1)[2].x, 1.0, 1e-12);
    // The factor is 2 / 5 = 0.4 around the centre 2.5, so a coordinate of 5 becomes 2.5 * 0.4 = 1
    // and a coordinate of 0 becomes -1.
    EXPECT_NEAR(Points(adult.teeth[8], 0)[0].y, -1.0, 1e-12);
    EXPECT_EQ(adult.teeth[31].index, 31);
    // The two objects of tooth 9 have been handed down through the copies after it, as far as the
    // last tooth.
    EXPECT_EQ(adult.teeth[31].outline.GetCount(), 2);

    const _OSPTeethDefinitionSection& deciduous = definition.sections[COSPTeethDefinition::kHumanDeciduous];
    ASSERT_EQ(deciduous.toothCount, 20u);
    EXPECT_FALSE(deciduous.realCoordinates);
    EXPECT_TRUE(deciduous.flipX);  // version 2.7 is version 2
    // 10 by 20 triangle: scale 0.1, then x negated.
    ExpectPoints(deciduous.teeth[0], {{0.5, -1}, {-0.5, -1}, {0.5, 1}}, "integer, flipped in x");
    EXPECT_EQ(deciduous.teeth[19].index, 19);  // label "t" upper-cased
    // Reflects tooth A left to right. That outline was already flipped to start at x = 0.5, so the
    // second negation brings it back to -0.5.
    ExpectPoints(deciduous.teeth[19], {{-0.5, -1}, {0.5, -1}, {-0.5, 1}}, "reference 1 is position 0");

    // Species numbers and section positions are different numberings, so the table pairs them,
    // together with the flips expected for that section.
    struct Slot {
        int slot;
        uint32_t species;
        bool flipX, flipY;
    } const speciesSlots[] = {{COSPTeethDefinition::kVeterinary, 1, false, true},
                       {COSPTeethDefinition::kCanine, 3, true, true},
                       {COSPTeethDefinition::kFeline, 2, true, true},
                       {COSPTeethDefinition::kEquine, 4, false, false}};
    for (const Slot& slot : speciesSlots) {
        const _OSPTeethDefinitionSection& section = definition.sections[slot.slot];
        EXPECT_EQ(section.species, slot.species);
        EXPECT_EQ(section.toothCount, 32u);
        EXPECT_EQ(section.flipX, slot.flipX) << slot.species;
        EXPECT_EQ(section.flipY, slot.flipY) << slot.species;
        ASSERT_TRUE(section.teeth);
        // Without flips the first point would be (-0.5, -1); each flip negates its own coordinate.
        EXPECT_NEAR(Points(section.teeth[31])[0].x, slot.flipX ? 0.5 : -0.5, 1e-12);
        EXPECT_NEAR(Points(section.teeth[31])[0].y, slot.flipY ? 1 : -1, 1e-12);
    }

    // Copies are deep: a chart's layout state stays in its own copy.
    COSPTeethDefinition copy;
    copy = definition;
    // Changes the copy only, a plain field as well as the points behind the outline, and then
    // looks at the original for traces of either.
    copy.sections[0].teeth[0].state = 3;
    copy.sections[0].teeth[0].outline.NegateX();
    EXPECT_EQ(definition.sections[0].teeth[0].state, 0u);
    EXPECT_NEAR(Points(definition.sections[0].teeth[0])[0].x, -0.25, 1e-12);
    EXPECT_NEAR(Points(copy.sections[0].teeth[0])[0].x, 0.25, 1e-12);
    EXPECT_EQ(copy.sections[COSPTeethDefinition::kEquine].toothCount, 32u);
}

TEST_F(TeethDefinitionFile, OnlyHumanSectionsStillLoad)
{
    const std::string fixture = ReadFile(kFixture);
    // Cuts the text at the first animal section, which leaves the two required human ones.
    const std::string humans = fixture.substr(0, fixture.find("VETGE"));
    COSPTeethDefinition definition;
    EXPECT_TRUE(definition.Load(Write(humans).c_str()));
    EXPECT_EQ(definition.sections[COSPTeethDefinition::kHumanDeciduous].toothCount, 20u);
    for (int slot = COSPTeethDefinition::kVeterinary; slot < COSPTeethDefinition::kSectionCount; ++slot) {
        EXPECT_EQ(definition.sections[slot].toothCount, 0u);
        EXPECT_FALSE(definition.sections[slot].teeth);
    }
    // The load succeeded, yet the message of the first absent section remains. Success must
    // therefore be read from the return value and not from an empty message.
    EXPECT_STREQ(OSPLastError, "Missing species specification");
}

// Every message of the grammar. Each case replaces one piece of the fixture
// in one section: a required section fails the load, an optional one only
// empties itself and the sections after it still load.
TEST_F(TeethDefinitionFile, BrokenVariantsGiveTheirMessages)
{
    const std::string fixture = ReadFile(kFixture);
    const std::string adultHeader = "humanoid Adult VERSION 2 REAL NOFLIP";
    const std::string canineHeader = "CANINE ADULT VERSION 2 INTEGER FLIPXY";
    // The values lie just outside what is accepted: references 0 and 33 for teeth 1 to 32, and
    // version 1.99 below 2. DECIDUOUSLY and INTEGERS show that a longer word does not pass for
    // these keywords, although "humanoid" does for the species.
    struct Case {
        std::string find, replace;
        const char* message;
    } const cases[] = {
        {adultHeader, "DOGGY Adult VERSION 2 REAL NOFLIP", "Unrecognized species specified (DOGGY)"},
        {adultHeader, "HUMAN KID VERSION 2 REAL NOFLIP", "Unrecognized specification type (KID)"},
        {adultHeader, "HUMAN DECIDUOUSLY VERSION 2 REAL NOFLIP", "Unrecognized specification type (DECIDUOUSLY)"},
        {adultHeader, "HUMAN ADULT VERSION 1.99 REAL NOFLIP", "Unrecognized version (VERSION)"},
        {adultHeader, "HUMAN ADULT VERSION X REAL NOFLIP", "Missing version specification"},
        {adultHeader, "HUMAN ADULT VERSION 2 FLOAT NOFLIP", "Unrecognized real/integer type (FLOAT)"},
        {adultHeader, "HUMAN ADULT VERSION 2 INTEGERS NOFLIP", "Unrecognized real/integer type (INTEGERS)"},
        {"1 SPECIFIED 1 4 0 0 10", "1 COPY 1 4 0 0 10", "Can not specify 'copy' for first tooth"},
        {"4 REFLECTLR 1", "4 REFLECTLR a", "Invalid reflect reference (a)"},
        {"4 REFLECTLR 1", "4 REFLECTLR 33", "Invalid reflect reference (33)"},
        {"4 REFLECTLR 1", "4 REFLECTLR 0", "Invalid reflect reference (0)"},
        {"7 SPECIFIED 0", "7 SPECIFIED many", "Unable to read number of tooth objects"},
        {"7 SPECIFIED 0", "7 SPECIFIED -1", "Unable to read number of tooth objects"},
        {"1 SPECIFIED 1 4 0 0 10 0", "1 SPECIFIED 1 4 0 zero 10 0", "Invalid point definition"},
    };
    for (const Case& c : cases) {
        std::string text = fixture;
        // Finds the first occurrence, which is in the adult section because that stands first in
        // the file.
        text.replace(text.find(c.find), c.find.size(), c.replace);
        COSPTeethDefinition definition;
        // The message is global, so one left by the previous case could otherwise pass for this
        // one.
        OSPLastError = "";
        EXPECT_FALSE(definition.Load(Write(text).c_str())) << c.message;
        EXPECT_STREQ(OSPLastError, c.message);
        // A section that fails is emptied completely, including teeth read before the fault.
        EXPECT_EQ(definition.sections[0].toothCount, 0u) << c.message;
        EXPECT_FALSE(definition.sections[0].teeth) << c.message;

        // The same fault in the optional canine section.
        std::string optional = fixture;
        std::string replaced = c.replace;
        // A broken header has to keep its fault but name the right species. "HUMAN KID VERSION 2
        // REAL NOFLIP" becomes "CANINE KID VERSION 2 REAL NOFLIP", so KID is what gets refused.
        // DOGGY is itself the fault and stays as it is.
        if (c.find == adultHeader) {
            const std::string head = c.replace.substr(0, c.replace.find(' '));
            replaced = c.replace;
            optional.replace(optional.find(canineHeader), canineHeader.size(),
                             head == "DOGGY" ? replaced : replaced.replace(0, head.size(), "CANINE"));
        } else {
            // The search begins at the canine header, so the same words in earlier sections are
            // passed over.
            const size_t at = optional.find(c.find, optional.find(canineHeader));
            if (at == std::string::npos)
                continue;  // the canine section has no such tooth
            optional.replace(at, c.find.size(), c.replace);
        }
        COSPTeethDefinition partial;
        EXPECT_TRUE(partial.Load(Write(optional).c_str())) << c.message;
        EXPECT_EQ(partial.sections[COSPTeethDefinition::kCanine].toothCount, 0u) << c.message;
        // A fault in the canine section leaves its neighbours with their full 32 teeth.
        EXPECT_EQ(partial.sections[COSPTeethDefinition::kHumanAdult].toothCount, 32u) << c.message;
        EXPECT_EQ(partial.sections[COSPTeethDefinition::kVeterinary].toothCount, 32u) << c.message;
    }

    // The messages of words missing at the end of the file, and of the file itself.
    const size_t deciduous = fixture.find("HUMAN DECIDUOUS");
    // The texts grow roughly word by word, so the reader runs out at a different place each time.
    // Three points announced with "0 0 1" behind them break off in the second pair, and two points
    // between the @ marks are refused as well. adultStays is set where the adult section is
    // complete and the fault lies in the deciduous one.
    struct Cut {
        std::string text;
        const char* message;
        bool adultStays;
    } const cuts[] = {
        {"", "Missing species specification", false},
        {"HUMAN", "Missing adult/deciduous specification", false},
        {"HUMAN ADULT", "Missing version specification", false},
        {"HUMAN ADULT VERSION", "Missing version specification", false},
        {"HUMAN ADULT VERSION 2", "Missing real/integer specification", false},
        {"HUMAN ADULT VERSION 2 REAL", "Missing flip specification", false},
        {"HUMAN ADULT VERSION 2 REAL NOFLIP", "Missing tooth label", false},
        {"HUMAN ADULT VERSION 2 REAL NOFLIP 1", "Missing Specified/Reflect definition", false},
        {"HUMAN ADULT VERSION 2 REAL NOFLIP 1 SPECIFIED", "Unable to read number of tooth objects", false},
        {"HUMAN ADULT VERSION 2 REAL NOFLIP 1 SPECIFIED 1", "Unable to read number of points", false},
        {"HUMAN ADULT VERSION 2 REAL NOFLIP 1 SPECIFIED 1 3 0 0 1", "Invalid point definition", false},
        {"HUMAN ADULT VERSION 2 REAL NOFLIP 1 SPECIFIED 1 @ 0 0 1 1 @", "Invalid point definition", false},
        {"HUMAN ADULT VERSION 2 REAL NOFLIP 1 SPECIFIED 0 2 REFLECTLR", "Missing reflect references", false},
        {fixture.substr(0, deciduous), "Missing species specification", true},
        {fixture.substr(0, deciduous) + "HUMAN DECIDUOUS VERSION 2 REAL X A COPY",
         "Can not specify 'copy' for first tooth", true},
    };
    for (const Cut& cut : cuts) {
        COSPTeethDefinition definition;
        EXPECT_FALSE(definition.Load(Write(cut.text).c_str())) << cut.message;
        EXPECT_STREQ(OSPLastError, cut.message);
        // An adult section that was read in full stays loaded even though Load reports failure for
        // the section after it.
        EXPECT_EQ(definition.sections[0].toothCount, cut.adultStays ? 32u : 0u) << cut.message;
        EXPECT_EQ(definition.sections[1].toothCount, 0u);
    }

    COSPTeethDefinition definition;
    EXPECT_FALSE(definition.Load(nullptr));
    EXPECT_STREQ(OSPLastError, "NULL filename specified");
    EXPECT_FALSE(definition.Load((m_folder / "absent.TDF").c_str()));
    // A path that does not exist ends with the same text as a null name.
    EXPECT_STREQ(OSPLastError, "NULL filename specified");
}

// Teeth that cannot resolve end without an outline, never with another tooth's.
TEST_F(TeethDefinitionFile, UnresolvableTeethGetNoOutline)
{
    std::string text = ReadFile(kFixture);
    // 10 and 11 mirror each other, 12 copies the unresolved 11, 13 has one
    // object without points, 14 mirrors itself; 15 to 32 copy what came before.
    text.replace(text.find("10 COPY"), 7, "10 REFLECTLR 11");
    // Each search text is seven characters long, hence the 7. The adult section comes first, so
    // these are its teeth.
    text.replace(text.find("11 COPY"), 7, "11 REFLECTTB 10");
    text.replace(text.find("13 COPY"), 7, "13 SPECIFIED 1 0");
    text.replace(text.find("14 COPY"), 7, "14 REFLECTLR 14");
    COSPTeethDefinition definition;
    // Teeth without a solution are no error: the load still succeeds.
    ASSERT_TRUE(definition.Load(Write(text).c_str())) << OSPLastError.GetString();
    const _OSPTeethDefinitionSection& adult = definition.sections[0];
    // Positions 9 to 31 are teeth 10 to 32. Since 10 and 11 wait for each other, no pass can
    // settle them, and the copies after 14 inherit its missing outline.
    for (int position = 9; position < 32; ++position) {
        EXPECT_TRUE(adult.teeth[position].noOutline) << position;
        EXPECT_TRUE(adult.teeth[position].outline.IsEmpty()) << position;
    }
    EXPECT_FALSE(adult.teeth[8].noOutline);
    EXPECT_FALSE(adult.teeth[0].noOutline);
}

TEST(TeethDefinition, GrowsSectionsForTheChartsSpecies)
{
    COSPTeethDefinition definition;
    // Takes a species number, not a section position: 2 is feline. New teeth are numbered by their
    // position.
    definition.EnsureSpeciesSections(2);
    EXPECT_EQ(definition.sections[COSPTeethDefinition::kFeline].toothCount, 32u);
    EXPECT_EQ(definition.sections[COSPTeethDefinition::kFeline].teeth[17].index, 17);
    EXPECT_EQ(definition.sections[COSPTeethDefinition::kHumanAdult].toothCount, 0u);
    definition.EnsureSpeciesSections(0);
    EXPECT_EQ(definition.sections[COSPTeethDefinition::kHumanDeciduous].toothCount, 20u);
    // An unknown species adds nothing.
    definition.EnsureSpeciesSections(9);
    EXPECT_EQ(definition.sections[COSPTeethDefinition::kEquine].toothCount, 0u);
    // Existing teeth keep their outlines when the section grows.
    _OSPTeethDefinitionSection& section = definition.sections[COSPTeethDefinition::kEquine];
    COSPTeethDefinition::EnsureToothCount(section, 2);
    section.teeth[1].outline.AddEntry()->AddPoint(1, 2);
    // A value that differs from the position shows whether growing the section renumbers teeth
    // that were already there.
    section.teeth[1].index = 7;
    COSPTeethDefinition::EnsureToothCount(section, 32);
    EXPECT_EQ(section.teeth[1].index, 7);
    EXPECT_EQ(section.teeth[1].outline.GetCount(), 1);
    EXPECT_EQ(section.teeth[2].index, 2);
    // Asking for fewer teeth than there are does not shrink the section.
    COSPTeethDefinition::EnsureToothCount(section, 3);
    EXPECT_EQ(section.toothCount, 32u);
    // FALSE selects the deciduous section for humans. Species 3 still gets the canine section with
    // it.
    EXPECT_EQ(COSPTeethDefinition::SectionIndex(0, FALSE), COSPTeethDefinition::kHumanDeciduous);
    EXPECT_EQ(COSPTeethDefinition::SectionIndex(3, FALSE), COSPTeethDefinition::kCanine);
}

}  // namespace teeth_definition_test
