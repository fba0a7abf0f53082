// The stream exports; the stream interfaces (ISequentialStream, IStream)
// with their identifiers, slot order and records are the platform's.
#pragma once

#include "Ko/Buffer.h"

// A stream over a private copy of the bytes, positioned at 0.
KO_API HRESULT Ko_CreateStreamFromMemory(const void* bytes, UINT length, IStream** out);

// Reads the rest of the stream into a new buffer.
KO_API HRESULT Ko_ReadStream(IStream* stream, Ko::IBuffer** out);

// Writes the bytes; returns the number of bytes written (not a result code),
// 0 when the write fails, E_INVALIDARG for a missing stream or bytes.
KO_API LONG Ko_WriteStream(IStream* stream, const void* bytes, UINT length);
