// "GeneralIoEnhancement": the composite enhancement of intra-oral
// radiographs, eight stages in a fixed order (tone curve, black and white
// compression, regional histogram equalisation on 8 bits, cross median,
// second tone curve, separable edge boost, noise smoothing, sharpening).
#pragma once

#include <cstdint>
#include <vector>

#include "koeffects/effect_base.h"
#include "koeffects/planes.h"

namespace Vu::Effects {

class GeneralIoEnhancement final
    : public BitmapEffect<GeneralIoEnhancement, Ko::BitmapEffects::ICompositeAlgorithm> {
public:
    GeneralIoEnhancement();
    void Process(ko::pixel_buffer& pixels) override;

    Ko::Handle<Ko::IProperty> PreGamma, BlackCompression, WhiteCompression, OperationSections, HistogramFactor,
        NoiseAdjustment, DefinitionEnhancement, Factor, PostGamma, PostSharpening, PostSharpeningFactor;
};

}  // namespace Vu::Effects

namespace ko::imaging {

// Contrast-limited regional equalisation of a dense gray 8-bit image with
// nx x ny regions; std::invalid_argument "uXRegions" / "uYRegions" outside 2 .. 32.
void regional_equalize(uint8_t* pixels, uint32_t width, uint32_t height, std::size_t stride, uint32_t nx,
                       uint32_t ny, float factor);
// Median of the five-sample cross at every inner sample.
void cross_median(const plane_view& view);
// The separable definition kernel of n taps for the factor.
float_array definition_kernel(uint32_t n, float factor);
void definition_enhance(const plane_view& view, uint32_t n, float factor);
// The post-sharpening kernel of s x s for the factor (percent), its sum 1.
float_array post_sharpening_kernel(uint32_t s, double factor);

}  // namespace ko::imaging
