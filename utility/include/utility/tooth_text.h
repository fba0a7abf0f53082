// The tooth vocabulary: tooth counts, masks and label tables per species,
// dentition and numbering system, and the reading of tooth association texts
// ("Q1, 17", "3-4", "<Whole Mouth>") into a teeth selection.
#pragma once

#include <cstdint>

#include "platform/afx.h"
#include "utility/teeth_selection.h"

// Species codes of the teeth definition file; a code above 4 counts as human.
enum OSPToothSpecies : uint32_t {
    OSPSpeciesHuman = 0,
    OSPSpeciesVeterinary = 1,
    OSPSpeciesFeline = 2,
    OSPSpeciesCanine = 3,
    OSPSpeciesEquine = 4,
};

// 32, or 20 for deciduous human teeth.
UINT OSPGetToothCount(UINT species, BOOL adult);
// 8, or 5 for deciduous human teeth.
UINT OSPGetTeethPerQuadrant(UINT species, BOOL adult);
// 0xFFFFFFFF, or 0xFFFFF for deciduous human teeth.
uint64_t OSPGetToothMask(UINT species, BOOL adult);
// The bits of quadrant 1 to 4; 0 for another quadrant number.
uint64_t OSPGetQuadrantMask(UINT species, BOOL adult, int quadrant);

// The labels of the dentition's positions (OSPGetToothCount entries; a
// position without a tooth has an empty label): human adult by the adult
// numbering, human deciduous by the deciduous numbering, animals by species.
const char* const* OSPGetToothLabels(UINT species, int adultNumbering, int deciduousNumbering, BOOL adult);

// Adds the tooth the token names (a quadrant "Q1".."Q4" or a label of any
// table, without regard to case) to the selection, setting the numbering
// fields the table implies. TRUE for an empty token; FALSE when no table
// holds it.
BOOL OSPParseToothToken(const char* token, tagOSPTeethSelection& selection);

// Clears both masks, then reads the text: the translated "<No Associations>"
// or "<Whole Mouth>", or tokens separated by commas, each trimmed and with
// every occurrence of textToRemove (may be null) deleted. FALSE at the first
// token that is no tooth; the bits of earlier tokens stay.
BOOL OSPParseToothAssociationText(const char* text, tagOSPTeethSelection& selection, const char* textToRemove);
