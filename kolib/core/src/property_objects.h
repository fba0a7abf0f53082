// Vu::Property and Vu::PropertySet, the objects behind Ko::IProperty and
// Ko::IPropertySet. Each answers a private class identifier through which
// the library reaches another instance's implementation directly.
#pragma once

#include <string_view>
#include <vector>

#include "Ko/PropertySet.h"
#include "kocore/strings.h"
#include "named_property_object.h"
#include "property_delegates.h"

namespace Vu {

class Property final : public NamedPropertyObject<Property, Ko::IProperty, Ko::ICloneable, Ko::IEventSource> {
public:
    static constexpr GUID ClassId = {0xC1B5D463, 0xFE2A, 0x49BF, {0x93, 0x83, 0xFE, 0xE5, 0x73, 0xDF, 0xF0, 0x9D}};

    // A new property without value, or null (E_OUTOFMEMORY recorded). The
    // name is shared (a reference header is copied).
    static Property* Create(KoString* name, UINT type) noexcept;

    UINT GetType() override { return m_type; }
    HRESULT HasValue() override { return m_value.type != Ko::VariantTypeEmpty ? 1 : 0; }
    HRESULT SetValue(const Ko::Variant* value) override;
    HRESULT GetValue(Ko::Variant* out) override;
    HRESULT CopyFrom(Ko::IProperty* other, UINT flags) override;
    HRESULT Clone(Ko::IProperty** out) override;

    HRESULT Clone(const GUID& iid, void** out) override;

    HRESULT Advise(IUnknown* sink) override;
    HRESULT Unadvise(IUnknown* sink) override;

    // Library-internal helpers.
    std::string_view Name() const noexcept { return StringView(m_name.Get()); }
    const Ko::Variant& HeldValue() const noexcept { return m_value; }

private:
    Property(KoString* name, UINT type) noexcept : NamedPropertyObject(name), m_type(type) {}

    // "Default" when it has the property's type, else null.
    const Ko::Variant* TypedDefault() const;
    void NotifySinks() noexcept;

    UINT m_type;
    Ko::Variant m_value;
    PropertyDelegates<Ko::IPropertyChangedEvent> m_sinks;
};

class PropertySet final : public NamedPropertyObject<PropertySet, Ko::IPropertySet, Ko::ICloneable> {
public:
    static constexpr GUID ClassId = {0x46CF300A, 0xA5AD, 0x451C, {0x81, 0x3E, 0x46, 0x7C, 0xEB, 0xB8, 0x5D, 0x33}};

    // A new empty set, or null (E_OUTOFMEMORY recorded).
    static PropertySet* Create(KoString* name) noexcept;

    UINT GetCount() override { return static_cast<UINT>(m_items.size()); }
    HRESULT GetAt(UINT index, Ko::IProperty** out) override;
    HRESULT Find(KoString* name, Ko::IProperty** out) override;
    HRESULT Add(Ko::IProperty* property) override;
    HRESULT AddNew(KoString* name, UINT type, Ko::IProperty** out) override;
    HRESULT Remove(KoString* name) override;
    HRESULT CopyFrom(Ko::IPropertySet* other, UINT flags) override;
    HRESULT Clone(Ko::IPropertySet** out) override;
    HRESULT Clear() override;

    HRESULT Clone(const GUID& iid, void** out) override;

    // Library-internal helpers.
    // A new item without value; an empty handle when the name is taken (or
    // memory ran out, recorded).
    Ko::Handle<Ko::IProperty> AddProperty(const char* name, UINT type) noexcept;
    // A new item without value appended even when the name is taken (a stored
    // form read back keeps its duplicate members); empty when memory ran out.
    Ko::Handle<Property> AppendNew(KoString* name, UINT type) noexcept;
    // Items ordered by their UInt32 "UI-DisplayOrder" (0xFFFFFFFF without
    // one), nested sets likewise.
    void SortByDisplayOrder();

private:
    explicit PropertySet(KoString* name) noexcept : NamedPropertyObject(name) {}

    Property* FindItem(std::string_view name) const noexcept;

    std::vector<Ko::Handle<Property>> m_items;
};

}  // namespace Vu
