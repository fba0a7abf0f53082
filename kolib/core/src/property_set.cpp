// Vu::PropertySet: a named, ordered collection of properties with metadata.
#include <algorithm>
#include <cstring>

#include "kocore/cloneable.h"
#include "kocore/error.h"
#include "property_objects.h"
#include "variant_ops.h"

namespace Vu {

PropertySet* PropertySet::Create(KoString* name) noexcept
{
    KoString* kept = nullptr;
    if (FAILED(Ko_DuplicateString(name, &kept)))
        return nullptr;
    auto* set = new PropertySet(kept);
    if (!set)
        ReleaseString(kept);
    return set;
}

Property* PropertySet::FindItem(std::string_view name) const noexcept
{
    for (const auto& item : m_items)
        if (item->Name() == name)
            return item.Get();
    return nullptr;
}

HRESULT PropertySet::GetAt(UINT index, Ko::IProperty** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (index >= m_items.size())
        return SetError(E_BOUNDS);
    Property* item = m_items[index].Get();
    item->AddRef();
    *out = item;
    return S_OK;
}

HRESULT PropertySet::Find(KoString* name, Ko::IProperty** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    Property* item = FindItem(StringView(name));
    if (!item)
        return S_FALSE;
    item->AddRef();
    *out = item;
    return S_OK;
}

HRESULT PropertySet::Add(Ko::IProperty* property)
{
    HRESULT result = S_OK;
    Property* item = Property::From(property, result);
    if (!item)
        return result;
    if (FindItem(item->Name()))
        return S_FALSE;
    return Guarded([&] {
        m_items.emplace_back(item);
        return S_OK;
    });
}

HRESULT PropertySet::AddNew(KoString* name, UINT type, Ko::IProperty** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (FindItem(StringView(name)))
        return S_FALSE;
    return Guarded([&] {
        Ko::Handle<Property> item;
        *item.ReleaseAndGetAddressOf() = Property::Create(name, type);
        if (!item)
            return E_OUTOFMEMORY;
        m_items.push_back(item);
        item->AddRef();
        *out = item.Get();
        return S_OK;
    });
}

HRESULT PropertySet::Remove(KoString* name)
{
    const std::string_view key = StringView(name);
    const auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& item) { return item->Name() == key; });
    if (found != m_items.end())
        m_items.erase(found);
    return S_OK;
}

HRESULT PropertySet::CopyFrom(Ko::IPropertySet* other, UINT flags)
{
    HRESULT result = S_OK;
    PropertySet* source = From(other, result);
    if (!source)
        return result;
    if (source == this)
        return S_OK;  // a set already holds its own values
    return Guarded([&] {
        if (flags & Ko::PropertyCopyRemoveMissing) {
            std::erase_if(m_items, [&](const auto& item) { return source->FindItem(item->Name()) == nullptr; });
        }
        // A snapshot: copying into nested sets may reach back into this one.
        const std::vector<Ko::Handle<Property>> sourceItems = source->m_items;
        for (const auto& theirs : sourceItems) {
            Ko::Handle<Property> mine(FindItem(theirs->Name()));
            if (!mine) {
                *mine.ReleaseAndGetAddressOf() = Property::Create(theirs->NameString(), theirs->GetType());
                if (!mine)
                    return E_OUTOFMEMORY;
                m_items.push_back(mine);
            }
            mine->CopyFrom(theirs.Get(), flags);
        }
        return S_OK;
    });
}

HRESULT PropertySet::Clone(Ko::IPropertySet** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        Ko::Handle<PropertySet> copy;
        *copy.ReleaseAndGetAddressOf() = Create(m_name.Get());
        if (!copy)
            return E_OUTOFMEMORY;
        for (const auto& item : m_items) {
            Ko::Handle<Ko::IProperty> itemCopy;
            const HRESULT result = item->Clone(itemCopy.ReleaseAndGetAddressOf());
            if (FAILED(result))
                return result;
            copy->m_items.emplace_back(static_cast<Property*>(itemCopy.Get()));
        }
        const HRESULT result = copy->m_metadata.CopyEntriesFrom(m_metadata);
        if (FAILED(result))
            return result;
        copy->AddRef();
        *out = copy.Get();
        return S_OK;
    });
}

HRESULT PropertySet::Clear()
{
    m_items.clear();
    return S_OK;
}

HRESULT PropertySet::Clone(const GUID& iid, void** out)
{
    return CloneAsInterface<Ko::IPropertySet>(*this, iid, out);
}

Ko::Handle<Ko::IProperty> PropertySet::AddProperty(const char* name, UINT type) noexcept
{
    Ko::Handle<Ko::IProperty> item;
    KoString header{};
    KoString* text = nullptr;
    if (name && FAILED(Ko_CreateStringReference(name, static_cast<UINT>(std::strlen(name)), &header, &text)))
        return item;
    AddNew(text, type, item.ReleaseAndGetAddressOf());
    ReleaseString(text);  // only a copy is released, never the header
    return item;
}

Ko::Handle<Property> PropertySet::AppendNew(KoString* name, UINT type) noexcept
{
    Ko::Handle<Property> item;
    *item.ReleaseAndGetAddressOf() = Property::Create(name, type);
    if (item.Get() && FAILED(Guarded([&] {
            m_items.push_back(item);
            return S_OK;
        })))
        item = nullptr;
    return item;
}

void PropertySet::SortByDisplayOrder()
{
    const auto orderOf = [](Property& item) -> uint32_t {
        const Ko::Variant* order = item.Metadata().Find(Ko::MetadataDisplayOrder);
        return order && order->type == Ko::VariantTypeUInt32 ? order->value.uint32 : 0xFFFFFFFFu;
    };
    std::sort(m_items.begin(), m_items.end(),
              [&](const auto& a, const auto& b) { return orderOf(*a.Get()) < orderOf(*b.Get()); });
    for (const auto& item : m_items) {
        const Ko::Variant& value = item->HeldValue();
        if (item->GetType() != Ko::VariantTypeProps || value.type != Ko::VariantTypeProps || !value.value.props)
            continue;
        PropertySet* nested = nullptr;
        if (SUCCEEDED(value.value.props->QueryInterface(ClassId, reinterpret_cast<void**>(&nested)))) {
            if (nested != this)
                nested->SortByDisplayOrder();
            nested->Release();
        }
    }
}

}  // namespace Vu

KO_API HRESULT Ko_CreatePropertySet(KoString* name, Ko::IPropertySet** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return Vu::Guarded([&] {
        Vu::PropertySet* set = Vu::PropertySet::Create(name);
        if (!set)
            return E_OUTOFMEMORY;
        *out = set;
        return S_OK;
    });
}
