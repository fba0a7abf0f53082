// Every effect operation with parameters taken from the input (NaN,
// infinities, negative and huge sizes included) on a small gray or RGB
// float plane whose samples come from the input too.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>

#include "fuzz_window_size.h"
#include "koeffects/operations.h"

namespace {

// Copying the bytes avoids an unaligned read, since the offset into the input carries no alignment
// guarantee. Any bit pattern passes unchanged, so NaN and infinities reach the operations.
float Float(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

uint32_t Size(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return qm::fuzz::WindowSize(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The first 20 bytes are parameters and the samples start at byte 20. An input of exactly 20
    // bytes still runs, on an all-zero picture.
    if (size < 20)
        return 0;
    const uint8_t operation = data[0];
    const bool colour = data[1] & 1;
    // Each side is 1 to 24, never 0: a byte of 24 gives 1, a byte of 47 gives 24.
    const uint32_t width = data[2] % 24 + 1, height = data[3] % 24 + 1;
    const float a = Float(data + 4), b = Float(data + 8), c = Float(data + 12);
    const uint32_t k = Size(data + 16);
    ko::pixel_buffer buffer;
    buffer.Allocate(width, height, colour ? Ko::Rgb96Float : Ko::Gray32Float);
    const std::size_t bytes = buffer.GetByteLength();
    // Input beyond the plane is ignored; a shorter one leaves the remaining samples at the zeros
    // set below.
    const std::size_t given = size - 20 < bytes ? size - 20 : bytes;
    std::memset(buffer.pixels, 0, bytes);
    std::memcpy(buffer.pixels, data + 20, given);
    // An operation may refuse its parameters by throwing a std::exception; anything else thrown
    // ends the run.
    try {
        switch (operation % 20) {
        case 0: ko::effects::Clamp(buffer, a, b); break;
        case 1: ko::effects::Rescale(buffer, a, b); break;
        case 2: ko::effects::Normalize(buffer, a, b); break;
        // Only three floats are read, so the fourth argument is derived from the first two.
        case 3: ko::effects::Window(buffer, a, b, c, a + b); break;
        case 4: ko::effects::BC(buffer, a, b); break;
        case 5: ko::effects::Gamma(buffer, a); break;
        case 6: ko::effects::AdaptiveNormalize(buffer, a, b); break;
        case 7: ko::effects::WaveletDenoise(buffer, a); break;
        case 8: ko::effects::Equalize(buffer); break;
        case 9: ko::effects::CLAHE(buffer, a, b); break;
        case 10: ko::effects::Blur(buffer, k); break;
        case 11: ko::effects::MedianBlur(buffer, k); break;
        case 12: ko::effects::UnsharpMask(buffer, k, a); break;
        case 13: ko::effects::Sharpen(buffer, k, a); break;
        case 14: ko::effects::Standardize(buffer, a, b); break;
        case 15: ko::effects::FlipH(buffer); break;
        case 16: ko::effects::FlipV(buffer); break;
        // Bit 1 picks the direction, as bit 0 already chooses colour.
        case 17: ko::effects::Rotate(buffer, static_cast<int32_t>(k) * (data[1] & 2 ? -1 : 1)); break;
        default: {
            ko::pixel_buffer palette;
            // The palette has 0 to 4 entries, so the empty one is tried too.
            palette.Allocate(data[1] % 5, 1, Ko::Rgb24);
            std::memset(palette.pixels, 9, palette.GetByteLength());
            ko::pixel_buffer indices;
            indices.Allocate(width, height, Ko::Gray8);
            // The float samples' raw bytes serve as indices, so they can lie far beyond the
            // palette's end.
            std::memcpy(indices.pixels, buffer.pixels, indices.GetByteLength());
            ko::effects::ApplyPalette(indices, palette);
            break;
        }
        }
    } catch (const std::exception&) {
    }
    return 0;
}
