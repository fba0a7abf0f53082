// Patient ID rules: the configured prefix put in front of IDs that do not
// already begin with the configured prefix format, the quality check the
// preferences apply to a prefix and its format, and the normal form of an
// ID used as a query key.
//
// The rule is read from the configuration store (prefix text and format,
// an empty format meaning no rule) at every call; the *With forms take the
// rule as arguments and are what the configuration forms call.
#pragma once

#include "platform/afx.h"

// A patient ID split into the prefix that matched the format and the rest.
struct CPatientIDParts {
    CString prefix;
    CString rest;
};

// 1 acceptable, 0 acceptable with recommendations, -1 invalid; the findings
// (translated, one per line) go to message when given.
int CheckPatientIDQuality(const char* text, CString* message = nullptr);
// The same check on the sample the format describes ("%A%A-" -> "AA-").
int CheckPatientIDPrefixFormatQuality(const char* format, CString* message = nullptr);

BOOL IsPatientIDPrefixRuleDefined();
// TRUE when format and ID are not empty and the ID begins with a match of the
// format; the matched characters go to matched when given.
BOOL MatchPatientIDPrefixFormat(const char* id, CString* matched = nullptr);
// The ID with the prefix text in front, unless the ID is empty, there is no
// rule, or the ID already begins with a match of the format.
CString ApplyPatientIDPrefix(const char* id);
// The ID without its matched prefix (handed to prefix when given); the ID
// unchanged when the prefix text is empty or the format does not match.
CString SplitPatientIDPrefix(const char* id, CString* prefix = nullptr);
// Keeps a matched prefix and, of the rest, only letters, digits and the
// query wildcards "*" and "?".
void NormalizeQueryPatientID(CString& id);

BOOL MatchPatientIDPrefixFormatWith(const char* format, const char* id, CString* matched);
CString ApplyPatientIDPrefixWith(const char* prefix, const char* format, const char* id);
CString SplitPatientIDPrefixWith(const char* prefix, const char* format, const char* id, CString* matched);
void NormalizeQueryPatientIDWith(const char* prefix, const char* format, CString& id);
