// Running the chain over a host's image: the picture becomes a plane of
// doubles from 0 to 1 (8-bit grey over 255, 16-bit grey over 2 to the power
// of its significant bits), XImgLib filters it in place, and the clamped
// plane becomes the result picture, inverted when the settings say so.
#pragma once

#include "orvane_general_enhancement/filter_entry.h"
#include "platform/global_memory.h"

namespace orvane_general_enhancement {

// A new packed DIB or null: null image, undecodable block (the decoding
// text), a chain with nothing to run (no new text) or no memory.
HGLOBAL ApplyChain(HGLOBAL dib, const FilterChain& chain, bool invert, bool stamp);

}  // namespace orvane_general_enhancement
