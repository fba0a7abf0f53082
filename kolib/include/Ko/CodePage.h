// Percent encoding of byte strings for URIs.
#pragma once

#include "Ko/String.h"

// Letters, digits and "-", ".", "_", "~" stay; every other byte becomes "%XX".
KO_API HRESULT Ko_UrlEncode(const char* text, UINT length, KoString** out);

// "%" and two hexadecimal digits become one byte; everything else (the plus
// sign too) is copied.
KO_API HRESULT Ko_UrlDecode(const char* text, UINT length, KoString** out);
