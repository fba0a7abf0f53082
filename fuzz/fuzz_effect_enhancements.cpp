// The factory's effects by name and the direct operations with parameters
// taken from the input (NaN, infinities, negative and huge values), and the
// two enhancements with every parameter random, on small float bitmaps.
#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <string>

#include "Ko/Ko.h"
#include "fuzz_window_size.h"

namespace {

float Float(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t Size(const uint8_t* p) { return qm::fuzz::WindowSize(Word(p)); }

Ko::Variant Number(uint8_t kind, const uint8_t* p)
{
    Ko::Variant v;
    switch (kind % 3) {
    case 0: Ko_InitVariantFromFloat32(&v, Float(p)); break;
    case 1: Ko_InitVariantFromInt32(&v, static_cast<int32_t>(Size(p)) * ((p[0] & 0x20) ? -1 : 1)); break;
    default: Ko_InitVariantFromUInt32(&v, Size(p)); break;
    }
    return v;
}

// A size of the resized picture: small ones (0 included), or ones so large
// that the picture's bytes pass what a bitmap may hold, which must be refused
// at once. Sizes in between are honest work that merely takes long (a
// 100 million pixel resize runs for seconds in this build) and would stop the
// run as a time-out without showing a fault.
Ko::Variant OutputSize(uint8_t kind, const uint8_t* p)
{
    Ko::Variant v;
    const uint32_t raw = Word(p);
    const uint32_t size = raw % 16 == 0 ? (raw | 0x40000000u) : raw % 97;
    switch (kind % 3) {
    case 0: {
        const float f = Float(p);
        Ko_InitVariantFromFloat32(&v, std::isfinite(f) && std::fabs(f) >= 97 ? std::fmod(f, 97.0f) : f);
        break;
    }
    case 1: Ko_InitVariantFromInt32(&v, static_cast<int32_t>(size % 97) * ((p[0] & 0x20) ? -1 : 1)); break;
    default: Ko_InitVariantFromUInt32(&v, size); break;
    }
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 64)
        return 0;
    const bool colour = data[1] & 1;
    const uint32_t width = data[2] % 40 + 1, height = data[3] % 40 + 1;
    const std::size_t samples = std::size_t{width} * height * (colour ? 3 : 1);
    std::string pixels(samples * 4, '\0');
    std::memcpy(pixels.data(), data + 64, std::min(pixels.size(), size - 64));
    Ko::Bitmap bitmap;
    if (FAILED(Ko_CreateBitmapFromMemory(width, height, colour ? Ko::Rgb96Float : Ko::Gray32Float, 96, 96,
                                         pixels.data(), static_cast<UINT>(pixels.size()),
                                         bitmap.ReleaseAndGetAddressOf())))
        return 0;
    const Ko::EffectFactory factory = Ko::EffectFactory::Get();
    Ko::IEffectAPI* api = factory.GetAPI();
    const float a = Float(data + 4), b = Float(data + 8);
    const uint32_t k = Size(data + 12);
    Ko::Bitmap made;
    switch (data[0] % 24) {
    case 0: api->Invert(bitmap.Get(), a); break;
    case 1: api->Rescale(bitmap.Get(), a, b); break;
    case 2: api->Window(bitmap.Get(), a, b, a, b); break;
    case 3: api->Normalize(bitmap.Get(), a, b); break;
    case 4: api->Standardize(bitmap.Get(), a, b); break;
    case 5: api->AdaptiveNormalize(bitmap.Get(), a, b); break;
    case 6: api->BrightnessContrast(bitmap.Get(), a, b); break;
    case 7: api->Clamp(bitmap.Get(), a, b); break;
    case 8: api->Gamma(bitmap.Get(), a); break;
    case 9: api->Blur(bitmap.Get(), k); break;
    case 10: api->MedianBlur(bitmap.Get(), k); break;
    case 11: api->WaveletDenoise(bitmap.Get(), a); break;
    case 12: api->Sharpen(bitmap.Get(), k, a); break;
    case 13: api->UnsharpMask(bitmap.Get(), k, a); break;
    case 14: api->Equalize(bitmap.Get()); break;
    case 15: api->CLAHE(bitmap.Get(), k, a); break;
    case 16: api->Resize(bitmap.Get(), k % 97, Size(data + 16) % 97, made.ReleaseAndGetAddressOf()); break;
    case 17: api->FlipH(bitmap.Get(), made.ReleaseAndGetAddressOf()); break;
    case 18: api->FlipV(bitmap.Get(), made.ReleaseAndGetAddressOf()); break;
    case 19: api->Rotate(bitmap.Get(), static_cast<INT>(Word(data + 12)), made.ReleaseAndGetAddressOf()); break;
    default: {
        // An effect by the name in the input (mostly one of the two
        // enhancements), each of its parameters set from the input.
        static const char* const kNames[] = {"LaplacianPyramid", "GeneralIoEnhancement", "CornerCut", "Resize"};
        std::string name = kNames[data[0] % 4];
        if (data[1] & 0x80)
            name.assign(reinterpret_cast<const char*>(data + 16), data[5] % 24);
        const Ko::BitmapEffect effect = factory.CreateEffect(name.c_str());
        if (!effect)
            return 0;
        const Ko::PropertySet parameters = effect.GetParameters();
        Ko::PropertySet values("fuzz");
        for (UINT i = 0; i < parameters.GetCount() && i < 12; ++i) {
            const std::string item = parameters.GetAt(i).GetName();
            const bool outputSize = item == "Width" || item == "Height";
            const Ko::Variant v = outputSize ? OutputSize(data[20 + i], data + 24 + 3 * i)
                                             : Number(data[20 + i], data + 24 + 3 * i);
            values.AddProperty(item.c_str(), static_cast<Ko::VariantType>(v.type)).SetValue(v);
        }
        effect.Configure(values.Get());
        effect.Apply(bitmap.Get());
        break;
    }
    }
    return 0;
}
