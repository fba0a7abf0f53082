// Ko_WriteBitmap: a bitmap encoded by any codec into a buffer that owns the
// encoder's bytes.
#include <cstring>
#include <string_view>

#include "Ko/Bitmap.h"
#include "Ko/Buffer.h"
#include "Ko/Property.h"
#include "Ko/PropertySet.h"
#include "Ko/Variant.h"
#include "kobitmap/bitmap.h"
#include "kobitmap/codec.h"
#include "kocore/buffer.h"
#include "kocore/error.h"

namespace {

using ko::codec::OptionId;

struct NamedOption {
    std::string_view name;
    OptionId id;
};

// ApplyOptions compares these names exactly, so "jpegquality" matches nothing. A new option needs
// a row here to be reachable by name.
constexpr NamedOption kOptions[] = {
    {"Mode", OptionId::Mode},
    {"JpegQuality", OptionId::JpegQuality},
    {"JpegOptimize", OptionId::JpegOptimize},
    {"JpegSmoothing", OptionId::JpegSmoothing},
    {"JpegPredictor", OptionId::JpegPredictor},
    {"JpegPointTransform", OptionId::JpegPointTransform},
    {"JpegLsError", OptionId::JpegLsError},
};

template <class T>
struct Held {
    // Filled through its address by calls that hand out a reference. The destructor gives that
    // reference back, also when the loop in ApplyOptions leaves an iteration early with continue.
    T* p = nullptr;
    ~Held()
    {
        if (p)
            p->Release();
    }
};

// Passes the set's recognised properties to the encoder in index order. Items that cannot be read,
// are no properties or have an unknown name are passed over without an error.
void ApplyOptions(Ko::IPropertySet* options, ko::codec::basic_encoder& encoder)
{
    const UINT count = options->GetCount();
    for (UINT i = 0; i < count; ++i) {
        Held<Ko::IProperty> item;
        if (FAILED(options->GetAt(i, &item.p)) || !item.p)
            continue;
        // Nested sets are items too; only properties carry options.
        Held<Ko::IProperty> property;
        if (FAILED(item.p->QueryInterface(Ko::IProperty::IID, reinterpret_cast<void**>(&property.p))) || !property.p)
            continue;
        KoString* name = nullptr;
        if (FAILED(property.p->GetName(&name)) || !name)
            continue;
        // Only a view into the string's storage, so the string is freed after the search and not
        // before.
        const std::string_view text(name->data, name->length);
        const NamedOption* found = nullptr;
        for (const NamedOption& option : kOptions)
            if (option.name == text)
                found = &option;
        Ko_FreeString(name);
        if (!found)
            continue;
        Ko::Variant value;
        // Stays 0 when GetValue fails, and the option is then set to 0.
        int32_t number = 0;
        if (SUCCEEDED(property.p->GetValue(&value)))
            value.TryGetInt32(number);
        Ko_DestroyVariant(&value);
        encoder.SetOption(found->id, number);
    }
}

// The bitmap's pixels as a pixel buffer: shared for the library's own
// bitmaps, copied from what the interface reports for any other.
ko::pixel_buffer PixelsOf(Ko::IBitmap* bitmap)
{
    Vu::Bitmap* own = nullptr;
    if (SUCCEEDED(Vu::Bitmap::FromInterface(bitmap, &own)) && own) {
        // Taken before the release, while the reference from FromInterface still keeps the bitmap
        // alive.
        ko::pixel_buffer shared = own->Pixels();
        own->Release();
        return shared;
    }
    ko::pixel_buffer copy;
    copy.AllocateWithDpi(bitmap->GetWidth(), bitmap->GetHeight(), bitmap->GetPixelFormat(), bitmap->GetDpiX(),
                         bitmap->GetDpiY());
    // The copy takes the source's bytes as one block in the layout that AllocateWithDpi gave the
    // buffer. Null pixels or a zero length skip it.
    if (const BYTE* pixels = bitmap->GetPixels(); pixels && copy.GetByteLength())
        std::memcpy(copy.pixels, pixels, copy.GetByteLength());
    return copy;
}

}  // namespace

KO_API HRESULT Ko_WriteBitmap(Ko::IBitmap* bitmap, UINT codec, Ko::IPropertySet* options, Ko::IBuffer** out)
{
    if (!bitmap || !out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return Vu::Guarded([&]() -> HRESULT {
        auto encoder = ko::codec::create_encoder(codec);
        // Options go in before Encode so that they are set when the frame is written.
        if (options)
            ApplyOptions(options, *encoder);
        encoder->Encode(PixelsOf(bitmap));
        ko::codec::byte_array bytes = encoder->TakeOutput();
        encoder.reset();
        // Ownership leaves the byte array here, so its destructor will not free what the buffer
        // adopts. An encoder without output gives a null block, which becomes an empty buffer.
        const ko::codec::byte_array::block block = bytes.release();
        // The buffer takes the encoder's storage over: no copy of the bytes.
        Vu::Buffer* buffer = block.first ? Vu::Buffer::Adopt(block.first, block.end, block.capacityEnd) : Vu::Buffer::Create(0);
        if (!buffer) {
            Vu::SetError(E_OUTOFMEMORY);
            return S_OK;
        }
        *out = buffer;
        return S_OK;
    });
}
