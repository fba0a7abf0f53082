/*
 * Turns an image of 8- or 16-bit indices into a colour image by copying, for each index, one pixel
 * out of the first row of the entries buffer. The width of that buffer is the palette length, and
 * its format becomes the format of the result.
 */
#include "kobitmap/palette_lookup.h"

#include <cstring>
#include <stdexcept>

#include "kobitmap/pixel_format.h"

namespace ko::codec {

pixel_buffer apply_palette(const pixel_buffer& indices, const pixel_buffer& entries)
{
    const uint32_t indexBits = pixel_format::BitsPerPixel(indices.format);
    const uint32_t entry = entries.format;
    if ((indexBits != 8 && indexBits != 16) ||
        (entry != Ko::Gray8 && entry != Ko::Gray16 && entry != Ko::Rgb24 && entry != Ko::Rgb48) || entries.width == 0 ||
        !entries.pixels)
        throw std::runtime_error("Invalid format");
    pixel_buffer result;
    result.AllocateWithDpi(indices.width, indices.height, entry, indices.dpiX, indices.dpiY);
    const uint32_t size = result.BytesPerPixel();
    const uint32_t last = entries.width - 1;
    const std::size_t count = std::size_t{indices.width} * indices.height;
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t index;
        if (indexBits == 8) {
            index = indices.pixels[i];
        } else {
            uint16_t v;
            std::memcpy(&v, indices.pixels + 2 * i, 2);
            index = v;
        }
        // Indices beyond the palette take its last entry: with 16 entries, last is 15 and index
        // 200 reads entry 15.
        if (index > last)
            index = last;
        std::memcpy(result.pixels + i * size, entries.pixels + std::size_t{index} * size, size);
    }
    return result;
}

}  // namespace ko::codec
