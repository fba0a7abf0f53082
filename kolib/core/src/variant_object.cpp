// Vu::Variant: one variant on the heap behind Ko::IVariant. Typed setters
// convert into the held type, typed getters out of it; the held type changes
// only through SetVariant and SetHWND.
#include <cstring>

#include "Ko/PropertySet.h"
#include "kocore/error.h"
#include "kocore/object.h"
#include "variant_ops.h"

namespace Vu {
namespace {

namespace V = Variants;

// The system's invalid-operation error in HRESULT form.
constexpr HRESULT kInvalidOperation = static_cast<HRESULT>(0x800710DDu);

class Variant final : public Ko::Object<Variant, Ko::IVariant> {
public:
    explicit Variant(UINT type) noexcept { m_held.type = type; }
    ~Variant() override = default;  // the held record releases its value

    HRESULT GetVariant(Ko::Variant* out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        std::memcpy(static_cast<void*>(out), &m_held, sizeof m_held);
        return S_OK;
    }
    HRESULT SetVariant(const Ko::Variant* in) override
    {
        if (!in)
            return SetError(E_INVALIDARG);
        std::memcpy(static_cast<void*>(&m_held), in, sizeof m_held);
        return S_OK;
    }
    UINT GetType() override { return m_held.type; }

    HRESULT SetBool(BOOL value) override { return SetPlain(Ko::VariantTypeBool, [&](auto& v) { v.boolean = value; }); }
    HRESULT SetInt8(int8_t value) override { return SetPlain(Ko::VariantTypeInt8, [&](auto& v) { v.int8 = value; }); }
    HRESULT SetUInt8(uint8_t value) override { return SetPlain(Ko::VariantTypeUInt8, [&](auto& v) { v.uint8 = value; }); }
    HRESULT SetInt16(int16_t value) override { return SetPlain(Ko::VariantTypeInt16, [&](auto& v) { v.int16 = value; }); }
    HRESULT SetUInt16(uint16_t value) override
    {
        return SetPlain(Ko::VariantTypeUInt16, [&](auto& v) { v.uint16 = value; });
    }
    HRESULT SetInt32(int32_t value) override { return SetPlain(Ko::VariantTypeInt32, [&](auto& v) { v.int32 = value; }); }
    HRESULT SetUInt32(uint32_t value) override
    {
        return SetPlain(Ko::VariantTypeUInt32, [&](auto& v) { v.uint32 = value; });
    }
    HRESULT SetInt64(int64_t value) override { return SetPlain(Ko::VariantTypeInt64, [&](auto& v) { v.int64 = value; }); }
    HRESULT SetUInt64(uint64_t value) override
    {
        return SetPlain(Ko::VariantTypeUInt64, [&](auto& v) { v.uint64 = value; });
    }
    HRESULT SetFloat32(float value) override
    {
        return SetPlain(Ko::VariantTypeFloat32, [&](auto& v) { v.float32 = value; });
    }
    HRESULT SetFloat64(double value) override
    {
        return SetPlain(Ko::VariantTypeFloat64, [&](auto& v) { v.float64 = value; });
    }
    HRESULT SetString(KoString* value) override
    {
        return SetPlain(Ko::VariantTypeString, [&](auto& v) { v.string = value; });
    }
    HRESULT SetDateTime(Ko::DateTime value) override
    {
        return SetPlain(Ko::VariantTypeDateTime, [&](auto& v) { v.dateTime = value.value; });
    }
    HRESULT SetPath(Ko::IPath* value) override { return SetPlain(Ko::VariantTypePath, [&](auto& v) { v.path = value; }); }
    HRESULT SetBlob(Ko::IBuffer* value) override { return SetPlain(Ko::VariantTypeBlob, [&](auto& v) { v.blob = value; }); }
    HRESULT SetProps(Ko::IPropertySet* value) override
    {
        return SetPlain(Ko::VariantTypeProps, [&](auto& v) { v.props = value; });
    }
    HRESULT SetUnknown(IUnknown* value) override
    {
        return SetPlain(Ko::VariantTypeUnknown, [&](auto& v) { v.unknown = value; });
    }

    HRESULT SetHWND(HWND value) override
    {
        const UINT type = m_held.type;
        ReleaseHeld(type);
        if (type != Ko::VariantTypeEmpty && type != Ko::VariantTypeHWND)
            return SetError(E_NOTIMPL);
        m_held.type = Ko::VariantTypeHWND;
        m_held.value.hwnd = value;
        return S_OK;
    }

    HRESULT ResizeVector(UINT count) override
    {
        if (m_held.type != Ko::VariantTypeVector)
            return SetError(kInvalidOperation);
        Ko::Variant* fresh = nullptr;
        if (count) {
            fresh = V::NewElementArray(count);
            if (!fresh)
                return E_OUTOFMEMORY;  // the old array stays
        }
        Ko::Variant* old = m_held.value.elements;
        const UINT oldCount = m_held.count;
        if (old) {
            const UINT kept = oldCount < count ? oldCount : count;
            std::memcpy(static_cast<void*>(fresh), old, std::size_t{kept} * sizeof(Ko::Variant));
            for (UINT i = 0; i < kept; ++i)
                V::Zero(old[i]);  // moved out
            for (UINT i = kept; i < oldCount; ++i)
                Ko_DestroyVariant(&old[i]);
            V::ReleaseElementArray(old, oldCount);
        }
        m_held.value.elements = fresh;
        m_held.count = count;
        return S_OK;
    }

    HRESULT SetAt(UINT index, const Ko::Variant* value) override
    {
        if (m_held.type != Ko::VariantTypeVector)
            return SetError(kInvalidOperation);
        if (index >= m_held.count || !m_held.value.elements)
            return SetError(E_BOUNDS);
        if (!value)
            return SetError(E_INVALIDARG);
        Ko::Variant& element = m_held.value.elements[index];
        Ko_DestroyVariant(&element);
        return V::Copy(element, *value);
    }

    HRESULT GetBool(BOOL* out) override { return GetPlain(out, Ko::VariantTypeBool, [](auto& v) { return v.boolean; }); }
    HRESULT GetInt8(int8_t* out) override { return GetPlain(out, Ko::VariantTypeInt8, [](auto& v) { return v.int8; }); }
    HRESULT GetUInt8(uint8_t* out) override { return GetPlain(out, Ko::VariantTypeUInt8, [](auto& v) { return v.uint8; }); }
    HRESULT GetInt16(int16_t* out) override { return GetPlain(out, Ko::VariantTypeInt16, [](auto& v) { return v.int16; }); }
    HRESULT GetUInt16(uint16_t* out) override
    {
        return GetPlain(out, Ko::VariantTypeUInt16, [](auto& v) { return v.uint16; });
    }
    HRESULT GetInt32(int32_t* out) override { return GetPlain(out, Ko::VariantTypeInt32, [](auto& v) { return v.int32; }); }
    HRESULT GetUInt32(uint32_t* out) override
    {
        return GetPlain(out, Ko::VariantTypeUInt32, [](auto& v) { return v.uint32; });
    }
    HRESULT GetInt64(int64_t* out) override { return GetPlain(out, Ko::VariantTypeInt64, [](auto& v) { return v.int64; }); }
    HRESULT GetUInt64(uint64_t* out) override
    {
        return GetPlain(out, Ko::VariantTypeUInt64, [](auto& v) { return v.uint64; });
    }
    HRESULT GetFloat32(float* out) override
    {
        return GetPlain(out, Ko::VariantTypeFloat32, [](auto& v) { return v.float32; });
    }
    HRESULT GetFloat64(double* out) override
    {
        return GetPlain(out, Ko::VariantTypeFloat64, [](auto& v) { return v.float64; });
    }
    HRESULT GetString(KoString** out) override
    {
        return GetPlain(out, Ko::VariantTypeString, [](auto& v) { return v.string; });
    }
    HRESULT GetDateTime(Ko::DateTime* out) override
    {
        return GetPlain(out, Ko::VariantTypeDateTime, [](auto& v) { return Ko::DateTime{v.dateTime}; });
    }
    HRESULT GetPath(Ko::IPath** out) override { return GetPlain(out, Ko::VariantTypePath, [](auto& v) { return v.path; }); }
    HRESULT GetBlob(Ko::IBuffer** out) override
    {
        if (m_held.type != Ko::VariantTypeBlob)
            return E_NOTIMPL;
        return GetPlain(out, Ko::VariantTypeBlob, [](auto& v) { return v.blob; });
    }
    HRESULT GetProps(Ko::IPropertySet** out) override
    {
        return GetPlain(out, Ko::VariantTypeProps, [](auto& v) { return v.props; });
    }
    HRESULT GetUnknown(IUnknown** out) override
    {
        return GetPlain(out, Ko::VariantTypeUnknown, [](auto& v) { return v.unknown; });
    }
    HRESULT GetHWND(HWND* out) override
    {
        if (m_held.type != Ko::VariantTypeHWND)
            return SetError(E_NOTIMPL);
        return GetPlain(out, Ko::VariantTypeHWND, [](auto& v) { return v.hwnd; });
    }

    UINT GetCount() override { return m_held.type == Ko::VariantTypeVector ? m_held.count : 0; }

    HRESULT GetAt(UINT index, Ko::Variant* out) override
    {
        if (m_held.type != Ko::VariantTypeVector)
            return SetError(E_NOTIMPL);
        if (index >= m_held.count || !m_held.value.elements)
            return SetError(E_BOUNDS);
        if (!out)
            return SetError(E_INVALIDARG);
        return V::Copy(*out, m_held.value.elements[index]);
    }

private:
    // Releases the held value; the type stays with a zero value.
    void ReleaseHeld(UINT type) noexcept
    {
        V::ReleaseValue(m_held);
        V::Zero(m_held);
        m_held.type = type;
    }

    // The given value, borrowed, as a variant of the setter's type, converted
    // into the held type.
    template <class Fill>
    HRESULT SetPlain(UINT type, Fill fill) noexcept
    {
        const UINT heldType = m_held.type;
        ReleaseHeld(heldType);
        Ko::Variant given;
        given.type = type;
        fill(given.value);
        Ko::Variant converted;
        const HRESULT result = V::Convert(converted, given, heldType);
        V::Zero(given);  // borrowed: nothing of it is released
        if (SUCCEEDED(result)) {
            std::memcpy(static_cast<void*>(&m_held), &converted, sizeof converted);
            V::Zero(converted);  // handed over
        }
        return result;
    }

    // The held value converted to `type`; what it owns goes to out.
    template <class T, class Take>
    HRESULT GetPlain(T* out, UINT type, Take take) noexcept
    {
        if (!out)
            return SetError(E_INVALIDARG);
        Ko::Variant converted;
        const HRESULT result = V::Convert(converted, m_held, type);
        if (FAILED(result))
            return result;
        *out = take(converted.value);
        V::Zero(converted);  // its reference, if any, now belongs to the caller
        return result;
    }

    Ko::Variant m_held;
};

}  // namespace
}  // namespace Vu

KO_API HRESULT Ko_CreateVariant(UINT type, Ko::IVariant** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return Vu::Guarded([&] {
        auto* variant = new Vu::Variant(type);
        if (!variant)
            return E_OUTOFMEMORY;
        *out = variant;
        return S_OK;
    });
}
