// Tests on texts and characters: emptiness, character classes, prefixes and
// suffixes. Each returns TRUE or FALSE unless stated.
#pragma once

#include "platform/win_types.h"

BOOL OSPIsEmptyText(const char* text);  // null or empty
BOOL OSPHasText(const char* text);      // neither null nor empty

// TRUE when `set` is not empty and holds `character` (NUL is in no set).
BOOL OSPIsCharInSet(char character, const char* set);
// TRUE when every character of `text` is in `set` (a null text: TRUE).
BOOL OSPAreAllCharsInSet(const char* text, const char* set);

// Index of the first `character` in `text`, -1 when absent.
int OSPFindChar(char character, const char* text);
BOOL OSPContainsChar(const char* text, char character);
BOOL OSPContainsSpace(const char* text);

BOOL OSPHasLowerCase(const char* text);  // an ASCII letter a..z
BOOL OSPHasUpperCase(const char* text);  // an ASCII letter A..Z
BOOL OSPHasDigit(const char* text);
BOOL OSPHasPunctuation(const char* text);

// Not null, and every character is a space / a digit / punctuation or a
// space. The empty text passes.
BOOL OSPIsAllSpaces(const char* text);
BOOL OSPIsAllDigits(const char* text);
BOOL OSPIsAllPunctuationOrSpaces(const char* text);

// Every character is a digit or, when `set` is not empty, in `set`; an empty
// or null text: TRUE.
BOOL OSPIsDigitsOrInSet(const char* text, const char* set);

BOOL OSPStartsWithChar(const char* text, char character);
// Both texts non-empty and `text` begins with `prefix`.
BOOL OSPStartsWith(const char* text, const char* prefix);
BOOL OSPStartsWithCase(const char* text, const char* prefix, BOOL caseSensitive);
// Both texts non-empty and `text` ends with `suffix`.
BOOL OSPEndsWith(const char* text, const char* suffix);
BOOL OSPEndsWithCase(const char* text, const char* suffix, BOOL caseSensitive);
BOOL OSPEndsWithChar(const char* text, char character);
BOOL OSPEndsWithPunctuation(const char* text);
