// The chains the plug-in knows by heart: the fallback when neither the file
// nor its switches give one, and the six the options dialog loads.
#pragma once

#include "orvane_general_enhancement/filter_entry.h"

namespace orvane_general_enhancement {

enum class BuiltInChain {
    Fallback,
    Sharpening,
    NoiseRemoval,
    Maker,
    StandardResolution,
    HighResolution,
    SuperHighResolution,
};

FilterChain MakeBuiltInChain(BuiltInChain which);

}  // namespace orvane_general_enhancement
