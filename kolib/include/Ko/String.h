// Library strings: immutable, reference-counted UTF-8 text with an explicit
// length and a terminating NUL, the one text form of the export interface.
#pragma once

#include "Ko/Export.h"

// The header of a library string. An owned string is one heap block holding
// this header followed by the `length` text bytes and a NUL (`data` points just
// past the header). A reference header lives in the caller's memory and
// borrows the caller's NUL-terminated text; the library never frees or keeps
// it. A null pointer is the null string (no text).
struct KoString {
    char* data;            // first text byte; data[length] is always NUL
    UINT length;           // text bytes, the NUL not counted
    UINT isReference;      // 0 owned by the library, 1 borrowed reference header
    LONG refCount;         // owners of an owned string; 0 in a reference header
};
static_assert(sizeof(KoString) == 24, "pointer-wide data field, three 32-bit fields");

// A new owned string of `length` unset bytes (NUL already placed); the creator
// fills it before sharing it. Out is set to null first.
KO_API HRESULT Ko_AllocString(UINT length, KoString** out);

// A new owned copy of exactly `length` bytes of text. Null text with length 0
// gives the null string; null text with a non-zero length gives E_POINTER.
KO_API HRESULT Ko_CreateString(const char* text, UINT length, KoString** out);

// Fills the caller's header as a reference over the text when text[length] is
// NUL (result 0, out = header); otherwise makes an owned copy (result 1).
KO_API HRESULT Ko_CreateStringReference(const char* text, UINT length, KoString* header, KoString** out);

// A new owned string of the UTF-8 form of `count` UTF-16 units; count -1
// converts a NUL-terminated text including its NUL.
KO_API HRESULT Ko_CreateStringW(const char16_t* text, INT count, KoString** out);

// Drops one owner; the last release zeroes the text and frees the block. Null
// and reference headers are left alone. The result carries no information.
KO_API HRESULT Ko_FreeString(KoString* string);

// Another owner of the same text (reference headers are copied instead).
KO_API HRESULT Ko_DuplicateString(KoString* string, KoString** out);

// A new owned string of first's bytes followed by second's. Both null: E_INVALIDARG.
KO_API HRESULT Ko_ConcatenateString(KoString* first, KoString* second, KoString** out);
