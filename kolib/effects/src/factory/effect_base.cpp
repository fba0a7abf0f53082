/*
 * Gives an algorithm its named parameter set and the means to fill, read and write it. The
 * constructor makes the set, AddParameter then adds typed properties with their defaults and
 * limits, and the Read functions turn a property's current value into a plain number. Numbers
 * going in pass through NumberVariant, so a default and its range carry the property's own type.
 */
#include "koeffects/effect_base.h"

#include <new>

namespace Vu {

Ko::Variant NumberVariant(Ko::VariantType type, double value) noexcept
{
    Ko::Variant v;
    switch (type) {
    // The cast drops the fraction, so 2.9 is stored as 2; the value must fit the integer type,
    // since C++ leaves other conversions undefined.
    case Ko::VariantTypeInt32: Ko_InitVariantFromInt32(&v, static_cast<int32_t>(value)); break;
    case Ko::VariantTypeUInt32: Ko_InitVariantFromUInt32(&v, static_cast<uint32_t>(value)); break;
    default: Ko_InitVariantFromFloat32(&v, static_cast<float>(value)); break;
    }
    return v;
}

AlgorithmBase::AlgorithmBase(const char* name, const char* displayName)
{
    KoString* text = NewString(name);
    if (!text)
        throw std::bad_alloc();
    *m_parameters.ReleaseAndGetAddressOf() = PropertySet::Create(text);
    // Freed before the check below, so that a failed Create does not leak the name.
    Ko_FreeString(text);
    if (!m_parameters)
        throw std::bad_alloc();
    m_parameters->SetDisplayName(displayName);
}

HRESULT AlgorithmBase::SetParameters(Ko::IPropertySet* parameters)
{
    return m_parameters->CopyFrom(parameters, 2);
}

Ko::Handle<Ko::IProperty> AlgorithmBase::AddParameter(const char* name, Ko::VariantType type, const Limits& limits)
{
    Ko::Handle<Ko::IProperty> property = m_parameters->AddProperty(name, type);
    if (!property)
        throw std::bad_alloc();
    const Ko::Property view(property.Get());
    if (limits.displayName)
        view.SetDisplayName(limits.displayName);
    if (limits.hasDefault)
        view.SetDefault(NumberVariant(type, limits.defaultValue));
    if (limits.hasRange) {
        view.SetMetadata("Min", NumberVariant(type, limits.min));
        view.SetMetadata("Max", NumberVariant(type, limits.max));
    }
    // A negative digit count or delta means that none is given; both are stored as Int32 whatever
    // the property's type.
    if (limits.floatDigits >= 0)
        view.SetMetadata("UI-FloatDigits", NumberVariant(Ko::VariantTypeInt32, limits.floatDigits));
    if (limits.delta >= 0)
        view.SetMetadata("UI-Delta", NumberVariant(Ko::VariantTypeInt32, limits.delta));
    return property;
}

float AlgorithmBase::ReadFloat(const Ko::Handle<Ko::IProperty>& property) noexcept
{
    float value = 0.0f;
    const Ko::Variant v = Ko::Property(property.Get()).GetValue();
    // A value that does not convert reads as 0, which callers cannot tell from a stored 0.
    return v.TryGetFloat(value) ? value : 0.0f;
}

int32_t AlgorithmBase::ReadInt32(const Ko::Handle<Ko::IProperty>& property) noexcept
{
    int32_t value = 0;
    const Ko::Variant v = Ko::Property(property.Get()).GetValue();
    return v.TryGetInt32(value) ? value : 0;
}

uint32_t AlgorithmBase::ReadUInt32(const Ko::Handle<Ko::IProperty>& property) noexcept
{
    uint32_t value = 0;
    const Ko::Variant v = Ko::Property(property.Get()).GetValue();
    return v.TryGetUInt32(value) ? value : 0;
}

void AlgorithmBase::SetFloat(const Ko::Handle<Ko::IProperty>& property, float value) noexcept
{
    Ko::Property(property.Get()).SetValue(NumberVariant(Ko::VariantTypeFloat32, value));
}

}  // namespace Vu
