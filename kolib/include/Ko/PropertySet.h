// Property sets: a named, ordered collection of properties with metadata; a
// property of type Props holds a nested set.
#pragma once

#include "Ko/Property.h"

namespace Ko {

struct IPropertySet : IPropertyMetadata {
    static constexpr GUID IID = {0xD398CB83, 0x0F59, 0x4F84, {0x8E, 0xF1, 0x17, 0xD4, 0x48, 0x26, 0x33, 0xFE}};
    using BaseInterface = IPropertyMetadata;

    virtual HRESULT GetName(KoString** out) = 0;
    virtual UINT GetCount() = 0;
    // E_BOUNDS for an index not below the count.
    virtual HRESULT GetAt(UINT index, IProperty** out) = 0;
    // The first item of that name (case-sensitive); 1 when there is none.
    virtual HRESULT Find(KoString* name, IProperty** out) = 0;
    // Appends the property itself (not a copy); 1 when the name is taken.
    virtual HRESULT Add(IProperty* property) = 0;
    // Appends a new property without value; 1 (out untouched) when the name is taken.
    virtual HRESULT AddNew(KoString* name, UINT type, IProperty** out) = 0;
    // Removes the first item of that name; 0 whether or not there was one.
    virtual HRESULT Remove(KoString* name) = 0;
    // Takes the other set's values, adding the items it lacks; with flag 2
    // also removes the items the other set does not have.
    virtual HRESULT CopyFrom(IPropertySet* other, UINT flags) = 0;
    // A deep copy (nested sets included).
    virtual HRESULT Clone(IPropertySet** out) = 0;
    virtual HRESULT Clear() = 0;

protected:
    ~IPropertySet() = default;
};

// CopyFrom flag: remove the items that the source does not have.
inline constexpr UINT PropertyCopyRemoveMissing = 2;

}  // namespace Ko

// A new empty set with the name (optional; a borrowed reference is copied).
KO_API HRESULT Ko_CreatePropertySet(KoString* name, Ko::IPropertySet** out);

namespace Ko {

// Holder of a property set. Default construction creates a new empty set
// (empty holder with the error recorded when that fails).
class PropertySet : public Handle<IPropertySet> {
public:
    using Handle<IPropertySet>::Handle;
    PropertySet() noexcept { Ko_CreatePropertySet(nullptr, ReleaseAndGetAddressOf()); }
    explicit PropertySet(const char* name) noexcept
    {
        detail::TextArgument text(name);
        Ko_CreatePropertySet(text.string, ReleaseAndGetAddressOf());
    }

    UINT GetCount() const noexcept { return detail::HeldOrRecord(m_pointer) ? m_pointer->GetCount() : 0; }
    Property GetAt(UINT index) const noexcept
    {
        Property item;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetAt(index, item.ReleaseAndGetAddressOf());
        return item;
    }
    // The item of that name; empty when there is none.
    Property GetProperty(const char* name) const noexcept
    {
        Property item;
        if (detail::HeldOrRecord(m_pointer)) {
            detail::TextArgument text(name);
            m_pointer->Find(text.string, item.ReleaseAndGetAddressOf());
        }
        return item;
    }
    // The item's reported value; Empty when there is no such item.
    Variant GetValue(const char* name) const noexcept
    {
        const Property item = GetProperty(name);
        return !item ? Variant() : item.GetValue();
    }
    // A new item without value; empty when the name is taken.
    Property AddProperty(const char* name, VariantType type) const noexcept
    {
        Property item;
        if (detail::HeldOrRecord(m_pointer)) {
            detail::TextArgument text(name);
            m_pointer->AddNew(text.string, type, item.ReleaseAndGetAddressOf());
        }
        return item;
    }
    bool Remove(const char* name) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument text(name);
        return SUCCEEDED(m_pointer->Remove(text.string));
    }
    bool SetMetadata(const char* name, const Variant& value) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        detail::TextArgument key(name);
        return SUCCEEDED(m_pointer->SetMetadata(key.string, &value));
    }
    bool SetDisplayName(const char* text) const noexcept { return SetMetadata(MetadataDisplayName, Variant(text)); }
    // The set's name; null when the holder is empty.
    String GetName() const noexcept
    {
        String name;
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->GetName(name.ReleaseAndGetAddressOf());
        return name;
    }
    // With an item of that name, out is emptied and receives its value (true
    // when that succeeded); without one, false and out untouched.
    bool TryGetValue(const char* name, Variant& out) const noexcept
    {
        const Property item = GetProperty(name);
        if (!item)
            return false;
        Ko_DestroyVariant(&out);
        return SUCCEEDED(item->GetValue(&out));
    }
    // Sets the item's value, adding the item with the value's own type when
    // it is missing; true only when the value was taken as it is (result 0).
    bool SetValue(const char* name, const Variant& value) const noexcept
    {
        if (!detail::HeldOrRecord(m_pointer))
            return false;
        Property item = GetProperty(name);
        if (!item)
            item = AddProperty(name, value.GetType());
        if (!item) {
            Ko_SetError(E_POINTER, nullptr);
            return false;
        }
        return item->SetValue(&value) == S_OK;
    }
    PropertySet Clone() const noexcept
    {
        PropertySet copy(nullptr);
        if (detail::HeldOrRecord(m_pointer))
            m_pointer->Clone(copy.ReleaseAndGetAddressOf());
        return copy;
    }
};

}  // namespace Ko

inline bool Ko::Variant::TryGetPropertySet(PropertySet& out) const noexcept
{
    if (type == VariantTypeProps) {
        out = PropertySet(value.props);
        return true;
    }
    if (type == VariantTypeUnknown && value.unknown) {
        IPropertySet* set = nullptr;
        if (FAILED(value.unknown->QueryInterface(IPropertySet::IID, reinterpret_cast<void**>(&set))))
            return false;
        out = PropertySet(set);
        set->Release();
        return true;
    }
    return false;
}

inline Ko::PropertySet Ko::Variant::GetPropertySet() const noexcept
{
    PropertySet set(nullptr);
    TryGetPropertySet(set);
    return set;
}
