// The general enhancement's settings: the 26 fixed switches of older files
// (kept as read and used only to build a chain when the file holds none),
// the chain itself and the invert switch, headerless in
// "<configuration>_<module name>_IADLL.DAT".
#pragma once

#include <cstdint>

#include "orvane_general_enhancement/filter_entry.h"
#include "platform/geometry.h"
#include "plugin_frame/configuration.h"

namespace orvane_general_enhancement {

struct Switches {
    int32_t sharpenOn = 1;
    SIZE sharpenMask{21, 21};
    double sharpenValue = 75.0;
    int32_t medianBlurOn = 0;
    SIZE medianBlurMask{5, 5};
    int32_t normalizeOn = 1;
    int32_t adaptiveNormalizeOn = 0;
    double adaptiveNormalizeLevel = 0.02;
    int32_t gaussBlurOn = 0;
    SIZE gaussBlurMask{5, 5};
    int32_t unsharpMaskOn = 0;
    SIZE unsharpMask{17, 17};
    double unsharpAmount = 8.0;
    int32_t fftDenoiseOn = 0;
    double fftDenoiseThreshold = 0.4;
    int32_t clameOn = 0;
    double clameSigma = 3.0;
    double clameNoise = -1.0;
    int32_t waveletDenoiseOn = 0;
    double waveletDenoiseThreshold = 0.5;
    int32_t brightness = 0;
    int32_t contrast = 0;
    double gamma = 1.0;
    int32_t reserved1 = 0;
    int32_t reserved2 = 0;
    double reserved3 = 1.0;
};

// The chain the switches give, in their fixed order; the fallback chain when
// none is on.
FilterChain BuildFilterChainFromSwitches(const Switches& switches);

class CConfiguration : public qm::plugin_frame::CConfiguration {
public:
    explicit CConfiguration(const char* pluginName);

    // Values that cannot be read take their defaults; a chain entry that
    // cannot be read whole ends the chain. Always TRUE.
    BOOL Read(COSPBufferedFile& file) override;
    BOOL Write(COSPBufferedFile& file) override;

    int AddFilter(uint32_t type, double a, double b) { return OSPAppendFilter(chain, type, a, b); }

    Switches switches;
    FilterChain chain;
    int32_t invert = 0;
};

}  // namespace orvane_general_enhancement
