// The effect contract: Vu::AlgorithmBase holds the parameter set and the
// processing step; Vu::BitmapEffect gives every effect the same
// QueryInterface, Configure, Apply and Clone.
#pragma once

#include <string_view>

#include "Ko/BitmapEffect.h"
#include "kobitmap/bitmap.h"
#include "kocore/error.h"
#include "kocore/object.h"
#include "property_objects.h"

namespace Vu {

class AlgorithmBase {
public:
    // A parameter set named `name` with "UI-DisplayName" `displayName`;
    // std::bad_alloc when it cannot be made.
    AlgorithmBase(const char* name, const char* displayName);
    virtual ~AlgorithmBase() = default;

    // Synchronises the own set with `parameters` (CopyFrom, flag 2).
    virtual HRESULT SetParameters(Ko::IPropertySet* parameters);
    // Applies the effect to the pixel buffer in place; raises on failure.
    virtual void Process(ko::pixel_buffer& pixels) = 0;

    PropertySet* Parameters() const noexcept { return m_parameters.Get(); }

    struct Limits {
        const char* displayName = nullptr;
        bool hasDefault = false;
        double defaultValue = 0;
        bool hasRange = false;
        double min = 0, max = 0;
        int floatDigits = -1;  // "UI-FloatDigits" when not negative
        int delta = -1;        // "UI-Delta" when not negative
    };

protected:
    // A parameter of the set with its metadata, each stored in its type.
    Ko::Handle<Ko::IProperty> AddParameter(const char* name, Ko::VariantType type, const Limits& limits);

    // A parameter's value (or "Default") as a number; 0 when it does not convert.
    static float ReadFloat(const Ko::Handle<Ko::IProperty>& property) noexcept;
    static int32_t ReadInt32(const Ko::Handle<Ko::IProperty>& property) noexcept;
    static uint32_t ReadUInt32(const Ko::Handle<Ko::IProperty>& property) noexcept;
    static void SetFloat(const Ko::Handle<Ko::IProperty>& property, float value) noexcept;

private:
    Ko::Handle<PropertySet> m_parameters;
};

// A variant of the numeric type holding the value.
Ko::Variant NumberVariant(Ko::VariantType type, double value) noexcept;

template <class Impl, class... Family>
class BitmapEffect : public Ko::Object<Impl, Ko::IBitmapEffect, Ko::ICloneable, Family...>, public AlgorithmBase {
public:
    using AlgorithmBase::AlgorithmBase;

    HRESULT QueryInterface(const GUID& iid, void** out) override
    {
        if (out && Ko::SameId(iid, Ko::IPropertySet::IID)) {
            Ko::IPropertySet* parameters = Parameters();
            parameters->AddRef();
            *out = parameters;
            return S_OK;
        }
        return this->QueryObject(iid, out, true);
    }

    HRESULT Configure(Ko::IPropertySet* parameters) override
    {
        if (!parameters)
            return SetError(E_INVALIDARG);
        Ko::Handle<Ko::IPropertySet> held(parameters);
        SetParameters(held.Get());
        return S_OK;
    }

    HRESULT Apply(Ko::IBitmap* bitmap) override
    {
        if (!bitmap)
            return SetError(E_INVALIDARG);
        Bitmap* own = nullptr;
        if (FAILED(Bitmap::FromInterface(bitmap, &own)))
            return SetError(E_INVALIDARG);
        Ko::Handle<Ko::IBitmap> hold;
        *hold.ReleaseAndGetAddressOf() = own;  // takes over the query's reference
        return Guarded([&] {
            Process(own->MutablePixels());
            return S_OK;
        });
    }

    HRESULT Clone(const GUID& iid, void** out) override
    {
        Ko::Handle<Ko::IBitmapEffect> copy = CreateCopy();
        if (!copy)
            return SetError(E_NOINTERFACE);
        return copy->QueryInterface(iid, out);
    }

    // A new effect of the same kind with the parameter values copied.
    virtual Ko::Handle<Ko::IBitmapEffect> CreateCopy()
    {
        Impl* copy = new Impl();
        if (!copy)
            return {};
        Ko::Handle<Ko::IBitmapEffect> held;
        *held.ReleaseAndGetAddressOf() = copy;
        if (Parameters()->GetCount())
            copy->SetParameters(Parameters());
        return held;
    }

    ~BitmapEffect() override = default;
};

}  // namespace Vu
