// Replacing and removing substrings and characters, in texts and in
// fixed-length character buffers.
#pragma once

#include "platform/cstring.h"
#include "platform/win_types.h"

// Every occurrence of `search` replaced by `replacement`; the search goes on
// behind each inserted replacement, so a replacement holding the search text
// is not replaced again. An empty search text leaves the text unchanged.
CString OSPReplaceAllCopy(const char* text, const char* search, const char* replacement);
void OSPReplaceAll(CString* text, const char* search, const char* replacement);

// `search` removed until it no longer occurs, including occurrences that a
// removal forms ("ab" from "aabb" leaves nothing). An empty search text
// leaves the text unchanged.
CString OSPRemoveAllCopy(const char* text, const char* search);
void OSPRemoveAll(CString* text, const char* search);

// Removes every character that occurs in `characterSet`.
void OSPRemoveCharacters(CString& text, const char* characterSet);

// The same on the first `length` bytes of `buffer`: kept characters move to
// the front and the rest of the length is filled with NULs.
void OSPRemoveCharactersFromBuffer(char* buffer, int length, const char* characterSet);

// Keep only digits; only letters and digits; letters, digits, '*' and '?'.
void OSPKeepDigits(CString& text);
void OSPKeepAlphanumeric(CString& text);
void OSPKeepAlphanumericAndWildcards(CString& text);

// Every `character` becomes `replacement`.
void OSPReplaceChar(CString& text, char character, char replacement);
void OSPReplaceCharInBuffer(char* buffer, char character, char replacement);  // NUL-terminated

// A copy in which tab, line feed, carriage return and vertical tab are spaces.
CString OSPWhitespaceToSpaces(const char* text);

// Every character not in `characterSet` becomes `replacement`.
void OSPReplaceCharsNotInSet(CString& text, const char* characterSet, char replacement);
void OSPReplaceCharsNotInSetInBuffer(char* buffer, int length, const char* characterSet,
                                     char replacement);

// Letters become digits: with `oneToNine` the alphabet position p (A = 0) gives p mod 9 + 1,
// otherwise p mod 10. Digits stay; other characters become `replacement`
// when `replaceOthers` is set and stay otherwise.
void OSPLettersToDigits(CString& text, BOOL oneToNine, BOOL replaceOthers, char replacement);
void OSPLettersToDigitsInBuffer(char* buffer, int length, BOOL oneToNine, BOOL replaceOthers,
                                char replacement);
