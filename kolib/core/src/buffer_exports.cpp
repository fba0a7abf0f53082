// Buffer exports: owning buffers and views over the caller's memory.
#include "kocore/buffer.h"
#include "kocore/error.h"

KO_API HRESULT Ko_AllocBuffer(KoString* name, UINT size, Ko::IBuffer** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    // Named buffers are sections of shared memory, which this library does
    // not offer yet; they are refused rather than silently made private.
    if (name && name->length)
        return Vu::SetError(E_NOTIMPL);
    Vu::Buffer* buffer = Vu::Buffer::Create(size);
    if (!buffer)
        return E_OUTOFMEMORY;
    *out = buffer;
    return S_OK;
}

KO_API HRESULT Ko_CreateBufferView(void* address, UINT size, Ko::IBuffer** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    Vu::BufferView* view = Vu::BufferView::Create(nullptr, static_cast<BYTE*>(address), size);
    if (!view)
        return E_OUTOFMEMORY;
    *out = view;
    return S_OK;
}
