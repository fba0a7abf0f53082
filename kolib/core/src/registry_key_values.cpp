#include "registry_key_values.h"

#include <cstring>

#include "kocore/buffer.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "variant_ops.h"

namespace Vu::System {
namespace {

namespace V = Variants;

template <class T>
void PutLittleEndian(std::vector<BYTE>& bytes, T value)
{
    bytes.resize(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);  // the machine is little-endian, as the registry
}

// A number from at most its own width of stored bytes; missing bytes are zero.
template <class T>
T GetLittleEndian(const BYTE* bytes, std::size_t size)
{
    T number = 0;
    if (size)
        std::memcpy(&number, bytes, size < sizeof number ? size : sizeof number);
    return number;
}

HRESULT EncodeConverted(const Ko::Variant& value, UINT through, RegistryData& data)
{
    Ko::Variant converted;
    const HRESULT result = V::Convert(converted, value, through);
    if (FAILED(result))
        return result;
    return EncodeRegistryValue(converted, data);
}

void AppendText(std::vector<BYTE>& bytes, const KoString* text)
{
    const std::string_view view = StringView(text);
    bytes.insert(bytes.end(), view.begin(), view.end());
}

}  // namespace

HRESULT EncodeRegistryValue(const Ko::Variant& value, RegistryData& data)
{
    data.bytes.clear();
    switch (value.type) {
    case Ko::VariantTypeEmpty:
        data.type = REG_NONE;
        return S_OK;
    case Ko::VariantTypeBool:
        data.type = REG_DWORD;
        PutLittleEndian<uint32_t>(data.bytes, value.value.boolean != 0 ? 1 : 0);
        return S_OK;
    case Ko::VariantTypeInt8:
    case Ko::VariantTypeInt16:
    case Ko::VariantTypeInt32:
    case Ko::VariantTypeUInt8:
    case Ko::VariantTypeUInt16:
        // Negative values keep their 32-bit two's-complement pattern.
        return EncodeConverted(value, Ko::VariantTypeUInt32, data);
    case Ko::VariantTypeUInt32:
        data.type = REG_DWORD;
        PutLittleEndian(data.bytes, value.value.uint32);
        return S_OK;
    case Ko::VariantTypeInt64:
        return EncodeConverted(value, Ko::VariantTypeUInt64, data);
    case Ko::VariantTypeUInt64:
        data.type = REG_QWORD;
        PutLittleEndian(data.bytes, value.value.uint64);
        return S_OK;
    case Ko::VariantTypeFloat32:
        data.type = REG_BINARY;
        PutLittleEndian(data.bytes, static_cast<double>(value.value.float32));
        return S_OK;
    case Ko::VariantTypeFloat64:
        data.type = REG_BINARY;
        PutLittleEndian(data.bytes, value.value.float64);
        return S_OK;
    case Ko::VariantTypeString:
        data.type = REG_SZ;  // the bytes without a terminator
        AppendText(data.bytes, value.value.string);
        return S_OK;
    case Ko::VariantTypeBlob: {
        Ko::IBuffer* buffer = value.value.blob;
        if (!buffer)
            return SetError(E_INVALIDARG);
        data.type = REG_BINARY;
        const BYTE* first = buffer->GetData();
        if (first)
            data.bytes.assign(first, first + buffer->GetSize());
        return S_OK;
    }
    case Ko::VariantTypeVector: {
        std::vector<BYTE> bytes;
        for (UINT i = 0; i < value.count && value.value.elements; ++i) {
            const Ko::Variant& element = value.value.elements[i];
            if (element.type == Ko::VariantTypeString) {
                AppendText(bytes, element.value.string);
            } else {
                Ko::Variant text;
                const HRESULT result = V::Convert(text, element, Ko::VariantTypeString);
                if (FAILED(result))
                    return result;
                AppendText(bytes, text.value.string);
            }
            bytes.push_back(0);
        }
        bytes.push_back(0);
        data.type = REG_MULTI_SZ;
        data.bytes = std::move(bytes);
        return S_OK;
    }
    case Ko::VariantTypeDateTime:
    case Ko::VariantTypePath:
    case Ko::VariantTypeProps:
    case Ko::VariantTypeUnknown:
    case Ko::VariantTypeHWND:
        // Their text; Props, Unknown and HWND have none (E_NOTIMPL).
        return EncodeConverted(value, Ko::VariantTypeString, data);
    default:
        return E_NOTIMPL;
    }
}

HRESULT DecodeRegistryValue(DWORD type, const BYTE* bytes, std::size_t size, Ko::Variant& out)
{
    switch (type) {
    case REG_NONE:
        V::Zero(out);
        return S_OK;
    case REG_SZ: {
        // Every stored byte, a stored terminator included.
        KoString* text = nullptr;
        const HRESULT result = Ko_CreateString(reinterpret_cast<const char*>(bytes), static_cast<UINT>(size), &text);
        if (FAILED(result))
            return result;
        if (!text)  // no bytes: an empty string, not the null one
            text = NewString(std::string_view());
        if (!text)
            return E_OUTOFMEMORY;
        V::Zero(out);
        out.type = Ko::VariantTypeString;
        out.value.string = text;
        return S_OK;
    }
    case REG_DWORD:
        V::Zero(out);
        out.type = Ko::VariantTypeUInt32;
        out.value.uint32 = GetLittleEndian<uint32_t>(bytes, size);
        return S_OK;
    case REG_QWORD:
        V::Zero(out);
        out.type = Ko::VariantTypeUInt64;
        out.value.uint64 = GetLittleEndian<uint64_t>(bytes, size);
        return S_OK;
    case REG_MULTI_SZ: {
        // Split at each NUL; the first empty string or the end stops.
        std::vector<std::string_view> parts;
        const char* text = reinterpret_cast<const char*>(bytes);
        std::size_t start = 0;
        while (start < size) {
            std::size_t end = start;
            while (end < size && text[end] != '\0')
                ++end;
            if (end == start)
                break;
            parts.emplace_back(text + start, end - start);
            start = end + 1;
        }
        Ko::Variant vector;
        HRESULT result = V::InitVector(vector, nullptr, static_cast<UINT>(parts.size()));
        if (FAILED(result))
            return result;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            KoString* part = NewString(parts[i]);
            if (!part)
                return E_OUTOFMEMORY;
            Ko::Variant& element = vector.value.elements[i];
            element.type = Ko::VariantTypeString;
            element.value.string = part;
        }
        std::memcpy(static_cast<void*>(&out), &vector, sizeof vector);
        V::Zero(vector);  // handed over
        return S_OK;
    }
    default: {
        // Everything else, REG_EXPAND_SZ unexpanded included, as stored bytes.
        Vu::Buffer* buffer = Vu::Buffer::CreateCopy(bytes, size);
        if (!buffer)
            return E_OUTOFMEMORY;
        V::Zero(out);
        out.type = Ko::VariantTypeBlob;
        out.value.blob = buffer;
        return S_OK;
    }
    }
}

}  // namespace Vu::System
