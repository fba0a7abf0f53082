/*
 * Offers effects in two ways: as objects made by name from a fixed registry, and as direct calls
 * that run one operation on a bitmap. Registry entries and the strings in m_names share their
 * index, so a name found in one selects the creator in the other. Direct calls resolve the bitmap
 * to the library's own class through Own, then work on its pixels in place or build a new buffer
 * that is handed out as a new bitmap. One static factory object serves all callers and does not
 * count references.
 */
#include "koeffects/effect_factory.h"

#include <cstring>
#include <vector>

#include "kobitmap/bitmap.h"
#include "kobitmap/resize.h"
#include "kocore/error.h"
#include "kocore/strings.h"
#include "koeffects/corner_cut.h"
#include "koeffects/general_io_enhancement.h"
#include "koeffects/named_effects.h"
#include "koeffects/operations.h"
#include "koeffects/pipeline.h"
#include "koeffects/pyramid_effect.h"

namespace Vu {

namespace {

namespace fx = ko::effects;
using Creator = Ko::Handle<Ko::IBitmapEffect> (*)();

// Gives the registered effects one common signature, so that their creators fit in one table. A
// failed Create yields an empty handle, and the cast keeps it null.
template <class X>
Ko::Handle<Ko::IBitmapEffect> Make()
{
    Ko::Handle<X> made = Effects::Create<X>();
    return Ko::Handle<Ko::IBitmapEffect>(static_cast<Ko::IBitmapEffect*>(made.Get()));
}

struct Entry {
    Creator create;
    // Names an interface that several entries can share; the name is what tells entries apart.
    GUID classId;
    const char* name;
};

// The order here is the order EnumEffects reports. A new effect needs its line here and a higher
// count in the assertion below.
const Entry kRegistry[] = {
    {&Make<Effects::Invert>, Ko::IBitmapEffect::IID, "Invert"},
    {&Make<Effects::Clamp>, Ko::IBitmapEffect::IID, "Clamp"},
    {&Make<Effects::Rescale>, Ko::IBitmapEffect::IID, "Rescale"},
    {&Make<Effects::Window>, Ko::IBitmapEffect::IID, "Window"},
    {&Make<Effects::Normalize>, Ko::IBitmapEffect::IID, "Normalize"},
    {&Make<Effects::AdaptiveNormalize>, Ko::IBitmapEffect::IID, "AdaptiveNormalize"},
    {&Make<Effects::BC>, Ko::IBitmapEffect::IID, "BC"},
    {&Make<Effects::Gamma>, Ko::IBitmapEffect::IID, "Gamma"},
    {&Make<Effects::Blur>, Ko::BitmapEffects::INoiseRemoval::IID, "Blur"},
    {&Make<Effects::MedianBlur>, Ko::BitmapEffects::INoiseRemoval::IID, "MedianBlur"},
    {&Make<Effects::WaveletDenoise>, Ko::BitmapEffects::INoiseRemoval::IID, "WaveletDenoise"},
    {&Make<Effects::Sharpen>, Ko::BitmapEffects::IDetailEnhancement::IID, "Sharpen"},
    {&Make<Effects::UnsharpMask>, Ko::BitmapEffects::IDetailEnhancement::IID, "UnsharpMask"},
    {&Make<Effects::Equalize>, Ko::BitmapEffects::IContrastEnhancement::IID, "Equalize"},
    {&Make<Effects::CLAHE>, Ko::BitmapEffects::IContrastEnhancement::IID, "CLAHE"},
    {&Make<Effects::LaplacianPyramidAlgorithm>, Ko::BitmapEffects::ICompositeAlgorithm::IID, "LaplacianPyramid"},
    {&Make<Effects::GeneralIoEnhancement>, Ko::BitmapEffects::ICompositeAlgorithm::IID, "GeneralIoEnhancement"},
    {&Make<Effects::CornerCut>, Ko::IBitmapMask::IID, "CornerCut"},
    {&Make<Effects::FlipH>, Ko::BitmapEffects::ITransform::IID, "FlipH"},
    {&Make<Effects::FlipV>, Ko::BitmapEffects::ITransform::IID, "FlipV"},
    {&Make<Effects::Rotate>, Ko::BitmapEffects::ITransform::IID, "Rotate"},
    {&Make<Effects::Resize>, Ko::BitmapEffects::ITransform::IID, "Resize"},
};
static_assert(std::size(kRegistry) == 22);

// The bitmap's library implementation with its reference, or the failure.
HRESULT Own(Ko::IBitmap* bitmap, Ko::Handle<Ko::IBitmap>& hold, Bitmap*& own)
{
    if (!bitmap)
        return SetError(E_INVALIDARG);
    // The reference this gives passes to hold below; own is a bare pointer that stays good as long
    // as hold lives.
    const HRESULT hr = Bitmap::FromInterface(bitmap, &own);
    if (FAILED(hr))
        return hr;
    *hold.ReleaseAndGetAddressOf() = own;
    return S_OK;
}

template <class F>
HRESULT InPlace(Ko::IBitmap* bitmap, F&& operation)
{
    Ko::Handle<Ko::IBitmap> hold;
    Bitmap* own = nullptr;
    const HRESULT hr = Own(bitmap, hold, own);
    if (FAILED(hr))
        return hr;
    // The plane operations raise std::bad_cast for a format they do not take, so they run inside
    // Guarded and not directly under the interface call.
    return Guarded([&] {
        operation(own->MutablePixels());
        return S_OK;
    });
}

template <class F>
HRESULT Returning(Ko::IBitmap* bitmap, Ko::IBitmap** out, F&& operation)
{
    if (!bitmap || !out)
        return SetError(E_INVALIDARG);
    Ko::Handle<Ko::IBitmap> hold;
    Bitmap* own = nullptr;
    const HRESULT hr = Own(bitmap, hold, own);
    if (FAILED(hr))
        return hr;
    return Guarded([&] {
        // The source is read through Pixels and the operation makes a separate buffer, which is
        // then moved into the new bitmap.
        ko::pixel_buffer made = operation(own->Pixels());
        Ko::IBitmap* result = nullptr;
        const HRESULT handed = HandOut(std::move(made), &result);
        if (SUCCEEDED(handed))
            *out = result;
        else
            *out = nullptr;
        return handed;
    });
}

class EffectFactory final : public Ko::IEffectFactory, public Ko::IEffectAPI {
public:
    EffectFactory()
    {
        // With the room reserved, push_back below does not reallocate, so it cannot throw and lose
        // the string just made.
        m_names.reserve(std::size(kRegistry));
        for (const Entry& entry : kRegistry) {
            KoString* name = NewString(entry.name);
            if (!name) {
                // The destructor does not run for an object whose constructor throws, so the
                // strings made so far are freed here.
                for (KoString* made : m_names)
                    Ko_FreeString(made);
                throw std::bad_alloc();
            }
            m_names.push_back(name);
        }
    }
    ~EffectFactory()
    {
        for (KoString* name : m_names)
            Ko_FreeString(name);
    }

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        // IUnknown is answered with the IEffectFactory base, so that both interfaces lead to the
        // same identity pointer. No AddRef follows, as the count is fixed.
        if (Ko::SameId(iid, Ko::IEffectFactory::IID) || Ko::SameId(iid, IUnknown::IID)) {
            *out = static_cast<Ko::IEffectFactory*>(this);
            return S_OK;
        }
        if (Ko::SameId(iid, Ko::IEffectAPI::IID)) {
            *out = static_cast<Ko::IEffectAPI*>(this);
            return S_OK;
        }
        return SetError(E_NOINTERFACE);
    }
    // The object is static and is not destroyed by its last Release, so both calls just report 1.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }

    HRESULT CreateEffect(KoString* name, Ko::IBitmapEffect** out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        for (std::size_t i = 0; i < m_names.size(); ++i) {
            // Names match in full and by case: "blur" does not find "Blur".
            if (!Same(name, m_names[i]))
                continue;
            Ko::Handle<Ko::IBitmapEffect> made = kRegistry[i].create();
            if (!made) {
                *out = nullptr;
                return SetError(E_OUTOFMEMORY);
            }
            *out = made.Get();
            // The caller needs a reference of its own, since made gives up its one at the end of
            // the scope.
            made->AddRef();
            return S_OK;
        }
        // Unknown and null names end here. FAILED does not see 1 as a failure and *out is left
        // unwritten, so callers must compare the result with S_OK.
        return 1;
    }

    HRESULT CreatePipeline(KoString* name, Ko::IEffectPipeline** out) override
    {
        if (!out)
            return SetError(E_INVALIDARG);
        Pipeline* pipeline = Pipeline::Create(name);
        if (!pipeline) {
            *out = nullptr;
            return SetError(E_OUTOFMEMORY);
        }
        *out = pipeline;
        return S_OK;
    }

    HRESULT EnumEffects(UINT index, KoString** name, GUID* classId) override
    {
        // Tested before the pointers, so a loop can count up until it gets 1: with 22 entries, 0
        // to 21 are valid and 22 ends it.
        if (index >= m_names.size())
            return 1;
        if (!name || !classId)
            return SetError(E_INVALIDARG);
        *classId = kRegistry[index].classId;
        return Ko_DuplicateString(m_names[index], name);
    }

    HRESULT Invert(Ko::IBitmap* b, float maximum) override
    {
        // Inverting is a rescale with slope -1: for a maximum of 1, a sample of 0.25 becomes 0.75.
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::Rescale(p, -1.0f, maximum); });
    }
    HRESULT Rescale(Ko::IBitmap* b, float slope, float intercept) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::Rescale(p, slope, intercept); });
    }
    HRESULT Window(Ko::IBitmap* b, float centre, float width, float low, float high) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::Window(p, centre, width, low, high); });
    }
    HRESULT ApplyPalette(Ko::IBitmap* b, Ko::IPalette* palette) override
    {
        if (!b || !palette)
            return SetError(E_INVALIDARG);
        Ko::Handle<Ko::IBitmap> hold;
        Bitmap* own = nullptr;
        HRESULT hr = Own(b, hold, own);
        if (FAILED(hr))
            return hr;
        Palette* entries = nullptr;
        // Asks by class id for the library's own Palette, whose entry buffer the lookup reads;
        // held takes over the reference this gives.
        hr = palette->QueryInterface(Palette::ClassId, reinterpret_cast<void**>(&entries));
        if (FAILED(hr))
            return hr;
        Ko::Handle<Ko::IPalette> held;
        *held.ReleaseAndGetAddressOf() = entries;
        return Guarded([&] {
            // The lookup's result replaces the buffer itself, so the bitmap has the entries'
            // format afterwards.
            fx::ApplyPalette(own->MutablePixels(), entries->Entries());
            return S_OK;
        });
    }
    HRESULT Normalize(Ko::IBitmap* b, float low, float high) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::Normalize(p, low, high); });
    }
    HRESULT Standardize(Ko::IBitmap* b, float mean, float deviation) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::Standardize(p, mean, deviation); });
    }
    HRESULT AdaptiveNormalize(Ko::IBitmap* b, float low, float high) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) {
            // The caller gives percentages and the operation takes fractions: 2 and 98 become 0.02
            // and 0.98.
            fx::AdaptiveNormalize(p, static_cast<float>(low / 100.0), static_cast<float>(high / 100.0));
        });
    }
    HRESULT BrightnessContrast(Ko::IBitmap* b, float brightness, float contrast) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::BC(p, brightness, contrast); });
    }
    HRESULT Clamp(Ko::IBitmap* b, float low, float high) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::Clamp(p, low, high); });
    }
    HRESULT Gamma(Ko::IBitmap* b, float gamma) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) {
            // Raising v to 1 gives v, so the work is skipped, and the operation's format check
            // with it.
            if (gamma != 1.0f)
                fx::Gamma(p, gamma);
        });
    }
    HRESULT Blur(Ko::IBitmap* b, UINT size) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) {
            // A size of 0 or 1 reaches no neighbouring pixel, so the image stays as it is.
            if (size > 1)
                fx::Blur(p, size);
        });
    }
    HRESULT MedianBlur(Ko::IBitmap* b, UINT size) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) {
            if (size > 1)
                fx::MedianBlur(p, size);
        });
    }
    HRESULT WaveletDenoise(Ko::IBitmap* b, float threshold) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::WaveletDenoise(p, threshold); });
    }
    HRESULT Sharpen(Ko::IBitmap* b, UINT size, float amount) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::Sharpen(p, size, amount); });
    }
    HRESULT UnsharpMask(Ko::IBitmap* b, UINT size, float amount) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::UnsharpMask(p, size, amount); });
    }
    HRESULT Equalize(Ko::IBitmap* b) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::Equalize(p); });
    }
    HRESULT CLAHE(Ko::IBitmap* b, UINT tiles, float clipLimit) override
    {
        return InPlace(b, [&](ko::pixel_buffer& p) { fx::CLAHE(p, static_cast<float>(tiles), clipLimit); });
    }
    HRESULT Resize(Ko::IBitmap* b, UINT width, UINT height, Ko::IBitmap** out) override
    {
        return Returning(b, out, [&](const ko::pixel_buffer& p) { return ko::codec::resize_pixels(p, width, height); });
    }
    HRESULT FlipH(Ko::IBitmap* b, Ko::IBitmap** out) override
    {
        return Returning(b, out, [&](const ko::pixel_buffer& p) { return fx::FlipH(p); });
    }
    HRESULT FlipV(Ko::IBitmap* b, Ko::IBitmap** out) override
    {
        return Returning(b, out, [&](const ko::pixel_buffer& p) { return fx::FlipV(p); });
    }
    HRESULT Rotate(Ko::IBitmap* b, INT angle, Ko::IBitmap** out) override
    {
        // Quarter turns of 90 or 270 degrees swap width and height, which is why the result is a
        // new bitmap.
        return Returning(b, out, [&](const ko::pixel_buffer& p) { return fx::Rotate(p, angle); });
    }

private:
    // By content, case-sensitive; a null name equals nothing.
    static bool Same(KoString* a, KoString* b) noexcept
    {
        // Tested first, because the lengths are read through both pointers.
        if (!a || !b)
            return false;
        // One shared string needs no comparison; otherwise equal lengths are required before
        // memcmp, so that it does not read past the shorter string.
        return a == b || (a->length == b->length && std::memcmp(a->data, b->data, a->length) == 0);
    }

    // Owned here and left unchanged after construction, so index i stays paired with kRegistry[i].
    std::vector<KoString*> m_names;
};

}  // namespace

Ko::IEffectFactory* GetEffectFactory()
{
    // Built on the first call, and once even if threads race, by the language's rule for local
    // statics; if the constructor throws, the next call tries again.
    static EffectFactory factory;
    return &factory;
}

}  // namespace Vu

KO_API HRESULT Ko_GetEffectFactory(Ko::IEffectFactory** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    // The first call builds the factory and may throw std::bad_alloc, which must not leave an
    // exported function.
    return Vu::Guarded([&] {
        *out = Vu::GetEffectFactory();
        return S_OK;
    });
}
