// Property stores: a property set loaded from and saved to a JSON value, a
// JSON text file or (not implemented) a registry key.
#pragma once

#include "Ko/Json.h"
#include "Ko/Path.h"
#include "Ko/PropertySet.h"
#include "Ko/RegistryKey.h"

namespace Ko {

struct IPropertyStore : IUnknown {
    static constexpr GUID IID = {0xD271EE5D, 0x79E9, 0x4FF9, {0xAD, 0xDE, 0xE2, 0xBA, 0x8F, 0xC2, 0xBB, 0x78}};
    using BaseInterface = IUnknown;

    // Merges the stored properties into the set (PropertyLoad flags).
    virtual HRESULT Load(IPropertySet* set, UINT flags) = 0;
    // Replaces the stored form with the set's (PropertySave flags).
    virtual HRESULT Save(IPropertySet* set, UINT flags) = 0;

protected:
    ~IPropertyStore() = default;
};

// Load: remove the properties the stored form lacks, at every level.
inline constexpr UINT PropertyLoadExact = 1;
// Save: also write properties marked "IsSerializable" false, with that metadata.
inline constexpr UINT PropertySaveAll = 1;
// Save: each property as an object of "Type", "Value" and its metadata.
inline constexpr UINT PropertySaveTyped = 2;

}  // namespace Ko

// A store over a JSON value (optional; the store holds a reference). Asked
// for Ko::Json::IValue it hands out the value it holds.
KO_API HRESULT Ko_CreatePropertyStoreFromJson(Ko::Json::IValue* value, Ko::IPropertyStore** out);
// A store over a JSON text file, written indented.
KO_API HRESULT Ko_CreatePropertyStoreFromFile(Ko::IPath* path, Ko::IPropertyStore** out);
// A store over a registry key; Load and Save give E_NOTIMPL.
KO_API HRESULT Ko_CreatePropertyStoreFromRegKey(Ko::System::IRegistryKey* key, Ko::IPropertyStore** out);

namespace Ko {

// Holder of a property store.
class PropertyStore : public Handle<IPropertyStore> {
public:
    using Handle<IPropertyStore>::Handle;
    PropertyStore() noexcept = default;

    static PropertyStore FromJson(const Json::Value& value) noexcept
    {
        PropertyStore store;
        Ko_CreatePropertyStoreFromJson(value.Get(), store.ReleaseAndGetAddressOf());
        return store;
    }
    static PropertyStore FromFile(const Path& path) noexcept
    {
        PropertyStore store;
        Ko_CreatePropertyStoreFromFile(path.Get(), store.ReleaseAndGetAddressOf());
        return store;
    }
    static PropertyStore FromRegistryKey(const System::RegistryKey& key) noexcept
    {
        PropertyStore store;
        Ko_CreatePropertyStoreFromRegKey(key.Get(), store.ReleaseAndGetAddressOf());
        return store;
    }

    bool Load(const PropertySet& set, UINT flags = 0) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Load(set.Get(), flags));
    }
    bool Save(const PropertySet& set, UINT flags = 0) const noexcept
    {
        return detail::HeldOrRecord(m_pointer) && SUCCEEDED(m_pointer->Save(set.Get(), flags));
    }
    // The JSON value a store over a value holds; empty for other stores.
    Json::Value GetJsonValue() const noexcept
    {
        Json::Value value;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->QueryInterface(Json::IValue::IID, reinterpret_cast<void**>(value.ReleaseAndGetAddressOf()));
        return value;
    }
};

}  // namespace Ko
