// Building text: printf-style formatting into new or existing texts, joining
// arrays and writing 64-bit numbers in any radix.
#pragma once

#include <cstdint>

#include "platform/collections.h"
#include "platform/cstring.h"

// A new text formatted with the run-time library's printf rules.
CString OSPFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the formatted text.
void OSPAppendFormat(CString& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends the formatted text only when `text` is not empty; returns the
// length `text` had before the call.
int OSPAppendFormatIfNotEmpty(CString& text, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Appends `separator` (taken as it is, never as a format) when `text` is not
// empty, then the formatted text (also when that is empty).
void OSPAppendFormatWithSeparator(CString& text, const char* separator, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Puts the formatted text in front of `text`.
void OSPPrependFormat(CString& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The elements in order, each preceded by `separator` unless the result is
// still empty at that point; `emptyText` when the array has no elements.
CString OSPJoinStrings(const CStringArray& array, const char* separator, const char* emptyText);

// `value` written in `radix` (2 to 36; any other radix gives an empty text).
// Radix 10 writes negative values with a minus sign, other radixes write the
// unsigned 64-bit pattern; digits above 9 are upper-case letters.
CString OSPInt64ToText(int64_t value, int radix);
