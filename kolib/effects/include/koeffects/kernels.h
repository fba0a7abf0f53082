// The effect kernels over float planes: tone (point) kernels, histogram
// equalisation, convolution and neighbourhood kernels. Each has a plane
// form and a channel form computing the same values.
#pragma once

#include "koeffects/plane_toolkit.h"

namespace ko::imaging {

template <class V>
void clamp(const V& view, float lo, float hi) noexcept;
template <class V>
void scale_offset(const V& view, float a, float b) noexcept;
template <class V>
void normalize_range(const V& view, float lo, float hi) noexcept;
void standardize(const plane_view& view, float mean, float deviation) noexcept;
template <class V>
void window(const V& view, float centre, float width, float lo, float hi) noexcept;
template <class V>
void brightness_contrast(const V& view, float brightness, float contrast) noexcept;
// std::invalid_argument "Invalid value" for g < 0.
template <class V>
void gamma(const V& view, float g);
template <class V>
void adaptive_normalize(const V& view, float low, float high);
template <class V>
void wavelet_shrink(const V& view, float threshold);

template <class V>
void equalize(const V& view);
template <class V>
void clahe(const V& view, uint32_t tilesAcross, float clipLimit, uint32_t tilesDown);

float_array gaussian_kernel(uint32_t k);
template <class V>
void gaussian_blur(const V& view, uint32_t k);
template <class V>
void unsharp_mask(const V& view, uint32_t k, float amount);
// The sharpening kernel of size k and strength s, k x k entries row by row.
float_array sharpen_kernel(uint32_t k, float strength);
template <class V>
void sharpen(const V& view, uint32_t k, float strength);
template <class V>
void median(const V& view, uint32_t k);

// Line convolutions of a contiguous source line into a destination whose
// samples lie `step` floats apart: the edge sample repeated, or reflected.
void convolve_line(float* destination, std::size_t step, const float* source, uint32_t n, const float_array& kernel) noexcept;
void convolve_line_mirror(float* destination, std::size_t step, const float* source, uint32_t n,
                          const float_array& kernel) noexcept;
// Every column of `source` convolved with the edge sample repeated, as
// convolve_line would, into the same column of `destination` (which may be
// the source itself), strips of columns running on the pool.
template <class V>
void convolve_columns(const V& destination, const V& source, const float_array& kernel);
// Square convolution: rows reflected, columns repeated at the edges.
template <class V>
void convolve2d(const V& destination, const plane_view& source, const float_array& kernel, uint32_t k) noexcept;

// Quarter turns of whole pixels; "Not implemented" for other formats.
void rotate90(const ko::pixel_buffer& source, ko::pixel_buffer& destination);
void rotate180(const ko::pixel_buffer& source, ko::pixel_buffer& destination);
void rotate270(const ko::pixel_buffer& source, ko::pixel_buffer& destination);
// Bytes of one pixel of the fifteen formats the whole-pixel operations move; 0 for others.
uint32_t whole_pixel_size(uint32_t format) noexcept;

}  // namespace ko::imaging
