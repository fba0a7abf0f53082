#include "capture/enhancement_filters.h"

#include <algorithm>
#include <array>
#include <utility>

#include "imaging/convolution.h"
#include "imaging/crop.h"
#include "imaging/filters16.h"
#include "imaging/flips.h"
#include "imaging/geometry16.h"
#include "imaging/histogram_tone.h"
#include "imaging/image.h"
#include "imaging/image16.h"
#include "imaging/kernel.h"
#include "imaging/noise_filters.h"
#include "imaging/point_tone.h"
#include "imaging/resize.h"
#include "imaging/rotate_custom.h"
#include "imaging/tone16.h"
#include "utility/buffered_file.h"
#include "utility/colour_helpers.h"
#include "utility/translator.h"

struct CEnhancementFilter::Kind {
    // One stored parameter: an integer or a real field, with the kind's default.
    struct Parameter {
        int32_t CEnhancementFilter::* integer = nullptr;
        double CEnhancementFilter::* real = nullptr;
        double initial = 0.0;

        bool IsUsed() const { return integer != nullptr || real != nullptr; }
    };

    const char* name;
    std::array<Parameter, 3> parameters;                                      // in stored order
    void (*describe)(const CEnhancementFilter& filter, CString& parameters);  // null: no parameter text
    COIPImage* (*run)(const CEnhancementFilter& filter, const COIPImage* image, OSPPositionCallback progress);
    COIPImage16Bit* (*run16)(const CEnhancementFilter& filter, const COIPImage16Bit* image,
                             OSPPositionCallback progress);
};

namespace {

using Filter = CEnhancementFilter;
using Progress = OSPPositionCallback;
using Parameter = CEnhancementFilter::Kind::Parameter;

constexpr Parameter Integer(int32_t Filter::* field, int32_t initial)
{
    return {field, nullptr, static_cast<double>(initial)};
}

constexpr Parameter Real(double Filter::* field, double initial) { return {nullptr, field, initial}; }

// Parameters are stored as 32-bit patterns and taken as they are: the
// formats print them unsigned, the operations take sizes unsigned.
unsigned long Unsigned(int32_t value) { return static_cast<uint32_t>(value); }
uint32_t Size(int32_t value) { return static_cast<uint32_t>(value); }

void MaskText(const Filter& f, CString& text)
{
    text.Format(OSPTranslate("Mask size = (%lu x %lu)"), Unsigned(f.m_maskSize), Unsigned(f.m_maskSize));
}

void MaskAndLevelText(const Filter& f, CString& text)
{
    text.Format(OSPTranslate("Mask size = (%lu x %lu); Level = %lu"), Unsigned(f.m_maskSize),
                Unsigned(f.m_maskSize), Unsigned(f.m_level));
}

void FactorText(const Filter& f, CString& text) { text.Format(OSPTranslate("Factor = %.02lf"), f.m_factor); }

void SignedLevelText(const Filter& f, CString& text)
{
    text.Format(OSPTranslate("Level = %ld"), static_cast<long>(f.m_level));
}

void UnsignedLevelText(const Filter& f, CString& text)
{
    text.Format(OSPTranslate("Level = %lu"), Unsigned(f.m_level));
}

void PercentText(const Filter& f, CString& text)
{
    text.Format(OSPTranslate("Discard percentage low = %lu%%; Discard percentage high = %lu%%"),
                Unsigned(f.m_lowPercent), Unsigned(f.m_highPercent));
}

void LevelsText(const Filter& f, CString& text)
{
    text.Format(OSPTranslate("Min Value = %lu; Pivot Value = %lu; Max Value = %lu"), Unsigned(f.m_minimum),
                Unsigned(f.m_pivot), Unsigned(f.m_maximum));
}

void TrimText(const Filter& f, CString& text)
{
    if (f.m_colour == 0)
        text.Format(OSPTranslate("Black; Tolerance = %lu"), Unsigned(f.m_tolerance));
    else if (f.m_colour == 255)
        text.Format(OSPTranslate("White; Tolerance = %lu"), Unsigned(f.m_tolerance));
    else
        text.Format(OSPTranslate("Gray %.0lf%%; Tolerance = %lu"), f.m_colour / 2.55, Unsigned(f.m_tolerance));
}

template <class Build>
COIPImage* WithKernel(const COIPImage* image, Progress progress, Build build,
                      COIPImage* (*operation)(const COIPImage*, const COIPKernel*, OSPPositionCallback))
{
    COIPKernel kernel;
    build(kernel);
    return operation(image, &kernel, progress);
}

// Levels are given on the 8-bit scale; a 16-bit image takes them on its own.
COIPImage16Bit* Levels16(const Filter& f, const COIPImage16Bit* image, Progress progress)
{
    const double top = static_cast<double>(image ? image->GetMaxValue() : 0);
    // Values come unchecked from shared files; out of range they stay
    // within what a sample can be asked for.
    const auto scale = [top](int32_t value) {
        return static_cast<uint32_t>(std::clamp(top * (value / 255.0), 0.0, 4294967295.0));
    };
    return OIPLevels16(image, scale(f.m_minimum), scale(f.m_pivot), scale(f.m_maximum), progress);
}

COIPImage16Bit* Trim16(const Filter& f, const COIPImage16Bit* image, Progress progress)
{
    const int bits = image ? static_cast<int>(image->GetBitsStored()) : 0;
    return OIPTrim16(image, Size(f.m_tolerance), OSPScaleToBits(bits, f.m_colour), progress);
}

template <int32_t TypeId>
Filter* MakeKind()
{
    return new CEnhancementFilterOf<TypeId>;
}

template <size_t... Index>
constexpr auto MakersFor(std::index_sequence<Index...>)
{
    return std::array<Filter* (*)(), sizeof...(Index)>{&MakeKind<static_cast<int32_t>(Index) + 1>...};
}

// Each kind made as its own name, so a filter read or cloned is still its kind's.
constexpr auto kFilterMakers = MakersFor(std::make_index_sequence<Filter::kKindCount>());

// In type id order, 1 first.
const std::array<Filter::Kind, Filter::kKindCount> kFilterKinds = {{
    {"Invert Image", {}, nullptr, [](const Filter&, const COIPImage* i, Progress p) { return OIPInvert(i, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPInvert16(i, p); }},
    {"Flip Vertically", {}, nullptr,
     [](const Filter&, const COIPImage* i, Progress p) { return OIPFlipVertical(i, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPFlipVertical16(i, p); }},
    {"Flip Horizontally", {}, nullptr,
     [](const Filter&, const COIPImage* i, Progress p) { return OIPFlipHorizontal(i, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPFlipHorizontal16(i, p); }},
    {"Fast Noise Removal", {}, nullptr,
     [](const Filter&, const COIPImage* i, Progress p) { return OIPFastNoiseRemoval(i, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPFastNoiseRemoval16(i, p); }},
    {"Noise Removal", {Integer(&Filter::m_maskSize, 3)}, &MaskText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return WithKernel(
             i, p, [&f](COIPKernel& k) { k.SetIdentity(Size(f.m_maskSize), Size(f.m_maskSize)); }, OIPMedian);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPMedian16(i, Size(f.m_maskSize), p); }},
    {"Normalize", {}, nullptr, [](const Filter&, const COIPImage* i, Progress p) { return OIPNormalize(i, nullptr, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPNormalize16(i, p); }},
    {"Adaptive Normalization", {Integer(&Filter::m_lowPercent, 2), Integer(&Filter::m_highPercent, 2)}, &PercentText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return OIPNormalizeAdaptivePercent(i, Size(f.m_lowPercent), Size(f.m_highPercent), nullptr, p);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) {
         return OIPNormalizePercent16(i, Size(f.m_lowPercent), Size(f.m_highPercent), p);
     }},
    {"Rotate 90 Degrees", {}, nullptr, [](const Filter&, const COIPImage* i, Progress p) { return OIPRotate90(i, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPRotate90_16(i, p); }},
    {"Rotate 180 Degrees", {}, nullptr,
     [](const Filter&, const COIPImage* i, Progress p) { return OIPRotate180(i, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPRotate180_16(i, p); }},
    {"Rotate 90 Degrees Counter-clockwise", {}, nullptr,
     [](const Filter&, const COIPImage* i, Progress p) { return OIPRotate90CounterClockwise(i, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPRotate90CounterClockwise_16(i, p); }},
    {"Equalize", {}, nullptr, [](const Filter&, const COIPImage* i, Progress p) { return OIPEqualize(i, nullptr, p); },
     [](const Filter&, const COIPImage16Bit* i, Progress p) { return OIPEqualize16(i, p); }},
    {"Laplace Edge Enhancement", {Integer(&Filter::m_maskSize, 3), Integer(&Filter::m_level, 3)}, &MaskAndLevelText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return WithKernel(
             i, p,
             [&f](COIPKernel& k) {
                 k.SetLaplace(Size(f.m_maskSize), Size(f.m_maskSize), static_cast<double>(f.m_level));
             },
             OIPLaplaceEdge);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) {
         return OIPLaplace16(i, Size(f.m_maskSize), Size(f.m_level), p);
     }},
    {"Gamma Correction", {Real(&Filter::m_factor, 1.0)}, &FactorText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return OIPGamma(i, f.m_factor, f.m_factor, f.m_factor, kOIPNoKeyColor, p);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPGamma16(i, f.m_factor, p); }},
    {"Smooth", {Integer(&Filter::m_maskSize, 3), Integer(&Filter::m_level, 100)}, &MaskAndLevelText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return WithKernel(
             i, p, [&f](COIPKernel& k) { k.SetSmooth(Size(f.m_maskSize), Size(f.m_maskSize), Size(f.m_level)); },
             OIPConvolve);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) {
         return OIPSmooth16(i, Size(f.m_maskSize), Size(f.m_level), p);
     }},
    {"Level Adjustment",
     {Integer(&Filter::m_minimum, 0), Integer(&Filter::m_pivot, 128), Integer(&Filter::m_maximum, 255)}, &LevelsText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return OIPLevels(i, f.m_minimum, f.m_pivot, f.m_maximum, p);
     },
     &Levels16},
    {"Brightness Adjustment", {Integer(&Filter::m_level, 0)}, &SignedLevelText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return OIPBrightnessContrast(i, f.m_level, 0, kOIPNoKeyColor, p);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPBrightnessContrast16(i, f.m_level, 0, p); }},
    {"Contrast Adjustment", {Integer(&Filter::m_level, 0)}, &SignedLevelText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return OIPBrightnessContrast(i, 0, f.m_level, kOIPNoKeyColor, p);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPBrightnessContrast16(i, 0, f.m_level, p); }},
    {"Lighten Dynamic Range Compression", {Integer(&Filter::m_level, 5)}, &UnsignedLevelText,
     [](const Filter& f, const COIPImage* i, Progress p) { return OIPDynamicLighten(i, Size(f.m_level), p); },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPLogarithmic16(i, Size(f.m_level), p); }},
    {"Darken Dynamic Range Compression", {Integer(&Filter::m_level, 5)}, &UnsignedLevelText,
     [](const Filter& f, const COIPImage* i, Progress p) { return OIPDynamicDarken(i, Size(f.m_level), p); },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPExponential16(i, Size(f.m_level), p); }},
    {"Trim Color", {Integer(&Filter::m_colour, 255), Integer(&Filter::m_tolerance, 0)}, &TrimText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return OIPTrimColor(i, f.m_tolerance, static_cast<COLORREF>(f.m_colour) * 0x010101u, nullptr, p);
     },
     &Trim16},
    {"Resize", {Real(&Filter::m_factor, 1.0)}, &FactorText,
     [](const Filter& f, const COIPImage* i, Progress p) { return OIPResize(i, f.m_factor, kOIPNoKeyColor, p); },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPResize16(i, f.m_factor, p); }},
    {"Sharpen", {Integer(&Filter::m_maskSize, 3), Integer(&Filter::m_level, 50)}, &MaskAndLevelText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return WithKernel(
             i, p, [&f](COIPKernel& k) { k.SetSharpen(Size(f.m_maskSize), Size(f.m_maskSize), Size(f.m_level)); },
             OIPConvolve);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) {
         return OIPSharpen16(i, Size(f.m_maskSize), Size(f.m_level), p);
     }},
    {"Gaussian Blur", {Integer(&Filter::m_maskSize, 3)}, &MaskText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return WithKernel(
             i, p, [&f](COIPKernel& k) { k.SetGaussian(Size(f.m_maskSize), Size(f.m_maskSize)); }, OIPConvolve);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPGaussianBlur16(i, Size(f.m_maskSize), p); }},
    {"Gaussian Edge Enhancement", {Integer(&Filter::m_maskSize, 3), Integer(&Filter::m_level, 100)},
     &MaskAndLevelText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return OIPUnsharpMask(i, f.m_level / 100.0, f.m_maskSize, f.m_maskSize, p);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) {
         return OIPUnsharpMask16(i, f.m_level / 100.0, Size(f.m_maskSize), Size(f.m_maskSize), p);
     }},
    {"Despeckle Noise Removal", {Integer(&Filter::m_maskSize, 3)}, &MaskText,
     [](const Filter& f, const COIPImage* i, Progress p) {
         return WithKernel(
             i, p, [&f](COIPKernel& k) { k.SetIdentity(Size(f.m_maskSize), Size(f.m_maskSize)); }, OIPDespeckle);
     },
     [](const Filter& f, const COIPImage16Bit* i, Progress p) { return OIPDespeckle16(i, Size(f.m_maskSize), p); }},
}};

bool IsFilterKind(int32_t typeId) { return typeId >= 1 && typeId <= Filter::kKindCount; }

const Filter::Kind& FilterKindOf(int32_t typeId) { return kFilterKinds[static_cast<size_t>(typeId - 1)]; }

}  // namespace

CEnhancementFilter::CEnhancementFilter(int32_t typeId) : CFilterBaseObject(typeId), m_kind(FilterKindOf(typeId))
{
    for (const Parameter& parameter : m_kind.parameters) {
        if (parameter.integer)
            this->*parameter.integer = static_cast<int32_t>(parameter.initial);
        else if (parameter.real)
            this->*parameter.real = parameter.initial;
    }
}

CEnhancementFilter* CEnhancementFilter::Create(int32_t typeId)
{
    return IsFilterKind(typeId) ? kFilterMakers[static_cast<size_t>(typeId - 1)]() : nullptr;
}

CEnhancementFilter* CEnhancementFilter::CreateFromFile(int32_t typeId, COSPBufferedFile* file, DWORD version)
{
    CEnhancementFilter* filter = Create(typeId);
    if (filter && filter->Read(file, version))
        return filter;
    delete filter;
    return nullptr;
}

void CEnhancementFilter::Describe(CString& name, CString& parameters) const
{
    name = OSPTranslate(m_kind.name);
    if (m_kind.describe)
        m_kind.describe(*this, parameters);
    else
        parameters.Empty();
}

CFilterBaseObject* CEnhancementFilter::Clone() const
{
    CEnhancementFilter* copy = Create(GetTypeId());
    for (const Parameter& parameter : m_kind.parameters) {
        if (parameter.integer)
            copy->*parameter.integer = this->*parameter.integer;
        else if (parameter.real)
            copy->*parameter.real = this->*parameter.real;
    }
    return copy;
}

BOOL CEnhancementFilter::ReadParameters(COSPBufferedFile& file)
{
    for (const Parameter& parameter : m_kind.parameters) {
        if (!parameter.IsUsed())
            break;
        if (!(parameter.integer ? file.Read(this->*parameter.integer) : file.Read(this->*parameter.real)))
            return FALSE;
    }
    return TRUE;
}

BOOL CEnhancementFilter::WriteParameters(COSPBufferedFile& file) const
{
    for (const Parameter& parameter : m_kind.parameters) {
        if (!parameter.IsUsed())
            break;
        if (!(parameter.integer ? file.Write(this->*parameter.integer) : file.Write(this->*parameter.real)))
            return FALSE;
    }
    return TRUE;
}

COIPImage* CEnhancementFilter::Run(const COIPImage* image, OSPPositionCallback progress) const
{
    return m_kind.run(*this, image, progress);
}

COIPImage16Bit* CEnhancementFilter::Run16(const COIPImage16Bit* image, OSPPositionCallback progress) const
{
    return m_kind.run16(*this, image, progress);
}
