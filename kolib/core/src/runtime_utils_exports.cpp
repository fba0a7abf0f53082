// Exports over the runtime utilities.
#include "Ko/RuntimeUtils.h"
#include "kocore/buffer.h"
#include "kocore/error.h"
#include "runtime_utils.h"

KO_API HRESULT Ko_Base64Decode(const char* text, UINT length, Ko::IBuffer** out)
{
    if (!text || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const Vu::Bytes bytes = Vu::Base64Decode(text, length);
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(bytes.data(), bytes.size());
        if (!buffer)
            return E_OUTOFMEMORY;
        *out = buffer;
        return S_OK;
    });
}

KO_API HRESULT Ko_Base64Encode(const void* bytes, UINT length, KoString** out)
{
    if (!bytes || !out)
        return Vu::SetError(E_INVALIDARG);
    return Vu::Guarded([&] {
        const std::string text = Vu::Base64Encode(static_cast<const uint8_t*>(bytes), length);
        return Ko_CreateString(text.data(), static_cast<UINT>(text.size()), out);
    });
}
