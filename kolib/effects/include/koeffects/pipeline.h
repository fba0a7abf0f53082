// Vu::Pipeline: an effect made of effects, applied in the order added inside
// the "P-Min"/"P-Max" range of its parameter set, with the first mask among
// them kept aside to protect part of the image.
#pragma once

#include <vector>

#include "koeffects/effect_base.h"

namespace Vu {

class Pipeline final : public Ko::Object<Pipeline, Ko::IEffectPipeline, Ko::ICloneable> {
public:
    // An empty pipeline whose parameter set is named `name`; null with the
    // error recorded when it cannot be made.
    static Pipeline* Create(KoString* name) noexcept;

    HRESULT QueryInterface(const GUID& iid, void** out) override;
    HRESULT Configure(Ko::IPropertySet* parameters) override;
    HRESULT Apply(Ko::IBitmap* bitmap) override;
    UINT GetCount() override { return static_cast<UINT>(m_effects.size()); }
    HRESULT GetAt(UINT index, Ko::IBitmapEffect** out) override;
    HRESULT Add(Ko::IBitmapEffect* effect) override;
    HRESULT Clone(const GUID& iid, void** out) override;

    PropertySet* Parameters() const noexcept { return m_parameters.Get(); }

private:
    Pipeline() noexcept = default;
    // Both range ends when both are present.
    bool Range(float& min, float& max) const;

    Ko::Handle<Ko::IBitmapMask> m_mask;
    std::vector<Ko::BitmapEffect> m_effects;
    Ko::Handle<PropertySet> m_parameters;
};

}  // namespace Vu
