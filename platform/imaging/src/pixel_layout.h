// What the imaging component knows of each pixel format: its bits and how
// its samples unpack to, and pack from, straight RGBA in 0 .. 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/imaging/wic.h"

namespace qm::platform::imaging {

enum class Layout {
    Indexed,  // palette entry numbers of `bits` bits, packed
    Gray,     // grey of `bits` bits (packed below 8, else one sample)
    Bgr,
    Rgb,
    Bgrx,  // a fourth, unused sample
    Rgbx,
    Bgra,
    Rgba,
    Pbgra,
    Prgba,
    Bgr555,
    Bgr565,
    Bgra5551,
    Alpha,
    Cmyk,
};

enum class SampleKind { U8, U16, F32 };

struct PixelLayout {
    GUID guid;
    UINT bitsPerPixel;
    Layout layout;
    SampleKind kind;
};

// Null for a format the component does not handle.
const PixelLayout* FindLayout(const GUID& format) noexcept;

inline UINT RowBytes(const PixelLayout& layout, UINT width) noexcept
{
    return static_cast<UINT>((uint64_t{layout.bitsPerPixel} * width + 7) / 8);
}

struct Rgba {
    float r, g, b, a;
};

// One row of `width` pixels to straight RGBA; indexed formats read `palette`.
void UnpackRow(const PixelLayout& layout, const BYTE* row, UINT width, const std::vector<WICColor>& palette,
               Rgba* out) noexcept;
// One row from straight RGBA; not for indexed formats.
void PackRow(const PixelLayout& layout, const Rgba* in, UINT width, BYTE* row) noexcept;

}  // namespace qm::platform::imaging
