/*
 * Represents a choice of teeth as two 64-bit masks, one adult and one deciduous, where bit p
 * stands for the tooth at position p and the upper arch takes the low bits. The species in the
 * record decides how many bits count and which bits form a quadrant, while the two formats matter
 * only for labels. Editing functions change a record in place, and the query, compare and mirror
 * functions work on the masks directly. Overloads taking bare masks either do the test themselves
 * or wrap the masks in a temporary record. A null record is accepted throughout and acts as no
 * selection.
 */
#include "controls/teeth_selection_functions.h"

#include <bit>

#include "utility/tooth_text.h"
#include "utility/translator.h"

// Read by OSPGetTeethDescription on each call. When TRUE, lower teeth are listed from the highest
// position down; the order of the upper teeth does not change.
BOOL listLowerTeethReversed = FALSE;

namespace {

// Returns a reference, so the editing functions can apply |=, &= and ^= straight to the chosen
// mask of the record.
uint64_t& Mask(tagOSPTeethSelection& record, bool adult) { return adult ? record.adultTeeth : record.deciduousTeeth; }
uint64_t Mask(const tagOSPTeethSelection& record, bool adult)
{
    return adult ? record.adultTeeth : record.deciduousTeeth;
}

// Shifting a 64-bit value by 64 or more is undefined in C++, so such a position gives 0, a mask
// that tests false and changes nothing when it is set, cleared or toggled.
uint64_t Bit(UINT position) { return position < 64 ? uint64_t{1} << position : 0; }

// Does not take the label formats. A caller that needs particular labels has to set them on the
// result, as OSPGetTeethDescriptionFromMasks does.
tagOSPTeethSelection FromMasks(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species)
{
    tagOSPTeethSelection record{};
    record.species = species;
    record.adultTeeth = adultTeeth;
    record.deciduousTeeth = deciduousTeeth;
    return record;
}

// Fixed arch layout, independent of species: adult bits 0 to 15 are upper and 16 to 31 lower;
// deciduous bits 0 to 9 are upper and 10 to 19 lower.
constexpr uint64_t kAdultUpper = 0xFFFF, kAdultLower = 0xFFFF0000;
constexpr uint64_t kDeciduousUpper = 0x3FF, kDeciduousLower = 0xFFC00;

}  // namespace

// Leaves reserved1 and reserved2 as they were, so a record in uninitialised memory still holds
// garbage there afterwards. The result is the record itself, or null if null came in.
tagOSPTeethSelection* OSPTeethSelectionSet(tagOSPTeethSelection* record, UINT species, UINT adultFormat,
                                           uint64_t adultTeeth, UINT deciduousFormat, uint64_t deciduousTeeth)
{
    if (record == nullptr)
        return nullptr;
    record->size = tagOSPTeethSelection::kSize;
    record->species = species;
    record->adultFormat = adultFormat;
    record->adultTeeth = adultTeeth;
    record->deciduousFormat = deciduousFormat;
    record->deciduousTeeth = deciduousTeeth;
    return record;
}

// Uses one format for both dentitions and, unlike OSPTeethSelectionSet, also zeroes the reserved
// fields.
tagOSPTeethSelection* OSPTeethSelectionSetFromMasks(tagOSPTeethSelection* record, uint64_t adultTeeth,
                                                    uint64_t deciduousTeeth, UINT species, UINT format)
{
    if (OSPTeethSelectionSet(record, species, format, adultTeeth, format, deciduousTeeth) == nullptr)
        return nullptr;
    record->reserved1 = 0;
    record->reserved2 = 0;
    return record;
}

// Stamps the size and zeroes species, formats and masks. The reserved fields are not touched,
// because OSPTeethSelectionSet does not write them.
tagOSPTeethSelection* OSPTeethSelectionInit(tagOSPTeethSelection* record)
{
    return OSPTeethSelectionSet(record, 0, 0, 0, 0, 0);
}

tagOSPTeethSelection OSPTeethSelectionEmpty() { return tagOSPTeethSelection{}; }

// Drops the teeth but keeps species and formats, so the record can be filled again without a new
// setup.
void OSPTeethSelectionClear(tagOSPTeethSelection* record)
{
    if (record != nullptr)
        record->adultTeeth = record->deciduousTeeth = 0;
}

// Looks at the raw masks, so a bit beyond the species' tooth count still makes the record
// non-empty, although OSPTeethSelectionIsToothSelected would not report it.
bool OSPTeethSelectionIsEmpty(const tagOSPTeethSelection* record)
{
    return record == nullptr || (record->adultTeeth == 0 && record->deciduousTeeth == 0);
}

bool OSPTeethSelectionHasTeeth(const tagOSPTeethSelection* record) { return !OSPTeethSelectionIsEmpty(record); }

// Compares the teeth alone: species and formats may differ. A null record equals nothing, not even
// another null.
bool OSPTeethSelectionMasksEqual(const tagOSPTeethSelection* a, const tagOSPTeethSelection* b)
{
    return a != nullptr && b != nullptr && a->adultTeeth == b->adultTeeth && a->deciduousTeeth == b->deciduousTeeth;
}

bool OSPTestToothBit(uint64_t mask, UINT bit) { return (mask & Bit(bit)) != 0; }

UINT OSPCountToothBits(uint64_t mask) { return static_cast<UINT>(std::popcount(mask)); }

UINT OSPGetUpperToothCount(UINT species, bool adult) { return 2 * OSPGetTeethPerQuadrant(species, adult); }

UINT OSPTeethSelectionGetToothCount(const tagOSPTeethSelection* record, bool adult)
{
    return record ? OSPGetToothCount(record->species, adult) : 0;
}

UINT OSPTeethSelectionGetUpperToothCount(const tagOSPTeethSelection* record, bool adult)
{
    return record ? OSPGetUpperToothCount(record->species, adult) : 0;
}

uint64_t OSPTeethSelectionGetFullMask(const tagOSPTeethSelection* record, bool adult)
{
    return record ? OSPGetToothMask(record->species, adult) : 0;
}

uint64_t OSPTeethSelectionGetQuadrantMask(const tagOSPTeethSelection* record, bool adult, int quadrant)
{
    return record ? OSPGetQuadrantMask(record->species, adult, quadrant) : 0;
}

const char* const* OSPTeethSelectionGetLabelTable(const tagOSPTeethSelection* record, bool adult)
{
    if (record == nullptr)
        return nullptr;
    return OSPGetToothLabels(record->species, static_cast<int>(record->adultFormat),
                             static_cast<int>(record->deciduousFormat), adult);
}

// The position is checked against the species' count before it indexes the label table. A position
// out of range or a missing table gives an empty string.
CString OSPGetToothLabel(UINT species, UINT adultFormat, UINT deciduousFormat, bool adult, UINT position)
{
    if (position >= OSPGetToothCount(species, adult))
        return CString();
    const char* const* labels =
        OSPGetToothLabels(species, static_cast<int>(adultFormat), static_cast<int>(deciduousFormat), adult);
    return labels ? CString(labels[position]) : CString();
}

// The count check comes before the bit test, so stray bits above the species' last tooth read as
// not selected.
bool OSPTeethSelectionIsToothSelected(const tagOSPTeethSelection* record, bool adult, UINT position)
{
    if (record == nullptr || position >= OSPGetToothCount(record->species, adult))
        return false;
    return OSPTestToothBit(Mask(*record, adult), position);
}

// Positions beyond the species' count are ignored, so this function never puts a bit outside the
// valid range. Adding a tooth twice has no further effect.
void OSPTeethSelectionAddTooth(tagOSPTeethSelection* record, bool adult, UINT position)
{
    if (record != nullptr && position < OSPGetToothCount(record->species, adult))
        Mask(*record, adult) |= Bit(position);
}

void OSPTeethSelectionRemoveTooth(tagOSPTeethSelection* record, bool adult, UINT position)
{
    if (record != nullptr && position < OSPGetToothCount(record->species, adult))
        Mask(*record, adult) &= ~Bit(position);
}

void OSPTeethSelectionToggleTooth(tagOSPTeethSelection* record, bool adult, UINT position)
{
    if (record != nullptr && position < OSPGetToothCount(record->species, adult))
        Mask(*record, adult) ^= Bit(position);
}

void OSPTeethSelectionSetTooth(tagOSPTeethSelection* record, bool adult, UINT position, bool on)
{
    if (on)
        OSPTeethSelectionAddTooth(record, adult, position);
    else
        OSPTeethSelectionRemoveTooth(record, adult, position);
}

// Assigns the full mask instead of merging it, so stray bits outside the species' range are
// dropped as well.
void OSPTeethSelectionSelectAll(tagOSPTeethSelection* record, bool adult)
{
    if (record != nullptr)
        Mask(*record, adult) = OSPGetToothMask(record->species, adult);
}

// One selected tooth in the quadrant is enough. Quadrants are numbered from 1 to 4, and other
// numbers give false.
bool OSPTeethSelectionHasQuadrant(const tagOSPTeethSelection* record, bool adult, int quadrant)
{
    if (record == nullptr || quadrant < 1 || quadrant > 4)
        return false;
    return (Mask(*record, adult) & OSPGetQuadrantMask(record->species, adult, quadrant)) != 0;
}

void OSPTeethSelectionSelectQuadrant(tagOSPTeethSelection* record, bool adult, int quadrant)
{
    if (record != nullptr && quadrant >= 1 && quadrant <= 4)
        Mask(*record, adult) |= OSPGetQuadrantMask(record->species, adult, quadrant);
}

// Asks about the layout of the species, not about the selection: neither mask of the record is
// read, so an unselected tooth can give true.
bool OSPTeethSelectionIsToothInQuadrant(const tagOSPTeethSelection* record, bool adult, UINT position, int quadrant)
{
    if (record == nullptr || quadrant < 1 || quadrant > 4 || position >= OSPGetToothCount(record->species, adult))
        return false;
    return (OSPGetQuadrantMask(record->species, adult, quadrant) & Bit(position)) != 0;
}

// The species parameter is unnamed because the arch masks are fixed. Adult bits from 32 up and
// deciduous bits from 20 up belong to neither arch.
bool OSPTeethSelectionHasUpperTeeth(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT)
{
    return (adultTeeth & kAdultUpper) != 0 || (deciduousTeeth & kDeciduousUpper) != 0;
}

bool OSPTeethSelectionHasUpperTeeth(const tagOSPTeethSelection* record)
{
    return record && OSPTeethSelectionHasUpperTeeth(record->adultTeeth, record->deciduousTeeth, record->species);
}

bool OSPTeethSelectionHasLowerTeeth(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT)
{
    return (adultTeeth & kAdultLower) != 0 || (deciduousTeeth & kDeciduousLower) != 0;
}

bool OSPTeethSelectionHasLowerTeeth(const tagOSPTeethSelection* record)
{
    return record && OSPTeethSelectionHasLowerTeeth(record->adultTeeth, record->deciduousTeeth, record->species);
}

// The two arches may be met by different dentitions: an upper adult tooth together with a lower
// deciduous one gives true.
bool OSPTeethSelectionHasBothArches(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species)
{
    return OSPTeethSelectionHasUpperTeeth(adultTeeth, deciduousTeeth, species) &&
           OSPTeethSelectionHasLowerTeeth(adultTeeth, deciduousTeeth, species);
}

bool OSPTeethSelectionHasBothArches(const tagOSPTeethSelection* record)
{
    return record && OSPTeethSelectionHasBothArches(record->adultTeeth, record->deciduousTeeth, record->species);
}

// One complete dentition is enough. The test is for equality, so a single stray bit outside the
// species' mask keeps that dentition from counting as complete.
bool OSPTeethSelectionIsWholeMouth(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species)
{
    return adultTeeth == OSPGetToothMask(species, TRUE) || deciduousTeeth == OSPGetToothMask(species, FALSE);
}

bool OSPTeethSelectionIsWholeMouth(const tagOSPTeethSelection* record)
{
    return record && OSPTeethSelectionIsWholeMouth(record->adultTeeth, record->deciduousTeeth, record->species);
}

// Treats quadrants 2 and 3 as the left side and takes their bits from the layout of species 0,
// since no species is passed in.
bool OSPTeethMasksHaveLeftSide(uint64_t adultTeeth, uint64_t deciduousTeeth)
{
    const uint64_t adultLeft = OSPGetQuadrantMask(0, TRUE, 2) | OSPGetQuadrantMask(0, TRUE, 3);
    const uint64_t deciduousLeft = OSPGetQuadrantMask(0, FALSE, 2) | OSPGetQuadrantMask(0, FALSE, 3);
    return (adultTeeth & adultLeft) != 0 || (deciduousTeeth & deciduousLeft) != 0;
}

// Needs at least one upper and one lower tooth in the same dentition. Any adult bit makes the
// adult mask decide alone, so deciduous teeth count only when the adult mask is zero. The region
// is written only on success; after false, the caller's variable is unchanged.
bool OSPIsBitewingSelection(uint64_t adultTeeth, uint64_t deciduousTeeth, int* region)
{
    uint64_t upper = 0;
    // First bit of each region, in the order the bits run; the region of the
    // lowest upper bit is that of the last start not above it.
    struct RegionStart {
        int bit, region;
    };
    static constexpr RegionStart kAdult[] = {{0, 1}, {3, 2}, {6, 5}, {10, 3}, {13, 4}};
    static constexpr RegionStart kDeciduous[] = {{0, 1}, {2, 2}, {4, 5}, {6, 3}, {8, 4}};
    const RegionStart* starts = nullptr;
    if (adultTeeth != 0) {
        if ((adultTeeth & kAdultUpper) == 0 || (adultTeeth & kAdultLower) == 0)
            return false;
        upper = adultTeeth & kAdultUpper;
        starts = kAdult;
    } else {
        if ((deciduousTeeth & kDeciduousUpper) == 0 || (deciduousTeeth & kDeciduousLower) == 0)
            return false;
        upper = deciduousTeeth & kDeciduousUpper;
        starts = kDeciduous;
    }
    if (region != nullptr) {
        // The checks above guarantee a non-zero upper mask, so this is a real bit index. For adult
        // bits 12 and 13 the lowest is 12: the starts 0, 3, 6 and 10 are not above it, so region
        // is overwritten in turn with 1, 2, 5 and finally 3.
        const int lowest = std::countr_zero(upper);
        for (int i = 0; i < 5; ++i)
            if (lowest >= starts[i].bit)
                *region = starts[i].region;
    }
    return true;
}

// Counts teeth selected in both records, per dentition, and returns the sum. The outputs are
// optional, and they are set to 0 when either record is null.
UINT OSPTeethSelectionCountCommon(const tagOSPTeethSelection* a, const tagOSPTeethSelection* b, UINT* adultCommon,
                                  UINT* deciduousCommon)
{
    UINT counts[2] = {0, 0};
    if (a != nullptr && b != nullptr) {
        for (int d = 0; d < 2; ++d) {
            const bool adult = d == 0;
            const uint64_t both = Mask(*a, adult) & Mask(*b, adult);
            const UINT n = OSPGetToothCount(a->species, adult);
            // Bits past the tooth count of a's species are cut off before counting; b's species is
            // not consulted. With n = 32 the mask is 0xFFFFFFFF. The test for 64 avoids an
            // undefined shift.
            counts[d] = OSPCountToothBits(n >= 64 ? both : both & ((uint64_t{1} << n) - 1));
        }
    }
    if (adultCommon)
        *adultCommon = counts[0];
    if (deciduousCommon)
        *deciduousCommon = counts[1];
    return counts[0] + counts[1];
}

// Both temporary records get species 0, so the tooth counts of that species limit what is counted.
UINT OSPTeethSelectionCountCommon(uint64_t aAdult, uint64_t aDeciduous, uint64_t bAdult, uint64_t bDeciduous,
                                  UINT* adultCommon, UINT* deciduousCommon)
{
    const tagOSPTeethSelection a = FromMasks(aAdult, aDeciduous, 0), b = FromMasks(bAdult, bDeciduous, 0);
    return OSPTeethSelectionCountCommon(&a, &b, adultCommon, deciduousCommon);
}

double OSPTeethSelectionSimilarity(const tagOSPTeethSelection* a, const tagOSPTeethSelection* b, UINT* adultCommon,
                                   UINT* deciduousCommon)
{
    if (a == nullptr || b == nullptr)
        return 0;
    const UINT adultTotal = OSPCountToothBits(a->adultTeeth | b->adultTeeth);
    const UINT deciduousTotal = OSPCountToothBits(b->deciduousTeeth);
    UINT cA = 0, cD = 0;
    OSPTeethSelectionCountCommon(a, b, &cA, &cD);
    if (adultCommon)
        *adultCommon = cA;
    if (deciduousCommon)
        *deciduousCommon = cD;
    // A dentition without teeth on either side of the division rates 1.0, a full match. Teeth
    // without any in common rate 0.0, and 2 common out of 3 rate about 0.67.
    const auto ratio = [](UINT common, UINT total) {
        if (common != 0 && total != 0)
            return static_cast<double>(common) / static_cast<double>(total);
        return common == 0 && total == 0 ? 1.0 : 0.0;
    };
    const double rA = ratio(cA, adultTotal), rD = ratio(cD, deciduousTotal);
    // The two ratios are averaged only if both dentitions have teeth. Otherwise the one in use
    // decides alone, so the 1.0 of an unused dentition does not raise the result. If both totals
    // are zero, rA is 1.0.
    if (adultTotal != 0 && deciduousTotal != 0)
        return (rA + rD) / 2;
    if (adultTotal == 0 && deciduousTotal != 0)
        return rD;
    return rA;
}

// Gives a sort order: negative when a comes first, positive when b does. The first position held
// by just one record decides, and the record holding it comes first. A null record compares as
// equal to anything.
int OSPTeethSelectionCompare(const tagOSPTeethSelection* a, const tagOSPTeethSelection* b, bool adult)
{
    if (a == nullptr || b == nullptr)
        return 0;
    const UINT n = OSPGetToothCount(a->species, adult);
    const uint64_t ma = Mask(*a, adult), mb = Mask(*b, adult);
    for (UINT i = 0; i < n / 2; ++i) {
        // Walks from both ends of the range inwards. With n = 32 the positions tested are 0, 31,
        // 1, 30 and so on up to 15 and 16.
        for (const UINT p : {i, n - 1 - i}) {
            const bool inA = OSPTestToothBit(ma, p), inB = OSPTestToothBit(mb, p);
            if (inA != inB)
                return inA ? -1 : 1;
        }
    }
    return 0;
}

// Reverses a position within its own arch, so upper stays upper and lower stays lower. With 32
// teeth, 16 of them upper, 0 becomes 15 and 20 becomes 32 + 16 - 1 - 20 = 27. Applying it twice
// gives the first position back.
UINT OSPMirrorToothIndex(UINT position, bool adult, UINT species)
{
    const UINT n = OSPGetToothCount(species, adult), upper = OSPGetUpperToothCount(species, adult);
    if (position < upper)
        return upper - 1 - position;
    if (position < n)
        return n + upper - 1 - position;
    return position;  // no tooth there: nothing to mirror
}

void OSPTeethSelectionMirror(const tagOSPTeethSelection* source, tagOSPTeethSelection* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    const tagOSPTeethSelection from = *source;  // the two may be one record
    destination->adultTeeth = destination->deciduousTeeth = 0;
    for (const bool adult : {true, false}) {
        // The species of the destination sets the range and the mirroring. Source bits beyond its
        // count are dropped, and the destination keeps its own species and formats.
        const UINT n = OSPGetToothCount(destination->species, adult);
        for (UINT p = 0; p < n; ++p)
            if (OSPTestToothBit(Mask(from, adult), p))
                Mask(*destination, adult) |= Bit(OSPMirrorToothIndex(p, adult, destination->species));
    }
}

void OSPMirrorTeethMasks(uint64_t adultTeeth, uint64_t deciduousTeeth, uint64_t* outAdult, uint64_t* outDeciduous,
                         UINT species)
{
    const tagOSPTeethSelection source = FromMasks(adultTeeth, deciduousTeeth, species);
    // Starting from a copy gives the destination the right species, which the mirroring reads from
    // there. The copied masks are cleared before they are filled.
    tagOSPTeethSelection destination = source;
    OSPTeethSelectionMirror(&source, &destination);
    if (outAdult)
        *outAdult = destination.adultTeeth;
    if (outDeciduous)
        *outDeciduous = destination.deciduousTeeth;
}

// Writes the shortest form that fits: a fixed phrase for no teeth or a whole mouth, otherwise full
// quadrants as Q1 to Q4 followed by the remaining teeth one by one, joined by commas. The old text
// is emptied first, so a null record leaves an empty string.
void OSPGetTeethDescription(CString& text, const tagOSPTeethSelection* record, const char* prefix,
                            const char* emptyText)
{
    text.Empty();
    if (record == nullptr)
        return;
    if (record->adultTeeth == 0 && record->deciduousTeeth == 0) {
        // An empty emptyText is treated like a null one: both give the translated default phrase.
        text = emptyText && *emptyText ? CString(emptyText) : OSPTranslate("<No Associations>");
        return;
    }
    if (OSPTeethSelectionIsWholeMouth(record)) {
        text = OSPTranslate("<Whole Mouth>");
        return;
    }
    // Working copies: the quadrant loop clears what it has named, and the tooth loop lists what is
    // left.
    uint64_t remaining[2] = {record->adultTeeth, record->deciduousTeeth};
    const auto append = [&text](const CString& item) {
        if (!text.IsEmpty())
            text += ", ";
        text += item;
    };
    for (int q = 1; q <= 4; ++q) {
        const uint64_t adultQ = OSPGetQuadrantMask(record->species, TRUE, q);
        const uint64_t deciduousQ = OSPGetQuadrantMask(record->species, FALSE, q);
        // One dentition filling the quadrant is enough to name it. The quadrant's bits are then
        // cleared in both masks, so the loop below does not list those teeth again.
        if ((remaining[0] & adultQ) == adultQ || (remaining[1] & deciduousQ) == deciduousQ) {
            CString item;
            item.Format("Q%d", q);
            append(item);
            for (uint64_t& mask : remaining)
                mask &= ~(adultQ | deciduousQ);
        }
    }
    for (int d = 0; d < 2; ++d) {
        const bool adult = d == 0;
        const UINT n = OSPGetToothCount(record->species, adult), upper = OSPGetUpperToothCount(record->species, adult);
        const char* const* labels = OSPTeethSelectionGetLabelTable(record, adult);
        for (UINT i = 0; i < n; ++i) {
            // With n = 32 and upper = 16, the reversed order maps i = 16 to position 31 and i = 31
            // to position 16. Upper positions pass through unchanged.
            const UINT p = listLowerTeethReversed && i >= upper ? n - 1 - (i - upper) : i;
            if (!OSPTestToothBit(remaining[d], p))
                continue;
            CString item;
            if (labels != nullptr) {
                if (prefix && *prefix)
                    item = prefix;
                item += labels[p];
            } else {
                // Without a label table the position number itself is shown, with a "d" before
                // deciduous ones, and the caller's prefix is left out.
                item.Format(adult ? "%u" : "d%u", p);
            }
            append(item);
        }
    }
}

void OSPGetTeethDescriptionFromMasks(CString& text, uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species,
                                     const char* prefix, UINT adultFormat, UINT deciduousFormat)
{
    tagOSPTeethSelection record = FromMasks(adultTeeth, deciduousTeeth, species);
    record.adultFormat = adultFormat;
    record.deciduousFormat = deciduousFormat;
    // The null emptyText selects the default phrase for a selection without teeth.
    OSPGetTeethDescription(text, &record, prefix, nullptr);
}
