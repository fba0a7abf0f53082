/*
 * Turns the pixel attributes of an image's dataset into up to three effects (rescale, window,
 * inversion) and chains them into an effect pipeline on request. Create works out the range of
 * stored sample values first, because the steps that make the effects take their limits from it.
 * The window is either fixed by the dataset or made per frame from the lowest and highest value
 * the caller passes in. Both ways of asking for a pipeline end in BuildPipeline, where the
 * caller's flags choose among the effects that exist. Images that aren't grey get a class and a
 * pipeline without effects.
 */
#include "kodicom/presentation_state.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "image_attributes.h"
#include "kobitmap/pixel_format.h"
#include "kocore/strings.h"
#include "kodicom/dictionary.h"
#include "kodicom/image.h"
#include "koeffects/named_effects.h"
#include "koeffects/pipeline.h"

namespace Vu::Dicom {

namespace tags = attributes::tags;

namespace {

// The first value read as text and converted like strtod; none when missing.
std::optional<float> FirstNumber(const Dataset& dataset, uint32_t tag) noexcept
{
    const auto text = attributes::FirstText(dataset, tag);
    if (!text)
        return std::nullopt;
    // Text that doesn't start with a number converts to 0 and still counts as present; none is
    // returned just for a missing value.
    return static_cast<float>(std::strtod(text->c_str(), nullptr));
}

Ko::Variant Float32(double value) noexcept { return Vu::NumberVariant(Ko::VariantTypeFloat32, value); }
Ko::Variant Int32(int32_t value) noexcept { return Vu::NumberVariant(Ko::VariantTypeInt32, value); }

void SetRange(const Ko::Handle<Ko::IProperty>& property, double min, double max)
{
    const Ko::Property view(property.Get());
    view.SetMetadata("Min", Float32(min));
    view.SetMetadata("Max", Float32(max));
    view.SetMetadata("UI-FloatDigits", Int32(0));
}

// Turns a null handle into bad_alloc, so callers can use the effect without a test of their own.
template <class Effect>
Ko::BitmapEffect HeldEffect(const Ko::Handle<Effect>& effect)
{
    if (!effect)
        throw std::bad_alloc();
    return Ko::BitmapEffect(static_cast<Ko::IBitmapEffect*>(effect.Get()));
}

}  // namespace

Ko::Handle<PresentationState> PresentationState::Create(Image& image)
{
    Ko::Handle<PresentationState> state;
    *state.ReleaseAndGetAddressOf() = new PresentationState();
    if (!state)
        throw std::bad_alloc();
    Dataset& dataset = image.OwnDataset();
    state->m_dataset = &dataset;

    const bool grey = ko::pixel_format::ColorModelOf(image.GetPixelFormat()) == ko::pixel_format::Grey;
    bool monochrome1 = false;
    if (grey) {
        const auto photometric = attributes::FirstText(dataset, tags::PhotometricInterpretation);
        std::string_view text = photometric ? std::string_view(*photometric) : std::string_view();
        // DICOM pads text to an even length, so the 11 letters of MONOCHROME1 are normally stored
        // with a space behind them.
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        monochrome1 = attributes::SameText(text, "MONOCHROME1");
    }
    // A dataset without these attributes is taken as 8 bits, unsigned.
    const int64_t bitsStored = attributes::FirstSigned(dataset, tags::BitsStored).value_or(8);
    const int64_t representation = attributes::FirstSigned(dataset, tags::PixelRepresentation).value_or(0);
    state->m_bitsStored = static_cast<int32_t>(bitsStored);
    state->m_signed = representation == 1;
    const uint32_t b = static_cast<uint32_t>(bitsStored);
    if (state->m_signed) {
        // With 12 bits stored, half is 1 << 11 = 2048 and the range is -2048 to 2047. The
        // remainder keeps the shift count below the width of the 64-bit one.
        const int64_t half = int64_t{1} << ((b - 1) % 32);
        state->m_minimum = static_cast<int32_t>(-half);
        state->m_maximum = static_cast<int32_t>(half - 1);
    } else {
        state->m_minimum = 0;
        // With 12 bits stored this is 4096 - 1 = 4095.
        state->m_maximum = static_cast<int32_t>((int64_t{1} << (b % 32)) - 1);
    }

    if (grey) {
        state->m_class = Ko::String(kGrayscaleClass);
        state->MakeRescale();
        state->MakeWindow();
        state->MakeInversion(monochrome1);
    } else {
        state->m_class = Ko::String(kColorClass);
    }
    if (!state->m_class.Get())
        throw std::bad_alloc();
    return state;
}

// Needs both slope and intercept. With either one missing there is no rescale effect, and
// MakeRangeWindow then leaves its limits in stored values.
void PresentationState::MakeRescale()
{
    const auto slope = FirstNumber(*m_dataset.Get(), tags::RescaleSlope);
    const auto intercept = FirstNumber(*m_dataset.Get(), tags::RescaleIntercept);
    if (!slope || !intercept)
        return;
    Ko::Handle<Vu::Effects::Rescale> rescale = Vu::Effects::CreateRescale(*slope, *intercept);
    m_rescale = HeldEffect(rescale);
    m_slope = *slope;
    m_intercept = *intercept;
    const double maximum = m_maximum;
    // The lower limit mirrors the larger end of the range: signed 12-bit samples give -2048 to
    // 2047, unsigned ones -4095 to 4095.
    const double low = m_minimum != 0 ? -std::max(std::fabs(static_cast<double>(m_minimum)), maximum) : -maximum;
    SetRange(rescale->intercept, low, maximum);
}

void PresentationState::MakeWindow()
{
    const auto centre = FirstNumber(*m_dataset.Get(), tags::WindowCenter);
    if (!centre) {
        // Without a stored window the whole range the samples could take
        // would be shown, and a CT or MR, whose values fill a small part of
        // it, would come out a flat grey: each frame of more than 8 bits
        // gets a window over the values it really holds instead. 8-bit
        // samples are display values already (photographs, secondary
        // captures) and are shown as stored.
        m_windowsFrameRange = m_bitsStored > 8;
        return;
    }
    const float fullWidth = static_cast<float>(std::ldexp(1.0, m_bitsStored));
    // A centre without a width gets the full span of the stored bits, 4096 for 12 bits.
    const float width = FirstNumber(*m_dataset.Get(), tags::WindowWidth).value_or(fullWidth);
    // The function is read, but every function gets the same linear window.
    const auto function = attributes::FirstText(*m_dataset.Get(), tags::VoiLutFunction);
    (void)(function && attributes::SameText(*function, "sigmoid"));
    m_window = MakeWindowEffect(*centre, width);
}

Ko::BitmapEffect PresentationState::MakeWindowEffect(float centre, float width) const
{
    const float fullWidth = static_cast<float>(std::ldexp(1.0, m_bitsStored));
    const float min = static_cast<float>(m_minimum);
    const float max = static_cast<float>(m_maximum);
    Ko::Handle<Vu::Effects::Window> window = Vu::Effects::CreateWindow(centre, width, min, max);
    // Held before the ranges are set: HeldEffect throws on a null handle, and the lines below
    // reach through it.
    Ko::BitmapEffect held = HeldEffect(window);
    SetRange(window->centre, min, max);
    SetRange(window->width, 0, fullWidth);
    SetRange(window->min, min, max);
    SetRange(window->max, min, max);
    return held;
}

// Makes the window for one frame from its lowest and highest stored value. The result is empty
// when the dataset has its own window, when the samples have 8 bits or fewer, or when the caller
// didn't ask for a window.
Ko::BitmapEffect PresentationState::MakeRangeWindow(UINT flags, double low, double high) const
{
    // Written as a negated >= so that a NaN limit is turned away as well as a reversed pair.
    if (!m_windowsFrameRange || !(flags & Ko::Dicom::PresentationWindow) || !(high >= low))
        return Ko::BitmapEffect();
    // The window sees the values after the rescale when the rescale runs.
    if ((flags & Ko::Dicom::PresentationRescale) && m_rescale.Get()) {
        // A negative slope swaps the two ends, hence the min and max. With slope 1 and intercept
        // -1024, 0 to 1000 becomes -1024 to -24.
        const double a = low * m_slope + m_intercept;
        const double b = high * m_slope + m_intercept;
        low = std::min(a, b);
        high = std::max(a, b);
    }
    // The linear window function maps centre - 0.5 - (width - 1) / 2 to the
    // lowest display value and centre - 0.5 + (width - 1) / 2 to the highest.
    const double centre = (low + high) / 2 + 0.5;
    // For values 100 to 300 the centre is 200.5 and the width 201, which maps back to 200 - 100
    // and 200 + 100. The added 1 also keeps the width of a frame with a single value at 1 instead
    // of 0.
    const double width = high - low + 1;
    return MakeWindowEffect(static_cast<float>(centre), static_cast<float>(width));
}

void PresentationState::MakeInversion(bool monochrome1)
{
    // "INVERSE" inverts whatever the photometric interpretation, "IDENTITY"
    // shows the stored values as they are, and without a shape MONOCHROME1
    // is shown with its lowest value white, as it is meant to be.
    const auto shape = attributes::FirstText(*m_dataset.Get(), tags::PresentationLutShape);
    bool inverse = monochrome1;
    if (shape) {
        std::string_view text = *shape;
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        // A shape that is present decides alone: anything other than INVERSE leaves even a
        // MONOCHROME1 image without inversion.
        inverse = attributes::SameText(text, "inverse");
    }
    if (!inverse)
        return;
    m_inversion = HeldEffect(Vu::Effects::CreateInvert(static_cast<float>(m_maximum)));
}

HRESULT PresentationState::QueryInterface(const GUID& iid, void** out)
{
    if (out && Ko::SameId(iid, ClassId)) {
        AddRef();
        *out = static_cast<Ko::Dicom::IPresentationState*>(this);
        return S_OK;
    }
    return QueryObject(iid, out, true);
}

// A state without a class returns S_OK with a null string, so callers must test the string as well
// as the result.
HRESULT PresentationState::GetSopClassUid(KoString** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    if (!m_class.Get())
        return S_OK;
    Ko_DuplicateString(m_class.Get(), out);
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Uses the window stored in the dataset and nothing else. For an image without one the window flag
// has no effect here; CreateFramePipeline is the call that can fill the gap.
HRESULT PresentationState::CreatePipeline(UINT flags, Ko::IEffectPipeline** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return BuildPipeline(flags, m_window, out);
}

HRESULT PresentationState::CreateFramePipeline(UINT flags, double low, double high, Ko::IEffectPipeline** out)
{
    if (!out)
        return Vu::SetError(E_INVALIDARG);
    *out = nullptr;
    return Vu::Guarded([&]() -> HRESULT {
        // A window from the dataset wins over the frame's own limits. The choice is made inside
        // Guarded because making a window can throw.
        const Ko::BitmapEffect window = m_window.Get() ? m_window : MakeRangeWindow(flags, low, high);
        return BuildPipeline(flags, window, out);
    });
}

// The order of the stages matters: the window's limits are in rescaled values when the rescale
// runs, so the rescale must come first, and the inversion works on what the window gives. An
// effect is added when its flag is set and the effect exists.
HRESULT PresentationState::BuildPipeline(UINT flags, const Ko::BitmapEffect& window, Ko::IEffectPipeline** out)
{
    return Vu::Guarded([&]() -> HRESULT {
        const std::string_view uid = Vu::StringView(m_class.Get());
        const char* name = "";
        if (!m_class.Get())
            Vu::SetError(E_INVALIDARG);
        else if (const ko::dicom::uid_entry* entry = ko::dicom::lookup_uid(uid))
            name = entry->name;
        Ko::Handle<Vu::Pipeline> pipeline;
        *pipeline.ReleaseAndGetAddressOf() = Vu::Pipeline::Create(m_class.Get());
        if (!pipeline)
            return E_OUTOFMEMORY;
        Ko::Variant display(name);
        pipeline->Parameters()->Metadata().Set("UI-DisplayName", display);
        if (uid == kGrayscaleClass) {
            if ((flags & Ko::Dicom::PresentationRescale) && m_rescale.Get())
                pipeline->Add(m_rescale.Get());
            if ((flags & Ko::Dicom::PresentationWindow) && window.Get())
                pipeline->Add(window.Get());
            if ((flags & Ko::Dicom::PresentationInvert) && m_inversion.Get())
                pipeline->Add(m_inversion.Get());
            // These are the limits of the stored samples, before any rescale, and they are set
            // whatever the flags say.
            pipeline->Parameters()->Metadata().Set("P-Min", Float32(m_minimum));
            pipeline->Parameters()->Metadata().Set("P-Max", Float32(m_maximum));
        } else if (uid != kColorClass) {
            return Vu::SetError(E_NOTIMPL);
        }
        // The local handle gives up its reference on return; this extra one belongs to the caller.
        pipeline->AddRef();
        *out = pipeline.Get();
        return S_OK;
    });
}

}  // namespace Vu::Dicom
