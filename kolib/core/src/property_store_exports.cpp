// Exports that create property stores.
#include "kocore/error.h"
#include "property_store.h"

namespace {

template <class Store, class Source>
HRESULT HandOut(Source* source, Ko::IPropertyStore** out) noexcept
{
    Store* store = Store::Create(source);
    if (!store)
        return E_OUTOFMEMORY;
    *out = store;
    return S_OK;
}

}  // namespace

KO_API HRESULT Ko_CreatePropertyStoreFromJson(Ko::Json::IValue* value, Ko::IPropertyStore** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    return HandOut<Vu::JsonPropStore>(value, out);
}

KO_API HRESULT Ko_CreatePropertyStoreFromFile(Ko::IPath* path, Ko::IPropertyStore** out)
{
    if (!path || !out)
        return Vu::SetError(E_INVALIDARG);
    return HandOut<Vu::FilePropStore>(path, out);
}

KO_API HRESULT Ko_CreatePropertyStoreFromRegKey(Ko::System::IRegistryKey* key, Ko::IPropertyStore** out)
{
    if (!key || !out)
        return Vu::SetError(E_INVALIDARG);
    return HandOut<Vu::RegistryPropStore>(key, out);
}
