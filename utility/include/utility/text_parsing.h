// Small parsers of user-entered and stored texts: sizes, dotted versions,
// person names, input masks and repeated number prefixes.
#pragma once

#include <cstdint>

#include "platform/afx.h"

// TRUE when the text holds exactly two numbers ("640x480", "640 x 480",
// "640/480", "640;480" ...); they go to width and height. FALSE leaves both unchanged.
BOOL OSPParseSize(const char* text, int32_t& width, int32_t& height);

// TRUE when the text splits at "." into exactly four parts, which go to the
// outputs in order (each may be null).
BOOL OSPSplitDottedVersion(const char* text, CString* first, CString* second, CString* third, CString* fourth);
BOOL OSPIsDottedVersion(const char* text);

// Reads a DICOM name ("Doe^John^Paul"), a "family, given middle rest" name or
// plain words ("John Paul Doe"). All outputs are emptied first; FALSE only
// for a text of plain words without a word.
BOOL OSPSplitPersonName(const char* text, CString& given, CString& middle, CString& family, CString& rest);

// Input masks, read one text character per item, case-sensitive: "%N"/"%n" a
// digit, "%A" an upper-case and "%a" a lower-case letter, "%C"/"%c" any
// letter, "%X"/"%x" a hexadecimal digit, "%?" a letter or digit, "%%" a
// percent sign; "%" before any other character, and a "%" that ends the mask,
// stand for that character; anything else must be met exactly.
// TRUE when the text begins with characters that fit the whole mask; the
// characters that fit are appended to matched (may be null).
BOOL OSPMatchMask(const char* text, const char* mask, CString* matched);
// TRUE when the whole text, and nothing more, fits the mask.
BOOL OSPMatchMaskExactly(const char* text, const char* mask);
// A text that fits the mask: "%A%A-%N%N%N" gives "AA-111".
CString OSPMaskExample(const char* mask);

// Gathers a number prefix repeated before numbers 1 to 100 ("Q1, Q2, Q3") in
// front of the first of them ("Q 1, 2, 3"). FALSE, the text unchanged, when
// the prefix precedes no such number.
BOOL OSPGroupNumberPrefix(CString& text, const char* prefix);
