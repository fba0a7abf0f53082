// Releasing, sharing and deep-copying variant values, and the element arrays
// of Vectors (object blocks of 16-byte variants).
#include <cstring>
#include <new>

#include "Ko/PropertySet.h"
#include "kocore/error.h"
#include "kocore/object_block.h"
#include "kocore/strings.h"
#include "variant_ops.h"

namespace Vu::Variants {
namespace {

void ReleaseObject(IUnknown* object) noexcept
{
    if (object)
        object->Release();
}

void AddObjectRef(IUnknown* object) noexcept
{
    if (object)
        object->AddRef();
}

// A string the destination may keep: another owner of an owned string, a
// copy of a reference header.
HRESULT KeepString(KoString* string, KoString** out) noexcept
{
    return Ko_DuplicateString(string, out);
}

}  // namespace

IUnknown* ObjectOf(const Ko::Variant& variant) noexcept
{
    switch (variant.type) {
    case Ko::VariantTypePath:
        return variant.value.path;
    case Ko::VariantTypeBlob:
        return variant.value.blob;
    case Ko::VariantTypeProps:
        return variant.value.props;
    case Ko::VariantTypeUnknown:
        return variant.value.unknown;
    default:
        return nullptr;
    }
}

namespace {

bool IsPlainValue(UINT type) noexcept
{
    return (type >= Ko::VariantTypeBool && type <= Ko::VariantTypeFloat64) || type == Ko::VariantTypeDateTime ||
           type == Ko::VariantTypeHWND;
}

}  // namespace

void ReleaseValue(Ko::Variant& variant) noexcept
{
    switch (variant.type) {
    case Ko::VariantTypeString:
        ReleaseString(variant.value.string);
        break;
    case Ko::VariantTypePath:
    case Ko::VariantTypeBlob:
    case Ko::VariantTypeProps:
    case Ko::VariantTypeUnknown:
        ReleaseObject(ObjectOf(variant));
        break;
    case Ko::VariantTypeVector:
        ReleaseElementArray(variant.value.elements, variant.count);
        break;
    default:
        break;
    }
}

std::size_t VectorBytes(std::size_t count) noexcept
{
    // Element arrays are addressed with 32-bit sizes; a larger request (or
    // one whose product would wrap) is refused, never cut short.
    constexpr std::size_t limit = 0xFFFFFFFFu;
    if (count > limit / sizeof(Ko::Variant))
        return 0;
    const std::size_t bytes = count * sizeof(Ko::Variant);
    return bytes < 4 ? 4 : bytes;
}

Ko::Variant* NewElementArray(UINT count) noexcept
{
    const std::size_t bytes = VectorBytes(count);
    if (bytes == 0) {
        SetError(E_OUTOFMEMORY);
        return nullptr;
    }
    void* block = Block::Allocate(bytes);  // records E_OUTOFMEMORY itself
    if (!block)
        return nullptr;
    std::memset(block, 0, bytes);
    auto* elements = static_cast<Ko::Variant*>(block);
    for (UINT i = 0; i < count; ++i)
        new (&elements[i]) Ko::Variant();
    return elements;
}

void ReleaseElementArray(Ko::Variant* elements, UINT count) noexcept
{
    if (!elements)
        return;
    LONG remaining = 0;
    if (!Block::DropStrong(elements, remaining) || remaining != 0)
        return;
    for (UINT i = 0; i < count; ++i)
        Ko_DestroyVariant(&elements[i]);
    Block::DropAllocation(elements);
}

HRESULT InitVector(Ko::Variant& variant, const Ko::Variant* elements, UINT count) noexcept
{
    Zero(variant);
    variant.type = Ko::VariantTypeVector;
    if (count == 0)
        return S_OK;
    Ko::Variant* array = NewElementArray(count);
    if (!array)
        return E_OUTOFMEMORY;
    if (elements) {
        for (UINT i = 0; i < count; ++i) {
            Zero(array[i]);
            Copy(array[i], elements[i]);  // an element that cannot be copied stays Empty
        }
    }
    variant.count = count;
    variant.value.elements = array;
    return S_OK;
}

HRESULT Copy(Ko::Variant& destination, const Ko::Variant& source) noexcept
{
    const UINT type = source.type;
    if (type == Ko::VariantTypeEmpty) {
        Zero(destination);
        return S_OK;
    }
    if (IsPlainValue(type)) {
        Zero(destination);
        destination.type = type;
        destination.value = source.value;
        return S_OK;
    }
    switch (type) {
    case Ko::VariantTypeString: {
        KoString* kept = nullptr;
        const HRESULT result = KeepString(source.value.string, &kept);
        if (FAILED(result))
            return result;
        Zero(destination);
        destination.type = type;
        destination.value.string = kept;
        return result;
    }
    case Ko::VariantTypePath:
    case Ko::VariantTypeBlob:
    case Ko::VariantTypeProps:
    case Ko::VariantTypeUnknown:
        AddObjectRef(ObjectOf(source));
        Zero(destination);
        destination.type = type;
        destination.value = source.value;
        return S_OK;
    case Ko::VariantTypeVector:
        if (!source.value.elements)
            return InitVector(destination, nullptr, source.count);
        if (Block::TryAddStrong(source.value.elements) == 0)
            return SetError(E_POINTER);
        Zero(destination);
        destination.type = type;
        destination.count = source.count;
        destination.value.elements = source.value.elements;
        return S_OK;
    default:
        return E_NOTIMPL;
    }
}

HRESULT Clone(Ko::Variant& destination, const Ko::Variant& source) noexcept
{
    switch (source.type) {
    case Ko::VariantTypeString: {
        const KoString* text = source.value.string;
        KoString* copy = nullptr;
        if (text) {
            const HRESULT result = Ko_CreateString(text->data, text->length, &copy);
            if (FAILED(result))
                return result;
        }
        Zero(destination);
        destination.type = Ko::VariantTypeString;
        destination.value.string = copy;
        return S_OK;
    }
    case Ko::VariantTypePath: {
        Ko::IPath* copy = nullptr;
        if (source.value.path) {
            KoString* text = nullptr;
            HRESULT result = source.value.path->ToString(&text);
            if (FAILED(result))
                return result;
            result = PathFromText(StringView(text), &copy);
            ReleaseString(text);
            if (FAILED(result))
                return result;
        }
        Zero(destination);
        destination.type = Ko::VariantTypePath;
        destination.value.path = copy;
        return S_OK;
    }
    case Ko::VariantTypeBlob: {
        Ko::IBuffer* copy = nullptr;
        if (Ko::IBuffer* buffer = source.value.blob) {
            const UINT size = buffer->GetSize();
            const HRESULT result = Ko_AllocBuffer(nullptr, size, &copy);
            if (FAILED(result))
                return result;
            if (size)
                std::memcpy(copy->GetData(), buffer->GetData(), size);
        }
        Zero(destination);
        destination.type = Ko::VariantTypeBlob;
        destination.value.blob = copy;
        return S_OK;
    }
    case Ko::VariantTypeProps: {
        Ko::IPropertySet* copy = nullptr;
        HRESULT result = S_OK;
        if (source.value.props) {
            result = source.value.props->Clone(&copy);
            if (FAILED(result))
                copy = nullptr;
        }
        Zero(destination);
        destination.type = Ko::VariantTypeProps;
        destination.value.props = copy;
        return result;
    }
    case Ko::VariantTypeUnknown: {
        IUnknown* object = source.value.unknown;
        IUnknown* copy = object;
        if (object) {
            Ko::ICloneable* cloneable = nullptr;
            if (SUCCEEDED(object->QueryInterface(Ko::ICloneable::IID, reinterpret_cast<void**>(&cloneable)))) {
                copy = nullptr;
                const HRESULT result = cloneable->Clone(IUnknown::IID, reinterpret_cast<void**>(&copy));
                cloneable->Release();
                if (FAILED(result))
                    return result;
            } else {
                object->AddRef();  // not cloneable: shared
            }
        }
        Zero(destination);
        destination.type = Ko::VariantTypeUnknown;
        destination.value.unknown = copy;
        return S_OK;
    }
    case Ko::VariantTypeVector: {
        Ko::Variant fresh;
        HRESULT result = InitVector(fresh, nullptr, source.count);
        if (FAILED(result))
            return result;
        result = S_OK;
        if (source.value.elements) {
            for (UINT i = 0; i < source.count; ++i) {
                Ko::Variant& element = fresh.value.elements[i];
                result = Clone(element, source.value.elements[i]);
                if (FAILED(result))
                    Zero(element);
            }
        }
        // Bytes only: the destination held nothing, and `fresh` gives up its array.
        std::memcpy(static_cast<void*>(&destination), &fresh, sizeof fresh);
        Zero(fresh);
        return result;
    }
    default:
        return Copy(destination, source);
    }
}

}  // namespace Vu::Variants
