// Image effects: the effect, pipeline and mask interfaces, the family
// markers, and their client holders.
#pragma once

#include "Ko/Bitmap.h"
#include "Ko/PropertySet.h"

namespace Ko {

// Configured through a property set of named parameters; applied in place
// to a library bitmap.
struct IBitmapEffect : IUnknown {
    static constexpr GUID IID = {0xE33A0B06, 0xA46C, 0x4DD3, {0x84, 0x38, 0xB3, 0xE0, 0x1F, 0xF5, 0x19, 0x9A}};
    using BaseInterface = IUnknown;

    // Takes the parameter values from the set (borrowed).
    virtual HRESULT Configure(IPropertySet* parameters) = 0;
    virtual HRESULT Apply(IBitmap* bitmap) = 0;

protected:
    ~IBitmapEffect() = default;
};

// Effects applied in the order added, inside the "P-Min"/"P-Max" range of its
// parameter set's metadata; the first mask protects part of the image.
struct IEffectPipeline : IBitmapEffect {
    static constexpr GUID IID = {0x2C4B0F31, 0x082F, 0x4765, {0x90, 0xE9, 0xA2, 0x05, 0xE5, 0xE9, 0x7D, 0xE0}};
    using BaseInterface = IBitmapEffect;

    virtual UINT GetCount() = 0;
    // E_BOUNDS for an index not below the count.
    virtual HRESULT GetAt(UINT index, IBitmapEffect** out) = 0;
    virtual HRESULT Add(IBitmapEffect* effect) = 0;

protected:
    ~IEffectPipeline() = default;
};

// Records which pixels end at which level, and forces them there later.
struct IBitmapMask : IBitmapEffect {
    static constexpr GUID IID = {0xA0256530, 0x9916, 0x4DDF, {0xB6, 0x17, 0x5F, 0x40, 0x66, 0x9E, 0xEE, 0x83}};
    using BaseInterface = IBitmapEffect;

    virtual HRESULT Prepare(IBitmap* bitmap) = 0;

protected:
    ~IBitmapMask() = default;
};

namespace BitmapEffects {

#define KO_EFFECT_FAMILY(Name, a, b, c, d0, d1, d2, d3, d4, d5, d6, d7)                         \
    struct Name : IUnknown {                                                                    \
        static constexpr GUID IID = {a, b, c, {d0, d1, d2, d3, d4, d5, d6, d7}};                \
        using BaseInterface = IUnknown;                                                         \
                                                                                                \
    protected:                                                                                  \
        ~Name() = default;                                                                      \
    };
KO_EFFECT_FAMILY(IContrastEnhancement, 0xBD4B2570, 0x082C, 0x4E2C, 0x97, 0x4D, 0x15, 0x66, 0x86, 0xAF, 0x69, 0xA0)
KO_EFFECT_FAMILY(INoiseRemoval, 0x3335B06C, 0x0FB9, 0x494A, 0xA8, 0xA3, 0x9A, 0xC2, 0x80, 0xBC, 0xA1, 0x1D)
KO_EFFECT_FAMILY(IDetailEnhancement, 0x3D3A460A, 0x8F0B, 0x44A0, 0xAB, 0x60, 0x15, 0x6A, 0x9F, 0x23, 0x73, 0xC2)
KO_EFFECT_FAMILY(ITransform, 0x3519BCE1, 0x25CC, 0x4B5D, 0xB1, 0x88, 0xE7, 0x63, 0x48, 0x1E, 0xA5, 0xF2)
KO_EFFECT_FAMILY(ICompositeAlgorithm, 0x14361956, 0x9EEF, 0x44CC, 0x96, 0x44, 0xE2, 0xF0, 0x08, 0x86, 0x19, 0x28)
#undef KO_EFFECT_FAMILY

}  // namespace BitmapEffects

namespace detail {

template <class I>
class EffectHolder : public Handle<I> {
public:
    using Handle<I>::Handle;

    HRESULT Configure(IPropertySet* parameters) const noexcept
    {
        return this->m_pointer ? this->m_pointer->Configure(parameters) : Ko_SetError(E_POINTER, nullptr);
    }
    HRESULT Apply(IBitmap* bitmap) const noexcept
    {
        return this->m_pointer ? this->m_pointer->Apply(bitmap) : Ko_SetError(E_POINTER, nullptr);
    }
    // The effect's parameter set; empty when there is none.
    PropertySet GetParameters() const noexcept
    {
        PropertySet parameters(nullptr);
        if (!this->m_pointer)
            Ko_SetError(E_POINTER, nullptr);
        else
            this->m_pointer->QueryInterface(IPropertySet::IID,
                                            reinterpret_cast<void**>(parameters.ReleaseAndGetAddressOf()));
        return parameters;
    }
};

}  // namespace detail

class BitmapEffect : public detail::EffectHolder<IBitmapEffect> {
public:
    using EffectHolder<IBitmapEffect>::EffectHolder;
};

class BitmapMask : public detail::EffectHolder<IBitmapMask> {
public:
    using EffectHolder<IBitmapMask>::EffectHolder;

    HRESULT Prepare(IBitmap* bitmap) const noexcept
    {
        return m_pointer ? m_pointer->Prepare(bitmap) : Ko_SetError(E_POINTER, nullptr);
    }
};

class EffectPipeline : public detail::EffectHolder<IEffectPipeline> {
public:
    using EffectHolder<IEffectPipeline>::EffectHolder;

    UINT GetCount() const noexcept
    {
        if (!m_pointer) {
            Ko_SetError(E_POINTER, nullptr);
            return 0;
        }
        return m_pointer->GetCount();
    }
    BitmapEffect GetAt(UINT index) const noexcept
    {
        BitmapEffect effect;
        if (!m_pointer)
            Ko_SetError(E_POINTER, nullptr);
        else
            m_pointer->GetAt(index, effect.ReleaseAndGetAddressOf());
        return effect;
    }
    HRESULT Add(IBitmapEffect* effect) const noexcept
    {
        return m_pointer ? m_pointer->Add(effect) : Ko_SetError(E_POINTER, nullptr);
    }
};

}  // namespace Ko
