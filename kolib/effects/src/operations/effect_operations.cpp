/*
 * Applies plane kernels and whole-pixel transforms to a pixel buffer. The in-place operations go
 * mostly through KO_PLANE_OPERATION, which names the view v and hands one kernel call to
 * im::dispatch for both the plane and the channel form. They take the buffer by const reference
 * yet change the pixels it points to. ApplyPalette may replace the caller's buffer, while the
 * flips and Rotate leave the source alone and return a new one.
 */
#include "koeffects/operations.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "kobitmap/palette_lookup.h"
#include "koeffects/kernels.h"

namespace ko::effects {

namespace im = ko::imaging;

// Every plane operation runs one kernel in both forms.
#define KO_PLANE_OPERATION(call) \
    im::dispatch(buffer, [&](const im::plane_view& v) { call; }, [&](const im::channel_view& v) { call; })

void Clamp(const ko::pixel_buffer& buffer, float low, float high) { KO_PLANE_OPERATION(im::clamp(v, low, high)); }
void Rescale(const ko::pixel_buffer& buffer, float slope, float intercept)
{
    KO_PLANE_OPERATION(im::scale_offset(v, slope, intercept));
}
void Normalize(const ko::pixel_buffer& buffer, float low, float high)
{
    KO_PLANE_OPERATION(im::normalize_range(v, low, high));
}
// Works on the gray plane alone, with no channel form, and does nothing on an empty plane.
void Standardize(const ko::pixel_buffer& buffer, float mean, float deviation)
{
    const im::float_plane plane = im::gray_plane(buffer);
    if (!plane.view.empty())
        im::standardize(plane.view, mean, deviation);
}
void Window(const ko::pixel_buffer& buffer, float centre, float width, float low, float high)
{
    KO_PLANE_OPERATION(im::window(v, centre, width, low, high));
}
void BC(const ko::pixel_buffer& buffer, float brightness, float contrast)
{
    KO_PLANE_OPERATION(im::brightness_contrast(v, brightness, contrast));
}
void Gamma(const ko::pixel_buffer& buffer, float gamma)
{
    if (gamma < 0.0f)  // refused before any channel starts
        throw std::invalid_argument("Invalid value");
    KO_PLANE_OPERATION(im::gamma(v, gamma));
}
void AdaptiveNormalize(const ko::pixel_buffer& buffer, float lowFraction, float highFraction)
{
    KO_PLANE_OPERATION(im::adaptive_normalize(v, lowFraction, highFraction));
}
void WaveletDenoise(const ko::pixel_buffer& buffer, float threshold)
{
    KO_PLANE_OPERATION(im::wavelet_shrink(v, threshold));
}
void Equalize(const ko::pixel_buffer& buffer) { KO_PLANE_OPERATION(im::equalize(v)); }
void CLAHE(const ko::pixel_buffer& buffer, float tiles, float clipLimit)
{
    // Truncated toward zero; NaN, negative and huge counts become no tiles or the limit.
    const uint32_t t = !(tiles >= 1.0f) ? 0u : (tiles >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<uint32_t>(tiles));
    // The same count goes in on both sides of the clip limit; 15.9 tiles count as 15 and 0.9 as 0.
    KO_PLANE_OPERATION(im::clahe(v, t, clipLimit, t));
}
void Blur(const ko::pixel_buffer& buffer, uint32_t size) { KO_PLANE_OPERATION(im::gaussian_blur(v, size)); }
void MedianBlur(const ko::pixel_buffer& buffer, uint32_t size) { KO_PLANE_OPERATION(im::median(v, size)); }
void UnsharpMask(const ko::pixel_buffer& buffer, uint32_t size, float amount)
{
    KO_PLANE_OPERATION(im::unsharp_mask(v, size, amount));
}
void Sharpen(const ko::pixel_buffer& buffer, uint32_t size, float amount)
{
    KO_PLANE_OPERATION(im::sharpen(v, size, amount));
}
#undef KO_PLANE_OPERATION

void ApplyPalette(ko::pixel_buffer& buffer, const ko::pixel_buffer& entries)
{
    ko::pixel_buffer result = ko::codec::apply_palette(buffer, entries);
    // Moves the result in when it has memory of its own; otherwise buffer keeps the memory it has.
    if (result.pixels != buffer.pixels)
        buffer = std::move(result);
}

namespace {

// Returns the bytes per pixel, or throws for a format where whole_pixel_size gives 0. The
// transforms call it before they allocate the result.
uint32_t WholePixel(uint32_t format)
{
    const uint32_t size = im::whole_pixel_size(format);
    if (!size)
        throw std::runtime_error("Not implemented");
    return size;
}

}  // namespace

ko::pixel_buffer FlipH(const ko::pixel_buffer& source)
{
    const uint32_t size = WholePixel(source.format);
    ko::pixel_buffer result;
    result.AllocateLike(source);
    for (uint32_t y = 0; y < source.height; ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = result.Row(y);
        // Pixels move as blocks of size bytes, so the bytes inside one keep their order: in a
        // width of 4, pixel 0 goes to 3.
        for (uint32_t x = 0; x < source.width; ++x)
            std::memcpy(out + std::size_t{source.width - 1 - x} * size, in + std::size_t{x} * size, size);
    }
    return result;
}

ko::pixel_buffer FlipV(const ko::pixel_buffer& source)
{
    // Called for its refusal alone; whole rows are copied, so the size isn't needed.
    WholePixel(source.format);
    ko::pixel_buffer result;
    result.AllocateLike(source);
    for (uint32_t y = 0; y < source.height; ++y)
        std::memcpy(result.Row(source.height - 1 - y), source.Row(y), source.RowSize());
    return result;
}

ko::pixel_buffer Rotate(const ko::pixel_buffer& source, int32_t angle)
{
    const int32_t q = angle / 90;
    // Brings the turn count to 0..3, negative ones too: -90 gives -1 and then 3, 450 gives 5 and
    // then 1. The division truncates, so 89 counts as no turn.
    const int32_t t = ((q % 4) + 4) % 4;
    ko::pixel_buffer result;
    if (t == 1 || t == 3) {
        WholePixel(source.format);
        // A quarter turn swaps the sides, and the two resolutions with them.
        result.AllocateWithDpi(source.height, source.width, source.format, source.dpiY, source.dpiX);
        (t == 1 ? im::rotate90 : im::rotate270)(source, result);
    } else if (t == 2) {
        WholePixel(source.format);
        result.AllocateLike(source);
        im::rotate180(source, result);
    } else {
        // No turn still returns a copy in memory of its own, without the format check, since the
        // bytes are copied as one block. An empty image skips the copy.
        result.AllocateLike(source);
        if (result.GetByteLength())
            std::memcpy(result.pixels, source.pixels, result.GetByteLength());
    }
    return result;
}

}  // namespace ko::effects
