/*
 * Checks the functions that describe, compare, mirror and edit a selection of teeth. A selection
 * is a pair of bit masks, adult and deciduous, in a record that also carries a species and a
 * numbering format for each dentition. Most tests build their records with two small helpers and
 * run a table of inputs and expected results through one function. The last test instead edits a
 * single record step by step, so its later expectations depend on the edits before them.
 */
#include "controls/teeth_selection_functions.h"

#include <gtest/gtest.h>

namespace teeth_selection_functions_test {

// Puts the masks ahead of the formats so that the formats can default to 0. The setter takes them
// in another order, each format directly before its mask, and since these are all integers the
// compiler would not notice a swap.
tagOSPTeethSelection Selection(UINT species, uint64_t adult, uint64_t deciduous, UINT adultFormat = 0,
                               UINT deciduousFormat = 0)
{
    tagOSPTeethSelection record{};
    OSPTeethSelectionSet(&record, species, adultFormat, adult, deciduousFormat, deciduous);
    return record;
}

// Turns zero-based tooth positions into a mask, so Bits({0, 8}) is 0x101. Positions must lie in 0
// to 63; a repeated one changes nothing. The 64-bit one matters because the tests also use
// positions above 31, where shifting a plain int would be undefined.
uint64_t Bits(std::initializer_list<int> positions)
{
    uint64_t mask = 0;
    for (int p : positions)
        mask |= uint64_t{1} << p;
    return mask;
}

// One row of the description table. The reversed flag is not an argument of the formatter but goes
// into the global listLowerTeethReversed, and the name only labels a failure.
struct DescriptionCase {
    const char* name;
    tagOSPTeethSelection record;
    const char* prefix;
    const char* emptyText;
    bool reversed;
    const char* expected;
};

TEST(TeethSelectionDescription, FormatsPrefixesQuadrantsAndWholeMouth)
{
    // Universal labels are the position plus one, so bit 9 reads "10". International labels are
    // quadrant and tooth, counted from the midline: bit 0 is "1-8", bit 8 is "2-1" and bit 23 is
    // "3-1". A full quadrant shrinks to "Q" and its number, and quadrants come before single teeth
    // even when the tooth has the lower position, as in "Q2, A". Reversal turns round only the
    // lower teeth. A null or an empty replacement text both give the standard wording for an empty
    // selection.
    const DescriptionCase cases[] = {
        {"quadrant 1", Selection(0, 0xFF, 0), nullptr, nullptr, false, "Q1"},
        {"quadrant and a tooth", Selection(0, 0xFF | Bits({9}), 0), nullptr, nullptr, false, "Q1, 10"},
        {"lower teeth", Selection(0, Bits({16, 31}), 0), nullptr, nullptr, false, "17, 32"},
        {"lower teeth reversed", Selection(0, Bits({16, 31}), 0), nullptr, nullptr, true, "32, 17"},
        {"upper stay forward", Selection(0, Bits({0, 15, 16, 31}), 0), nullptr, nullptr, true, "1, 16, 32, 17"},
        {"international", Selection(0, Bits({0, 8, 23}), 0, 1), nullptr, nullptr, false, "1-8, 2-1, 3-1"},
        {"british with prefix", Selection(0, Bits({7, 24}), 0, 2), "#", nullptr, false, "#11, #41"},
        {"deciduous universal", Selection(0, 0, Bits({0, 19})), nullptr, nullptr, false, "A, T"},
        {"deciduous international", Selection(0, 0, Bits({0, 5}), 0, 1), nullptr, nullptr, false, "5-5, 6-1"},
        {"deciduous british", Selection(0, 0, Bits({4, 10}), 0, 2), nullptr, nullptr, false, "1A, 3E"},
        {"deciduous palmer", Selection(0, 0, Bits({9, 14}), 0, 3), nullptr, nullptr, false, "2-E, 3-A"},
        {"deciduous quadrant", Selection(0, 0, 0x3E0 | Bits({0})), nullptr, nullptr, false, "Q2, A"},
        // A full deciduous quadrant also removes the adult bits of that quadrant number.
        {"quadrant folds both", Selection(0, Bits({3, 20}), 0x1F), nullptr, nullptr, false, "Q1, 21"},
        {"adult then deciduous", Selection(0, Bits({1}), Bits({1})), "T", nullptr, false, "T2, TB"},
        {"whole adult mouth", Selection(0, 0xFFFFFFFF, 0), nullptr, nullptr, false, "<Whole Mouth>"},
        {"whole deciduous mouth", Selection(0, Bits({2}), 0xFFFFF), nullptr, nullptr, false, "<Whole Mouth>"},
        {"empty", Selection(0, 0, 0), nullptr, nullptr, false, "<No Associations>"},
        {"empty with text", Selection(0, 0, 0), nullptr, "none", false, "none"},
        {"empty with empty text", Selection(0, 0, 0), nullptr, "", false, "<No Associations>"},
        {"feline", Selection(2, Bits({0, 18, 31}), 0), nullptr, nullptr, false, "109, 307, 409"},
        {"canine ignores formats", Selection(3, Bits({0}), 0, 2), nullptr, nullptr, false, "109/10"},
        {"equine", Selection(4, Bits({3, 16}), 0), nullptr, nullptr, false, "5, 10/11"},
        {"species 9 is human", Selection(9, Bits({2}), 0), nullptr, nullptr, false, "3"},
        {"format 7 is universal", Selection(0, Bits({2}), Bits({2}), 7, 7), nullptr, nullptr, false, "3, C"},
    };
    for (const DescriptionCase& c : cases) {
        // The formatter reads this global, so it has to be set before the call in every round.
        listLowerTeethReversed = c.reversed;
        // Starting from old text shows that the result replaces the string and is not appended to
        // it.
        CString text("stale");
        OSPGetTeethDescription(text, &c.record, c.prefix, c.emptyText);
        EXPECT_STREQ(text, c.expected) << c.name;
    }
    // Put back by hand because the global outlives this test and would turn round the lower teeth
    // in later ones.
    listLowerTeethReversed = FALSE;
    // A null record gives an empty string, unlike an empty record, which gives the "<No
    // Associations>" wording.
    CString text("stale");
    OSPGetTeethDescription(text, nullptr, nullptr, nullptr);
    EXPECT_STREQ(text, "");
    // The variant that takes bare masks gets the formats last. Format 2 for the adult teeth makes
    // position 0 quadrant 1, tooth 8, hence "18".
    OSPGetTeethDescriptionFromMasks(text, Bits({0}), 0, 0, nullptr, 2, 0);
    EXPECT_STREQ(text, "18");
}

TEST(TeethSelectionRules, BitewingRegions)
{
    // The true rows have an upper and a lower tooth in the same dentition; an adult upper tooth
    // with a deciduous lower one does not qualify. In these rows the region follows the lowest
    // position: {3, 14, 17} gives 2, as {4, 20} does, and not the 4 of {14, 17}.
    struct Case {
        uint64_t adult, deciduous;
        bool bitewing;
        int region;
    } const cases[] = {
        {Bits({1, 30}), 0, true, 1},       {Bits({4, 20}), 0, true, 2},    {Bits({7, 20}), 0, true, 5},
        {Bits({9, 16}), 0, true, 5},       {Bits({11, 17}), 0, true, 3},   {Bits({14, 17}), 0, true, 4},
        {Bits({3, 14, 17}), 0, true, 2},   {Bits({3}), Bits({0, 12}), false, -1},
        {Bits({20}), 0, false, -1},        {0, Bits({1, 15}), true, 1},    {0, Bits({3, 15}), true, 2},
        {0, Bits({5, 15}), true, 5},       {0, Bits({6, 15}), true, 3},    {0, Bits({9, 10}), true, 4},
        {0, Bits({9}), false, -1},         {0, 0, false, -1},
    };
    for (const Case& c : cases) {
        // The preset equals the value expected for rows that are no bitewing, so those pass
        // whether the call leaves the region alone or writes -1.
        int region = -1;
        EXPECT_EQ(OSPIsBitewingSelection(c.adult, c.deciduous, &region), c.bitewing) << c.adult << " " << c.deciduous;
        EXPECT_EQ(region, c.region) << c.adult << " " << c.deciduous;
        // The region pointer may be left out without changing the answer.
        EXPECT_EQ(OSPIsBitewingSelection(c.adult, c.deciduous), c.bitewing);
    }
}

TEST(TeethSelectionRules, SimilarityScores)
{
    // A dentition scores its common teeth over the teeth in either record: {1, 2} against {2, 3}
    // shares one of three. When both dentitions count, the score is their mean, as in (0.5 + 0.5)
    // / 2. Two selections with nothing to compare score 1.0, not 0.
    struct Case {
        tagOSPTeethSelection a, b;
        double score;
        UINT adultCommon, deciduousCommon;
    } const cases[] = {
        {Selection(0, Bits({1, 2}), 0), Selection(0, Bits({2, 3}), 0), 1.0 / 3, 1, 0},
        {Selection(0, Bits({1, 2}), 0), Selection(0, Bits({1, 2}), 0), 1.0, 2, 0},
        // Deciduous teeth only count where the tile (b) has them.
        {Selection(0, 0, Bits({1, 2})), Selection(0, 0, Bits({2})), 1.0, 0, 1},
        {Selection(0, 0, Bits({1})), Selection(0, 0, 0), 1.0, 0, 0},
        {Selection(0, Bits({4}), Bits({1})), Selection(0, Bits({4, 5}), Bits({1, 2})), (0.5 + 0.5) / 2, 1, 1},
        {Selection(0, Bits({4}), 0), Selection(0, 0, Bits({3})), 0.0 / 2, 0, 0},
        {Selection(0, 0, 0), Selection(0, 0, 0), 1.0, 0, 0},
    };
    for (const Case& c : cases) {
        // The preset of 99 shows that both counts are written even when nothing is common.
        UINT adultCommon = 99, deciduousCommon = 99;
        EXPECT_DOUBLE_EQ(OSPTeethSelectionSimilarity(&c.a, &c.b, &adultCommon, &deciduousCommon), c.score);
        EXPECT_EQ(adultCommon, c.adultCommon);
        EXPECT_EQ(deciduousCommon, c.deciduousCommon);
    }
    // A null record scores 0.0, while two empty records score 1.0.
    EXPECT_EQ(OSPTeethSelectionSimilarity(nullptr, &cases[0].b), 0.0);
    // Common positions count only below a's tooth count.
    UINT adult = 0, deciduous = 0;
    // Both masks of a dentition share two bits here, but adult position 40 is past the 32 adult
    // teeth and deciduous position 25 past the 20, so each dentition keeps one.
    EXPECT_EQ(OSPTeethSelectionCountCommon(Bits({2, 40}), Bits({3, 25}), Bits({2, 40}), Bits({3, 25}), &adult,
                                           &deciduous),
              2u);
    EXPECT_EQ(adult, 1u);
    EXPECT_EQ(deciduous, 1u);
}

TEST(TeethSelectionRules, MirroringAndComparison)
{
    // Mirroring stays within the arch. Human adult positions map as 15 - i above and 47 - i below,
    // deciduous ones as 9 - i and 29 - i, so 10 becomes 19.
    EXPECT_EQ(OSPMirrorToothIndex(0, true, 0), 15u);
    EXPECT_EQ(OSPMirrorToothIndex(16, true, 0), 31u);
    EXPECT_EQ(OSPMirrorToothIndex(7, true, 0), 8u);
    EXPECT_EQ(OSPMirrorToothIndex(0, false, 0), 9u);
    EXPECT_EQ(OSPMirrorToothIndex(10, false, 0), 19u);
    EXPECT_EQ(OSPMirrorToothIndex(20, false, 2), 27u);  // animals have 32 positions in either dentition
    uint64_t adult = 0, deciduous = 0;
    OSPMirrorTeethMasks(Bits({0, 17}), Bits({0, 11}), &adult, &deciduous, 0);
    EXPECT_EQ(adult, Bits({15, 30}));
    EXPECT_EQ(deciduous, Bits({9, 18}));
    // The destination's species bounds the positions.
    const tagOSPTeethSelection source = Selection(3, 0, Bits({25}));
    // The bit 5 set in both masks must be gone afterwards, which shows that the mirrored teeth
    // replace the old ones and are not merged into them.
    tagOSPTeethSelection human = Selection(0, Bits({5}), Bits({5}));
    OSPTeethSelectionMirror(&source, &human);
    EXPECT_EQ(human.adultTeeth, 0u);
    EXPECT_EQ(human.deciduousTeeth, 0u);
    // Source and destination may be the same record.
    tagOSPTeethSelection same = Selection(0, Bits({0}), 0);
    OSPTeethSelectionMirror(&same, &same);
    EXPECT_EQ(same.adultTeeth, Bits({15}));

    // In these pairs the record with the numerically larger mask sorts first: bit 31 comes before
    // bit 10, and {0, 19} before {19}. A null record compares as equal.
    const tagOSPTeethSelection back = Selection(0, Bits({31}), 0), front = Selection(0, Bits({10}), 0);
    EXPECT_EQ(OSPTeethSelectionCompare(&back, &front, true), -1);
    EXPECT_EQ(OSPTeethSelectionCompare(&front, &back, true), 1);
    EXPECT_EQ(OSPTeethSelectionCompare(&front, &front, true), 0);
    EXPECT_EQ(OSPTeethSelectionCompare(&front, nullptr, true), 0);
    const tagOSPTeethSelection left = Selection(0, 0, Bits({19})), right = Selection(0, 0, Bits({0, 19}));
    EXPECT_EQ(OSPTeethSelectionCompare(&left, &right, false), 1);
}

TEST(TeethSelectionRules, QuadrantsCountsAndEdits)
{
    tagOSPTeethSelection record = OSPTeethSelectionEmpty();
    EXPECT_EQ(record.size, 40u);
    EXPECT_TRUE(OSPTeethSelectionIsEmpty(&record));
    EXPECT_TRUE(OSPTeethSelectionIsEmpty(nullptr));
    EXPECT_FALSE(OSPTeethSelectionHasTeeth(nullptr));
    // Deciduous quadrants are five positions wide, so the third covers 10 to 14, which is 0x7C00.
    OSPTeethSelectionSelectQuadrant(&record, false, 3);
    EXPECT_EQ(record.deciduousTeeth, 0x7C00u);
    EXPECT_TRUE(OSPTeethSelectionHasQuadrant(&record, false, 3));
    EXPECT_FALSE(OSPTeethSelectionHasQuadrant(&record, false, 2));
    EXPECT_FALSE(OSPTeethSelectionHasQuadrant(&record, false, 5));
    // Quadrants run from 1 to 4. Selecting quadrant 0 leaves the mask unchanged, just as asking
    // for quadrant 5 above answers false.
    OSPTeethSelectionSelectQuadrant(&record, true, 0);
    EXPECT_EQ(record.adultTeeth, 0u);
    EXPECT_TRUE(OSPTeethSelectionIsToothInQuadrant(&record, true, 24, 4));
    EXPECT_FALSE(OSPTeethSelectionIsToothInQuadrant(&record, true, 23, 4));
    EXPECT_FALSE(OSPTeethSelectionIsToothInQuadrant(&record, false, 20, 4));  // beyond the deciduous count
    // Positions 20 and 32 are one past the last deciduous and adult tooth; such edits are ignored.
    OSPTeethSelectionAddTooth(&record, false, 20);
    OSPTeethSelectionToggleTooth(&record, true, 32);
    EXPECT_EQ(record.deciduousTeeth, 0x7C00u);
    EXPECT_EQ(record.adultTeeth, 0u);
    OSPTeethSelectionToggleTooth(&record, true, 31);
    OSPTeethSelectionSetTooth(&record, true, 2, true);
    // Clearing position 10 takes 0x400 out of 0x7C00 and leaves 0x7800.
    OSPTeethSelectionSetTooth(&record, false, 10, false);
    EXPECT_EQ(record.adultTeeth, Bits({2, 31}));
    EXPECT_EQ(record.deciduousTeeth, 0x7800u);
    EXPECT_TRUE(OSPTeethSelectionIsToothSelected(&record, true, 31));
    EXPECT_FALSE(OSPTeethSelectionIsToothSelected(&record, false, 31));
    EXPECT_TRUE(OSPTeethSelectionHasBothArches(&record));
    // Deciduous position 9 is the last upper tooth and 10 the first lower one.
    EXPECT_TRUE(OSPTeethSelectionHasUpperTeeth(0, Bits({9}), 0));
    EXPECT_FALSE(OSPTeethSelectionHasUpperTeeth(0, Bits({10}), 0));
    EXPECT_TRUE(OSPTeethSelectionHasLowerTeeth(Bits({16}), 0, 0));
    // The left side is adult 8 to 23 and deciduous 5 to 14. The positions expected to fail, 7 and
    // 24, 4 and 15, are the neighbours just outside.
    EXPECT_TRUE(OSPTeethMasksHaveLeftSide(Bits({8}), 0));
    EXPECT_TRUE(OSPTeethMasksHaveLeftSide(0, Bits({14})));
    EXPECT_FALSE(OSPTeethMasksHaveLeftSide(Bits({7, 24}), Bits({4, 15})));
    EXPECT_EQ(OSPCountToothBits(~uint64_t{0}), 64u);
    EXPECT_TRUE(OSPTestToothBit(Bits({63}), 63));
    // Shifting a 64-bit value by 64 is undefined, so the index has to be range-checked before the
    // test of the bit.
    EXPECT_FALSE(OSPTestToothBit(Bits({63}), 64));
    EXPECT_EQ(OSPTeethSelectionGetUpperToothCount(&record, false), 10u);
    EXPECT_EQ(OSPGetUpperToothCount(2, false), 16u);
    EXPECT_STREQ(OSPGetToothLabel(0, 1, 3, false, 19), "4-E");
    EXPECT_STREQ(OSPGetToothLabel(0, 1, 3, false, 20), "");
    // Equality of masks leaves species and formats out.
    tagOSPTeethSelection other = record;
    other.species = 4;
    other.adultFormat = 2;
    EXPECT_TRUE(OSPTeethSelectionMasksEqual(&record, &other));
    OSPTeethSelectionSelectAll(&other, true);
    EXPECT_EQ(other.adultTeeth, 0xFFFFFFFFu);
    // Clearing drops the teeth but keeps the species.
    OSPTeethSelectionClear(&other);
    EXPECT_EQ(other.species, 4u);
    EXPECT_TRUE(OSPTeethSelectionIsEmpty(&other));
    // The single format at the end is applied to both dentitions.
    OSPTeethSelectionSetFromMasks(&other, 1, 2, 3, 2);
    EXPECT_EQ(other.adultFormat, 2u);
    EXPECT_EQ(other.deciduousFormat, 2u);
    EXPECT_EQ(other.species, 3u);
    EXPECT_EQ(OSPTeethSelectionInit(nullptr), nullptr);
}

}  // namespace teeth_selection_functions_test
