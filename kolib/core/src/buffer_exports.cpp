// Buffer exports: owning buffers and views over the caller's memory.
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "named_objects.h"

KO_API HRESULT Ko_AllocBuffer(KoString* name, UINT size, Ko::IBuffer** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    // A named buffer is a section of shared memory that other processes open by the same name.
    if (name && name->length) {
        return Vu::Guarded([&] {
            *out = Vu::Ipc::CreateSharedSection(Vu::StringView(name), size);
            return S_OK;
        });
    }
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
