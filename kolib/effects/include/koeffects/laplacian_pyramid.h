// Laplacian pyramid of one float plane (Burt-Adelson REDUCE / EXPAND) and
// its local-contrast level type, which amplifies each level's band-pass
// detail by a gain that depends on the normalised local activity. The levels
// follow each other on the calling thread; inside a level the kernels share
// their rows (or columns) out to the pool, each output computed as alone,
// so the values do not depend on the sharing. Every buffer is kept between
// uses and made anew only when the input's size changes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <memory>
#include <vector>

#include "koeffects/plane_toolkit.h"

namespace ko::imaging::pyramids {

// The plane keeps its storage when it already has this shape.
void keep_plane(float_plane& plane, uint32_t rows, uint32_t columns);
// destination = source - destination, rows on the pool.
void difference(const plane_view& destination, const plane_view& source) noexcept;

struct laplacian_base {
    virtual ~laplacian_base() = default;

    uint32_t rows = 0;
    uint32_t columns = 0;
    uint32_t level_count = 6;
    float a = 0.411f;
    float_array reduce_kernel;
    float_array expand_kernel;
    float_plane residual;
    float_plane work;
    float_array line;
    float_array scratch;  // the row pass of reduce and expand

    // Kernels, padded work plane and line buffer for an input of this size.
    void prepare(const plane_view& input);
    // Every second output of the 5-tap reduce kernel along rows, then
    // columns: r/2 x c/2 values in the top-left corner of `destination`.
    void reduce(const plane_view& source, const plane_view& destination);
    // Zero-interleaved source convolved with the expand kernel: 2n x 2m
    // values; a destination one larger repeats the last row or column. The
    // source may lie inside the destination.
    void expand(const plane_view& source, const plane_view& destination);
    // Bilinear stretch of `source` onto `destination`.
    static void resample(const plane_view& destination, const plane_view& source);
};

// The generic part of a level record.
struct level_record {
    uint32_t index = 0;
    float_plane detail;
    float_plane contrast;
};

// L: a level record type with the level hooks
//   void level_data(Pyramid&, L&) and void level_add(Pyramid&, L&, const plane_view&).
template <class L, class Derived>
struct laplacian : laplacian_base {
    std::vector<L> levels;

    void resize_levels(uint32_t n) { levels.resize(n); }

    void build(const plane_view& input)
    {
        levels.resize(level_count);
        for (uint32_t i = 0; i < levels.size(); ++i)
            levels[i].index = i;
        prepare(input);
        resample(work.view, input);
        plane_view current = work.view;
        for (L& level : levels) {
            const uint32_t r = current.rows, c = current.columns;
            keep_plane(level.detail, r, c);
            keep_plane(level.contrast, r, c);
            reduce(current, level.contrast.view);
            const plane_view reduced = level.contrast.view.part(0, 0, r / 2, c / 2);
            if (r < 64 || c < 64) {
                copy(level.detail.view, current);
                expand(reduced, current.part(0, 0, 2 * (r / 2), 2 * (c / 2)));
                subtract(level.detail.view, current);
            } else {
                expand(reduced, level.detail.view);
                difference(level.detail.view, current);
                copy(current.part(0, 0, r / 2, c / 2), reduced);
                current = current.part(0, 0, r / 2, c / 2);
            }
            static_cast<Derived&>(*this).level_data(level);
        }
        keep_plane(residual, current.rows, current.columns);
        copy(residual.view, current);
    }

    void collapse(const plane_view& output)
    {
        plane_view current = work.view.part(0, 0, residual.view.rows, residual.view.columns);
        copy(current, residual.view);
        for (std::size_t i = levels.size(); i-- > 0;) {
            L& level = levels[i];
            const plane_view& detail = level.detail.view;
            if (current.rows < detail.rows) {
                const plane_view below = current;
                current = work.view.part(0, 0, detail.rows, detail.columns);
                expand(below, current);
            }
            static_cast<Derived&>(*this).level_add(level, current);
        }
        resample(output, current);
    }
};

struct laplacian_local_contrast_fast {};
struct laplacian_local_contrast_variance {};
struct laplacian_local_contrast_stddev {};

template <class T>
struct laplacian_level_local_contrast : level_record {
    float contrast_min = 0, contrast_max = 0, contrast_mean = 0, contrast_stddev = 0;
    float contrast_boost = 0;
    float edge_enhance = 1;
    float smoothness = 1;
    float noise_removal = 1;
};

// The number of histogram bins of the noise estimate for a level of n samples.
uint32_t noise_bins(uint64_t samples) noexcept;
// The first highest bin's centre over [lo, hi], or hi when it is the last.
float noise_level_of(const plane_view& contrast, float lo, float hi);
// The contrast plane of one variant from the detail plane.
void contrast_fast(const plane_view& detail, const plane_view& contrast, float_array& line);
void contrast_variance(const plane_view& detail, const plane_view& contrast, float_array& line);
void contrast_stddev(const plane_view& detail, const plane_view& contrast, float_array& line);

// The per-level gain curve of one collapse step.
struct gain_table {
    float inverse_noise_removal = 1;
    float lo = 0;
    float amplitude = 0;
    float quadratic = 0;
    float step = 0;
    bool flat = false;  // no spread: the detail is added unchanged
    std::vector<double> breakpoints;
    struct segment {
        double value, slope;
    };
    std::vector<segment> segments;

    gain_table(float mean, float maximum, float deviation, float boost, float edge, float noiseRemoval);
    double gain(float contrast) const noexcept;
};

// Adds (1 + gain) x smoothness x detail into the view.
void add_level(const plane_view& view, const plane_view& detail, const plane_view& contrast, const gain_table& table,
               float smoothness) noexcept;

template <class T>
struct laplacian_local_contrast
    : laplacian<laplacian_level_local_contrast<T>, laplacian_local_contrast<T>> {
    using level = laplacian_level_local_contrast<T>;
    float noise_level = 0;

    void level_data(level& record)
    {
        const plane_view& a = record.detail.view;
        const plane_view& b = record.contrast.view;
        if constexpr (std::is_same_v<T, laplacian_local_contrast_fast>)
            contrast_fast(a, b, this->line);
        else if constexpr (std::is_same_v<T, laplacian_local_contrast_variance>)
            contrast_variance(a, b, this->line);
        else
            contrast_stddev(a, b, this->line);
        const std::pair<float, float> extremes = min_max(b);
        const std::pair<double, double> spread = mean_stddev(b);
        if (record.index == 0)
            noise_level = noise_level_of(b, extremes.first, extremes.second);
        record.contrast_min = extremes.first;
        record.contrast_max = extremes.second;
        record.contrast_mean = static_cast<float>(spread.second);
        record.contrast_stddev = static_cast<float>(spread.first);
        // A flat level 0 leaves no noise level to normalise by.
        if (noise_level > 0.0f && std::isfinite(1.0f / noise_level)) {
            const float inverse = 1.0f / noise_level;
            multiply(b, inverse);
            record.contrast_min *= inverse;
            record.contrast_max *= inverse;
            record.contrast_mean *= inverse;
            record.contrast_stddev *= inverse;
        }
    }

    void level_add(level& record, const plane_view& view)
    {
        const gain_table table(record.contrast_mean, record.contrast_max, record.contrast_stddev,
                               record.contrast_boost, record.edge_enhance, record.noise_removal);
        add_level(view, record.detail.view, record.contrast.view, table, record.smoothness);
    }

    // A copy of a level's "Detail" or "Contrast" plane as a gray float buffer.
    bool level_image(uint32_t index, const char* name, ko::pixel_buffer& out) const;
};

using local_contrast_fast = laplacian_local_contrast<laplacian_local_contrast_fast>;
using local_contrast_variance = laplacian_local_contrast<laplacian_local_contrast_variance>;
using local_contrast_stddev = laplacian_local_contrast<laplacian_local_contrast_stddev>;

// Applies an in-place pyramid: build from the view, collapse back into it;
// an empty view is left unchanged.
template <class P>
void enhance(P& pyramid, const plane_view& view)
{
    if (view.rows == 0 || view.columns == 0)
        return;
    pyramid.build(view);
    pyramid.collapse(view);
}

}  // namespace ko::imaging::pyramids
