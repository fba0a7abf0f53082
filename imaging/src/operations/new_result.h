// The result image of an operation that does not start from a copy.
#pragma once

#include "imaging/image.h"

namespace oip_detail {

// Named as the source, its palette copied when it has fewer than 24 bits,
// then created at the given size and resolution in the source's depth.
// Null when the palette or the pixels cannot be had. Without `white` the
// pixels start at zero: for operations that write every one.
COIPImage* NewResultLike(const COIPImage& source, DWORD width, DWORD height, LONG xResolution, LONG yResolution,
                         bool white = true);

}  // namespace oip_detail
