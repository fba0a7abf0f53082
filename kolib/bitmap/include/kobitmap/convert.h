// Pixel-format conversion between the library's interleaved formats.
#pragma once

#include "kobitmap/pixel_buffer.h"

namespace ko::codec {

// A new buffer of the requested format with the source's size and
// resolution; a premultiplied target from a straight source has its colour
// multiplied by alpha. The source is unchanged. Throws "Invalid format" for a pair outside the tables.
pixel_buffer convert_pixels(uint32_t targetFormat, const pixel_buffer& source);

// The format a conversion to `targetFormat` yields, 0 when it is no target.
uint32_t converted_format(uint32_t targetFormat) noexcept;

// True when convert_pixels accepts the source format for the target.
bool can_convert(uint32_t sourceFormat, uint32_t targetFormat) noexcept;

}  // namespace ko::codec
