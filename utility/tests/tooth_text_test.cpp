/*
 * Checks how tooth labels and quadrant names become bit masks, with one mask for adult and one for
 * deciduous teeth. A tooth's bit number is its position in the label table, so table order,
 * quadrant masks and parsing must agree. Parsing a label also records the numbering it was found
 * in, while species decides which tables apply. An association text is a comma-separated run of
 * such labels or a marker, and the markers pass through the translator, whose state is shared by
 * the process.
 */
#include "utility/tooth_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "utility/translator.h"

namespace tooth_text_test {

// The patterns in the two reserved fields let a test see that parsing leaves them alone.
tagOSPTeethSelection Selection(uint32_t species)
{
    tagOSPTeethSelection selection;
    selection.species = species;
    selection.reserved1 = 0x11111111;
    selection.reserved2 = 0x22222222;
    return selection;
}

// The table is a bare pointer without a length, so the count must come from the same species and
// dentition. Copying to strings makes comparisons look at the text, not at addresses.
std::vector<std::string> Labels(UINT species, int adultNumbering, int deciduousNumbering, BOOL adult)
{
    const char* const* table = OSPGetToothLabels(species, adultNumbering, deciduousNumbering, adult);
    return std::vector<std::string>(table, table + OSPGetToothCount(species, adult));
}

// Pins the record byte by byte: 40 bytes in total, the tooth masks at offsets 16 and 32, low byte
// first.
TEST(TeethSelection, RecordBytes)
{
    tagOSPTeethSelection selection;
    EXPECT_EQ(selection.size, 40u);
    selection.species = 3;
    selection.adultFormat = 2;
    selection.adultTeeth = 0x0102030405060708ull;
    selection.deciduousFormat = 1;
    selection.deciduousTeeth = 0xF0000000000000FFull;
    unsigned char bytes[40];
    std::memcpy(bytes, &selection, sizeof(bytes));
    EXPECT_EQ(bytes[0], 40);
    EXPECT_EQ(bytes[4], 3);
    EXPECT_EQ(bytes[8], 2);
    EXPECT_EQ(bytes[16], 0x08);
    EXPECT_EQ(bytes[23], 0x01);
    EXPECT_EQ(bytes[24], 1);
    EXPECT_EQ(bytes[32], 0xFF);
    EXPECT_EQ(bytes[39], 0xF0);
}

TEST(ToothText, CountsAndMasks)
{
    // Species 5 and 99 get the same answers as species 0. Their 20 deciduous teeth make quadrants
    // of five bits, so the second quadrant is 0x1F shifted by five, 0x3E0.
    for (UINT species : {0u, 5u, 99u}) {
        EXPECT_EQ(OSPGetToothCount(species, TRUE), 32u);
        EXPECT_EQ(OSPGetToothCount(species, FALSE), 20u);
        EXPECT_EQ(OSPGetTeethPerQuadrant(species, FALSE), 5u);
        EXPECT_EQ(OSPGetToothMask(species, FALSE), 0xFFFFFu);
        EXPECT_EQ(OSPGetQuadrantMask(species, FALSE, 1), 0x1Fu);
        EXPECT_EQ(OSPGetQuadrantMask(species, FALSE, 2), 0x3E0u);
        EXPECT_EQ(OSPGetQuadrantMask(species, FALSE, 3), 0x7C00u);
        EXPECT_EQ(OSPGetQuadrantMask(species, FALSE, 4), 0xF8000u);
    }
    // For these species both dentitions have 32 places, so quadrants are eight bits wide whatever
    // the adult flag says.
    for (UINT species : {1u, 2u, 3u, 4u}) {
        for (BOOL adult : {TRUE, FALSE}) {
            EXPECT_EQ(OSPGetToothCount(species, adult), 32u);
            EXPECT_EQ(OSPGetTeethPerQuadrant(species, adult), 8u);
            EXPECT_EQ(OSPGetToothMask(species, adult), 0xFFFFFFFFu);
            EXPECT_EQ(OSPGetQuadrantMask(species, adult, 4), 0xFF000000u);
        }
    }
    EXPECT_EQ(OSPGetQuadrantMask(0, TRUE, 1), 0xFFu);
    EXPECT_EQ(OSPGetQuadrantMask(0, TRUE, 2), 0xFF00u);
    EXPECT_EQ(OSPGetQuadrantMask(0, TRUE, 3), 0xFF0000u);
    // Quadrants count from 1 to 4; other numbers give an empty mask.
    for (int quadrant : {0, 5, -1})
        EXPECT_EQ(OSPGetQuadrantMask(0, TRUE, quadrant), 0u);
}

TEST(ToothText, LabelTables)
{
    const auto universal = Labels(0, 0, 0, TRUE);
    EXPECT_EQ(universal.front(), "1");
    EXPECT_EQ(universal.back(), "32");
    EXPECT_EQ(Labels(0, 7, 0, TRUE), universal);  // unknown numberings are universal

    // The upper row runs from 1-8 down to 1-1 and then from 2-1 up to 2-8; the lower row repeats
    // this with quadrants 3 and 4. Index 23 is therefore the last of quadrant 3 and 24 the first
    // of quadrant 4.
    const auto dash = Labels(0, 1, 0, TRUE);
    EXPECT_EQ(dash[0], "1-8");
    EXPECT_EQ(dash[7], "1-1");
    EXPECT_EQ(dash[8], "2-1");
    EXPECT_EQ(dash[16], "3-8");
    EXPECT_EQ(dash[31], "4-8");
    const auto twoDigit = Labels(0, 2, 0, TRUE);
    EXPECT_EQ(twoDigit[0], "18");
    EXPECT_EQ(twoDigit[15], "28");
    EXPECT_EQ(twoDigit[23], "31");
    EXPECT_EQ(twoDigit[24], "41");

    // For deciduous teeth the adult numbering is ignored, and an unknown deciduous numbering falls
    // back to the letters A to T.
    const auto letters = Labels(0, 2, 0, FALSE);
    ASSERT_EQ(letters.size(), 20u);
    EXPECT_EQ(letters[0], "A");
    EXPECT_EQ(letters[19], "T");
    EXPECT_EQ(Labels(0, 0, 9, FALSE), letters);
    // Five teeth per quadrant put the first quadrant at indices 0 to 4, so index 4 is 5-1 and
    // index 10 opens the third quadrant with 7-5.
    EXPECT_EQ(Labels(0, 0, 1, FALSE)[4], "5-1");
    EXPECT_EQ(Labels(0, 0, 1, FALSE)[10], "7-5");
    EXPECT_EQ(Labels(0, 0, 2, FALSE)[5], "2A");
    EXPECT_EQ(Labels(0, 0, 3, FALSE)[19], "4-E");

    // Animals by species whatever the numbering and dentition.
    EXPECT_EQ(Labels(1, 2, 3, FALSE)[0], "109/10");
    EXPECT_EQ(Labels(3, 0, 0, TRUE), Labels(1, 0, 0, TRUE));
    EXPECT_EQ(Labels(1, 0, 0, TRUE)[31], "410/11");
    const auto feline = Labels(2, 0, 0, TRUE);
    EXPECT_EQ(feline[18], "307");
    // Places without a tooth keep an empty label, so the positions after them, and with them the
    // bit numbers, do not shift.
    EXPECT_EQ(feline[19], "");
    EXPECT_EQ(feline[28], "");
    const auto equine = Labels(4, 0, 0, TRUE);
    EXPECT_EQ(equine[0], "10/11");
    EXPECT_EQ(equine[7], "1");
    // The equine table holds "1" twice, at 7 and 8; parsing that text picks the first.
    EXPECT_EQ(equine[8], "1");
    EXPECT_EQ(equine[19], "");
}

TEST(ToothText, Tokens)
{
    struct Case {
        uint32_t species;
        const char* token;
        bool parsed;
        uint64_t adult;
        uint64_t deciduous;
        uint32_t adultFormat;
        uint32_t deciduousFormat;
    };
    // Tables are searched in order and the first hit wins. "33" is not among the universal labels
    // 1 to 32, so it is found as two-digit: quadrant 3 starts at bit 16 with 38, which puts 33 at
    // bit 21. Case is ignored, as "q4" and "3a" show. Empty text, quadrants and failing tokens
    // leave both formats as they were.
    const Case cases[] = {
        {0, "", true, 0, 0, 7, 7},  // nothing changes
        {0, "Q1", true, 0xFF, 0, 7, 7},
        {0, "q4", true, 0xFF000000, 0, 7, 7},
        {0, "17", true, 1u << 16, 0, 0, 0},
        {0, "18", true, 1u << 17, 0, 0, 0},  // the universal table comes before the two-digit one
        {0, "48", true, 1u << 31, 0, 2, 2},
        {0, "104/5", true, 1u << 4, 0, 0, 0},  // veterinary labels are known for every species
        {0, "3-4", true, 1u << 20, 0, 1, 1},
        {0, "c", true, 0, 1u << 2, 0, 0},
        {0, "6-5", true, 0, 1u << 9, 1, 1},
        {0, "3a", true, 0, 1u << 14, 2, 2},
        {0, "4-E", true, 0, 1u << 19, 0, 3},
        {2, "307", true, 1u << 18, 0, 0, 0},
        {2, "5", true, 1u << 4, 0, 0, 0},  // not feline: universal
        {4, "1", true, 1u << 7, 0, 0, 0},  // the first equine "1"
        {4, "10/11", true, 1u << 0, 0, 0, 0},
        {4, "6/7", true, 1u << 2, 0, 0, 0},
        {3, "209/10", true, 1u << 15, 0, 0, 0},
        {0, "Q5", false, 0, 0, 7, 7},
        {0, "49", false, 0, 0, 7, 7},
        {0, "33", true, 1u << 21, 0, 2, 2},
        {0, "U", false, 0, 0, 7, 7},
        {0, "1 8", false, 0, 0, 7, 7},
    };
    for (const Case& c : cases) {
        tagOSPTeethSelection selection = Selection(c.species);
        // No label in the table sets format 7, so a 7 afterwards means the field was not written.
        selection.adultFormat = 7;
        selection.deciduousFormat = 7;
        EXPECT_EQ(OSPParseToothToken(c.token, selection) != FALSE, c.parsed) << c.token;
        EXPECT_EQ(selection.adultTeeth, c.adult) << c.token;
        EXPECT_EQ(selection.deciduousTeeth, c.deciduous) << c.token;
        EXPECT_EQ(selection.adultFormat, c.adultFormat) << c.token;
        EXPECT_EQ(selection.deciduousFormat, c.deciduousFormat) << c.token;
        EXPECT_EQ(selection.size, 40u);
        EXPECT_EQ(selection.species, c.species);
    }
}

TEST(ToothText, AssociationTexts)
{
    struct Case {
        const char* text;
        const char* remove;
        bool parsed;
        uint64_t adult;
        uint64_t deciduous;
    };
    // Markers are found in any case and even behind other text, and the one for no associations
    // overrides a following "Q1". Empty pieces between commas are skipped. Removing "#" turns
    // "#4-A" into "4-A", the first deciduous tooth of quadrant 4 at bit 15.
    const Case cases[] = {
        {"Q1, 17", nullptr, true, 0xFF | (1u << 16), 0},
        {"<Whole Mouth>", nullptr, true, 0xFFFFFFFF, 0},
        {"Teeth: <whole mouth>", nullptr, true, 0xFFFFFFFF, 0},
        {"<No Associations>", nullptr, true, 0, 0},
        {"<NO associations>, Q1", nullptr, true, 0, 0},
        {"#3, #4-A", "#", true, 1u << 2, 1u << 15},
        {" 1 , 2 ,, ", nullptr, true, 0x3, 0},
        {"", nullptr, true, 0, 0},
        {nullptr, nullptr, true, 0, 0},
        {"1, nothing, 3", nullptr, false, 0x1, 0},  // bits before the failing token stay
    };
    for (const Case& c : cases) {
        tagOSPTeethSelection selection = Selection(0);
        // These old bits must be gone in every row, including null and failing text, so the masks
        // are cleared before parsing starts.
        selection.adultTeeth = 0xF00000000ull;
        selection.deciduousTeeth = 0x1;
        EXPECT_EQ(OSPParseToothAssociationText(c.text, selection, c.remove) != FALSE, c.parsed)
            << (c.text ? c.text : "(null)");
        EXPECT_EQ(selection.adultTeeth, c.adult) << (c.text ? c.text : "(null)");
        EXPECT_EQ(selection.deciduousTeeth, c.deciduous) << (c.text ? c.text : "(null)");
        EXPECT_EQ(selection.reserved1, 0x11111111u);
        EXPECT_EQ(selection.reserved2, 0x22222222u);
    }
}

// Texts other than the marker are copied back unchanged, because a callback's buffer is taken as
// the answer and an unwritten one would mean an empty translation.
int GermanMarkers(const char* text, char* buffer, int size)
{
    const char* answer = text;
    if (std::strcmp(text, "<Whole Mouth>") == 0)
        answer = "<Ganzer Mund>";
    std::snprintf(buffer, static_cast<size_t>(size), "%s", answer);
    return 0;
}

TEST(ToothText, MarkersAreReadInTheUsersLanguage)
{
    OSPSetTranslateCallback(GermanMarkers);
    tagOSPTeethSelection selection = Selection(0);
    EXPECT_TRUE(OSPParseToothAssociationText("<Ganzer Mund>", selection, nullptr));
    EXPECT_EQ(selection.adultTeeth, 0xFFFFFFFFu);
    // With the callback set, the English marker is just an unknown token.
    EXPECT_FALSE(OSPParseToothAssociationText("<Whole Mouth>", selection, nullptr));
    // The callback belongs to the shared translator and would change the markers for later tests.
    // The checks above are non-fatal, so this line is reached even when they fail.
    OSPGetTranslator().Reset();
}

}  // namespace tooth_text_test
