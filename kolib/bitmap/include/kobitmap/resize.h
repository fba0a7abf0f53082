// Resampling: box reduction by powers of two, then bilinear interpolation.
#pragma once

#include "kobitmap/pixel_buffer.h"

namespace ko::codec {

// A new buffer of width x height in the source's format and resolution.
// Throws "Not implemented" for formats without a kernel and
// std::invalid_argument for a width or height of 0.
pixel_buffer resize_pixels(const pixel_buffer& source, uint32_t width, uint32_t height);

// Each output pixel the average of a 2^shift x 2^shift block; columns and
// rows beyond the last whole block are not used.
pixel_buffer reduce_pixels(const pixel_buffer& source, uint32_t shift);

}  // namespace ko::codec
