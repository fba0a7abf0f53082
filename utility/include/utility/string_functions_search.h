// Searching in texts, splitting them into pieces and looking pieces up.
#pragma once

#include "platform/collections.h"
#include "platform/win_types.h"

// Index of the first occurrence of `search` in `text`, -1 when absent;
// without case sensitivity both are compared in upper case.
int OSPFindText(const char* text, const char* search, BOOL caseSensitive);

// Pointer into `text` at the first occurrence of `search`, compared in upper
// case; null when absent.
const char* OSPFindNoCase(const char* text, const char* search);

// Appends the pieces of `text` between any of `separators` to `array`,
// trimmed of white space when `trim` is set and left out when empty and
// `skipEmpty` is set; an empty remainder behind the last separator is never
// appended. Returns the array's new element count (0 for a null text).
int OSPSplitString(const char* text, CStringArray& array, const char* separators, BOOL trim,
                   BOOL skipEmpty);

// TRUE when `token` equals one of the pieces of `list` (split as by
// OSPSplitString); the first such piece's index goes to `outIndex`.
BOOL OSPFindInDelimitedList(const char* list, const char* token, BOOL caseSensitive,
                            const char* separators, BOOL trim, BOOL skipEmpty, int* outIndex);

// TRUE when one of the elements occurs inside `text`; the first such
// element's index goes to `outIndex`.
BOOL OSPContainsAnyOf(const char* text, const CStringArray& array, BOOL caseSensitive,
                      int* outIndex);
