// Vu::Property: a named value of a fixed type, its metadata and change sinks.
#include <cstring>

#include "kocore/cloneable.h"
#include "kocore/error.h"
#include "property_objects.h"
#include "variant_ops.h"

namespace Vu {

Property* Property::Create(KoString* name, UINT type) noexcept
{
    KoString* kept = nullptr;
    if (FAILED(Ko_DuplicateString(name, &kept)))
        return nullptr;
    auto* property = new Property(kept, type);
    if (!property)
        ReleaseString(kept);
    return property;
}

const Ko::Variant* Property::TypedDefault() const
{
    const Ko::Variant* fallback = m_metadata.Find(Ko::MetadataDefault);
    return fallback && fallback->type == m_type ? fallback : nullptr;
}

HRESULT Property::SetValue(const Ko::Variant* value)
{
    if (!value)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        if (m_value.type == Ko::VariantTypeEmpty) {
            if (const Ko::Variant* fallback = TypedDefault()) {
                Ko::Variant start;
                if (SUCCEEDED(Variants::Copy(start, *fallback)))
                    m_value = std::move(start);
            }
        }
        Ko::Variant converted;
        const HRESULT conversion = Variants::Convert(converted, *value, m_type);
        // A value that does not convert is ignored, as is an equal one.
        if (SUCCEEDED(conversion) && Variants::Compare(&m_value, &converted, nullptr) != 0)
            m_value = std::move(converted);
        NotifySinks();
        return S_OK;
    });
}

HRESULT Property::GetValue(Ko::Variant* out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        if (m_value.type == m_type)
            return Variants::Copy(*out, m_value);
        if (const Ko::Variant* fallback = TypedDefault()) {
            // A vector default is handed out as a separate copy, so that
            // changes to the reported value leave the default intact.
            return fallback->type == Ko::VariantTypeVector ? Variants::Clone(*out, *fallback)
                                                           : Variants::Copy(*out, *fallback);
        }
        Variants::Zero(*out);
        return S_OK;
    });
}

HRESULT Property::CopyFrom(Ko::IProperty* other, UINT flags)
{
    HRESULT result = S_OK;
    Property* source = From(other, result);
    if (!source)
        return result;
    return Guarded([&] {
        const Ko::Variant& mine = m_value;
        const Ko::Variant& theirs = source->m_value;
        if (m_type == Ko::VariantTypeProps && source->m_type == Ko::VariantTypeProps &&
            mine.type == Ko::VariantTypeProps && mine.value.props && theirs.type == Ko::VariantTypeProps &&
            theirs.value.props)
            return mine.value.props->CopyFrom(theirs.value.props, flags);
        if (theirs.type != Ko::VariantTypeEmpty)
            return SetValue(&theirs);
        if (const Ko::Variant* fallback = source->TypedDefault()) {
            Ko::Variant copy;  // the source's default stays its own
            const HRESULT copied = Variants::Copy(copy, *fallback);
            if (FAILED(copied))
                return copied;
            return SetValue(&copy);
        }
        return S_OK;
    });
}

HRESULT Property::Clone(Ko::IProperty** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    return Guarded([&] {
        Ko::Handle<Property> copy;
        *copy.ReleaseAndGetAddressOf() = Create(m_name.Get(), m_type);
        if (!copy)
            return E_OUTOFMEMORY;
        Ko::Variant reported;
        HRESULT result = GetValue(&reported);
        if (FAILED(result))
            return result;
        result = Variants::Clone(copy->m_value, reported);
        if (FAILED(result)) {
            Variants::Zero(copy->m_value);
            return result;
        }
        result = copy->m_metadata.CopyEntriesFrom(m_metadata);
        if (FAILED(result))
            return result;
        copy->AddRef();
        *out = copy.Get();
        return S_OK;
    });
}

HRESULT Property::Clone(const GUID& iid, void** out)
{
    return CloneAsInterface<Ko::IProperty>(*this, iid, out);
}

HRESULT Property::Advise(IUnknown* sink)
{
    if (!sink)
        return SetError(E_INVALIDARG);
    Ko::IPropertyChangedEvent* events = nullptr;
    const HRESULT result = sink->QueryInterface(Ko::IPropertyChangedEvent::IID, reinterpret_cast<void**>(&events));
    if (FAILED(result))
        return result;
    return Guarded([&] {
        Ko::Handle<Ko::IPropertyChangedEvent> held(events);
        events->Release();  // `held` keeps the query's reference
        m_sinks.Add(events);
        return S_OK;
    });
}

HRESULT Property::Unadvise(IUnknown* sink)
{
    return Guarded([&] { return m_sinks.Remove(sink) ? S_OK : S_FALSE; });
}

void Property::NotifySinks() noexcept
{
    std::shared_ptr<const PropertyDelegates<Ko::IPropertyChangedEvent>::List> sinks;
    try {
        sinks = m_sinks.Snapshot();
    } catch (...) {
        return;
    }
    if (!sinks)
        return;
    for (const auto& sink : *sinks) {
        try {
            sink->OnPropertyChanged(this);
        } catch (...) {
            // A sink that fails by raising is not called again.
            try {
                m_sinks.Remove(sink.Get());
            } catch (...) {
            }
        }
    }
}

}  // namespace Vu
