// Free functions over the teeth selection record: tests, counts, quadrant
// operations, mirroring, comparison, a similarity score and the description
// text shown wherever teeth are named. A null record makes a function do
// nothing and answer false, 0 or the empty text. The dentition argument is
// true for the adult mask (every animal uses it), false for the deciduous one.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/teeth_selection.h"

// Set from the option "List bottom teeth in the reverse order": descriptions
// then list each arch from the patient's right to left. Off until set.
extern BOOL listLowerTeethReversed;

tagOSPTeethSelection* OSPTeethSelectionSet(tagOSPTeethSelection* record, UINT species, UINT adultFormat,
                                           uint64_t adultTeeth, UINT deciduousFormat, uint64_t deciduousTeeth);
tagOSPTeethSelection* OSPTeethSelectionSetFromMasks(tagOSPTeethSelection* record, uint64_t adultTeeth,
                                                    uint64_t deciduousTeeth, UINT species, UINT format);
tagOSPTeethSelection* OSPTeethSelectionInit(tagOSPTeethSelection* record);
tagOSPTeethSelection OSPTeethSelectionEmpty();
void OSPTeethSelectionClear(tagOSPTeethSelection* record);
// True for a null record too.
bool OSPTeethSelectionIsEmpty(const tagOSPTeethSelection* record);
bool OSPTeethSelectionHasTeeth(const tagOSPTeethSelection* record);
// Only the masks are compared.
bool OSPTeethSelectionMasksEqual(const tagOSPTeethSelection* a, const tagOSPTeethSelection* b);

bool OSPTestToothBit(uint64_t mask, UINT bit);
UINT OSPCountToothBits(uint64_t mask);

UINT OSPGetUpperToothCount(UINT species, bool adult);
UINT OSPTeethSelectionGetToothCount(const tagOSPTeethSelection* record, bool adult);
UINT OSPTeethSelectionGetUpperToothCount(const tagOSPTeethSelection* record, bool adult);
uint64_t OSPTeethSelectionGetFullMask(const tagOSPTeethSelection* record, bool adult);
uint64_t OSPTeethSelectionGetQuadrantMask(const tagOSPTeethSelection* record, bool adult, int quadrant);
const char* const* OSPTeethSelectionGetLabelTable(const tagOSPTeethSelection* record, bool adult);
// The empty text for a position at or beyond the tooth count.
CString OSPGetToothLabel(UINT species, UINT adultFormat, UINT deciduousFormat, bool adult, UINT position);

bool OSPTeethSelectionIsToothSelected(const tagOSPTeethSelection* record, bool adult, UINT position);
// Positions at or beyond the tooth count change nothing.
void OSPTeethSelectionAddTooth(tagOSPTeethSelection* record, bool adult, UINT position);
void OSPTeethSelectionRemoveTooth(tagOSPTeethSelection* record, bool adult, UINT position);
void OSPTeethSelectionToggleTooth(tagOSPTeethSelection* record, bool adult, UINT position);
void OSPTeethSelectionSetTooth(tagOSPTeethSelection* record, bool adult, UINT position, bool on);
void OSPTeethSelectionSelectAll(tagOSPTeethSelection* record, bool adult);
// Quadrants 1 to 4; any other number answers false or changes nothing.
bool OSPTeethSelectionHasQuadrant(const tagOSPTeethSelection* record, bool adult, int quadrant);
void OSPTeethSelectionSelectQuadrant(tagOSPTeethSelection* record, bool adult, int quadrant);
// Only the record's species is read.
bool OSPTeethSelectionIsToothInQuadrant(const tagOSPTeethSelection* record, bool adult, UINT position, int quadrant);

bool OSPTeethSelectionHasUpperTeeth(const tagOSPTeethSelection* record);
bool OSPTeethSelectionHasUpperTeeth(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species);
bool OSPTeethSelectionHasLowerTeeth(const tagOSPTeethSelection* record);
bool OSPTeethSelectionHasLowerTeeth(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species);
bool OSPTeethSelectionHasBothArches(const tagOSPTeethSelection* record);
bool OSPTeethSelectionHasBothArches(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species);
bool OSPTeethSelectionIsWholeMouth(const tagOSPTeethSelection* record);
bool OSPTeethSelectionIsWholeMouth(uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species);
// The masks are read as a human selection.
bool OSPTeethMasksHaveLeftSide(uint64_t adultTeeth, uint64_t deciduousTeeth);
// Both arches present; the region (1 right molar, 2 right premolar, 5
// anterior, 3 left premolar, 4 left molar) is that of the lowest upper tooth.
bool OSPIsBitewingSelection(uint64_t adultTeeth, uint64_t deciduousTeeth, int* region = nullptr);

// Positions set in both, per dentition over the tooth count of a's species.
UINT OSPTeethSelectionCountCommon(const tagOSPTeethSelection* a, const tagOSPTeethSelection* b,
                                  UINT* adultCommon = nullptr, UINT* deciduousCommon = nullptr);
UINT OSPTeethSelectionCountCommon(uint64_t aAdult, uint64_t aDeciduous, uint64_t bAdult, uint64_t bDeciduous,
                                  UINT* adultCommon = nullptr, UINT* deciduousCommon = nullptr);
// How well an image's teeth (a) match a layout tile's teeth (b), 0 to 1.
double OSPTeethSelectionSimilarity(const tagOSPTeethSelection* a, const tagOSPTeethSelection* b,
                                   UINT* adultCommon = nullptr, UINT* deciduousCommon = nullptr);
// -1 when a reaches further back on either end of the arch, 1 when b does.
int OSPTeethSelectionCompare(const tagOSPTeethSelection* a, const tagOSPTeethSelection* b, bool adult);

UINT OSPMirrorToothIndex(UINT position, bool adult, UINT species);
void OSPTeethSelectionMirror(const tagOSPTeethSelection* source, tagOSPTeethSelection* destination);
void OSPMirrorTeethMasks(uint64_t adultTeeth, uint64_t deciduousTeeth, uint64_t* outAdult, uint64_t* outDeciduous,
                         UINT species);

// "Q1, 10", "<Whole Mouth>", the empty text (or "<No Associations>") for no teeth.
void OSPGetTeethDescription(CString& text, const tagOSPTeethSelection* record, const char* prefix,
                            const char* emptyText);
void OSPGetTeethDescriptionFromMasks(CString& text, uint64_t adultTeeth, uint64_t deciduousTeeth, UINT species,
                                     const char* prefix, UINT adultFormat, UINT deciduousFormat);
