// Texts of fixed-width record fields. A field is NUL-terminated when it is
// well formed, but a record read from a shared file may not be: every read
// here stops at the field's width, so a corrupt slot never leads a reader
// into the neighbouring field or past the record.
#pragma once

#include <cstddef>

#include "platform/afx.h"

// The field's text up to its first NUL or its width, whichever comes first.
CString KRMFieldText(const char* field, size_t width);
template <size_t N>
CString KRMFieldText(const char (&field)[N])
{
    return KRMFieldText(field, N);
}

// Copies the text in, cut to width - 1 bytes, and zeroes the rest of the field.
void KRMSetFieldText(char* field, size_t width, const char* text);
template <size_t N>
void KRMSetFieldText(char (&field)[N], const char* text)
{
    KRMSetFieldText(field, N, text);
}

BOOL KRMFieldIsEmpty(const char* field, size_t width);
// Case-insensitive comparison of the field's bounded text with a text.
BOOL KRMFieldEqualsNoCase(const char* field, size_t width, const char* text);
