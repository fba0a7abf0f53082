// The tooth outlines of the charts, read from the teeth definition file
// ("OSP_TeethDefinition.TDF" in the program's Bin folder): one section per
// dentition, each tooth a list of polygons centred on the origin with its
// larger extent 2, so a chart scales it into any rectangle.
//
// The file is a stream of white-space separated words: two required human
// sections (adult, deciduous), then optional general veterinary, canine,
// feline and equine sections. A section is the header
//   SPECIES DENTITION <word> <version 2> REAL|INTEGER <flip word>
// followed by one tooth per position:
//   <label> REFLECTLR|REFLECTTB|REFLECTLRTB <reference>
//   <label> COPY
//   <label> <any word> <objects> { <points> x y ... | @ x y ... @ <word> } ...
#pragma once

#include <memory>

#include "platform/afx.h"
#include "utility/vector_shapes.h"

struct _OSPToothDefinition {
    int32_t index = 0;      // label number minus 1, or label letter minus 'A'
    int32_t reference = 0;  // reflections: section position of the tooth mirrored
    uint32_t reflection = 0;  // 1 left-right, 2 top-bottom, 3 both
    COSPVectorObjectList outline;
    BOOL noOutline = FALSE;  // nothing to draw for this tooth
    uint32_t state = 0;      // chart use: bit 0 marked, bit 1 hot
    CRect toothRect;
    CRect labelRect;
};

struct _OSPTeethDefinitionSection {
    uint32_t species = 0;
    uint32_t dentition = 0;  // 0 adult, 1 deciduous
    uint32_t version = 0;
    BOOL realCoordinates = FALSE;
    BOOL flipX = FALSE;
    BOOL flipY = FALSE;
    uint32_t toothCount = 0;
    std::unique_ptr<_OSPToothDefinition[]> teeth;  // toothCount entries, null when empty
};

class COSPTeethDefinition {
public:
    // Section slots.
    enum {
        kHumanAdult,
        kHumanDeciduous,
        kVeterinary,
        kFeline,
        kCanine,
        kEquine,
        kSectionCount
    };

    COSPTeethDefinition() = default;
    ~COSPTeethDefinition();
    COSPTeethDefinition(const COSPTeethDefinition& other) { *this = other; }
    // Deep copies: each chart writes its layout and mouse state into its own.
    COSPTeethDefinition& operator=(const COSPTeethDefinition& other);

    // FALSE, with the message in OSPLastError, when a human section fails;
    // an optional section that fails is only left empty.
    BOOL Load(const char* path);

    static void ClearSection(_OSPTeethDefinitionSection& section);
    static void CopySection(_OSPTeethDefinitionSection& target, const _OSPTeethDefinitionSection& source);
    static void CopyTooth(_OSPToothDefinition& target, const _OSPToothDefinition& source);
    // Grows the section to n teeth (new ones without outline, index = position).
    static void EnsureToothCount(_OSPTeethDefinitionSection& section, UINT n);
    // The sections the species' charts lay out in get their full tooth count.
    void EnsureSpeciesSections(UINT species);

    // The slot of a species and dentition (a species above 4 counts as human).
    static int SectionIndex(UINT species, BOOL adult);
    _OSPTeethDefinitionSection* GetSection(int slot) { return slot >= 0 && slot < kSectionCount ? &sections[slot] : nullptr; }

    _OSPTeethDefinitionSection sections[kSectionCount];
};
