// Text-encoding exports built on the runtime utilities.
#pragma once

#include "Ko/Buffer.h"
#include "Ko/Export.h"
#include "Ko/String.h"

// A new buffer with the bytes that `length` characters of base64 text decode
// to (RFC 4648 alphabet); decoding stops at the first "=" or any character
// outside the alphabet, so it never fails on unreadable input.
KO_API HRESULT Ko_Base64Decode(const char* text, UINT length, Ko::IBuffer** out);

// A new library string with the base64 text of `length` bytes: the RFC 4648
// alphabet, "=" padding to a multiple of four characters.
KO_API HRESULT Ko_Base64Encode(const void* bytes, UINT length, KoString** out);
