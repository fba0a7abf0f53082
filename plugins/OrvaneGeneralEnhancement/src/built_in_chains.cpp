/*
 * Builds a ready-made chain by appending its filters one by one to an empty list. The order of the
 * calls is the order in which the filters run, so moving a line changes the picture.
 * OSPAppendFilter stores the first number as the type reads it, as a mask size or scale for some
 * types and as a double for the others.
 */
#include "orvane_general_enhancement/built_in_chains.h"

namespace orvane_general_enhancement {

FilterChain MakeBuiltInChain(BuiltInChain which)
{
    FilterChain c;
    switch (which) {
    case BuiltInChain::Fallback:
        // Scale 5 and clip 3.8: the 5 is stored as a 32-bit number, the 3.8 as parameter B.
        OSPAppendFilter(c, kXhe, 5, 3.8);
        OSPAppendFilter(c, kUnsharpMask, 5, 10.0);
        OSPAppendFilter(c, kGaussBlur, 9);
        OSPAppendFilter(c, kGamma, 0.8);
        break;
    case BuiltInChain::Sharpening:
        // Minimum 0 and maximum 1, the full span of the plane the library works on.
        OSPAppendFilter(c, kNormalize, 0.0, 1.0);
        OSPAppendFilter(c, kSharpen, 21, 75.0);
        break;
    case BuiltInChain::NoiseRemoval:
        OSPAppendFilter(c, kNormalize, 0.0, 1.0);
        OSPAppendFilter(c, kMedianMask, 5, 4.0);
        break;
    case BuiltInChain::Maker:
        OSPAppendFilter(c, kNormalize, 0.0, 1.0);
        OSPAppendFilter(c, kGaussBlur, 19);
        OSPAppendFilter(c, kXhe, 6, 3.8);
        OSPAppendFilter(c, kGamma, 0.7);
        OSPAppendFilter(c, kGaussBlur, 19);
        OSPAppendFilter(c, kSharpen, 19, 50.0);
        break;
    case BuiltInChain::StandardResolution:
        OSPAppendFilter(c, kXhe, 3, 3.8);
        OSPAppendFilter(c, kUnsharpMask, 3, 45.0);
        OSPAppendFilter(c, kGaussBlur, 9);
        OSPAppendFilter(c, kGamma, 0.8);
        break;
    case BuiltInChain::HighResolution:
        OSPAppendFilter(c, kXhe, 5, 3.8);
        OSPAppendFilter(c, kAdaptiveNormalize, 0.0, 0.01);
        OSPAppendFilter(c, kUnsharpMask, 5, 50.0);
        OSPAppendFilter(c, kGaussBlur, 11);
        OSPAppendFilter(c, kGamma, 0.8);
        break;
    case BuiltInChain::SuperHighResolution:
        OSPAppendFilter(c, kXhe, 6, 3.8);
        OSPAppendFilter(c, kAdaptiveNormalize, 0.0, 0.01);
        OSPAppendFilter(c, kUnsharpMask, 5, 65.0);
        OSPAppendFilter(c, kGaussBlur, 17);
        OSPAppendFilter(c, kGamma, 0.9);
        break;
    }
    return c;
}

}  // namespace orvane_general_enhancement
