// A tooth progression: the ordered capture steps of an acquisition (capture
// given teeth, ask for the teeth, capture continuously ...), read from a
// progression file. Little-endian, no padding:
//   u32 0x29859BBD, u32 version (0, 1 or 2), string name, string description,
//   u32 step count, count x 104-byte step,
//   version 2 only: u32 pair count, per pair u64 key and string text.
// A string is a 32-bit byte count (0 to 65,535) and the bytes, no terminator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/afx.h"
#include "utility/teeth_selection.h"
#include "utility/text_associations.h"

// One step, stored byte for byte; the reserved bytes are carried unchanged.
struct _OSPToothProgressionEntry {
    uint32_t reserved0;
    // Bit 0: drawn highlighted (the step picked in the progression dialog);
    // bit 1: ask for a new sensor before the step (the chart stars it).
    uint32_t flags;
    // 0 capture the teeth below, 1 prompt for the teeth, 2 continuous capture
    // without prompts, 3 continuous prompting before each capture, 4 prompt
    // for several shots, 5 continuous prompting after each capture.
    uint32_t action;
    uint32_t reserved12;
    tagOSPTeethSelection teethSelection;
    uint32_t sensorOrientation;  // 0 none, 1 up, 2 down, 3 left, 4 right
    BYTE reserved60[44];
};
static_assert(sizeof(_OSPToothProgressionEntry) == 104);
static_assert(offsetof(_OSPToothProgressionEntry, flags) == 4);
static_assert(offsetof(_OSPToothProgressionEntry, action) == 8);
static_assert(offsetof(_OSPToothProgressionEntry, teethSelection) == 16);
static_assert(offsetof(_OSPToothProgressionEntry, sensorOrientation) == 56);

class COSPBufferedFile;

class COSPToothProgression {
public:
    static constexpr uint32_t kMagic = 0x29859BBD;
    static constexpr uint32_t kLatestVersion = 2;

    COSPToothProgression() = default;
    ~COSPToothProgression();
    // Copies are deep: file name, names, every step's 104 bytes and every
    // association.
    COSPToothProgression(const COSPToothProgression& other);
    COSPToothProgression& operator=(const COSPToothProgression& other);

    void Reset();
    // FALSE, with the message in OSPLastError and the progression empty,
    // when the file cannot be opened or read in full.
    BOOL Read(const char* path);
    // Writes version 2 and takes the path as the file name. The whole file
    // goes to a temporary file beside it that replaces the old one only when
    // complete, so a failed write leaves the previous progression in place;
    // FALSE with "Unable to write to the tooth progression file: '<path>'"
    // then (also for a name, description or text no reader would accept).
    BOOL Write(const char* path);
    // Write to the file name; FALSE, writing nothing, without one.
    BOOL Save();

    UINT CountShotsOfType(uint32_t action) const;
    // Exchange the step with its neighbour; the new index, or the index
    // unchanged when there is no neighbour on that side.
    int MoveShotUp(int index);
    int MoveShotDown(int index);
    void ClearShotFlags(uint32_t mask);
    // Ignored for an index outside the steps.
    void SetShotFlags(int index, uint32_t mask, BOOL on);
    // "Capture for teeth: Q1, 10", "Prompt user for teeth" ..., with
    // "; Always Prompt" for a step that asks for a new sensor; empty for null.
    static CString DescribeShot(const _OSPToothProgressionEntry* shot);

    BOOL HasAdultTeeth() const;
    BOOL HasDeciduousTeeth() const;
    // Some step asks the operator for teeth (actions 1 and 4).
    BOOL HasPromptedShots() const;
    BOOL HasTeethPrompts() const { return HasPromptedShots(); }
    // Some step captures continuously (actions 2, 3 and 5).
    BOOL HasContinuousShots() const;
    BOOL IsContinuousCapture() const { return HasContinuousShots(); }
    BOOL HasMultipleShotStep() const;
    void SetSpecies(UINT species);

    CString fileName;
    std::vector<_OSPToothProgressionEntry> entries;
    CString name;
    CString description;
    // Working values of the acquisition; never stored.
    uint32_t workingValue1 = 0;
    uint32_t workingValue2 = 0;
    COSPTextAssociationManager textAssociations;

private:
    BOOL WriteTo(COSPBufferedFile& file) const;
    template <typename Test>
    BOOL AnyEntry(Test test) const;
};

// The name and description of a progression file; FALSE, leaving both
// unchanged, when it cannot be read.
BOOL ReadProgressionNames(const char* path, CString& name, CString& description);
