// Tests on texts and characters: emptiness, character classes, prefixes and
// suffixes. Each returns TRUE or FALSE unless stated.
#pragma once

#include "platform/win_types.h"

// Character classes of the classic C locale, independent of the process
// locale; bytes from 128 up belong to none of them.
namespace qm::utility::ascii {
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
inline bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
inline bool IsAlpha(char c) { return IsUpper(c) || IsLower(c); }
inline bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c); }
inline bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool IsPunct(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u > 32 && u < 127 && !IsAlnum(c);
}
inline char ToUpper(char c) { return IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c; }
inline char ToLower(char c) { return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace qm::utility::ascii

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
