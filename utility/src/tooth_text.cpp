#include "utility/tooth_text.h"

#include "utility/string_functions_replace.h"
#include "utility/string_functions_search.h"
#include "utility/string_functions_trim.h"
#include "utility/text_splitter.h"
#include "utility/translator.h"

namespace {

constexpr int kPositions = 32;
constexpr int kDeciduousPositions = 20;

// Position 0 is the back tooth of the upper right; the positions run across
// the upper jaw, then back across the lower jaw from the lower left.
const char* const kUniversal[kPositions] = {
    "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11", "12", "13", "14", "15", "16",
    "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32",
};
const char* const kQuadrantDash[kPositions] = {
    "1-8", "1-7", "1-6", "1-5", "1-4", "1-3", "1-2", "1-1", "2-1", "2-2", "2-3", "2-4", "2-5", "2-6", "2-7", "2-8",
    "3-8", "3-7", "3-6", "3-5", "3-4", "3-3", "3-2", "3-1", "4-1", "4-2", "4-3", "4-4", "4-5", "4-6", "4-7", "4-8",
};
const char* const kTwoDigit[kPositions] = {
    "18", "17", "16", "15", "14", "13", "12", "11", "21", "22", "23", "24", "25", "26", "27", "28",
    "38", "37", "36", "35", "34", "33", "32", "31", "41", "42", "43", "44", "45", "46", "47", "48",
};
const char* const kLetters[kDeciduousPositions] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
};
const char* const kDeciduousQuadrantDash[kDeciduousPositions] = {
    "5-5", "5-4", "5-3", "5-2", "5-1", "6-1", "6-2", "6-3", "6-4", "6-5",
    "7-5", "7-4", "7-3", "7-2", "7-1", "8-1", "8-2", "8-3", "8-4", "8-5",
};
const char* const kDeciduousQuadrantLetter[kDeciduousPositions] = {
    "1E", "1D", "1C", "1B", "1A", "2A", "2B", "2C", "2D", "2E",
    "3E", "3D", "3C", "3B", "3A", "4A", "4B", "4C", "4D", "4E",
};
const char* const kDeciduousQuadrantDashLetter[kDeciduousPositions] = {
    "1-E", "1-D", "1-C", "1-B", "1-A", "2-A", "2-B", "2-C", "2-D", "2-E",
    "3-E", "3-D", "3-C", "3-B", "3-A", "4-A", "4-B", "4-C", "4-D", "4-E",
};
// General veterinary and canine (modified Triadan numbers).
const char* const kVeterinary[kPositions] = {
    "109/10", "108", "107", "106", "104/5", "103", "102", "101", "201", "202",   "203",
    "204/5",  "206", "207", "208", "209/10", "310/11", "309", "308", "306/7", "304/5", "303",
    "302",    "301", "401", "402", "403",    "404/5",  "406/7", "408", "409", "410/11",
};
// Positions without a tooth in the species have an empty label.
const char* const kFeline[kPositions] = {
    "109", "108", "107", "106", "104", "103", "102", "101", "201", "202", "203", "204", "206", "207", "208", "209",
    "309", "308", "307", "",    "304", "303", "302", "301", "401", "402", "403", "404", "",    "407", "408", "409",
};
const char* const kEquine[kPositions] = {
    "10/11", "8/9", "6/7", "5",   "4", "3", "2", "1", "1", "2", "3",   "4",   "5",   "6/7", "8/9", "10/11",
    "10/11", "8/9", "6/7", "",    "4", "3", "2", "1", "1", "2", "3",   "4",   "",    "6/7", "8/9", "10/11",
};

bool IsAnimal(UINT species)
{
    return species >= OSPSpeciesVeterinary && species <= OSPSpeciesEquine;
}

bool HasDeciduousHumanTeeth(UINT species, BOOL adult)
{
    return !adult && !IsAnimal(species);
}

const char* const* AnimalLabels(UINT species)
{
    switch (species) {
    case OSPSpeciesFeline:
        return kFeline;
    case OSPSpeciesEquine:
        return kEquine;
    default:
        return kVeterinary;
    }
}

// Position of the label in the table, compared without regard to case; -1 when absent.
int FindLabel(const char* const* table, int count, const char* token)
{
    for (int i = 0; i < count; ++i) {
        if (table[i][0] != '\0' && CString(table[i]).CompareNoCase(token) == 0)
            return i;
    }
    return -1;
}

}  // namespace

UINT OSPGetToothCount(UINT species, BOOL adult)
{
    return HasDeciduousHumanTeeth(species, adult) ? kDeciduousPositions : kPositions;
}

UINT OSPGetTeethPerQuadrant(UINT species, BOOL adult)
{
    return HasDeciduousHumanTeeth(species, adult) ? 5 : 8;
}

uint64_t OSPGetToothMask(UINT species, BOOL adult)
{
    return HasDeciduousHumanTeeth(species, adult) ? 0xFFFFF : 0xFFFFFFFF;
}

uint64_t OSPGetQuadrantMask(UINT species, BOOL adult, int quadrant)
{
    if (quadrant < 1 || quadrant > 4)
        return 0;
    const UINT perQuadrant = OSPGetTeethPerQuadrant(species, adult);
    const uint64_t quadrantBits = (uint64_t{1} << perQuadrant) - 1;
    return quadrantBits << (perQuadrant * static_cast<UINT>(quadrant - 1));
}

const char* const* OSPGetToothLabels(UINT species, int adultNumbering, int deciduousNumbering, BOOL adult)
{
    if (IsAnimal(species))
        return AnimalLabels(species);
    if (adult) {
        switch (adultNumbering) {
        case 1:
            return kQuadrantDash;
        case 2:
            return kTwoDigit;
        default:
            return kUniversal;
        }
    }
    switch (deciduousNumbering) {
    case 1:
        return kDeciduousQuadrantDash;
    case 2:
        return kDeciduousQuadrantLetter;
    case 3:
        return kDeciduousQuadrantDashLetter;
    default:
        return kLetters;
    }
}

BOOL OSPParseToothToken(const char* token, tagOSPTeethSelection& selection)
{
    if (!token || !*token)
        return TRUE;
    static const char* const quadrants[] = {"Q1", "Q2", "Q3", "Q4"};
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        if (CString(quadrants[quadrant - 1]).CompareNoCase(token) == 0) {
            selection.adultTeeth |= uint64_t{0xFF} << (8 * (quadrant - 1));
            return TRUE;
        }
    }

    struct Lookup {
        const char* const* table;
        int count;
        bool adult;
        uint32_t adultFormat;
        uint32_t deciduousFormat;
    };
    Lookup lookups[10];
    int lookupCount = 0;
    if (IsAnimal(selection.species)) {
        lookups[lookupCount++] = {AnimalLabels(selection.species), kPositions, true, 0, 0};
        lookups[lookupCount++] = {kUniversal, kPositions, true, 0, 0};
    }
    lookups[lookupCount++] = {kVeterinary, kPositions, true, 0, 0};
    lookups[lookupCount++] = {kUniversal, kPositions, true, 0, 0};
    lookups[lookupCount++] = {kQuadrantDash, kPositions, true, 1, 1};
    lookups[lookupCount++] = {kTwoDigit, kPositions, true, 2, 2};
    lookups[lookupCount++] = {kLetters, kDeciduousPositions, false, 0, 0};
    lookups[lookupCount++] = {kDeciduousQuadrantDash, kDeciduousPositions, false, 1, 1};
    lookups[lookupCount++] = {kDeciduousQuadrantLetter, kDeciduousPositions, false, 2, 2};
    lookups[lookupCount++] = {kDeciduousQuadrantDashLetter, kDeciduousPositions, false, 0, 3};

    for (int i = 0; i < lookupCount; ++i) {
        const Lookup& lookup = lookups[i];
        const int position = FindLabel(lookup.table, lookup.count, token);
        if (position < 0)
            continue;
        (lookup.adult ? selection.adultTeeth : selection.deciduousTeeth) |= uint64_t{1} << position;
        selection.adultFormat = lookup.adultFormat;
        selection.deciduousFormat = lookup.deciduousFormat;
        return TRUE;
    }
    return FALSE;
}

BOOL OSPParseToothAssociationText(const char* text, tagOSPTeethSelection& selection, const char* textToRemove)
{
    selection.adultTeeth = 0;
    selection.deciduousTeeth = 0;
    if (!text)
        text = "";
    auto contains = [text](const char* english) {
        const CString translated = OSPTranslate(english);
        return !translated.IsEmpty() && OSPFindNoCase(text, translated) != nullptr;
    };
    if (contains("<No Associations>"))
        return TRUE;
    if (contains("<Whole Mouth>")) {
        selection.adultTeeth |= 0xFFFFFFFFull;
        return TRUE;
    }
    COSPStringSplitter splitter;
    splitter.SetDelimiterChars(",");
    splitter.Split(text);
    for (INT_PTR i = 0; i < splitter.GetTokenCount(); ++i) {
        CString token = splitter.GetToken(static_cast<int>(i));
        OSPTrim(token);
        if (textToRemove && *textToRemove)
            OSPRemoveAll(&token, textToRemove);
        if (!OSPParseToothToken(token, selection))
            return FALSE;
    }
    return TRUE;
}
