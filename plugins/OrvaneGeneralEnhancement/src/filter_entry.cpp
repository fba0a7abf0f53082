/*
 * Creates chain entries, puts them into words for the options list and cuts them down to the
 * records XImgLib reads. Parameter A is eight bytes with two readings, and HasIntegerA decides
 * which one OSPAppendFilter writes; FilterParameterText has to read it back the same way, type by
 * type. WorkingFilters is the last step before the library and the place where stamps part from
 * full images.
 */
#include "orvane_general_enhancement/filter_entry.h"

#include <iterator>

#include "utility/string_functions_build.h"

namespace orvane_general_enhancement {

namespace {

// Indexed by the type number, so the order must follow FilterType: 0 is Gauss Blur and 16 is
// Gamma. A new type needs its name at the matching place.
const char* const kNames[] = {"Gauss Blur",    "Median Blur",        "Median Mask",  "Sharpen",
                              "Sharpen Mask",  "Unsharp Mask",       "Clamp",        "Equalize",
                              "Normalize",     "Adaptive Normalize", "Per Pixel Op", "Fft Denoise",
                              "Wavelet Denoise", "CLAME",            "XHE",          "Brightness/Contrast",
                              "Gamma"};

constexpr const char* kSeparator = "; ";

CString MaskText(const tagFilterEntry& e)
{
    CString text;
    // An entry holds a single number for a square mask, so 5 is shown as (5 x 5). The casts make
    // the arguments fit %lu, whatever the width of uint32_t.
    text.Format("Mask size = (%lu x %lu)", static_cast<unsigned long>(e.Mask()), static_cast<unsigned long>(e.Mask()));
    return text;
}

}  // namespace

bool HasIntegerA(uint32_t type)
{
    // Relies on the numbering: types 0 to 5, Gauss blur to unsharp mask, take a mask size, and
    // XHE, number 14, takes a scale.
    return type <= kUnsharpMask || type == kXhe;
}

int OSPAppendFilter(FilterChain& chain, uint32_t type, double a, double b)
{
    tagFilterEntry entry;
    // Entries are saved as raw bytes, so reserved and tail must be cleared or leftover stack
    // contents would reach the settings file.
    std::memset(&entry, 0, sizeof entry);
    entry.type = type;
    if (HasIntegerA(type))
        entry.SetMask(static_cast<uint32_t>(a));
    else
        entry.SetDoubleA(a);
    entry.parameterB = b;
    chain.push_back(entry);
    return static_cast<int>(chain.size()) - 1;
}

CString FilterName(uint32_t type)
{
    if (type < std::size(kNames))
        return kNames[type];
    CString text;
    text.Format("<Unknown Algorithm #%lu>", static_cast<unsigned long>(type));
    return text;
}

CString FilterParameterText(const tagFilterEntry& e)
{
    CString text;
    // For mask types and XHE, a is the integer's bits seen as a double and means nothing; their
    // cases below use Mask() instead.
    const double a = e.DoubleA(), b = e.parameterB;
    switch (e.type) {
    case kGaussBlur:
    case kMedianBlur:
        text = MaskText(e);
        break;
    case kMedianMask:
        text = MaskText(e);
        OSPAppendFormatWithSeparator(text, kSeparator, "Threshold = %.02lf", b);
        break;
    case kSharpen:
    case kSharpenMask:
        text = MaskText(e);
        OSPAppendFormatWithSeparator(text, kSeparator, "Value = %.02lf", b);
        break;
    case kUnsharpMask:
        text = MaskText(e);
        OSPAppendFormatWithSeparator(text, kSeparator, "Amount = %.02lf", b);
        break;
    case kClamp:
    case kNormalize:
        OSPAppendFormatWithSeparator(text, kSeparator, "Min = %.02lf", a);
        OSPAppendFormatWithSeparator(text, kSeparator, "Max = %.02lf", b);
        break;
    case kAdaptiveNormalize:
        OSPAppendFormatWithSeparator(text, kSeparator, "Low = %.03lf", a);
        OSPAppendFormatWithSeparator(text, kSeparator, "High = %.03lf", b);
        break;
    case kFftDenoise:
    case kWaveletDenoise:
        text.Format("Threshold = %.02lf", a);
        break;
    case kClame:
        OSPAppendFormatWithSeparator(text, kSeparator, "Sigma = %.02lf", a);
        OSPAppendFormatWithSeparator(text, kSeparator, "Noise = %.02lf", b);
        break;
    case kXhe:
        text.Format("Scale = %lu", static_cast<unsigned long>(e.Mask()));
        OSPAppendFormatWithSeparator(text, kSeparator, "Clip = %.02lf", b);
        break;
    case kBrightnessContrast:
        OSPAppendFormatWithSeparator(text, kSeparator, "Brightness = %.02lf", a);
        OSPAppendFormatWithSeparator(text, kSeparator, "Contrast = %.02lf", b);
        break;
    case kGamma:
        text.Format("Value = %.02lf", a);
        break;
    // Equalize, the per-pixel operation and unknown types end here with an empty text.
    default:
        break;
    }
    return text;
}

std::vector<XIMG_FILTER> WorkingFilters(const FilterChain& chain, bool stamp)
{
    std::vector<XIMG_FILTER> filters;
    for (const tagFilterEntry& entry : chain) {
        // Changes for a stamp are made on a copy, so the stored chain keeps its own mask sizes.
        tagFilterEntry run = entry;
        if (stamp) {
            if (run.type == kGaussBlur || run.type == kMedianBlur || run.type == kWaveletDenoise)
                continue;
            // Mask 21 with value 75 becomes mask 3 with value 75: the strength in B is kept.
            if (run.type == kSharpen || run.type == kUnsharpMask)
                run.SetMask(3);
        }
        XIMG_FILTER filter;
        // Copies the first 24 of the 128 bytes. This depends on both structs having the same
        // leading fields at the same offsets.
        std::memcpy(&filter, &run, sizeof filter);
        filters.push_back(filter);
    }
    return filters;
}

}  // namespace orvane_general_enhancement
