// The fields of a pixel format code and the quantities derived from them.
#pragma once

#include <cstdint>

#include "Ko/Bitmap.h"

namespace ko::pixel_format {

enum SampleType : uint32_t { Unsigned = 0, Float = 1, Signed = 2 };
enum ColorModel : uint32_t { Grey = 1, Indexed = 2, Color = 3 };

constexpr uint32_t kRedFirst = 0x100000;
constexpr uint32_t kPlanar = 0x200000;
constexpr uint32_t kPremultiplied = 0x400000;

constexpr uint32_t BitsPerSample(uint32_t format) noexcept { return format & 0xFF; }
constexpr uint32_t SampleTypeOf(uint32_t format) noexcept { return (format >> 8) & 0xF; }
constexpr uint32_t SamplesPerPixel(uint32_t format) noexcept { return (format >> 12) & 0xF; }
constexpr uint32_t ColorModelOf(uint32_t format) noexcept { return (format >> 16) & 0xF; }
constexpr bool IsRedFirst(uint32_t format) noexcept { return (format & kRedFirst) != 0; }
constexpr bool IsPlanar(uint32_t format) noexcept { return (format & kPlanar) != 0; }

constexpr uint32_t BitsPerPixel(uint32_t format) noexcept { return SamplesPerPixel(format) * BitsPerSample(format); }

// Fewer than 8 bits per pixel still take one whole byte.
constexpr uint32_t BytesPerPixel(uint32_t format) noexcept
{
    const uint32_t n = BitsPerPixel(format);
    if (n == 0)
        return 0;
    return n % 8 ? (n + 8) / 8 : n / 8;
}

// Grey of 1 to 7 bits (one byte a sample) or 9 to 15 bits (one 16-bit word).
constexpr bool IsNarrowGrey(uint32_t format) noexcept
{
    const uint32_t bits = format & 0xFF;
    return (format & ~0xFFu) == 0x11000 && bits >= 1 && bits <= 15 && bits != 8;
}

}  // namespace ko::pixel_format
