/*
 * Runs a list of bitmap effects in order over one bitmap and gathers their settings in one nested
 * property set. Add keeps three members in step: a parameter entry per effect, the effect list,
 * and m_mask, which holds the first effect that is a mask. Apply walks that list between the
 * mask's Prepare and Apply, with the pixels moved into the range found in the metadata and back
 * afterwards. Clone rebuilds the same state by passing duplicated effects through Add.
 */
#include "koeffects/pipeline.h"

#include "koeffects/operations.h"

namespace Vu {

Pipeline* Pipeline::Create(KoString* name) noexcept
{
    auto* pipeline = new Pipeline();
    if (!pipeline)
        return nullptr;
    *pipeline->m_parameters.ReleaseAndGetAddressOf() = PropertySet::Create(name);
    // Later calls dereference m_parameters unchecked, so a pipeline without it must not leave
    // here.
    if (!pipeline->m_parameters) {
        pipeline->Release();
        return nullptr;
    }
    return pipeline;
}

HRESULT Pipeline::QueryInterface(const GUID& iid, void** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    // The parameter set is a separate object with its own count, so the caller's reference is
    // taken on it and not on the pipeline.
    if (Ko::SameId(iid, Ko::IPropertySet::IID)) {
        m_parameters->AddRef();
        *out = static_cast<Ko::IPropertySet*>(m_parameters.Get());
        return S_OK;
    }
    if (Ko::SameId(iid, Ko::IBitmapMask::IID)) {
        // The first effect that is a mask answers for the pipeline.
        for (const Ko::BitmapEffect& effect : m_effects) {
            void* found = nullptr;
            if (SUCCEEDED(effect->QueryInterface(iid, &found))) {
                *out = found;
                return S_OK;
            }
        }
    }
    return QueryObject(iid, out, true);
}

HRESULT Pipeline::Configure(Ko::IPropertySet* parameters)
{
    if (!parameters)
        return SetError(E_INVALIDARG);
    return m_parameters->CopyFrom(parameters, 2);
}

// False means that no rescaling is wanted: an entry is missing or both ends are equal. An entry
// that does not convert to float counts as 0.
bool Pipeline::Range(float& min, float& max) const
{
    const Ko::Variant* low = m_parameters->Metadata().Find("P-Min");
    const Ko::Variant* high = m_parameters->Metadata().Find("P-Max");
    if (!low || !high)
        return false;
    min = max = 0.0f;
    if (!low->TryGetFloat(min))
        min = 0.0f;
    if (!high->TryGetFloat(max))
        max = 0.0f;
    // An empty range has nothing to map back from.
    return max != min;
}

HRESULT Pipeline::Apply(Ko::IBitmap* bitmap)
{
    if (!bitmap)
        return SetError(E_INVALIDARG);
    Bitmap* own = nullptr;
    if (FAILED(Bitmap::FromInterface(bitmap, &own)))
        return SetError(E_NOINTERFACE);
    Ko::Handle<Ko::IBitmap> hold;
    *hold.ReleaseAndGetAddressOf() = own;
    return Guarded([&]() -> HRESULT {
        float min = 0.0f, max = 0.0f;
        // The arguments are a factor and an offset. With min -1 and max 1 they are 2 and -1,
        // taking 0.5 to 0; the closing call passes 0.5 and 0.5, which takes 0 back to 0.5. An
        // equal min and max would divide by zero there, hence the test in Range.
        if (Range(min, max))
            ko::effects::Rescale(own->MutablePixels(), max - min, min);
        if (!!m_mask)
            m_mask->Prepare(bitmap);
        for (const Ko::BitmapEffect& effect : m_effects) {
            void* mask = nullptr;
            // Masks do not run as ordinary steps, since m_mask acts around the loop. Only the
            // answer matters here, so the reference gained is dropped at once; m_effects still
            // holds the effect.
            if (SUCCEEDED(effect->QueryInterface(Ko::IBitmapMask::IID, &mask))) {
                static_cast<Ko::IBitmapMask*>(mask)->Release();
                continue;
            }
            const HRESULT result = effect->Apply(bitmap);
            if (FAILED(result))
                return result;
        }
        if (!!m_mask)
            m_mask->Apply(bitmap);
        if (Range(min, max))
            ko::effects::Rescale(own->MutablePixels(), 1.0f / (max - min), -min / (max - min));
        return S_OK;
    });
}

HRESULT Pipeline::GetAt(UINT index, Ko::IBitmapEffect** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    if (index >= m_effects.size())
        return SetError(E_BOUNDS);
    Ko::IBitmapEffect* effect = m_effects[index].Get();
    // This reference belongs to the caller.
    effect->AddRef();
    *out = effect;
    return S_OK;
}

HRESULT Pipeline::Add(Ko::IBitmapEffect* effect)
{
    if (!effect)
        return SetError(E_INVALIDARG);
    Ko::Handle<Ko::IPropertySet> parameters;
    if (FAILED(effect->QueryInterface(Ko::IPropertySet::IID, reinterpret_cast<void**>(parameters.ReleaseAndGetAddressOf()))))
        return SetError(E_INVALIDARG);
    HRESULT result = S_OK;
    PropertySet* set = PropertySet::From(parameters.Get(), result);
    if (!set)
        return SetError(E_INVALIDARG);
    return Guarded([&]() -> HRESULT {
        Ko::Handle<Property> nested = m_parameters->AppendNew(set->NameString(), Ko::VariantTypeProps);
        if (!nested) {
            SetError(E_OUTOFMEMORY);
            return S_FALSE;
        }
        nested->Metadata().CopyEntriesFrom(set->Metadata());
        Ko::Variant value;
        value.type = Ko::VariantTypeProps;
        value.value.props = parameters.Get();
        // The handle gives up its own reference when Add returns, so the variant needs one for
        // itself.
        parameters->AddRef();
        nested->SetValue(&value);
        m_effects.emplace_back(effect);
        // Later masks leave the first in place. The reference from QueryInterface passes straight
        // to m_mask, so none is released here.
        if (!m_mask) {
            Ko::IBitmapMask* mask = nullptr;
            if (SUCCEEDED(effect->QueryInterface(Ko::IBitmapMask::IID, reinterpret_cast<void**>(&mask))))
                *m_mask.ReleaseAndGetAddressOf() = mask;
        }
        return S_OK;
    });
}

HRESULT Pipeline::Clone(const GUID& iid, void** out)
{
    return Guarded([&]() -> HRESULT {
        Ko::Handle<Pipeline> copy;
        *copy.ReleaseAndGetAddressOf() = Create(m_parameters->NameString());
        if (!copy)
            return E_OUTOFMEMORY;
        // Range reads P-Min and P-Max from this metadata, so the copy rescales as the source does.
        copy->m_parameters->Metadata().CopyEntriesFrom(m_parameters->Metadata());
        for (const Ko::BitmapEffect& effect : m_effects) {
            Ko::Handle<Ko::ICloneable> cloneable;
            if (FAILED(effect->QueryInterface(Ko::ICloneable::IID,
                                              reinterpret_cast<void**>(cloneable.ReleaseAndGetAddressOf()))))
                continue;
            Ko::BitmapEffect duplicate;
            if (FAILED(cloneable->Clone(Ko::IBitmapEffect::IID, reinterpret_cast<void**>(duplicate.ReleaseAndGetAddressOf()))) ||
                !duplicate)
                continue;
            // Add also recreates the nested parameters and picks the copy's mask.
            copy->Add(duplicate.Get());
        }
        return copy->QueryInterface(iid, out);
    });
}

}  // namespace Vu
