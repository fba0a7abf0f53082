// Property stores: Vu::JsonPropStore over a JSON value, Vu::FilePropStore over
// a JSON text file, Vu::RegistryPropStore over a registry key (not
// implemented), and the JSON form of a property set they share.
#pragma once

#include "Ko/PropertyStore.h"
#include "kocore/object.h"

namespace Vu {

// The JSON object of a set's properties (Save flags); raises on failure.
Ko::Handle<Ko::Json::IValue> PropertySetToJson(Ko::IPropertySet* set, UINT flags);

// Reads a JSON object into a new temporary set and merges it into `set`
// (Load flags). E_FAIL (recorded) when the value is no object.
HRESULT MergeJsonIntoSet(Ko::Json::IValue* object, Ko::IPropertySet* set, UINT flags);

class JsonPropStore final : public Ko::Object<JsonPropStore, Ko::IPropertyStore> {
public:
    // Null with E_OUTOFMEMORY recorded.
    static JsonPropStore* Create(Ko::Json::IValue* value) noexcept;

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT Load(Ko::IPropertySet* set, UINT flags) override;
    HRESULT Save(Ko::IPropertySet* set, UINT flags) override;

    Ko::Json::IValue* Value() const noexcept { return m_value.Get(); }

private:
    explicit JsonPropStore(Ko::Json::IValue* value) noexcept : m_value(value) {}

    Ko::Handle<Ko::Json::IValue> m_value;
};

class FilePropStore final : public Ko::Object<FilePropStore, Ko::IPropertyStore> {
public:
    static FilePropStore* Create(Ko::IPath* path) noexcept;

    HRESULT Load(Ko::IPropertySet* set, UINT flags) override;
    HRESULT Save(Ko::IPropertySet* set, UINT flags) override;

private:
    explicit FilePropStore(Ko::IPath* path) noexcept : m_path(path) {}

    Ko::Handle<Ko::IPath> m_path;
};

class RegistryPropStore final : public Ko::Object<RegistryPropStore, Ko::IPropertyStore> {
public:
    static RegistryPropStore* Create(Ko::System::IRegistryKey* key) noexcept;

    HRESULT Load(Ko::IPropertySet* set, UINT flags) override;
    HRESULT Save(Ko::IPropertySet* set, UINT flags) override;

private:
    explicit RegistryPropStore(Ko::System::IRegistryKey* key) noexcept : m_key(key) {}

    Ko::Handle<Ko::System::IRegistryKey> m_key;
};

}  // namespace Vu
