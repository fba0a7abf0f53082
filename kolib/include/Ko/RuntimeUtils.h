// Text-encoding exports built on the runtime utilities.
#pragma once

#include "Ko/Buffer.h"
#include "Ko/Export.h"

// A new buffer with the bytes that `length` characters of base64 text decode
// to (RFC 4648 alphabet); decoding stops at the first "=" or any character
// outside the alphabet, so it never fails on unreadable input.
KO_API HRESULT Ko_Base64Decode(const char* text, UINT length, Ko::IBuffer** out);
