// The object-block exports shared with the main program's own objects.
#include "Ko/Object.h"
#include "kocore/error.h"
#include "kocore/object.h"
#include "kocore/object_block.h"

KO_API void* Ko_AllocObject(UINT size)
{
    return Vu::Block::Allocate(size);
}

KO_API LONG Ko_AddRef(void* object)
{
    if (!object)
        return 0;
    const LONG count = Vu::Block::TryAddStrong(object);
    if (count == 0)
        Vu::SetError(E_POINTER);  // a destroyed object is never revived
    return count;
}

KO_API LONG Ko_Release(void* object)
{
    if (!object)
        return 0;
    LONG remaining = 0;
    Vu::Block::DropStrong(object, remaining);
    return remaining;
}

KO_API LONG Ko_FreeObject(void* object)
{
    if (!object)
        return 0;
    return Vu::Block::DropAllocation(object);
}

KO_API HRESULT Ko_AddWeakRef(IUnknown* target, Ko::IWeakReference** out)
{
    if (!target || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        *out = Vu::NewWeakReference(target);
        return S_OK;
    });
}
