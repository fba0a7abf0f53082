// tagExtendedDemographics: what is known of a patient beyond the DICOM
// patient module. Stored whole in the patient extra-information database
// and, as a line of "key: value" items joined by "; ", inside the patient
// comments of images. Most fields are positions in the demographic code
// tables; texts are UTF-8, NUL-terminated and cut at a character boundary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/afx.h"

#pragma pack(push, 1)
struct tagExtendedDemographicsExercise {
    int32_t kind;  // Exercise table, 0 for an empty place
    uint32_t level;
    uint32_t timesPerWeek;
};

struct tagExtendedDemographics {
    uint32_t size;  // always 496
    char patientId[64];
    char patientName[128];
    double birthDate;  // OLE date, 0 when none
    char sex[8];
    float weightPounds;
    float heightInches;
    int32_t ethnicity[4];
    int32_t handednessWriting;
    int32_t handednessThrowing;
    int32_t hairColor;
    int32_t hairTexture;
    uint64_t eyeColorLeft;   // bit i: Eye Color entry i
    uint64_t eyeColorRight;
    int32_t skinTone;
    int32_t bloodType;
    int32_t healthScale;
    int32_t emotionalState;
    int32_t painScale;
    int32_t education;
    tagExtendedDemographicsExercise exercise[3];
    int32_t ailment[10];
    int32_t allergy[10];
    int32_t birthCountry;
    int32_t birthState;
    int32_t employmentStatus;
    int32_t occupation;
    int32_t maritalStatus;
    uint64_t facialSurgeries;  // bit i: Facial Surgeries entry i
    int32_t alcohol;
    uint32_t alcoholStatus;
    uint32_t alcoholQuitYears;
    uint32_t drinkingYears;
    uint32_t alcoholStarted;
    uint64_t alcoholTypes;
    float drinksPerWeek;
    uint32_t reserved;
    int32_t smokes;
    uint32_t smokeStatus;
    uint32_t smokeQuitYears;
    uint32_t smokeYears;
    uint32_t smokeStartedAge;
    float packsPerDay;
};
#pragma pack(pop)

static_assert(sizeof(tagExtendedDemographics) == 496);
static_assert(offsetof(tagExtendedDemographics, birthDate) == 196);
static_assert(offsetof(tagExtendedDemographics, ethnicity) == 220);
static_assert(offsetof(tagExtendedDemographics, eyeColorLeft) == 252);
static_assert(offsetof(tagExtendedDemographics, exercise) == 292);
static_assert(offsetof(tagExtendedDemographics, ailment) == 328);
static_assert(offsetof(tagExtendedDemographics, allergy) == 368);
static_assert(offsetof(tagExtendedDemographics, facialSurgeries) == 428);
static_assert(offsetof(tagExtendedDemographics, alcoholTypes) == 456);
static_assert(offsetof(tagExtendedDemographics, smokes) == 472);
static_assert(offsetof(tagExtendedDemographics, packsPerDay) == 492);

// All zero but the size.
void InitExtendedDemographics(tagExtendedDemographics& record);

// The text form; identity adds ID, name, sex and birth date; unspecified
// keeps items whose value is empty or "Unspecified".
CString FormatExtendedDemographics(const tagExtendedDemographics& record, BOOL includeIdentity,
                                   BOOL includeUnspecified);

// Fills the record from a whole text; TRUE when every item was understood.
// Items that fail leave what the others set.
BOOL ParseExtendedDemographics(const char* text, tagExtendedDemographics& record);
BOOL ParseExtendedDemographicsItem(const char* item, tagExtendedDemographics& record);

// The formatter's one step: "key: value", after "; " unless text is empty.
void AppendDemographicsItem(CString& text, const char* key, const char* value, BOOL includeUnspecified);
