// The fixed vocabularies of the extended demographics: one table per field.
// A record stores positions; 0 is "Unspecified", 1 "Other" and -1 no entry.
// Texts pass through the translator both ways.
#pragma once

#include <cstdint>

#include "platform/afx.h"

class DemographicCodeTable {
public:
    constexpr DemographicCodeTable(const char* const* entries, int count) : m_entries(entries), m_count(count) {}

    int Count() const { return m_count; }
    // The translated entry, or the translated "Unknown" out of range.
    CString ToText(int index) const;
    // The first entry equal to the text, English or translated, ignoring
    // case; -1 when none. The text is not trimmed.
    int FromText(const char* text) const;
    // The English entry, null out of range.
    const char* EnglishText(int index) const;
    // The entries of the set bits below the count, joined by the separator.
    CString MaskToText(uint64_t mask, const char* separator, BOOL unspecifiedWhenEmpty) const;
    // Pieces are trimmed; those not in the table are ignored.
    uint64_t MaskFromText(const char* text, const char* separator) const;

    static const DemographicCodeTable& Alcohol();
    static const DemographicCodeTable& Smokes();
    static const DemographicCodeTable& BloodType();
    static const DemographicCodeTable& Education();
    static const DemographicCodeTable& EmotionalState();
    static const DemographicCodeTable& HealthScale();
    static const DemographicCodeTable& PainScale();
    static const DemographicCodeTable& EmploymentStatus();
    static const DemographicCodeTable& EyeColor();
    static const DemographicCodeTable& FacialSurgeries();
    static const DemographicCodeTable& HairColor();
    static const DemographicCodeTable& HairTexture();
    static const DemographicCodeTable& Handedness();
    static const DemographicCodeTable& MaritalStatus();
    static const DemographicCodeTable& SkinTone();
    static const DemographicCodeTable& Ailment();
    static const DemographicCodeTable& Allergy();
    static const DemographicCodeTable& Ethnicity();
    static const DemographicCodeTable& Exercise();
    static const DemographicCodeTable& BirthCountry();
    static const DemographicCodeTable& BirthState();
    static const DemographicCodeTable& Occupation();

private:
    const char* const* m_entries;
    int m_count;
};
