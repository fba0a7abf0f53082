#include "dicom_adapters/extended_demographics.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dicom_adapters/demographic_code_table.h"
#include "dicom_adapters/demographic_flags.h"
#include "separated_pieces.h"
#include "utility/date_parser.h"
#include "utility/ole_date.h"
#include "utility/string_functions_build.h"
#include "utility/translator.h"

namespace {

const char kUnspecified[] = "Unspecified";
const char kListSeparator[] = ", ";

CString Number(double value)
{
    CString text;
    text.Format("%lf", value);
    return text;
}

CString Whole(uint32_t value)
{
    CString text;
    text.Format("%lu", static_cast<unsigned long>(value));
    return text;
}

CString Numbered(const char* format, unsigned long n)
{
    CString text;
    text.Format(format, n);
    return text;
}

CString MeasureText(float value) { return value == 0.0f ? CString(kUnspecified) : Number(value); }

// Copies at most capacity - 1 bytes, backing off to the start of a UTF-8
// character so that no character is cut in half, and dropping blanks the
// cut leaves at the end (a parse of the text form would trim them).
void CopyText(char* field, size_t capacity, const CString& value)
{
    const char* text = value.GetString();
    size_t length = static_cast<size_t>(value.GetLength());
    if (length > capacity - 1) {
        length = capacity - 1;
        for (int backOff = 0; backOff < 3 && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80;
             ++backOff)
            --length;
        while (length > 0 && std::isspace(static_cast<unsigned char>(text[length - 1])))
            --length;
    }
    std::memset(field, 0, capacity);
    std::memcpy(field, value.GetString(), length);
}

CString FieldText(const char* field, size_t capacity) { return CString(field, static_cast<int>(strnlen(field, capacity))); }

uint32_t LeadingWhole(const CString& value) { return static_cast<uint32_t>(std::strtoll(value, nullptr, 10)); }

float LeadingDecimal(const CString& value) { return static_cast<float>(std::strtod(value, nullptr)); }

bool ContainsNoCase(const CString& text, const char* word)
{
    CString upperText = text;
    CString upperWord = word;
    upperText.MakeUpper();
    upperWord.MakeUpper();
    return upperText.Find(upperWord) >= 0;
}

struct TableField {
    const char* key;
    const DemographicCodeTable& (*table)();
    int32_t tagExtendedDemographics::*field;
};

// The single-value table fields in the order the text lists them after the
// eye colours; the handedness and hair fields come before those.
const TableField kLeadingTableFields[] = {
    {"HandednessWriting", &DemographicCodeTable::Handedness, &tagExtendedDemographics::handednessWriting},
    {"HandednessThrowing", &DemographicCodeTable::Handedness, &tagExtendedDemographics::handednessThrowing},
    {"Hair Color", &DemographicCodeTable::HairColor, &tagExtendedDemographics::hairColor},
    {"Hair Texture", &DemographicCodeTable::HairTexture, &tagExtendedDemographics::hairTexture},
};
const TableField kTrailingTableFields[] = {
    {"Skin Tone", &DemographicCodeTable::SkinTone, &tagExtendedDemographics::skinTone},
    {"Blood Type", &DemographicCodeTable::BloodType, &tagExtendedDemographics::bloodType},
    {"Health Scale", &DemographicCodeTable::HealthScale, &tagExtendedDemographics::healthScale},
    {"Emotional State", &DemographicCodeTable::EmotionalState, &tagExtendedDemographics::emotionalState},
    {"Pain Scale", &DemographicCodeTable::PainScale, &tagExtendedDemographics::painScale},
    {"Education", &DemographicCodeTable::Education, &tagExtendedDemographics::education},
    {"Birth Country", &DemographicCodeTable::BirthCountry, &tagExtendedDemographics::birthCountry},
    {"Birth State", &DemographicCodeTable::BirthState, &tagExtendedDemographics::birthState},
    {"Employment Status", &DemographicCodeTable::EmploymentStatus, &tagExtendedDemographics::employmentStatus},
    {"Occupation", &DemographicCodeTable::Occupation, &tagExtendedDemographics::occupation},
    {"Marital Status", &DemographicCodeTable::MaritalStatus, &tagExtendedDemographics::maritalStatus},
};
const TableField kHabitTableFields[] = {
    {"Alcohol", &DemographicCodeTable::Alcohol, &tagExtendedDemographics::alcohol},
    {"Smokes", &DemographicCodeTable::Smokes, &tagExtendedDemographics::smokes},
};

struct WholeField {
    const char* key;
    uint32_t tagExtendedDemographics::*field;
};
const WholeField kWholeFields[] = {
    {"Alcohol Quit Yrs", &tagExtendedDemographics::alcoholQuitYears},
    {"Drinking Yrs", &tagExtendedDemographics::drinkingYears},
    {"Alcohol Started", &tagExtendedDemographics::alcoholStarted},
    {"Smoke Quit Yrs", &tagExtendedDemographics::smokeQuitYears},
    {"Smoke Yrs", &tagExtendedDemographics::smokeYears},
    {"Smoke Started Age", &tagExtendedDemographics::smokeStartedAge},
};

struct DecimalField {
    const char* key;
    float tagExtendedDemographics::*field;
};
const DecimalField kDecimalFields[] = {
    {"Weight lbs", &tagExtendedDemographics::weightPounds},
    {"Height inches", &tagExtendedDemographics::heightInches},
    {"Drinks Weekly", &tagExtendedDemographics::drinksPerWeek},
    {"Packs A Day", &tagExtendedDemographics::packsPerDay},
};

CString DateText(DATE date)
{
    if (date == 0.0)
        return kUnspecified;
    OSPDateFields fields;
    if (!OSPOleDateToFields(date, fields))
        return "Invalid DateTime";
    CString text;
    text.Format("%04d/%02d/%02d", fields.year, fields.month, fields.day);
    return text;
}

// The place number of a numbered key: the whole number right after its
// first space; 0 without a space.
long PlaceNumber(const CString& key)
{
    const int space = key.Find(' ');
    if (space < 0)
        return 0;
    return std::strtol(key.GetString() + space + 1, nullptr, 10);
}

}  // namespace

void InitExtendedDemographics(tagExtendedDemographics& record)
{
    std::memset(&record, 0, sizeof(record));
    record.size = sizeof(record);
}

void AppendDemographicsItem(CString& text, const char* key, const char* value, BOOL includeUnspecified)
{
    const char* shown = value ? value : "";
    if (!includeUnspecified && (*shown == '\0' || CString(shown).CompareNoCase(kUnspecified) == 0))
        return;
    OSPAppendFormatWithSeparator(text, "; ", "%s: %s", key ? key : "", shown);
}

CString FormatExtendedDemographics(const tagExtendedDemographics& r, BOOL includeIdentity, BOOL includeUnspecified)
{
    CString text;
    auto add = [&](const char* key, const CString& value) { AppendDemographicsItem(text, key, value, includeUnspecified); };
    auto addTable = [&](const TableField& f) { add(f.key, f.table().ToText(r.*(f.field))); };

    if (includeIdentity) {
        add("ID", FieldText(r.patientId, sizeof(r.patientId)));
        add("Name", FieldText(r.patientName, sizeof(r.patientName)));
        add("Sex", FieldText(r.sex, sizeof(r.sex)));
        add("DOB", DateText(r.birthDate));
    }
    add("Weight lbs", MeasureText(r.weightPounds));
    add("Height inches", MeasureText(r.heightInches));
    for (unsigned long n = 1; n <= 4; ++n) {
        if (r.ethnicity[n - 1] != 0)
            add(Numbered("Ethnicity %lu", n), DemographicCodeTable::Ethnicity().ToText(r.ethnicity[n - 1]));
    }
    for (const TableField& f : kLeadingTableFields)
        addTable(f);
    add("Eye Color Left", DemographicCodeTable::EyeColor().MaskToText(r.eyeColorLeft, kListSeparator, TRUE));
    add("Eye Color Right", DemographicCodeTable::EyeColor().MaskToText(r.eyeColorRight, kListSeparator, TRUE));
    for (const TableField& f : kTrailingTableFields)
        addTable(f);
    add("Facial Surgeries", DemographicCodeTable::FacialSurgeries().MaskToText(r.facialSurgeries, kListSeparator, TRUE));
    for (unsigned long n = 1; n <= 10; ++n) {
        if (r.ailment[n - 1] != 0)
            add(Numbered("Ailment %lu", n), DemographicCodeTable::Ailment().ToText(r.ailment[n - 1]));
    }
    for (unsigned long n = 1; n <= 10; ++n) {
        if (r.allergy[n - 1] != 0)
            add(Numbered("Allergy %lu", n), DemographicCodeTable::Allergy().ToText(r.allergy[n - 1]));
    }
    for (unsigned long n = 1; n <= 3; ++n) {
        const tagExtendedDemographicsExercise& e = r.exercise[n - 1];
        if (e.kind == 0)
            continue;
        add(Numbered("Exercise %lu", n), DemographicCodeTable::Exercise().ToText(e.kind));
        add(Numbered("Exercise %lu Level", n), Whole(e.level));
        add(Numbered("Exercise %lu Times Weekly", n), Whole(e.timesPerWeek));
    }
    addTable(kHabitTableFields[0]);
    if (IsDrinker(r.alcohol)) {
        add("Alcohol Status", AlcoholStatusToText(r.alcoholStatus, kListSeparator));
        add("Alcohol Quit Yrs", Whole(r.alcoholQuitYears));
        add("Drinking Yrs", Whole(r.drinkingYears));
        add("Alcohol Started", Whole(r.alcoholStarted));
        add("Drinks Weekly", Number(r.drinksPerWeek));
        add("Alcohol Types", AlcoholTypesToText(r.alcoholTypes, kListSeparator));
    }
    addTable(kHabitTableFields[1]);
    if (IsSmoker(r.smokes)) {
        add("Smoke Status", SmokeStatusToText(r.smokeStatus, kListSeparator));
        add("Smoke Quit Yrs", Whole(r.smokeQuitYears));
        add("Smoke Yrs", Whole(r.smokeYears));
        add("Smoke Started Age", Whole(r.smokeStartedAge));
        add("Packs A Day", Number(r.packsPerDay));
    }
    return text;
}

BOOL ParseExtendedDemographicsItem(const char* item, tagExtendedDemographics& r)
{
    const CString whole(item ? item : "");
    const int colon = whole.Find(':');
    if (colon < 0)
        return FALSE;
    const CString key = qm::dicom::Trimmed(whole.Left(colon));
    const CString value = qm::dicom::Trimmed(whole.Mid(colon + 1));
    if (value.IsEmpty() || value.CompareNoCase(kUnspecified) == 0)
        return TRUE;

    if (key.CompareNoCase("ID") == 0) {
        CopyText(r.patientId, sizeof(r.patientId), value);
        return TRUE;
    }
    if (key.CompareNoCase("Name") == 0) {
        CopyText(r.patientName, sizeof(r.patientName), value);
        return TRUE;
    }
    if (key.CompareNoCase("Sex") == 0) {
        CopyText(r.sex, sizeof(r.sex), value);
        return TRUE;
    }
    if (key.CompareNoCase("DOB") == 0) {
        const DATE date = OSPParseNumericDate(value);
        if (date == 0.0)
            return FALSE;
        r.birthDate = date;
        return TRUE;
    }
    for (const DecimalField& f : kDecimalFields) {
        if (key.CompareNoCase(f.key) == 0) {
            r.*(f.field) = LeadingDecimal(value);
            return TRUE;
        }
    }
    if (key.CompareNoCase("Handedness") == 0) {
        const int index = DemographicCodeTable::Handedness().FromText(value);
        if (index < 0)
            return FALSE;
        r.handednessWriting = index;
        r.handednessThrowing = index;
        return TRUE;
    }
    auto lookUp = [&](const TableField& f, BOOL& result) {
        if (key.CompareNoCase(f.key) != 0)
            return false;
        const int index = f.table().FromText(value);
        result = index >= 0;
        if (result)
            r.*(f.field) = index;
        return true;
    };
    BOOL result = FALSE;
    for (const TableField& f : kLeadingTableFields) {
        if (lookUp(f, result))
            return result;
    }
    for (const TableField& f : kTrailingTableFields) {
        if (lookUp(f, result))
            return result;
    }
    for (const TableField& f : kHabitTableFields) {
        if (lookUp(f, result))
            return result;
    }
    const DemographicCodeTable& eyes = DemographicCodeTable::EyeColor();
    if (key.CompareNoCase("Eye Color") == 0) {
        r.eyeColorLeft = r.eyeColorRight = eyes.MaskFromText(value, kListSeparator);
        return TRUE;
    }
    if (key.CompareNoCase("Eye Color Left") == 0) {
        r.eyeColorLeft = eyes.MaskFromText(value, kListSeparator);
        return TRUE;
    }
    if (key.CompareNoCase("Eye Color Right") == 0) {
        r.eyeColorRight = eyes.MaskFromText(value, kListSeparator);
        return TRUE;
    }
    if (key.CompareNoCase("Facial Surgeries") == 0) {
        r.facialSurgeries = DemographicCodeTable::FacialSurgeries().MaskFromText(value, kListSeparator);
        return TRUE;
    }
    if (key.CompareNoCase("Alcohol Status") == 0) {
        r.alcoholStatus = AlcoholStatusFromText(value, kListSeparator);
        return TRUE;
    }
    if (key.CompareNoCase("Alcohol Types") == 0) {
        r.alcoholTypes = AlcoholTypesFromText(value, kListSeparator);
        return TRUE;
    }
    if (key.CompareNoCase("Smoke Status") == 0) {
        r.smokeStatus = SmokeStatusFromText(value, kListSeparator);
        return TRUE;
    }
    for (const WholeField& f : kWholeFields) {
        if (key.CompareNoCase(f.key) == 0) {
            r.*(f.field) = LeadingWhole(value);
            return TRUE;
        }
    }

    const long n = PlaceNumber(key);
    const bool hasSpace = key.Find(' ') >= 0;
    if (ContainsNoCase(key, "Ailment")) {
        if (!hasSpace || n < 1 || n > 10)
            return FALSE;
        r.ailment[n - 1] = DemographicCodeTable::Ailment().FromText(value);
        return TRUE;
    }
    if (ContainsNoCase(key, "Allergy")) {
        if (!hasSpace || n < 1 || n > 10)
            return FALSE;
        r.allergy[n - 1] = DemographicCodeTable::Allergy().FromText(value);
        return TRUE;
    }
    if (ContainsNoCase(key, "Exercise")) {
        if (!hasSpace || n < 1 || n > 3)
            return FALSE;
        tagExtendedDemographicsExercise& e = r.exercise[n - 1];
        if (ContainsNoCase(key, "Level")) {
            e.level = LeadingWhole(value);
            return TRUE;
        }
        if (ContainsNoCase(key, "Times Weekly")) {
            e.timesPerWeek = LeadingWhole(value);
            return TRUE;
        }
        const int kind = DemographicCodeTable::Exercise().FromText(value);
        if (kind < 0)
            return FALSE;
        e.kind = kind;
        return TRUE;
    }
    if (ContainsNoCase(key, "Ethnicity")) {
        if (!hasSpace || n < 1 || n > 4)
            return FALSE;
        r.ethnicity[n - 1] = DemographicCodeTable::Ethnicity().FromText(value);
        return TRUE;
    }
    return FALSE;
}

BOOL ParseExtendedDemographics(const char* text, tagExtendedDemographics& record)
{
    InitExtendedDemographics(record);
    BOOL all = TRUE;
    for (const CString& piece : qm::dicom::SplitAtSeparator(text, ";")) {
        if (piece.IsEmpty() && (text == nullptr || *text == '\0'))
            continue;
        if (!ParseExtendedDemographicsItem(piece, record))
            all = FALSE;
    }
    return all;
}
