// Palette lookup: 8- or 16-bit palette entry numbers into a buffer of the
// palette's entry format (Gray8, Gray16, Rgb24 or Rgb48).
#pragma once

#include "kobitmap/pixel_buffer.h"

namespace ko::codec {

// A new buffer of the index buffer's size and resolution; an index at or
// beyond the entry count takes the last entry. "Invalid format" for other
// index or entry formats (and for a palette without entries).
pixel_buffer apply_palette(const pixel_buffer& indices, const pixel_buffer& entries);

}  // namespace ko::codec
