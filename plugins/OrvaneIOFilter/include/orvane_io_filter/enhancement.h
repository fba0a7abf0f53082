// The intraoral enhancement: images to intensity planes, the fixed run of
// stages on each plane with parameters from the settings, and back.
#pragma once

#include <cstdint>

#include "orvane_io_filter/io_configuration.h"
#include "platform/global_memory.h"
#include "utility/status_model.h"

class COIPImage;
class COIPImage16Bit;

namespace orvane_io_filter {

struct EnhanceParameters {
    float preprocessingGamma;
    int32_t blackCompression;
    int32_t whiteCompression;
    uint32_t sectionsAcross;
    uint32_t sectionsDown;
    float histogramFactor;
    uint32_t noiseMask;
    uint32_t definitionMask;
    float gamma;
    uint32_t postSharpeningMask;
    float postSharpeningFactor;
    double definitionFactor;
};

// n / 2 when that is above 1, else 1.
uint32_t HalvedValue(uint32_t n);
// n / 4, at least 3, odd.
uint32_t ReducedSize(uint32_t n);
EnhanceParameters MakeParameters(const Settings& settings, bool stamp);

// False only when working memory could not be had.
bool EnhancePlane(float* plane, uint32_t width, uint32_t height, const EnhanceParameters& parameters);

// New images owned by the caller, or null (out of memory with its text in
// OSPLastError; a 1-bit or coloured image, an invalid one or a stopped
// conversion without a text).
COIPImage* EnhanceImage(const COIPImage* image, const Settings& settings, bool stamp, OSPPositionCallback progress);
COIPImage16Bit* EnhanceImage16(const COIPImage16Bit* image, const Settings& settings, bool stamp,
                               OSPPositionCallback progress);
// The packed DIB is only read; the answer is a new block for the caller.
HGLOBAL ApplyEnhancement(HGLOBAL dib, const Settings& settings, bool stamp, OSPPositionCallback progress);

}  // namespace orvane_io_filter
