// Object blocks: every library object, and every object the caller builds for
// the library (event sinks, adaptors), sits behind an 8-byte header
// {strong count, allocation count} directly before the object.
#pragma once

#include "Ko/Unknown.h"

// A new block for an object of `size` bytes (at least 4), both counts 1; the
// result is the object's address. Null with E_OUTOFMEMORY recorded when the
// heap is exhausted.
KO_API void* Ko_AllocObject(UINT size);

// Adds a strong reference and returns the new count. 0 for null; an object
// whose strong count is already 0 is not revived (E_POINTER recorded, 0).
KO_API LONG Ko_AddRef(void* object);

// Drops a strong reference and returns the remaining count; never runs a
// destructor. Frees the block when no allocation reference is left either.
KO_API LONG Ko_Release(void* object);

// Drops an allocation reference (the object's own, after its destructor) and
// returns the remaining count; frees the block when no strong reference is left.
KO_API LONG Ko_FreeObject(void* object);

// A new weak reference (one reference, the caller's) to the object behind
// `target`. E_INVALIDARG for a null target or out.
KO_API HRESULT Ko_AddWeakRef(IUnknown* target, Ko::IWeakReference** out);
