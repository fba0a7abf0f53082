// Texts of fixed-width record fields. A field is NUL-terminated when it is
// well formed, but a record read from a shared file may not be: every read
// here stops at the field's width, so a corrupt slot never leads a reader
// into the neighbouring field or past the record.
#pragma once

#include <cstddef>

#include "platform/afx.h"

// The field's text up to its first NUL or its width, whichever comes first.
CString KRMFieldText(const char* field, size_t width);
// The same text into one the caller keeps, whose room is used again.
void KRMFieldTextInto(const char* field, size_t width, CString& text);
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

// A UID may have all 64 characters its field holds: it is copied in up to the
// field's full width, without a terminating NUL when it fills the field
// (KRMFieldText reads it back whole). Longer texts are cut to the width.
void KRMSetUidField(char* field, size_t width, const char* uid);
template <size_t N>
void KRMSetUidField(char (&field)[N], const char* uid)
{
    KRMSetUidField(field, N, uid);
}

BOOL KRMFieldIsEmpty(const char* field, size_t width);
// Case-insensitive comparison of the field's bounded text with a text.
BOOL KRMFieldEqualsNoCase(const char* field, size_t width, const char* text);

// Whether a field read from a file reads as the program writes it, the test
// that tells a damaged record from a sound one: a text holds no control
// characters but tab and line ends before its first NUL; a UID only printable
// ASCII (and, when required, at least one character); a date is 0 or lies in
// the years 100 to 9999.
BOOL KRMFieldIsSoundText(const char* field, size_t width);
template <size_t N>
BOOL KRMFieldIsSoundText(const char (&field)[N])
{
    return KRMFieldIsSoundText(field, N);
}
BOOL KRMFieldIsSoundUid(const char* field, size_t width, BOOL required);
template <size_t N>
BOOL KRMFieldIsSoundUid(const char (&field)[N], BOOL required)
{
    return KRMFieldIsSoundUid(field, N, required);
}
BOOL KRMDateIsSound(double date);
// Whether a UID field holds digits and dots alone, at least one, up to its
// first NUL: such a UID reads back from a dataset as it stands.
BOOL KRMFieldIsPlainUid(const char* field, size_t width);
template <size_t N>
BOOL KRMFieldIsPlainUid(const char (&field)[N])
{
    return KRMFieldIsPlainUid(field, N);
}
