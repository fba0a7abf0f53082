// Names that are safe in files and identifiers, and transliteration of
// Windows-1252 letters to ASCII.
#pragma once

#include "platform/cstring.h"
#include "platform/win_types.h"

// Letters and digits kept, a space or a dot kept when asked, every other byte
// becomes '_'. An empty result becomes the current time (seconds since 1970)
// in lower-case hexadecimal.
CString OSPMakeSafeName(const char* text, BOOL keepSpaces, BOOL keepDots);

// An identifier made of letters, digits and '_' (blanks become '_'); where
// too much would be lost, non-ASCII letters are transliterated, and failing
// that the leading bytes are written in hexadecimal. Never empty.
CString OSPMakeIdentifier(const char* text);

// The ASCII stand-in for Windows-1252 character `code` under the allowed
// classes, or `replacement`.
char OSPTransliterateChar(BYTE code, BOOL allowDigits, BOOL allowLetters, BOOL allowPunctuation,
                          char replacement);
// Digits and letters allowed, punctuation not.
char OSPTransliterateAlphanumeric(BYTE code, char replacement);
// Appends OSPTransliterateAlphanumeric(code, replacement) unless it is 0.
void OSPAppendTransliterated(CString& text, BYTE code, char replacement);
