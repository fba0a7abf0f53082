// One entry of the general enhancement chain: a 128-byte record, the same in
// memory and in the settings file, of which XImgLib reads the first 24.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "orvane_general_enhancement/ximglib.h"
#include "platform/afx.h"

namespace orvane_general_enhancement {

enum FilterType : uint32_t {
    kGaussBlur = 0,
    kMedianBlur = 1,
    kMedianMask = 2,
    kSharpen = 3,
    kSharpenMask = 4,
    kUnsharpMask = 5,
    kClamp = 6,
    kEqualize = 7,
    kNormalize = 8,
    kAdaptiveNormalize = 9,
    kPerPixelOp = 10,
    kFftDenoise = 11,
    kWaveletDenoise = 12,
    kClame = 13,
    kXhe = 14,
    kBrightnessContrast = 15,
    kGamma = 16,
};

struct tagFilterEntry {
    uint32_t type;
    uint32_t reserved;
    unsigned char parameterA[8];
    double parameterB;
    unsigned char tail[104];

    // The 32-bit form of A (masks and the XHE scale).
    uint32_t Mask() const
    {
        uint32_t value;
        std::memcpy(&value, parameterA, sizeof value);
        return value;
    }
    void SetMask(uint32_t value)
    {
        std::memset(parameterA, 0, sizeof parameterA);
        std::memcpy(parameterA, &value, sizeof value);
    }
    double DoubleA() const
    {
        double value;
        std::memcpy(&value, parameterA, sizeof value);
        return value;
    }
    void SetDoubleA(double value) { std::memcpy(parameterA, &value, sizeof value); }
};
static_assert(sizeof(tagFilterEntry) == 128, "entries are 128 bytes in the settings file");
static_assert(offsetof(tagFilterEntry, parameterB) == 16);

using FilterChain = std::vector<tagFilterEntry>;

// True for the types whose A is a 32-bit number rather than a double.
bool HasIntegerA(uint32_t type);

// Appends a zero-filled entry with the type and parameters (A as the type
// reads it; B ignored by the types without one) and answers its index.
int OSPAppendFilter(FilterChain& chain, uint32_t type, double a = 0.0, double b = 0.0);

// "Gauss Blur" ... "Gamma", "<Unknown Algorithm #n>" for other types.
CString FilterName(uint32_t type);
// The options list's second column, its parts joined with "; ".
CString FilterParameterText(const tagFilterEntry& entry);

// The chain as it runs on a stamp: blurs and wavelet denoising left out,
// sharpening with a 3 x 3 mask; the full image runs it as stored.
std::vector<XIMG_FILTER> WorkingFilters(const FilterChain& chain, bool stamp);

}  // namespace orvane_general_enhancement
