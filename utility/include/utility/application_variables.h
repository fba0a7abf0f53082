// Variables in texts handed to other programs: "<<NAME>>" stands for the time,
// date, computer, user, folders and, through a hook the application installs,
// patient and image values. Also the file specifications such texts may carry
// ("FILE(format; flag; compression; file name)").
//
// Texts bound for a program are split into arguments before any variable is
// expanded, so a value always stays inside the one argument that named it and
// never reaches a shell. Values holding control characters are refused.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/afx.h"

// Fills value for a name the built-in table does not know. Negative fails
// the expansion, 0 gives an empty value, positive means value was filled in.
typedef int (*OSPVariableHook)(CString& value, const char* name, BOOL preview, uintptr_t userValue);

// The process-wide resolver (null until the application installs one).
void OSPSetVariableHook(OSPVariableHook hook);
OSPVariableHook OSPGetVariableHook();

// Deepest nesting of "<<" inside a variable name; deeper texts fail to expand.
constexpr int kOSPMaxVariableNesting = 16;

// The built-in value of name (ignoring case); FALSE for a name it doesn't know.
BOOL OSPGetVariableValue(const char* name, BOOL preview, CString& value);

// Copies text with each "<<name>>" replaced by its value. FALSE when the hook
// fails a name, when variables nest deeper than kOSPMaxVariableNesting, or
// when a value holds a control character (the reason in OSPLastError); the
// result then holds what was expanded before the failure. A hook's value
// nested inside a file specification has "\\", "/", ":", "*", "?", quotes,
// angle brackets, "|" and control characters turned into "_".
BOOL OSPExpandVariables(const char* text, uintptr_t userValue, BOOL preview, CString& result);

// Splits an argument text at blanks outside double quotes and outside
// variable markers (quotes group, and are removed), then expands the
// variables inside each argument. FALSE as for OSPExpandVariables; empty
// arguments written as "" are kept.
BOOL OSPExpandArgumentVector(const char* text, uintptr_t userValue, BOOL preview, std::vector<CString>& arguments);
// The splitting alone.
std::vector<CString> OSPSplitArgumentTemplate(const char* text);

// After one optional leading "<<": "FILENAME" or "FILE", ignoring case.
BOOL OSPIsFileSpecification(const char* text);
// After one optional leading "<<": "TEMPORARYFILENAME", "TEMPFILENAME" or "TEMPFILE".
BOOL OSPIsTempFileSpecification(const char* text);
// format, flag, compression and file name from "KIND(format; flag; compression; name)".
BOOL OSPParseFileSpecification(const char* text, CString& format, CString& flag, CString& compression,
                               CString& fileName, BOOL& temporary);
