/*
 * Connects property sets to three Laplacian pyramid contrast enhancers and runs one of them on a
 * float gray bitmap. The effect owns one control per enhancer, and its algorithm type is the index
 * of the control in use. Change callbacks carry the data: a new level count resizes the controls,
 * and a new overall parameter in a control is spread over its levels by Derive. Processing then
 * copies the level values into the pyramid's records and enhances the plane. Overall values must
 * be set before individual level values, because deriving overwrites the latter.
 */
#include "koeffects/pyramid_effect.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "Ko/String.h"
#include "kobitmap/bitmap.h"

namespace Vu::Effects {

namespace im = ko::imaging;
namespace py = ko::imaging::pyramids;
using Limits = AlgorithmBase::Limits;

// Far more levels than any image can be halved into; every level holds two
// planes, so a larger count could only exhaust memory or time.
constexpr uint32_t kMostLevels = 64;

namespace {

// Adapts a plain function to the property change event. The changed property is not passed on, so
// a callback has to know by its captures which parameter it serves.
class ChangedSink final : public Ko::Object<ChangedSink, Ko::IPropertyChangedEvent> {
public:
    explicit ChangedSink(std::function<void()> changed) : m_changed(std::move(changed)) {}
    HRESULT OnPropertyChanged(Ko::IProperty*) override
    {
        m_changed();
        return S_OK;
    }

private:
    std::function<void()> m_changed;
};

// Gives an empty handle when the property offers no event source; the result of QueryInterface is
// dropped because callers test the handle instead.
Ko::Handle<Ko::IEventSource> EventsOf(const Param& property)
{
    Ko::Handle<Ko::IEventSource> events;
    property->QueryInterface(Ko::IEventSource::IID, reinterpret_cast<void**>(events.ReleaseAndGetAddressOf()));
    return events;
}

// Creates one numeric parameter with its range. A negative order or digits leaves that piece of
// metadata out, as the level parameters do with order -1. With valueNotDefault the start number is
// written as the property's value, otherwise as its default.
Param Add(PropertySet* set, const char* name, Ko::VariantType type, const char* display, int order, double min,
          double max, double def, bool valueNotDefault, int digits)
{
    Param property = set->AddProperty(name, type);
    if (!property)
        throw std::bad_alloc();
    const Ko::Property view(property.Get());
    view.SetDisplayName(display);
    if (order >= 0)
        view.SetMetadata("UI-DisplayOrder", NumberVariant(Ko::VariantTypeUInt32, order));
    view.SetMetadata("Min", NumberVariant(type, min));
    view.SetMetadata("Max", NumberVariant(type, max));
    if (valueNotDefault)
        view.SetValue(NumberVariant(type, def));
    else
        view.SetDefault(NumberVariant(type, def));
    if (digits >= 0)
        view.SetMetadata("UI-FloatDigits", NumberVariant(Ko::VariantTypeInt32, digits));
    return property;
}

Ko::Handle<PropertySet> NewSet(const char* name)
{
    KoString* text = NewString(name);
    if (!text)
        throw std::bad_alloc();
    // Create returns a raw pointer that is written straight into the handle's slot, so the handle
    // takes over that reference instead of adding one. The name string is freed before the null
    // check so that the throwing path does not leak it.
    Ko::Handle<PropertySet> set;
    *set.ReleaseAndGetAddressOf() = PropertySet::Create(text);
    Ko_FreeString(text);
    if (!set)
        throw std::bad_alloc();
    return set;
}

// A value that does not convert reads as 0, which callers cannot tell from a real 0.
float FloatOf(const Param& p) noexcept
{
    float value = 0.0f;
    return Ko::Property(p.Get()).GetValue().TryGetFloat(value) ? value : 0.0f;
}

// Falls back to 0 like FloatOf. For NumLevels that means a value without an unsigned reading
// empties the controls, since SetLevelCount(0) keeps no level.
uint32_t UIntOf(const Param& p) noexcept
{
    uint32_t value = 0;
    return Ko::Property(p.Get()).GetValue().TryGetUInt32(value) ? value : 0u;
}

void SetFloatValue(const Param& p, float value) noexcept
{
    Ko::Variant v;
    Ko_InitVariantFromFloat32(&v, value);
    p->SetValue(&v);
}

Ko::Variant PropsVariant(Ko::IPropertySet* set) noexcept
{
    Ko::Variant v;
    Ko_InitVariantFromProps(&v, set);
    return v;
}

// The value of an item as a property set, when it holds one.
Ko::Handle<Ko::IPropertySet> NestedSet(const Ko::Variant& value)
{
    Ko::PropertySet nested(nullptr);
    // A value of another type yields an empty handle, which the loaders treat as nothing to load.
    if (!value.TryGetPropertySet(nested))
        return {};
    return Ko::Handle<Ko::IPropertySet>(nested.Get());
}

}  // namespace

// Returns the sink because Unadvise needs the same pointer again: the caller has to keep it
// together with its property. A property without events and a refused Advise both end in
// bad_alloc, so a returned sink is always connected.
Ko::Handle<IUnknown> AdviseChanged(const Param& property, std::function<void()> changed)
{
    Ko::Handle<IUnknown> sink;
    *sink.ReleaseAndGetAddressOf() = static_cast<Ko::IPropertyChangedEvent*>(new ChangedSink(std::move(changed)));
    const Ko::Handle<Ko::IEventSource> events = EventsOf(property);
    if (!events || FAILED(events->Advise(sink.Get())))
        throw std::bad_alloc();
    return sink;
}

// The callbacks in this effect capture a raw this, so the owners' destructors call this first,
// while their members still exist. A property that no longer gives an event source is skipped, and
// the list is cleared in either case.
void UnadviseAll(std::vector<std::pair<Param, Ko::Handle<IUnknown>>>& sinks) noexcept
{
    for (auto& [property, sink] : sinks)
        if (const Ko::Handle<Ko::IEventSource> events = EventsOf(property); !!events)
            events->Unadvise(sink.Get());
    sinks.clear();
}

// ---- levels ---------------------------------------------------------------

LaplacianPyramid_LocalContrast_Level::LaplacianPyramid_LocalContrast_Level() : m_set(NewSet("Level"))
{
    // These defaults are neutral: with a boost of 0 gain_table gives a gain of 0, and with a
    // smoothness of 1 add_level then adds the detail back as it is, (1 + 0) * detail.
    ContrastBoost = Add(m_set.Get(), "ContrastBoost", Ko::VariantTypeFloat32, "Contrast Boost", -1, 0, 50, 0, false, 2);
    EdgeEnhance = Add(m_set.Get(), "EdgeEnhance", Ko::VariantTypeFloat32, "Edge Enhance", -1, 0, 1, 1, false, 3);
    NoiseRemoval = Add(m_set.Get(), "NoiseRemoval", Ko::VariantTypeFloat32, "Noise Removal", -1, 1, 10, 1, false, 2);
    Smoothness = Add(m_set.Get(), "Smoothness", Ko::VariantTypeFloat32, "Smoothness", -1, 0, 1, 1, false, 3);
}

// Looks up each parameter in the given set under the name its own property carries. A missing or
// empty item leaves the present value alone, so a partial set is a valid input.
void LaplacianPyramid_LocalContrast_Level::Load(Ko::IPropertySet* set)
{
    const Ko::PropertySet source(set);
    for (const Param* p : {&ContrastBoost, &EdgeEnhance, &NoiseRemoval, &Smoothness}) {
        const std::string name = Ko::Property(p->Get()).GetName();
        const Ko::Property item = source.GetProperty(name.c_str());
        if (!!item) {
            const Ko::Variant value = item.GetValue();
            if (value.type != Ko::VariantTypeEmpty)
                (*p)->SetValue(&value);
        }
    }
}

// ---- controls -------------------------------------------------------------

struct LaplacianPyramid_LocalContrast_Control::Pyramid {
    // Makes exactly one of the three pointers non-null. Visit depends on this: it tests the first
    // two and dereferences the third without a test.
    explicit Pyramid(Variant variant)
    {
        switch (variant) {
        case Fast: fast = std::make_unique<py::local_contrast_fast>(); break;
        case Variance: variance = std::make_unique<py::local_contrast_variance>(); break;
        default: stddev = std::make_unique<py::local_contrast_stddev>(); break;
        }
    }
    // Calls f with the one pyramid that exists. The return type is deduced from three return
    // statements, so f must return the same type for all three pyramid types or this does not
    // compile.
    template <class F>
    auto Visit(F&& f)
    {
        if (fast)
            return f(*fast);
        if (variance)
            return f(*variance);
        return f(*stddev);
    }
    std::unique_ptr<py::local_contrast_fast> fast;
    std::unique_ptr<py::local_contrast_variance> variance;
    std::unique_ptr<py::local_contrast_stddev> stddev;
};

LaplacianPyramid_LocalContrast_Control::LaplacianPyramid_LocalContrast_Control(Variant variant)
    : m_variant(variant), m_set(NewSet("AlgorithmParams")), m_pyramid(std::make_unique<Pyramid>(variant))
{
    PropertySet* s = m_set.Get();
    m_levelsProperty = s->AddProperty("Levels", Ko::VariantTypeProps);
    if (!m_levelsProperty)
        throw std::bad_alloc();
    Ko::Property(m_levelsProperty.Get()).SetDisplayName("Levels");
    {
        // Gives the property a nested set from the start, so a reader finds an empty list rather
        // than no list before SetLevelCount first runs.
        Ko::Handle<PropertySet> empty = NewSet("Levels");
        const Ko::Variant v = PropsVariant(empty.Get());
        m_levelsProperty->SetValue(&v);
    }
    const auto F = Ko::VariantTypeFloat32;
    NoiseLevels = Add(s, "NoiseLevels", Ko::VariantTypeUInt32, "Noise Levels", 0, 0, 20, 1, true, -1);
    ContrastBoost = Add(s, "ContrastBoost", F, "Contrast Boost", 1, 0, 50, 20, true, 2);
    ContrastBoostBias = Add(s, "ContrastBoostBias", F, "Contrast Boost Bias", 2, 1, 5, 1.5, false, 2);
    EdgeEnhance = Add(s, "EdgeEnhance", F, "Edge Enhance", 3, 0, 1, 0.3, false, 3);
    EdgeEnhanceBias = Add(s, "EdgeEnhanceBias", F, "Edge Enhance Bias", 4, 1, 5, 1, false, 2);
    NoiseRemoval = Add(s, "NoiseRemoval", F, "Noise Removal", 5, 1, 10, 6, false, 2);
    NoiseRemovalBias = Add(s, "NoiseRemovalBias", F, "Noise Removal Bias", 6, 1, 5, 1.5, false, 2);
    Smoothness = Add(s, "Smoothness", F, "Smoothness", 7, 0, 1, 0.6, false, 3);
    SmoothnessBias = Add(s, "SmoothnessBias", F, "Smoothness Bias", 8, 1, 5, 1, false, 2);
    const std::pair<Param*, Kind> handlers[] = {
        {&NoiseLevels, NoiseLevelsKind},    {&ContrastBoost, ContrastKind},      {&ContrastBoostBias, ContrastKind},
        {&EdgeEnhance, EdgeKind},           {&EdgeEnhanceBias, EdgeKind},        {&NoiseRemoval, NoiseRemovalKind},
        {&NoiseRemovalBias, NoiseRemovalKind}, {&Smoothness, SmoothnessKind}, {&SmoothnessBias, SmoothnessKind},
    };
    // The sinks are connected after all parameters exist, because one change makes Derive read
    // several of them. The kind is copied into the lambda, as the handlers table is gone once the
    // constructor returns.
    for (const auto& [p, kind] : handlers)
        m_sinks.emplace_back(*p, AdviseChanged(*p, [this, k = kind] { OnChanged(k); }));
}

LaplacianPyramid_LocalContrast_Control::~LaplacianPyramid_LocalContrast_Control() { UnadviseAll(m_sinks); }

// Computes one level's values from the overall ones, limited to the group that changed;
// NoiseLevelsKind redoes all groups because the noise level count n is the centre from which
// distances are measured.
void LaplacianPyramid_LocalContrast_Control::Derive(uint32_t i, LaplacianPyramid_LocalContrast_Level& level,
                                                    Kind kind) const
{
    const uint32_t n = UIntOf(NoiseLevels);
    // Both sides become float before the subtraction; as unsigned numbers, level 0 with n = 1
    // would wrap to a huge distance instead of 1.
    const float distance = std::fabs(static_cast<float>(i) - static_cast<float>(n));
    const bool all = kind == NoiseLevelsKind;
    if (all || kind == ContrastKind) {
        // Boost peaks at level n and falls off on both sides, twice as fast in the exponent below
        // it. With n = 1, boost 20 and bias 1.5, level 0 gets 20 / 2^3 = 2.5, level 1 gets 20 and
        // level 2 gets 20 / 2^1.5, about 7.07.
        const double w = i < n ? 2.0 : 1.0;
        SetFloatValue(level.ContrastBoost, static_cast<float>(FloatOf(ContrastBoost) /
                                                              std::pow(2.0, w * distance * FloatOf(ContrastBoostBias))));
    }
    if (all || kind == EdgeKind)
        SetFloatValue(level.EdgeEnhance, FloatOf(EdgeEnhance));
    // Only the part above 1 decays, so distant levels tend to 1, where the contrast is not scaled
    // at all. With n = 1, a value of 6 and bias 1.5, level 1 gets 6 and levels 0 and 2 get 5 /
    // 2^1.5 + 1, about 2.77.
    if (all || kind == NoiseRemovalKind)
        SetFloatValue(level.NoiseRemoval,
                      static_cast<float>((FloatOf(NoiseRemoval) - 1.0f) /
                                             std::pow(2.0, distance * FloatOf(NoiseRemovalBias)) + 1.0));
    if (all || kind == SmoothnessKind) {
        // Levels up to n get the full reduction and coarser ones approach 1. With n = 1,
        // smoothness 0.6 and bias 1, levels 0 and 1 get 0.4, level 2 gets 0.7 and level 3 gets
        // 0.85.
        const double s = FloatOf(Smoothness);
        const double value = i >= n ? 1.0 - s / std::pow(2.0, (static_cast<double>(i) - n) * FloatOf(SmoothnessBias))
                                    : 1.0 - s;
        SetFloatValue(level.Smoothness, static_cast<float>(value));
    }
}

// Rewrites the group in every level, including values that were set on a level individually.
void LaplacianPyramid_LocalContrast_Control::OnChanged(Kind kind)
{
    for (uint32_t i = 0; i < m_levels.size(); ++i)
        Derive(i, *m_levels[i], kind);
}

// Grows or shrinks the list while surviving levels keep their objects and current values; only new
// levels are derived from the overall parameters. A fresh nested set is built each time and
// published last.
void LaplacianPyramid_LocalContrast_Control::SetLevelCount(uint32_t n)
{
    // Every level is made before anything changes, so a failed allocation
    // leaves the control as it was and no slot empty.
    std::vector<std::unique_ptr<LaplacianPyramid_LocalContrast_Level>> created;
    for (uint32_t i = LevelCount(); i < n; ++i) {
        created.push_back(std::make_unique<LaplacianPyramid_LocalContrast_Level>());
        Derive(i, *created.back(), NoiseLevelsKind);
    }
    Ko::Handle<PropertySet> set = NewSet("Levels");
    const uint32_t kept = std::min(LevelCount(), n);
    for (uint32_t i = 0; i < n; ++i) {
        // Below kept the old level is reused, from there on the new ones are counted from 0. Going
        // from 6 to 8 levels, index 6 takes created[0]; going from 6 to 4, created is empty and is
        // not touched.
        LaplacianPyramid_LocalContrast_Level& level = i < kept ? *m_levels[i] : *created[i - kept];
        const std::string name = "Level-" + std::to_string(i);
        Param item = set->AddProperty(name.c_str(), Ko::VariantTypeProps);
        if (!item)
            throw std::bad_alloc();
        Ko::Property(item.Get()).SetDisplayName(("Level " + std::to_string(i)).c_str());
        const Ko::Variant v = PropsVariant(level.Parameters());
        item->SetValue(&v);
    }
    // kept is at most the current count, so this can only drop levels from the end and never adds
    // a null slot.
    m_levels.resize(kept);
    for (auto& level : created)
        m_levels.push_back(std::move(level));
    const Ko::Variant v = PropsVariant(set.Get());
    m_levelsProperty->SetValue(&v);
}

// The overall parameters go first, since setting them fires OnChanged and rederives the levels.
// The individual level values follow and so have the last word; in the reverse order they would be
// overwritten.
void LaplacianPyramid_LocalContrast_Control::Load(Ko::IPropertySet* set)
{
    if (!set)
        return;
    const Ko::PropertySet source(set);
    for (const Param* p : {&NoiseLevels, &ContrastBoost, &ContrastBoostBias, &EdgeEnhance, &EdgeEnhanceBias,
                           &NoiseRemoval, &NoiseRemovalBias, &Smoothness, &SmoothnessBias}) {
        const std::string name = Ko::Property(p->Get()).GetName();
        const Ko::Property item = source.GetProperty(name.c_str());
        if (!item)
            continue;
        const Ko::Variant value = item.GetValue();
        if (value.type != Ko::VariantTypeEmpty)
            (*p)->SetValue(&value);
    }
    const Ko::Property levels = source.GetProperty("Levels");
    if (!levels)
        return;
    const Ko::Handle<Ko::IPropertySet> items = NestedSet(levels.GetValue());
    if (!items)
        return;
    // Levels are matched by position, not by item name. Loading never changes the level count:
    // surplus items are ignored, and levels without an item keep their derived values.
    const uint32_t n = std::min<uint32_t>(LevelCount(), items->GetCount());
    for (uint32_t i = 0; i < n; ++i) {
        Ko::Handle<Ko::IProperty> item;
        if (FAILED(items->GetAt(i, item.ReleaseAndGetAddressOf())) || !item)
            continue;
        if (const Ko::Handle<Ko::IPropertySet> values = NestedSet(Ko::Property(item.Get()).GetValue()); !!values)
            m_levels[i]->Load(values.Get());
    }
}

// Swaps in a new pyramid of the same variant and thereby releases the planes of the old one. No
// settings are lost, because Apply copies them from m_levels on each run.
void LaplacianPyramid_LocalContrast_Control::ResetPyramid() { m_pyramid = std::make_unique<Pyramid>(m_variant); }

bool LaplacianPyramid_LocalContrast_Control::HasPlanes() const noexcept
{
    // Visit is not const, yet it can be called here because a const unique_ptr still points to a
    // mutable pyramid.
    return m_pyramid && m_pyramid->Visit([](auto& p) { return !p.levels.empty() || !p.work.view.empty(); });
}

void LaplacianPyramid_LocalContrast_Control::Apply(const im::plane_view& view, float sigma, uint32_t levels)
{
    m_pyramid->Visit([&](auto& pyramid) {
        pyramid.a = sigma;
        pyramid.level_count = levels;
        // The records must exist before the loop below indexes them.
        pyramid.resize_levels(levels);
        for (uint32_t i = 0; i < levels; ++i) {
            auto& record = pyramid.levels[i];
            // A level the control does not hold (fewer than the pyramid's) stays neutral.
            if (i < LevelCount()) {
                record.contrast_boost = FloatOf(m_levels[i]->ContrastBoost);
                record.edge_enhance = FloatOf(m_levels[i]->EdgeEnhance);
                record.noise_removal = FloatOf(m_levels[i]->NoiseRemoval);
                record.smoothness = FloatOf(m_levels[i]->Smoothness);
            }
        }
        py::enhance(pyramid, view);
    });
}

// Wraps a stored plane of one level in a bitmap. The planes belong to the latest Apply, and
// ResetPyramid discards them.
HRESULT LaplacianPyramid_LocalContrast_Control::LevelImage(uint32_t index, const char* name, Ko::Variant* out) const
{
    if (!m_pyramid)
        return SetError(E_NOINTERFACE);
    return Guarded([&]() -> HRESULT {
        return m_pyramid->Visit([&](auto& pyramid) -> HRESULT {
            // Both limits count: level_count is the number asked for, while levels holds the
            // records that exist, and level_image would throw on an index beyond them.
            if (index >= pyramid.level_count || index >= pyramid.levels.size())
                return SetError(E_BOUNDS);
            ko::pixel_buffer pixels;
            // An unknown name is not an error: 1 is S_FALSE, a success code, so callers must
            // compare with S_OK before they read out, which stays untouched here.
            if (!pyramid.level_image(index, name, pixels))
                return 1;
            Ko::Handle<Ko::IBitmap> bitmap;
            *bitmap.ReleaseAndGetAddressOf() = Bitmap::Create(std::move(pixels));
            if (!bitmap)
                return SetError(E_OUTOFMEMORY);
            Ko::Variant v;
            Ko_InitVariantFromUnknown(&v, bitmap.Get());
            *out = std::move(v);
            return S_OK;
        });
    });
}

// ---- the effect -----------------------------------------------------------

LaplacianPyramidAlgorithm::LaplacianPyramidAlgorithm() : BitmapEffect("LaplacianPyramid", "Laplacian Pyramid")
{
    PropertySet* s = Parameters();
    AlgorithmParams = s->AddProperty("AlgorithmParams", Ko::VariantTypeProps);
    if (!AlgorithmParams)
        throw std::bad_alloc();
    Ko::Property(AlgorithmParams.Get()).SetDisplayName("Parameters");
    Sigma = Add(s, "Sigma", Ko::VariantTypeFloat32, "Sigma", 0, 0, 0.5, 0.411, false, 2);
    NumLevels = Add(s, "NumLevels", Ko::VariantTypeFloat32, "Levels", 1, 1, 20, 6, false, 0);
    {
        Ko::Variant no;
        Ko_InitVariantFromBool(&no, false);
        Ko::Property(NumLevels.Get()).SetMetadata("IsSerializable", no);
    }
    // Connected after the default has been written, so OnNumLevels does not run while the controls
    // are still missing.
    m_sinks.emplace_back(NumLevels, AdviseChanged(NumLevels, [this] { OnNumLevels(); }));
    // The loop index serves as the variant, the slot in m_controls and the value of AlgorithmType,
    // so the enum, this array and the option names below must keep the same order.
    for (int i = 0; i < 3; ++i)
        m_controls[i] = std::make_unique<LaplacianPyramid_LocalContrast_Control>(
            static_cast<LaplacianPyramid_LocalContrast_Control::Variant>(i));
    AlgorithmType = s->AddProperty("AlgorithmType", Ko::VariantTypeUInt32);
    if (!AlgorithmType)
        throw std::bad_alloc();
    {
        const Ko::Property view(AlgorithmType.Get());
        view.SetDisplayName("Algorithm");
        view.SetMetadata("UI-DisplayOrder", NumberVariant(Ko::VariantTypeUInt32, 2));
        view.SetDefault(NumberVariant(Ko::VariantTypeUInt32, 0));
        view.SetMetadata("UI-Option", Ko::Variant{Ko::Variant("LocalContrast-Fast"), Ko::Variant("LocalContrast-Variance"),
                                                   Ko::Variant("LocalContrast-StdDev")});
    }
    m_sinks.emplace_back(AlgorithmType, AdviseChanged(AlgorithmType, [this] { OnAlgorithmType(); }));
    // Matches the default of NumLevels by hand, because no change event has announced it; the two
    // numbers must be changed together. Select(0) does the same for the default algorithm type.
    for (auto& control : m_controls)
        control->SetLevelCount(6);
    Select(0);
}

LaplacianPyramidAlgorithm::~LaplacianPyramidAlgorithm() { UnadviseAll(m_sinks); }

// Makes a control current and publishes its parameter set as AlgorithmParams. The index is not
// checked here, so callers must pass 0 to 2.
void LaplacianPyramidAlgorithm::Select(uint32_t index)
{
    m_selected = index;
    const Ko::Variant v = PropsVariant(m_controls[index]->Parameters());
    AlgorithmParams->SetValue(&v);
}

// Resizes all three controls, not just the selected one, so that a later change of algorithm finds
// the right number of levels. A count above kMostLevels leaves the controls as they are, although
// the property already holds the refused number.
void LaplacianPyramidAlgorithm::OnNumLevels()
{
    const uint32_t n = UIntOf(NumLevels);
    if (n > kMostLevels) {
        SetError(E_INVALIDARG);
        return;
    }
    for (auto& control : m_controls)
        control->SetLevelCount(n);
    // A refused algorithm type keeps the control selected before.
    const uint32_t t = UIntOf(AlgorithmType);
    Select(t <= 2 ? t : m_selected);
}

void LaplacianPyramidAlgorithm::OnAlgorithmType()
{
    const uint32_t t = UIntOf(AlgorithmType);
    // The outgoing control gives up its planes before the new type is checked, so even a refused
    // type frees them; the selection itself then stays as it was.
    m_controls[m_selected]->ResetPyramid();
    if (t > 2) {
        SetError(E_BOUNDS);
        return;
    }
    Select(t);
}

HRESULT LaplacianPyramidAlgorithm::SetParameters(Ko::IPropertySet* parameters)
{
    const Ko::PropertySet source(parameters);
    // These come before the nested parameters because their change handlers prepare the target:
    // NumLevels creates the levels that Load fills, and AlgorithmType decides which control
    // m_selected names.
    for (const Param* own : {&Sigma, &NumLevels, &AlgorithmType}) {
        const std::string name = Ko::Property(own->Get()).GetName();
        const Ko::Property item = source.GetProperty(name.c_str());
        if (!item)
            continue;
        const Ko::Variant value = item.GetValue();
        if (value.type != Ko::VariantTypeEmpty)
            (*own)->SetValue(&value);
    }
    // The nested values are loaded into the selected control's own properties instead of replacing
    // its set, so the sinks connected to those properties stay in effect.
    if (const Ko::Property item = source.GetProperty("AlgorithmParams"); !!item)
        if (const Ko::Handle<Ko::IPropertySet> nested = NestedSet(item.GetValue()); !!nested)
            m_controls[m_selected]->Load(nested.Get());
    return S_OK;
}

// Bitmaps in any format other than Gray32Float are left as they are, without an error.
void LaplacianPyramidAlgorithm::Process(ko::pixel_buffer& pixels)
{
    if (pixels.format != Ko::Gray32Float)
        return;
    const uint32_t levels = UIntOf(NumLevels);
    // Checked again because OnNumLevels can only report a count that is too large; the property
    // keeps it.
    if (levels > kMostLevels)
        throw std::invalid_argument("Invalid value");
    const im::float_plane plane = im::gray_plane(pixels);
    const uint32_t t = UIntOf(AlgorithmType);
    // An algorithm type out of range falls back to the last accepted selection, as in OnNumLevels.
    m_controls[t <= 2 ? t : m_selected]->Apply(plane.view, FloatOf(Sigma), levels);
}

UINT LaplacianPyramidAlgorithm::GetLevelCount() { return m_controls[m_selected]->LevelCount(); }

HRESULT LaplacianPyramidAlgorithm::GetLevel(UINT, Ko::IPropertySet** out)
{
    if (!out)
        return SetError(E_INVALIDARG);
    Ko::Handle<PropertySet> empty = NewSet("Level");
    *out = empty.Get();
    // The caller receives a reference of its own; without it the set would go away when the local
    // handle is destroyed at the end of the function.
    empty->AddRef();
    return S_OK;
}

}  // namespace Vu::Effects
