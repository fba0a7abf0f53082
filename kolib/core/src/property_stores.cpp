// The three property stores.
#include "kocore/error.h"
#include "kocore/strings.h"
#include "property_objects.h"
#include "property_store.h"

namespace Vu {
namespace {

// The set must be one of ours: stores read and write its items directly.
HRESULT RequireOurSet(Ko::IPropertySet* set) noexcept
{
    HRESULT result = S_OK;
    return PropertySet::From(set, result) ? S_OK : result;
}

// ERROR_INVALID_OPERATION as a result: a JSON store with nothing to load.
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x800710DD);

}  // namespace

JsonPropStore* JsonPropStore::Create(Ko::Json::IValue* value) noexcept
{
    return new JsonPropStore(value);
}

HRESULT JsonPropStore::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, Ko::Json::IValue::IID)) {
        if (!m_value)
            return SetError(E_NOINTERFACE);
        m_value->AddRef();
        *out = m_value.Get();
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

HRESULT JsonPropStore::Load(Ko::IPropertySet* set, UINT flags)
{
    const HRESULT ours = RequireOurSet(set);
    if (FAILED(ours))
        return ours;
    if (!m_value)
        return SetError(kInvalidOperation);
    return MergeJsonIntoSet(m_value.Get(), set, flags);
}

HRESULT JsonPropStore::Save(Ko::IPropertySet* set, UINT flags)
{
    const HRESULT ours = RequireOurSet(set);
    if (FAILED(ours))
        return ours;
    return Guarded([&] {
        m_value = PropertySetToJson(set, flags);
        return S_OK;
    });
}

FilePropStore* FilePropStore::Create(Ko::IPath* path) noexcept
{
    return new FilePropStore(path);
}

HRESULT FilePropStore::Load(Ko::IPropertySet* set, UINT flags)
{
    return Guarded([&]() -> HRESULT {
        Ko::Handle<Ko::IBuffer> bytes;
        HRESULT result = Ko_ReadFile(m_path.Get(), bytes.ReleaseAndGetAddressOf());
        if (FAILED(result))
            return result;
        StringHolder text;
        result = Ko_CreateString(reinterpret_cast<const char*>(bytes->GetData()), bytes->GetSize(),
                                 text.ReleaseAndGetAddressOf());
        if (FAILED(result))
            return result;
        Ko::Handle<Ko::Json::IValue> value;
        result = Ko_ReadJsonValue(text.Get(), value.ReleaseAndGetAddressOf());
        if (FAILED(result))
            return result;
        const HRESULT ours = RequireOurSet(set);
        if (FAILED(ours))
            return ours;
        return MergeJsonIntoSet(value.Get(), set, flags);  // no value (an empty file) is no object either
    });
}

HRESULT FilePropStore::Save(Ko::IPropertySet* set, UINT flags)
{
    return Guarded([&]() -> HRESULT {
        Ko::Handle<JsonPropStore> form;
        *form.ReleaseAndGetAddressOf() = JsonPropStore::Create(nullptr);
        if (!form)
            return E_OUTOFMEMORY;
        HRESULT result = form->Save(set, flags);
        if (FAILED(result))
            return result;
        Ko::Handle<Ko::IBuffer> text;
        result = Ko_WriteJsonValue(form->Value(), TRUE, text.ReleaseAndGetAddressOf());
        if (FAILED(result))
            return result;
        const LONG written = Ko_WriteFile(m_path.Get(), text->GetData(), text->GetSize());
        if (written != static_cast<LONG>(text->GetSize()))
            return RecordedCode();
        return S_OK;
    });
}

RegistryPropStore* RegistryPropStore::Create(Ko::System::IRegistryKey* key) noexcept
{
    return new RegistryPropStore(key);
}

HRESULT RegistryPropStore::Load(Ko::IPropertySet*, UINT)
{
    return SetError(E_NOTIMPL);
}

HRESULT RegistryPropStore::Save(Ko::IPropertySet*, UINT)
{
    return SetError(E_NOTIMPL);
}

}  // namespace Vu
