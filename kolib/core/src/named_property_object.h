// Vu::NamedPropertyObject: what a property and a property set share - a
// name, metadata, and a private class identifier through which the library
// reaches another instance's implementation directly.
#pragma once

#include <string_view>

#include "Ko/Property.h"
#include "kocore/object.h"
#include "kocore/strings.h"
#include "property_metadata.h"

namespace Vu {

// Impl declares `static constexpr GUID ClassId`; Primary derives from
// Ko::IPropertyMetadata and declares GetName.
template <class Impl, class Primary, class... Others>
class NamedPropertyObject : public Ko::Object<Impl, Primary, Others...> {
public:
    // The implementation behind an interface pointer, or null with the
    // object's refusal in `result`.
    static Impl* From(IUnknown* object, HRESULT& result) noexcept
    {
        if (!object) {
            result = SetError(E_INVALIDARG);
            return nullptr;
        }
        Impl* found = nullptr;
        result = object->QueryInterface(Impl::ClassId, reinterpret_cast<void**>(&found));
        if (FAILED(result))
            return nullptr;
        found->Release();  // the caller holds the object already
        return found;
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (out && Ko::SameId(iid, Impl::ClassId)) {
            this->AddRef();
            *out = static_cast<Impl*>(this);
            return S_OK;
        }
        return this->QueryObject(iid, out, true);
    }

    HRESULT GetMetadata(KoString* name, Ko::Variant* out) override { return m_metadata.GetMetadata(name, out); }
    HRESULT GetMetadataAt(UINT index, KoString** name, Ko::Variant* out) override
    {
        return m_metadata.GetMetadataAt(index, name, out);
    }
    HRESULT SetMetadata(KoString* name, const Ko::Variant* value) override
    {
        return m_metadata.SetMetadata(name, value);
    }
    HRESULT RemoveMetadata(KoString* name) override { return m_metadata.RemoveMetadata(name); }

    HRESULT GetName(KoString** out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        return Ko_DuplicateString(m_name.Get(), out);
    }

    // Library-internal helpers.
    MetadataMap& Metadata() noexcept { return m_metadata; }
    KoString* NameString() const noexcept { return m_name.Get(); }
    // A stored form names its nested sets after the items holding them.
    HRESULT SetNameString(std::string_view text) noexcept
    {
        KoString* copy = NewString(text);
        if (!copy && !text.empty())
            return E_OUTOFMEMORY;
        *m_name.ReleaseAndGetAddressOf() = copy;
        return S_OK;
    }
    // Stores the text as "UI-DisplayName".
    HRESULT SetDisplayName(std::string_view text) noexcept
    {
        return Guarded([&] {
            Ko::Variant name;
            name.type = Ko::VariantTypeString;
            name.value.string = NewString(text);
            if (!name.value.string && !text.empty())
                return E_OUTOFMEMORY;
            return m_metadata.Set(Ko::MetadataDisplayName, name);
        });
    }

protected:
    // The name is shared (a reference header is copied).
    explicit NamedPropertyObject(KoString* name) noexcept : m_name(name) {}

    StringHolder m_name;
    MetadataMap m_metadata;
};

}  // namespace Vu
