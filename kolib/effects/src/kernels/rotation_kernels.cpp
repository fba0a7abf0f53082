/*
 * Rotates images by quarter turns, copying whole pixels without looking at their contents. Each
 * rotate function checks the destination's size, then gives Turn a mapping from source to
 * destination position. The caller allocates the destination in the same format and in separate
 * memory, since pixels are written while others are still to be read.
 */
#include <cstring>
#include <stdexcept>

#include "koeffects/kernels.h"

namespace ko::imaging {

// Gives the bytes per pixel, or 0 for a format not listed, which Turn refuses.
uint32_t whole_pixel_size(uint32_t format) noexcept
{
    switch (format) {
    case Ko::Gray8: return 1;
    case Ko::Gray16: return 2;
    case Ko::Gray32Float: return 4;
    case Ko::Gray64Float: return 8;
    case Ko::Bgr24:
    case Ko::Rgb24: return 3;
    case Ko::Bgr48:
    case Ko::Rgb48: return 6;
    case Ko::Bgra32:
    case Ko::Rgba32: return 4;
    case Ko::Bgra64:
    case Ko::Rgba64: return 8;
    case Ko::Rgb96Float: return 12;
    case Ko::Rgb192Float: return 24;
    case Ko::Rgba128Float: return 16;
    default: return 0;
    }
}

namespace {

// Moves every source pixel (x, y) to the destination position `to` gives,
// a whole pixel at a time.
template <class To>
void Turn(const ko::pixel_buffer& s, ko::pixel_buffer& d, To to)
{
    const uint32_t size = whole_pixel_size(s.format);
    if (!size || d.format != s.format)
        throw std::runtime_error("Not implemented");
    for (uint32_t x = 0; x < s.width; ++x) {
        for (uint32_t y = 0; y < s.height; ++y) {
            const auto [dx, dy] = to(x, y);
            // Both buffers are addressed as rows without padding.
            std::memcpy(d.pixels + (std::size_t{dy} * d.width + dx) * size,
                        s.pixels + (std::size_t{y} * s.width + x) * size, size);
        }
    }
}

}  // namespace

// Turns clockwise: in a 3 by 2 image the top-left pixel (0, 0) goes to (1, 0), the top right.
void rotate90(const ko::pixel_buffer& s, ko::pixel_buffer& d)
{
    if (d.width != s.height || d.height != s.width)
        throw std::runtime_error("Not implemented");
    Turn(s, d, [&](uint32_t x, uint32_t y) { return std::pair<uint32_t, uint32_t>{s.height - 1 - y, x}; });
}

void rotate180(const ko::pixel_buffer& s, ko::pixel_buffer& d)
{
    if (d.width != s.width || d.height != s.height)
        throw std::runtime_error("Not implemented");
    Turn(s, d,
         [&](uint32_t x, uint32_t y) { return std::pair<uint32_t, uint32_t>{s.width - 1 - x, s.height - 1 - y}; });
}

// Turns counter-clockwise: in a 3 by 2 image (0, 0) goes to (0, 2), the bottom left.
void rotate270(const ko::pixel_buffer& s, ko::pixel_buffer& d)
{
    if (d.width != s.height || d.height != s.width)
        throw std::runtime_error("Not implemented");
    Turn(s, d, [&](uint32_t x, uint32_t y) { return std::pair<uint32_t, uint32_t>{y, s.width - 1 - x}; });
}

}  // namespace ko::imaging
