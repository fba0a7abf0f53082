// Variant exports: records in the caller's memory.
#include "Ko/PropertySet.h"
#include "kocore/error.h"
#include "variant_ops.h"

namespace {

namespace V = Vu::Variants;

template <class Store>
HRESULT InitPlain(Ko::Variant* variant, UINT type, Store store) noexcept
{
    if (!variant)
        return Vu::SetError(E_INVALIDARG);
    V::Zero(*variant);
    variant->type = type;
    store(variant->value);
    return S_OK;
}

HRESULT InitObject(Ko::Variant* variant, UINT type, IUnknown* object) noexcept
{
    if (!variant)
        return Vu::SetError(E_INVALIDARG);
    if (object)
        object->AddRef();
    V::Zero(*variant);
    variant->type = type;
    variant->value.unknown = object;  // every object slot shares these bytes
    return S_OK;
}

}  // namespace

KO_API HRESULT Ko_InitVariant(Ko::Variant* variant, UINT type)
{
    return InitPlain(variant, type, [](Ko::Variant::Value&) {});
}

KO_API HRESULT Ko_InitVariantFromBool(Ko::Variant* variant, BOOL value)
{
    return InitPlain(variant, Ko::VariantTypeBool, [&](Ko::Variant::Value& v) { v.boolean = value; });
}

KO_API HRESULT Ko_InitVariantFromInt8(Ko::Variant* variant, int8_t value)
{
    return InitPlain(variant, Ko::VariantTypeInt8, [&](Ko::Variant::Value& v) { v.int8 = value; });
}

KO_API HRESULT Ko_InitVariantFromUInt8(Ko::Variant* variant, uint8_t value)
{
    return InitPlain(variant, Ko::VariantTypeUInt8, [&](Ko::Variant::Value& v) { v.uint8 = value; });
}

KO_API HRESULT Ko_InitVariantFromInt16(Ko::Variant* variant, int16_t value)
{
    return InitPlain(variant, Ko::VariantTypeInt16, [&](Ko::Variant::Value& v) { v.int16 = value; });
}

KO_API HRESULT Ko_InitVariantFromUInt16(Ko::Variant* variant, uint16_t value)
{
    return InitPlain(variant, Ko::VariantTypeUInt16, [&](Ko::Variant::Value& v) { v.uint16 = value; });
}

KO_API HRESULT Ko_InitVariantFromInt32(Ko::Variant* variant, int32_t value)
{
    return InitPlain(variant, Ko::VariantTypeInt32, [&](Ko::Variant::Value& v) { v.int32 = value; });
}

KO_API HRESULT Ko_InitVariantFromUInt32(Ko::Variant* variant, uint32_t value)
{
    return InitPlain(variant, Ko::VariantTypeUInt32, [&](Ko::Variant::Value& v) { v.uint32 = value; });
}

KO_API HRESULT Ko_InitVariantFromInt64(Ko::Variant* variant, int64_t value)
{
    return InitPlain(variant, Ko::VariantTypeInt64, [&](Ko::Variant::Value& v) { v.int64 = value; });
}

KO_API HRESULT Ko_InitVariantFromUInt64(Ko::Variant* variant, uint64_t value)
{
    return InitPlain(variant, Ko::VariantTypeUInt64, [&](Ko::Variant::Value& v) { v.uint64 = value; });
}

KO_API HRESULT Ko_InitVariantFromFloat32(Ko::Variant* variant, float value)
{
    return InitPlain(variant, Ko::VariantTypeFloat32, [&](Ko::Variant::Value& v) { v.float32 = value; });
}

KO_API HRESULT Ko_InitVariantFromFloat64(Ko::Variant* variant, double value)
{
    return InitPlain(variant, Ko::VariantTypeFloat64, [&](Ko::Variant::Value& v) { v.float64 = value; });
}

KO_API HRESULT Ko_InitVariantFromDateTime(Ko::Variant* variant, Ko::DateTime value)
{
    return InitPlain(variant, Ko::VariantTypeDateTime, [&](Ko::Variant::Value& v) { v.dateTime = value.value; });
}

KO_API HRESULT Ko_InitVariantFromHWND(Ko::Variant* variant, HWND value)
{
    return InitPlain(variant, Ko::VariantTypeHWND, [&](Ko::Variant::Value& v) { v.hwnd = value; });
}

KO_API HRESULT Ko_InitVariantFromString(Ko::Variant* variant, KoString* value)
{
    if (!variant)
        return Vu::SetError(E_INVALIDARG);
    V::Zero(*variant);
    variant->type = Ko::VariantTypeString;
    // An owned string gains a reference; a reference header is copied.
    return Ko_DuplicateString(value, &variant->value.string);
}

KO_API HRESULT Ko_InitVariantFromPath(Ko::Variant* variant, Ko::IPath* value)
{
    return InitObject(variant, Ko::VariantTypePath, value);
}

KO_API HRESULT Ko_InitVariantFromBlob(Ko::Variant* variant, Ko::IBuffer* value)
{
    return InitObject(variant, Ko::VariantTypeBlob, value);
}

KO_API HRESULT Ko_InitVariantFromProps(Ko::Variant* variant, Ko::IPropertySet* value)
{
    return InitObject(variant, Ko::VariantTypeProps, value);
}

KO_API HRESULT Ko_InitVariantFromUnknown(Ko::Variant* variant, IUnknown* value)
{
    return InitObject(variant, Ko::VariantTypeUnknown, value);
}

KO_API HRESULT Ko_InitVariantFromVector(Ko::Variant* variant, const Ko::Variant* elements, UINT count)
{
    if (!variant)
        return Vu::SetError(E_INVALIDARG);
    return V::InitVector(*variant, elements, count);
}

KO_API HRESULT Ko_SwapVariant(Ko::Variant* first, Ko::Variant* second)
{
    if (!first || !second)
        return Vu::SetError(E_INVALIDARG);
    const Ko::Variant::Value value = first->value;
    const UINT type = first->type;
    const UINT count = first->count;
    first->type = second->type;
    first->count = second->count;
    first->value = second->value;
    second->type = type;
    second->count = count;
    second->value = value;
    return S_OK;
}

KO_API HRESULT Ko_CopyVariant(Ko::Variant* destination, const Ko::Variant* source)
{
    if (!destination || !source)
        return Vu::SetError(E_INVALIDARG);
    return V::Copy(*destination, *source);
}

KO_API HRESULT Ko_CloneVariant(Ko::Variant* destination, const Ko::Variant* source)
{
    if (!destination || !source)
        return Vu::SetError(E_INVALIDARG);
    return V::Clone(*destination, *source);
}

KO_API HRESULT Ko_ConvertVariant(Ko::Variant* destination, const Ko::Variant* source, UINT type)
{
    if (!destination || !source)
        return Vu::SetError(E_INVALIDARG);
    return V::Convert(*destination, *source, type);
}

KO_API HRESULT Ko_ClearVariant(Ko::Variant* variant)
{
    if (!variant)
        return Vu::SetError(E_INVALIDARG);
    const UINT type = variant->type;
    V::ReleaseValue(*variant);
    V::Zero(*variant);
    variant->type = type;
    return S_OK;
}

KO_API HRESULT Ko_DestroyVariant(Ko::Variant* variant)
{
    if (!variant)
        return Vu::SetError(E_INVALIDARG);
    V::ReleaseValue(*variant);
    V::Zero(*variant);
    return S_OK;
}

KO_API INT Ko_CompareVariant(const Ko::Variant* first, const Ko::Variant* second)
{
    return V::Compare(first, second, nullptr);
}

KO_API INT Ko_CompareVariantEx(const Ko::Variant* first, const Ko::Variant* second, HRESULT* conversion)
{
    return V::Compare(first, second, conversion);
}
