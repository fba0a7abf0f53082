// The process-wide factory: the registry in order, creation by name, empty
// pipelines, reference counting that does nothing; the direct operations
// against the effects of the same names on the same bitmaps, and their
// refusals of null, foreign and wrong-format bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Ko/BitmapEffect.h"
#include "kocore/object.h"

namespace effect_factory_test {

// Checks the effect factory and its direct operations, mostly by running two routes to one result
// and comparing raw bytes. The small helpers build typed variants, repeatable test images and byte
// snapshots; the tests feed these to effects made by name and to the API object obtained from the
// same factory. The factory is shared by all the tests, while bitmaps, effects and property sets
// are built afresh inside each one. Refusals are checked by return code and, for several of them,
// by confirming that the pixels or the output pointer did not change.
Ko::Variant F32(float v)
{
    Ko::Variant x;
    Ko_InitVariantFromFloat32(&x, v);
    return x;
}
// The variant kind matters as much as the number, since the pairing test declares each property
// with the kind its variant carries.
Ko::Variant U32(uint32_t v)
{
    Ko::Variant x;
    Ko_InitVariantFromUInt32(&x, v);
    return x;
}
Ko::Variant I32(int32_t v)
{
    Ko::Variant x;
    Ko_InitVariantFromInt32(&x, v);
    return x;
}

// Uses the stored length rather than a terminator, and turns a null string into an empty one so
// that a comparison fails instead of crashing.
std::string Text(KoString* s) { return s ? std::string(s->data, s->length) : std::string(); }

// Fills the plane with a fixed pattern, so two calls with the same arguments give equal images. As
// 37 and 101 share no factor, any 101 samples in a row are distinct, from 0.1 up to about 0.892;
// sample 1 is 0.1 + 0.8 * 37 / 101, about 0.393. Other formats are converted from this float
// plane.
Ko::Bitmap Image(uint32_t w, uint32_t h, Ko::PixelFormat format = Ko::Gray32Float)
{
    std::vector<float> s(std::size_t{w} * h);
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = 0.1f + 0.8f * static_cast<float>((i * 37) % 101) / 101.0f;
    Ko::Bitmap b;
    Ko_CreateBitmapFromMemory(w, h, Ko::Gray32Float, 96, 96, s.data(), static_cast<UINT>(s.size() * 4),
                              b.ReleaseAndGetAddressOf());
    if (format == Ko::Gray32Float)
        return b;
    Ko::Bitmap converted;
    Ko_ConvertBitmap(b.Get(), format, converted.ReleaseAndGetAddressOf());
    return converted;
}

// Reads the size of a pixel from the format value: bits 16 to 19 hold the channel count and the
// low byte the bits per channel. Three channels of 32 bits make 12 bytes, so a 32 x 24 image has
// 9216. Rows are taken as packed, with no padding.
std::size_t ByteLength(const Ko::Bitmap& b)
{
    const uint32_t f = b.Get()->GetPixelFormat();
    return std::size_t{(f >> 16) & 0xF} * ((f & 0xFF) / 8) * b.GetWidth() * b.GetHeight();
}

// Returns a copy, so a snapshot taken before a call stays valid for comparison after the bitmap
// has been changed in place.
std::vector<uint8_t> Bytes(const Ko::Bitmap& b) { return {b.GetPixels(), b.GetPixels() + ByteLength(b)}; }

TEST(EffectFactory, RegistryInOrderAndCreationByName)
{
    const Ko::EffectFactory factory = Ko::EffectFactory::Get();
    ASSERT_FALSE(!factory);
    // The position in this array is the expected registry index, so a new effect needs its name at
    // the matching place and the bounds 22 below raised.
    const char* names[] = {"Invert",    "Clamp",       "Rescale",  "Window",  "Normalize",        "AdaptiveNormalize",
                           "BC",        "Gamma",       "Blur",     "MedianBlur", "WaveletDenoise", "Sharpen",
                           "UnsharpMask", "Equalize",  "CLAHE",    "LaplacianPyramid", "GeneralIoEnhancement",
                           "CornerCut", "FlipH",       "FlipV",    "Rotate",  "Resize"};
    for (UINT i = 0; i < 22; ++i) {
        KoString* name = nullptr;
        GUID id{};
        ASSERT_EQ(factory->EnumEffects(i, &name, &id), S_OK);
        EXPECT_EQ(Text(name), names[i]);
        const Ko::BitmapEffect effect = factory.CreateEffect(names[i]);
        ASSERT_FALSE(!effect) << names[i];
        KoString* setName = nullptr;
        effect.GetParameters()->GetName(&setName);
        EXPECT_EQ(Text(setName), names[i]);
        Ko_FreeString(setName);
        // The id reported by the registry must be one the created effect really answers. A
        // successful query adds a reference, which is released straight away.
        void* family = nullptr;
        EXPECT_EQ(effect->QueryInterface(id, &family), S_OK) << names[i];
        if (family)
            static_cast<IUnknown*>(family)->Release();
        Ko_FreeString(name);
    }
    KoString* name = nullptr;
    GUID id{};
    // Index 17 is CornerCut, which is listed under the mask interface, while Invert at index 0 is
    // listed under the general effect interface.
    ASSERT_EQ(factory->EnumEffects(17, &name, &id), S_OK);
    EXPECT_TRUE(Ko::SameId(id, Ko::IBitmapMask::IID));
    Ko_FreeString(name);
    EXPECT_EQ(factory->EnumEffects(0, &name, &id), S_OK);
    EXPECT_TRUE(Ko::SameId(id, Ko::IBitmapEffect::IID));
    Ko_FreeString(name);
    // Cleared so that the null check below can show that the two calls past the end wrote no name.
    name = nullptr;
    // Running off the end returns 1, which is S_FALSE and a success code, so callers must compare
    // with S_OK to end a loop. The largest UINT is tried as well, to catch an index that wraps.
    EXPECT_EQ(factory->EnumEffects(22, &name, &id), 1);
    EXPECT_EQ(factory->EnumEffects(std::numeric_limits<UINT>::max(), &name, &id), 1);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(factory->EnumEffects(3, nullptr, &id), E_INVALIDARG);

    for (const char* other : {"invert", "Inverted", ""}) {
        // A marker address that is never dereferenced. It stays a raw pointer because a smart
        // handle would try to release it.
        Ko::IBitmapEffect* untouched = reinterpret_cast<Ko::IBitmapEffect*>(uintptr_t{0x5A5A5A50});
        Ko::detail::TextArgument text(other);
        // Names match exactly: a different case or a longer name finds nothing, returns 1 and
        // leaves the output pointer as it was.
        EXPECT_EQ(factory->CreateEffect(text.string, &untouched), 1) << other;
        EXPECT_EQ(untouched, reinterpret_cast<Ko::IBitmapEffect*>(uintptr_t{0x5A5A5A50}));
    }
    // Two effects of one name are separate objects with separate parameters, so setting Size to 9
    // on the first must not reach the second.
    const Ko::BitmapEffect a = factory.CreateEffect("Blur"), b = factory.CreateEffect("Blur");
    EXPECT_NE(a.Get(), b.Get());
    a.GetParameters().GetProperty("Size").SetValue(U32(9));
    uint32_t size = 0;
    b.GetParameters().GetValue("Size").TryGetUInt32(size);
    EXPECT_NE(size, 9u);

    // A pipeline's name is only a label: calling it Invert does not put an Invert effect in it.
    const Ko::EffectPipeline pipeline = factory.CreatePipeline("Invert");
    ASSERT_FALSE(!pipeline);
    EXPECT_EQ(pipeline.GetCount(), 0u);
    KoString* pipelineName = nullptr;
    pipeline.GetParameters()->GetName(&pipelineName);
    EXPECT_EQ(Text(pipelineName), "Invert");
    Ko_FreeString(pipelineName);
}

TEST(EffectFactory, OneObjectWithoutReferenceCounting)
{
    Ko::IEffectFactory* first = nullptr;
    Ko::IEffectFactory* second = nullptr;
    ASSERT_EQ(Ko_GetEffectFactory(&first), S_OK);
    // Releases far more often than the one reference obtained; an object that really counted would
    // be destroyed here.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(first->Release(), 1u);
    ASSERT_EQ(Ko_GetEffectFactory(&second), S_OK);
    EXPECT_EQ(first, second);
    Ko::IEffectAPI* api = Ko::EffectFactory::Get().GetAPI();
    ASSERT_NE(api, nullptr);
    Ko::IEffectFactory* back = nullptr;
    // The API and the factory lead back to the same pointer through QueryInterface. The extra
    // reference needs no Release, as counting has no effect on this object.
    ASSERT_EQ(api->QueryInterface(Ko::IEffectFactory::IID, reinterpret_cast<void**>(&back)), S_OK);
    EXPECT_EQ(back, first);
    void* none = nullptr;
    EXPECT_EQ(first->QueryInterface(Ko::IPropertySet::IID, &none), E_NOINTERFACE);
    EXPECT_EQ(first->QueryInterface(Ko::IEffectAPI::IID, nullptr), E_INVALIDARG);
    EXPECT_EQ(Ko_GetEffectFactory(nullptr), E_INVALIDARG);
}

// One row of the comparison table. A row fills either direct or returning and leaves the other
// empty, and the test tells the two kinds apart by whether direct is set.
struct Pairing {
    const char* effect;
    std::vector<std::pair<const char*, Ko::Variant>> parameters;
    std::function<HRESULT(Ko::IEffectAPI*, Ko::IBitmap*)> direct;  // in place
    std::function<HRESULT(Ko::IEffectAPI*, Ko::IBitmap*, Ko::IBitmap**)> returning;
};

// Runs each row twice on equal images, once as a configured effect and once as a direct call, and
// requires identical bytes rather than close values.
TEST(EffectApi, EveryOperationGivesTheEffectsPixels)
{
    const Ko::EffectFactory factory = Ko::EffectFactory::Get();
    Ko::IEffectAPI* api = factory.GetAPI();
    // The numbers in the parameter list and in the lambda must agree within a row. Each row also
    // has to work in gray and in colour, which rules out Gamma, whose effect refuses colour.
    const std::vector<Pairing> table = {
        {"Invert", {}, [](auto* a, auto* b) { return a->Invert(b, 1.0f); }, {}},
        {"Rescale", {{"Slope", F32(1.5f)}, {"Intercept", F32(-0.2f)}},
         [](auto* a, auto* b) { return a->Rescale(b, 1.5f, -0.2f); }, {}},
        {"Window", {{"WindowCenter", F32(0.4f)}, {"WindowWidth", F32(0.5f)}, {"Min", F32(0.1f)}, {"Max", F32(0.9f)}},
         [](auto* a, auto* b) { return a->Window(b, 0.4f, 0.5f, 0.1f, 0.9f); }, {}},
        {"Normalize", {{"Min", F32(0.2f)}, {"Max", F32(0.7f)}},
         [](auto* a, auto* b) { return a->Normalize(b, 0.2f, 0.7f); }, {}},
        {"AdaptiveNormalize", {{"Low", I32(3)}, {"High", I32(5)}},
         [](auto* a, auto* b) { return a->AdaptiveNormalize(b, 3.0f, 5.0f); }, {}},
        {"BC", {{"Brightness", F32(0.4f)}, {"Contrast", F32(1.5f)}},
         [](auto* a, auto* b) { return a->BrightnessContrast(b, 0.4f, 1.5f); }, {}},
        {"Clamp", {{"Min", F32(0.3f)}, {"Max", F32(0.6f)}}, [](auto* a, auto* b) { return a->Clamp(b, 0.3f, 0.6f); }, {}},
        {"Blur", {{"Size", U32(5)}}, [](auto* a, auto* b) { return a->Blur(b, 5); }, {}},
        {"MedianBlur", {{"Size", U32(3)}}, [](auto* a, auto* b) { return a->MedianBlur(b, 3); }, {}},
        {"WaveletDenoise", {{"Threshold", F32(0.05f)}}, [](auto* a, auto* b) { return a->WaveletDenoise(b, 0.05f); }, {}},
        {"Sharpen", {{"Size", U32(3)}, {"Amount", F32(30)}}, [](auto* a, auto* b) { return a->Sharpen(b, 3, 30); }, {}},
        {"UnsharpMask", {{"Size", U32(5)}, {"Amount", F32(0.7f)}},
         [](auto* a, auto* b) { return a->UnsharpMask(b, 5, 0.7f); }, {}},
        {"Equalize", {}, [](auto* a, auto* b) { return a->Equalize(b); }, {}},
        {"CLAHE", {{"Scale", U32(4)}, {"Limit", F32(2.0f)}}, [](auto* a, auto* b) { return a->CLAHE(b, 4, 2.0f); }, {}},
        {"FlipH", {}, {}, [](auto* a, auto* b, auto** o) { return a->FlipH(b, o); }},
        {"FlipV", {}, {}, [](auto* a, auto* b, auto** o) { return a->FlipV(b, o); }},
        {"Rotate", {{"Angle", I32(90)}}, {}, [](auto* a, auto* b, auto** o) { return a->Rotate(b, 90, o); }},
        {"Resize", {{"Width", U32(23)}, {"Height", U32(41)}}, {},
         [](auto* a, auto* b, auto** o) { return a->Resize(b, 23, 41, o); }},
    };
    for (Ko::PixelFormat format : {Ko::Gray32Float, Ko::Rgb96Float}) {
        for (const Pairing& p : table) {
            const Ko::BitmapEffect effect = factory.CreateEffect(p.effect);
            Ko::PropertySet set("p");
            // The property takes its type from the variant itself, so a number built with the
            // wrong helper reaches Configure with the wrong type.
            for (const auto& [name, value] : p.parameters)
                set.AddProperty(name, static_cast<Ko::VariantType>(value.type)).SetValue(value);
            ASSERT_EQ(effect.Configure(set.Get()), S_OK) << p.effect;
            // Two separate images are needed because the effect overwrites the one it is applied
            // to.
            Ko::Bitmap byEffect = Image(32, 24, format);
            Ko::Bitmap byCall = Image(32, 24, format);
            ASSERT_EQ(effect.Apply(byEffect.Get()), S_OK) << p.effect;
            if (p.direct) {
                ASSERT_EQ(p.direct(api, byCall.Get()), S_OK) << p.effect;
            } else {
                // Operations that return a new bitmap must leave their source alone, so its bytes
                // are saved first.
                const std::vector<uint8_t> source = Bytes(byCall);
                Ko::Bitmap made;
                ASSERT_EQ(p.returning(api, byCall.Get(), made.ReleaseAndGetAddressOf()), S_OK) << p.effect;
                EXPECT_EQ(Bytes(byCall), source) << p.effect << " changed its source";
                // From here the result stands in for the in-place image, and the checks below
                // serve both kinds of row.
                byCall = made;
            }
            // Stops at a wrong width before the bytes are compared; a wrong height then shows as a
            // different byte count.
            ASSERT_EQ(byCall.GetWidth(), byEffect.GetWidth()) << p.effect;
            EXPECT_EQ(Bytes(byCall), Bytes(byEffect)) << p.effect << " format " << std::hex << format;
        }
    }
}

TEST(EffectApi, RefusalsAndShortcuts)
{
    Ko::IEffectAPI* api = Ko::EffectFactory::Get().GetAPI();
    EXPECT_EQ(api->Invert(nullptr, 1.0f), E_INVALIDARG);
    Ko::IBitmap* untouched = reinterpret_cast<Ko::IBitmap*>(uintptr_t{0x5A5A5A50});
    EXPECT_EQ(api->Resize(nullptr, 2, 2, &untouched), E_INVALIDARG);
    Ko::Bitmap gray = Image(8, 8);
    EXPECT_EQ(api->Resize(gray.Get(), 2, 2, nullptr), E_INVALIDARG);
    EXPECT_EQ(api->ApplyPalette(gray.Get(), nullptr), E_INVALIDARG);

    // A foreign object answering IBitmap is refused by its own QueryInterface.
    class Foreign final : public Ko::Object<Foreign, Ko::IBitmap> {
    public:
        // Describes a valid one-pixel gray float bitmap, so the refusal below comes from the
        // object's origin and not from its format or size.
        Ko::PixelFormat GetPixelFormat() override { return Ko::Gray32Float; }
        UINT GetWidth() override { return 1; }
        UINT GetHeight() override { return 1; }
        double GetDpiX() override { return 96; }
        double GetDpiY() override { return 96; }
        BYTE* GetPixels() override { return reinterpret_cast<BYTE*>(&m_sample); }
        HRESULT CreateHBITMAP(HBITMAP*) override { return E_NOTIMPL; }
        HRESULT GetWicSource(GUID, IWICBitmapSource**) override { return E_NOTIMPL; }
        // The only pixel of the bitmap, read back after the refused call to show that nothing was
        // written to it.
        float m_sample = 0.5f;
    };
    Ko::Handle<Ko::IBitmap> foreign;
    *foreign.ReleaseAndGetAddressOf() = new Foreign();
    EXPECT_EQ(api->Invert(foreign.Get(), 1.0f), E_NOINTERFACE);
    EXPECT_EQ(static_cast<Foreign*>(foreign.Get())->m_sample, 0.5f);

    Ko::Bitmap gray8 = Image(8, 8, Ko::Gray8);
    const std::vector<uint8_t> before = Bytes(gray8);
    // Only the sign is checked: any failing HRESULT will do, but the pixels must be unchanged.
    EXPECT_LT(api->Invert(gray8.Get(), 1.0f), 0);
    EXPECT_EQ(Bytes(gray8), before);

    Ko::Bitmap gray16 = Image(8, 8, Ko::Gray16);
    // A gamma of 1 changes nothing and succeeds even for Gray16, a format that the next line shows
    // is refused for a gamma of 2.
    EXPECT_EQ(api->Gamma(gray16.Get(), 1.0f), S_OK);
    EXPECT_LT(api->Gamma(gray16.Get(), 2.0f), 0);
    const std::vector<uint8_t> floats = Bytes(gray);
    // A blur of size 1 must leave the bytes identical. Size 3 then has to change them, which
    // proves the comparison can see a blur on this image.
    EXPECT_EQ(api->Blur(gray.Get(), 1), S_OK);
    EXPECT_EQ(Bytes(gray), floats);
    EXPECT_EQ(api->Blur(gray.Get(), 3), S_OK);
    EXPECT_NE(Bytes(gray), floats);

    Ko::Bitmap colour = Image(8, 8, Ko::Rgb96Float);
    EXPECT_LT(api->Standardize(colour.Get(), 0, 1), 0);
    std::vector<float> quarter(8 * 8 * 3, 0.25f);
    Ko::Bitmap rgb;
    Ko_CreateBitmapFromMemory(8, 8, Ko::Rgb96Float, 96, 96, quarter.data(), 8 * 8 * 12, rgb.ReleaseAndGetAddressOf());
    ASSERT_EQ(api->Invert(rgb.Get(), 1.0f), S_OK);
    // Float 77 is the third channel of pixel 25, as 77 = 25 * 3 + 2, so this also shows that
    // inversion reaches beyond the first channel: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(reinterpret_cast<const float*>(rgb.GetPixels())[77], 0.75f);
    // The Gamma effect takes gray only; the direct call takes colour too.
    EXPECT_EQ(api->Gamma(colour.Get(), 2.0f), S_OK);
    EXPECT_LT(Ko::EffectFactory::Get().CreateEffect("Gamma").Apply(colour.Get()), 0);

    Ko::Bitmap wide = Image(64, 48);
    Ko::Bitmap turned;
    // A quarter turn swaps the sides in the new bitmap, giving width 48, while the source keeps
    // its 64.
    ASSERT_EQ(api->Rotate(wide.Get(), 90, turned.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(turned.GetWidth(), 48u);
    EXPECT_EQ(wide.GetWidth(), 64u);

    const uint8_t entries[4] = {10, 20, 30, 40};
    Ko::Handle<Ko::IPalette> palette;
    ASSERT_EQ(Ko_CreatePalette(4, Ko::Gray8, entries, 4, palette.ReleaseAndGetAddressOf()), S_OK);
    // Indices 4 and 255 lie past the four entries and take the last one, 40, just as index 3 does.
    const uint8_t indices[4] = {0, 3, 4, 255};
    Ko::Bitmap indexed;
    Ko_CreateBitmapFromMemory(4, 1, Ko::Gray8, 96, 96, indices, 4, indexed.ReleaseAndGetAddressOf());
    ASSERT_EQ(api->ApplyPalette(indexed.Get(), palette.Get()), S_OK);
    EXPECT_EQ(Bytes(indexed), (std::vector<uint8_t>{10, 40, 40, 40}));
}

// A constant plane standardizes to the target mean whatever the constant
// and the plane's size, also when the constant has no exact float form and
// its computed deviation is not exactly 0; so does a plane whose samples
// differ by no more than rounding. Any other plane gets the target spread.
TEST(EffectApi, StandardizeOfAConstantPlaneGivesTheTargetMean)
{
    Ko::IEffectAPI* api = Ko::EffectFactory::Get().GetAPI();
    // Builds a gray float bitmap by asking the callback for each sample by its running index, row
    // after row.
    const auto plane = [](uint32_t w, uint32_t h, const std::function<float(std::size_t)>& sample) {
        std::vector<float> s(std::size_t{w} * h);
        for (std::size_t i = 0; i < s.size(); ++i)
            s[i] = sample(i);
        Ko::Bitmap b;
        Ko_CreateBitmapFromMemory(w, h, Ko::Gray32Float, 96, 96, s.data(), static_cast<UINT>(s.size() * 4),
                                  b.ReleaseAndGetAddressOf());
        return b;
    };
    const auto samples = [](const Ko::Bitmap& b) {
        const auto* f = reinterpret_cast<const float*>(b.GetPixels());
        return std::vector<float>(f, f + std::size_t{b.GetWidth()} * b.GetHeight());
    };
    struct Size {
        uint32_t w, h;
    };
    // Sizes run from a single sample to 700000, because rounding error in a running sum depends on
    // how many samples are added.
    for (const Size size : {Size{1, 1}, Size{3, 5}, Size{64, 48}, Size{1000, 700}, Size{4099, 3}}) {
        for (const float constant : {0.3f, 0.7f, 0.1f, 1.0f / 3.0f, -0.3f, 123.456f, 1e-3f, 0.0f}) {
            SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h) + " of " + std::to_string(constant));
            Ko::Bitmap b = plane(size.w, size.h, [&](std::size_t) { return constant; });
            ASSERT_EQ(api->Standardize(b.Get(), 0.5f, 0.1f), S_OK);
            const std::vector<float> out = samples(b);
            // Exact equality is possible because 0.5 has an exact float form; a single sample off
            // by one rounding step fails the count.
            EXPECT_EQ(std::count(out.begin(), out.end(), 0.5f), static_cast<std::ptrdiff_t>(out.size()));
        }
        // One float step apart: no spread beyond rounding.
        const float low = 0.7f, high = std::nextafter(low, 1.0f);
        // Even indices get the low value and odd ones the high, so the 1 x 1 plane holds only the
        // low one.
        Ko::Bitmap steps = plane(size.w, size.h, [&](std::size_t i) { return i % 2 ? high : low; });
        ASSERT_EQ(api->Standardize(steps.Get(), 0.5f, 0.1f), S_OK);
        const std::vector<float> out = samples(steps);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0.5f), static_cast<std::ptrdiff_t>(out.size()));
    }
    // A plane with a real spread gets the target mean and deviation.
    Ko::Bitmap spread = plane(1000, 700, [](std::size_t i) { return 0.3f + 1e-4f * static_cast<float>(i % 7); });
    ASSERT_EQ(api->Standardize(spread.Get(), 0.5f, 0.1f), S_OK);
    const std::vector<float> out = samples(spread);
    // Sums in double, so that adding 700000 values does not itself use up the 1e-5 tolerance.
    double sum = 0.0, squares = 0.0;
    for (const float v : out)
        sum += v;
    const double mean = sum / static_cast<double>(out.size());
    for (const float v : out)
        squares += (v - mean) * (v - mean);
    EXPECT_NEAR(mean, 0.5, 1e-5);
    // Divides by the full sample count, so the target is the deviation of the whole plane and not
    // an estimate from a sample.
    EXPECT_NEAR(std::sqrt(squares / static_cast<double>(out.size())), 0.1, 1e-5);
}

}  // namespace effect_factory_test
