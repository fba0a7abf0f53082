// Whole-plane operations the kernels are built from: filling, copying,
// arithmetic, statistics, mapping to a range, histograms and cumulative
// lookups. Each has a plane form and, where kernels need it, a channel form.
#pragma once

#include <utility>

#include "koeffects/planes.h"

namespace ko::imaging {

template <class V>
void fill(const V& view, float value) noexcept;
template <class D, class S>
void copy(const D& destination, const S& source) noexcept;
// An exact copy of the view's samples (dense; the plane's storage is reused
// when its shape already fits).
template <class V>
void assign(float_plane& plane, const V& view);
// Row `line` (horizontal) or column `line` of the view into the array.
enum class direction { row, column };
template <class V>
void copy_line(float_array& array, const V& view, uint32_t line, direction along);
template <class D, class S>
void subtract(const D& destination, const S& source) noexcept;
template <class V>
void multiply(const V& view, float factor) noexcept;
template <class V>
void divide(const V& view, float divisor) noexcept;
// Where the mask is not negative the destination becomes mask / 32767.
void mask_merge(const plane_view& destination, const int16_t* mask, uint32_t maskStride) noexcept;

float sum(const plane_view& view) noexcept;
template <class V>
std::pair<float, float> min_max(const V& view) noexcept;  // {minimum, maximum}
// {population standard deviation, mean}
std::pair<double, double> mean_stddev(const plane_view& view) noexcept;

template <class V>
void normalize_to(const V& view, float lo, float hi) noexcept;

template <class V>
void histogram(const V& view, float_array& bins, float lo, float hi) noexcept;
void count_histogram(const plane_view& view, uint32_t* counts, uint32_t n, float lo, float hi) noexcept;
template <class V>
void count_histogram_of(const V& view, uint32_t* counts, uint32_t n, float lo, float hi) noexcept;
void cumulate(float_array& destination, const float_array& source) noexcept;

struct cdf_table {
    float scale;
    uint32_t last;
    const float* cumulative;  // last + 1 entries
};
double cdf_lookup(const cdf_table& table, float value) noexcept;
template <class V>
void map_through_cdf(const V& view, const cdf_table& table) noexcept;

// Scales the entries to sum to `target`; an array that does not sum above 0
// becomes +infinity throughout.
void normalize_kernel(float_array& kernel, float target) noexcept;

}  // namespace ko::imaging
