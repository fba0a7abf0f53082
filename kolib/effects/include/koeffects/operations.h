// The effect operations on pixel buffers: the one place where an effect or
// a direct call meets pixels. Plane operations change a gray or RGB 32-bit
// float buffer in place (std::bad_cast for any other format, nothing
// changed); the flips and the rotation return a new buffer.
#pragma once

#include "kobitmap/pixel_buffer.h"

namespace ko::effects {

void Clamp(const ko::pixel_buffer& buffer, float low, float high);
void Rescale(const ko::pixel_buffer& buffer, float slope, float intercept);
void Normalize(const ko::pixel_buffer& buffer, float low, float high);
void Standardize(const ko::pixel_buffer& buffer, float mean, float deviation);
void Window(const ko::pixel_buffer& buffer, float centre, float width, float low, float high);
void BC(const ko::pixel_buffer& buffer, float brightness, float contrast);
void Gamma(const ko::pixel_buffer& buffer, float gamma);
void AdaptiveNormalize(const ko::pixel_buffer& buffer, float lowFraction, float highFraction);
void WaveletDenoise(const ko::pixel_buffer& buffer, float threshold);
void Equalize(const ko::pixel_buffer& buffer);
void CLAHE(const ko::pixel_buffer& buffer, float tiles, float clipLimit);
void Blur(const ko::pixel_buffer& buffer, uint32_t size);
void MedianBlur(const ko::pixel_buffer& buffer, uint32_t size);
void UnsharpMask(const ko::pixel_buffer& buffer, uint32_t size, float amount);
void Sharpen(const ko::pixel_buffer& buffer, uint32_t size, float amount);
// The buffer takes over the palette lookup's result (entry format).
void ApplyPalette(ko::pixel_buffer& buffer, const ko::pixel_buffer& entries);

ko::pixel_buffer FlipH(const ko::pixel_buffer& source);
ko::pixel_buffer FlipV(const ko::pixel_buffer& source);
// Clockwise by the whole quarter turns in `angle` degrees.
ko::pixel_buffer Rotate(const ko::pixel_buffer& source, int32_t angle);

}  // namespace ko::effects
