/*
 * Grades patient IDs and adds, splits off or cleans around a configured ID prefix. The functions
 * ending in With do the work from a prefix and format passed in, and the ones without it pass the
 * values held in theConfiguration. Matching is the base of the prefix work: Apply and Split both
 * ask MatchPatientIDPrefixFormatWith, and Normalize builds on Split. An empty format matches
 * nothing, so IDs then go through Apply and Split unchanged.
 */
#include "shell/patient_id_rules.h"

#include <cctype>

#include "configuration/program_configuration.h"
#include "utility/text_parsing.h"
#include "utility/translator.h"

namespace {

// The cast matters: the ctype functions are undefined for negative values, which a plain char
// above 127 can have.
bool IsPunctuation(char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlphanumeric(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

void AddFinding(CString& findings, const char* text) {
    if (!findings.IsEmpty())
        findings += "\n";
    findings += OSPTranslate(text);
}

int Invalid(CString* message, const char* text) {
    if (message)
        *message = OSPTranslate(text);
    return -1;
}

}  // namespace

// Returns 1 for an ID with nothing to report, 0 for a usable one with findings and -1 for an
// invalid one. An empty or null ID counts as 1. The message is written only for 0 and -1. For
// example, "1234" gives 0 with three findings (only digits, too short, no closing punctuation),
// while "1234-" gives 1.
int CheckPatientIDQuality(const char* text, CString* message) {
    const CString value(text ? text : "");
    if (value.IsEmpty())
        return 1;
    bool allSpaces = true;
    bool allSpacesOrPunctuation = true;
    bool hasSpace = false;
    bool allDigits = true;
    for (int i = 0; i < value.GetLength(); ++i) {
        const char c = value[i];
        if (c != ' ')
            allSpaces = false;
        else
            hasSpace = true;
        if (c != ' ' && !IsPunctuation(c))
            allSpacesOrPunctuation = false;
        if (!IsDigit(c))
            allDigits = false;
    }
    // The order picks the message: an ID of spaces alone also starts with a space and would pass
    // the punctuation test, so the narrowest case is asked first.
    if (allSpaces)
        return Invalid(message, "All spaces");
    if (value[0] == ' ')
        return Invalid(message, "Starts with a space");
    if (allSpacesOrPunctuation)
        return Invalid(message, "All spaces and punctuation");

    CString findings;
    if (hasSpace)
        AddFinding(findings, "Contains a space");
    if (allDigits)
        AddFinding(findings, "Contains only digits");
    if (value.GetLength() <= 4)
        AddFinding(findings, "Is too short");
    if (!IsPunctuation(value[value.GetLength() - 1]))
        AddFinding(findings, "Does not end with punctuation");
    if (findings.IsEmpty())
        return 1;
    if (message)
        *message = findings;
    return 0;
}

int CheckPatientIDPrefixFormatQuality(const char* format, CString* message) {
    return CheckPatientIDQuality(OSPMaskExample(format ? format : ""), message);
}

BOOL MatchPatientIDPrefixFormatWith(const char* format, const char* id, CString* matched) {
    if (!format || !*format || !id || !*id)
        return FALSE;
    CString found;
    if (!OSPMatchMask(id, format, &found))
        return FALSE;
    if (matched)
        *matched = found;
    return TRUE;
}

CString ApplyPatientIDPrefixWith(const char* prefix, const char* format, const char* id) {
    const CString value(id ? id : "");
    if (value.IsEmpty() || !format || !*format || MatchPatientIDPrefixFormatWith(format, value, nullptr))
        return value;
    return CString(prefix ? prefix : "") + value;
}

CString SplitPatientIDPrefixWith(const char* prefix, const char* format, const char* id, CString* matched) {
    const CString value(id ? id : "");
    CString found;
    // The prefix only has to be set for a split to happen; what is cut off is decided by the
    // format. On this return the caller's matched text is left untouched.
    if (value.IsEmpty() || !prefix || !*prefix || !MatchPatientIDPrefixFormatWith(format, value, &found))
        return value;
    if (matched)
        *matched = found;
    // Cuts as many characters from the front as the mask matched, so it relies on the match being
    // a leading one.
    return value.Mid(found.GetLength());
}

void NormalizeQueryPatientIDWith(const char* prefix, const char* format, CString& id) {
    CPatientIDParts parts;
    // Without a matching prefix parts.prefix stays empty and the whole ID goes through the filter
    // below.
    parts.rest = SplitPatientIDPrefixWith(prefix, format, id, &parts.prefix);
    CString cleaned;
    for (int i = 0; i < parts.rest.GetLength(); ++i) {
        const char c = parts.rest[i];
        // The wildcards survive because this is a query value: with no prefix, "12-34*" becomes
        // "1234*". The split-off prefix is put back unfiltered.
        if (IsAlphanumeric(c) || c == '*' || c == '?')
            cleaned += c;
    }
    id = parts.prefix + cleaned;
}

BOOL IsPatientIDPrefixRuleDefined() { return !theConfiguration.m_patientIdPrefixFormat.IsEmpty(); }

BOOL MatchPatientIDPrefixFormat(const char* id, CString* matched) {
    return MatchPatientIDPrefixFormatWith(theConfiguration.m_patientIdPrefixFormat, id, matched);
}

CString ApplyPatientIDPrefix(const char* id) {
    return ApplyPatientIDPrefixWith(theConfiguration.m_patientIdPrefix, theConfiguration.m_patientIdPrefixFormat, id);
}

CString SplitPatientIDPrefix(const char* id, CString* prefix) {
    return SplitPatientIDPrefixWith(theConfiguration.m_patientIdPrefix, theConfiguration.m_patientIdPrefixFormat, id,
                                    prefix);
}

void NormalizeQueryPatientID(CString& id) {
    NormalizeQueryPatientIDWith(theConfiguration.m_patientIdPrefix, theConfiguration.m_patientIdPrefixFormat, id);
}
